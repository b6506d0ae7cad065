// The pictures of the availability view, in "Pictures/": the object cards'
// button pictures for each object type (1 table, 2 area, 3 other) in the four
// states free, free and selected, taken, taken and selected, each as the
// picture at rest ("pic_ObjectOK1"), its normal ("_normal") and its active
// ("_active") state picture; and the reserve, drop-selection and edit buttons.
// The card pictures are transparent: they lie on the card's panel, light
// when not selected and brown when selected.
#include "dist/picgen/picgen.h"

#include <QPainter>

namespace vlt::picgen {

namespace {

constexpr int kObjectWidth = 82;
constexpr int kObjectHeight = 77;

enum class CardState { Free, FreeSelected, Taken, TakenSelected };
enum class PictureState { Rest, Normal, Active };

bool Selected(CardState s)
{
    return s == CardState::FreeSelected || s == CardState::TakenSelected;
}

bool Free(CardState s)
{
    return s == CardState::Free || s == CardState::FreeSelected;
}

// The symbol's ink: dark on the light panel, light on the brown one.
QColor Ink(CardState s)
{
    return Selected(s) ? QColor(251, 248, 242) : QColor(51, 42, 41);
}

QColor Signal(CardState s)
{
    return Free(s) ? QColor(62, 142, 78) : QColor(196, 64, 52);
}

// Type 1, a table: a round top with four chairs around it.
void DrawTable(QPainter &p, const QRectF &r, const QColor &ink, const QColor &fill)
{
    const QPointF c = r.center();
    const qreal top = r.width() * 0.26;
    p.setPen(QPen(ink, 2.2));
    p.setBrush(fill);
    const qreal cw = r.width() * 0.2, ch = r.width() * 0.13, gap = top + ch * 0.5 + 3;
    const QRectF chairs[] = {QRectF(c.x() - cw / 2, c.y() - gap - ch / 2, cw, ch),
                             QRectF(c.x() - cw / 2, c.y() + gap - ch / 2, cw, ch),
                             QRectF(c.x() - gap - ch / 2, c.y() - cw / 2, ch, cw),
                             QRectF(c.x() + gap - ch / 2, c.y() - cw / 2, ch, cw)};
    for (const QRectF &chair : chairs)
        p.drawRoundedRect(chair, 3, 3);
    p.drawEllipse(c, top, top);
}

// Type 2, an area: a floor marked out with a dashed border and a few tables.
void DrawArea(QPainter &p, const QRectF &r, const QColor &ink, const QColor &fill)
{
    const QRectF floor = r.adjusted(r.width() * 0.08, r.height() * 0.12, -r.width() * 0.08, -r.height() * 0.12);
    p.setPen(QPen(ink, 2.2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawRoundedRect(floor, 6, 6);
    p.setPen(QPen(ink, 1.8));
    const qreal d = floor.width() * 0.11;
    for (const QPointF &at : {QPointF(0.3, 0.35), QPointF(0.7, 0.35), QPointF(0.5, 0.7)})
        p.drawEllipse(QPointF(floor.left() + at.x() * floor.width(), floor.top() + at.y() * floor.height()), d, d);
}

// Type 3, anything else: a lounge seat seen from the front.
void DrawOther(QPainter &p, const QRectF &r, const QColor &ink, const QColor &fill)
{
    const qreal u = r.width() / 24;
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(r.left() + 5 * u, r.top() + 4 * u, 14 * u, 9 * u), 3 * u, 3 * u);
    p.drawRoundedRect(QRectF(r.left() + 2 * u, r.top() + 11 * u, 20 * u, 6 * u), 2.5 * u, 2.5 * u);
    p.drawLine(QPointF(r.left() + 5 * u, r.top() + 17 * u), QPointF(r.left() + 5 * u, r.top() + 21 * u));
    p.drawLine(QPointF(r.left() + 19 * u, r.top() + 17 * u), QPointF(r.left() + 19 * u, r.top() + 21 * u));
}

// The state badge in the lower right: a tick for free, a cross for taken.
void DrawBadge(QPainter &p, CardState s)
{
    const QPointF c(kObjectWidth - 14, kObjectHeight - 14);
    const qreal radius = 10;
    p.setPen(QPen(Selected(s) ? QColor(251, 248, 242) : QColor(255, 255, 255, 220), 2));
    p.setBrush(Signal(s));
    p.drawEllipse(c, radius, radius);
    QPainterPath mark;
    if (Free(s)) {
        mark.moveTo(c + QPointF(-4.5, 0.5));
        mark.lineTo(c + QPointF(-1.2, 4));
        mark.lineTo(c + QPointF(5, -3.5));
    } else {
        mark.moveTo(c + QPointF(-4, -4));
        mark.lineTo(c + QPointF(4, 4));
        mark.moveTo(c + QPointF(4, -4));
        mark.lineTo(c + QPointF(-4, 4));
    }
    style::StrokeIcon(p, mark, Qt::white, 2.4);
}

QImage ObjectPicture(int type, CardState s, PictureState v)
{
    QImage image(kObjectWidth, kObjectHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    style::Prepare(p);

    QColor ink = Ink(s);
    if (v == PictureState::Normal)
        ink = Selected(s) ? ink.darker(112) : ink.lighter(160);
    if (v == PictureState::Active) {
        // A soft halo in the state's colour behind the symbol.
        QRadialGradient halo(QPointF(kObjectWidth / 2.0, kObjectHeight / 2.0), kObjectHeight * 0.55);
        QColor glow = Signal(s);
        glow.setAlpha(110);
        halo.setColorAt(0, glow);
        glow.setAlpha(0);
        halo.setColorAt(1, glow);
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(image.rect());
    }
    QColor fill = Signal(s);
    fill.setAlpha(Free(s) ? 70 : 110);

    const QRectF area(8, 4, kObjectWidth - 16, kObjectHeight - 8);
    switch (type) {
    case 2:
        DrawArea(p, area, ink, fill);
        break;
    case 3:
        DrawOther(p, QRectF(13, 6, 56, 56), ink, fill);
        break;
    default:
        DrawTable(p, QRectF(11, 2, 60, 60), ink, fill);
        break;
    }
    DrawBadge(p, s);
    return image;
}

// A command button: the button face with a line icon in the middle.
QImage CommandButton(const QPainterPath &icon, bool active)
{
    const int w = 64, h = 56;
    QImage image = style::Canvas(w, h);
    QPainter p(&image);
    style::Prepare(p);
    style::ButtonFace(p, QRectF(0, 0, w, h), active);
    style::StrokeIcon(p, icon, active ? style::Background() : style::Accent(), 3);
    return image;
}

QPainterPath PlusIcon(const QRectF &r)
{
    QPainterPath path;
    path.addEllipse(r);
    path.moveTo(r.center().x(), r.top() + r.height() * 0.25);
    path.lineTo(r.center().x(), r.bottom() - r.height() * 0.25);
    path.moveTo(r.left() + r.width() * 0.25, r.center().y());
    path.lineTo(r.right() - r.width() * 0.25, r.center().y());
    return path;
}

QPainterPath ClearIcon(const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, 4, 4);
    const QRectF x = r.adjusted(r.width() * 0.28, r.height() * 0.28, -r.width() * 0.28, -r.height() * 0.28);
    path.moveTo(x.topLeft());
    path.lineTo(x.bottomRight());
    path.moveTo(x.topRight());
    path.lineTo(x.bottomLeft());
    return path;
}

QPainterPath PencilIcon(const QRectF &r)
{
    const qreal u = r.width() / 24;
    QPainterPath path;
    path.moveTo(r.left() + 4 * u, r.top() + 20 * u);
    path.lineTo(r.left() + 5 * u, r.top() + 15 * u);
    path.lineTo(r.left() + 16 * u, r.top() + 4 * u);
    path.lineTo(r.left() + 20 * u, r.top() + 8 * u);
    path.lineTo(r.left() + 9 * u, r.top() + 19 * u);
    path.closeSubpath();
    path.moveTo(r.left() + 13.5 * u, r.top() + 6.5 * u);
    path.lineTo(r.left() + 17.5 * u, r.top() + 10.5 * u);
    return path;
}

void DrawAvailability(Output &out)
{
    const QString folder = QStringLiteral("Pictures/");
    const struct
    {
        const char *array;
        CardState state;
    } states[] = {{"pic_ObjectOK", CardState::Free},
                  {"pic_ObjectSel", CardState::FreeSelected},
                  {"pic_ObjectNOK", CardState::Taken},
                  {"pic_ObjectNOKSel", CardState::TakenSelected}};
    const struct
    {
        const char *suffix;
        PictureState variant;
    } variants[] = {{"", PictureState::Rest}, {"_normal", PictureState::Normal}, {"_active", PictureState::Active}};
    for (const auto &s : states)
        for (int type = 1; type <= 3; ++type)
            for (const auto &v : variants)
                out.Save(folder + QString::fromLatin1(s.array) + QString::number(type) + QString::fromLatin1(v.suffix)
                             + QStringLiteral(".png"),
                         ObjectPicture(type, s.state, v.variant));

    const QRectF iconRect(20, 16, 24, 24);
    const QRectF pencilRect(16, 12, 32, 32);
    const struct
    {
        const char *name;
        QPainterPath icon;
    } buttons[] = {{"pic_AddSelect", PlusIcon(iconRect)},
                   {"pic_CancelSelect", ClearIcon(iconRect)},
                   {"pic_Edit", PencilIcon(pencilRect)}};
    for (const auto &b : buttons) {
        out.Save(folder + QString::fromLatin1(b.name) + QStringLiteral(".png"), CommandButton(b.icon, false));
        out.Save(folder + QString::fromLatin1(b.name) + QStringLiteral("_active.png"), CommandButton(b.icon, true));
    }
}

} // namespace

VLT_PICTURE_SET(availability, DrawAvailability)

} // namespace vlt::picgen
