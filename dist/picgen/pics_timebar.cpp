// The time-window bar's pictures, in "Pictures/": the bar in its three looks
// (closed grey, selected brown, open gold; 948 x 61, 0 hours at x 18 and
// 24 hours at x 930, so rectangles copied between them keep the scale
// aligned) and the time button's pictures pic_Time0 to pic_Time3 (whole day,
// the three quick periods) and pic_TimeUser (a window set on the bar), each
// with its "_active" state.
#include "dist/picgen/picgen.h"

#include <QPainter>

namespace vlt::picgen {

namespace {

constexpr int kBarWidth = 948;
constexpr int kBarHeight = 61;

QImage Bar(const QColor &fill, const QColor &ink)
{
    QImage img(kBarWidth, kBarHeight, QImage::Format_RGB32);
    img.fill(fill);
    QPainter p(&img);
    p.setPen(ink);
    QFont f = p.font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawLine(18, 30, 930, 30);
    for (int h = 0; h <= 24; ++h) {
        const int x = h * 38 + 18;
        if (h % 3 == 0) {
            p.drawLine(x, 22, x, 38);
            p.drawText(QRect(x - 15, 40, 30, 16), Qt::AlignCenter, QString::number(h));
        } else if (h % 2 == 0) {
            p.drawEllipse(QPoint(x, 30), 1, 1);
        }
    }
    return img;
}

// The time button: a clock on the command buttons' face, its hand showing
// the preset (0 whole day, 1 to 3 the periods, 4 a window set on the bar,
// which also has a bar under the clock).
QImage TimeButton(int mode, bool active)
{
    QImage img = style::Canvas(90, 60);
    QPainter p(&img);
    style::Prepare(p);
    style::ButtonFace(p, QRectF(0, 0, 90, 60), active);
    const QColor ink = active ? style::Background() : style::Accent();
    p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF centre(45, mode == 4 ? 27 : 30);
    p.drawEllipse(centre, 14, 14);
    const double angles[] = {0, 90, 180, 270, 45};
    p.save();
    p.translate(centre);
    p.rotate(angles[mode]);
    p.drawLine(QPointF(0, 0), QPointF(0, -10));
    p.restore();
    if (mode == 4)
        p.drawLine(QPointF(31, 48), QPointF(59, 48));
    return img;
}

void DrawTimeBar(Output &out)
{
    const QString folder = QStringLiteral("Pictures/");
    out.Save(folder + QStringLiteral("pic_TimeBar.png"), Bar(QColor(200, 200, 200), QColor(70, 70, 70)));
    out.Save(folder + QStringLiteral("pic_InnerBra.png"), Bar(QColor(120, 72, 40), QColor(251, 248, 242)));
    out.Save(folder + QStringLiteral("pic_TimeBarOpen.png"), Bar(QColor(222, 180, 70), QColor(51, 42, 41)));
    for (int i = 0; i <= 4; ++i) {
        const QString name = i == 4 ? QStringLiteral("pic_TimeUser") : QStringLiteral("pic_Time%1").arg(i);
        out.Save(folder + name + QStringLiteral(".png"), TimeButton(i, false));
        out.Save(folder + name + QStringLiteral("_active.png"), TimeButton(i, true));
    }
}

} // namespace

VLT_PICTURE_SET(timebar, DrawTimeBar)

} // namespace vlt::picgen
