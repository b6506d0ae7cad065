// The pictures of the pickers and the series question, in "Pictures/": the
// eight day tiles of the date picker (67 x 67), its today button, the face of
// the button menus' selection buttons and of the series answers.
#include "dist/picgen/picgen.h"
#include "platform/codes/palette.h"

#include <QLinearGradient>
#include <QPainter>

namespace vlt::picgen {

namespace {

constexpr int kTile = 67;

struct TileLook
{
    QColor top;
    QColor bottom;
    QColor edge;
    bool today;       // a ring marks the current date
};

// A rounded tile on the background; today's tiles carry a ring in the accent's
// dark shade (or the accent on dark tiles) inside the edge.
QImage DayTile(const TileLook &look)
{
    QImage image = style::Canvas(kTile, kTile);
    QPainter p(&image);
    style::Prepare(p);
    const QRectF face(3.5, 3.5, kTile - 7, kTile - 7);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, look.top);
    fill.setColorAt(1, look.bottom);
    p.setPen(QPen(look.edge, 1));
    p.setBrush(fill);
    p.drawRoundedRect(face, 7, 7);
    if (look.today) {
        const bool darkTile = look.bottom.lightness() < 128;
        p.setPen(QPen(darkTile ? style::Accent() : QColor(176, 92, 54), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(face.adjusted(3, 3, -3, -3), 5, 5);
    }
    return image;
}

// A wide face in the accent for buttons with dark captions.
QImage LightFace(int width, int height)
{
    QImage image = style::Canvas(width, height);
    QPainter p(&image);
    style::Prepare(p);
    style::ButtonFace(p, QRectF(0, 0, width, height), true);
    return image;
}

// A warm middle tone on which both dark and light captions read: the series
// answers turn their captions light under the mouse.
QImage MiddleFace(int width, int height)
{
    QImage image = style::Canvas(width, height);
    QPainter p(&image);
    style::Prepare(p);
    const QRectF face = QRectF(0, 0, width, height).adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient fill(face.topLeft(), face.bottomLeft());
    fill.setColorAt(0, QColor(184, 138, 98));
    fill.setColorAt(1, QColor(150, 106, 72));
    p.setPen(QPen(style::Accent(), 1));
    p.setBrush(fill);
    p.drawRoundedRect(face, 8, 8);
    return image;
}

// The dark raised face of the selection buttons; their captions are light.
QImage DarkFace(int width, int height)
{
    QImage image = style::Canvas(width, height);
    QPainter p(&image);
    style::Prepare(p);
    style::ButtonFace(p, QRectF(0, 0, width, height), false);
    // A small accent mark at the left tells the button apart from a panel.
    p.setPen(Qt::NoPen);
    p.setBrush(style::Accent());
    p.drawRoundedRect(QRectF(10, height * 0.3, 4, height * 0.4), 2, 2);
    return image;
}

void DrawPickerPictures(Output &out)
{
    const QString folder = QStringLiteral("Pictures/");
    const auto c = [](std::uint32_t ole) { return QColor(palette::Rgb(ole)); };
    const QColor light = c(palette::kDayFace), lightEnd = c(palette::kDayFaceEnd);
    const QColor weekend = c(palette::kDayWeekend), weekendEnd = c(palette::kDayWeekendEnd);
    const QColor selected = c(palette::kDaySelected), selectedEnd = c(palette::kDaySelectedEnd);
    const QColor hidden = c(palette::kDayHidden), hiddenEnd = c(palette::kDayHiddenEnd);
    const QColor hiddenSel = c(palette::kDayHiddenSelected), hiddenSelEnd = c(palette::kDayHiddenSelectedEnd);
    const QColor edge = style::Muted();
    const struct
    {
        const char *name;
        TileLook look;
    } tiles[] = {
        {"pic_DayNormal", {light, lightEnd, edge, false}},
        {"pic_DayWeekend", {weekend, weekendEnd, edge, false}},
        {"pic_DayToday", {light, lightEnd, edge, true}},
        {"pic_DayTodayWeekend", {weekend, weekendEnd, edge, true}},
        {"pic_DaySelected", {selected, selectedEnd, selected.lighter(130), false}},
        {"pic_DayTodaySelected", {selected, selectedEnd, selected.lighter(130), true}},
        {"pic_DayHidden", {hidden, hiddenEnd, edge, false}},
        {"pic_DayHiddenSelected", {hiddenSel, hiddenSelEnd, hiddenSel.lighter(140), false}},
    };
    for (const auto &tile : tiles)
        out.Save(folder + QString::fromLatin1(tile.name) + QStringLiteral(".png"), DayTile(tile.look));
    out.Save(folder + QStringLiteral("pic_GoToday.png"), LightFace(507, 46));
    out.Save(folder + QStringLiteral("pic_SerieButton.png"), MiddleFace(424, 46));
    out.Save(folder + QStringLiteral("pic_SelectButton.png"), DarkFace(335, 52));
}

} // namespace

VLT_PICTURE_SET(pickers, DrawPickerPictures)

} // namespace vlt::picgen
