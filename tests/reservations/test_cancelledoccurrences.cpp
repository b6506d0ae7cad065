// Cancelled occurrences wherever a reservation shows: two weekly series
// saved as the editor saves them, then an occurrence left active, one
// cancelled from the list, one cancelled and saved again on its own, and one
// cancelled before its series was rebuilt with a new count. Each is looked at
// in the reservation list, on the availability page, in the period list, the
// day-by-day list, the month overview, the sheet and the mail, with the
// persons totals.

#include "commandfixture.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/lookups.h"
#include "core/lib/windowcondition.h"
#include "output/documents/daylist.h"
#include "output/documents/monthoverview.h"
#include "output/documents/periodlist.h"
#include "output/documents/printoutfixture.h"
#include "output/documents/reservationsheet.h"
#include "output/documents/wordprocessor.h"
#include "output/mail/mailhost.h"
#include "output/mail/reservationmail.h"
#include "reservations/availability.h"
#include "reservations/store/reservationsave.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;
using commands::At;
using commands::Exec;

namespace {

// Thursdays: the series run from 3 December 2026, weekly.
const double Dec3 = MakeSerial(2026, 12, 3);
const double Dec10 = Dec3 + 7;
const double Dec17 = Dec3 + 14;
const double Dec24 = Dec3 + 21;

// A mail host that keeps the drafts it shows.
struct KeptMails : mail::MailHost
{
    QStringList html;
    struct Item : mail::MailItem
    {
        KeptMails *host;
        explicit Item(KeptMails *h) : host(h) {}
        void Display() override { host->html.append(HTMLBody); }
    };
    std::unique_ptr<mail::MailItem> CreateItem() override { return std::make_unique<Item>(this); }
};

// The customer of that name, 0 for none yet.
int CustomerID(const QString &last)
{
    auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT ClientID FROM tbl_Clients WHERE LastName=")
                                              + db::SqlText(last));
    return rs->EOF_() ? 0 : int(ToLong(rs->Field(0)));
}

// A weekly series from 3 December as the editor saves it.
int SaveSeries(const QString &objects, int fromHour, int toHour, const QString &last, const QString &first,
               int persons, int repetitions, int headID = 0)
{
    ReservationInput in;
    in.ReservationID = headID;
    in.RepetitionsChanged = headID != 0;
    in.ObjectIDs = objects;
    in.BeginDate = At(Dec3, fromHour);
    in.EndDate = At(Dec3, toHour);
    in.Persons = persons;
    in.State = 1;
    in.StateText = QStringLiteral("Reserviert");
    in.Recurrency = 4;
    in.Repetitions = repetitions;
    in.LastName = last;
    in.ListClient = first + QLatin1Char(' ') + last;
    in.CustomerFields = {{QStringLiteral("LastName"), last}, {QStringLiteral("FirstName"), first}};
    in.CustomerID = CustomerID(last);
    const SaveResult result = SaveReservation(in);
    return result.outcome == SaveOutcome::Saved ? in.ReservationID : 0;
}

// The key of the occurrence (or head) of the series that begins on the day.
int KeyOn(int headID, double day)
{
    auto rs = G().DbConnection->OpenRecordset(
        QStringLiteral("SELECT ReservationID FROM tbl_Reservations WHERE (ReservationID=%1 OR RepParentID=%1) AND "
                       "BeginDate>=%2 AND BeginDate<%3")
            .arg(headID)
            .arg(db::SqlDate(day), db::SqlDate(day + 1)));
    return rs->EOF_() ? 0 : int(ToLong(rs->Field(0)));
}

frm_Reservations &Page()
{
    return forms::Get<frm_Reservations>();
}

void ListWindow(double day, double from, double to)
{
    G().CurrentVenueID = 0;
    G().CurrentVenueText = QStringLiteral("Alle Räume");
    G().SelectedDate = day;
    Page().ShowTimeBar(from, to);
    Page().SetTimeFilter();
}

// Cancels the occurrence through the list: delete, "this occurrence".
void CancelFromList(int id, double day, double from, double to)
{
    commands::ModalScript script;
    ListWindow(day, from, to);
    kv_List &list = *Page().kvl_Reservations;
    list.SetCursorID(Variant(id));
    int first = list.GetRowPos(Variant(id));
    int last = first;
    list.SelectRange(first, last);
    script.Queue(QStringLiteral("btn_SelectElement"));
    Page().btn_Delete->PerformClick();
}

// The rows of every table of the shown document, each "<cells>" joined by "|".
QStringList AllRows(const QByteArray &docx)
{
    pugi::xml_document xml;
    QStringList rows;
    if (!fixture::ParseMain(xml, docx))
        return rows;
    for (pugi::xml_node table : fixture::BodyTables(xml))
        rows << fixture::TableRows(table) << QStringLiteral("--");
    return rows;
}

// The rows of the table that holds the reservation's row: the day table.
QStringList TableWith(const QStringList &rows, const QString &needle)
{
    QStringList table;
    bool found = false;
    for (const QString &row : rows) {
        if (row == QLatin1String("--")) {
            if (found)
                return table;
            table.clear();
            continue;
        }
        table << row;
        found = found || row.contains(needle);
    }
    return found ? table : QStringList();
}

} // namespace

class TestCancelledOccurrences : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<fixture::FakeWordProcessor> m_words;
    std::shared_ptr<KeptMails> m_mails;
    int m_headA = 0;
    int m_headB = 0;

    QByteArray Printed()
    {
        const QByteArray shown = m_words->shown;
        m_words->shown.clear();
        return shown;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        QVERIFY(commands::Prepare(m_dir.filePath(QStringLiteral("data.mdb")),
                                  {2, 30, 66, 70, 109, 111, 112, 115, 116, 117, 118, 155, 157, 158, 205, 1100, 1104},
                                  {1102, 1103}));
        G().LanguageName = QStringLiteral("Deutsch");
        G().CurrentUserName = QStringLiteral("Anna Admin");
        Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)"));
        Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, Persons, Sort) VALUES "
                            "(1, 1, 'Tisch 1', 4, 10), (2, 1, 'Tisch 2', 4, 20)"));
        Exec(QStringLiteral("UPDATE tbl_Settings SET Company='Hotel Adler', City='Luzern' WHERE SettingsID=1"));
        m_words = std::make_shared<fixture::FakeWordProcessor>();
        docs::SetWordProcessor(m_words);
        m_mails = std::make_shared<KeptMails>();
        mail::SetMailHostFactory([this] { return m_mails; });
        Page().show();

        // Series A: Jürgen Müller at table 1, 19:00-21:00, four Thursdays.
        m_headA = SaveSeries(QStringLiteral("1"), 19, 21, QStringLiteral("Müller"), QStringLiteral("Jürgen"), 4, 3);
        QVERIFY(m_headA > 0);
        // 17 December cancelled; 24 December cancelled, then saved on its own.
        CancelFromList(KeyOn(m_headA, Dec17), Dec17, 18.0, 22.0);
        const int dec24 = KeyOn(m_headA, Dec24);
        CancelFromList(dec24, Dec24, 18.0, 22.0);
        ReservationInput alone;
        alone.ReservationID = dec24;
        alone.EditSerie = false;
        alone.RepParentID = m_headA;
        alone.ObjectIDs = QStringLiteral("1");
        alone.BeginDate = At(Dec24, 19);
        alone.EndDate = At(Dec24, 21);
        alone.Persons = 4;
        alone.StateText = QStringLiteral("Reserviert");
        alone.LastName = QStringLiteral("Müller");
        alone.ListClient = QStringLiteral("Jürgen Müller");
        alone.CustomerID = CustomerID(QStringLiteral("Müller"));
        alone.CustomerFields = {{QStringLiteral("LastName"), QStringLiteral("Müller")},
                                {QStringLiteral("FirstName"), QStringLiteral("Jürgen")}};
        QCOMPARE(SaveReservation(alone).outcome, SaveOutcome::Saved);

        // Series B: Anna Berg at table 2, 12:00-14:00, three Thursdays; 10
        // December cancelled, then the count raised to four.
        m_headB = SaveSeries(QStringLiteral("2"), 12, 14, QStringLiteral("Berg"), QStringLiteral("Anna"), 2, 2);
        QVERIFY(m_headB > 0);
        CancelFromList(KeyOn(m_headB, Dec10), Dec10, 11.0, 15.0);
        m_headB = SaveSeries(QStringLiteral("2"), 12, 14, QStringLiteral("Berg"), QStringLiteral("Anna"), 2, 3, m_headB);
        QVERIFY(m_headB > 0);
    }

    void cleanupTestCase()
    {
        docs::SetWordProcessor(nullptr);
        mail::SetMailHostFactory(nullptr);
        forms::Unload<frm_Reservations>();
        forms::Unload<frm_Availability>();
        fixture::CloseDatabase();
    }

    void everywhere_data()
    {
        QTest::addColumn<bool>("seriesA");
        QTest::addColumn<double>("day");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("windowTotal");   // persons of the period list around it
        QTest::addColumn<int>("dayTotal");      // persons of its day's table in the week's list

        // 10 Dec: A active (4), B's rebuilt 10 Dec cancelled (0).
        // 17 Dec: A cancelled (0), B active (2). 24 Dec: A revived (4), B (2).
        QTest::newRow("active") << true << Dec10 << false << 4 << 4;
        QTest::newRow("cancelled") << true << Dec17 << true << 0 << 2;
        QTest::newRow("re-activated") << true << Dec24 << false << 4 << 6;
        QTest::newRow("rebuilt, still cancelled") << false << Dec10 << true << 0 << 4;
    }

    void everywhere()
    {
        QFETCH(bool, seriesA);
        QFETCH(double, day);
        QFETCH(bool, cancelled);
        QFETCH(int, windowTotal);
        QFETCH(int, dayTotal);
        const int head = seriesA ? m_headA : m_headB;
        const int id = KeyOn(head, day);
        QVERIFY(id > 0);
        const double from = seriesA ? 18.0 : 11.0;
        const double to = seriesA ? 22.0 : 15.0;
        const QString client = seriesA ? QStringLiteral("Jürgen Müller") : QStringLiteral("Anna Berg");
        const QString state = cancelled ? QStringLiteral("T1100") : QStringLiteral("Reserviert");
        const QString time = seriesA ? QStringLiteral("19:00") : QStringLiteral("12:00");
        const QString persons = seriesA ? QStringLiteral("4") : QStringLiteral("2");

        // The reservation list: listed, its state reads cancelled, drawn disabled.
        ListWindow(day, from, to);
        kv_List &list = *Page().kvl_Reservations;
        QVERIFY(list.GetRowPos(Variant(id)) > 0);
        QCOMPARE(list.GetFieldValue(Variant(id), QStringLiteral("ListState")).toText(), state);
        QCOMPARE(ToLong(list.GetFieldValue(Variant(id), QStringLiteral("Active"))) == 0, cancelled);

        // The availability page: a cancelled occurrence leaves its table free.
        int found = -1;
        const TimeWindow window{day + from / 24.0, day + to / 24.0};
        QCOMPARE(forms::Get<frm_Availability>().IsObjectOK(seriesA ? 1 : 2, window, found), cancelled);

        // The period list: its row reads cancelled and the total leaves it out.
        const docs::ListCaptions captions{QStringLiteral("Alle Räume"), QStringLiteral("Zeitfenster")};
        docs::PrintReservationList(from / 24.0, to / 24.0, false, true, captions);
        const QStringList period = TableWith(AllRows(Printed()), client);
        QVERIFY2(period.size() == 3, qPrintable(period.join(QLatin1Char('\n'))));
        QVERIFY2(period.at(1).startsWith(time) && period.at(1).contains(QLatin1Char('|') + state + QLatin1Char('|')),
                 qPrintable(period.at(1)));
        QCOMPARE(period.at(2), QStringLiteral("T205||%1|||").arg(windowTotal));

        // The week's day-by-day list: the day's table and its total.
        docs::PrintReservationDays(7, true, captions);
        const QStringList week = TableWith(AllRows(Printed()), client);
        QVERIFY2(!week.isEmpty(), "the day's table holds the reservation");
        bool rowFound = false;
        for (const QString &row : week) {
            if (row.contains(client)) {
                rowFound = true;
                QVERIFY2(row.contains(QLatin1Char('|') + persons + QLatin1Char('|')) && row.contains(state), qPrintable(row));
            }
        }
        QVERIFY(rowFound);
        QCOMPARE(week.last(), QStringLiteral("T205||%1|||").arg(dayTotal));

        // The month overview: the day's box marks the line.
        docs::PrintReservationOverview(true, captions);
        pugi::xml_document overview;
        QVERIFY(fixture::ParseMain(overview, Printed()));
        const QString line = time + QStringLiteral("  ") + client;
        QString box;
        const QString label = QString::number(SplitSerial(day).day) + QStringLiteral(". ");
        for (pugi::xpath_node t : fixture::BodyTables(overview).front().select_nodes("w:tr/w:tc/w:tbl")) {
            const QStringList rows = fixture::TableRows(t.node());
            if (rows.size() >= 2 && rows.first().startsWith(label) && rows.first().contains(QLatin1String("Dez")))
                box = rows.mid(1).join(QLatin1Char('\n'));
        }
        QVERIFY2(box.split(QLatin1Char('\n')).contains(cancelled ? QStringLiteral("T1103 ") + line : line),
                 qPrintable(box));

        // The sheet and the mail of the series name its cancelled dates.
        const QString dates = VLocale::ShortDate(day);
        docs::PrintReservationSheet(head, true);
        pugi::xml_document sheet;
        QVERIFY(fixture::ParseMain(sheet, Printed()));
        QString cancelLine;
        for (pugi::xpath_node p : sheet.select_nodes("//w:p")) {
            const QString text = fixture::ParagraphText(p.node());
            if (text.startsWith(QLatin1String("T1102 ")))
                cancelLine = text;
        }
        QCOMPARE(cancelLine.contains(dates), cancelled);
        m_mails->html.clear();
        mail::MailReservation(head);
        QCOMPARE(m_mails->html.size(), 1);
        const QString mailLine = m_mails->html.first().section(QStringLiteral("T1102 "), 1).section(QLatin1Char('<'), 0, 0);
        QCOMPARE(mailLine.contains(dates), cancelled);
    }

    void cancelledLines()
    {
        // Each series names exactly its own cancelled dates.
        QCOMPARE(GetCancelledText(m_headA).Value(), QStringLiteral("T1102 17.12.2026"));
        QCOMPARE(GetCancelledText(m_headB).Value(), QStringLiteral("T1102 10.12.2026"));
    }
};

QTEST_MAIN(TestCancelledOccurrences)
#include "test_cancelledoccurrences.moc"
