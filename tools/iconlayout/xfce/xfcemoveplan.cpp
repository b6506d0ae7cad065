#include "tools/iconlayout/xfce/xfcemoveplan.h"

#include "tools/iconlayout/xfce/xfcereason.h"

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

using Ordered = QList<QPair<int, CellMove>>;  // file index, move

// One plan of the moves. Of two moves into one cell the first in the file's
// order is made, but one in yielding only when no other move wants the cell.
MovePlan PlanOnce(const QList<IconEntry> &icons, const Ordered &ordered, const QSet<int> &yielding)
{
    // Cells of icons that stay, each with the icon holding it (empty: one
    // whose name the file can't hold).
    QHash<Cell, QString> held;
    for (const IconEntry &entry : icons) {
        if (!entry.readable && Placed(entry))
            held.insert({entry.row, entry.col}, QString());
    }
    Ordered pending;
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
        // Two moves into one cell: one is made.
        QHash<Cell, QString> claimed;
        for (const bool yields : {false, true}) {
            for (const auto &[index, move] : std::as_const(pending)) {
                if (yielding.contains(index) == yields && !claimed.contains({move.row, move.col}))
                    claimed.insert({move.row, move.col}, move.name);
            }
        }
        for (int k = 0; k < pending.size();) {
            const CellMove &move = pending.at(k).second;
            const QString winner = claimed.value({move.row, move.col});
            if (winner == move.name) {
                ++k;
                continue;
            }
            leave(k, LeftMove::Why::SameCell, winner);
            changed = true;
        }
    }

    QSet<Cell> targets;
    QSet<int> moving;
    for (const auto &[index, move] : std::as_const(pending)) {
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

bool Made(const MovePlan &plan, const QString &name)
{
    return std::any_of(plan.made.cbegin(), plan.made.cend(), [&](const CellMove &move) { return move.name == name; });
}

} // namespace

MovePlan PlanMoves(const IconFile &file, const QList<CellMove> &moves)
{
    const QList<IconEntry> &icons = file.icons();
    // The moves of the file's icons, in the file's order, so that the plan
    // does not depend on the order the moves were asked in.
    Ordered ordered;
    for (const CellMove &move : moves) {
        const int i = file.indexOf(move.name);
        if (i >= 0 && icons.at(i).readable)
            ordered.append({i, move});
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // A move that won a cell but was not made itself (its cell is held down
    // a chain, which may run through the very moves it kept out) yields the
    // cell to the others, and the plan is made again; the one that makes
    // the most moves is kept (the first of equals). Each round yields at
    // least one more move, so this ends.
    QSet<int> yielding;
    MovePlan best = PlanOnce(icons, ordered, yielding);
    for (MovePlan plan = best;;) {
        bool more = false;
        for (const LeftMove &move : std::as_const(plan.left)) {
            const int winner = file.indexOf(move.by);
            if (move.why == LeftMove::Why::SameCell && !Made(plan, move.by) && !yielding.contains(winner)) {
                yielding.insert(winner);
                more = true;
            }
        }
        if (!more)
            break;
        plan = PlanOnce(icons, ordered, yielding);
        if (plan.made.size() > best.made.size())
            best = plan;
    }

    // A move kept out by one that was not made after all stays for the
    // latter's reason: the same cell, held by the same icon.
    for (LeftMove &move : best.left) {
        for (int hop = 0; move.why == LeftMove::Why::SameCell && !Made(best, move.by) && hop < best.left.size(); ++hop) {
            const auto winner = std::find_if(best.left.cbegin(), best.left.cend(), [&](const LeftMove &other) { return other.name == move.by; });
            if (winner == best.left.cend())
                break;
            move.why = winner->why;
            move.by = winner->by;
        }
    }
    return best;
}

QString LeftReason(const LeftMove &move, const std::function<QString(const QString &)> &name)
{
    switch (move.why) {
    case LeftMove::Why::Unmovable:
        return PickReason(QStringLiteral("ein Icon, das beim Restaurieren nicht verschoben werden kann, "
                                         "steht an dem Platz, an den %1 gehört"),
                          QStringLiteral("an icon the restore cannot move stands where %1 belongs"))
            .arg(name(move.name));
    case LeftMove::Why::Stays:
        return PickReason(QStringLiteral("%1 bleibt, wo es ist, und steht an dem Platz, an den %2 gehört"),
                          QStringLiteral("%1, which stays where it is, stands where %2 belongs"))
            .arg(name(move.by), name(move.name));
    case LeftMove::Why::SameCell:
        return PickReason(QStringLiteral("%1 wird an den Platz restauriert, an den auch %2 gehört"),
                          QStringLiteral("%1 is restored where %2 belongs too"))
            .arg(name(move.by), name(move.name));
    }
    return QString();
}

void ApplyMovePlan(IconFile &file, const MovePlan &plan)
{
    for (const QString &name : plan.givingWay)
        file.forgetPosition(name);
    for (const CellMove &move : plan.made)
        file.setPosition(move.name, move.row, move.col);
}

} // namespace layvault::xfce
