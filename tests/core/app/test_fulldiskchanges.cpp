// Every delete and cancel the user can give, refused: on a disk of the
// database with no room left, or while another workstation holds the file
// alone (its lock taken as the question waits). Nothing is deleted or
// cancelled, the row stays in the database and in its list, and the one
// message after the question says so: on the full disk in the delete's or
// the cancel's own words (never the save's, which speaks of input kept in
// the window), with what to do; under the lock that another workstation is
// busy. Nothing is read again after it: the list and the editor keep the
// row they showed. With room made, or the lock gone, the same command goes
// through.

#include "core/lib/schemafixture.h"
#include "editors/editorfixture.h"
#include "platform/base/smalldisk.h"
#include "reservations/commandfixture.h"

#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "editors/customers.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <optional>

using namespace vlt;

namespace {

const double kDay = MakeSerial(2026, 3, 2);   // a Monday

using fixture::Shown;

// Rows of every list that deletes (those editors::ListDelete names): a
// group, a user, a customer, a venue with an object, a closed day; a
// reservation of its own, and a weekly series (head 10) with the occurrence
// 11 and the cancelled occurrence 12.
void Populate()
{
    using fixture::Exec;
    for (const char *table : {"tbl_ResvObjects", "tbl_Reservations", "tbl_Groups", "tbl_Clients", "tbl_VenueObjects",
                              "tbl_Venues", "tbl_ClosedDays"})
        Exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
    Exec(QStringLiteral("DELETE FROM tbl_Users WHERE UserID=3"));
    Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (2, 'Stammgäste')"));
    Exec(QStringLiteral("INSERT INTO tbl_Users (UserID, SalutationFX, LastName, FirstName, Login, Password, "
                        "UserTypeFX) VALUES (3, 1, 'Keller', 'Marco', 'marco', '@MARCO@', 2)"));
    Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName) VALUES "
                        "(6, 2, 'Berg', 'Anna')"));
    Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (4, 'Saal', 1, 10)"));
    Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, "
                        "Sort) VALUES (1, 4, 'Tisch 1', 1, 4, 10), (9, 4, 'Tisch 2', 1, 4, 20)"));
    Exec(QStringLiteral("INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) VALUES "
                        "(8, 'Neujahr', 46023, 1)"));
    using commands::At;
    using commands::Resv;
    commands::Add(Resv{3, {1}, At(kDay, 12), At(kDay, 14), QStringLiteral("Lena Brandt"), 6});
    Resv head{10, {9}, At(kDay + 7, 18), At(kDay + 7, 20), QStringLiteral("Serie Kurs"), 12};
    head.recurrency = 3;
    commands::Add(head);
    for (int k = 1; k <= 2; ++k) {
        Resv occurrence{10 + k, {9}, At(kDay + 7 + 7 * k, 18), At(kDay + 7 + 7 * k, 20), QStringLiteral("Serie Kurs"),
                        12};
        occurrence.parent = 10;
        occurrence.active = k == 1;
        if (k == 2)
            occurrence.state = CancelledStateText();
        commands::Add(occurrence);
    }
}

// One delete or cancel: the list that shows the row, the command, how its
// questions are answered, and the row as the database holds it ("" gone).
struct Path
{
    int what = 0;    // the words of the refusal: 1732 a delete, 1733 a cancel
    int id = 0;
    std::function<kv_List *()> show;
    std::function<void()> command;
    std::function<void(DialogSeam &)> answer;
    std::function<QString()> stored;
    // An editor's: shows the row in its fields, and what they show.
    std::function<void()> record;
    std::function<QString()> recordShown;
};

using editors::Point;

QString Row(const QString &sql)
{
    return fixture::RowTexts(sql).join(QLatin1Char(' '));
}

// Yes to the one question a delete asks.
void Yes(DialogSeam &dialogs)
{
    dialogs.Queue(DialogAnswer::OK);
}

// A list's delete of its row: stored as its key.
Path RecordList(const editors::ListCase &c)
{
    return {1732, c.id, c.show, c.remove, Yes, [table = c.table, key = c.keyField, id = c.id] {
                return Row(QStringLiteral("SELECT %1 FROM %2 WHERE %1=%3").arg(key, table).arg(id));
            }, {}, {}};
}

// The same, in an editor that shows the row in its fields: its key and name.
template<class Form>
Path EditorRecord(Path path, std::function<void(Form &)> record, std::function<int(Form &)> key,
                  forms::TextBox *Form::*name)
{
    path.record = [record] { record(forms::Get<Form>()); };
    path.recordShown = [key, name] {
        auto &f = forms::Get<Form>();
        return QString::number(key(f)) + QLatin1Char('|') + (f.*name)->Text();
    };
    return path;
}

// The reservation list of the day of the row, from 12:00 to 21:00.
kv_List *ListedDay(double day)
{
    auto &page = forms::Get<frm_Reservations>();
    G().CurrentVenueID = 4;
    G().CurrentVenueText = QStringLiteral("Saal");
    G().SelectedDate = day;
    double from = 12.0, to = 21.0;
    page.ShowTimeBar(from, to);
    page.SetTimeFilter();
    return page.kvl_Reservations;
}

// The series' rows as "<id>:<Active>".
QString SeriesStored()
{
    return Row(QStringLiteral("SELECT ReservationID || ':' || Active FROM tbl_Reservations WHERE ReservationID "
                              "IN (10, 11, 12) ORDER BY ReservationID"));
}

Path ReservationList(int what, int id, double day, std::function<void(DialogSeam &)> answer)
{
    return {what, id, [day] { return ListedDay(day); }, [] { forms::Get<frm_Reservations>().btn_Delete->PerformClick(); },
            std::move(answer), id == 3 ? std::function<QString()>([] {
                return Row(QStringLiteral("SELECT ReservationID FROM tbl_Reservations WHERE ReservationID=3"));
            })
                                       : std::function<QString()>(SeriesStored), {}, {}};
}

Path PathOf(const QString &name)
{
    if (name == QLatin1String("reservation list: a reservation"))
        return ReservationList(1732, 3, kDay, Yes);
    if (name == QLatin1String("reservation list: a series from its head"))
        return ReservationList(1732, 10, kDay + 7, Yes);
    if (name == QLatin1String("reservation list: the whole series from an occurrence"))
        return ReservationList(1732, 11, kDay + 14, [](DialogSeam &d) { d.QueueClick(QStringLiteral("btn_SelectSerie")); });
    if (name == QLatin1String("reservation list: cancel an occurrence"))
        return ReservationList(1733, 11, kDay + 14,
                               [](DialogSeam &d) { d.QueueClick(QStringLiteral("btn_SelectElement")); });
    if (name == QLatin1String("reservation list: the series of a cancelled occurrence"))
        return ReservationList(1732, 12, kDay + 21, Yes);
    // The lists' own: in an editor, the row shown in its fields too.
    const editors::ListCase list = editors::ListDelete(name == QLatin1String("customer groups") ? QStringLiteral("groups")
                                                                                                  : name);
    const int id = list.id;
    const auto currentID = [](EditorForm &f) { return f.CurrentID(); };
    if (name == QLatin1String("customers"))
        return RecordList(list);
    if (name == QLatin1String("customer groups"))
        return EditorRecord<frm_EditorGroups>(RecordList(list), [id](frm_EditorGroups &f) { f.ShowID(id); }, currentID,
                                              &frm_EditorGroups::tbx_GroupName);
    if (name == QLatin1String("users"))
        return EditorRecord<frm_EditorUser>(RecordList(list), [id](frm_EditorUser &f) { f.ShowID(id); }, currentID,
                                            &frm_EditorUser::tbx_LastName);
    if (name == QLatin1String("closed days"))
        return EditorRecord<frm_EditorOpenHours>(RecordList(list), [id](frm_EditorOpenHours &f) { f.ShowClosedDayID(id); },
                                                 currentID, &frm_EditorOpenHours::tbx_DayName);
    if (name == QLatin1String("venues"))
        return EditorRecord<frm_EditorVenues>(RecordList(list), [id](frm_EditorVenues &f) { f.ShowVenueID(id); },
                                              [](frm_EditorVenues &f) { return f.EditVenueID(); },
                                              &frm_EditorVenues::tbx_VenueText);
    // objects
    return EditorRecord<frm_EditorVenues>(RecordList(list), [id](frm_EditorVenues &f) { f.ShowVenueObjectID(id); },
                                          [](frm_EditorVenues &f) { return f.EditObjectID(); },
                                          &frm_EditorVenues::tbx_ObjectText);
}

} // namespace

class TestFullDiskChanges : public QObject
{
    Q_OBJECT

    const bool m_ownMounts;
    QTemporaryDir m_dir;
    QString m_folder;

    bool Full() { return fixture::ResizeSmallDisk(m_folder, fixture::SmallDiskUsed(m_folder)); }
    bool Room() { return fixture::ResizeSmallDisk(m_folder, 64 << 20); }

public:
    explicit TestFullDiskChanges(bool ownMounts) : m_ownMounts(ownMounts) {}

private slots:
    void initTestCase()
    {
        if (!m_ownMounts)
            QSKIP("The system lets this test have no disk of its own.");
        QVERIFY(editors::SetUpProgram());
        VLocale::Pin(QStringLiteral("de_DE"));
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("vorlanta.ini"));
        G().UseUserManagement = false;
        G().TimeGridHours = 0.5;
        G().DefaultDurationHours = 1.0;
        m_folder = m_dir.filePath(QStringLiteral("Data"));
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(fixture::MountSmallDisk(m_folder, 16 << 20));
        const QString path = m_folder + QStringLiteral("/data.mdb");
        QVERIFY(fixture::MakeDatabase(path));
        fixture::UseDatabase(path);
        forms::Get<frm_Reservations>().show();
    }

    void cleanupTestCase()
    {
        if (!m_ownMounts)
            return;
        forms::Unload<frm_EditorGroups>();
        forms::Unload<frm_EditorUser>();
        forms::Unload<frm_EditorOpenHours>();
        forms::Unload<frm_EditorVenues>();
        forms::Unload<frm_Customers>();
        forms::Unload<frm_EditorReservation>();
        forms::Unload<frm_Reservations>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture::CloseDatabase();
        fixture::UnmountSmallDisk(m_folder);
    }

    void init() { Populate(); }
    // The next row's lists read the rows anew.
    void cleanup()
    {
        forms::Unload<frm_EditorGroups>();
        forms::Unload<frm_EditorUser>();
        forms::Unload<frm_EditorOpenHours>();
        forms::Unload<frm_EditorVenues>();
        forms::Unload<frm_Customers>();
    }

    void refused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("locked");   // else the disk is full
        for (const char *path :
             {"reservation list: a reservation", "reservation list: a series from its head",
              "reservation list: the whole series from an occurrence", "reservation list: cancel an occurrence",
              "reservation list: the series of a cancelled occurrence", "customers", "customer groups", "users",
              "closed days", "venues", "objects"}) {
            QTest::addRow("%s, on a full disk", path) << QString::fromLatin1(path) << false;
            QTest::addRow("%s, under another workstation's lock", path) << QString::fromLatin1(path) << true;
        }
    }

    void refused()
    {
        QFETCH(QString, path);
        QFETCH(bool, locked);
        const Path p = PathOf(path);
        kv_List *list = p.show();
        QVERIFY(list->GetRowPos(Variant(p.id)) > 0);
        const QString before = p.stored();
        QVERIFY(!before.isEmpty());

        DialogSeam dialogs;
        p.answer(dialogs);
        QVERIFY(locked || Full());
        auto room = qScopeGuard([this] { Room(); });
        list = p.show();
        if (p.record)
            p.record();
        Point(list, p.id);
        const QString onShow = p.recordShown ? p.recordShown() : QString();
        // The lock taken as the question waits; the statements run from the
        // refusal's message on.
        std::optional<fixture::OtherWorkstation> other;
        const fixture::LockCounter statements(G().DbConnection);
        qsizetype told = -1;
        const forms::ModalHandler seam = forms::SetModalHandler(nullptr);
        forms::SetModalHandler([&, seam](forms::Form &form) {
            if (locked && !other)
                other.emplace(m_folder + QStringLiteral("/data.mdb"), true);
            if (dialogs.Asked().size() == 1)
                told = statements.Statements().size();
            seam(form);
        });
        db::ActionDeadline::SetBound(300);
        p.command();
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        forms::SetModalHandler(seam);
        QCOMPARE(other.has_value(), locked);
        other.reset();
        QVERIFY(Room());
        room.dismiss();

        // The question, then the one message: the disk is full, nothing was
        // deleted (or cancelled), what to do; or another workstation is
        // busy. The database's words last.
        QCOMPARE(dialogs.Asked().size(), 2);
        const DialogRequest &message = dialogs.Asked().last();
        if (locked) {
            QCOMPARE(message.title, GetText(1203).toUpper());
            QVERIFY2(message.message.startsWith(Shown(1430) + QStringLiteral("\n\n")), qPrintable(message.message));
            QVERIFY2(message.message.endsWith(GetText(1166, QStringLiteral("database is locked"))),
                     qPrintable(message.message));
        } else {
            QCOMPARE(message.title, GetText(1660).toUpper());
            const QString own = Shown(p.what);
            QVERIFY2(message.message.startsWith(own + QStringLiteral("\n\n")), qPrintable(message.message));
            QVERIFY2(message.message.endsWith(GetText(1166, QStringLiteral("database or disk is full"))),
                     qPrintable(message.message));
            // Not the save's words: there is no input to keep.
            for (const QString &paragraph : Shown(1730).split(QStringLiteral("\n\n")))
                QVERIFY2(!message.message.contains(paragraph), qPrintable(message.message));
        }
        // Nothing read after it: the list and the editor show what they did.
        QVERIFY(told >= 0);
        QVERIFY2(statements.Statements().mid(told).isEmpty(),
                 qPrintable(statements.Statements().mid(told).join(QLatin1Char('\n'))));
        QVERIFY(!list->ReadFailed());
        if (p.recordShown)
            QCOMPARE(p.recordShown(), onShow);
        // The row stays, as it was, and its list still shows it.
        QCOMPARE(p.stored(), before);
        QVERIFY(p.show()->GetRowPos(Variant(p.id)) > 0);

        // With room made, or the lock gone, the same command goes through,
        // without a word.
        DialogSeam again;
        p.answer(again);
        list = p.show();
        Point(list, p.id);
        p.command();
        QCOMPARE(again.Asked().size(), 1);
        QVERIFY(p.stored() != before);
    }
};

int main(int argc, char *argv[])
{
    // While the process has one thread.
    const bool ownMounts = fixture::EnterOwnMounts();
    QApplication app(argc, argv);
    TestFullDiskChanges test(ownMounts);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_fulldiskchanges.moc"
