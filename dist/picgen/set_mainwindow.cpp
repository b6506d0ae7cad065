// The main window's pictures in each language's picture folder: the logo,
// the three page buttons and the search button, each normal and active.
#include "dist/picgen/picgen.h"

#include <QHash>
#include <QPainter>

namespace vlt::picgen {

namespace {

// For each shipped language, draws the main window's logo, three page buttons and search button
// into that language's "language/<name>/" folder as JPEG pictures. WordsOf supplies the captions
// and tagline. Logo draws a clock mark beside the name and tagline. Each button is built by
// style::Button and saved twice, at rest and as "_active".
constexpr int kBarHeight = 56;    // the main window's top bar
constexpr int kLogoWidth = 230;
constexpr int kPageWidth = 180;
constexpr int kSearchWidth = 120;

struct Words
{
    QString tagline, availability, reservations, customers, search;
};

Words WordsOf(const QString &language)
{
    static const QHash<QString, Words> words{
        {QStringLiteral("Deutsch"),
         {QStringLiteral("Reservationsplaner"), QStringLiteral("Verfügbarkeit"),
          QStringLiteral("Reservationen"), QStringLiteral("Kunden"), QStringLiteral("Suchen")}},
        {QStringLiteral("English"),
         {QStringLiteral("Reservation planner"), QStringLiteral("Availability"),
          QStringLiteral("Reservations"), QStringLiteral("Customers"), QStringLiteral("Search")}}};
    // An unknown language name gets a default Words, so every caption and the tagline come out
    // empty.
    return words.value(language);
}

// A clock face in an accent ring beside the name and a line of its purpose.
QImage Logo(const QString &tagline)
{
    QImage image = style::Canvas(kLogoWidth, kBarHeight);
    QPainter p(&image);
    style::Prepare(p);

    const QRectF mark(8, 8, 40, 40);
    p.setPen(Qt::NoPen);
    p.setBrush(style::Accent());
    p.drawEllipse(mark);
    p.setBrush(style::Background());
    // Covering the accent disc with a background disc inset by 4 leaves a 4-pixel accent ring.
    p.drawEllipse(mark.adjusted(4, 4, -4, -4));
    QPainterPath hands;
    // The hands run from 11 px above the centre to the centre, then 8 right and 5 down.
    hands.moveTo(mark.center() + QPointF(0, -11));
    hands.lineTo(mark.center());
    hands.lineTo(mark.center() + QPointF(8, 5));
    style::StrokeIcon(p, hands, style::Accent(), 3);

    // The text box starts 12 px right of the mark at x 60 (mark.right() is 48) and is 230 - 48 -
    // 18 = 164 wide and 44 high. The name sits at its top and the tagline at its bottom.
    const QRectF text(mark.right() + 12, 6, kLogoWidth - mark.right() - 18, kBarHeight - 12);
    p.setFont(style::Font(style::FitPixelSize(QStringLiteral("vorlanta"), text.width(), 26)));
    p.setPen(style::Light());
    p.drawText(text, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("vorlanta"));
    // The tagline is fitted separately, in regular weight and at most 12 px, so a long translation
    // shrinks instead of overflowing.
    p.setFont(style::Font(style::FitPixelSize(tagline, text.width(), 12, false), false));
    p.setPen(style::Accent());
    p.drawText(text, Qt::AlignLeft | Qt::AlignBottom, tagline);
    return image;
}

void DrawMainWindow(Output &out)
{
    for (const Language &language : Languages()) {
        const Words w = WordsOf(language.name);
        const QString folder = QStringLiteral("language/") + language.name + QLatin1Char('/');
        out.Save(folder + QStringLiteral("logo.jpg"), Logo(w.tagline));

        const struct
        {
            const char *file;
            int width;
            style::Icon icon;
            // The caption is a QString taken from this language's Words, so the table is rebuilt
            // for every language.
            QString caption;
        } buttons[] = {
            {"availability", kPageWidth, style::CalendarIcon, w.availability},
            {"reservation", kPageWidth, style::ListIcon, w.reservations},
            {"customer", kPageWidth, style::PersonIcon, w.customers},
            {"search", kSearchWidth, style::SearchIcon, w.search},
        };
        for (const auto &b : buttons) {
            const QString base = folder + QLatin1String(b.file);
            out.Save(base + QStringLiteral(".jpg"), style::Button(b.width, kBarHeight, b.icon, b.caption, false));
            out.Save(base + QStringLiteral("_active.jpg"),
                     style::Button(b.width, kBarHeight, b.icon, b.caption, true));
        }
    }
}

} // namespace

VLT_PICTURE_SET(mainwindow, DrawMainWindow)

} // namespace vlt::picgen
