// A drop-down's pick while another workstation holds the database alone, in
// the running program on a private X server, with real mouse and key input
// (XTEST) and the program's own message window with its own loop (no
// answering seam): the list shown, then a click on a row, Down in the open
// list, or Return on a row the list's search reached before the lock; the
// message closed by Return or by a click on its OK. The program lives (the
// test runs with MALLOC_PERTURB_ set, so a use of freed memory shows, and in
// scripts/sanitize.sh), exactly one message comes, the drop-down keeps the
// choice from before, and after the lock the same pick is taken and OK saves
// what the editor shows.
#include "lockedreads.h"
#include "programstart.h"
#include "xprogram.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

using namespace vlt;
using namespace vlt::lockedreads;

namespace {

using namespace xprogram;

constexpr int kReservation = 90;

// ---- the drop-downs ----

QString Stored(const QString &sql)
{
    return FirstField(sql);
}

// One drop-down of an editor: the editor opened on the stored choice, the
// combo, the editor's OK (with what the save needs besides) and the key the
// save stored for the choice.
struct Choice
{
    std::function<forms::Form *()> open;
    std::function<kv_Combo *()> combo;
    std::function<void()> beforeOK;
    std::function<forms::PushButton *()> ok;
    std::function<int()> saved;
    // Stores the last row as the choice before, where the rows begin alike
    // (English salutations): a letter typed reaches only the first of them.
    std::function<void()> lastBefore;
};

forms::Form *OpenTheReservation()
{
    OpenReservation(kReservation);
    return &Editor();
}

int StoredKey(const QString &sql)
{
    return Stored(sql).toInt();
}

Choice ChoiceOf(const QString &name)
{
    Choice c;
    c.beforeOK = [] {};
    if (name.contains(QLatin1String("customer editor"))) {
        c.open = [] {
            Act([] { forms::Get<frm_Customers>().ShowCustomerID(3); });
            return static_cast<forms::Form *>(forms::Loaded<frm_EditorCustomer>());
        };
        c.combo = [] { return forms::Get<frm_EditorCustomer>().drp_Groups; };
        c.ok = [] { return forms::Get<frm_EditorCustomer>().btn_OK; };
        c.saved = [] { return StoredKey(QStringLiteral("SELECT GroupFX FROM tbl_Clients WHERE ClientID=3")); };
        return c;
    }
    c.open = OpenTheReservation;
    c.ok = [] { return Editor().btn_OK; };
    if (name.startsWith(QLatin1String("duration"))) {
        c.combo = [] { return Editor().drp_Duration; };
        c.saved = [] {
            return StoredKey(QStringLiteral("SELECT DurationID FROM tbl_Durations WHERE Minutes=(SELECT "
                                            "CAST(round((EndDate-BeginDate)*1440) AS INTEGER) FROM tbl_Reservations "
                                            "WHERE ReservationID=%1)")
                                 .arg(kReservation));
        };
    } else if (name.startsWith(QLatin1String("state"))) {
        c.combo = [] { return Editor().drp_State; };
        c.saved = [] {
            return StoredKey(QStringLiteral("SELECT State FROM tbl_Reservations WHERE ReservationID=%1").arg(kReservation));
        };
    } else if (name.startsWith(QLatin1String("repetition"))) {
        c.combo = [] { return Editor().drp_Interval; };
        // A repetition is saved with a count of further dates.
        c.beforeOK = [] {
            Editor().tbx_Repetitions->SetText(QStringLiteral("1"));
            Editor().tbx_Repetitions_LostFocus();
        };
        c.saved = [] { return StoredKey(QStringLiteral("SELECT Max(Recurrency) FROM tbl_Reservations WHERE ClientFX=3")); };
    } else if (name.startsWith(QLatin1String("salutation"))) {
        c.combo = [] { return Editor().drp_Salutation; };
        c.saved = [] { return StoredKey(QStringLiteral("SELECT SalutationFX FROM tbl_Clients WHERE ClientID=3")); };
        c.lastBefore = [] {
            G().DbConnection->Execute(QStringLiteral("UPDATE tbl_Clients SET SalutationFX=(SELECT Max(SalutationID) "
                                                     "FROM tbl_Salutations) WHERE ClientID=3"));
        };
    } else if (name.startsWith(QLatin1String("group"))) {
        c.combo = [] { return Editor().drp_Groups; };
        c.saved = [] { return StoredKey(QStringLiteral("SELECT GroupFX FROM tbl_Clients WHERE ClientID=3")); };
    }
    return c;
}

// The row the list's search reaches by one typed character: the first row
// (in the drop-down's order) other than `other` whose first character no
// row before it has; 0 for none. Its character in *typed.
int SearchedRow(kv_Combo *combo, int other, QChar *typed)
{
    QString seen;
    auto rs = G().DbConnection->OpenRecordset(combo->GetSQLString());
    for (; !rs->EOF_(); rs->MoveNext()) {
        const QChar first = rs->Field(combo->BoundText()).toText().left(1).toLower().at(0);
        const int key = int(rs->Field(combo->BoundID()).toInteger());
        if (!seen.contains(first) && key != other && first.unicode() < 128 && first.isLetterOrNumber()) {
            *typed = first;
            return key;
        }
        seen += first;
    }
    return 0;
}

// Rows of the drop-downs and the actions on them (a column of that name),
// each with the message closed by Return and by a click on its OK.
void ChoiceRows(const char *action, std::initializer_list<const char *> choices,
                std::initializer_list<const char *> actions)
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>(action);
    QTest::addColumn<bool>("byClick");   // the message closed by a click on OK, else by Return
    for (const char *choice : choices)
        for (const char *a : actions)
            for (const bool byClick : {false, true})
                QTest::addRow("%s, %s, closed by %s", choice, a, byClick ? "a click on OK" : "Return")
                    << QString::fromLatin1(choice) << QString::fromLatin1(a) << byClick;
}

} // namespace

class LockedPickTest : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Messages> m_messages;
    // The program's language; CTest runs the test once per language.
    const QString m_language = qEnvironmentVariable("VLT_PICK_LANGUAGE", QStringLiteral("Deutsch"));

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }

    // The combo's list opened by a click on its button; the list has the
    // keyboard.
    static kv_List *OpenList(kv_Combo *combo)
    {
        ClickOn(combo->DropDownButton());
        if (!QTest::qWaitFor([combo] {
                if (!combo->IsDroppedDown())
                    return false;
                QWidget *list = combo->ListWindow()->List();
                QWindow *window = combo->ListWindow()->windowHandle();
                return list && list->hasFocus() && window && window->isExposed();
            }, kWaitMs)) {
            qWarning("the list did not open: the keyboard in %s, the active window %s", Named(QApplication::focusWidget()),
                     Named(QApplication::activeWindow()));
            return nullptr;
        }
        SyncX();
        return combo->ListWindow()->List();
    }

    // The pick as the user makes it in the open list, by real input.
    static bool Pick(kv_List *list, const QString &way, int target)
    {
        if (way == QLatin1String("down"))
            return Tap(kDown);
        if (way == QLatin1String("return"))
            return Tap(kReturn);
        const int y = RowY(list, target);
        if (y < 0)
            return false;
        ClickAt(list, QPoint(list->width() / 3, y));
        return true;
    }

    // The input given to the combo while another workstation holds the file
    // alone; the lock lasts until the message it brings has shown and been
    // closed. Exactly one message, the busy message naming what could not be
    // read (text what); then the combo keeps its choice, shown as it was, no
    // list open, the editor on show.
    void KeptUnderALock(const std::function<bool()> &input, int what, kv_Combo *combo, QWidget *editor)
    {
        const int before = int(combo->ID().toInteger());
        const QString beforeText = combo->Text();
        const int shown = m_messages->shown();
        {
            const fixture::OtherWorkstation other(DbFile(), true);
            QVERIFY(input());
            QVERIFY2(QTest::qWaitFor([&] { return m_messages->shown() > shown && m_messages->Settled(); }, kWaitMs),
                     qPrintable(m_messages->told.join(QStringLiteral("\n---\n"))));
            Flush();
        }
        Flush();
        QVERIFY2(m_messages->faults.isEmpty(), qPrintable(m_messages->faults.join(QLatin1Char('\n'))));
        QVERIFY2(m_messages->shown() == shown + 1,
                 qPrintable(m_messages->told.mid(shown).join(QStringLiteral("\n---\n"))));
        const QString message = m_messages->told.last();
        QVERIFY2(message.startsWith(GetText(1203).toUpper()) && message.contains(Shown(what)), qPrintable(message));
        QVERIFY(!combo->IsDroppedDown());
        QCOMPARE(int(combo->ID().toInteger()), before);
        QCOMPARE(combo->Text(), beforeText);
        QCOMPARE(combo->TextBox()->text(), beforeText);
        QVERIFY(editor->isVisible());
    }

    // The drop-down of the table's row (ChoiceRows), its messages to be
    // closed as the row says.
    Choice RowsChoice()
    {
        QFETCH(QString, choice);
        QFETCH(bool, byClick);
        m_messages->close = byClick ? Messages::Close::ClickOK : Messages::Close::Return;
        return ChoiceOf(choice);
    }

    // OK clicked with the mouse saves the editor's choice: no message, the
    // editor closed, the key stored.
    void SavedByOK(const Choice &c, forms::Form *editor, int key)
    {
        const int shown = m_messages->shown();
        c.beforeOK();
        QVERIFY(Activate(editor));
        ClickOn(c.ok());
        QVERIFY(QTest::qWaitFor([editor = QPointer<forms::Form>(editor)] { return !editor || !editor->isVisible(); },
                                kWaitMs));
        Flush();
        QVERIFY2(m_messages->shown() == shown, qPrintable(m_messages->told.mid(shown).join(QStringLiteral("\n---\n"))));
        QCOMPARE(c.saved(), key);
    }

private slots:
    void initTestCase()
    {
        const QString failed = StartProgram(m_dir.path(), m_messages, m_language);
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QCOMPARE(G().LanguageName, m_language);
        AddCommonRows();
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (3, 'Vereine')"));
        ResetReservation(kReservation);
        G().SelectedDate = kDay;
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase() { EndProgram(m_messages); }
    void cleanup()
    {
        frm_ComboList::UnloadAll();
        if (auto *editor = forms::Loaded<frm_EditorReservation>())
            editor->CloseEditor();
        forms::Unload<frm_EditorCustomer>();
        Flush();
        ResetReservation(kReservation);
    }

    // Each drop-down of the reservation editor and the customer editor's
    // group, its list shown, its pick under the lock by a click, by Down or
    // by Return, the message closed by Return or by a click on its OK.
    void pickUnderALock_data()
    {
        ChoiceRows("way",
                   {"duration of the reservation editor", "state of the reservation editor",
                    "repetition of the reservation editor", "salutation of the reservation editor",
                    "group of the reservation editor", "group of the customer editor"},
                   {"click", "down", "return"});
    }
    void pickUnderALock()
    {
        QFETCH(QString, way);
        const Choice c = RowsChoice();
        QVERIFY(c.combo);
        if (way != QLatin1String("down") && c.lastBefore)
            c.lastBefore();

        forms::Form *editor = c.open();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(Activate(editor));
        kv_Combo *combo = c.combo();
        QVERIFY(combo->isVisible());
        const int before = int(combo->ID().toInteger());
        const QString beforeText = combo->Text();
        QVERIFY(before != 0);
        QChar typed;
        const int searched = SearchedRow(combo, before, &typed);

        kv_List *list = OpenList(combo);
        QVERIFY(list);
        // Down goes to the row below the one marked; the others pick the row
        // the search reaches (Return's cursor reaches it before the lock).
        const int target = way == QLatin1String("down") ? int(list->GetIDFromPos(list->CursorRow() + 1)) : searched;
        QVERIFY2(target != 0 && target != before,
                 qPrintable(QStringLiteral("target %1, before %2, searched %3, cursor row %4 of %5")
                                .arg(target).arg(before).arg(searched).arg(list->CursorRow()).arg(list->RecordCount())));
        const auto search = [&] {
            if (way != QLatin1String("return"))
                return true;
            return Tap(xcb_keysym_t(typed.unicode()))
                   && QTest::qWaitFor([&] { return list->CursorID().toInteger() == target; }, kWaitMs);
        };
        QVERIFY(search());
        QCOMPARE(int(combo->ID().toInteger()), before);

        KeptUnderALock([&] { return Pick(list, way, target); }, 1754, combo, editor);
        if (QTest::currentTestFailed())
            return;

        // The lock gone, the same pick is taken, and OK saves it.
        QVERIFY(Activate(editor));
        list = OpenList(combo);
        QVERIFY(list);
        QVERIFY(search());
        QVERIFY(Pick(list, way, target));
        QVERIFY(QTest::qWaitFor([&] { return combo->ID().toInteger() == target; }, kWaitMs));
        if (combo->IsDroppedDown()) {
            QVERIFY(Tap(kEscape));
            QVERIFY(QTest::qWaitFor([&] { return !combo->IsDroppedDown(); }, kWaitMs));
        }
        Flush();
        QCOMPARE(int(combo->ID().toInteger()), target);
        QCOMPARE(combo->TextBox()->text(), combo->Text());
        QVERIFY(combo->Text() != beforeText);
        SavedByOK(c, editor, target);
    }

    // The drop-down's own keys in its box, under the lock: a letter typed
    // (the search for a row), Down (the next row without the list) and F4
    // (the list opened). Their handler tells the choices not read, once (an
    // editor that reads the row the combo reports tells nothing more), the
    // drop-down keeps its choice and no list stays open; after the lock the
    // same key works, and OK saves what is shown.
    void keysInTheBoxUnderALock_data()
    {
        ChoiceRows("key", {"duration of the reservation editor", "group of the customer editor"},
                   {"a letter", "down", "f4"});
    }
    void keysInTheBoxUnderALock()
    {
        QFETCH(QString, key);
        const Choice c = RowsChoice();

        forms::Form *editor = c.open();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(Activate(editor));
        kv_Combo *combo = c.combo();
        const int before = int(combo->ID().toInteger());
        QChar typed;
        const int searched = SearchedRow(combo, before, &typed);
        const int next = StoredKey(QStringLiteral("SELECT %1 FROM (%2) LIMIT 1 OFFSET %3")
                                       .arg(combo->BoundID(), combo->GetSQLString())
                                       .arg(combo->ListIndex()));
        QVERIFY(before != 0 && searched != 0 && next != 0);
        // The keyboard in the box, its text selected as the focus selects it.
        const auto focusBox = [&] {
            if (!Activate(editor))
                return false;
            combo->TextBox()->setFocus(Qt::TabFocusReason);
            return QTest::qWaitFor([&] { return combo->TextBox()->hasFocus(); }, kWaitMs);
        };
        const auto press = [&] {
            if (key == QLatin1String("a letter"))
                return Tap(xcb_keysym_t(typed.unicode()));
            return Tap(key == QLatin1String("down") ? kDown : kF4);
        };

        QVERIFY(focusBox());
        KeptUnderALock(press, 1714, combo, editor);
        if (QTest::currentTestFailed())
            return;

        // The lock gone, the same key works.
        QVERIFY(focusBox());
        QVERIFY(press());
        int taken = before;
        if (key == QLatin1String("f4")) {
            QVERIFY(QTest::qWaitFor([&] { return combo->IsDroppedDown(); }, kWaitMs));
            QVERIFY(Tap(kEscape));
            QVERIFY(QTest::qWaitFor([&] { return !combo->IsDroppedDown(); }, kWaitMs));
        } else {
            taken = key == QLatin1String("down") ? next : searched;
            QVERIFY(QTest::qWaitFor([&] { return combo->ID().toInteger() == taken; }, kWaitMs));
        }
        Flush();
        QCOMPARE(int(combo->ID().toInteger()), taken);
        QCOMPARE(combo->TextBox()->text(), combo->Text());
        SavedByOK(c, editor, taken);
    }
};

int main(int argc, char **argv)
{
    QTEST_SET_MAIN_SOURCE_PATH
    return RunProgramOnPrivateXServer<LockedPickTest>(argc, argv);
}

#include "test_lockedpick_x11.moc"
