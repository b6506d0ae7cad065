// The settings menu: its five buttons, the editor each opens over the main
// window, Esc, the administrators-only rule under user management and the
// lock that closes the open editors.

#include "editorfixture.h"

#include "core/ui/mainwindow.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "platform/forms/pushbutton.h"

#include <functional>

using namespace vlt;

// Each test gets a fresh session with the menu and its five editors, while m_main stays for the
// whole run as the window that owns the menu and every editor opened from it.
class TestSettingSelect : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_SettingSelect, frm_EditorVenues, frm_EditorUser, frm_EditorGroups, frm_EditorOpenHours,
                                      frm_EditorSettings>;
    std::unique_ptr<Session> m_s;
    QWidget m_main;

    // Shows the menu as the settings button does; act runs while it is shown.
    void WithMenu(const std::function<void(frm_SettingSelect &)> &act)
    {
        // The modal handler is swapped only while ShowSettingsMenu runs, so act sees the menu
        // while it is shown and any other modal form passes untouched; the previous handler is put
        // back so later tests keep it.
        const forms::ModalHandler previous = forms::SetModalHandler([&](forms::Form &shown) {
            if (auto *menu = qobject_cast<frm_SettingSelect *>(&shown))
                act(*menu);
        });
        // When the menu is refused, the handler is never called and act does not run;
        // onlyAdministratorsOpen counts on this to tell a shown menu from a refused one.
        ShowSettingsMenu(&m_main);
        forms::SetModalHandler(previous);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        forms::SetMainWindow(&m_main);
    }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        // Every test starts without user management, with user type 0 and with the first-run
        // wizard hidden; lockClosesTheEditors turns the wizard back on for its own case.
        G().UseUserManagement = false;
        G().CurrentUserType = 0;
        G().HideWizard = true;
    }

    void cleanup() { m_s.reset(); }

    // Five buttons in menu order, stacked with a gap of 10; the form fits them.
    void fiveButtonsInOrder()
    {
        QList<QString> captions;
        QList<QRect> places;
        int height = 0;
        WithMenu([&](frm_SettingSelect &menu) {
            // Index 0 exists but stays hidden, so the menu numbers 1 to 5 match both the list
            // indices and the button tags.
            QCOMPARE(menu.btn_Select.size(), 6);
            QVERIFY(!menu.btn_Select[0]->isVisible());
            for (int i = 1; i <= 5; ++i) {
                QCOMPARE(menu.btn_Select[i]->Tag(), QString::number(i));
                captions.append(menu.btn_Select[i]->Caption());
                places.append(menu.btn_Select[i]->geometry());
            }
            // The height is read inside the callback because the menu is unloaded once WithMenu
            // returns, as the last check of this test confirms.
            height = menu.height();
        });
        QCOMPARE(captions, (QList<QString>{GetText(162), GetText(163), GetText(199), GetText(164), GetText(165)}));
        for (int i = 1; i < 5; ++i) {
            QCOMPARE(places[i].x(), places[0].x());
            // QRect::bottom() is top + height - 1, hence the + 1: a button ending at 39 with a gap
            // of 10 puts the next top at 50.
            QCOMPARE(places[i].top(), places[i - 1].bottom() + 1 + ButtonMenu::kButtonGap);
        }
        QVERIFY(height > places[4].bottom());
        QVERIFY(!forms::IsLoaded<frm_SettingSelect>());
    }

    // A click closes the menu, then opens the editor modeless over the main
    // window; a second opening keeps the one instance.
    void clickOpensTheEditor_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("form");
        QTest::newRow("venues") << 1 << "frm_EditorVenues";
        QTest::newRow("users") << 2 << "frm_EditorUser";
        QTest::newRow("customer groups") << 3 << "frm_EditorGroups";
        QTest::newRow("opening hours") << 4 << "frm_EditorOpenHours";
        QTest::newRow("settings") << 5 << "frm_EditorSettings";
    }

    void clickOpensTheEditor()
    {
        QFETCH(int, button);
        QFETCH(QString, form);
        // The click runs while the menu is still modal; the menu must be gone before the editor
        // becomes the only loaded form.
        WithMenu([&](frm_SettingSelect &menu) { menu.btn_Select[button]->PerformClick(); });
        QVERIFY(!forms::IsLoaded<frm_SettingSelect>());
        const QList<forms::Form *> open = forms::LoadedForms();
        QCOMPARE(open.size(), 1);
        forms::Form *editor = open.first();
        QCOMPARE(editor->objectName(), form);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->windowModality(), Qt::NonModal);
        QCOMPARE(editor->parentWidget(), &m_main);

        // Opening the same editor again must reuse the loaded instance, not add a second one.
        WithMenu([&](frm_SettingSelect &menu) { menu.btn_Select[button]->PerformClick(); });
        QCOMPARE(forms::LoadedForms().size(), 1);
        QCOMPARE(forms::LoadedForms().first(), editor);
    }

    void escOpensNothing()
    {
        bool shown = false;
        WithMenu([&](frm_SettingSelect &menu) {
            shown = true;
            // Esc closes the menu with no choice made, so no form may stay loaded afterwards.
            QTest::keyClick(&menu, Qt::Key_Escape);
        });
        QVERIFY(shown);
        QVERIFY(forms::LoadedForms().isEmpty());
    }

    // Under user management only type 1 opens the menu and its editors.
    void onlyAdministratorsOpen_data()
    {
        QTest::addColumn<bool>("management");
        QTest::addColumn<int>("userType");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no user management") << false << 2 << true;
        QTest::newRow("administrator") << true << 1 << true;
        QTest::newRow("user") << true << 2 << false;
        QTest::newRow("no type") << true << 0 << false;
    }

    void onlyAdministratorsOpen()
    {
        QFETCH(bool, management);
        QFETCH(int, userType);
        QFETCH(bool, opens);
        G().UseUserManagement = management;
        G().CurrentUserType = userType;
        bool menuShown = false;
        WithMenu([&](frm_SettingSelect &) { menuShown = true; });
        QCOMPARE(menuShown, opens);
        // OpenSettingsEditor bypasses the menu, so the rights check must also hold there; when
        // access is allowed, the return value is not checked and only the loaded forms count.
        for (int number = 1; number <= 5; ++number) {
            const bool opened = OpenSettingsEditor(number);
            if (!opens)
                QVERIFY(!opened);
        }
        QCOMPARE(forms::IsLoaded<frm_EditorVenues>(), opens);
        QCOMPARE(forms::IsLoaded<frm_EditorUser>(), opens);
        QCOMPARE(forms::IsLoaded<frm_EditorOpenHours>(), opens);
        QCOMPARE(forms::IsLoaded<frm_EditorGroups>(), opens);
        QCOMPARE(forms::IsLoaded<frm_EditorSettings>(), opens);
    }

    // The lock closes the open editors, runs no first-run link, then locks.
    void lockClosesTheEditors()
    {
        G().HideWizard = false;
        bool linked = false;
        // SetFirstRunLink returns the link it replaces, which is restored at the end. With the
        // wizard no longer hidden, linked turning true would show that the lock ran the groups
        // editor's first-run link.
        const FirstRunLink before = SetFirstRunLink(QStringLiteral("frm_EditorGroups"), [&] { linked = true; });
        for (int number = 1; number <= 5; ++number)
            QVERIFY(OpenSettingsEditor(number));
        QCOMPARE(forms::LoadedForms().size(), 5);
        bool locked = false;
        MainWindowParts parts;
        // locked only becomes true if every editor is already closed when the callback runs and
        // the owner is m_main, so the wired lock must close the editors before it calls this
        // callback.
        parts.lockProgram = [&](QWidget *owner) {
            locked = forms::LoadedForms().isEmpty() && owner == &m_main;
        };
        WireSettingsMenu(parts);
        parts.lockProgram(&m_main);
        QVERIFY(locked);
        QVERIFY(!linked);
        QVERIFY(forms::LoadedForms().isEmpty());
        // Puts back the groups editor's earlier first-run link so that later tests run with it.
        SetFirstRunLink(QStringLiteral("frm_EditorGroups"), before);
    }
};

QTEST_MAIN(TestSettingSelect)
#include "test_settingselect.moc"
