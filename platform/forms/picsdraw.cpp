// The pictures of the forms runtime and the message dialogs, drawn when the
// program folder holds no file for them.

#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/pics.h"

#include <QPainter>
#include <QPainterPath>

namespace vlt::forms {

namespace {

QPixmap Canvas(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// The check box of the forms: a rounded frame in the accent colour, a tick when set.
QPixmap CheckPicture(int size, bool ticked, const QColor &frame, const QColor &fill, const QColor &tick)
{
    QPixmap pixmap = Canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1.5, 1.5, size - 3, size - 3);
    p.setPen(QPen(frame, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(box, 2.5, 2.5);
    if (ticked) {
        QPainterPath path;
        path.moveTo(size * 0.25, size * 0.52);
        path.lineTo(size * 0.43, size * 0.70);
        path.lineTo(size * 0.77, size * 0.30);
        p.setPen(QPen(tick, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    return pixmap;
}

// A round symbol with one character, as the message dialogs show it.
QPixmap Symbol(const QString &glyph, const QColor &ring)
{
    const int size = 48;
    QPixmap pixmap = Canvas(size, size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ring, 3));
    p.setBrush(OleColor(kColorBackground).lighter(130));
    p.drawEllipse(QRectF(3.5, 3.5, size - 7, size - 7));
    QFont font = MakeFont(QStringLiteral("Tahoma"), 19, true);
    p.setFont(font);
    p.setPen(ring);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return pixmap;
}

// The title bar strip: the accent colour fading to the background.
QPixmap TitlePicture()
{
    const int w = 640, h = 26;
    QPixmap pixmap = Canvas(w, h);
    QPainter p(&pixmap);
    QLinearGradient g(0, 0, w, 0);
    const QColor accent = OleColor(kColorAccent);
    const QColor back = OleColor(kColorBackground);
    g.setColorAt(0.0, accent.darker(170));
    g.setColorAt(0.55, back.lighter(140));
    g.setColorAt(1.0, back.lighter(120));
    p.fillRect(pixmap.rect(), g);
    p.setPen(accent);
    p.drawLine(0, h - 1, w, h - 1);
    return pixmap;
}

} // namespace

void RegisterFormPictures()
{
    const QColor accent = OleColor(kColorAccent);
    const QColor back = OleColor(kColorBackground);
    Pics::Register(QStringLiteral("img_Checked"), [=] { return CheckPicture(16, true, accent, back, accent); });
    Pics::Register(QStringLiteral("img_Unchecked"), [=] { return CheckPicture(16, false, accent, back, accent); });
    // The lists' flag columns sit on light rows.
    const QColor dark(60, 60, 60);
    Pics::Register(QStringLiteral("img_CheckedList"),
                   [=] { return CheckPicture(14, true, dark, Qt::white, QColor(40, 120, 40)); });
    Pics::Register(QStringLiteral("img_UncheckedList"),
                   [=] { return CheckPicture(14, false, dark, Qt::white, QColor(40, 120, 40)); });
    Pics::Register(QStringLiteral("pic_Information"), [=] { return Symbol(QStringLiteral("i"), accent); });
    Pics::Register(QStringLiteral("pic_Error"), [] { return Symbol(QStringLiteral("!"), QColor(222, 96, 80)); });
    Pics::Register(QStringLiteral("pic_Ask"), [=] { return Symbol(QStringLiteral("?"), accent); });
    Pics::Register(QStringLiteral("img_Title"), [] { return TitlePicture(); });
}

} // namespace vlt::forms
