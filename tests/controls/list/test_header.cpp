// kv_List's header and column drag: the cells with their gradients, pictures,
// sort arrows and captions, the column under an X, the drop positions, the
// drag feedback with its scrolling at the edges, and the header's pixels.
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "controls/list/listpictures.h"
#include "core/lib/globals.h"
#include "paintfixture.h"
#include "platform/forms/clock.h"

using namespace vlt;
using testing::RecordingCanvas;

namespace {

// White to grey, blue selection, black ink.
constexpr uint kFrom = 0x00FFFFFF;
constexpr uint kTo = 0x00808080;
// With red in the low byte, as the highlighted blends below show, this is pure blue, #0000ff.
constexpr uint kSelected = 0x00FF0000;

} // namespace

// Drives one kv_List whose draw calls land in m_rec as text commands, so the header's layout is
// checked by exact coordinates; one test also reads real pixels.
class TestListHeader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in init and deleted in cleanup, the list before the site it was given.
    testing::Site *m_site = nullptr;
    kv_List *m_list = nullptr;
    // Installed as the list's paint tap in init; the names given to pixmaps in initTestCase are
    // what the commands print, such as 'pic iconA'.
    RecordingCanvas m_rec;
    QPixmap m_iconA, m_iconC;

    // Customers in key order under three columns of 100 pixels: Name (left,
    // with a picture), Ort (right), Vorname (centred, with a picture).
    void Configure(int width = 400)
    {
        // Three columns of 100 pixels take 300 of the width, so the default 400 leaves empty
        // header to the right and 250 needs a horizontal scroll.
        m_list->resize(width, 200);
        // Redraw is off while the columns are rebuilt and back on before Refresh, and m_rec is
        // cleared last, so each test sees only the draws it triggers itself.
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("ClientID"));
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
        m_list->SetIDField(QStringLiteral("ClientID"));
        m_list->Columns.Clear();
        // The seventh argument is the width and the eighth the alignment, 0, 1 and 2 for the left,
        // right and centred columns named above; B gets no picture.
        m_list->Columns.Add("A", "Name", "LastName", 0, "LastName @", "", 100, 0, m_iconA);
        m_list->Columns.Add("B", "Ort", "City", 0, "City @", "", 100, 1);
        m_list->Columns.Add("C", "Vorname", "FirstName", 0, "FirstName @", "", 100, 2, m_iconC);
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
        m_rec.Clear();
    }

private slots:
    void initTestCase()
    {
        // With the manual clock, deferred paints wait until a test advances it, as
        // edgesScrollSideways does with kv_List::DrawDelay.
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
        m_iconA = testing::Swatch(Qt::green);
        m_iconC = testing::Swatch(Qt::red);
        m_rec.Name(m_iconA, QStringLiteral("iconA"));
        m_rec.Name(m_iconC, QStringLiteral("iconC"));
        // The sort arrows are named too, so an arrow shows up as 'pic up' or 'pic down'.
        m_rec.Name(listpics::SortUp(), QStringLiteral("up"));
        m_rec.Name(listpics::SortDown(), QStringLiteral("down"));
    }
    void init()
    {
        QString error;
        QVERIFY2(testing::OpenPaintDatabase(m_dir.filePath(QStringLiteral("header.mdb")), 30, &error),
                 qPrintable(error));
        m_site = new testing::Site;
        m_list = new kv_List;
        m_list->SetSite(m_site);
        bool loaded = false;
        // Coordinates and inked pixels depend on this font, so a missing font fails the test
        // rather than drawing with another.
        m_list->SetFont(testing::TestFont(&loaded));
        QVERIFY2(loaded, "DejaVu Sans is not installed");
        // Foreground 0 is the black ink every caption is checked for; From and To give each cell's
        // gradient.
        m_list->SetForeColor(0);
        m_list->SetBackColor(0x00FFFFFF);
        m_list->SetSelectedColor(kSelected);
        m_list->SetHeaderGradientFrom(kFrom);
        m_list->SetHeaderGradientTo(kTo);
        m_list->SetPaintTap(&m_rec);
    }
    void cleanup()
    {
        delete m_list;
        delete m_site;
        // Closes the connection opened in init, before the next test opens the database again.
        G().DbConnection.reset();
    }

    void cellsPicturesArrowsAndCaptions()
    {
        Configure();
        // One activation of a column sorts it ascending and a second on the same column turns it
        // descending, so B ends with the up arrow and C with the down arrow.
        m_list->ActivateSQLofColumn(2, true);   // Ort ascending
        m_list->ActivateSQLofColumn(3, true);
        m_list->ActivateSQLofColumn(3, true);   // Vorname descending
        m_rec.Clear();
        // Highlight 0 marks no column. Pictures sit 2 pixels in from the column's left, the
        // caption starts 16 + 5 = 21 past it, and the arrow sits 21 before the cell's right end:
        // 200 - 21 = 179, 300 - 21 = 279.
        m_list->DrawHeader(0);
        QCOMPARE(m_rec.commands,
                 (QStringList{
                     "fill 0,0 400,21 #c0c0c0",
                     "grad 1,1 100,21 #ffffff #ffffff #808080 #808080",
                     "pic iconA 2,2 s16",
                     "text 'Name' 21,0 99,21 0x40824",
                     "grad 101,1 200,21 #ffffff #ffffff #808080 #808080",
                     "pic up 179,2 s16",
                     // Right-aligned: ends before the arrow, with a trailing blank.
                     "text 'Ort ' 100,0 183,21 0x8826",
                     "grad 201,1 300,21 #ffffff #ffffff #808080 #808080",
                     "pic iconC 202,2 s16",
                     "pic down 279,2 s16",
                     // Centred: may run under the arrow.
                     "text 'Vorname' 221,0 299,21 0x40825",
                     "line 0,20 400,20 w1 #000000",
                     "line -1,0 -1,200 w1 #000000",
                     "line 99,0 99,200 w1 #000000",
                     "line 199,0 199,200 w1 #000000",
                 }));
        // X reports where the cell was drawn: C's gradient starts at 201, one past its left edge
        // of 200.
        QCOMPARE(m_list->Columns.Item("C")->X(), 201);
        // The recorded text calls also carry font and colour, which the command strings leave out.
        for (const RecordingCanvas::TextCall &t : std::as_const(m_rec.texts)) {
            QCOMPARE(t.font, m_list->Font());
            QCOMPARE(testing::Hex(t.colour), QStringLiteral("#000000"));
        }
    }

    void highlightAndDirection_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("highlight");
        QTest::addColumn<QString>("cellB");
        // The four colours after the rectangle come in pairs for a vertical gradient and alternate
        // for a horizontal one.
        QTest::newRow("top to bottom") << 1 << 0 << "grad 101,1 200,21 #ffffff #ffffff #808080 #808080";
        QTest::newRow("any other value is vertical") << 7 << 0 << "grad 101,1 200,21 #ffffff #ffffff #808080 #808080";
        QTest::newRow("left to right") << 0 << 0 << "grad 101,1 200,21 #ffffff #808080 #ffffff #808080";
        // Half-way blends with the selection colour.
        QTest::newRow("highlighted") << 1 << 2 << "grad 101,1 200,21 #8080ff #8080ff #4040bf #4040bf";
        // Half-way per channel towards blue: red and green 255 and 0 give 0x80, the To colour's
        // blue 128 and 255 give 0xbf.
        QTest::newRow("highlighted, left to right") << 0 << 2 << "grad 101,1 200,21 #8080ff #4040bf #8080ff #4040bf";
        // Highlight takes a column index: 2 picks B, the gradient checked here; 3 picks C, so B
        // keeps its plain colours.
        QTest::newRow("another column highlighted") << 1 << 3 << "grad 101,1 200,21 #ffffff #ffffff #808080 #808080";
    }
    void highlightAndDirection()
    {
        QFETCH(int, direction);
        QFETCH(int, highlight);
        QFETCH(QString, cellB);
        Configure();
        m_list->SetHeaderGradientDirection(direction);
        m_rec.Clear();
        m_list->DrawHeader(highlight);
        // Entry 1 of the recorded gradients is B's cell.
        QCOMPARE(m_rec.Of("grad").at(1), cellB);
    }

    void hiddenNarrowAndUnalignedColumns()
    {
        Configure();
        // D is 50 wide and has an empty sort template; E below has width 0.
        const kvColumns::Ptr d = m_list->Columns.Add("D", "Firma", "Firm", 0, "", "", 50, 9);
        m_list->Columns.Item("B")->SetVisible(false);
        // A hidden column's X is left as it was set: the 777 survives the draw.
        m_list->Columns.Item("B")->SetX(777);
        m_list->Columns.Add("E", "Leer", "ZIP", 0, "", "", 0);
        // Sorting without a sort template shows no arrow.
        d->SetSortActive(true);
        m_rec.Clear();
        m_list->DrawHeader(0);
        QCOMPARE(m_list->Columns.Item("B")->X(), 777);
        // Three cells, A, C and D: hidden B and zero-wide E draw none.
        QCOMPARE(m_rec.Of("grad").size(), 3);
        // With B hidden, C moves into B's place, so its picture sits at 100 + 2.
        QCOMPARE(m_rec.Of("pic"), (QStringList{"pic iconA 2,2 s16", "pic iconC 102,2 s16"}));
        // D keeps the flags of the caption before it (C, centred) and starts at x + 1.
        QCOMPARE(m_rec.Of("text").last(), QStringLiteral("text 'Firma' 201,0 249,21 0x40825"));
        // One bottom line and three separators, each one pixel left of a drawn cell's left edge,
        // as the first test's -1, 99 and 199.
        QCOMPARE(m_rec.Of("line").size(), 1 + 3);
    }

    void noHeaderDrawsNothing()
    {
        Configure();
        // With the header off, nothing at all is drawn, not even the background, whichever column
        // is highlighted.
        m_list->SetShowHeader(false);
        m_rec.Clear();
        m_list->DrawHeader(1);
        QVERIFY(m_rec.commands.isEmpty());
    }

    void firstCaptionWithAnotherAlignmentHasNoFlags()
    {
        Configure();
        // With alignment 4 the caption loses the picture's 21-pixel offset and starts at A's X, 1.
        m_list->Columns.Item("A")->SetColumnAlign(4);
        m_rec.Clear();
        m_list->DrawHeader(0);
        QCOMPARE(m_rec.Of("text").first(), QStringLiteral("text 'Name' 1,0 99,21 0x4"));
    }

    void stretchedPictures()
    {
        Configure();
        // Row height 20 with stretching makes pictures 20 square at x 0 instead of 16 at 2;
        // caption and arrow keep the same rule, 20 + 5 = 25 past the left and 100 - 25 = 75 for
        // the arrow.
        m_list->SetRowHeight(20);
        m_list->SetStretchIcons(true);
        m_list->ActivateSQLofColumn(1, false);
        m_rec.Clear();
        m_list->DrawHeader(0);
        QCOMPARE(m_rec.Of("pic").mid(0, 2), (QStringList{"pic iconA 0,2 s20", "pic up 75,2 s20"}));
        QCOMPARE(m_rec.Of("text").first(), QStringLiteral("text 'Name' 25,0 99,21 0x40824"));
    }

    void theHeaderFollowsTheHorizontalScroll()
    {
        // Width 250 is less than the columns' 300, so a horizontal scroll is needed; a value of 30
        // moves each cell left by 30, A's gradient from 1..100 to -29..70.
        Configure(250);
        QVERIFY(m_list->HScrollNeeded());
        m_list->ScrollBars().SetValue(cScrollBars::BarHorizontal, 30);
        m_rec.Clear();
        m_list->DrawHeader(0);
        QCOMPARE(m_rec.Of("grad").first(), QStringLiteral("grad -29,1 70,21 #ffffff #ffffff #808080 #808080"));
        QCOMPARE(m_list->Columns.Item("A")->X(), -29);
    }

    // ---- hit tests and drop positions ----

    void columnUnderX_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("hideB");
        QTest::addColumn<float>("x");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("columnX");
        // columnX is x minus the column's X: A's X is 1, so x 0 gives -1 and x 50 gives 49.
        QTest::newRow("left edge") << 0 << false << 0.0f << 1 << -1;
        QTest::newRow("inside A") << 0 << false << 50.0f << 1 << 49;
        QTest::newRow("boundary belongs to the left") << 0 << false << 100.0f << 1 << 99;
        // B's X is 101, so 100.5 lies 0.5 left of it and the offset comes back as 0.
        QTest::newRow("just right of it") << 0 << false << 100.5f << 2 << 0;
        QTest::newRow("end of C") << 0 << false << 300.0f << 3 << 99;
        // No column gives index 0 and leaves the out value at the 1234 the test set.
        QTest::newRow("right of the columns") << 0 << false << 301.0f << 0 << 1234;
        // With B hidden C takes X 101, and 150 - 101 = 49.
        QTest::newRow("hidden B leaves no gap") << 0 << true << 150.0f << 3 << 49;
        // Scrolled by 30, B's X is 101 - 30 = 71, and 80 - 71 = 9.
        QTest::newRow("scrolled") << 30 << false << 80.0f << 2 << 9;
        QTest::newRow("left of the scrolled columns") << 30 << false << -40.0f << 0 << 1234;
    }
    void columnUnderX()
    {
        QFETCH(int, scroll);
        QFETCH(bool, hideB);
        QFETCH(float, x);
        QFETCH(int, index);
        QFETCH(int, columnX);
        Configure(250);
        m_list->Columns.Item("B")->SetVisible(!hideB);
        m_list->ScrollBars().SetValue(cScrollBars::BarHorizontal, scroll);
        int cx = 1234;
        QCOMPARE(m_list->GetColumnIndexFromX(x, &cx), index);
        QCOMPARE(cx, columnX);
    }

    void dropPosition_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("marker");
        // Position is the order a dropped column would take and marker the x of its line: B's left
        // half gives B's own place 2 at its left edge 100, its right half 3 at its right edge 200.
        QTest::newRow("left half of B") << 120 << 2 << 100;
        QTest::newRow("right half of B") << 180 << 3 << 200;
        QTest::newRow("the middle counts as right") << 150 << 3 << 200;
        QTest::newRow("left half of A") << 10 << 1 << 0;
        // Past the columns the position is 0 and the marker -1, both overwriting the 99s.
        QTest::newRow("right of the last column") << 350 << 0 << -1;
    }
    void dropPosition()
    {
        QFETCH(int, x);
        QFETCH(int, position);
        QFETCH(int, marker);
        Configure();
        int markerX = 99, pos = 99;
        m_list->GetColumnDropPosition(x, markerX, pos);
        QCOMPARE(pos, position);
        QCOMPARE(markerX, marker);
    }

    void columnLeftAndOrder()
    {
        Configure();
        // ColumnOrder(1) moves C to the front; A and B follow as orders 2 and 3.
        m_list->Columns.Item("C")->ColumnOrder(1);   // C, A, B
        m_list->Columns.Item("A")->SetVisible(false);
        // GetColumnLeft takes an index, not an order: C, first in order, is at 0, and B at 100
        // because hidden A adds no width; A reports the place it would have.
        QCOMPARE(m_list->GetColumnLeft(3), 0);
        QCOMPARE(m_list->GetColumnLeft(1), 100);   // hidden: its place all the same
        QCOMPARE(m_list->GetColumnLeft(2), 100);
        // An index with no column gives 0, as does an order past the last one below.
        QCOMPARE(m_list->GetColumnLeft(9), 0);
        QCOMPARE(m_list->GetColumnIndexAtOrder(1), 3);
        QCOMPARE(m_list->GetColumnIndexAtOrder(3), 2);
        QCOMPARE(m_list->GetColumnIndexAtOrder(4), 0);
    }

    // ---- the drag feedback ----

    void dragFeedback_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<float>("mouseX");
        QTest::addColumn<int>("dropOrder");
        QTest::addColumn<int>("marker");
        // A (order 1) into B's right half: position 3, less its own place.
        QTest::newRow("A after B") << 1 << 180.0f << 2 << 200;
        QTest::newRow("A on B's left half: no change") << 1 << 120.0f << 1 << 100;
        // C, order 3, left of A takes position 1 as found; the dragged column's own place is taken
        // off for targets right of it, so B on C's right half gives 4 - 1 = 3.
        QTest::newRow("C before A") << 3 << 40.0f << 1 << 0;
        QTest::newRow("B after C") << 2 << 290.0f << 3 << 300;
    }
    void dragFeedback()
    {
        QFETCH(int, drag);
        QFETCH(float, mouseX);
        QFETCH(int, dropOrder);
        QFETCH(int, marker);
        Configure();
        const kvColumns::Ptr column = m_list->Columns.Item(drag);
        const float offset = 25;
        // The frame is expected at the dragged column's left plus the offset, whatever mouseX is.
        const int fx = m_list->GetColumnLeft(drag) + 25;
        m_list->DrawColumnDrag(drag, offset, mouseX);
        QCOMPARE(m_list->DropColumnOrder(), dropOrder);
        QCOMPARE(m_list->cursor().shape(), Qt::ArrowCursor);
        const int right = fx + column->ColumnWidth();
        // First a 2-pixel blue frame round the floating cell, then the marker: a 2-pixel black bar
        // over the header's 21 rows and caps from marker - 2 to marker + 4 at its top and bottom.
        QCOMPARE(m_rec.commands.mid(0, 4),
                 (QStringList{QStringLiteral("line %1,1 %2,1 %2,20 %1,20 %1,0 w2 #0000ff").arg(fx).arg(right),
                              QStringLiteral("fill %1,0 %2,21 #000000").arg(marker).arg(marker + 2),
                              QStringLiteral("fill %1,0 %2,2 #000000").arg(marker - 2).arg(marker + 4),
                              QStringLiteral("fill %1,19 %2,21 #000000").arg(marker - 2).arg(marker + 4)}));
    }

    void floatingCaptions_data()
    {
        QTest::addColumn<int>("drag");
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("left with picture") << 1 << QStringList{"pic iconA 27,2 s16", "text 'Name' 46,0 123,21 0x40824"};
        QTest::newRow("right: no ellipsis, no blank") << 2 << QStringList{"text 'Ort' 128,0 223,21 0x826"};
        QTest::newRow("centred with picture")
            << 3 << QStringList{"pic iconC 227,2 s16", "text 'Vorname' 246,0 323,21 0x40825"};
    }
    void floatingCaptions()
    {
        QFETCH(int, drag);
        QFETCH(QStringList, drawn);
        Configure();
        m_list->DrawColumnDrag(drag, 25, 150);
        // After the frame and the three marker fills come the floating cell's contents, offset as
        // in the header: 25 + 2 = 27 for A's picture and 25 + 21 = 46 for its caption.
        QCOMPARE(m_rec.commands.mid(4), drawn);
    }

    void noTargetShowsTheNoDropPointer()
    {
        Configure();
        // Mouse 350 lies right of the columns, so there is no target and no frame or marker is
        // recorded; the following call with a target brings the arrow pointer back.
        m_list->DrawColumnDrag(1, 300, 350);
        QCOMPARE(m_list->DropColumnOrder(), 0);
        QVERIFY(m_rec.commands.isEmpty());
        QCOMPARE(m_list->cursor().shape(), Qt::ForbiddenCursor);
        m_list->DrawColumnDrag(1, 100, 150);
        QCOMPARE(m_list->cursor().shape(), Qt::ArrowCursor);
    }

    void edgesScrollSideways()
    {
        // In 250 pixels, mouse x 10 lies at the left edge and 230 at the right; each call there
        // scrolls one 16-pixel step.
        Configure(250);
        const int bar = cScrollBars::BarHorizontal;
        // At the left end the value stays 0; the list is repainted all the same.
        int passes = m_list->PaintPasses();
        m_list->DrawColumnDrag(2, -90, 10);
        QCOMPARE(m_list->ScrollBars().Value(bar), 0);
        QCOMPARE(m_list->HeaderDownX(), 0.0f);
        QCOMPARE(m_list->PaintPasses(), passes + 1);

        m_list->ScrollBars().SetValue(bar, 40);
        passes = m_list->PaintPasses();
        m_list->DrawColumnDrag(2, -90, 10);
        // 40 - 16 = 24, and HeaderDownX takes up the same 16.
        QCOMPARE(m_list->ScrollBars().Value(bar), 24);
        QCOMPARE(m_list->HeaderDownX(), 16.0f);   // the cell keeps its place under the mouse
        QCOMPARE(m_list->PaintPasses(), passes + 1);
        // The drop target is found after the scroll: X 10 lies in A's left half.
        QCOMPARE(m_list->DropColumnOrder(), 1);

        // Near the right edge the step goes back, 24 + 16 = 40, and HeaderDownX returns to 0.
        m_list->DrawColumnDrag(2, 60, 230);
        QCOMPARE(m_list->ScrollBars().Value(bar), 40);
        QCOMPARE(m_list->HeaderDownX(), 0.0f);
        // A scroll of its own is also noticed as a change: one deferred paint follows.
        passes = m_list->PaintPasses();
        forms::Clock::Advance(kv_List::DrawDelay);
        QCOMPARE(m_list->PaintPasses(), passes + 1);
    }

    // ---- pixels ----

    void headerPixels()
    {
        Configure();
        // Reads the grabbed image, so this checks what the recorded commands turn into on screen.
        const QImage image = m_list->grab().toImage();
        // Each cell runs from the From colour on its first row to nearly the
        // To colour above the bottom line; the gaps show the half-way blend.
        QCOMPARE(image.pixelColor(60, 1).name(), QStringLiteral("#ffffff"));
        // Row 19 is still a little lighter than the To grey of 128, about 135, with one step of
        // slack for rounding.
        const QColor nearBottom = image.pixelColor(60, 19);
        QVERIFY2(qAbs(nearBottom.red() - 135) <= 1, qPrintable(nearBottom.name()));
        // 0xc0 lies half-way between 0xff and 0x80: the background fill shows in the one-pixel gap
        // at x 100 and in the empty header at 350.
        QCOMPARE(image.pixelColor(100, 10).name(), QStringLiteral("#c0c0c0"));
        QCOMPARE(image.pixelColor(350, 10).name(), QStringLiteral("#c0c0c0"));
        QCOMPARE(image.pixelColor(60, 20).name(), QStringLiteral("#000000"));
        QCOMPARE(image.pixelColor(99, 100).name(), QStringLiteral("#000000"));   // a separator through the rows
        // The caption is drawn: dark ink inside its rectangle.
        int ink = 0;
        // Columns 21 to 98 lie inside the Name caption's rectangle, right of its picture; more
        // than 10 dark pixels there means text was drawn.
        for (int x = 21; x < 99; ++x)
            for (int y = 2; y < 19; ++y)
                ink += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
        QVERIFY2(ink > 10, qPrintable(QString::number(ink)));
    }
};

QTEST_MAIN(TestListHeader)
#include "test_header.moc"
