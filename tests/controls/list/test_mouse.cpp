// kv_List's mouse: selection by clicks, column resize at the dividers, the
// header's sort click against a reorder drag, and the boolean cell toggle.
//
// 30 customers in key order (a key is its position); 400 x 181 pixels show
// the header and ten rows of 16 pixels; two columns of 150 pixels.
#include <QTemporaryDir>
#include <memory>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "mouseinput.h"
#include "paintfixture.h"
#include "platform/forms/clock.h"

using namespace vlt;
using namespace vlt::testing;

namespace {

// Customer count shown by default; each customer's key is its position, so rows 1 to 30 carry keys
// 1 to 30.
constexpr int kRows = 30;

// Asks the list about every key from 1 to kRows and returns the selected ones in ascending order,
// so the expected lists in the tables must be sorted; keys above kRows are never asked about.
QList<int> Selected(kv_List &list)
{
    QList<int> keys;
    for (int k = 1; k <= kRows; ++k)
        if (list.IsIDSelected(Variant(k)))
            keys << k;
    return keys;
}

} // namespace

// Each test slot gets a fresh database and a fresh list from init() and loses both in cleanup(),
// so no selection, sort or column order carries over from one slot to the next.
class TestListMouse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Owns the list under test; replaced in every init() and released in cleanup().
    std::unique_ptr<ListOnSite> m_fixture;
    // Points into m_fixture, so it is valid only between init() and cleanup().
    kv_List *m_list = nullptr;

    // Fills the list with the first rows customers; a smaller count (5 or 8 in the tables) leaves
    // empty row slots below the data.
    void Configure(int rows = kRows) { ShowClients(*m_list, rows); }

private slots:
    void initTestCase()
    {
        // A manual clock lets the tests step past kv_List::DrawDelay with Clock::Advance instead
        // of waiting for real time.
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        QString error;
        // Each test slot reopens the database file in the temporary directory with kRows
        // customers; on failure the message from OpenPaintDatabase becomes the test's failure
        // text.
        QVERIFY2(testing::OpenPaintDatabase(m_dir.filePath(QStringLiteral("mouse.mdb")), kRows, &error),
                 qPrintable(error));
        m_fixture = std::make_unique<ListOnSite>();
        m_list = &m_fixture->list;
    }
    void cleanup()
    {
        // The list is destroyed first, while the global connection it was built on still exists.
        m_fixture.reset();
        G().DbConnection.reset();
    }

    // Clicks "<mods><button><row>", mods S/C, button L/R, x 50 unless "@x".
    void selection_data()
    {
        // Each row gives the customer count, whether multi-select is on, the click script, the
        // expected selected keys, the expected cursor key and how many ItemClick events were
        // raised.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<int>("itemClicks");

        QTest::newRow("click") << kRows << true << "L2" << QList<int>{2} << 2 << 1;
        // Example: "L2 SL5" clicks row 2, then Shift-clicks row 5, selecting 2 to 5 with the
        // cursor on 5 and two ItemClicks.
        QTest::newRow("shift-click") << kRows << true << "L2 SL5" << QList<int>{2, 3, 4, 5} << 5 << 2;
        QTest::newRow("shift-click upwards") << kRows << true << "L6 SL3" << QList<int>{3, 4, 5, 6} << 3 << 2;
        QTest::newRow("ctrl-click adds") << kRows << true << "L2 CL5" << QList<int>{2, 5} << 5 << 2;
        QTest::newRow("ctrl-click removes") << kRows << true << "L2 CL5 CL2" << QList<int>{5} << 2 << 3;
        // A plain click inside an existing selection keeps all of it and only moves the cursor.
        QTest::newRow("plain click keeps a selection") << kRows << true << "L2 SL4 L3" << QList<int>{2, 3, 4} << 3
                                                       << 3;
        QTest::newRow("right click, unselected") << kRows << true << "L2 SL4 R7" << QList<int>{7} << 7 << 3;
        // A right click on a selected row keeps the selection, and the expected cursor stays on 4,
        // where the Shift-click left it.
        QTest::newRow("right click, selected") << kRows << true << "L2 SL4 R3" << QList<int>{2, 3, 4} << 4 << 3;
        // x = 380 lies past the two 150-pixel columns: the selection is cleared, the cursor stays
        // on 2 and no ItemClick is raised.
        QTest::newRow("right of the columns") << kRows << true << "L2 L3@380" << QList<int>{} << 2 << 1;
        // With 5 customers, row 8 is an empty slot; clicking it clears the selection, leaves the
        // cursor on 2 and raises no ItemClick.
        QTest::newRow("empty slot below the rows") << 5 << true << "L2 L8" << QList<int>{} << 2 << 1;
        // With multi-select off, Ctrl and Shift act like plain clicks and select only the row
        // clicked.
        QTest::newRow("ctrl-click, single select") << kRows << false << "L2 CL5" << QList<int>{5} << 5 << 2;
        QTest::newRow("shift-click, single select") << kRows << false << "L2 SL5" << QList<int>{5} << 5 << 2;
    }
    void selection()
    {
        QFETCH(int, rows);
        QFETCH(bool, multi);
        QFETCH(QString, clicks);
        QFETCH(QList<int>, selected);
        QFETCH(int, cursor);
        QFETCH(int, itemClicks);
        Configure(rows);
        m_list->SetMultiSelect(multi);
        int raised = 0;
        // Counts ItemClick emissions; the handler ignores the signal's arguments.
        connect(m_list, &kv_List::ItemClick, this, [&](Variant &, int &, int &, int &, short &, short &) { ++raised; });
        // Parsing trace: "CL5" sets Control, leaves "L5", chooses the left button and leaves "5";
        // "L3@380" gives x = 380 and row 3.
        for (QString c : clicks.split(QLatin1Char(' '))) {
            Qt::KeyboardModifiers mods;
            // Only one modifier can be set per click; a token cannot combine S and C.
            if (c.startsWith(QLatin1Char('S')))
                mods = Qt::ShiftModifier;
            if (c.startsWith(QLatin1Char('C')))
                mods = Qt::ControlModifier;
            // The prefix is cut only when a modifier letter was found, so "L2" keeps its button
            // letter for the next step.
            if (mods)
                c = c.mid(1);
            const Qt::MouseButton button = c.startsWith(QLatin1Char('R')) ? Qt::RightButton : Qt::LeftButton;
            c = c.mid(1);
            int x = 50;
            if (c.contains(QLatin1Char('@'))) {
                x = c.section(QLatin1Char('@'), 1).toInt();
                c = c.section(QLatin1Char('@'), 0, 0);
            }
            Click(m_list, QPointF(x, RowY(c.toInt())), mods, button);
        }
        QCOMPARE(Selected(*m_list), selected);
        QCOMPARE(m_list->CursorID().toInteger(), cursor);
        QCOMPARE(raised, itemClicks);
    }

    // Hover at x, press, move by dx, release; the first column's width.
    void resize_data()
    {
        // x is where the pointer hovers and presses in the header, dx how far it drags, column
        // which column is measured, and width its expected width afterwards.
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");

        // The divider between the columns is at 150; 148 and 152 are both close enough to grab it,
        // and 150 + 30 gives 180.
        QTest::newRow("wider") << 148 << 30 << false << true << 1 << 180;
        QTest::newRow("left edge of the next column") << 152 << 30 << false << true << 1 << 180;
        // 150 - 200 would be negative, so the width stops at the minimum of 40 set in resize().
        QTest::newRow("not below the minimum") << 148 << -200 << false << true << 1 << 40;
        // 150 + 500 is clamped to the maximum of 300.
        QTest::newRow("not above the maximum") << 148 << 500 << false << true << 1 << 300;
        QTest::newRow("fixed") << 148 << 30 << true << true << 1 << 150;
        QTest::newRow("resize not allowed") << 148 << 30 << false << false << 1 << 150;
        // The second column ends at 300; grabbing at 303 and dragging 20 widens it from 150 to
        // 170.
        QTest::newRow("right of the last column") << 303 << 20 << false << true << 2 << 170;
    }
    void resize()
    {
        QFETCH(int, x);
        QFETCH(int, dx);
        QFETCH(bool, fixed);
        QFETCH(bool, allow);
        QFETCH(int, column);
        QFETCH(int, width);
        Configure();
        // The same limits are applied to whichever column the row measures.
        auto c = m_list->Columns.Item(column);
        c->SetMinimumWidth(40);
        c->SetMaximumWidth(300);
        c->SetFixed(fixed);
        m_list->SetAllowColumnResize(allow);
        Move(m_list, QPointF(x, 10), Qt::NoButton);
        // Hovering over the divider must set MousePointer to 9 only when the column can be
        // resized; a fixed column or a list with resizing switched off leaves it at 0.
        QCOMPARE(m_list->MousePointer(), fixed || !allow ? 0 : 9);
        Press(m_list, QPointF(x, 10));
        Move(m_list, QPointF(x + dx, 10), Qt::LeftButton);
        Release(m_list, QPointF(x + dx, 10));
        QCOMPARE(c->ColumnWidth(), width);
        QVERIFY(!c->SortActive());   // a resize is no sort click
    }

    // A header press sorts unless the pointer moved with reordering allowed;
    // more than 10 pixels moves the column.
    void headerClickAndReorder_data()
    {
        // dx is the total horizontal drag after the header press; sorted and moved are the
        // expected outcomes for column 1.
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("allowReorder");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<bool>("moved");

        QTest::newRow("no move sorts") << 0 << true << true << false;
        // 8 pixels is within the 10-pixel reorder threshold, yet the pointer moved, so the press
        // neither sorts nor reorders.
        QTest::newRow("short move: nothing") << 8 << true << false << false;
        QTest::newRow("long move reorders") << 220 << true << false << true;
        // With reordering off, even a 220-pixel drag still counts as a sort click.
        QTest::newRow("reorder not allowed sorts") << 220 << false << true << false;
    }
    void headerClickAndReorder()
    {
        QFETCH(int, dx);
        QFETCH(bool, allowReorder);
        QFETCH(bool, sorted);
        QFETCH(bool, moved);
        Configure();
        m_list->SetAllowColumnReorder(allowReorder);
        // A column sorts on a header click only when it has an SQL order, so column 1 is given one
        // here.
        m_list->Columns.Item(1)->SetSQLOrder(QStringLiteral("LastName @"));
        const QPointF at(50, 10);
        Press(m_list, at);
        if (dx != 0) {
            // The first 2-pixel move marks the press as moved before the long jump, as a real
            // pointer would.
            Move(m_list, at + QPointF(2, 0), Qt::LeftButton);
            Move(m_list, at + QPointF(dx, 0), Qt::LeftButton);
        }
        Release(m_list, at + QPointF(dx, 0));
        auto c = m_list->Columns.Item(1);
        QCOMPARE(c->SortActive(), sorted);
        // ColumnOrder starts at 1 for the first column, so any other value means the drag moved
        // it.
        QCOMPARE(c->ColumnOrder() != 1, moved);
    }

    // A row press whose drag strays up into the header moves no column.
    void aRowDragIntoTheHeaderMovesNoColumn()
    {
        Configure();
        // The press lands on row 3, so the drag belongs to the rows; crossing into the header at x
        // = 260, over column 2, must not start a column move or a sort.
        Press(m_list, QPointF(50, RowY(3)));
        Move(m_list, QPointF(50, 10), Qt::LeftButton);
        Move(m_list, QPointF(260, 10), Qt::LeftButton);
        Release(m_list, QPointF(260, 10));
        QCOMPARE(m_list->Columns.Item(1)->ColumnOrder(), 1);
        QCOMPARE(m_list->Columns.Item(2)->ColumnOrder(), 2);
        QVERIFY(!m_list->Columns.Item(1)->SortActive());
    }

    // A second header click sorts by its column alone; with Shift or Ctrl
    // held it adds the column to the sort.
    void sortClickAdds_data()
    {
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("firstStays");
        // The modifier applies to the second click only; firstStays says whether column 1 is still
        // sorted afterwards.
        QTest::newRow("plain") << int(Qt::NoModifier) << false;
        QTest::newRow("shift") << int(Qt::ShiftModifier) << true;
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << true;
    }
    void sortClickAdds()
    {
        QFETCH(int, mods);
        QFETCH(bool, firstStays);
        Configure();
        m_list->Columns.Item(1)->SetSQLOrder(QStringLiteral("LastName @"));
        m_list->Columns.Item(2)->SetSQLOrder(QStringLiteral("City @"));
        // The first click at x = 50 sorts by column 1; the second, at x = 200, falls on column 2.
        Click(m_list, QPointF(50, 10));
        Click(m_list, QPointF(200, 10), Qt::KeyboardModifiers(mods));
        QCOMPARE(m_list->Columns.Item(1)->SortActive(), firstStays);
        QVERIFY(m_list->Columns.Item(2)->SortActive());
    }

    // The events of a click and of a double click, in their order: a header
    // press raises no MouseDown, the second release no Click, and only one
    // of the three double-click events comes.
    void clickEvents_data()
    {
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QString>("events");

        // On a row, the press raises ItemClick before MouseDown; the double-click press raises
        // ItemDblClick and no MouseDown, and its release raises MouseUp without Click.
        QTest::newRow("row") << QPointF(50, RowY(3))
                             << "ItemClick MouseDown MouseUp Click ItemDblClick MouseUp";
        QTest::newRow("header") << QPointF(50, 10) << "HeaderClick MouseUp Click HeaderDblClick MouseUp";
        // Past the columns there is no item, so the generic DblClick is raised instead of
        // ItemDblClick.
        QTest::newRow("right of the columns") << QPointF(380, RowY(3)) << "MouseDown MouseUp Click DblClick MouseUp";
    }
    void clickEvents()
    {
        QFETCH(QPointF, at);
        QFETCH(QString, events);
        Configure();
        QStringList seen;
        connect(m_list, &kv_List::ItemClick, this, [&](Variant &, int &, int &, int &, short &, short &) { seen << "ItemClick"; });
        connect(m_list, &kv_List::HeaderClick, this, [&](int &, int &, short &, short &) { seen << "HeaderClick"; });
        connect(m_list, &kv_List::MouseDown, this, [&](short &, short &, float &, float &) { seen << "MouseDown"; });
        connect(m_list, &kv_List::MouseUp, this, [&](short &, short &, float &, float &) { seen << "MouseUp"; });
        connect(m_list, &kv_List::Click, this, [&] { seen << "Click"; });
        connect(m_list, &kv_List::ItemDblClick, this,
                [&](Variant &, int &, int &, int &, short &, short &) { seen << "ItemDblClick"; });
        connect(m_list, &kv_List::HeaderDblClick, this, [&](int &, int &, short &, short &) { seen << "HeaderDblClick"; });
        connect(m_list, &kv_List::DblClick, this, [&] { seen << "DblClick"; });
        // One full click, then the press of the second click sent as a double-click event, then
        // its release: the order a real double click produces.
        Click(m_list, at);
        SendMouse(m_list, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
        Release(m_list, at);
        QCOMPARE(seen.join(QLatin1Char(' ')), events);
    }

    // A 1/0 flag toggles both ways.
    void booleanToggle()
    {
        // Cases 1 to 3, with only case 2 starting at 1.
        for (int i = 1; i <= 3; ++i)
            testing::AddCase({{"CaseID", Variant(i)}, {"LongV", Variant(i == 2 ? 1 : 0)}});
        // Format 1 makes LongV a boolean image cell that a click can edit.
        ConfigureCases(1);
        // The first click on case 2 turns its 1 into 0; the second turns it back to 1.
        Click(m_list, QPointF(50, RowY(2)));
        QCOMPARE(m_list->GetFieldValue(Variant(2), QStringLiteral("LongV")).toInteger(), 0);
        Click(m_list, QPointF(50, RowY(2)));
        QCOMPARE(m_list->GetFieldValue(Variant(2), QStringLiteral("LongV")).toInteger(), 1);
        Click(m_list, QPointF(50, RowY(1)));
        QCOMPARE(m_list->GetFieldValue(Variant(1), QStringLiteral("LongV")).toInteger(), 1);
        // The clicks also move the selection, which ends on the last row clicked, case 1.
        QCOMPARE(Selected(*m_list), QList<int>{1});
    }

    // A 1/0 flag painted down the column: every row passed takes the value
    // of the first toggle; a move without the button edits nothing.
    void booleanPaintDrag()
    {
        // Cases 1 to 4, with only case 2 starting at 1.
        for (int i = 1; i <= 4; ++i)
            testing::AddCase({{"CaseID", Variant(i)}, {"LongV", Variant(i == 2 ? 1 : 0)}});
        ConfigureCases(1);
        // Pressing on case 1 turns its 0 into 1; that first value is then written to every row the
        // drag passes, so case 2 stays 1 and case 3 becomes 1.
        Press(m_list, QPointF(50, RowY(1)));
        Move(m_list, QPointF(50, RowY(2)), Qt::LeftButton);
        Move(m_list, QPointF(50, RowY(3)), Qt::LeftButton);
        Release(m_list, QPointF(50, RowY(3)));
        // This move over case 4 has no button down, so case 4 keeps its 0.
        Move(m_list, QPointF(50, RowY(4)), Qt::NoButton);
        QList<qint64> values;
        for (int i = 1; i <= 4; ++i)
            values << m_list->GetFieldValue(Variant(i), QStringLiteral("LongV")).toInteger();
        QCOMPARE(values, (QList<qint64>{1, 1, 1, 0}));
    }

    // A rating takes the half stars left of the pointer (8 pixels each at
    // rows of 16): 11 - H with H = Int(X in the column / 8) + 1, at most 10;
    // dragged into the first quarter row height it clears to 0.
    void rating_data()
    {
        // moveX of -1 means no drag; the release then happens at pressX.
        QTest::addColumn<int>("pressX");
        QTest::addColumn<int>("moveX");
        QTest::addColumn<int>("stored");

        QTest::newRow("first half star") << 1 << -1 << 10;
        // Trace: X = 20 gives Int(20 / 8) + 1 = 3 and 11 - 3 = 8.
        QTest::newRow("third half star") << 20 << -1 << 8;
        // X = 95 gives Int(11.875) + 1 = 12, which is capped at 10, so 11 - 10 = 1.
        QTest::newRow("far right") << 95 << -1 << 1;
        // A quarter of a 16-pixel row is 4 pixels; a drag to X = 3 falls inside it and stores 0.
        QTest::newRow("dragged to the left quarter") << 20 << 3 << 0;
        // The drag position wins over the press: X = 60 gives Int(7.5) + 1 = 8 and 11 - 8 = 3.
        QTest::newRow("dragged right") << 20 << 60 << 3;
    }
    void rating()
    {
        QFETCH(int, pressX);
        QFETCH(int, moveX);
        QFETCH(int, stored);
        // The starting 5 is overwritten in every row, so each expected value comes from the
        // pointer alone.
        testing::AddCase({{"CaseID", Variant(1)}, {"LongV", Variant(5)}});
        ConfigureCases(6);
        Press(m_list, QPointF(pressX, RowY(1)));
        if (moveX >= 0)
            Move(m_list, QPointF(moveX, RowY(1)), Qt::LeftButton);
        Release(m_list, QPointF(moveX >= 0 ? moveX : pressX, RowY(1)));
        QCOMPARE(m_list->GetFieldValue(Variant(1), QStringLiteral("LongV")).toInteger(), stored);
    }

    // With HooverSelect the cursor and the selection follow the pointer
    // without a button; nothing scrolls.
    void hoverSelects()
    {
        Configure();
        m_list->SetHooverSelect(true);
        Move(m_list, QPointF(50, RowY(4)), Qt::NoButton);
        QCOMPARE(m_list->CursorID().toInteger(), 4);
        QCOMPARE(Selected(*m_list), QList<int>{4});
        Move(m_list, QPointF(50, RowY(10)), Qt::NoButton);
        QCOMPARE(m_list->CursorID().toInteger(), 10);
        QCOMPARE(Selected(*m_list), QList<int>{10});
        // After the delayed draw runs, the scroll value is still 0, even though row 10 is the last
        // whole row and scrolls during a drag selection.
        forms::Clock::Advance(kv_List::DrawDelay);
        QCOMPARE(m_list->ScrollBars().Value(cScrollBars::BarVertical), 0);
    }

    // A drag selection from row 5 that moves over the rows given (0: below
    // the list), one paint after each move; the vertical value and the
    // selection's first and last key after it.
    void dragSelectScrolls_data()
    {
        // rows is the customer count, listDrag sets the static row-drag flag, moves lists the rows
        // the pointer visits, value is the expected vertical scroll value, and range the expected
        // first and last selected key.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("listDrag");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<int>("value");
        QTest::addColumn<QList<int>>("range");

        QTest::newRow("inside: no scroll") << kRows << false << QList<int>{7, 9} << 0 << QList<int>{5, 9};
        // Each move onto row 10 scrolls by one 16-pixel row, so three moves give 48.
        QTest::newRow("last whole row scrolls a row per move")
            << kRows << false << QList<int>{10, 10, 10} << 48 << QList<int>{5, 12};
        QTest::newRow("below the list scrolls down") << kRows << false << QList<int>{0, 0} << 32
                                                      << QList<int>{5, 12};
        // Two moves on row 10 reach 32; moving to the top row then scrolls back one row to 16, and
        // the selection runs from 3 up to the anchor at 5.
        QTest::newRow("top row scrolls back up") << kRows << false << QList<int>{10, 10, 1} << 16
                                                 << QList<int>{3, 5};
        // With 8 customers all rows fit, so row 8 never scrolls.
        QTest::newRow("a short list never scrolls") << 8 << false << QList<int>{8, 8} << 0 << QList<int>{5, 8};
        // While a row drag is running, row 10 does not scroll; once the pointer has been inside at
        // row 7, the next move onto row 10 scrolls once, to 16.
        QTest::newRow("a running row drag stops it until inside")
            << kRows << true << QList<int>{10, 10, 7, 10} << 16 << QList<int>{5, 10};
    }
    void dragSelectScrolls()
    {
        QFETCH(int, rows);
        QFETCH(bool, listDrag);
        QFETCH(QList<int>, moves);
        QFETCH(int, value);
        QFETCH(QList<int>, range);
        Configure(rows);
        m_list->SetMultiSelect(true);
        // The flag is set through the class, not the instance, so it is reset at the end of the
        // slot.
        kv_List::SetListDragActive(listDrag);
        Press(m_list, QPointF(50, RowY(5)));
        int nudge = 0;
        for (int row : moves) {
            // Each move lands a pixel apart, as a real pointer would.
            nudge = 1 - nudge;
            // Row 0 maps to y = 400, below the 181-pixel list.
            Move(m_list, QPointF(50 + nudge, row == 0 ? 400 : RowY(row) + nudge), Qt::LeftButton);
            // Stepping past DrawDelay lets one paint run after each move, and the scrolling is
            // checked against that.
            forms::Clock::Advance(kv_List::DrawDelay);
        }
        QCOMPARE(m_list->ScrollBars().Value(cScrollBars::BarVertical), value);
        const QList<int> selected = Selected(*m_list);
        QVERIFY(!selected.isEmpty());
        QCOMPARE((QList<int>{selected.first(), selected.last()}), range);
        // The size check proves the selection is contiguous, with no gaps between the first and
        // last key.
        QCOMPARE(selected.size(), range.last() - range.first() + 1);
        Release(m_list, QPointF(50, RowY(5)));
        kv_List::SetListDragActive(false);
    }

private:
    // tbl_Cases keyed by CaseID with LongV as an editable column of that format.
    void ConfigureCases(int format)
    {
        // Redraw is off while the query, ID field and column are set, so the list is refreshed
        // once, at the end.
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("CaseID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Cases"));
        m_list->SetIDField(QStringLiteral("CaseID"));
        // LongV becomes the only column added here; format 1 is used by the boolean tests and 6 by
        // the rating test.
        auto c = m_list->Columns.Add("Value", "Value", "LongV", format, "", "", 100);
        // Makes the boolean image in this column editable by clicks.
        c->SetBooleanImageEditable(true);
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
    }
};

// Qt Test runs every private slot in turn, with init() before and cleanup() after each one, and
// each data slot's rows as separate runs.
QTEST_MAIN(TestListMouse)
#include "test_mouse.moc"
