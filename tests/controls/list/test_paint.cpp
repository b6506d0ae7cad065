// kv_List's paint pass, read back through a recording canvas: one table over
// the cell formats, then the row states (stripes, selection, empty rows,
// scrolling, the drop mark, the structured display), the cell pictures of the
// age alert and the icon rules, and a few pixels of the back buffer.
#include <QTemporaryDir>
#include <QtTest>

#include "controls/list/kvlist.h"
#include "controls/list/listpictures.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "paintfixture.h"
#include "rowink.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/codes/palette.h"
#include "platform/db/connection.h"
#include "platform/forms/clock.h"

using namespace vlt;
using testing::RecordingCanvas;
// Registers Variant with Qt's metatype system so it can serve as a QTest data column and be
// fetched with QFETCH in cells_data and cells.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

// The list's colours in these tests: black on white, selection blue.
constexpr uint kFore = 0x00000000;
// kBack paints as #ffffff in the cleared surface. kSelected, with only its third byte set, comes
// out as kBlue (#0000ff) in the selected row's fill, so these values carry red in their lowest
// byte.
constexpr uint kBack = 0x00FFFFFF;
constexpr uint kSelected = 0x00FF0000;
// kEven and kOdd are the list's own stripe colours, not taken from kBack. The first record, index
// 0, takes kEven, and the stripes alternate by record index from there.
const QString kEven = QStringLiteral("#c9b790");
const QString kOdd = QStringLiteral("#ddcaa2");
const QString kBlue = QStringLiteral("#0000ff");

} // namespace

// Paints a kv_List over a fresh database file in each test and reads the result back from the
// commands recorded by m_rec. Some tests also read pixels from grab().
class TestListPaint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The site and the list are created in init and deleted in cleanup, so no list state carries
    // over from one test function to the next.
    testing::Site *m_site = nullptr;
    kv_List *m_list = nullptr;
    // The recording canvas is installed as the list's paint tap. It collects each drawn command as
    // a text line such as "fill x,y x2,y2 #colour", and collects text calls with their font and
    // colour.
    RecordingCanvas m_rec;
    // Green and red swatches, named "field" and "age" in m_rec, so that recorded "pic" commands
    // show which picture was drawn.
    QPixmap m_fieldIcon, m_ageIcon;

    // tbl_Cases in key order, filtered by the condition, with no columns yet.
    void OpenCases(const QString &where = QString())
    {
        // Turns auto redraw off first so that none of the following setters paints a
        // half-configured list. Paint turns it back on.
        m_list->SetAutoRedraw(false);
        m_list->SetInitSQLOrder(QStringLiteral("CaseID"));
        m_list->SetInitSQLWhere(where);
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Cases"));
        m_list->SetIDField(QStringLiteral("CaseID"));
        // Clears the columns so that each test adds exactly the columns it checks.
        m_list->Columns.Clear();
    }
    void AddGroups(const QStringList &groups)
    {
        // Case keys run from 1, so the row at record index i has CaseID i + 1 and shows groups[i].
        for (int i = 0; i < groups.size(); ++i)
            testing::AddCase({{"CaseID", Variant(i + 1)}, {"GroupV", Variant(groups[i])}});
    }
    void Paint()
    {
        // Clears the recording before the refresh, so the commands hold one paint pass only.
        m_rec.Clear();
        m_list->SetAutoRedraw(true);
        m_list->Refresh();
    }
    // The lines of the rows, without the header's bottom line and separators.
    QStringList RowLines() const
    {
        QStringList lines;
        // With the header shown, the header's bottom line lies at y 20 and the column separators
        // start at y 0. Dropping lines that contain ",20 " or ",0 " leaves the drop mark and the
        // structured-display lines.
        for (const QString &l : m_rec.Of(QStringLiteral("line")))
            if (!l.contains(QLatin1String(",20 ")) && !l.contains(QLatin1String(",0 ")))
                lines << l;
        return lines;
    }
    // Rows keyed 1 .. count with their number as the group, in one column of
    // 100 pixels, painted at that height.
    void ShowNumbered(int count, int height)
    {
        QStringList groups;
        for (int i = 1; i <= count; ++i)
            groups << QString::number(i);
        AddGroups(groups);
        // OpenCases is called after the rows are added, so the list reads all of them.
        OpenCases();
        m_list->Columns.Add("G", "Gruppe", "GroupV", 0, "", "", 100);
        m_list->resize(300, height);
        Paint();
    }
    QStringList RowFills() const
    {
        QStringList fills = m_rec.Of(QStringLiteral("fill"));
        // The first fill of every paint pass clears the whole surface. What remains are the row
        // stripes, starting with the top row.
        fills.removeFirst();   // the cleared surface
        return fills;
    }

private slots:
    void initTestCase()
    {
        // Pins the clock and the locale for the run, so date texts such as "05. März 2024" and
        // decimal commas such as "2,5" are the same on every machine.
        forms::Clock::UseManual();
        VLocale::Pin(QStringLiteral("de_DE"));
        QVERIFY(m_dir.isValid());
        m_fieldIcon = testing::Swatch(Qt::green);
        m_ageIcon = testing::Swatch(Qt::red);
        // Names the pictures once for the whole run. The star pictures come from listpics, so
        // recorded pictures read "full", "half" or "empty".
        m_rec.Name(m_fieldIcon, QStringLiteral("field"));
        m_rec.Name(m_ageIcon, QStringLiteral("age"));
        m_rec.Name(listpics::StarFull(), QStringLiteral("full"));
        m_rec.Name(listpics::StarHalf(), QStringLiteral("half"));
        m_rec.Name(listpics::StarEmpty(), QStringLiteral("empty"));
    }
    void init()
    {
        QString error;
        // Each test gets a new database file in the temporary directory. Any failure text is
        // passed to the verify message.
        QVERIFY2(testing::OpenPaintDatabase(m_dir.filePath(QStringLiteral("paint.mdb")), 0, &error),
                 qPrintable(error));
        m_site = new testing::Site;
        m_list = new kv_List;
        m_list->SetSite(m_site);
        m_list->SetFont(testing::TestFont());
        m_list->SetForeColor(kFore);
        m_list->SetBackColor(kBack);
        m_list->SetSelectedColor(kSelected);
        // From here on every paint of the list goes to m_rec as well. The size 300 x 200 is the
        // default that tests resize from.
        m_list->SetPaintTap(&m_rec);
        m_list->resize(300, 200);
    }
    void cleanup()
    {
        delete m_list;
        delete m_site;
        // Drops the global connection so that the next init opens its own database file.
        G().DbConnection.reset();
    }

    // ---- the cells ----

    // One column of width w at l = 1 in a one-row list without a header, so
    // the row's top is y = 0 and the row is 16 pixels high (20 with "rowh=20").
    // Options: align=n, pre=text, post=text, icon (the field picture),
    // stretch, rowh=n, div=n, dec=n, min=n, max=n, count (no percent).
    void cells_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("field");
        QTest::addColumn<Variant>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("drawn");

        // Field names of tbl_Cases, one per value type used below.
        const QString text = QStringLiteral("TextV");
        const QString num = QStringLiteral("NumV");
        const QString date = QStringLiteral("DateV");
        const QString flag = QStringLiteral("FlagV");
        const QString rating = QStringLiteral("LongV");
        const Variant meier("Meier");
        const Variant null = Variant::null();
        // A fixed moment, 5 March 2024 at 14:07. It is the source of both date expectations:
        // format 9 shows "05. März 2024   14:07" and format 10 shows "05.03.2024".
        const Variant stamp = Variant::fromDate(MakeSerial(2024, 3, 5, 14, 7));
        using L = QStringList;

        // Text: the rectangle from l + 3 to l + w - 4, flags by the alignment.
        QTest::newRow("0 left") << 0 << text << meier << 100 << L{} << L{"text 'Meier' 4,2 97,16 0x40800"};
        // Prefix and postfix wrap the shown value. Right alignment changes only the flags, not the
        // rectangle 4..97. With l = 1 and w = 100 that rectangle is 1 + 3 to 1 + 100 - 4.
        QTest::newRow("0 right, prefix and postfix")
            << 0 << text << meier << 100 << L{"align=1", "pre=Nr. ", "post= !"}
            << L{"text 'Nr. Meier !' 4,2 97,16 0x8822"};
        QTest::newRow("0 centred") << 0 << text << meier << 100 << L{"align=2"} << L{"text 'Meier' 4,2 97,16 0x40821"};
        // Alignment 5 is outside 0 to 2. In the first text cell nothing came before it, so the
        // flags stay 0.
        QTest::newRow("0 other alignment, first cell: no flags")
            << 0 << text << meier << 100 << L{"align=5"} << L{"text 'Meier' 4,2 97,16 0x0"};
        // With a 16-pixel picture at x 1, the text starts at 22 (1 + 16 + 5) and its right edge
        // moves from 97 to 99.
        QTest::newRow("0 with picture") << 0 << text << meier << 100 << L{"icon"}
                                        << L{"pic field 1,0 s16", "text 'Meier' 22,2 99,16 0x40800"};
        // Stretched pictures take the row height. With rows 20 high the picture is 20 pixels and
        // the text starts at 26 (1 + 20 + 5).
        QTest::newRow("0 stretched picture")
            << 0 << text << meier << 100 << L{"icon", "stretch", "rowh=20"}
            << L{"pic field 1,0 s20", "text 'Meier' 26,2 99,20 0x40804"};
        // A null text still shows its prefix and postfix, so "<" and ">" give "<>".
        QTest::newRow("0 null") << 0 << text << null << 100 << L{"pre=<", "post=>"} << L{"text '<>' 4,2 97,16 0x40800"};
        QTest::newRow("0 number") << 0 << num << Variant(2.5) << 100 << L{} << L{"text '2,5' 4,2 97,16 0x40800"};

        // Pictures.
        QTest::newRow("1 true") << 1 << flag << Variant(true) << 100 << L{"icon"} << L{"pic field 1,0 s16"};
        // Format 1 draws the field picture only for true. False and null draw nothing after the
        // stripe.
        QTest::newRow("1 false") << 1 << flag << Variant(false) << 100 << L{"icon"} << L{};
        QTest::newRow("1 null") << 1 << flag << null << 100 << L{"icon"} << L{};
        QTest::newRow("2 picture only") << 2 << text << meier << 100 << L{"icon"} << L{"pic field 1,0 s16"};
        QTest::newRow("3 picture only") << 3 << text << meier << 100 << L{"icon"} << L{"pic field 1,0 s16"};

        // Divided numbers, rounded halves to even.
        QTest::newRow("4 divided") << 4 << num << Variant(1234.5678) << 100 << L{"div=100", "dec=2", "post= Fr."}
                                   << L{"text '12,35 Fr.' 4,2 97,16 0x40800"};
        // Without a divider the value is shown as a whole number, and a half rounds to the even
        // neighbour: 2.5 to 2 and 3.5 to 4.
        QTest::newRow("4 2.5 to 2") << 4 << num << Variant(2.5) << 100 << L{} << L{"text '2' 4,2 97,16 0x40800"};
        QTest::newRow("4 3.5 to 4") << 4 << num << Variant(3.5) << 100 << L{} << L{"text '4' 4,2 97,16 0x40800"};
        QTest::newRow("4 null") << 4 << num << null << 100 << L{"pre=(", "post=)"} << L{"text '()' 4,2 97,16 0x40800"};
        // A divider of 0 draws nothing, not even the prefix or postfix.
        QTest::newRow("4 divider 0") << 4 << num << Variant(7.0) << 100 << L{"div=0"} << L{};

        // Progress bars: fill from l + 2 by (w - 7) / max per unit, frame, centred text.
        const QString frame = QStringLiteral("line 2,1 104,1 104,14 2,14 2,1 w1 #000000");
        // Builds a bar's three expected commands: the gradient up to the right edge, the fixed
        // frame from 2,1 to 104,14, and the centred caption.
        auto bar = [&](int right, const QString &caption) {
            return L{QStringLiteral("grad 3,2 %1,14 #7f7fff #0000c8 #7f7fff #0000c8").arg(right), frame,
                     QStringLiteral("text '%1' 4,2 104,13 0x40825").arg(caption)};
        };
        // With w = 107 the scale has (107 - 7) / 100 = 1 pixel per unit. The gradient's right edge
        // is 4 plus the drawn units: 40 gives 44, 0 gives 4 and 100 gives 104.
        QTest::newRow("5 40 of 100") << 5 << num << Variant(40.0) << 107 << L{} << bar(44, "40%");
        // The drawn amount is the value minus the minimum, held to 0 .. max. With min 20: 10 gives
        // 0%, 120 gives 100% and 60 gives 40%.
        QTest::newRow("5 below the minimum: empty") << 5 << num << Variant(10.0) << 107 << L{"min=20"} << bar(4, "0%");
        QTest::newRow("5 min plus max: full") << 5 << num << Variant(120.0) << 107 << L{"min=20"} << bar(104, "100%");
        QTest::newRow("5 max is the scale's length") << 5 << num << Variant(60.0) << 107 << L{"min=20"}
                                                     << bar(44, "40%");
        // The percent also rounds halves to even: 12.5 reads 12 with an edge of 16, and 13.5 reads
        // 14 with an edge of 18.
        QTest::newRow("5 12.5 reads 12") << 5 << num << Variant(12.5) << 107 << L{} << bar(16, "12%");
        QTest::newRow("5 13.5 reads 14") << 5 << num << Variant(13.5) << 107 << L{} << bar(18, "14%");
        // With "count" the caption shows the value followed by the postfix instead of a percent
        // sign.
        QTest::newRow("5 the value itself") << 5 << num << Variant(40.0) << 107 << L{"count", "post= h"}
                                            << bar(44, "40 h");
        QTest::newRow("5 null: an empty frame") << 5 << num << null << 107 << L{} << L{frame};
        // At a width of 4 no bar fits, so nothing is drawn after the stripe.
        QTest::newRow("5 too narrow") << 5 << num << Variant(40.0) << 4 << L{} << L{};

        // Star ratings: h = 11 - rating half stars.
        QTest::newRow("6 rating 1") << 6 << rating << Variant(1) << 100 << L{}
                                    << L{"pic full 1,0 s16", "pic full 17,0 s16", "pic full 33,0 s16",
                                         "pic full 49,0 s16", "pic full 65,0 s16"};
        // Rating 4 gives h = 7: three full stars and one half star at x 49.
        QTest::newRow("6 rating 4") << 6 << rating << Variant(4) << 100 << L{}
                                    << L{"pic full 1,0 s16", "pic full 17,0 s16", "pic full 33,0 s16",
                                         "pic half 49,0 s16"};
        // Rating 10 gives h = 1, a single half star. Ratings 0, 11, 12, 13 and null pin the
        // drawing at and past the ends of the scale.
        QTest::newRow("6 rating 10") << 6 << rating << Variant(10) << 100 << L{} << L{"pic half 1,0 s16"};
        QTest::newRow("6 rating 0") << 6 << rating << Variant(0) << 100 << L{} << L{"pic empty 1,0 s16"};
        QTest::newRow("6 rating 11") << 6 << rating << Variant(11) << 100 << L{} << L{"pic empty 1,0 s16"};
        QTest::newRow("6 rating 12") << 6 << rating << Variant(12) << 100 << L{} << L{"pic half 1,0 s16"};
        QTest::newRow("6 rating 13") << 6 << rating << Variant(13) << 100 << L{} << L{};
        // Rating 8 gives h = 3. Stretched to 20-pixel rows, this is one full star at 1 and a half
        // star at 21.
        QTest::newRow("6 stretched") << 6 << rating << Variant(8) << 100 << L{"stretch", "rowh=20"}
                                     << L{"pic full 1,0 s20", "pic half 21,0 s20"};
        QTest::newRow("6 null") << 6 << rating << null << 100 << L{} << L{};

        // Format 7 uses its own rectangle, 2..99 from the row top y 0, and its own flags.
        QTest::newRow("7 path") << 7 << text << Variant("C:\\Daten\\Kunden\\liste.txt") << 100 << L{}
                                << L{"text 'C:\\Daten\\Kunden\\liste.txt' 2,0 99,16 0x4820"};
        // Format 7 draws no picture even when the column has one and pictures are stretched.
        QTest::newRow("7 stretched, no picture") << 7 << text << Variant("a\\b") << 100 << L{"icon", "stretch"}
                                                 << L{"text 'a\\b' 2,0 99,16 0x4824"};
        // Format 8 needs no field. It shows the row's number counted from 1, here after the prefix
        // "#".
        QTest::newRow("8 row number without a field") << 8 << QString() << Variant() << 100 << L{"pre=#"}
                                                      << L{"text '#1' 4,2 97,16 0x40800"};

        QTest::newRow("9 date and time") << 9 << date << stamp << 160 << L{}
                                         << L{"text '05. März 2024   14:07' 4,2 157,16 0x40800"};
        QTest::newRow("9 null") << 9 << date << null << 100 << L{"pre=[", "post=]"}
                                << L{"text '[]' 4,2 97,16 0x40800"};
        QTest::newRow("10 date") << 10 << date << stamp << 100 << L{} << L{"text '05.03.2024' 4,2 97,16 0x40800"};
        QTest::newRow("10 null") << 10 << date << null << 100 << L{} << L{"text '-' 4,2 97,16 0x40800"};
        // The CR LF breaks are joined with " - " so the cell stays on one line.
        QTest::newRow("11 one line") << 11 << text << Variant("Zeile 1\r\nZeile 2\r\nZeile 3") << 100 << L{}
                                     << L{"text 'Zeile 1 - Zeile 2 - Zeile 3' 4,2 97,16 0x40800"};
        // Format 12 shows two decimals with a thousands separator: 1234.5 becomes "1.234,50" and
        // -3.456 becomes "-3,46".
        QTest::newRow("12 amount") << 12 << num << Variant(1234.5) << 100 << L{"align=1"}
                                   << L{"text '1.234,50' 4,2 97,16 0x8822"};
        QTest::newRow("12 negative") << 12 << num << Variant(-3.456) << 100 << L{"align=1"}
                                     << L{"text '-3,46' 4,2 97,16 0x8822"};
        // Format 12 draws nothing for null or for a text that is not a number. Formats 13 and -1
        // draw nothing at all.
        QTest::newRow("12 null") << 12 << num << null << 100 << L{} << L{};
        QTest::newRow("12 no number") << 12 << text << Variant("viel") << 100 << L{} << L{};
        QTest::newRow("13 unknown") << 13 << text << meier << 100 << L{} << L{};
        QTest::newRow("-1 unknown") << -1 << text << meier << 100 << L{} << L{};
    }
    void cells()
    {
        QFETCH(int, format);
        QFETCH(QString, field);
        QFETCH(Variant, value);
        QFETCH(int, width);
        QFETCH(QStringList, options);
        QFETCH(QStringList, drawn);

        // The row always has its key. The tested field is added only when named, so the format 8
        // row has no field.
        QList<QPair<QString, Variant>> row{{"CaseID", Variant(1)}};
        if (!field.isEmpty())
            row.append({field, value});
        testing::AddCase(row);
        OpenCases();
        int rowHeight = 16;
        // Adds the single column at l = 1. The options below adjust this column or the list before
        // painting.
        const kvColumns::Ptr column = m_list->Columns.Add("C", "Spalte", field, format, "", "", width);
        for (const QString &option : options) {
            // Splits "name=arg" options. Options without "=" (icon, stretch, count) get an empty
            // arg, which their branches do not read.
            const QString name = option.section(QLatin1Char('='), 0, 0);
            const QString arg = option.section(QLatin1Char('='), 1);
            if (name == QLatin1String("align"))
                column->SetColumnAlign(arg.toInt());
            else if (name == QLatin1String("pre"))
                column->SetCaptionPrefix(arg);
            else if (name == QLatin1String("post"))
                column->SetCaptionPostfix(arg);
            else if (name == QLatin1String("icon"))
                column->SetFieldIcon(m_fieldIcon);
            else if (name == QLatin1String("stretch"))
                m_list->SetStretchIcons(true);
            else if (name == QLatin1String("rowh"))
                rowHeight = arg.toInt();
            else if (name == QLatin1String("div"))
                column->SetNumericDivider(arg.toFloat());
            else if (name == QLatin1String("dec"))
                column->SetDividerDecimals(arg.toInt());
            else if (name == QLatin1String("min"))
                column->SetProgressMin(arg.toDouble());
            else if (name == QLatin1String("max"))
                column->SetProgressMax(arg.toDouble());
            else if (name == QLatin1String("count"))
                column->SetIsPercent(false);
            else
                QFAIL(qPrintable("unknown option " + option));
        }
        m_list->SetShowHeader(false);
        m_list->SetRowHeight(rowHeight);
        // One pixel less than a row keeps ShowRows at 0, so the first row is drawn but no empty
        // stripes follow it. This makes the expected command list exact.
        m_list->resize(300, rowHeight - 1);   // one row, no empty stripes
        Paint();

        QCOMPARE(m_list->ShowRows, 0);
        // The first two commands are always the cleared surface (300 by one less than the row
        // height) and the row's stripe, which is kEven and one pixel wider than the column.
        QCOMPARE(m_rec.commands.mid(0, 2),
                 (QStringList{QStringLiteral("fill 0,0 300,%1 #ffffff").arg(rowHeight - 1),
                              QStringLiteral("fill 0,0 %1,%2 %3").arg(width + 1).arg(rowHeight).arg(kEven)}));
        QCOMPARE(m_rec.commands.mid(2), drawn);
        // Each text must use the list's font and the foreground black, whatever the format.
        for (const RecordingCanvas::TextCall &t : std::as_const(m_rec.texts)) {
            QCOMPARE(t.font, m_list->Font());
            QCOMPARE(testing::Hex(t.colour), QStringLiteral("#000000"));
        }
    }

    // A cell with an alignment outside 0 to 2 keeps the flags of the text
    // cell drawn before it.
    void otherAlignmentKeepsTheFlagsBefore()
    {
        testing::AddCase({{"CaseID", Variant(1)}, {"TextV", Variant("a")}, {"GroupV", Variant("b")}});
        OpenCases();
        // Column A is right aligned (1) and column B has alignment 9. Both texts carry 0x8822, the
        // flags of A drawn before B.
        m_list->Columns.Add("A", "", "TextV", 0, "", "", 50, 1);
        m_list->Columns.Add("B", "", "GroupV", 0, "", "", 50, 9);
        Paint();
        QCOMPARE(m_rec.Of("text"), (QStringList{"text 'a' 4,23 47,37 0x8822", "text 'b' 54,23 97,37 0x8822"}));
    }

    // ---- rows ----

    void stripesSelectionAndEmptyRows()
    {
        AddGroups({"a", "b", "c", "d"});
        OpenCases();
        m_list->Columns.Add("G", "Gruppe", "GroupV", 0, "", "", 100);
        // Record 2 is held and selected, so it is painted blue. Record 4 is held but not selected,
        // so it keeps its odd stripe.
        m_list->SelectedRows.Add(Variant(2), true);
        m_list->SelectedRows.Add(Variant(4), false);   // held but not selected
        // Header 21 plus six rows of 16: ShowRows is 6, and seven stripes are filled (ShowRows +
        // 1), with records 5 to 7 as empty rows.
        m_list->resize(300, 21 + 6 * 16);
        Paint();
        QCOMPARE(m_list->ShowRows, 6);
        // Stripes go by record index: index 0 kEven, index 1 selected blue, index 2 kEven, index 3
        // kOdd. The empty rows continue the alternation.
        QCOMPARE(RowFills().mid(0, 7),
                 (QStringList{"fill 0,21 101,37 " + kEven, "fill 0,37 101,53 " + kBlue, "fill 0,53 101,69 " + kEven,
                              "fill 0,69 101,85 " + kOdd, "fill 0,85 101,101 " + kEven, "fill 0,101 101,117 " + kOdd,
                              "fill 0,117 101,133 " + kEven}));
        // The selected row's text keeps the foreground colour.
        QCOMPARE(m_rec.texts.at(1).text, QStringLiteral("b"));
        QCOMPARE(testing::Hex(m_rec.texts.at(1).colour), QStringLiteral("#000000"));

        // Pixels: stripes end at the columns' width, the background beyond.
        const QImage buffer = m_list->grab().toImage();
        QCOMPARE(buffer.pixelColor(98, 25).name(), kEven);
        QCOMPARE(buffer.pixelColor(98, 41).name(), kBlue);
        QCOMPARE(buffer.pixelColor(98, 73).name(), kOdd);
        QCOMPARE(buffer.pixelColor(98, 90).name(), kEven);
        QCOMPARE(buffer.pixelColor(150, 41).name(), QStringLiteral("#ffffff"));
    }

    // A row whose disabled field is false (a cancelled reservation) is
    // painted struck through in the disabled colour, also when selected; the
    // rows after it have the foreground and the plain font again. A null
    // field leaves a row as it is.
    void disabledRows()
    {
        // FlagV true marks live rows and false marks cancelled ones. Record 5 has no FlagV, so its
        // null leaves it painted normally.
        testing::AddCase({{"CaseID", Variant(1)}, {"GroupV", Variant("a")}, {"FlagV", Variant(true)}});
        testing::AddCase({{"CaseID", Variant(2)}, {"GroupV", Variant("b")}, {"FlagV", Variant(false)}});
        testing::AddCase({{"CaseID", Variant(3)}, {"GroupV", Variant("c")}, {"FlagV", Variant(true)}});
        testing::AddCase({{"CaseID", Variant(4)}, {"GroupV", Variant("d")}, {"FlagV", Variant(false)}});
        testing::AddCase({{"CaseID", Variant(5)}, {"GroupV", Variant("e")}});
        OpenCases();
        m_list->SetDisabledField(QStringLiteral("FlagV"));
        m_list->Columns.Add("G", "Gruppe", "GroupV", 0, "", "", 100);
        m_list->Columns.Add("T", "Text", "TextV", 0, "", "", 100);
        // The selected record 4 is also cancelled, which checks that the disabled look wins over
        // selection.
        m_list->SelectedRows.Add(Variant(4), true);
        Paint();
        const QString disabled = testing::Hex(palette::Rgb(palette::kDisabledText));
        QStringList painted;
        // Keeps one-letter texts only, dropping the header captions "Gruppe" and "Text" and the
        // empty TextV cells.
        for (const auto &t : m_rec.texts)
            if (t.text.size() == 1)
                painted << t.text + QLatin1Char(' ') + testing::Hex(t.colour)
                               + (t.font.strikeOut() ? QStringLiteral(" struck") : QString());
        QCOMPARE(painted, (QStringList{"a #000000", "b " + disabled + " struck", "c #000000",
                                       "d " + disabled + " struck", "e #000000"}));
    }

    // The pixels of a cancelled row's text differ visibly from those of a
    // live row of the same text on the same stripe, also away from the line
    // that strikes it through: in the fixture's black and in the dark text
    // of the program's lists.
    void cancelledRowTextLooksDifferent_data()
    {
        QTest::addColumn<uint>("fore");
        QTest::newRow("black") << kFore;
        // The second case repeats the check with the dark text colour the program's lists use
        // instead of the fixture's black.
        QTest::newRow("the lists' dark text") << uint(palette::kDarkText);
    }
    void cancelledRowTextLooksDifferent()
    {
        QFETCH(uint, fore);
        const QString text = QStringLiteral("Wagner Saal");
        testing::AddCase({{"CaseID", Variant(1)}, {"GroupV", Variant(text)}, {"FlagV", Variant(true)}});
        // Record 2 sits between the two "Wagner Saal" rows so that both compared rows, at index 0
        // and 2, fall on the kEven stripe.
        testing::AddCase({{"CaseID", Variant(2)}, {"GroupV", Variant("x")}, {"FlagV", Variant(true)}});
        testing::AddCase({{"CaseID", Variant(3)}, {"GroupV", Variant(text)}, {"FlagV", Variant(false)}});
        OpenCases();
        m_list->SetForeColor(fore);
        m_list->SetDisabledField(QStringLiteral("FlagV"));
        m_list->Columns.Add("G", "Gruppe", "GroupV", 0, "", "", 150);
        Paint();
        // Rows 0 and 2, both on the even stripe, 16 pixels from y 21 and 53.
        const testing::RowInk ink = testing::CompareRowInk(m_list->grab().toImage(), QRect(0, 21, 150, 16),
                                                           QRect(0, 53, 150, 16), QColor(kEven).rgb());
        QVERIFY2(ink.struck, "no strike-through line");
        QVERIFY(ink.pixels >= 30);
        QVERIFY2(ink.distance >= 32, qPrintable(QStringLiteral("the letters' colours differ by %1").arg(ink.distance)));
    }

    void scrolledRowsTakeTheStripeOfTheirRecordIndex()
    {
        ShowNumbered(30, 21 + 5 * 16);
        // 3 * 16 + 5 scrolls three rows and five pixels. The top row shown is the fourth record,
        // index 3, so its stripe is kOdd.
        m_list->ScrollBars().SetValue(cScrollBars::BarVertical, 3 * 16 + 5);
        Paint();
        QCOMPARE(m_list->GetIDFromY(21).rawInteger(), qint64(4));
        QCOMPARE(RowFills().first(), "fill 0,21 101,37 " + kOdd);
        QCOMPARE(m_rec.Of("text").first(), QStringLiteral("text '4' 4,23 97,37 0x40800"));
    }

    void anEmptyListResetsTheCursorAndPaintsStripes()
    {
        AddGroups({"a", "b"});
        // No record has CaseID 0, so the list opens empty.
        OpenCases(QStringLiteral("CaseID=0"));
        m_list->Columns.Add("G", "Gruppe", "GroupV", 0, "", "", 100);
        m_list->resize(300, 21 + 3 * 16);
        Paint();
        // An empty list leaves the cursor at an integer 0 with row -1, and the vertical bar at 0.
        QCOMPARE(m_list->CursorID().type(), Variant::Type::Integer);
        QCOMPARE(m_list->CursorID().rawInteger(), qint64(0));
        QCOMPARE(m_list->CursorRow(), -1);
        QCOMPARE(m_list->ScrollBars().Value(cScrollBars::BarVertical), 0);
        // ShowRows + 1 stripes from -hs to 1 - hs + W, the darker first.
        QCOMPARE(RowFills().mid(0, 4), (QStringList{"fill 0,21 101,37 " + kEven, "fill 0,37 101,53 " + kOdd,
                                                    "fill 0,53 101,69 " + kEven, "fill 0,69 101,85 " + kOdd}));
        // Only the header caption is drawn as text.
        QCOMPARE(m_rec.Of("text"), QStringList{"text 'Gruppe' 3,0 99,21 0x40824"});
        const QImage buffer = m_list->grab().toImage();
        QCOMPARE(buffer.pixelColor(50, 30).name(), kEven);
        QCOMPARE(buffer.pixelColor(50, 45).name(), kOdd);
        QCOMPARE(buffer.pixelColor(200, 45).name(), QStringLiteral("#ffffff"));
    }

    void scrolledBelowTheLastRowPaintsFromTheTop()
    {
        ShowNumbered(30, 21 + 5 * 16);
        // 13 * 16 scrolls to record index 13. After the delete only five records remain, and
        // Requery brings the bar back to 0 so record 1 is at the top.
        m_list->ScrollBars().SetValue(cScrollBars::BarVertical, 13 * 16);
        Paint();
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Cases WHERE CaseID>5"));
        m_rec.Clear();
        // Requery repaints on its own, since auto redraw is still on from Paint. That is why the
        // recording was cleared just before.
        m_list->Requery();
        QCOMPARE(m_list->ScrollBars().Value(cScrollBars::BarVertical), 0);
        QCOMPARE(m_list->GetIDFromY(21).rawInteger(), qint64(1));
        // The stripes keep counting from the scrolled index (13, odd).
        QCOMPARE(RowFills().first(), "fill 0,21 101,37 " + kOdd);
    }

    void rowsThatFitAndTheOneCutOff()
    {
        ShowNumbered(10, 100);
        // (100 - 21) / 16 = 4 whole rows. A fifth text is still drawn for the cut-off row.
        QCOMPARE(m_list->ShowRows, 4);   // 79 / 16
        QCOMPARE(m_rec.Of("text").filter(QStringLiteral(" 0x40800")).size(), 5);
        // y 99 is (99 - 21) / 16 = 4.875 rows down, inside record index 4, which has key 5.
        QCOMPARE(m_list->GetIDFromY(99).rawInteger(), qint64(5));
    }

    void columnsInDisplayOrderUpToTheWidth()
    {
        testing::AddCase({{"CaseID", Variant(1)}, {"TextV", Variant("t")}, {"GroupV", Variant("g")},
                          {"LongV", Variant(7)}, {"NumV", Variant(1.5)}});
        OpenCases();
        m_list->Columns.Add("T", "", "TextV", 0, "", "", 80);
        m_list->Columns.Add("G", "", "GroupV", 0, "", "", 60);
        // A hidden column and a zero-width column take no room, so Past starts right after G.
        m_list->Columns.Add("Hidden", "", "NumV", 0, "", "", 50)->SetVisible(false);
        m_list->Columns.Add("Zero", "", "NumV", 0, "", "", 0);
        m_list->Columns.Add("L", "", "LongV", 0, "", "", 200);
        m_list->Columns.Add("Past", "", "NumV", 0, "", "", 40);
        // Moves L to the front of the display order, ahead of the columns' order of adding.
        m_list->Columns.Item("L")->ColumnOrder(1);   // L, T, G, Hidden, Zero, Past
        Paint();
        // L from 1, T from 201, G from 281 passes the width of 300: Past is not drawn.
        QCOMPARE(m_rec.Of("text").mid(0, 3), (QStringList{"text '7' 4,23 197,37 0x40800",
                                                          "text 't' 204,23 277,37 0x40800",
                                                          "text 'g' 284,23 337,37 0x40800"}));
        QCOMPARE(m_rec.Of("text").filter("1,5").size(), 0);
        // G's X is 281 (1 + 200 + 80) even though it runs past the 300-pixel width.
        QCOMPARE(m_list->Columns.Item("G")->X(), 281);
    }

    void horizontalScrollShiftsTheRows()
    {
        testing::AddCase({{"CaseID", Variant(1)}, {"TextV", Variant("t")}});
        OpenCases();
        m_list->Columns.Add("T", "", "TextV", 0, "", "", 500);
        Paint();
        QVERIFY(m_list->HScrollNeeded());
        // The 500-pixel column is wider than the list, so a horizontal bar is needed. Scrolling it
        // by 50 shifts every x by -50.
        m_list->ScrollBars().SetValue(cScrollBars::BarHorizontal, 50);
        Paint();
        // The stripe runs from 1 - 50 to 1 + 500 - 50 = 451, and the text from 4 - 50.
        QCOMPARE(RowFills().first(), "fill -50,21 451,37 " + kEven);
        QCOMPARE(m_rec.Of("text").first(), QStringLiteral("text 't' -46,23 447,37 0x40800"));
    }

    void dropMark_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("none") << 0 << 2 << QStringList{};
        // Mode 1 draws above the cursor row: row 2 starts at 37, so the mark is at 36. On the top
        // row the mark lies on the row's first line, y 21, since y 20 is the header's line.
        QTest::newRow("above a row") << 1 << 2 << QStringList{"line 0,36 101,36 w1 #000000"};
        QTest::newRow("above the top row: on its first line") << 1 << 1 << QStringList{"line 0,21 101,21 w1 #000000"};
        // Mode 2 draws below the cursor row: row 2 ends at 53, so the mark is at 52. A cursor on a
        // record that is not painted draws no mark.
        QTest::newRow("below a row") << 2 << 2 << QStringList{"line 0,52 101,52 w1 #000000"};
        QTest::newRow("cursor not painted") << 2 << 9 << QStringList{};
    }
    void dropMark()
    {
        QFETCH(int, mode);
        QFETCH(int, cursor);
        QFETCH(QStringList, lines);
        AddGroups({"a", "b", "c"});
        OpenCases();
        m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
        m_list->SetCursorID(Variant(cursor));
        m_list->SetDropMarkMode(mode);
        Paint();
        QCOMPARE(RowLines(), lines);
    }

    // A, A, A, A, B: the first row shows A, the repeated rows show lines and
    // B closes the run in the row above it.
    void structuredDisplay_data()
    {
        QTest::addColumn<bool>("icon");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("without picture")
            << false
            << QStringList{"line 4,38 4,45 w1 #8080ff", "line 4,39 4,61 w1 #8080ff", "line 4,53 4,69 w1 #8080ff",
                           "line 4,69 4,82 98,82 w1 #8080ff"};
        QTest::newRow("with picture")
            << true
            << QStringList{"line 9,38 9,45 w1 #8080ff", "line 9,39 9,61 w1 #8080ff", "line 9,53 9,69 w1 #8080ff",
                           "line 9,69 9,82 93,82 w1 #8080ff"};
    }
    void structuredDisplay()
    {
        QFETCH(bool, icon);
        QFETCH(QStringList, lines);
        // Four A rows, then B, then b. The runs compare with letter case, so "b" starts a new run.
        AddGroups({"A", "A", "A", "A", "B", "b"});
        OpenCases();
        // The structured column comes first, at l = 1. The plain column follows at 101, and its
        // texts start at 104.
        const kvColumns::Ptr column = m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
        column->SetShowStructured(true);
        if (icon)
            column->SetFieldIcon(m_fieldIcon);
        m_list->Columns.Add("Plain", "", "GroupV", 0, "", "", 50);
        Paint();
        QCOMPARE(RowLines(), lines);
        // Letter case counts: "b" after "B" is shown again.
        const QStringList shown = icon ? QStringList{"text 'A' 22,23 99,37 0x40800", "text 'B' 22,87 99,101 0x40800",
                                                     "text 'b' 22,103 99,117 0x40800"}
                                       : QStringList{"text 'A' 4,23 97,37 0x40800", "text 'B' 4,87 97,101 0x40800",
                                                     "text 'b' 4,103 97,117 0x40800"};
        // Only the first row of each run shows its text. The repeated A rows show lines instead.
        QCOMPARE(m_rec.Of("text").filter(QRegularExpression(icon ? " 22," : " 4,")), shown);
        // The plain column shows every row.
        QCOMPARE(m_rec.Of("text").filter(QStringLiteral(" 104,")).size(), 6);
    }

    // ---- cell pictures: the age alert and the icon rules ----

    // The row: GroupV "X", LongV 1, TextV Null, DateV ageHours before now
    // (none for NaN). Rules are "key:Field=value,Field=value"; a rule's
    // picture is named by its key.
    void cellIcon_data()
    {
        QTest::addColumn<bool>("useAP");
        QTest::addColumn<double>("ageHours");
        QTest::addColumn<QString>("prioEqual");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("picture");
        // NaN stands for a row without a DateV value.
        const double none = std::nan("");
        using L = QStringList;
        QTest::newRow("no rules: the field picture") << false << none << "" << L{} << "field";
        // r2's value "x" holds for the row's "X", so rule values match without regard to letter
        // case.
        QTest::newRow("the first rule that holds") << false << none << "" << L{"r1:GroupV=Y", "r2:GroupV=x"} << "r2";
        QTest::newRow("a rule without conditions") << false << none << "" << L{"any:"} << "any";
        QTest::newRow("every condition must hold") << false << none << "" << L{"r1:GroupV=X,LongV=2"} << "field";
        QTest::newRow("two conditions hold") << false << none << "" << L{"r1:GroupV=X,LongV=1"} << "r1";
        // TextV is null in the row, and a condition on a null field never holds, so the field
        // picture stays.
        QTest::newRow("null never holds") << false << none << "" << L{"r1:TextV="} << "field";
        // A condition on a field the row does not have stops the search at once, so r2 is never
        // tried.
        QTest::newRow("a missing field ends the search") << false << none << "" << L{"r1:Nope=1", "r2:GroupV=X"}
                                                         << "field";
        // With useAP and 5 hours, a date less than 5 hours old, or one ahead of now, shows the age
        // picture instead of the rules.
        QTest::newRow("young: the age picture, whatever the rules") << true << 1.0 << "" << L{"r2:GroupV=X"} << "age";
        QTest::newRow("ahead counts as young") << true << -30.0 << "" << L{"r2:GroupV=X"} << "age";
        QTest::newRow("old: the rules") << true << 10.0 << "" << L{"r2:GroupV=X"} << "r2";
        QTest::newRow("no date: the rules") << true << none << "" << L{"r2:GroupV=X"} << "r2";
        // A prioEqual key names a rule that is tried before the age test. Rules listed before it
        // are tried too, and the first that holds wins. If the named rule fails, the age decides
        // and the later rules are not tried.
        QTest::newRow("the named rule holds before the age") << true << 1.0 << "r1" << L{"r1:GroupV=X"} << "r1";
        QTest::newRow("rules before the named one win") << true << 1.0 << "r2" << L{"r1:GroupV=X", "r2:GroupV=Y"}
                                                        << "r1";
        QTest::newRow("the named rule fails: the age, later rules untried")
            << true << 1.0 << "r1" << L{"r1:GroupV=Y", "r2:GroupV=X"} << "age";
        // When the named rule fails and the date is old, the field picture is shown, even though
        // r2 would hold.
        QTest::newRow("old and the named rule fails: the field picture")
            << true << 10.0 << "r1" << L{"r1:GroupV=Y", "r2:GroupV=X"} << "field";
    }
    void cellIcon()
    {
        QFETCH(bool, useAP);
        QFETCH(double, ageHours);
        QFETCH(QString, prioEqual);
        QFETCH(QStringList, rules);
        QFETCH(QString, picture);
        QList<QPair<QString, Variant>> row{{"CaseID", Variant(1)}, {"GroupV", Variant("X")}, {"LongV", Variant(1)}};
        if (!std::isnan(ageHours))
            row.append({"DateV", Variant::fromDate(Now() - ageHours / 24.0)});
        testing::AddCase(row);
        OpenCases();
        const kvColumns::Ptr column = m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
        column->SetFieldIcon(m_fieldIcon);
        column->SetUseAP(useAP);
        column->SetAPField(QStringLiteral("DateV"));
        // Five hours separate young from old. Every case sets these, and only useAP decides
        // whether they take part.
        column->SetAPHours(5);
        column->SetAPIcon(m_ageIcon);
        column->SetAPPrioEqual(prioEqual);
        int hue = 0;
        for (const QString &rule : rules) {
            const QString key = rule.section(QLatin1Char(':'), 0, 0);
            // Each rule gets its own colour, 40 hue steps apart, and is named by its key so the
            // recorded picture names the rule that won.
            const QPixmap icon = testing::Swatch(QColor::fromHsv(hue += 40, 200, 200));
            m_rec.Name(icon, key);
            const auto r = column->EqualIcons()->Add(key, icon);
            const QString conditions = rule.section(QLatin1Char(':'), 1);
            int n = 0;
            for (const QString &c : conditions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QString value = c.section(QLatin1Char('='), 1);
                bool isNumber = false;
                // Numeric condition values become integer Variants, so "LongV=1" compares as a
                // number with the row's LongV 1.
                const int number = value.toInt(&isNumber);
                // Conditions are keyed "1", "2", ... in their order within the rule.
                r->Equals()->Add(QString::number(++n), c.section(QLatin1Char('='), 0, 0),
                                 isNumber ? Variant(number) : Variant(value));
            }
        }
        Paint();
        // Exactly one picture is drawn, at the row's top y 21 under the header, 16 pixels square.
        QCOMPARE(m_rec.Of("pic"), QStringList{QStringLiteral("pic %1 1,21 s16").arg(picture)});
    }

    void aMissingAgeFieldLeavesThePictureOut()
    {
        testing::AddCase({{"CaseID", Variant(1)}, {"GroupV", Variant("X")}});
        OpenCases();
        const kvColumns::Ptr column = m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
        column->SetFieldIcon(m_fieldIcon);
        column->SetUseAP(true);
        // "Nope" is not a field of tbl_Cases. The cell then draws no picture at all, but its text
        // still starts at 22, as if the picture took its place.
        column->SetAPField(QStringLiteral("Nope"));
        Paint();
        QCOMPARE(m_rec.Of("pic"), QStringList());
        QCOMPARE(m_rec.Of("text").first(), QStringLiteral("text 'X' 22,23 99,37 0x40800"));
    }

    // ---- early ends ----

    // A query that fails shows a notice instead of an empty list; Requery
    // tries the same query again and shows its rows once it reads.
    void couldNotReadThenRequery()
    {
        // Gives text 1205 a known wording, which the list shows in place of rows when its read
        // fails. ClearTexts at the end drops it again.
        SetText(1205, QStringLiteral("Nicht gelesen"));
        m_list->SetAutoRedraw(false);
        m_list->SetIDField(QStringLiteral("LaterID"));
        m_list->Columns.Clear();
        m_list->Columns.Add("W", "", "Word", 0, "", "", 100);
        // tbl_Later does not exist yet, so setting the select already fails the read.
        m_list->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Later"));
        QVERIFY(m_list->ReadFailed());
        Paint();
        QCOMPARE(m_rec.texts.size(), 1);
        QCOMPARE(m_rec.texts.at(0).text, QStringLiteral("Nicht gelesen"));

        // Creating the table and a row lets the same query succeed on Requery, which repaints into
        // the cleared recording.
        G().DbConnection->Execute(QStringLiteral("CREATE TABLE tbl_Later (LaterID LONG PRIMARY KEY, Word TEXT)"));
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Later VALUES (1, 'eins')"));
        m_rec.Clear();
        m_list->Requery();
        QVERIFY(!m_list->ReadFailed());
        QStringList texts;
        for (const auto &t : m_rec.texts)
            texts << t.text;
        QVERIFY2(texts.contains(QStringLiteral("eins")) && !texts.contains(QStringLiteral("Nicht gelesen")),
                 qPrintable(texts.join(QLatin1Char('|'))));
        ClearTexts();
    }

    // A read another workstation's lock stopped says so, apart from a query
    // that fails on its own; once the lock is gone Requery shows the rows.
    void couldNotReadForALock()
    {
        SetText(1205, QStringLiteral("Nicht gelesen"));
        // Two different wordings let the check tell a read stopped by a lock from a query failing
        // on its own.
        SetText(1715, QStringLiteral("Ein anderer Arbeitsplatz arbeitet gerade mit der Datenbank: nicht gelesen"));
        testing::AddCase({{"CaseID", Variant(1)}, {"GroupV", Variant("eins")}});
        {
            const QString path = G().DbConnection->Path();
            // A second connection to the same file holds an exclusive transaction while the list
            // opens its cases.
            const auto other = db::Connection::Open(path, 0);
            other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            const int timeout = G().DbConnection->BusyTimeout();
            // With a busy timeout of 0 the read fails at once on the lock instead of waiting. The
            // old timeout is restored right after.
            G().DbConnection->SetBusyTimeout(0);
            OpenCases();
            m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
            G().DbConnection->SetBusyTimeout(timeout);
            // Rolling back releases the lock inside the block, before the later Requery, and
            // `other` goes away at the block's end.
            other->Execute(QStringLiteral("ROLLBACK"));
        }
        QVERIFY(m_list->ReadFailed());
        QVERIFY(m_list->ReadStoppedByLock());
        Paint();
        QCOMPARE(m_rec.texts.size(), 1);
        QCOMPARE(m_rec.texts.at(0).text, GetText(1715));
        m_rec.Clear();
        m_list->Requery();
        QVERIFY(!m_list->ReadFailed());
        QVERIFY(!m_list->ReadStoppedByLock());
        QStringList texts;
        for (const auto &t : m_rec.texts)
            texts << t.text;
        QVERIFY2(texts.contains(QStringLiteral("eins")), qPrintable(texts.join(QLatin1Char('|'))));
        ClearTexts();
    }

    void earlyEnds()
    {
        AddGroups({"a"});
        OpenCases();
        m_list->Columns.Add("G", "", "GroupV", 0, "", "", 100);
        // No key field: nothing at all.
        m_list->SetIDField(QString());
        Paint();
        QVERIFY(m_rec.commands.isEmpty());
        // No recordset: the surface cleared, the bars hidden.
        m_list->SetIDField(QStringLiteral("CaseID"));
        // Without a recordset only the surface is cleared, and the vertical bar is hidden.
        m_list->DetachRecordset();
        Paint();
        QCOMPARE(m_rec.commands, QStringList{"fill 0,0 300,200 #ffffff"});
        QVERIFY(!m_list->ScrollBars().Visible(cScrollBars::BarVertical));
        // Design time: nothing drawn.
        m_list->AttachDatabase();
        // With the site's ambient UserMode off, the list paints nothing even after the database is
        // attached again.
        m_site->ambient.UserMode = false;
        Paint();
        QVERIFY(m_rec.commands.isEmpty());
    }
};

// Runs the test object as a Qt application, so widgets and pixmaps can be created and grabbed.
QTEST_MAIN(TestListPaint)
#include "test_paint.moc"
