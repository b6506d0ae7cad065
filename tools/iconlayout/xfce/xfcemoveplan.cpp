#include "tools/iconlayout/xfce/xfcemoveplan.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace layvault::xfce {

namespace {

using Cell = QPair<int, int>;  // row, col

bool Placed(const IconEntry &entry)
{
    return entry.row >= 0 && entry.col >= 0;
}

} // namespace

MovePlan PlanMoves(const IconFile &file, const QList<CellMove> &moves)
{
    const QList<IconEntry> &icons = file.icons();
    // The moves of the file's icons, in the file's order, so that the plan
    // does not depend on the order the moves were asked in.
    QList<QPair<int, CellMove>> ordered;
    for (const CellMove &move : moves) {
        const int i = file.indexOf(move.name);
        if (i >= 0 && icons.at(i).readable)
            ordered.append({i, move});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // Cells of icons that stay, each with the icon holding it (empty: one
    // whose name the file can't hold).
    QHash<Cell, QString> held;
    for (const IconEntry &entry : icons) {
        if (!entry.readable && Placed(entry))
            held.insert({entry.row, entry.col}, QString());
    }
    QList<QPair<int, CellMove>> pending;
    for (const auto &[index, move] : ordered) {
        const IconEntry &entry = icons.at(index);
        if (entry.row == move.row && entry.col == move.col) {
            if (!held.contains({entry.row, entry.col}))
                held.insert({entry.row, entry.col}, move.name);
        } else {
            pending.append({index, move});
        }
    }

    MovePlan plan;
    const auto leave = [&](int k, LeftMove::Why why, const QString &by) {
        const IconEntry &entry = icons.at(pending.at(k).first);
        plan.left.append({entry.name, why, by});
        if (Placed(entry) && !held.contains({entry.row, entry.col}))
            held.insert({entry.row, entry.col}, entry.name);
        pending.removeAt(k);
    };
    // Each move left undone holds one more cell; until none is left.
    for (bool changed = true; changed;) {
        changed = false;
        for (int k = 0; k < pending.size();) {
            const CellMove &move = pending.at(k).second;
            const auto it = held.constFind({move.row, move.col});
            if (it == held.constEnd()) {
                ++k;
                continue;
            }
            leave(k, it->isEmpty() ? LeftMove::Why::Unmovable : LeftMove::Why::Stays, *it);
            changed = true;
        }
        if (changed)
            continue;
        // Two moves into one cell: the first in the file's order is made.
        QHash<Cell, QString> claimed;
        for (int k = 0; k < pending.size();) {
            const CellMove &move = pending.at(k).second;
            const auto it = claimed.constFind({move.row, move.col});
            if (it == claimed.constEnd()) {
                claimed.insert({move.row, move.col}, move.name);
                ++k;
                continue;
            }
            leave(k, LeftMove::Why::SameCell, *it);
            changed = true;
        }
    }

    QSet<Cell> targets;
    QSet<int> moving;
    for (const auto &[index, move] : pending) {
        plan.made.append(move);
        targets.insert({move.row, move.col});
        moving.insert(index);
    }
    for (int i = 0; i < icons.size(); ++i) {
        const IconEntry &entry = icons.at(i);
        if (entry.readable && !moving.contains(i) && targets.contains({entry.row, entry.col}))
            plan.givingWay.append(entry.name);
    }
    return plan;
}

void ApplyMovePlan(IconFile &file, const MovePlan &plan)
{
    for (const QString &name : plan.givingWay)
        file.forgetPosition(name);
    for (const CellMove &move : plan.made)
        file.setPosition(move.name, move.row, move.col);
}

} // namespace layvault::xfce
