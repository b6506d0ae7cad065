// Return on the focused button of the running program, by keyboard alone:
// the program runs on a private X server of the test's own, and Return and
// Tab are pressed there through XTEST with the server's auto-repeat on, as a
// keyboard does (the server and the program on one processor, as on a busy
// desktop: some repeats reach the program unmarked). The availability page's
// "+", the reservation editor's OK and an entry of the settings menu: Return
// pressed, and held 1 to 3 s, is one click, at the release; a Return whose
// release comes after Tab moved the focus clicks nothing. A question with the
// focus on its second button takes Return as OK, as the form's own key; the
// glass command button clicks at Return's press. The language of the start
// is VLT_TEST_LANGUAGE (Deutsch unless set); CTest runs it in both.
#include "programstart.h"

#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/editorsettings.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "platform/keys/privatexserver.h"
#include "reservations/availability.h"
#include "reservations/editorreservation.h"
#include "controls/list/kvcombo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace vlt;
using vlt::test::FakeKey;
using vlt::test::KeysSettled;
using vlt::test::kReturnScanCode;
using vlt::test::SyncWithServer;

namespace {

// Tab's X keycode on a common keyboard.
constexpr quint32 kTabScanCode = 23;

// The clicks of every push button the program has now, by its name (a menu
// entry by its tag), in their order.
class Clicks : public QObject
{
public:
    Clicks()
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *button = qobject_cast<forms::PushButton *>(w))
                connect(button, &forms::PushButton::Click, this, [this, button] {
                    log << (button->Tag().isEmpty() ? button->objectName() : button->Tag());
                });
    }
    QStringList log;
};

// What Return did on the target: whether the target showed it down while
// it was, the clicks by then and in all, the focus after Tab, and the
// repeats that reached the program.
struct Pressed
{
    bool downHeld = false;
    int clicksHeld = 0;
    QStringList clicks;
    QWidget *focusAfterTab = nullptr;
    int repeats = 0;
    bool settled = false;
};

int Count(const QString &sql)
{
    return int(G().DbConnection->OpenRecordset(sql)->Field(0).toInteger());
}

// The target's window active and the target with the focus (as Tab gives
// it); empty, or what kept it.
QString Focus(QWidget *target)
{
    if (!vlt::test::GiveInputFocus(target))
        return QStringLiteral("the window did not become active");
    target->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([target] { return target->hasFocus(); }))
        return QStringLiteral("the target did not take the focus: %1 has it, %2 active")
            .arg(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none"),
                 QApplication::activeWindow() ? QApplication::activeWindow()->objectName() : QStringLiteral("none"));
    return QString();
}

// Return pressed on the server while the target has the focus: let go at
// once (ms 0), held ms, or let go only after Tab was pressed. The clicks
// are counted once every event of the keys has reached the program and
// every held key's wait has ended.
Pressed PressReturn(forms::PushButton *target, int ms, bool tabFirst)
{
    Pressed p;
    Clicks clicks;
    vlt::test::ServerRepeats repeats(Qt::Key_Return);
    qApp->installEventFilter(&repeats);
    const QPointer<forms::PushButton> button(target);
    const auto down = [button] { return button && button->VisualState() == 2; };
    FakeKey(kReturnScanCode, true);
    if (ms > 0) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }
    SyncWithServer();
    p.downHeld = down();
    if (tabFirst) {
        FakeKey(kTabScanCode, true);
        FakeKey(kTabScanCode, false);
        SyncWithServer();
        p.focusAfterTab = QApplication::focusWidget();
    }
    p.clicksHeld = int(clicks.log.size());
    FakeKey(kReturnScanCode, false);
    p.settled = KeysSettled();
    qApp->removeEventFilter(&repeats);
    p.clicks = clicks.log;
    p.repeats = repeats.marked + repeats.unmarkedPairs;
    qInfo("Return held %d ms: %d marked repeats, %d unmarked release/press pairs", ms, repeats.marked,
          repeats.unmarkedPairs);
    return p;
}

QString TextOf(QWidget *form, const char *label)
{
    auto *l = form->findChild<forms::Label *>(QLatin1String(label));
    return l ? l->Caption() : QString();
}

} // namespace

class ReturnKeyX11Test : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    const QString m_language = qEnvironmentVariable("VLT_TEST_LANGUAGE", QStringLiteral("Deutsch"));
    // Every modal form the program showed that a test did not answer.
    QStringList m_unasked;
    std::function<void(forms::Form &)> m_answer;

    static frm_Main &Main() { return forms::Get<frm_Main>(); }
    static frm_Availability &Page() { return forms::Get<frm_Availability>(); }
    static frm_EditorReservation &Editor() { return forms::Get<frm_EditorReservation>(); }

    // Tisch 1 alone selected on the availability page: "+" shows.
    static void SelectTisch1()
    {
        frm_Availability &v = Page();
        v.ObjectSelected.Clear();
        v.SetTimeFilter(true);
        for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
            if (!v.pic_Object[i]->isHidden() && v.lbl_Object[i]->Caption() == QLatin1String("Tisch 1"))
                v.btn_Object_Click(int(i));
    }

    // A new reservation of Tisch 1 in the editor, all it needs typed.
    static void OpenFilledEditor()
    {
        frm_EditorReservation &editor = Editor();
        editor.CloseEditor();
        editor.SetObjectIDs(QStringLiteral("1"));
        editor.SetReservationID(0);
        editor.SetEditSerie(true);
        editor.SetHideRepeats(false);
        editor.Open(&Main());
        editor.drp_Salutation->SetID(Variant(1));
        editor.tbx_LastName->SetText(QStringLiteral("Kessler"));
        editor.tbx_Phone->SetText(QStringLiteral("0711 12345"));
    }

    static void ReturnRows()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<bool>("tabFirst");
        QTest::newRow("pressed") << 0 << false;
        for (int ms : {1000, 2000, 3000})
            QTest::addRow("held %d ms", ms) << ms << false;
        QTest::newRow("let go after Tab moved the focus") << 0 << true;
        QTest::newRow("held 1000 ms, let go after Tab moved the focus") << 1000 << true;
    }

    // Checks what every row shares: every key event reached the program and
    // the waits ended, the target showed the key down, no click came before
    // the release, on a hold the server's repeats reached the program, and
    // Tab moved the focus elsewhere.
    static void CheckPress(const Pressed &p, int ms, bool tabFirst, QWidget *target)
    {
        QVERIFY(p.settled);
        QVERIFY(p.downHeld);
        QCOMPARE(p.clicksHeld, 0);
        if (ms > 0)
            QVERIFY2(p.repeats > 0, "the server repeated nothing");
        if (tabFirst)
            QVERIFY(p.focusAfterTab && p.focusAfterTab != target);
    }

private slots:
    void initTestCase()
    {
        const QString noRepeat = vlt::test::RepeatSpace();
        if (!noRepeat.isEmpty())
            QFAIL(qPrintable(noRepeat));
        QVERIFY(m_dir.isValid());
        forms::SetModalHandler([this](forms::Form &form) {
            if (m_answer) {
                m_answer(form);
                return;
            }
            m_unasked << form.objectName() + QStringLiteral(": ") + TextOf(&form, "lbl_Message");
        });
        QString failed;
        QVERIFY2(fixture::StartProgramCopy(m_dir.path(), &failed, m_language), qPrintable(failed));
        QCOMPARE(G().LanguageName, m_language);
        G().HideWizard = true;
        const auto &conn = G().DbConnection;
        conn->Execute(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 1)"));
        conn->Execute(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, "
                                     "Persons, Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 1), (2, 1, 'Tisch 2', 1, 4, 2)"));
        Page().SetVenue(1, QStringLiteral("Saal"));
        Main().ShowMainTab(1);
    }
    void cleanupTestCase() { fixture::EndProgram(); }

    void cleanup()
    {
        m_answer = nullptr;
        QVERIFY2(m_unasked.isEmpty(), qPrintable(m_unasked.join(QLatin1Char('\n'))));
        Editor().CloseEditor();
        forms::Unload<frm_EditorVenues>();
        forms::Unload<frm_EditorSettings>();
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects"));
        G().DbConnection->Execute(QStringLiteral("DELETE FROM tbl_Reservations"));
    }

    // "+" with Tisch 1 selected: one click opens the reservation editor
    // with it.
    void plus_data() { ReturnRows(); }
    void plus()
    {
        QFETCH(int, ms);
        QFETCH(bool, tabFirst);
        SelectTisch1();
        forms::PushButton *plus = Page().btn_AddSelect;
        QVERIFY(plus->isVisible());
        const QString unfocused = Focus(plus);
        QVERIFY2(unfocused.isEmpty(), qPrintable(unfocused));
        const Pressed p = PressReturn(plus, ms, tabFirst);
        CheckPress(p, ms, tabFirst, plus);
        if (QTest::currentTestFailed())
            return;
        if (tabFirst) {
            QCOMPARE(p.clicks, QStringList());
            QVERIFY(!Editor().isVisible());
            return;
        }
        QCOMPARE(p.clicks, QStringList{"btn_AddSelect"});
        QVERIFY(Editor().isVisible());
        QVERIFY2(Editor().lbl_Objects->Caption().contains(QLatin1String("Tisch 1")),
                 qPrintable(Editor().lbl_Objects->Caption()));
    }

    // The reservation editor's OK: one click saves the reservation once and
    // closes the editor.
    void editorOK_data() { ReturnRows(); }
    void editorOK()
    {
        QFETCH(int, ms);
        QFETCH(bool, tabFirst);
        OpenFilledEditor();
        QVERIFY(Editor().isVisible());
        const QString unfocused = Focus(Editor().btn_OK);
        QVERIFY2(unfocused.isEmpty(), qPrintable(unfocused));
        const Pressed p = PressReturn(Editor().btn_OK, ms, tabFirst);
        CheckPress(p, ms, tabFirst, Editor().btn_OK);
        if (QTest::currentTestFailed())
            return;
        if (tabFirst) {
            QCOMPARE(p.clicks, QStringList());
            QVERIFY(Editor().isVisible());
            QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Reservations")), 0);
            return;
        }
        QCOMPARE(p.clicks, QStringList{"btn_OK"});
        QVERIFY(!Editor().isVisible());
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Reservations")), 1);
    }

    // The settings menu's first entry, the venues: one click closes the
    // menu and opens the venue editor, and no Return reaches the editor's
    // name box (Return there saves a venue).
    void settingsMenuEntry_data() { ReturnRows(); }
    void settingsMenuEntry()
    {
        QFETCH(int, ms);
        QFETCH(bool, tabFirst);
        const int venues = Count(QStringLiteral("SELECT Count(*) FROM tbl_Venues"));
        const QString unfocused = Focus(Main().btn_Settings);
        QVERIFY2(unfocused.isEmpty(), qPrintable(unfocused));
        Pressed p;
        bool menuShown = false;
        bool menuLeftOpen = false;
        m_answer = [&](forms::Form &form) {
            auto *menu = qobject_cast<frm_SettingSelect *>(&form);
            if (!menu) {
                m_unasked << form.objectName();
                return;
            }
            menuShown = true;
            // The entry's click unloads the menu, and the waits for the
            // key's events may delete it.
            const QPointer<frm_SettingSelect> shown(menu);
            QCOMPARE(menu->btn_Select.size(), 6);
            forms::PushButton *entry = menu->btn_Select[1];
            const QString entryUnfocused = Focus(entry);
            QVERIFY2(entryUnfocused.isEmpty(), qPrintable(entryUnfocused));
            p = PressReturn(entry, ms, tabFirst);
            CheckPress(p, ms, tabFirst, entry);
            menuLeftOpen = shown && shown->IsLoaded();
        };
        Main().btn_Settings->PerformClick();
        m_answer = nullptr;
        QVERIFY(menuShown);
        if (QTest::currentTestFailed())
            return;
        if (tabFirst) {
            QCOMPARE(p.clicks, QStringList());
            QVERIFY(menuLeftOpen);
            QVERIFY(!forms::IsLoaded<frm_EditorVenues>());
            return;
        }
        QCOMPARE(p.clicks, QStringList{"1"});
        QVERIFY(!menuLeftOpen);
        QVERIFY(forms::IsLoaded<frm_EditorVenues>());
        QVERIFY(forms::Get<frm_EditorVenues>().isVisible());
        QCOMPARE(Count(QStringLiteral("SELECT Count(*) FROM tbl_Venues")), venues);
    }

    // A question over the main window, Tab pressed to its second button,
    // then Return: OK, the form's own key, at the press, whatever has the
    // focus; Space presses the focused button. The release that comes after
    // the question closed clicks nothing in the main window.
    void questionTakesReturnAsOK_data()
    {
        QTest::addColumn<quint32>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("clicked");
        QTest::newRow("Return") << kReturnScanCode << 6 << "btn_OK";
        QTest::newRow("Space") << vlt::test::kSpaceScanCode << 2 << "btn_Cancel";
    }
    void questionTakesReturnAsOK()
    {
        QFETCH(quint32, key);
        QFETCH(int, result);
        QFETCH(QString, clicked);
        SelectTisch1();
        const QString unfocused = Focus(Page().btn_AddSelect);
        QVERIFY2(unfocused.isEmpty(), qPrintable(unfocused));
        QStringList clicks;
        bool cancelFocused = false;
        bool closedAtThePress = false;
        m_answer = [&](forms::Form &form) {
            QVERIFY(vlt::test::GiveInputFocus(&form));
            QWidget *cancel = form.findChild<forms::PushButton *>(QStringLiteral("btn_Cancel"));
            QVERIFY(cancel && cancel->isVisible());
            FakeKey(kTabScanCode, true);
            FakeKey(kTabScanCode, false);
            SyncWithServer();
            cancelFocused = QApplication::focusWidget() == cancel;
            Clicks seen;
            // The wait for the press lets the question's deletion run once
            // the press has closed it.
            const QPointer<forms::Form> shown(&form);
            FakeKey(key, true);
            SyncWithServer();
            closedAtThePress = !shown || !shown->IsLoaded();
            FakeKey(key, false);
            QVERIFY(KeysSettled());
            clicks = seen.log;
        };
        frm_Dialog::Result = 0;
        const int answer = AskDialog(GetText(94, QStringLiteral("Betriebsferien")),
                                     GetText(95, QStringLiteral("Betriebsferien")), &Main());
        m_answer = nullptr;
        QVERIFY(cancelFocused);
        QCOMPARE(answer, result);
        QCOMPARE(clicks, QStringList{clicked});
        // Enter acts at the press; a button at the end of its key's hold.
        QCOMPARE(closedAtThePress, key == kReturnScanCode);
        QVERIFY(!Editor().isVisible());
    }

    // The settings editor's browse button, the glass command button placed
    // by its ProgID: Return clicks it at the press, once.
    void commandButtonClicksAtThePress()
    {
        QVERIFY(OpenSettingsEditor(5));
        QWidget *browse = forms::Get<frm_EditorSettings>().btn_Browse;
        QVERIFY(browse);
        QVERIFY(connect(browse, SIGNAL(Click()), this, SLOT(BrowseClicked())));
        m_browseClicks = 0;
        const QString unfocused = Focus(browse);
        QVERIFY2(unfocused.isEmpty(), qPrintable(unfocused));
        FakeKey(kReturnScanCode, true);
        QVERIFY(SyncWithServer());
        QCOMPARE(m_browseClicks, 1);
        FakeKey(kReturnScanCode, false);
        QVERIFY(KeysSettled());
        QCOMPARE(m_browseClicks, 1);
        disconnect(browse, SIGNAL(Click()), this, SLOT(BrowseClicked()));
    }

public slots:
    // Not a test: the browse button's Click, connected by its name (the
    // button comes from the control library).
    void BrowseClicked() { ++m_browseClicks; }

private:
    int m_browseClicks = 0;
};

int main(int argc, char *argv[])
{
    // The server and the program on one processor: the server's repeats
    // reach the program unmarked, as on a busy desktop.
    vlt::test::PrivateXServer server("1280x1024x24", true);
    if (!server.Serves())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ProgramApplication app(argc, argv);
    ReturnKeyX11Test test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_returnkey_x11.moc"
