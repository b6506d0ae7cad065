// Which of a restore's moves go into the desktop's icon file: never two icons
// in one cell, no icon moved that the layout does not move (but one in the
// way of a move made), and a move into the cell of an icon that stays is
// left undone, followed to the end of the chain.
#include "tools/iconlayout_xfce/iconfiletext.h"

#include "tools/iconlayout/xfce/xfcemoveplan.h"
#include "tools/iconlayout/xfce/xfcereason.h"

#include <QHash>
#include <QPair>
#include <QtTest>

#include <algorithm>

using namespace layvault::xfce;
using layvault_test::IconFileText;

namespace {

const QString Desk = QStringLiteral("/d");

QString Short(const QString &name)
{
    return name.startsWith(Desk + u'/') ? name.mid(Desk.size() + 1) : name;
}

QList<CellMove> Moves(const QStringList &moves)
{
    QList<CellMove> list;
    for (const QString &move : moves) {
        const QStringList w = move.split(u' ');
        list.append({Desk + u'/' + w.mid(0, w.size() - 2).join(u' '), w[w.size() - 2].toInt(), w.last().toInt()});
    }
    return list;
}

QString Why(LeftMove::Why why)
{
    switch (why) {
    case LeftMove::Why::Unmovable:
        return QStringLiteral("unmovable");
    case LeftMove::Why::Stays:
        return QStringLiteral("stays");
    case LeftMove::Why::SameCell:
        return QStringLiteral("same cell");
    }
    return QString();
}

} // namespace

class TestXfceMovePlan : public QObject
{
    Q_OBJECT
private slots:
    void plan_data()
    {
        // Icons as "name row col" in the file's order ("]" in a name: one the
        // file can't hold); moves as "name row col"; what is left as
        // "name: why [by]".
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("givingWay");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("to a free cell") << QStringList{"a 0 0", "b 1 0"} << QStringList{"a 0 3"}
                                        << QStringList{"a 0 3"} << QStringList{} << QStringList{};
        QTest::newRow("an icon the layout does not place gives way")
            << QStringList{"a 0 0", "b 0 3"} << QStringList{"a 0 3"} << QStringList{"a 0 3"} << QStringList{"b"}
            << QStringList{};
        QTest::newRow("an icon that can't move holds its cell")
            << QStringList{"plan.txt 0 2", "x]y.txt 0 5"} << QStringList{"plan.txt 0 5"} << QStringList{}
            << QStringList{} << QStringList{"plan.txt: unmovable"};
        // Ordner A saved where plan.txt stands now, plan.txt where the icon
        // that can't move stands: plan.txt stays, so Ordner A stays too.
        QTest::newRow("a chain from an icon that can't move")
            << QStringList{"Ordner A 2 4", "plan.txt 0 5", "x]y.txt 0 3", "Brief.txt 1 0"}
            << QStringList{"Ordner A 0 5", "plan.txt 0 3", "Brief.txt 1 0"} << QStringList{} << QStringList{}
            << QStringList{"plan.txt: unmovable", "Ordner A: stays plan.txt"};
        QTest::newRow("a longer chain, against the file's order")
            << QStringList{"c 0 1", "b 0 2", "a 0 3", "x]y 0 4", "d 5 5"}
            << QStringList{"c 0 2", "b 0 3", "a 0 4", "d 6 6"} << QStringList{"d 6 6"} << QStringList{}
            << QStringList{"a: unmovable", "b: stays a", "c: stays b"};
        QTest::newRow("an icon already in its cell holds it")
            << QStringList{"a 0 0", "b 0 1"} << QStringList{"a 0 1", "b 0 1"} << QStringList{} << QStringList{}
            << QStringList{"a: stays b"};
        QTest::newRow("a move that frees the cell")
            << QStringList{"a 0 0", "b 0 1"} << QStringList{"a 0 1", "b 0 2"} << QStringList{"a 0 1", "b 0 2"}
            << QStringList{} << QStringList{};
        QTest::newRow("two icons change places")
            << QStringList{"a 0 0", "b 0 1"} << QStringList{"b 0 0", "a 0 1"} << QStringList{"a 0 1", "b 0 0"}
            << QStringList{} << QStringList{};
        QTest::newRow("two moves into one cell")
            << QStringList{"a 0 0", "b 0 1"} << QStringList{"b 0 5", "a 0 5"} << QStringList{"a 0 5"}
            << QStringList{} << QStringList{"b: same cell a"};
        QTest::newRow("a chain that ends at an icon giving way")
            << QStringList{"Ordner A 2 4", "plan.txt 0 5", "y.txt 0 3"}
            << QStringList{"Ordner A 0 5", "plan.txt 0 3"} << QStringList{"Ordner A 0 5", "plan.txt 0 3"}
            << QStringList{"y.txt"} << QStringList{};
        // Ordner A and plan.txt saved into the cell Übersicht stands in,
        // Übersicht into plan.txt's: were Ordner A, the first, to keep the
        // cell, plan.txt would stay, so would Übersicht, and so would Ordner
        // A itself. It yields, and plan.txt and Übersicht change places.
        QTest::newRow("two saved into one cell, one of them changing places with a third")
            << QStringList{"Ordner A 2 4", "plan.txt 0 5", "Übersicht 0 3"}
            << QStringList{"Ordner A 0 3", "plan.txt 0 3", "Übersicht 0 5"}
            << QStringList{"plan.txt 0 3", "Übersicht 0 5"} << QStringList{} << QStringList{"Ordner A: same cell plan.txt"};
        // a and b saved where d stands, d and c into one free cell: c, the
        // first, goes there, so d stays, and neither a nor b is moved.
        // b stays for the reason a does, never for a move that is not made.
        QTest::newRow("two saved into one cell, neither of them moved")
            << QStringList{"a 0 3", "b 0 2", "c 0 5", "d 0 0"} << QStringList{"a 0 0", "b 0 0", "c 0 4", "d 0 4"}
            << QStringList{"c 0 4"} << QStringList{} << QStringList{"b: stays d", "d: same cell c", "a: stays d"};
        QTest::newRow("an icon not in the file") << QStringList{"a 0 0"} << QStringList{"gone 0 0", "a 0 1"}
                                                 << QStringList{"a 0 1"} << QStringList{} << QStringList{};
    }
    void plan()
    {
        QFETCH(QStringList, icons);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, made);
        QFETCH(QStringList, givingWay);
        QFETCH(QStringList, left);
        IconFile file = IconFile::parse(IconFileText(Desk, icons));
        const QList<CellMove> asked = Moves(moves);
        const MovePlan plan = PlanMoves(file, asked);

        QStringList madeSeen;
        for (const CellMove &move : plan.made)
            madeSeen << QStringLiteral("%1 %2 %3").arg(Short(move.name)).arg(move.row).arg(move.col);
        QCOMPARE(madeSeen, made);
        QStringList givingWaySeen;
        for (const QString &name : plan.givingWay)
            givingWaySeen << Short(name);
        QCOMPARE(givingWaySeen, givingWay);
        QStringList leftSeen;
        for (const LeftMove &move : plan.left)
            leftSeen << (Short(move.name) + QStringLiteral(": ") + Why(move.why) + (move.by.isEmpty() ? QString() : u' ' + Short(move.by)));
        QCOMPARE(leftSeen, left);

        // No icon is said to be restored that is not moved, nor to stay
        // that is moved.
        const auto moved = [&plan](const QString &name) {
            return std::any_of(plan.made.cbegin(), plan.made.cend(), [&](const CellMove &m) { return m.name == name; });
        };
        for (const LeftMove &move : plan.left) {
            QVERIFY2(!moved(move.name), qPrintable(move.name));
            if (move.why == LeftMove::Why::SameCell)
                QVERIFY2(moved(move.by), qPrintable(move.name + QStringLiteral(" is said to give way to ") + move.by));
            if (move.why == LeftMove::Why::Stays)
                QVERIFY2(!moved(move.by) && file.indexOf(move.by) >= 0, qPrintable(move.by + QStringLiteral(" is said to stay")));
        }

        // The file written: every icon in its own cell, each where it stood
        // or where the layout puts it, but those that give way, which have none.
        const IconFile before = file;
        ApplyMovePlan(file, plan);
        const IconFile after = IconFile::parse(file.serialize());
        QHash<QString, QPair<int, int>> target;
        for (const CellMove &move : asked)
            target.insert(move.name, {move.row, move.col});
        QHash<QPair<int, int>, QString> taken;
        for (const IconEntry &entry : after.icons()) {
            const IconEntry &was = before.icons().at(before.indexOf(entry.name));
            const QPair<int, int> cell{entry.row, entry.col};
            if (plan.givingWay.contains(entry.name)) {
                QCOMPARE(cell, qMakePair(-1, -1));
                continue;
            }
            QVERIFY2(cell == qMakePair(was.row, was.col) || cell == target.value(entry.name, {-2, -2}), qPrintable(entry.name));
            QVERIFY2(!taken.contains(cell), qPrintable(entry.name + QStringLiteral(" shares its cell with ") + taken.value(cell)));
            taken.insert(cell, entry.name);
        }
    }

    // What a restore says of the moves it left undone, in either language.
    void reasons_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QStringList>("says");
        const QStringList icons{"Ordner A 2 4", "plan.txt 0 5", "Übersicht 0 3", "x]y.txt 1 1", "Brief 3 3"};
        const QStringList moves{"Ordner A 0 3", "plan.txt 0 3", "Übersicht 0 5", "Brief 1 1"};
        QTest::newRow("English") << 1 << icons << moves
                                 << QStringList{"an icon the restore cannot move stands where Brief belongs",
                                                "plan.txt is restored where Ordner A belongs too"};
        QTest::newRow("German") << 0 << icons << moves
                                << QStringList{"ein Icon, das beim Restaurieren nicht verschoben werden kann, steht an dem Platz, "
                                               "an den Brief gehört",
                                               "plan.txt wird an den Platz restauriert, an den auch Ordner A gehört"};
        const QStringList neither{"a 0 3", "b 0 2", "c 0 5", "d 0 0"};
        const QStringList neitherMoves{"a 0 0", "b 0 0", "c 0 4", "d 0 4"};
        QTest::newRow("English, neither moved")
            << 1 << neither << neitherMoves
            << QStringList{"d, which stays where it is, stands where b belongs", "c is restored where d belongs too",
                           "d, which stays where it is, stands where a belongs"};
        QTest::newRow("German, neither moved")
            << 0 << neither << neitherMoves
            << QStringList{"d bleibt, wo es ist, und steht an dem Platz, an den b gehört",
                           "c wird an den Platz restauriert, an den auch d gehört",
                           "d bleibt, wo es ist, und steht an dem Platz, an den a gehört"};
    }
    void reasons()
    {
        QFETCH(int, language);
        QFETCH(QStringList, icons);
        QFETCH(QStringList, moves);
        QFETCH(QStringList, says);
        const MovePlan plan = PlanMoves(IconFile::parse(IconFileText(Desk, icons)), Moves(moves));
        SetReasonLanguage(language);
        QStringList said;
        for (const LeftMove &move : plan.left)
            said << LeftReason(move, Short);
        SetReasonLanguage(1);
        QCOMPARE(said, says);
    }
};

QTEST_APPLESS_MAIN(TestXfceMovePlan)
#include "test_xfcemoveplan.moc"
