// Which of a restore's moves go into the desktop's icon file: never two icons
// in one cell, no icon moved that the layout does not move (but one in the
// way of a move made), and a move into the cell of an icon that stays is
// left undone, followed to the end of the chain.
#include "tools/iconlayout_xfce/iconfiletext.h"

#include "tools/iconlayout/xfce/xfcemoveplan.h"

#include <QHash>
#include <QPair>
#include <QtTest>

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
};

QTEST_APPLESS_MAIN(TestXfceMovePlan)
#include "test_xfcemoveplan.moc"
