// The day-by-day list on a fixture database: the week and month periods, one
// table per day with reservations (the first in the template's own table, the
// others on new pages under their headings), the reservation from the
// evening before, a reservation over several days, the bounds at midnight, a
// venue, an empty period, a template without "List", and the picture of the
// list's first page.

#include "listfixture.h"

#include "core/ui/dialogs_seam.h"
#include "output/documents/daylist.h"

#include <QTest>

using namespace vlt;
using namespace vlt::docs;
using listfixture::At;

namespace {

std::vector<listfixture::Reservation> Reservations()
{
    using R = listfixture::Reservation;
    return {
             // Reaches into February from the evening before.
             R{1, "Januar", At(2026, 1, 31, 23), At(2026, 2, 1, 1), 2, {11}},
             // Reaches into the week from the evening before.
             R{2, "Abend", At(2026, 2, 22, 22), At(2026, 2, 23, 2), 1, {11}},
             // Ends exactly as the week begins.
             R{3, "Mitternacht", At(2026, 2, 22, 20), At(2026, 2, 23), 9, {11}},
             R{4, "Huber", At(2026, 2, 24, 18), At(2026, 2, 24, 20), 2, {21}},
             R{5, "Berg", At(2026, 2, 24, 12), At(2026, 2, 24, 14), 4, {21}},
             // Over three days: listed once, on its first.
             R{6, "Mehrtag", At(2026, 2, 26, 10), At(2026, 2, 28, 10), 10, {21}},
             R{7, "Sonntag", At(2026, 3, 1, 19), At(2026, 3, 1, 21), std::nullopt, {21}},
             // Begins exactly as the week ends.
             R{8, "Montag", At(2026, 3, 2), At(2026, 3, 2, 1), 3, {11}},
    };
}

// The body as the reader meets it: "Tabelle: <rows>" for each table, the
// text of each heading with a page break before it.
QStringList Outline(const pugi::xml_document &xml)
{
    QStringList outline;
    for (pugi::xml_node n : xml.document_element().child("w:body").children()) {
        if (fixture::IsElement(n, "w:tbl"))
            outline << QStringLiteral("table: ") + fixture::TableRows(n).join(QStringLiteral(" / "));
        else if (fixture::IsElement(n, "w:p") && n.select_node("w:r/w:br[@w:type='page']"))
            outline << QStringLiteral("page: ") + fixture::ParagraphText(n).mid(1);
    }
    return outline;
}

} // namespace

class DayListTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<listfixture::Setup> m_setup;

private slots:
    void init()
    {
        m_setup = listfixture::Start(Reservations());
        QVERIFY(m_setup->IsOpen());
    }

    void cleanup()
    {
        m_setup.reset();
        QVERIFY(listfixture::HourglassGone());
    }

    void periods_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("end");
        QTest::newRow("a Sunday: from the Monday six days before")
            << At(2026, 3, 1, 15, 30) << 7 << At(2026, 2, 23) << At(2026, 3, 2);
        QTest::newRow("a Monday: its own week") << At(2026, 2, 23) << 7 << At(2026, 2, 23) << At(2026, 3, 2);
        QTest::newRow("a week across the year's end") << At(2026, 12, 31) << 7 << At(2026, 12, 28) << At(2027, 1, 4);
        QTest::newRow("the 31st: its month") << At(2026, 1, 31) << 30 << At(2026, 1, 1) << At(2026, 2, 1);
        QTest::newRow("February of 28 days") << At(2026, 2, 14) << 30 << At(2026, 2, 1) << At(2026, 3, 1);
        QTest::newRow("February of 29 days") << At(2024, 2, 29) << 30 << At(2024, 2, 1) << At(2024, 3, 1);
        QTest::newRow("December") << At(2026, 12, 5) << 30 << At(2026, 12, 1) << At(2027, 1, 1);
    }

    void periods()
    {
        QFETCH(double, date);
        QFETCH(int, days);
        QFETCH(double, first);
        QFETCH(double, end);
        const ListPeriod period = DaysPeriod(date, days);
        QCOMPARE(period.first, first);
        QCOMPARE(period.end, end);
    }

    void week()
    {
        // Sunday 1 March 2026: Monday 23 February to Sunday 1 March.
        G().SelectedDate = At(2026, 3, 1);
        DialogSeam seam;
        PrintReservationDays(7, true, {QStringLiteral("Alle Räume"), QStringLiteral("not read")});
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(m_setup->processor->calls, (QStringList{"available", "show"}));
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QString header = QStringLiteral("Datum|Kunde|Personen|Objekte|Status|Gästeinformation");
        QCOMPARE(Outline(xml),
                 (QStringList{
                     "table: " + header + " / 22:00 - 02:00|Abend|1|Tisch 11|Bestätigt| / Total||1|||",
                     "page: Datum:\tDienstag, 24. Februar 2026",
                     "table: " + header + " / 12:00 - 14:00|Berg|4|Tisch 21|Bestätigt| / "
                                          "18:00 - 20:00|Huber|2|Tisch 21|Bestätigt| / Total||6|||",
                     "page: Datum:\tDonnerstag, 26. Februar 2026",
                     "table: " + header + " / 10:00 - 10:00|Mehrtag|10|Tisch 21|Bestätigt| / Total||10|||",
                     "page: Datum:\tSonntag, 1. März 2026",
                     "table: " + header + " / 19:00 - 21:00|Sonntag||Tisch 21|Bestätigt| / Total||0|||",
                 }));
        // The first table stands under the day of its reservations, not the
        // period's first day: here the evening before the week that reaches
        // into it.
        const QStringList texts = listfixture::BodyParagraphs(xml);
        QVERIFY2(texts.join(QLatin1Char('\n')).contains(QStringLiteral("Alle Räume   Sonntag, 22. Februar 2026")),
                 qPrintable(texts.join(QLatin1Char('\n'))));
        // Each heading in 12-point bold, then a 20-point spacer.
        for (pugi::xpath_node h : xml.select_nodes("//w:body/w:p[w:r/w:br[@w:type='page']]")) {
            QCOMPARE(QString::fromUtf8(h.node().select_node("w:r[w:t]/w:rPr/w:sz/@w:val").attribute().value()),
                     QStringLiteral("24"));
            QVERIFY(h.node().select_node("w:r[w:t]/w:rPr/w:b"));
            QCOMPARE(QString::fromUtf8(h.node().next_sibling("w:p").select_node("w:pPr/w:rPr/w:sz/@w:val").attribute().value()),
                     QStringLiteral("40"));
        }
    }

    // A row cancelled before the state text was written on cancelling still
    // says "Bestätigt" in the table: the printout says it is cancelled and
    // counts none of its persons.
    void cancelledBeforeThisVersion()
    {
        SetText(1100, QStringLiteral("Storniert"));
        listfixture::Add({9, "Alt", At(2026, 2, 25, 12), At(2026, 2, 25, 13), 5, {11}});
        fixture::Exec(QStringLiteral("UPDATE tbl_Reservations SET Active=0 WHERE ReservationID=9"));
        G().SelectedDate = At(2026, 3, 1);
        PrintReservationDays(7, true, {QStringLiteral("Alle Räume"), QString()});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        const QString outline = Outline(xml).join(QLatin1Char('\n'));
        QVERIFY2(outline.contains(QStringLiteral("12:00 - 13:00|Alt|5|Tisch 11|Storniert| / Total||0|||")),
                 qPrintable(outline));
    }

    void monthWithADayFromTheMonthBefore()
    {
        G().SelectedDate = At(2026, 2, 14);
        PrintReservationDays(30, true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        QStringList days;
        for (const QString &line : Outline(xml)) {
            if (line.startsWith(QLatin1String("page: ")))
                days << line.mid(6);
            else
                days << line.section(QLatin1String(" / "), 1, 1).section(QLatin1Char('|'), 1, 1);
        }
        // 31 January's reservation opens the first table; 1 March's is not February's.
        QCOMPARE(days, (QStringList{"Januar", "Datum:\tSonntag, 22. Februar 2026", "Mitternacht", "Datum:\tDienstag, 24. Februar 2026",
                                    "Berg", "Datum:\tDonnerstag, 26. Februar 2026", "Mehrtag"}));
        // Headed with the day of its first table's reservation.
        QVERIFY(listfixture::BodyParagraphs(xml).join(QLatin1Char('\n')).contains(QLatin1String("Samstag, 31. Januar 2026")));
    }

    void threeDaysOfAVenue()
    {
        // The terrace has reservations on three days of the week.
        G().SelectedDate = At(2026, 2, 25);
        G().CurrentVenueID = 2;
        PrintReservationDays(7, true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        QCOMPARE(fixture::BodyTables(xml).size(), size_t(3));
        QCOMPARE(xml.select_nodes("//w:br[@w:type='page']").size(), size_t(2));
        for (pugi::xml_node table : fixture::BodyTables(xml))
            QVERIFY(fixture::TableRows(table).last().startsWith(QLatin1String("Total||")));
    }

    void emptyPeriod()
    {
        // A week without reservations: the template's table as it is.
        G().SelectedDate = At(2026, 3, 10);
        PrintReservationDays(7, true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        QCOMPARE(Outline(xml), QStringList{"table: Datum|Kunde|Personen|Objekte|Status|Gästeinformation / |||||"});
        QVERIFY(listfixture::BodyParagraphs(xml).join(QLatin1Char('\n')).contains(QStringLiteral("Montag, 9. März 2026")));
    }

    void withoutTheListBookmark()
    {
        fixture::TemplateParts t;
        t.body = fixture::Bookmarked(QStringLiteral("DateTime"), QStringLiteral("kept"), 1)
                 + QStringLiteral("<w:tbl><w:tblPr/><w:tr><w:tc><w:p><w:r><w:t>Kopf</w:t></w:r></w:p></w:tc></w:tr>"
                                  "<w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl><w:p/>");
        QVERIFY(!m_setup->ProgramFolderWith(QStringLiteral("Reservation_List_Deutsch.dotx"), t).isEmpty());
        G().SelectedDate = At(2026, 3, 1);
        PrintReservationDays(7, true, {});
        pugi::xml_document xml;
        QVERIFY(m_setup->Shown(xml));
        QCOMPARE(Outline(xml), QStringList{"table: Kopf / "});
        QCOMPARE(listfixture::BodyParagraphs(xml).first(), QStringLiteral("Montag, 23. Februar 2026"));
    }

    void listPicture()
    {
        G().SelectedDate = At(2026, 3, 1);
        PrintReservationDays(7, true, {QStringLiteral("Alle Räume"), QString()});
        if (!fixture::CanDrawPages())
            QSKIP("soffice and pdftoppm are not installed");
        QString why;
        QVERIFY2(listfixture::KeepWithPicture(m_setup->processor->shown, QStringLiteral("reservation_days_Deutsch"), &why),
                 qPrintable(why));
    }
};

QTEST_MAIN(DayListTest)
#include "test_daylist.moc"
