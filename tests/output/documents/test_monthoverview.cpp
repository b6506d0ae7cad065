// The month overview on a fixture database: the grid's first day, the day
// labels and the month's title, a reservation over midnight in both days'
// boxes, three lines of a day in begin order, days of the months around, a
// venue, the grid across a year's end, the shipped templates, and the picture
// of the overview's page.

#include "listfixture.h"

#include "core/ui/dialogs_seam.h"
#include "output/documents/document.h"
#include "output/documents/fieldbookmarks.h"
#include "output/documents/monthoverview.h"

#include <QTest>

using namespace vlt;
using namespace vlt::docs;
using listfixture::At;

namespace {

// Nacht runs over midnight from 10 to 11 March. Three bookings on 12 March are listed out of begin
// order. Berta's is the only one with {21} in its last field. 24 February and 5 April fall inside
// the March grid, 6 April falls just outside it, and Silvester crosses into 2027.
std::vector<listfixture::Reservation> Reservations()
{
    using R = listfixture::Reservation;
    return {
             R{1, "Nacht", At(2026, 3, 10, 22), At(2026, 3, 11, 2), 2, {11}},
             R{2, "Carl", At(2026, 3, 12, 18), At(2026, 3, 12, 20), 2, {11}},
             R{3, "Anna", At(2026, 3, 12, 9), At(2026, 3, 12, 10), 2, {11}},
             R{4, "Berta", At(2026, 3, 12, 12, 30), At(2026, 3, 12, 13), 2, {21}},
             R{5, "Februar", At(2026, 2, 24, 10), At(2026, 2, 24, 11), 2, {11}},
             R{6, "April", At(2026, 4, 5, 10), At(2026, 4, 5, 11), 2, {11}},
             R{7, "Draussen", At(2026, 4, 6, 10), At(2026, 4, 6, 11), 2, {11}},
             R{8, "Silvester", At(2026, 12, 31, 23), At(2027, 1, 1, 1), 2, {11}},
    };
}

// The 42 day boxes of the shown calendar, each "<label>|<lines>".
QStringList Boxes(const pugi::xml_document &xml)
{
    // Only tables directly in the first body table's cells are read, in document order. Each box
    // is its label row and its lines row joined with "|". Without a body table the list is empty,
    // so the size checks fail instead of indexing out of range.
    QStringList boxes;
    const auto tables = fixture::BodyTables(xml);
    if (tables.empty())
        return boxes;
    for (pugi::xpath_node t : tables.front().select_nodes("w:tr/w:tc/w:tbl"))
        boxes << fixture::TableRows(t.node()).join(QLatin1Char('|'));
    return boxes;
}

} // namespace

class MonthOverviewTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<listfixture::Setup> m_setup;

private slots:
    void init()
    {
        // Each test gets a fresh setup with the same reservations. cleanup drops it and checks
        // HourglassGone.
        m_setup = listfixture::Start(Reservations());
        QVERIFY(m_setup->IsOpen());
    }

    void cleanup()
    {
        m_setup.reset();
        QVERIFY(listfixture::HourglassGone());
    }

    void grid_data()
    {
        // The start is the Monday on or before the 1st of the date's month, at midnight. Example:
        // 1 March 2026 is a Sunday, so 15 March 18:00 gives 23 February 0:00. The title names the
        // date's own month, not the start's.
        QTest::addColumn<double>("date");
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("title");
        QTest::newRow("1st a Sunday: the Monday six days before")
            << At(2026, 3, 15, 18) << At(2026, 2, 23) << "März 2026";
        QTest::newRow("1st a Monday: the 1st") << At(2026, 6, 30) << At(2026, 6, 1) << "Juni 2026";
        QTest::newRow("February of four weeks") << At(2027, 2, 10) << At(2027, 2, 1) << "Februar 2027";
        QTest::newRow("across the year's end") << At(2026, 12, 10) << At(2026, 11, 30) << "Dezember 2026";
        QTest::newRow("into the year before") << At(2027, 1, 20) << At(2026, 12, 28) << "Januar 2027";
    }

    void grid()
    {
        QFETCH(double, date);
        QFETCH(double, start);
        QFETCH(QString, title);
        QCOMPARE(OverviewGridStart(date), start);
        QCOMPARE(OverviewMonthTitle(date), title);
    }

    void dayLabels()
    {
        // Labels read "day. month", and whether the month is shortened depends on the pinned
        // locale. The pin is set back to de_DE for the tests after.
        QCOMPARE(OverviewDayLabel(At(2026, 3, 1)), QStringLiteral("1. März"));
        QCOMPARE(OverviewDayLabel(At(2026, 2, 23, 12)), QStringLiteral("23. Feb."));
        VLocale::Pin(QStringLiteral("en_GB"));
        QCOMPARE(OverviewDayLabel(At(2026, 12, 5)), QStringLiteral("5. Dec"));
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void march()
    {
        G().SelectedDate = At(2026, 3, 15);
        DialogSeam seam;
        // Opening the overview asks nothing, and the processor is asked whether it is available
        // and then to show the document.
        PrintReservationOverview(true, {QStringLiteral("Alle Räume"), QStringLiteral("not read")});
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(m_setup->processor->calls, (QStringList{"available", "show"}));
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QStringList boxes = Boxes(xml);
        QCOMPARE(boxes.size(), 42);
        // Monday 23 February first; 1 March in the first week's Sunday.
        QCOMPARE(boxes[0], QStringLiteral("23. Feb.|"));
        QCOMPARE(boxes[1], QStringLiteral("24. Feb.|10:00  Februar"));
        // Counting from 23 February (February has 28 days), index 6 is 1 March, 15 is 10 March, 17
        // is 12 March and 41 is 5 April.
        QCOMPARE(boxes[6], QStringLiteral("1. März|"));
        // Over midnight: in both days' boxes, with its begin.
        QCOMPARE(boxes[15], QStringLiteral("10. März|22:00  Nacht"));
        QCOMPARE(boxes[16], QStringLiteral("11. März|22:00  Nacht"));
        // Three lines in begin order, none empty after the last.
        QCOMPARE(boxes[17], QStringLiteral("12. März|09:00  Anna\n12:30  Berta\n18:00  Carl"));
        QCOMPARE(boxes[41], QStringLiteral("5. Apr.|10:00  April"));
        QVERIFY(!boxes.join(QLatin1Char(' ')).contains(QLatin1String("Draussen")));
        // The title names the working month, not the grid's first.
        const QString text = listfixture::BodyParagraphs(xml).join(QLatin1Char('\n'));
        // The first string of the list follows the month's title after three spaces.
        QVERIFY2(text.contains(QStringLiteral("März 2026   Alle Räume")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Hotel Adler")), qPrintable(text));
        // Three lines in one cell are line breaks of one paragraph.
        QCOMPARE(xml.select_nodes("//w:tc/w:tbl[.//w:t='09:00  Anna']/w:tr[2]/w:tc/w:p").size(), size_t(1));
    }

    void oneVenue()
    {
        G().SelectedDate = At(2026, 3, 15);
        G().CurrentVenueID = 2;
        PrintReservationOverview(true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QStringList boxes = Boxes(xml);
        QCOMPARE(boxes[17], QStringLiteral("12. März|12:30  Berta"));
        // Each line holds two spaces after its time, so only one box in the grid has any line.
        QCOMPARE(boxes.filter(QStringLiteral("  ")).size(), 1);
    }

    void acrossTheYearsEnd()
    {
        G().SelectedDate = At(2026, 12, 10);
        PrintReservationOverview(true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QStringList boxes = Boxes(xml);
        QCOMPARE(boxes.size(), 42);
        QCOMPARE(boxes[0], QStringLiteral("30. Nov.|"));
        // From 30 November, index 31 is 31 December and 32 is 1 January. Silvester shows its 23:00
        // begin in both boxes.
        QCOMPARE(boxes[31], QStringLiteral("31. Dez.|23:00  Silvester"));
        QCOMPARE(boxes[32], QStringLiteral("1. Jan.|23:00  Silvester"));
        QCOMPARE(boxes[41], QStringLiteral("10. Jan.|"));
        QVERIFY(listfixture::BodyParagraphs(xml).join(QLatin1Char('\n')).contains(QLatin1String("Dezember 2026")));
    }

    void dayQueriesThatFail()
    {
        // Without the saved query every day keeps its label and no lines.
        QVERIFY(m_setup->Run("DROP VIEW qry_ReservationsAll;"));
        G().SelectedDate = At(2026, 3, 15);
        DialogSeam seam;
        PrintReservationOverview(true, {});
        QCOMPARE(seam.Asked().size(), 0);
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QStringList boxes = Boxes(xml);
        QCOMPARE(boxes.size(), 42);
        QCOMPARE(boxes[17], QStringLiteral("12. März|"));
    }

    void shippedTemplates_data() { fixture::LanguageRows(); }

    void shippedTemplates()
    {
        QFETCH(QString, language);
        const Package p = Package::Read(
            ProgramPath(QStringLiteral("\\Templates\\Reservation_Overview_") + language + QStringLiteral(".dotx")));
        QCOMPARE(fixture::OverrideType(p, QStringLiteral("word/document.xml")), fixture::TemplateMain);
        QVERIFY(fixture::MalformedParts(p).isEmpty());
        auto doc = Document::FromPackage(p);
        QStringList fixed;
        // Every bookmark that ParseFieldBookmark accepts must be of kind "settings". The rest must
        // be exactly DateTime and Room, in bookmark order.
        for (int i = 1; i <= doc->BookmarkCount(); ++i) {
            const QString name = doc->BookmarkName(i);
            const std::optional<FieldBookmark> b = ParseFieldBookmark(name);
            if (!b)
                fixed << name;
            else
                QCOMPARE(b->kind, QStringLiteral("settings"));
        }
        QCOMPARE(fixed, (QStringList{"DateTime", "Room"}));
        DocumentTable calendar = doc->Table(1);
        // The calendar holds 42 day tables, each with a single-cell label row and a single-cell
        // lines row.
        QCOMPARE(calendar.TableCount(), 42);
        for (int n = 1; n <= 42; ++n) {
            QCOMPARE(calendar.Table(n).RowCount(), 2);
            QCOMPARE(calendar.Table(n).CellCount(1), 1);
            QCOMPARE(calendar.Table(n).CellCount(2), 1);
        }
        // Seven days a row, Monday first, after the row of their names.
        pugi::xml_document xml;
        QVERIFY(fixture::Parse(xml, p.Part(QStringLiteral("word/document.xml"))));
        const pugi::xml_node table = fixture::BodyTables(xml).front();
        // The first row, with the day names, has no day tables; each of rows 2 to 7 has seven.
        QCOMPARE(table.select_nodes("w:tr[1]/w:tc/w:tbl").size(), size_t(0));
        for (int week = 2; week <= 7; ++week)
            QCOMPARE(table.select_nodes(("w:tr[" + QByteArray::number(week) + "]/w:tc/w:tbl").constData()).size(), size_t(7));
    }

    void overviewPicture()
    {
        G().SelectedDate = At(2026, 3, 15);
        PrintReservationOverview(true, {QStringLiteral("Alle Räume"), QString()});
        // The overview is printed before the check, so the test is skipped only when the pages
        // can't be drawn.
        if (!fixture::CanDrawPages())
            QSKIP("soffice and pdftoppm are not installed");
        QString why;
        QVERIFY2(listfixture::KeepWithPicture(m_setup->processor->shown, QStringLiteral("reservation_overview_Deutsch"), &why),
                 qPrintable(why));
    }
};

QTEST_MAIN(MonthOverviewTest)
#include "test_monthoverview.moc"
