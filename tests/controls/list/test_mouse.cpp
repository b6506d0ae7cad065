// kv_List's mouse: selection by clicks, column resize at the dividers, the
// header's sort click against a reorder drag, and the boolean cell toggle.
//
// 30 customers in key order (a key is its position); 400 x 181 pixels show
// the header and ten rows of 16 pixels; two columns of 150 pixels.
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "paintfixture.h"
#include "platform/forms/clock.h"

using namespace vlt;

namespace {

constexpr int kRows = 30;

int RowY(int row)
{
    return 21 + (row - 1) * 16 + 8;
}

void Send(QWidget *w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers mods, QPointF at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

void Click(QWidget *w, QPointF at, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    Send(w, QEvent::MouseButtonPress, b, b, mods, at);
    Send(w, QEvent::MouseButtonRelease, b, Qt::NoButton, mods, at);
}

void Move(QWidget *w, QPointF at, Qt::MouseButtons buttons)
{
    Send(w, QEvent::MouseMove, Qt::NoButton, buttons, Qt::NoModifier, at);
}

QList<int> Selected(kv_List &list)
{
    QList<int> keys;
    for (int k = 1; k <= kRows; ++k)
        if (list.IsIDSelected(Variant(k)))
            keys << k;
    return keys;
}

} // namespace

class TestListMouse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    testing::Site *m_site = nullptr;
    kv_List *m_list = nullptr;

    void Configure()
    {
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("ClientID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        m_list->SetIDField(QStringLiteral("ClientID"));
        m_list->Columns.Add("Name", "Name", "LastName", 0, "", "", 150);
        m_list->Columns.Add("City", "Ort", "City", 0, "", "", 150);
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
    }

private slots:
    void initTestCase()
    {
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        QString error;
        QVERIFY2(testing::OpenPaintDatabase(m_dir.filePath(QStringLiteral("mouse.mdb")), kRows, &error),
                 qPrintable(error));
        m_site = new testing::Site;
        m_list = new kv_List;
        m_list->SetSite(m_site);
        m_list->SetFont(testing::TestFont());
        m_list->resize(400, 21 + 10 * 16);
    }
    void cleanup()
    {
        delete m_list;
        delete m_site;
        G().DbConnection.reset();
    }

    // Clicks "<mods><button><row>", mods S/C, button L/R, x 50 unless "@x".
    void selection_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("cursor");

        QTest::newRow("click") << true << "L2" << QList<int>{2} << 2;
        QTest::newRow("shift-click") << true << "L2 SL5" << QList<int>{2, 3, 4, 5} << 5;
        QTest::newRow("ctrl-click adds") << true << "L2 CL5" << QList<int>{2, 5} << 5;
        QTest::newRow("ctrl-click removes") << true << "L2 CL5 CL2" << QList<int>{5} << 2;
        QTest::newRow("plain click keeps a selection") << true << "L2 SL4 L3" << QList<int>{2, 3, 4} << 3;
        QTest::newRow("right click, unselected") << true << "L2 SL4 R7" << QList<int>{7} << 7;
        QTest::newRow("right click, selected") << true << "L2 SL4 R3" << QList<int>{2, 3, 4} << 4;
        QTest::newRow("right of the columns") << true << "L2 L3@380" << QList<int>{} << 2;
        QTest::newRow("ctrl-click, single select") << false << "L2 CL5" << QList<int>{5} << 5;
    }
    void selection()
    {
        QFETCH(bool, multi);
        QFETCH(QString, clicks);
        QFETCH(QList<int>, selected);
        QFETCH(int, cursor);
        Configure();
        m_list->SetMultiSelect(multi);
        int itemClicks = 0;
        connect(m_list, &kv_List::ItemClick, this, [&](Variant &, int &, int &, int &, short &, short &) { ++itemClicks; });
        int expectedClicks = 0;
        for (QString c : clicks.split(QLatin1Char(' '))) {
            Qt::KeyboardModifiers mods;
            if (c.startsWith(QLatin1Char('S')))
                mods = Qt::ShiftModifier;
            if (c.startsWith(QLatin1Char('C')))
                mods = Qt::ControlModifier;
            if (mods)
                c = c.mid(1);
            const Qt::MouseButton button = c.startsWith(QLatin1Char('R')) ? Qt::RightButton : Qt::LeftButton;
            c = c.mid(1);
            int x = 50;
            if (c.contains(QLatin1Char('@'))) {
                x = c.section(QLatin1Char('@'), 1).toInt();
                c = c.section(QLatin1Char('@'), 0, 0);
            } else {
                ++expectedClicks;
            }
            Click(m_list, QPointF(x, RowY(c.toInt())), mods, button);
        }
        QCOMPARE(Selected(*m_list), selected);
        QCOMPARE(m_list->CursorID().toInteger(), cursor);
        QCOMPARE(itemClicks, expectedClicks);
    }

    // Hover at x, press, move by dx, release; the first column's width.
    void resize_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<bool>("allow");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("width");

        QTest::newRow("wider") << 148 << 30 << false << true << 1 << 180;
        QTest::newRow("left edge of the next column") << 152 << 30 << false << true << 1 << 180;
        QTest::newRow("not below the minimum") << 148 << -200 << false << true << 1 << 40;
        QTest::newRow("not above the maximum") << 148 << 500 << false << true << 1 << 300;
        QTest::newRow("fixed") << 148 << 30 << true << true << 1 << 150;
        QTest::newRow("resize not allowed") << 148 << 30 << false << false << 1 << 150;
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
        auto c = m_list->Columns.Item(column);
        c->SetMinimumWidth(40);
        c->SetMaximumWidth(300);
        c->SetFixed(fixed);
        m_list->SetAllowColumnResize(allow);
        Move(m_list, QPointF(x, 10), Qt::NoButton);
        QCOMPARE(m_list->MousePointer(), fixed || !allow ? 0 : 9);
        Send(m_list, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, QPointF(x, 10));
        Move(m_list, QPointF(x + dx, 10), Qt::LeftButton);
        Send(m_list, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, QPointF(x + dx, 10));
        QCOMPARE(c->ColumnWidth(), width);
        QVERIFY(!c->SortActive());   // a resize is no sort click
    }

    // A header press sorts unless the pointer moved with reordering allowed;
    // more than 10 pixels moves the column.
    void headerClickAndReorder_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("allowReorder");
        QTest::addColumn<bool>("sorted");
        QTest::addColumn<bool>("moved");

        QTest::newRow("no move sorts") << 0 << true << true << false;
        QTest::newRow("short move: nothing") << 8 << true << false << false;
        QTest::newRow("long move reorders") << 220 << true << false << true;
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
        m_list->Columns.Item(1)->SetSQLOrder(QStringLiteral("LastName @"));
        const QPointF at(50, 10);
        Send(m_list, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, at);
        if (dx != 0) {
            Move(m_list, at + QPointF(2, 0), Qt::LeftButton);
            Move(m_list, at + QPointF(dx, 0), Qt::LeftButton);
        }
        Send(m_list, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Qt::NoModifier, at + QPointF(dx, 0));
        auto c = m_list->Columns.Item(1);
        QCOMPARE(c->SortActive(), sorted);
        QCOMPARE(c->ColumnOrder() != 1, moved);
    }

    // A 1/0 flag toggles both ways.
    void booleanToggle()
    {
        for (int i = 1; i <= 3; ++i)
            testing::AddCase({{"CaseID", Variant(i)}, {"LongV", Variant(i == 2 ? 1 : 0)}});
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("CaseID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Cases"));
        m_list->SetIDField(QStringLiteral("CaseID"));
        auto c = m_list->Columns.Add("Flag", "Flag", "LongV", 0, "", "", 100);
        c->SetFieldFormat(1);
        c->SetBooleanImageEditable(true);
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
        Click(m_list, QPointF(50, RowY(2)));
        QCOMPARE(m_list->GetFieldValue(Variant(2), QStringLiteral("LongV")).toInteger(), 0);
        Click(m_list, QPointF(50, RowY(2)));
        QCOMPARE(m_list->GetFieldValue(Variant(2), QStringLiteral("LongV")).toInteger(), 1);
        Click(m_list, QPointF(50, RowY(1)));
        QCOMPARE(m_list->GetFieldValue(Variant(1), QStringLiteral("LongV")).toInteger(), 1);
        QCOMPARE(Selected(*m_list), QList<int>{1});
    }
};

QTEST_MAIN(TestListMouse)
#include "test_mouse.moc"
