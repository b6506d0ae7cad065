// The command pictures of both work pages, in "Pictures/", each as the
// picture at rest and its "_active" state: the date and venue pickers'
// buttons, the switch between free and taken objects, the four move buttons,
// the reservation list's commands, and the search marker the list shows
// beside its title while a search result is listed.
#include "dist/picgen/picgen.h"

#include <QPainter>

namespace vlt::picgen {

namespace {

using style::Icon;

// Icons are drawn on a grid of 24 units in the square r.
struct Grid
{
    QRectF r;
    qreal u;
    explicit Grid(const QRectF &rect) : r(rect), u(rect.width() / 24) {}
    QPointF at(qreal x, qreal y) const { return {r.left() + x * u, r.top() + y * u}; }
    QRectF box(qreal x, qreal y, qreal w, qreal h) const { return {at(x, y), QSizeF(w * u, h * u)}; }
};

QPainterPath PlusIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path;
    path.addRoundedRect(g.box(2, 4, 20, 18), 2.5 * g.u, 2.5 * g.u);
    path.moveTo(g.at(2, 9));
    path.lineTo(g.at(22, 9));
    for (qreal x : {7.0, 17.0}) {
        path.moveTo(g.at(x, 2));
        path.lineTo(g.at(x, 6));
    }
    path.moveTo(g.at(12, 11.5));
    path.lineTo(g.at(12, 19.5));
    path.moveTo(g.at(8, 15.5));
    path.lineTo(g.at(16, 15.5));
    return path;
}

QPainterPath TrashIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path;
    path.moveTo(g.at(3, 6));
    path.lineTo(g.at(21, 6));
    path.moveTo(g.at(9, 6));
    path.lineTo(g.at(9, 3));
    path.lineTo(g.at(15, 3));
    path.lineTo(g.at(15, 6));
    path.moveTo(g.at(5.5, 6));
    path.lineTo(g.at(7, 21.5));
    path.lineTo(g.at(17, 21.5));
    path.lineTo(g.at(18.5, 6));
    for (qreal x : {10.0, 14.0}) {
        path.moveTo(g.at(x, 10));
        path.lineTo(g.at(x, 18));
    }
    return path;
}

QPainterPath PrinterIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path;
    path.addRect(g.box(6, 2.5, 12, 6));
    path.addRoundedRect(g.box(2, 8.5, 20, 9), 2 * g.u, 2 * g.u);
    path.addRect(g.box(6, 14, 12, 8));
    path.addEllipse(g.at(18, 11.5), 0.6 * g.u, 0.6 * g.u);
    return path;
}

// A printer with the lines of a list on its sheet.
QPainterPath PrintListIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path = PrinterIcon(r);
    for (qreal y : {17.0, 19.5}) {
        path.moveTo(g.at(8.5, y));
        path.lineTo(g.at(15.5, y));
    }
    return path;
}

QPainterPath MailIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path;
    path.addRoundedRect(g.box(2, 5, 20, 14), 2 * g.u, 2 * g.u);
    path.moveTo(g.at(2.5, 6));
    path.lineTo(g.at(12, 13));
    path.lineTo(g.at(21.5, 6));
    return path;
}

// The magnifier with a cross: back to the window's list.
QPainterPath RemoveFilterIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path = style::SearchIcon(r);
    path.moveTo(g.at(7.5, 7.5));
    path.lineTo(g.at(12.5, 12.5));
    path.moveTo(g.at(12.5, 7.5));
    path.lineTo(g.at(7.5, 12.5));
    return path;
}

// A house with a door: the venues.
QPainterPath VenueIcon(const QRectF &r)
{
    const Grid g(r);
    QPainterPath path;
    path.moveTo(g.at(2, 11));
    path.lineTo(g.at(12, 3));
    path.lineTo(g.at(22, 11));
    path.moveTo(g.at(5, 9));
    path.lineTo(g.at(5, 21));
    path.lineTo(g.at(19, 21));
    path.lineTo(g.at(19, 9));
    path.addRect(g.box(10, 14, 4, 7));
    return path;
}

// A card with a cross (taken) or a tick (free).
QPainterPath CardIcon(const QRectF &r, bool taken)
{
    const Grid g(r);
    QPainterPath path;
    path.addRoundedRect(g.box(2, 3, 20, 18), 2.5 * g.u, 2.5 * g.u);
    if (taken) {
        path.moveTo(g.at(8, 8));
        path.lineTo(g.at(16, 16));
        path.moveTo(g.at(16, 8));
        path.lineTo(g.at(8, 16));
    } else {
        path.moveTo(g.at(7, 12.5));
        path.lineTo(g.at(10.5, 16));
        path.lineTo(g.at(17, 8.5));
    }
    return path;
}

QPainterPath TakenIcon(const QRectF &r)
{
    return CardIcon(r, true);
}

QPainterPath FreeIcon(const QRectF &r)
{
    return CardIcon(r, false);
}

// A chevron, up or down, with a bar at its tip for the ends.
QPainterPath Chevron(const QRectF &r, bool up, bool bar)
{
    const Grid g(r);
    const qreal tip = up ? 7 : 17;
    const qreal base = up ? 16 : 8;
    QPainterPath path;
    path.moveTo(g.at(5, base));
    path.lineTo(g.at(12, tip));
    path.lineTo(g.at(19, base));
    if (bar) {
        const qreal y = up ? 3.5 : 20.5;
        path.moveTo(g.at(5, y));
        path.lineTo(g.at(19, y));
    }
    return path;
}

QPainterPath TopIcon(const QRectF &r) { return Chevron(r, true, true); }
QPainterPath UpIcon(const QRectF &r) { return Chevron(r, true, false); }
QPainterPath DownIcon(const QRectF &r) { return Chevron(r, false, false); }
QPainterPath BottomIcon(const QRectF &r) { return Chevron(r, false, true); }

// A face of the given size with the icon centred, or standing at the left
// (the rest of the face is left to the button's caption).
QImage Face(int width, int height, Icon icon, qreal iconSize, bool atLeft, bool active)
{
    QImage image = style::Canvas(width, height);
    QPainter p(&image);
    style::Prepare(p);
    style::ButtonFace(p, QRectF(0, 0, width, height), active);
    const qreal left = atLeft ? (height - iconSize) / 2 + 2 : (width - iconSize) / 2;
    const QRectF iconRect(left, (height - iconSize) / 2, iconSize, iconSize);
    style::StrokeIcon(p, icon(iconRect), active ? style::Background() : style::Accent(),
                      std::max<qreal>(2, iconSize / 11));
    return image;
}

// The search marker: the magnifier in the accent on the page's background.
QImage SearchMarker()
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    style::Prepare(p);
    p.setPen(Qt::NoPen);
    p.setBrush(style::Accent());
    p.drawEllipse(QRectF(1, 1, 38, 38));
    style::StrokeIcon(p, style::SearchIcon(QRectF(8, 8, 24, 24)), style::Background(), 3);
    return image;
}

void DrawCommands(Output &out)
{
    const QString folder = QStringLiteral("Pictures/");
    const struct
    {
        const char *name;
        int width;
        int height;
        Icon icon;
        qreal iconSize;
        bool atLeft;
    } faces[] = {
        {"pic_Calendar", 90, 60, style::CalendarIcon, 30, false},
        {"pic_Rooms", 90, 60, VenueIcon, 30, false},
        {"pic_ShowNOK", 160, 56, TakenIcon, 28, true},
        {"pic_ShowOK", 160, 56, FreeIcon, 28, true},
        {"pic_MoveTop", 44, 44, TopIcon, 22, false},
        {"pic_MoveUp", 44, 44, UpIcon, 22, false},
        {"pic_MoveDown", 44, 44, DownIcon, 22, false},
        {"pic_MoveBottom", 44, 44, BottomIcon, 22, false},
        {"pic_AddNew", 64, 56, PlusIcon, 28, false},
        {"pic_Delete", 64, 56, TrashIcon, 28, false},
        {"pic_Print", 64, 56, PrinterIcon, 28, false},
        {"pic_SendMail", 64, 56, MailIcon, 28, false},
        {"pic_PrintReservations", 64, 56, PrintListIcon, 28, false},
        {"pic_RemoveFilter", 64, 56, RemoveFilterIcon, 28, false},
    };
    for (const auto &f : faces) {
        const QString base = folder + QString::fromLatin1(f.name);
        out.Save(base + QStringLiteral(".png"), Face(f.width, f.height, f.icon, f.iconSize, f.atLeft, false));
        out.Save(base + QStringLiteral("_active.png"), Face(f.width, f.height, f.icon, f.iconSize, f.atLeft, true));
    }
    out.Save(folder + QStringLiteral("pic_Search.png"), SearchMarker());
}

} // namespace

VLT_PICTURE_SET(commands, DrawCommands)

} // namespace vlt::picgen
