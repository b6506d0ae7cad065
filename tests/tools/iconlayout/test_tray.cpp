// The tray program through its menu over the fake desktop: texts and states,
// the backup submenu, the commands, and the automatic restores at start,
// after a change of the screens and after resume; the About window.
#include "layvaultfixture.h"

#include "tools/iconlayout/aboutwindow.h"
#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/optionsdialog.h"
#include "tools/iconlayout/trayprogram.h"

#include "vlt_version.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QScreen>
#include <QSignalSpy>

using namespace layvault;
using namespace layvault_test;

namespace {

// Main layouts are stored under this key, and backups under its subkeys.
const QString Res = QStringLiteral("1280x1024");

// Turns a menu into comparable strings: "-" for a separator, otherwise the text with " [off]"
// added when the action is disabled.
QStringList Texts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isEnabled() ? QString() : QStringLiteral(" [off]")));
    return texts;
}

} // namespace

// Receives the links the about window opens.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // The URLs in the order they were opened.
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

// Drives TrayProgram against the fake desktop and the recorded boxes. init() saves options with
// the questions and the save notification turned off, so commands act without asking.
class TestTray : public QObject {
    Q_OBJECT

    FakeDesktopState m_desktop;
    // Records the boxes that are shown; tests read shown and captions() from it.
    BoxScript m_boxes;

    // Icon "a" goes to the given place and "b" stays at 100,100; DesktopRows reports them as "name
    // x y" rows.
    void desktopAt(int x, int y)
    {
        m_desktop.icons = {Icon(QStringLiteral("a"), x, y), Icon(QStringLiteral("b"), 100, 100)};
    }

    // Opens the menu and its backup submenu as a click on the icon does.
    static void openMenus(TrayProgram &tray)
    {
        // The menus are popped up because the tests show their texts and states being set when
        // they open: the language switch below only appears at the next opening.
        tray.menu()->popup(QPoint(10, 10));
        tray.backupMenu()->popup(QPoint(200, 10));
    }

private slots:
    void init()
    {
        FreshStart();
        UseFakes(m_desktop, m_boxes);
        desktopAt(10, 20);
        Options().QuerySave = 0;
        Options().QueryRestore = 0;
        Options().DirectUndo = 0;
        Options().SaveNotification = 0;
        // Saved so that code which reads the stored options finds the same values as memory.
        SaveOptions();
        // Reset for each test so that no earlier test's value carries over.
        RegistryCleaned() = false;
    }
    void cleanup()
    {
        DropFakes();
        SetDialogAnswerer({});
        // The about window outlives a test unless it is deleted here.
        if (AboutWindow *about = CurrentAboutWindow())
            delete about;
    }

    void menuTextsFollowTheStoredLanguage()
    {
        TrayProgram tray;
        openMenus(tray);
        // Restore is off because no layout is stored yet.
        QCOMPARE(Texts(tray.menu()), (QStringList{"&Save Layout", "&Restore Layout [off]", "-", "Restore &Backup", "-",
                                                  "Im&port...", "E&xport...", "-", "&Options", "-", "&About", "E&xit Layvault"}));
        tray.menu()->hide();
        // Another Layvault process switched to German: the next opening shows it.
        Options().Language = 0;
        SaveOptions();
        // Memory now differs from the stored value; the German texts at the next opening show that
        // the menu reads the stored options each time it opens.
        Options().Language = 1;
        openMenus(tray);
        QCOMPARE(tray.action(CmdSave)->text(), QStringLiteral("Layout &sichern"));
        QCOMPARE(Texts(tray.backupMenu()), QStringList{QStringLiteral("Kein Backup vorhanden [off]")});
        tray.menu()->hide();
    }

    void saveAndRestoreStates_data()
    {
        QTest::addColumn<QStringList>("stored");  // main layout rows; empty: none stored
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("restore");
        // Save is enabled when nothing is stored or the desktop differs. Restore needs a stored
        // layout that differs and covers every icon: in "an icon not stored", "b" is missing from
        // the store, so Restore stays off.
        QTest::newRow("nothing stored") << QStringList() << true << false;
        QTest::newRow("desktop as stored") << QStringList{"a 10 20", "b 100 100"} << false << false;
        QTest::newRow("desktop moved") << QStringList{"a 50 60", "b 100 100"} << true << true;
        QTest::newRow("an icon not stored") << QStringList{"a 10 20"} << true << false;
    }
    void saveAndRestoreStates()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, save);
        QFETCH(bool, restore);
        // An empty list means no main layout is stored at all.
        if (!stored.isEmpty())
            StoreLayout({Res}, stored);
        TrayProgram tray;
        openMenus(tray);
        QCOMPARE(tray.action(CmdSave)->isEnabled(), save);
        QCOMPARE(tray.action(CmdRestore)->isEnabled(), restore);
        tray.menu()->hide();
    }

    void saveAndRestoreThroughTheMenu()
    {
        TrayProgram tray;
        openMenus(tray);
        tray.action(CmdSave)->trigger();
        // Both icons are stored at their current places: "a" at 10,20 from init(), "b" at 100,100.
        QCOMPARE(StoredLayout({Res}), (QStringList{"a 10 20", "b 100 100"}));
        desktopAt(70, 80);
        openMenus(tray);
        QVERIFY(tray.action(CmdRestore)->isEnabled());
        tray.action(CmdRestore)->trigger();
        QCOMPARE(DesktopRows(m_desktop), (QStringList{"a 10 20", "b 100 100"}));
    }

    void backupSubmenu()
    {
        // Eleven backups: the oldest goes, ten are offered newest first, the
        // one the desktop shows is disabled.
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        // Eleven backups whose names end in 10 to 20. The one for i == 5 (ending 15) holds "a 10
        // 20", where the desktop has "a"; the others put "a" at 300 + i.
        for (int i = 0; i < 11; ++i)
            StoreLayout({Res, QStringLiteral("201212241830%1S").arg(i + 10)}, {QStringLiteral("a %1 20").arg(i == 5 ? 10 : 300 + i)});
        TrayProgram tray;
        openMenus(tray);
        const QStringList texts = Texts(tray.backupMenu());
        // Ten backup entries, a separator and the delete entry make twelve.
        QCOMPARE(texts.size(), 12);
        QCOMPARE(texts.first(), QStringLiteral("12/24/2012 18:30:20 (S)"));
        // The newest backup (i = 10, ending 20) comes first and the one ending 11 is at index 9;
        // the oldest, ending 10, was dropped from the store, as checked below.
        QCOMPARE(texts.at(9), QStringLiteral("12/24/2012 18:30:11 (S)"));
        // Index 5 is the backup ending 15, which matches the desktop, so it is disabled.
        QCOMPARE(texts.at(5), QStringLiteral("12/24/2012 18:30:15 (S) [off]"));
        QCOMPARE(texts.mid(10), (QStringList{"-", "&Delete all Backups"}));
        QVERIFY(!RegStore().keyExists({Res, QStringLiteral("20121224183010S")}));
        // Action ids start at BackupMenuFirstId and follow the menu order, newest first.
        QCOMPARE(tray.action(BackupMenuFirstId)->text(), QStringLiteral("12/24/2012 18:30:20 (S)"));

        // Choosing one restores it.
        tray.action(BackupMenuFirstId + 1)->trigger();
        // BackupMenuFirstId + 1 is the second newest backup, ending 19, where i = 9, so "a" moves
        // to 300 + 9 = 309.
        QCOMPARE(DesktopRows(m_desktop).first(), QStringLiteral("a 309 20"));

        // Delete all asks first.
        openMenus(tray);
        tray.action(CmdDeleteBackups)->trigger();
        QCOMPARE(m_boxes.captions().last(), QStringLiteral("Layvault - Delete all Backups"));
        openMenus(tray);
        // After the question, reopening shows no backups, so the delete went ahead.
        QCOMPARE(Texts(tray.backupMenu()), QStringList{QStringLiteral("No backup available [off]")});
        tray.menu()->hide();
    }

    void busyDisablesEverything()
    {
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        StoreLayout({Res, QStringLiteral("20121224183000S")}, {QStringLiteral("a 2 2")});
        TrayProgram tray;
        // Any nonzero BusyCount disables every entry; it is decremented again at the end so the
        // count stays balanced.
        ++State().BusyCount;  // a box of this process is open
        openMenus(tray);
        for (const QMenu *menu : {static_cast<const QMenu *>(tray.menu()), static_cast<const QMenu *>(tray.backupMenu())}) {
            for (const QAction *a : menu->actions())
                QVERIFY2(a->isSeparator() || !a->isEnabled(), qPrintable(a->text()));
        }
        // A command that still arrives does nothing.
        tray.command(CmdSave);
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("a 1 1")});
        --State().BusyCount;
        tray.menu()->hide();
    }

    void restoreAtStart_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("first");
        QTest::newRow("on") << 1 << QStringLiteral("a 5 6");
        QTest::newRow("off") << 0 << QStringLiteral("a 10 20");
    }
    void restoreAtStart()
    {
        QFETCH(int, option);
        QFETCH(QString, first);
        StoreLayout({Res}, {QStringLiteral("a 5 6")});
        Options().RestoreAtStart = quint8(option);
        SaveOptions();
        // Only the stored value can cause a restore now, which shows that start() reads the stored
        // options.
        Options().RestoreAtStart = 0;  // the start reads the stored options
        TrayProgram tray;
        tray.start(false);
        QCOMPARE(DesktopRows(m_desktop).first(), first);
        // No undo copy and no question: an automatic restore.
        QCOMPARE(RegStore().subkeys({Res}), QStringList());
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void restoreAfterScreensSettle_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<QString>("first");
        QTest::newRow("on") << 1 << QStringLiteral("a 5 6");
        QTest::newRow("off") << 0 << QStringLiteral("a 10 20");
    }
    void restoreAfterScreensSettle()
    {
        QFETCH(int, option);
        QFETCH(QString, first);
        StoreLayout({Res}, {QStringLiteral("a 5 6")});
        TrayProgram tray;
        tray.start(false);
        Options().RestoreAtChange = quint8(option);
        // The wait for quiet screens ends where the test ends it, never by
        // itself here: how busy the machine is decides nothing.
        tray.setSettleDelay(3600000);
        auto *settle = tray.findChild<QTimer *>(QStringLiteral("tmrSettle"));
        QVERIFY(settle);
        const auto settled = [settle] {
            settle->stop();
            // Stops the timer and emits its timeout at once, which acts as the end of the wait
            // without any real time passing.
            QMetaObject::invokeMethod(settle, "timeout");
        };
        QScreen *screen = QGuiApplication::primaryScreen();
        // A burst of changes makes one restore once they are quiet: each
        // change waits anew, nothing is restored before.
        emit screen->geometryChanged(QRect(0, 0, 1280, 1024));
        QVERIFY(settle->isActive());
        settle->stop();
        emit screen->geometryChanged(QRect(0, 0, 1280, 1024));
        QVERIFY(settle->isActive());
        QCOMPARE(DesktopRows(m_desktop).first(), QStringLiteral("a 10 20"));
        settled();
        QCOMPARE(DesktopRows(m_desktop).first(), first);
        QVERIFY(!settle->isActive());
        // The whole burst leads to a single commit when the option is on, and to none when it is
        // off.
        QCOMPARE(m_desktop.log.count(QStringLiteral("commit")), option == 1 ? 1 : 0);
    }

    void restoreAtResume()
    {
        StoreLayout({Res}, {QStringLiteral("a 5 6")});
        TrayProgram tray;
        tray.start(false);
        Options().RestoreAtResume = 1;
        // Only the return from sleep (false) triggers the restore.
        tray.prepareForSleep(true);  // going to sleep: nothing
        QCOMPARE(DesktopRows(m_desktop).first(), QStringLiteral("a 10 20"));
        tray.prepareForSleep(false);
        QCOMPARE(DesktopRows(m_desktop).first(), QStringLiteral("a 5 6"));
    }

    void exitAndCleanRegistryEndTheProgram()
    {
        TrayProgram tray;
        QSignalSpy finished(&tray, &TrayProgram::finished);
        openMenus(tray);
        tray.action(CmdExit)->trigger();
        // Exit emits finished exactly once.
        QCOMPARE(finished.count(), 1);

        // The options of the tray are the full form; Clean Registry ends it.
        QString form;
        // Called with the dialog instead of running it: it notes whether the full form was shown
        // and clicks control 1003, which the checks below tie to ending the program and removing
        // the store file.
        SetDialogAnswerer([&](QWidget *widget) {
            auto *dialog = qobject_cast<OptionsDialog *>(widget);
            form = dialog->isFull() ? QStringLiteral("#200") : QStringLiteral("#201");
            qobject_cast<QAbstractButton *>(dialog->control(1003))->click();
            return dialog->result();
        });
        openMenus(tray);
        tray.action(CmdOptions)->trigger();
        QCOMPARE(form, QStringLiteral("#200"));
        QCOMPARE(finished.count(), 2);
        // The store file itself is gone after the cleanup.
        QVERIFY(!QFileInfo::exists(RegStore::FilePath()));
    }

    // The start options are stored with restore on, yet opening About from the menu must not
    // restore anything.
    void aboutFromTheMenuDoesNoStartWork()
    {
        StoreLayout({Res}, {QStringLiteral("a 5 6")});
        Options().RestoreAtStart = 1;
        SaveOptions();
        TrayProgram tray;
        openMenus(tray);
        tray.action(CmdAbout)->trigger();
        AboutWindow *about = CurrentAboutWindow();
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QCOMPARE(DesktopRows(m_desktop).first(), QStringLiteral("a 10 20"));
        // Centred on the screen, 260 x 180.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QCOMPARE(about->size(), QSize(260, 180));
        // Centred with integer halves: on a 1920 x 1080 screen the window would be at ((1920 -
        // 260) / 2, (1080 - 180) / 2) = (830, 450).
        QCOMPARE(about->pos(), QPoint((screen.width() - 260) / 2, (screen.height() - 180) / 2));
        about->close();
        // Lets the events queued by the close run before the window is looked up again.
        QCoreApplication::processEvents();
        QVERIFY(!CurrentAboutWindow());
    }

    void splashClosesItself()
    {
        TrayProgram tray;
        tray.start(true);
        QVERIFY(CurrentAboutWindow());
        // Polls for up to 5000 ms while processing events, so the splash must close itself within
        // that time.
        QTRY_VERIFY_WITH_TIMEOUT(!CurrentAboutWindow(), 5000);
    }

    void aboutClicks_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("opened");  // empty: the window closes
        // A left click on a link opens its URL and leaves the window open; a click elsewhere or
        // with the right button closes the window and opens nothing.
        QTest::newRow("web link") << QStringLiteral("web") << int(Qt::LeftButton) << QStringLiteral("https://www.vorlanta.example");
        QTest::newRow("mail link") << QStringLiteral("mail") << int(Qt::LeftButton)
                                   << QStringLiteral("mailto:layvault@vorlanta.example?subject=Layvault %1").arg(QStringLiteral(VLT_VERSION_TEXT));
        QTest::newRow("elsewhere") << QStringLiteral("corner") << int(Qt::LeftButton) << QString();
        QTest::newRow("right click on a link") << QStringLiteral("web") << int(Qt::RightButton) << QString();
    }
    void aboutClicks()
    {
        QFETCH(QString, where);
        QFETCH(int, button);
        QFETCH(QString, opened);
        LinkCatcher links;
        // openUrl calls for these schemes go to links.open instead of a real browser or mail
        // program.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &links, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &links, "open");
        QWidget owner;
        owner.show();
        // The window takes this owner as its parent and is window-modal to it; reset at the end.
        AboutOwner() = &owner;
        ShowAboutWindow();
        AboutWindow *about = CurrentAboutWindow();
        QVERIFY(about);
        QCOMPARE(about->windowModality(), Qt::WindowModal);
        QCOMPARE(about->parentWidget(), &owner);
        const QImage image = about->grab().toImage();
        QVERIFY(!about->webLinkRect().isEmpty());
        // The links are stacked with the web link above the mail link, and both lie inside the
        // 180-pixel height.
        QVERIFY(about->webLinkRect().bottom() < about->mailLinkRect().top());
        QVERIFY(about->mailLinkRect().bottom() < 180);
        // From the blue at the top to white at the bottom, in a grey frame.
        QCOMPARE(image.pixelColor(1, 1).blue(), 255);
        QVERIFY(image.pixelColor(1, 1).red() < 60);
        QVERIFY(image.pixelColor(1, 178).red() > 250);
        // Column 0 is the frame, so its colour is exactly grey.
        QCOMPARE(image.pixelColor(0, 90), QColor(150, 150, 150));
        const QPoint at = where == QLatin1String("web")    ? about->webLinkRect().center()
                        : where == QLatin1String("mail") ? about->mailLinkRect().center()
                                                         : QPoint(3, 170);
        QTest::mouseClick(about, Qt::MouseButton(button), Qt::NoModifier, at);
        QCoreApplication::processEvents();
        if (opened.isEmpty()) {
            QVERIFY(!CurrentAboutWindow());
            QVERIFY(links.urls.isEmpty());
        } else {
            QCOMPARE(links.urls.size(), 1);
            // FullyDecoded turns the encoded space in the subject back into a space, so it matches
            // the expected text.
            QCOMPARE(links.urls[0].toString(QUrl::FullyDecoded), opened);
            QVERIFY(CurrentAboutWindow());
            about->close();
            QCoreApplication::processEvents();
            QVERIFY(!CurrentAboutWindow());
        }
        // Unset so that later tests open URLs normally again.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        AboutOwner() = nullptr;
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestTray>(argc, argv);
}

#include "test_tray.moc"
