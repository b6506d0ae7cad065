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
#include "platform/keys/privatexserver.h"

#include "core/app/program.h"
#include "core/ui/dialogs.h"

#include <QLineEdit>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <functional>
#include <memory>
#include <optional>

using namespace vlt;
using namespace vlt::lockedreads;

namespace {

constexpr int kReservation = 90;
// Generous: each wait ends as soon as its condition holds.
constexpr int kWaitMs = 30000;

// ---- real input on the test's X server ----

xcb_connection_t *X()
{
    return test::XConnection();
}

// Until the server has done what was sent.
void SyncX()
{
    free(xcb_get_input_focus_reply(X(), xcb_get_input_focus(X()), nullptr));
}

void MoveTo(const QPoint &global)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(X())).data->root;
    xcb_test_fake_input(X(), XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(global.x()), qint16(global.y()), 0);
    SyncX();
}

// A left click at a point of the widget, as the mouse gives it. Never where
// the click before was: there it could be the second of a double click.
void ClickAt(QWidget *widget, QPoint at)
{
    static QPoint last(-100, -100);
    const int apart = QGuiApplication::styleHints()->mouseDoubleClickDistance() + 1;
    if (qAbs(widget->mapToGlobal(at).x() - last.x()) < apart && qAbs(widget->mapToGlobal(at).y() - last.y()) < apart)
        at.rx() += at.x() + apart < widget->width() ? apart : -apart;
    last = widget->mapToGlobal(at);
    MoveTo(last);
    for (const bool down : {true, false}) {
        xcb_test_fake_input(X(), down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        SyncX();
    }
}

void ClickOn(QWidget *widget)
{
    ClickAt(widget, widget->rect().center());
}

// The server's key code of a key symbol, 0 for none.
quint8 KeyCodeOf(xcb_keysym_t symbol)
{
    const xcb_setup_t *setup = xcb_get_setup(X());
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(X(), xcb_get_keyboard_mapping(X(), setup->min_keycode, quint8(count)), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t *symbols = xcb_get_keyboard_mapping_keysyms(map);
    quint8 found = 0;
    for (int k = 0; k < count && found == 0; ++k)
        if (symbols[k * map->keysyms_per_keycode] == symbol)
            found = quint8(setup->min_keycode + k);
    free(map);
    return found;
}

// A press and release of the key, as the keyboard gives them.
bool Tap(xcb_keysym_t symbol)
{
    const quint8 code = KeyCodeOf(symbol);
    if (code == 0)
        return false;
    test::FakeKey(code, true);
    test::FakeKey(code, false);
    return true;
}

constexpr xcb_keysym_t kReturn = 0xff0d;
constexpr xcb_keysym_t kDown = 0xff54;
constexpr xcb_keysym_t kEscape = 0xff1b;
constexpr xcb_keysym_t kF4 = 0xffc1;

// A widget's name for a failing check's report.
const char *Named(const QWidget *w)
{
    static QByteArray name;
    name = w ? w->objectName().toUtf8() + '/' + w->metaObject()->className() : QByteArray("none");
    return name.constData();
}

// ---- the program's messages ----

// Each message window of the program as it shows: what it tells, and its
// closing by real input once it has the keyboard, by Return or by a click
// on its OK. One that never gets the keyboard is closed by code and noted,
// so that no message can hold the test.
class Messages : public QObject
{
public:
    enum class Close { Return, ClickOK };

    Messages()
    {
        qApp->installEventFilter(this);
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
    }
    ~Messages() override { qApp->removeEventFilter(this); }

    Close close = Close::Return;
    QStringList told;
    QStringList faults;
    int shown() const { return int(told.size()); }
    int closed = 0;
    // No message on screen, none waiting for its closing.
    bool Settled() const { return m_open.isEmpty(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()
            && watched->objectName() == QLatin1String("frm_Dialog") && static_cast<QWidget *>(watched)->isWindow()) {
            auto *box = static_cast<DialogForm *>(watched);
            told << box->lbl_Title->text() + QStringLiteral("\n") + box->lbl_Message->text();
            m_open.append({box, 0, false});
            m_poll.start();
        }
        return false;
    }

private:
    struct Open
    {
        QPointer<DialogForm> box;
        int ticks = 0;
        bool answered = false;
    };

    void Poll()
    {
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            Open &o = m_open[i];
            if (!o.box || !o.box->isVisible()) {
                ++closed;
                m_open.removeAt(i);
                continue;
            }
            if (o.answered)
                continue;
            QWindow *window = o.box->windowHandle();
            const bool ready = o.box->isActiveWindow() && window && window->isExposed()
                               && QGuiApplication::focusWindow() == window;
            if (ready) {
                o.answered = true;
                if (close == Close::Return)
                    Tap(kReturn);
                else
                    ClickOn(o.box->btn_OK);
            } else if (++o.ticks > kWaitMs / 10) {
                faults << QStringLiteral("a message never took the keyboard");
                o.answered = true;
                o.box->Unload();
            }
        }
        if (m_open.isEmpty())
            m_poll.stop();
    }

    QList<Open> m_open;
    QTimer m_poll;
};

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

// The Y of the middle of the row with that key, as the list shows it; -1
// when it is not in view.
int RowY(kv_List *list, int key)
{
    for (int y = list->RowHeight() / 2; y < list->height(); y += list->RowHeight())
        if (list->GetIDFromY(float(y)).toInteger() == key)
            return y;
    return -1;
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

// Lets what the input queued run out: events, deferred calls, deletions.
void Flush()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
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

    // The window active on the server, the keyboard in it. The request is
    // made again until the server has done it: one made before the server
    // mapped the window (no window manager waits for that) is lost.
    static bool Activate(QWidget *window)
    {
        const auto active = [](QWidget *w) {
            return QTest::qWaitFor([w] {
                if (w->isActiveWindow() && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle())
                    return true;
                w->raise();
                w->activateWindow();
                return false;
            }, kWaitMs);
        };
        if (!QTest::qWaitForWindowExposed(window, kWaitMs))
            return false;
        // A window shown again while the server's focus stayed on it (no
        // window manager hands the focus on) is not active for the toolkit:
        // the focus goes to the main window and back.
        if (QGuiApplication::focusWindow() == window->windowHandle() && !window->isActiveWindow()
            && window != forms::MainWindow() && !active(forms::MainWindow()))
            return false;
        if (active(window))
            return true;
        qWarning("%s did not become active: the active window %s, the focus window %s", Named(window),
                 Named(QApplication::activeWindow()),
                 QGuiApplication::focusWindow() ? qPrintable(QGuiApplication::focusWindow()->objectName()) : "none");
        return false;
    }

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
        const QString noServer = test::NoKeyServer();
        if (!noServer.isEmpty())
            QFAIL(qPrintable(noServer));
        QVERIFY(!forms::InTestMode());
        // Before the start: a message there is closed as any other.
        m_messages = std::make_unique<Messages>();
        QString failed;
        QVERIFY2(fixture::StartProgramCopy(m_dir.path(), &failed, m_language), qPrintable(failed));
        QCOMPARE(G().LanguageName, m_language);
        AddCommonRows();
        G().DbConnection->Execute(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (3, 'Vereine')"));
        ResetReservation(kReservation);
        G().SelectedDate = kDay;
        db::ActionDeadline::SetBound(kBoundMs);
    }
    void cleanupTestCase()
    {
        db::ActionDeadline::SetBound(db::ActionDeadline::DefaultBoundMs);
        fixture::EndProgram();
        m_messages.reset();
    }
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
    // The program's own message windows with their own loop: no seam
    // answers them here.
    qunsetenv("VLT_TEST_MODE");
    test::PrivateXServer server("1280x1024x24");
    if (!server.Serves())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int result = 0;
    {
        ProgramApplication app(argc, argv);
        LockedPickTest pick;
        QTEST_SET_MAIN_SOURCE_PATH
        result = QTest::qExec(&pick, argc, argv);
    }
    return result;
}

#include "test_lockedpick_x11.moc"
