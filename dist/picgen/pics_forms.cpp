// The pictures of the forms runtime and the message dialogs, in "Pictures/":
// the check boxes of the forms and of the lists' flag columns, the three
// dialog symbols and the dialogs' title strip.
#include "dist/picgen/picgen.h"

#include <QPainter>

namespace vlt::picgen {

namespace {

QImage Clear(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A rounded frame, ticked when set.
QImage CheckBox(int size, bool ticked, const QColor &frame, const QColor &fill, const QColor &tick)
{
    QImage image = Clear(size, size);
    QPainter p(&image);
    style::Prepare(p);
    p.setPen(QPen(frame, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(1.5, 1.5, size - 3, size - 3), 2.5, 2.5);
    if (ticked) {
        QPainterPath path;
        path.moveTo(size * 0.25, size * 0.52);
        path.lineTo(size * 0.43, size * 0.70);
        path.lineTo(size * 0.77, size * 0.30);
        style::StrokeIcon(p, path, tick, size / 8.0);
    }
    return image;
}

// A round symbol with one character in a ring.
QImage Symbol(const QString &glyph, const QColor &ring)
{
    const int size = 48;
    QImage image = Clear(size, size);
    QPainter p(&image);
    style::Prepare(p);
    p.setPen(QPen(ring, 3));
    p.setBrush(style::Background().lighter(130));
    p.drawEllipse(QRectF(3.5, 3.5, size - 7, size - 7));
    p.setFont(style::Font(26));
    p.setPen(ring);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
    return image;
}

// The title strip: the accent's shade fading into the background.
QImage TitleStrip()
{
    const int w = 640, h = 26;
    QImage image = style::Canvas(w, h);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, 0);
    g.setColorAt(0.0, style::Accent().darker(170));
    g.setColorAt(0.55, style::Background().lighter(140));
    g.setColorAt(1.0, style::Background().lighter(120));
    p.fillRect(image.rect(), g);
    p.setPen(style::Accent());
    p.drawLine(0, h - 1, w, h - 1);
    return image;
}

void DrawFormPictures(Output &out)
{
    const QString folder = QStringLiteral("Pictures/");
    const QColor accent = style::Accent();
    const QColor back = style::Background();
    out.Save(folder + QStringLiteral("img_Checked.png"), CheckBox(16, true, accent, back, accent));
    out.Save(folder + QStringLiteral("img_Unchecked.png"), CheckBox(16, false, accent, back, accent));
    // The lists' flag columns sit on light rows.
    const QColor frame(60, 60, 60), tick(40, 120, 40);
    out.Save(folder + QStringLiteral("img_CheckedList.png"), CheckBox(14, true, frame, Qt::white, tick));
    out.Save(folder + QStringLiteral("img_UncheckedList.png"), CheckBox(14, false, frame, Qt::white, tick));
    out.Save(folder + QStringLiteral("pic_Information.png"), Symbol(QStringLiteral("i"), accent));
    out.Save(folder + QStringLiteral("pic_Error.png"), Symbol(QStringLiteral("!"), QColor(222, 96, 80)));
    out.Save(folder + QStringLiteral("pic_Ask.png"), Symbol(QStringLiteral("?"), accent));
    out.Save(folder + QStringLiteral("img_Title.png"), TitleStrip());
}

} // namespace

VLT_PICTURE_SET(forms, DrawFormPictures)

} // namespace vlt::picgen
