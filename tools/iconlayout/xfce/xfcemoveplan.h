#pragma once
// Which cells a restore writes into the desktop's icon file. Two icons are
// never given one cell: the desktop would keep one of them and place the
// other itself, pushing icons the layout does not move out of their cells.
// So a move into a cell held by an icon that stays where it is (one
// whose name the file can't hold, one already in its cell, one whose own
// move is not made) is not made either: its icon stays where it stands and
// may in turn hold another move's cell, to the end of the chain. Of two
// moves into one cell the first in the file's order is made, unless it is
// not made after all (the cell stays held, as when the other's icon, left in
// place, is in the way of its chain): then the other may be.
// An icon the layout does not place that stands where a made move goes gives
// way: it loses its cell, and the desktop puts it in a free one.

#include "tools/iconlayout/xfce/xfceiconfile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace layvault::xfce {

// An icon of the file (by its group name) and the cell the layout gives it.
struct CellMove {
    QString name;
    int row = -1;
    int col = -1;
};

// A move that is not made, and why: the icon standing in its cell can't be
// moved (by is empty), stays where it is (by names it), or is restored there
// by a move that is made (by names it).
struct LeftMove {
    enum class Why { Unmovable, Stays, SameCell };
    QString name;
    Why why = Why::Unmovable;
    QString by;
};

struct MovePlan {
    QList<CellMove> made;     // moves that change a cell, in the file's order
    QStringList givingWay;    // icons that lose their cell to a made move
    QList<LeftMove> left;     // each after the one that left it in place
};

// Plans the moves (one per icon; those of icons not in the file are dropped)
// onto the icons of file as they stand.
MovePlan PlanMoves(const IconFile &file, const QList<CellMove> &moves);

// What a restore says of a move left undone, in the reasons' language (see
// xfcereason.h); name gives an icon's name as the user knows it.
QString LeftReason(const LeftMove &move, const std::function<QString(const QString &)> &name);

// Writes the plan into file: the icons that give way lose their cells, the
// moved ones get theirs.
void ApplyMovePlan(IconFile &file, const MovePlan &plan);

} // namespace layvault::xfce
