// Delete pressed on a row of a list, in the running program on a private X
// server, with real mouse and key input (XTEST) and the program's own
// question and message windows with their own loops (no answering seam):
// the row clicked, Delete pressed, the question answered by Return. The
// list's key handler asks, deletes the row and reads the list again while
// its own key event is still being handled; the test runs with
// MALLOC_PERTURB_ set (and in scripts/sanitize.sh), so that a use of what
// the messages' loops freed shows. Without a lock the row goes and the
// list no longer shows it; with another workstation's lock taken while the
// question waits, the delete is refused and told, and the row stays listed;
// with the lock taken right after the delete's commit, the row is gone and
// the read after it is told. After the lock, Delete on the same list works.
#include "lockedreads.h"
#include "programstart.h"
#include "xprogram.h"

#include "core/ui/cover.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vlt;
using namespace vlt::lockedreads;
using namespace xprogram;

namespace {

constexpr int kReservation = 90;

// A list that deletes on Delete: its row stored anew, the window with the
// list shown, the list, and where the row lies.
struct Listed
{
    QString insert;
    std::function<QWidget *()> open;
    std::function<kv_List *()> list;
    QString table, keyField;
    int id = 0;
    // Whether the window closes when the read after the delete's commit is
    // stopped: an editor of one set of fields holds nothing more to keep.
    bool closesUnread = false;
    // A page's list tells a stopped read in its own place, not by a message.
    bool toldInPlace = false;
};

template<class F>
Listed SettingsList(int menu, kv_List *F::*list, const char *table, const char *key, int id, const QString &insert)
{
    Listed l;
    l.insert = insert;
    l.open = [menu] {
        Act([menu] { OpenSettingsEditor(menu); });
        return static_cast<QWidget *>(forms::Loaded<F>());
    };
    l.list = [list] { return forms::Get<F>().*list; };
    l.table = QLatin1String(table);
    l.keyField = QLatin1String(key);
    l.id = id;
    return l;
}

Listed ListOf(const QString &name)
{
    if (name == QLatin1String("customer groups")) {
        Listed l = SettingsList<frm_EditorGroups>(3, &frm_EditorGroups::List, "tbl_Groups", "GroupID", 9,
                                                  QStringLiteral("INSERT OR REPLACE INTO tbl_Groups (GroupID, GroupName) "
                                                                 "VALUES (9, 'Weg')"));
        l.closesUnread = true;
        return l;
    }
    if (name == QLatin1String("users")) {
        Listed l = SettingsList<frm_EditorUser>(2, &frm_EditorUser::List, "tbl_Users", "UserID", 9,
                                                QStringLiteral("INSERT OR REPLACE INTO tbl_Users (UserID, LastName, "
                                                               "FirstName, Login, UserTypeFX, Password) VALUES (9, "
                                                               "'Weg', 'Willi', 'weg', 2, 'x')"));
        l.closesUnread = true;
        return l;
    }
    if (name == QLatin1String("venues")) {
        Listed l = SettingsList<frm_EditorVenues>(1, &frm_EditorVenues::kvl_Venues, "tbl_Venues", "VenueID", 7,
                                                  QStringLiteral("INSERT OR REPLACE INTO tbl_Venues (VenueID, "
                                                                 "VenueText, Active, Sort) VALUES (7, 'Terrasse', 1, 70)"));
        // The venue's objects go with it: nothing of the editor is left.
        l.closesUnread = true;
        return l;
    }
    if (name == QLatin1String("objects of a venue")) {
        Listed l = SettingsList<frm_EditorVenues>(1, &frm_EditorVenues::kvl_Objects, "tbl_VenueObjects",
                                                  "VenueObjectID", 70,
                                                  QStringLiteral("INSERT OR REPLACE INTO tbl_VenueObjects (VenueObjectID, "
                                                                 "VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) "
                                                                 "VALUES (70, 1, 'Tisch 70', 1, 2, 70)"));
        const auto open = l.open;
        l.open = [open] {
            QWidget *editor = open();
            Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(1); });
            return editor;
        };
        return l;
    }
    if (name == QLatin1String("closed days"))
        return SettingsList<frm_EditorOpenHours>(4, &frm_EditorOpenHours::kvl_ClosedDays, "tbl_ClosedDays",
                                                 "ClosedDayID", 5,
                                                 QStringLiteral("INSERT OR REPLACE INTO tbl_ClosedDays (ClosedDayID, "
                                                                "DayName, ClosedDate, Yearly) VALUES (5, 'Inventur', %1, 0)")
                                                     .arg(Sql(kDay + 30)));
    Listed l;
    if (name == QLatin1String("customers")) {
        l.insert = QStringLiteral("INSERT OR REPLACE INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName) "
                                  "VALUES (7, 1, 'Brunner', 'Ida')");
        l.open = [] {
            Act([] { forms::Get<frm_Main>().ShowMainTab(3); });
            Act([] { forms::Get<frm_Customers>().SetFilter(QString()); });
            return forms::MainWindow();
        };
        l.list = [] { return forms::Get<frm_Customers>().kvl_Customers; };
        l.toldInPlace = true;
        l.table = QStringLiteral("tbl_Clients");
        l.keyField = QStringLiteral("ClientID");
        l.id = 7;
        return l;
    }
    // The reservation list, its window over the reservation's evening.
    l.open = [] {
        ResetReservation(kReservation);
        Act([] { forms::Get<frm_Main>().ShowMainTab(2); });
        Act([] { ListPointingAt(kDay, 17 / 24.0, 21 / 24.0, kReservation); });
        return forms::MainWindow();
    };
    l.list = [] { return forms::Get<frm_Reservations>().kvl_Reservations; };
    l.toldInPlace = true;
    l.table = QStringLiteral("tbl_Reservations");
    l.keyField = QStringLiteral("ReservationID");
    l.id = kReservation;
    return l;
}

int StoredRows(const Listed &l)
{
    return FirstField(QStringLiteral("SELECT Count(*) FROM %1 WHERE %2=%3").arg(l.table, l.keyField).arg(l.id)).toInt();
}

} // namespace

class ListDeleteTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Messages> m_messages;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // The row clicked with the mouse, so that the list has the keyboard and
    // points at it, then Delete pressed; whatever the key brings is closed
    // by Return. The window stays open for the next press: true while it
    // does.
    bool PressDelete(const Listed &l, QWidget *window)
    {
        // A page change's cover, over the main window for its fade, would
        // take the click.
        if (!QTest::qWaitFor([] { return !CoverActive; }, kWaitMs) || !Activate(window))
            return false;
        kv_List *list = l.list();
        list->EnsureVisible(Variant(l.id));
        const int y = RowY(list, l.id);
        if (y < 0) {
            qWarning("the row %d is not shown", l.id);
            return false;
        }
        ClickAt(list, QPoint(list->width() / 3, y));
        if (!QTest::qWaitFor([&] { return list->hasFocus() && list->CursorID().toInteger() == l.id; }, kWaitMs)) {
            qWarning("the click did not reach the row: the keyboard in %s, the cursor on %lld",
                     Named(QApplication::focusWidget()), list->CursorID().toInteger());
            return false;
        }
        Flush();
        return Tap(kDelete);
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartProgram(m_dir.path(), m_messages);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        AddCommonRows();
        G().SelectedDate = kDay;
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase() { EndProgram(m_messages); }
    void cleanup()
    {
        m_messages->onShown = nullptr;
        CloseSettingsEditors();
        Flush();
    }

    // Each list that deletes on Delete, without a lock, with another
    // workstation's lock taken while the question waits, and with one
    // taken right after the delete's commit.
    void deleteKey_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("lock");
        for (const char *list :
             {"customers", "reservations", "customer groups", "users", "venues", "objects of a venue", "closed days"})
            for (const char *lock : {"none", "while the question waits", "after the commit"})
                QTest::addRow("%s, lock %s", list, lock) << QString::fromLatin1(list) << QString::fromLatin1(lock);
    }
    void deleteKey()
    {
        QFETCH(QString, list);
        QFETCH(QString, lock);
        const Listed l = ListOf(list);
        if (!l.insert.isEmpty())
            G().DbConnection->Execute(l.insert);
        QWidget *window = l.open();
        QVERIFY(window && window->isVisible());
        QVERIFY(l.list()->GetRowPos(Variant(l.id)) > 0);
        const QPointer<QWidget> shownWindow(window);

        const int shown = m_messages->shown();
        {
            std::optional<fixture::OtherWorkstation> whileAsked;
            std::optional<OtherAfter> afterCommit;
            if (lock == QLatin1String("while the question waits"))
                m_messages->onShown = [&] {
                    if (!whileAsked)
                        whileAsked.emplace(DbFile(), true);
                };
            else if (lock == QLatin1String("after the commit"))
                afterCommit.emplace(DbFile(), OtherAfter::Commit);
            QVERIFY(PressDelete(l, window));
            // The question, and with a lock what it stopped.
            const bool inPlace = l.toldInPlace && afterCommit;
            const int expected = lock == QLatin1String("none") || inPlace ? 1 : 2;
            QVERIFY2(QTest::qWaitFor([&] { return m_messages->shown() >= shown + expected && m_messages->Settled(); },
                                     kWaitMs),
                     qPrintable(m_messages->ToldSince(shown)));
            Flush();
            m_messages->onShown = nullptr;
            if (afterCommit)
                QVERIFY2(afterCommit->Failed().isEmpty() && afterCommit->Taken(), qPrintable(afterCommit->Failed()));
        }
        Flush();
        QVERIFY2(m_messages->faults.isEmpty(), qPrintable(m_messages->faults.join(QLatin1Char('\n'))));
        const QString told = m_messages->ToldSince(shown);
        const QString busy = GetText(1203).toUpper();
        if (lock == QLatin1String("after the commit") && l.toldInPlace) {
            // The question alone; the list tells that it could not read,
            // and F5 after the lock reads it without the row.
            QVERIFY2(m_messages->shown() == shown + 1, qPrintable(told));
            QCOMPARE(StoredRows(l), 0);
            kv_List *rows = l.list();
            QVERIFY(rows->ReadFailed());
            QVERIFY(Activate(window));
            rows->setFocus(Qt::OtherFocusReason);
            QVERIFY(QTest::qWaitFor([rows] { return rows->hasFocus(); }, kWaitMs));
            QVERIFY(Tap(kF5));
            QVERIFY(QTest::qWaitFor([rows] { return !rows->ReadFailed(); }, kWaitMs));
            QVERIFY(rows->GetRowPos(Variant(l.id)) <= 0);
            QCOMPARE(m_messages->shown(), shown + 1);
            return;
        }
        if (lock == QLatin1String("none")) {
            QVERIFY2(m_messages->shown() == shown + 1, qPrintable(told));
            QVERIFY2(!m_messages->told.last().startsWith(busy), qPrintable(told));
            QCOMPARE(StoredRows(l), 0);
            QVERIFY(shownWindow && shownWindow->isVisible());
            QVERIFY(l.list()->GetRowPos(Variant(l.id)) <= 0);
            return;
        }
        // One question, then one message of the other workstation's lock.
        QVERIFY2(m_messages->shown() == shown + 2, qPrintable(told));
        QVERIFY2(!m_messages->told.at(shown).startsWith(busy) && m_messages->told.last().startsWith(busy),
                 qPrintable(told));
        if (lock == QLatin1String("after the commit")) {
            QCOMPARE(StoredRows(l), 0);
            QCOMPARE(bool(shownWindow && shownWindow->isVisible()), !l.closesUnread);
            return;
        }
        // Refused: the row stays, listed, and Delete works after the lock.
        QCOMPARE(StoredRows(l), 1);
        QVERIFY(shownWindow && shownWindow->isVisible());
        QVERIFY(l.list()->GetRowPos(Variant(l.id)) > 0);
        QVERIFY(PressDelete(l, window));
        QVERIFY2(QTest::qWaitFor([&] { return m_messages->shown() == shown + 3 && m_messages->Settled(); }, kWaitMs),
                 qPrintable(m_messages->ToldSince(shown)));
        Flush();
        QCOMPARE(StoredRows(l), 0);
        QVERIFY(l.list()->GetRowPos(Variant(l.id)) <= 0);
    }
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return RunProgramOnPrivateXServer<ListDeleteTest>(argc, argv);
}

#include "test_listdelete_x11.moc"
