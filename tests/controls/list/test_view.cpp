// kv_List's view under a fixed geometry: the scroll ranges a paint sets, the
// rows the paint leaves for the hit test, and scrolling a row into view by
// key (EnsureVisible) and by index (EnsureVisibleRow).
//
// 100 customers in key order, so a key is its 1-based position; a list of
// 400 x 181 pixels shows the header and ten whole rows of 16 pixels.
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "paintfixture.h"
#include "platform/forms/clock.h"

using namespace vlt;

namespace {

constexpr int kRows = 100;
constexpr int kHeight = 21 + 10 * 16;
// All rows need (100 + 1) * 16 - 1 = 1615 pixels; 160 show.
constexpr int kMax = 1615 - 160;

} // namespace

class TestListView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    testing::Site *m_site = nullptr;
    kv_List *m_list = nullptr;

    void Configure(bool paint = true)
    {
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("ClientID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        m_list->SetIDField(QStringLiteral("ClientID"));
        m_list->SetAltIDField(QStringLiteral("City"));
        m_list->Columns.Add("Name", "Name", "LastName", 0, "", "", 150);
        m_list->Columns.Add("City", "Ort", "City", 0, "", "", 150);
        m_list->SetAutoRedraw(true);
        if (paint)
            m_list->Refresh();
    }
    int Value() const { return m_list->ScrollBars().Value(cScrollBars::BarVertical); }
    void ScrollTo(int value)
    {
        m_list->ScrollBars().SetValue(cScrollBars::BarVertical, value);
        forms::Clock::Advance(kv_List::DrawDelay);   // the deferred paint of the change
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
        QVERIFY2(testing::OpenPaintDatabase(m_dir.filePath(QStringLiteral("view.mdb")), kRows, &error),
                 qPrintable(error));
        m_site = new testing::Site;
        m_list = new kv_List;
        m_list->SetSite(m_site);
        m_list->SetFont(testing::TestFont());
        m_list->resize(400, kHeight);
    }
    void cleanup()
    {
        delete m_list;
        delete m_site;
        G().DbConnection.reset();
    }

    void scrollRanges()
    {
        Configure();
        const cScrollBars &bars = m_list->ScrollBars();
        const int ext = cScrollBars::SystemBarExtent();
        QCOMPARE(m_list->ShowRows, 10);
        QVERIFY(m_list->VScrollNeeded());
        QCOMPARE(bars.Max(cScrollBars::BarVertical), kMax);
        QCOMPARE(bars.LargeChange(cScrollBars::BarVertical), 160 - ext);
        QCOMPARE(bars.SmallChange(cScrollBars::BarVertical), 16);
        QVERIFY(bars.Visible(cScrollBars::BarVertical));
        QVERIFY(!m_list->HScrollNeeded());
        QVERIFY(!bars.Visible(cScrollBars::BarHorizontal));

        // Narrower than the columns and the vertical bar: the rows also need
        // the height of a horizontal bar, which stays hidden.
        m_list->resize(250, kHeight);
        m_list->Refresh();
        QVERIFY(m_list->HScrollNeeded());
        QCOMPARE(bars.Max(cScrollBars::BarHorizontal), 300 + ext - 250);
        QCOMPARE(bars.LargeChange(cScrollBars::BarHorizontal), 250 - ext);
        QCOMPARE(bars.Max(cScrollBars::BarVertical), kMax + ext);
        QVERIFY(!bars.Visible(cScrollBars::BarHorizontal));

        // A 3-D border takes 4 pixels, from the pass after the one that set it.
        m_list->resize(400, kHeight);
        m_list->SetBorderStyle(1);
        m_list->Refresh();
        QCOMPARE(m_list->BorderInsetPixels(), 4);
        QCOMPARE(bars.Max(cScrollBars::BarVertical), kMax + 4);

        // Rows that fit: no bar, the value back to 0.
        m_list->SetBorderStyle(0);
        ScrollTo(100);
        m_list->resize(400, 21 + 102 * 16);
        m_list->Refresh();
        QVERIFY(!m_list->VScrollNeeded());
        QCOMPARE(Value(), 0);
        QVERIFY(!bars.Visible(cScrollBars::BarVertical));
    }

    // Y from the top of the control; the painted rows answer with their key and
    // set CursorAltID to their city, anything else gives -1 and 0.
    void idFromY_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<float>("y");
        QTest::addColumn<int>("key");
        QTest::newRow("on the header") << 0 << 10.0f << -1;
        QTest::newRow("just above the rows") << 0 << 20.9f << -1;
        QTest::newRow("first row") << 0 << 21.0f << 1;
        QTest::newRow("its last pixel") << 0 << 36.9f << 1;
        QTest::newRow("second row") << 0 << 37.0f << 2;
        QTest::newRow("last whole row") << 0 << 180.0f << 10;
        QTest::newRow("the row cut off below") << 0 << 181.0f << 11;
        QTest::newRow("past the painted rows") << 0 << 197.0f << -1;
        QTest::newRow("scrolled") << 640 << 21.0f << 41;
        QTest::newRow("scrolled by part of a row") << 650 << 40.0f << 42;
    }
    void idFromY()
    {
        QFETCH(int, scroll);
        QFETCH(float, y);
        QFETCH(int, key);
        static const char *const cities[] = {"Basel", "Bern", "Chur", "Thun", "Zug"};
        Configure();
        ScrollTo(scroll);
        const Variant id = m_list->GetIDFromY(y);
        QCOMPARE(id.rawInteger(), qint64(key));
        if (key > 0)
            QCOMPARE(m_list->CursorAltID().toText(), QString::fromLatin1(cities[key % 5]));
        else
            QCOMPARE(m_list->CursorAltID().rawInteger(), qint64(0));
    }

    void idFromYOverAnEmptyList()
    {
        Configure();
        m_list->SetInitSQLWhere(QStringLiteral("ClientID=0"));
        m_list->ChangeRecordset();
        m_list->Refresh();
        // The rows are painted as empty stripes: no key.
        QVERIFY(m_list->GetIDFromY(30).isEmpty());
    }

    // k = 10 whole rows - 2; first and last are the positions of painted rows 0
    // and k; the row index p is its position - 1.
    void ensureVisible_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("in view") << 0 << 5 << 0;
        QTest::newRow("the last row that stays") << 0 << 10 << 0;
        QTest::newRow("one below: the last whole row") << 0 << 11 << 16;
        QTest::newRow("far below") << 0 << 50 << (49 - 9) * 16;
        QTest::newRow("the last row: to the end") << 0 << 100 << kMax;
        QTest::newRow("the one before it") << 0 << 99 << (98 - 9) * 16;
        QTest::newRow("the top row stays on top") << 640 << 41 << 640;
        QTest::newRow("below the top row") << 640 << 42 << 640;
        QTest::newRow("above: to the top") << 640 << 30 << 29 * 16;
        QTest::newRow("partly hidden top row: aligned") << 648 << 41 << 640;
        QTest::newRow("no such key") << 640 << 999 << 640;
    }
    void ensureVisible()
    {
        QFETCH(int, start);
        QFETCH(int, key);
        QFETCH(int, value);
        Configure();
        ScrollTo(start);
        const int passes = m_list->PaintPasses();
        m_list->EnsureVisible(Variant(key));
        QCOMPARE(Value(), value);
        QCOMPARE(m_list->PaintPasses(), passes + 1);
        // The changes of the bar paint nothing more.
        forms::Clock::Advance(10);
        QCOMPARE(m_list->PaintPasses(), passes + 1);
        if (key <= kRows)
            QVERIFY(m_list->GetRowFromID(Variant(key)) == key);
    }

    void ensureVisibleRow_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("value");
        QTest::newRow("in view") << 0 << 5 << 0;
        QTest::newRow("-1 means row index 1, in view") << 0 << -1 << 0;
        QTest::newRow("-1 from below") << 640 << -1 << 16;
        QTest::newRow("below") << 0 << 10 << 16;
        QTest::newRow("above") << 640 << 39 << 39 * 16;
        // No special case for the last row: it becomes the last whole row.
        QTest::newRow("beyond the end: the last row") << 0 << 500 << (99 - 9) * 16;
    }
    void ensureVisibleRow()
    {
        QFETCH(int, start);
        QFETCH(int, row);
        QFETCH(int, value);
        Configure();
        ScrollTo(start);
        const int passes = m_list->PaintPasses();
        m_list->EnsureVisibleRow(row);
        QCOMPARE(Value(), value);
        QCOMPARE(m_list->PaintPasses(), passes + 1);
    }

    void beforeTheFirstPaintOnlyPaints()
    {
        Configure(false);
        const int passes = m_list->PaintPasses();
        m_list->EnsureVisible(Variant(50));
        QCOMPARE(Value(), 0);
        QCOMPARE(m_list->PaintPasses(), passes + 1);
        // Now the rows are known.
        m_list->EnsureVisible(Variant(50));
        QCOMPARE(Value(), (49 - 9) * 16);
    }
};

QTEST_MAIN(TestListView)
#include "test_view.moc"
