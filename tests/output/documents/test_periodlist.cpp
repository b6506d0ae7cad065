// The period list on a fixture database: which reservations overlap the
// window (its bounds, a window to 24:00, no end date, a venue, two objects in
// one venue), their order and six columns, the total of persons, the header
// bookmarks, a template without "List", a list that can't be read, the
// shipped templates, and the picture of the list's first page.

#include "listfixture.h"

#include "core/ui/dialogs_seam.h"
#include "output/documents/document.h"
#include "output/documents/fieldbookmarks.h"
#include "output/documents/periodlist.h"

#include <QTest>

using namespace vlt;
using namespace vlt::docs;
using listfixture::At;

namespace {

// Working date Sunday 1 March 2026.
const double Day = At(2026, 3, 1);

// Ten reservations on or around the working date, each given as id, customer, begin, end (none
// means open-ended), persons (none means blank), the objects it holds and an optional guest note.
// The tests treat objects 11 and 12 as venue 1 and object 21 as venue 2. Hans begins exactly at
// midnight after the working date, and Gina runs past that midnight.
std::vector<listfixture::Reservation> Reservations()
{
    using R = listfixture::Reservation;
    return {
             R{1, "Anna", At(2026, 3, 1, 11), At(2026, 3, 1, 13), 2, {11}, "Fenster"},
             R{2, "Berta", At(2026, 3, 1, 12), At(2026, 3, 1, 14), 3, {11}},
             R{3, "Carl", At(2026, 3, 1, 7), At(2026, 3, 1, 8), 4, {11}},
             R{4, "Dora", At(2026, 3, 1, 7), At(2026, 3, 1, 18), std::nullopt, {21}},
             R{5, "Emil", At(2026, 3, 1, 9), std::nullopt, 1, {12}},
             R{6, "Fritz", At(2026, 3, 1, 7, 30), std::nullopt, 1, {12}},
             R{7, "Gina", At(2026, 3, 1, 23, 30), At(2026, 3, 2, 1), 6, {11}},
             R{8, "Hans", At(2026, 3, 2), At(2026, 3, 2, 2), 2, {11}},
             R{9, "Ida", At(2026, 3, 1, 10), At(2026, 3, 1, 11), 5, {11, 12}},
             R{10, "Jan", At(2026, 3, 1, 8, 30), At(2026, 3, 1, 9, 30), 2, {12, 21}},
    };
}

double Hours(double h)
{
    return h / 24.0;
}

// The customers of the list's rows between the header and the total row.
QStringList Customers(const QStringList &rows)
{
    // Row 0 is the header and the last row is the total, so only the rows in between are read; a
    // list of fewer than two rows yields no names.
    QStringList names;
    // Column 1 of a "|"-joined row is the customer cell.
    for (int i = 1; i + 1 < rows.size(); ++i)
        names << rows[i].section(QLatin1Char('|'), 1, 1);
    return names;
}

} // namespace

// Each test gets a fresh fixture database holding the reservations above, with the working date
// set to the Sunday.
class PeriodListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<listfixture::Setup> m_setup;

    // Marker strings stand in for a missing document or table, so a failed comparison prints what
    // was absent instead of an empty list.
    QStringList PrintedRows()
    {
        pugi::xml_document xml;
        if (!m_setup->Shown(xml))
            return {QStringLiteral("<nothing shown>")};
        const auto tables = fixture::BodyTables(xml);
        // Only the first table in the body is read: its rows as "|"-joined cell texts.
        return tables.empty() ? QStringList{QStringLiteral("<no table>")} : fixture::TableRows(tables.front());
    }

private slots:
    void init()
    {
        // The fixture is rebuilt for every test, because some tests drop the saved query or change
        // the program folder's template.
        m_setup = listfixture::Start(Reservations());
        QVERIFY(m_setup->IsOpen());
        // The window's times are fractions of a day, and the expected rows show them applied to
        // this date.
        G().SelectedDate = Day;
    }

    void cleanup()
    {
        // The setup is released before the check, so the busy cursor must also be gone after the
        // fixture is torn down.
        m_setup.reset();
        QVERIFY(listfixture::HourglassGone());
    }

    void reservationsOfTheWindow_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("toIs24");
        QTest::addColumn<int>("venue");
        QTest::addColumn<QStringList>("customers");
        // In: 11-13 ending inside, 07-18 covering, 10-11 and 08:30-09:30
        // inside, 09:00 without an end beginning inside. Out: 12-14 beginning
        // at the end, 07-08 ending at the start, 07:30 without an end.
        QTest::newRow("08:00 to 12:00, all venues")
            << Hours(8) << Hours(12) << false << 0 << QStringList{"Dora", "Jan", "Emil", "Ida", "Anna"};
        // With toIs24 the end is midnight and the "to" value of 10:00 is ignored. Berta begins at
        // 12:00 and counts, and Gina (23:30 to 01:00) counts. Hans begins at midnight itself and
        // is out. Emil has no end and begins before 12:00, so he is out too.
        QTest::newRow("to 24:00 whatever the end holds")
            << Hours(12) << Hours(10) << true << 0 << QStringList{"Dora", "Anna", "Berta", "Gina"};
        // Venue 1 drops Dora, whose only object, 21, is elsewhere. Ida holds objects 11 and 12,
        // both in this venue, and still appears once.
        QTest::newRow("restaurant: two of its objects listed once")
            << Hours(8) << Hours(12) << false << 1 << QStringList{"Jan", "Emil", "Ida", "Anna"};
        // Jan is listed in the terrace through object 21, even though he also holds 12 in the
        // restaurant.
        QTest::newRow("terrace") << Hours(8) << Hours(12) << false << 2 << QStringList{"Dora", "Jan"};
        // Gina begins at 23:30, after the 23:00 end, so nothing overlaps and only the header and
        // total rows remain.
        QTest::newRow("no reservation") << Hours(20) << Hours(23) << false << 0 << QStringList{};
    }

    void reservationsOfTheWindow()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, toIs24);
        QFETCH(int, venue);
        QFETCH(QStringList, customers);
        // Venue 0 lists every venue.
        G().CurrentVenueID = venue;
        DialogSeam seam;
        // The fourth argument true shows the document; printedWhenNotShown passes false to print
        // it instead. The empty list leaves the header captions unset.
        PrintReservationList(from, to, toIs24, true, {});
        // No message box may come up on any of these windows, not even the empty one.
        QCOMPARE(seam.Asked().size(), 0);
        // The word processor is asked whether it is available, and then asked to show the
        // document, exactly once each.
        QCOMPARE(m_setup->processor->calls, (QStringList{"available", "show"}));
        const QStringList rows = PrintedRows();
        QCOMPARE(Customers(rows), customers);
        // The total row is there even when no reservation matched.
        QVERIFY2(rows.last().startsWith(QLatin1String("Total||")), qPrintable(rows.last()));
    }

    void rowsAndTotal()
    {
        // 07:00-18:00 without persons, 11:00-13:00 with 2, 12:00-14:00 with 3.
        PrintReservationList(Hours(12), Hours(13), false, true, {});
        // For the 12:00 to 13:00 window, Dora's row has an empty persons cell, and the total is 0
        // + 2 + 3 = 5. Rows follow the begin time, and Anna's note fills the last column.
        QCOMPARE(PrintedRows(),
                 (QStringList{"Datum|Kunde|Personen|Objekte|Status|Gästeinformation",
                              "07:00 - 18:00|Dora||Tisch 21|Bestätigt|",
                              "11:00 - 13:00|Anna|2|Tisch 11|Bestätigt|Fenster",
                              "12:00 - 14:00|Berta|3|Tisch 11|Bestätigt|",
                              "Total||5|||"}));
    }

    void headerBookmarks()
    {
        // The two captions go to the Room and DateTime bookmarks.
        PrintReservationList(Hours(8), Hours(12), false, true,
                             {QStringLiteral("Restaurant"), QStringLiteral("Sonntag, 1. März 2026 (08:00 - 12:00 Uhr)")});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QString text = listfixture::BodyParagraphs(xml).join(QLatin1Char('\n'));
        // The room and the date share one paragraph, three spaces apart.
        QVERIFY2(text.contains(QStringLiteral("Restaurant   Sonntag, 1. März 2026 (08:00 - 12:00 Uhr)")), qPrintable(text));
        // The business name comes from the settings row of the fixture database.
        QVERIFY2(text.contains(QLatin1String("Hotel Adler")), qPrintable(text));
        // This character marks the template's placeholder text, so it must be gone once every
        // bookmark is filled.
        QVERIFY2(!text.contains(QChar(0xAB)), "a placeholder stayed");
        // The list's switch stays, only its text was never read.
        QVERIFY(xml.select_node("//w:bookmarkStart[@w:name='List']"));
    }

    void withoutTheListBookmark()
    {
        fixture::TemplateParts t;
        // Each bookmark holds "kept", but no bookmark is named List. The table gets a header row
        // "Kopf" and one empty row.
        t.body = fixture::Bookmarked(QStringLiteral("Room"), QStringLiteral("kept"), 1)
                 + fixture::Bookmarked(QStringLiteral("DateTime"), QStringLiteral("kept"), 2)
                 + fixture::Bookmarked(QStringLiteral("Company_1_settings"), QStringLiteral("kept"), 3)
                 + QStringLiteral("<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>Kopf</w:t></w:r></w:p></w:tc></w:tr>"
                                  "<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>");
        // The template is written under the German list's name in a program folder of the fixture;
        // an empty path means the writing failed.
        QVERIFY(!m_setup->ProgramFolderWith(QStringLiteral("Reservation_List_Deutsch.dotx"), t).isEmpty());
        PrintReservationList(Hours(8), Hours(12), false, true, {QStringLiteral("Saal"), QStringLiteral("Heute")});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        // The three bookmarks get the captions and the business name, and the body's trailing
        // empty paragraph remains.
        QCOMPARE(listfixture::BodyParagraphs(xml), (QStringList{"Saal", "Heute", "Hotel Adler", ""}));
        // With no List bookmark the table is left as it was: no rows added and no total.
        QCOMPARE(PrintedRows(), (QStringList{"Kopf", ""}));
    }

    void listThatCantBeRead()
    {
        // Without the saved query the list is empty: the total row, 0.
        QVERIFY(m_setup->Run("DROP VIEW qry_ReservationsAll;"));
        DialogSeam seam;
        PrintReservationList(Hours(8), Hours(12), false, true, {});
        QCOMPARE(seam.Asked().size(), 0);
        // Only the header and a total of 0 are left, and no dialog was raised.
        QCOMPARE(PrintedRows(), (QStringList{"Datum|Kunde|Personen|Objekte|Status|Gästeinformation", "Total||0|||"}));
    }

    void printedWhenNotShown()
    {
        PrintReservationList(Hours(8), Hours(12), false, false, {});
        // With show set to false, the processor is told to print instead of show.
        QCOMPARE(m_setup->processor->calls, (QStringList{"available", "print"}));
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("header");
        // The header row differs by language, while both shipped templates must share the layout
        // checked below.
        QTest::newRow("German") << "Deutsch" << "Datum|Kunde|Personen|Objekte|Status|Gästeinformation";
        QTest::newRow("English") << "English" << "Date|Customer|Persons|Objects|Status|Guest information";
    }

    void shippedTemplates()
    {
        QFETCH(QString, language);
        QFETCH(QString, header);
        const Package p = Package::Read(
            ProgramPath(QStringLiteral("\\Templates\\Reservation_List_") + language + QStringLiteral(".dotx")));
        // The main part must carry the content type of a template, not of a document.
        QCOMPARE(fixture::OverrideType(p, QStringLiteral("word/document.xml")), fixture::TemplateMain);
        QVERIFY(fixture::MalformedParts(p).isEmpty());
        auto doc = Document::FromPackage(p);
        QStringList fixed;
        auto settings = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Settings"));
        // Bookmarks are counted from 1. Any name that is not a field bookmark is collected as a
        // fixed one, and every field bookmark must name an existing column of the settings row.
        for (int i = 1; i <= doc->BookmarkCount(); ++i) {
            const QString name = doc->BookmarkName(i);
            const std::optional<FieldBookmark> b = ParseFieldBookmark(name);
            if (!b)
                fixed << name;
            else
                QVERIFY2(b->kind == QLatin1String("settings") && settings->FieldIndex(b->field) >= 0, qPrintable(name));
        }
        // Exactly three fixed bookmarks exist, in the order the document lists them.
        QCOMPARE(fixed, (QStringList{"DateTime", "List", "Room"}));
        QCOMPARE(doc->TableCount(), 1);
        // The only table has the header row plus one empty row of six cells, which the list
        // presumably repeats for each reservation.
        QCOMPARE(doc->Table(1).RowCount(), 2);
        QCOMPARE(doc->Table(1).CellCount(1), 6);
        QCOMPARE(doc->Table(1).CellCount(2), 6);
        pugi::xml_document xml;
        QVERIFY(fixture::Parse(xml, p.Part(QStringLiteral("word/document.xml"))));
        // The cells of the second row are all empty, which gives five separators.
        QCOMPARE(fixture::TableRows(fixture::BodyTables(xml).front()), (QStringList{header, "|||||"}));
    }

    void listPicture()
    {
        G().CurrentVenueID = 0;
        // The window runs from 07:00 to midnight in all venues; the "to" value of 0 is ignored
        // because toIs24 is set.
        PrintReservationList(Hours(7), Hours(0), true, true,
                             {QStringLiteral("Alle Räume"), QStringLiteral("Sonntag, 1. März 2026 (07:00 - 24:00 Uhr)")});
        // The list is made before the skip, so the printing code runs even where the page cannot
        // be drawn.
        if (!fixture::CanDrawPages())
            QSKIP("soffice and pdftoppm are not installed");
        QString why;
        // The shown document is checked against the picture under that name, and "why" receives
        // the reason for any failure.
        QVERIFY2(listfixture::KeepWithPicture(m_setup->processor->shown, QStringLiteral("reservation_list_Deutsch"), &why),
                 qPrintable(why));
    }
};

QTEST_MAIN(PeriodListTest)
#include "test_periodlist.moc"
