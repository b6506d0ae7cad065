// The options dialog in both forms: its switches, OK and Cancel, the export
// folder, the shell-extension button, Clean Registry, About and the start of
// the tray program.
#include "layvaultfixture.h"

#include "tools/iconlayout/aboutwindow.h"
#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/cleanregistry.h"
#include "tools/iconlayout/namedlock.h"
#include "tools/iconlayout/optionsdialog.h"
#include "tools/iconlayout/shellext.h"
#include "tools/iconlayout/trayentry.h"

#include "vlt_version.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <unistd.h>

using namespace layvault;
using namespace layvault_test;

namespace {

// Screen resolution used as the first key part of the layouts stored in the Clean Registry tests;
// CleanRegistry names it back as the key it kept when deletion fails.
const QString Res = QStringLiteral("1280x1024");

// Looks a control up by its numeric id and casts it; the result is null when the form lacks that
// id or the control is not a check box, so callers use it only for ids the form is known to show.
QCheckBox *Check(OptionsDialog &dialog, int id)
{
    return qobject_cast<QCheckBox *>(dialog.control(id));
}

// QVERIFY2 returns from this helper only, so a missing button records a failure with the id as
// message, while the calling lambda goes on.
void Click(OptionsDialog &dialog, int id)
{
    auto *button = qobject_cast<QPushButton *>(dialog.control(id));
    QVERIFY2(button, qPrintable(QString::number(id)));
    button->click();
}

} // namespace

// Drives OptionsDialog through the fixture. UseFakes supplies a fake desktop and fake message
// boxes, a dialog answerer acts on each modal dialog in place of a user, and a temporary folder
// holds the program file, the file named by LAYVAULT_SYSTEM_STORE and the chosen export folder.
class TestOptionsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Desktop state handed to UseFakes in init; the options dialog names the fake desktop in its
    // "desktop" label.
    FakeDesktopState m_desktop;
    // Records every box the tool shows (caption, text, owner window) and hands out the queued
    // answers in order.
    BoxScript m_boxes;

    // Program file that init creates empty and sets as the executable path; the shell extension
    // file is looked for beside it in the same bin folder, as shellExtensionButton shows.
    QString program() const { return m_dir.filePath(QStringLiteral("bin/Layvault")); }

    // Runs the options action of a form; during it, during() acts on the
    // dialog, which then ends with end unless it ended by itself.
    int runOptions(const QString &templateName, const std::function<void(OptionsDialog &)> &during,
                   int end = QDialog::Rejected)
    {
        // Picks which form, #200 or #201, the options action builds.
        State().OptionsTemplate = templateName;
        // Stays -2 when no OptionsDialog ever reached the answerer, so a caller can tell that the
        // dialog never ran.
        int result = -2;
        // The answerer gets every modal widget the action opens; any widget that is not the
        // options dialog is answered Rejected at once.
        SetDialogAnswerer([&](QWidget *widget) {
            auto *dialog = qobject_cast<OptionsDialog *>(widget);
            if (!dialog)
                return int(QDialog::Rejected);
            during(*dialog);
            // during() may already have ended the dialog itself, for example by clicking OK or
            // starting the tray; only a dialog that is still visible is closed here, and end
            // decides between accept and reject.
            if (dialog->isVisible() && end == QDialog::Accepted)
                dialog->accept();
            else if (dialog->isVisible())
                dialog->reject();
            // Read after closing, so it holds the result however the dialog ended.
            result = dialog->result();
            return result;
        });
        // Runs the action as the program does, under the exclusive action lock; it returns once
        // the dialog's modal run is over.
        RunExclusiveAction(OptionsAction);
        // Cleared so that no later modal widget in the same test is answered by this lambda, whose
        // captured references end with this call.
        SetDialogAnswerer({});
        return result;
    }

private slots:
    void init()
    {
        // Fixture state is reset before the fakes go in; RegistryCleaned is cleared because
        // cleanRegistry and boxesShowInSwitchMode check it.
        FreshStart();
        UseFakes(m_desktop, m_boxes);
        RegistryCleaned() = false;
        // Removing etc means the file named by LAYVAULT_SYSTEM_STORE never carries over from an
        // earlier test.
        QDir(m_dir.filePath(QStringLiteral("etc"))).removeRecursively();
        qputenv("LAYVAULT_SYSTEM_STORE", QFile::encodeName(m_dir.filePath(QStringLiteral("etc/KWendrin/LayvaultShellEx.ini"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("bin")));
        // The program file is created empty, so any lookup beside the program happens in the
        // temporary bin folder.
        QFile exe(program());
        QVERIFY(exe.open(QIODevice::WriteOnly));
        SetExecutablePath(program());
        // Each test starts with no autostart entry, so autostart starts off.
        QFile::remove(AutostartFilePath());
    }
    void cleanup()
    {
        // Undoes UseFakes and the answerer; an About window left open by a failed test is deleted
        // so it does not reach the next one.
        DropFakes();
        SetDialogAnswerer({});
        if (AboutWindow *about = CurrentAboutWindow())
            delete about;
    }

    // Each row lists the ids its form must have and those it must not have: #201 lacks 1000 to
    // 1003, 1007, 1009, 1016, 1017, 2014 and 2015, while 1013 and 1015 appear only in #201.
    void controlsOfEachForm_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("absent");
        QTest::newRow("#200") << QStringLiteral("#200")
                              << QList<int>{1, 2, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                                            1011, 1012, 1014, 1016, 1017, 2013, 2014, 2015}
                              << QList<int>{1013, 1015};
        QTest::newRow("#201") << QStringLiteral("#201")
                              << QList<int>{1, 2, 1004, 1005, 1006, 1008, 1010, 1011, 1012, 1013, 1014, 1015, 2013}
                              << QList<int>{1000, 1001, 1002, 1003, 1007, 1009, 1016, 1017, 2014, 2015};
    }
    void controlsOfEachForm()
    {
        QFETCH(QString, templateName);
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, absent);
        // Built directly rather than through runOptions, so it is never shown or run; the lookups
        // work on the widgets the constructor made.
        OptionsDialog dialog(templateName);
        for (int id : present)
            QVERIFY2(dialog.control(id), qPrintable(QString::number(id)));
        for (int id : absent)
            QVERIFY2(!dialog.control(id), qPrintable(QString::number(id)));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Layvault %1 - Options").arg(QStringLiteral(VLT_VERSION_TEXT)));
        QCOMPARE(qobject_cast<QGroupBox *>(dialog.control(1010))->title(), QStringLiteral("Confirmation before"));
        QCOMPARE(qobject_cast<QPushButton *>(dialog.control(2))->text(), QStringLiteral("Cancel"));
        // The desktop the tool works with is named.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("desktop"))->text().contains(QStringLiteral("fake")));
    }

    void switchesShowAndTakeTheOptions_data()
    {
        QTest::addColumn<QString>("templateName");
        QTest::newRow("#200") << QStringLiteral("#200");
        QTest::newRow("#201") << QStringLiteral("#201");
    }
    void switchesShowAndTakeTheOptions()
    {
        QFETCH(QString, templateName);
        // Only #200 shows 1000 and 1001, so those are read and changed only in that form.
        const bool full = templateName == QLatin1String("#200");
        // The starting values are chosen so that every switch flips. QueryRestore 1 shows 1004
        // checked and QuerySave 0 shows 1005 unchecked. DirectUndo 0 shows 1014 unchecked, and
        // unchecking 1008 takes SaveNotification from 1 to 0.
        OptionValues &o = Options();
        o.RestoreAtStart = 1;
        o.RestoreAtChange = 0;
        o.RestoreAtResume = 1;
        o.QueryRestore = 1;
        o.QuerySave = 0;
        o.QueryGrid = 1;
        o.DirectUndo = 0;
        o.SaveNotification = 1;
        const int result = runOptions(templateName, [&](OptionsDialog &d) {
            QCOMPARE(Check(d, 1004)->isChecked(), true);
            QCOMPARE(Check(d, 1005)->isChecked(), false);
            QCOMPARE(Check(d, 1014)->isChecked(), false);
            if (full) {
                QCOMPARE(Check(d, 1000)->isChecked(), true);
                QCOMPARE(Check(d, 1001)->isChecked(), false);
                QCOMPARE(Check(d, 1017)->isChecked(), true);
                Check(d, 1000)->setChecked(false);
                Check(d, 1001)->setChecked(true);
            }
            Check(d, 1004)->setChecked(false);
            Check(d, 1005)->setChecked(true);
            Check(d, 1014)->setChecked(true);
            Check(d, 1008)->setChecked(false);
            // Clicking OK (id 1) ends the dialog as accepted, so runOptions leaves it alone.
            Click(d, 1);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // Saved: read back from the store.
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(int(Options().QueryRestore), 0);
        QCOMPARE(int(Options().QuerySave), 1);
        QCOMPARE(int(Options().DirectUndo), 1);
        QCOMPARE(int(Options().SaveNotification), 0);
        // "#201" leaves the four it does not show as they were.
        QCOMPARE(int(Options().RestoreAtStart), full ? 0 : 1);
        QCOMPARE(int(Options().RestoreAtChange), full ? 1 : 0);
        QCOMPARE(int(Options().RestoreAtResume), 1);
        // The autostart switch was left unchecked, so the option stays 0 and no entry file is
        // written.
        QCOMPARE(int(Options().Autostart), 0);
        QVERIFY(!QFileInfo::exists(AutostartFilePath()));
    }

    void autostartFollowsTheEntry_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::newRow("written") << true;
        QTest::newRow("can't be written") << false;
    }
    void autostartFollowsTheEntry()
    {
        QFETCH(bool, writable);
        // The autostart entry's folder is removed, along with any file of that name, so each row
        // starts from nothing.
        const QString folder = QFileInfo(AutostartFilePath()).absolutePath();
        QDir(folder).removeRecursively();
        QFile::remove(folder);
        if (!writable) {
            QFile blocker(folder);  // a file where the folder must be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        // Checking 1002 and pressing OK turns autostart on; when the blocker stops the entry from
        // being written, the option falls back to 0 and IsAutostartEnabled stays false.
        runOptions(QStringLiteral("#200"), [](OptionsDialog &d) {
            Check(d, 1002)->setChecked(true);
        }, QDialog::Accepted);
        QCOMPARE(int(Options().Autostart), writable ? 1 : 0);
        QCOMPARE(IsAutostartEnabled(), writable);
        // Removes the blocking file, which would otherwise stop later autostart entries.
        QFile::remove(folder);
    }

    void cancelPutsBackLanguageAndFolder()
    {
        // A location saved to the store, to compare against after Cancel.
        Options().ExportLocation = QStringLiteral("/old/place");
        SaveOptions();
        const QString chosen = m_dir.filePath(QStringLiteral("exports"));
        // The folder has to exist for the file dialog to select it.
        QDir().mkpath(chosen);
        runOptions(QStringLiteral("#200"), [&](OptionsDialog &d) {
            // The language list changes the whole dialog at once.
            qobject_cast<QComboBox *>(d.control(2013))->setCurrentIndex(0);
            // Index 0 of the language list is German: the title, the check box text and both
            // buttons change at once.
            QCOMPARE(d.windowTitle(), QStringLiteral("Layvault %1 - Optionen").arg(QStringLiteral(VLT_VERSION_TEXT)));
            QCOMPARE(Check(d, 1000)->text(), QStringLiteral("&Programmstart"));
            QCOMPARE(qobject_cast<QPushButton *>(d.control(1007))->text(), QStringLiteral("Shell-&Erweiterung einschalten"));
            QCOMPARE(qobject_cast<QPushButton *>(d.control(2))->text(), QStringLiteral("Abbrechen"));
            // "..." picks a folder.
            DialogAnswerer outer = SetDialogAnswerer([&](QWidget *widget) {
                // SetDialogAnswerer returned the options answerer into outer. This inner one
                // answers the folder dialog that "..." (2014) opens by selecting chosen and
                // accepting, and outer is put back after the click so the options dialog still
                // gets closed.
                auto *files = qobject_cast<QFileDialog *>(widget);
                files->setDirectory(chosen);
                files->selectFile(chosen);
                QMetaObject::invokeMethod(files, "accept");
                return files->result();
            });
            Click(d, 2014);
            SetDialogAnswerer(outer);
            // Picking a folder writes the location into Options at once and the label 2015 shows
            // it, so Cancel has to undo both.
            QCOMPARE(Options().ExportLocation, chosen);
            QVERIFY(qobject_cast<ExportLocationLabel *>(d.control(2015))->shownText().endsWith(QStringLiteral("/exports")));
        });
        // After Cancel the language is back at 1 and the location back at the old value, in memory
        // and, after reloading, in the store.
        QCOMPARE(int(Options().Language), 1);
        QCOMPARE(Options().ExportLocation, QStringLiteral("/old/place"));
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(Options().ExportLocation, QStringLiteral("/old/place"));
    }

    void languageOutOfRangeIsEnglish()
    {
        // An imported or hand-edited store can hold any byte; reading it
        // gives a language the list can show.
        {
            // Scoped so the store is synced and released before InitOptions reads it.
            RegStore store;
            store.setBinary({}, QStringLiteral("Language"), QByteArray(1, char(7)));
            QVERIFY(store.sync());
        }
        // Although InitOptions is given de_DE, the out-of-range byte 7 shows as index 1.
        InitOptions(QStringLiteral("de_DE"));
        runOptions(QStringLiteral("#201"), [](OptionsDialog &d) {
            QCOMPARE(qobject_cast<QComboBox *>(d.control(2013))->currentIndex(), 1);
        }, QDialog::Accepted);
        // OK writes the shown index back, so the stored byte becomes 1.
        RegValue stored;
        QVERIFY(RegStore().readValue({}, QStringLiteral("Language"), stored));
        QCOMPARE(stored.data, QByteArray(1, char(1)));
    }

    void exportLocationShortenedInTheMiddle()
    {
        OptionsDialog dialog(QStringLiteral("#200"));
        auto *label = qobject_cast<ExportLocationLabel *>(dialog.control(2015));
        // With an empty location the label shows a fixed note instead of a path.
        Options().ExportLocation.clear();
        dialog.show();
        QCOMPARE(label->shownText(), QStringLiteral("No location selected."));
        // Builds a path of 210 characters: 11 for "/home/user/", eight folder names of 24 each and
        // 7 for "layouts".
        Options().ExportLocation = QStringLiteral("/home/user/") + QStringLiteral("a-very-long-folder-name/").repeated(8)
            + QStringLiteral("layouts");
        // The label is not told about the change; shownText works from the current option and cuts
        // the path in the middle with U+2026, keeping its start and its last folder.
        const QString shown = label->shownText();
        QVERIFY2(shown.contains(QChar(0x2026)), qPrintable(shown));
        QVERIFY(shown.startsWith(QStringLiteral("/home/")));
        QVERIFY(shown.endsWith(QStringLiteral("layouts")));
    }

    void shellExtensionButton()
    {
        OptionsDialog dialog(QStringLiteral("#200"));
        auto *button = qobject_cast<QPushButton *>(dialog.control(1007));
        QCOMPARE(button->text(), QStringLiteral("Turn on Shell &Extension"));
        // The file is missing: the error names it, the label stays.
        button->click();
        // The error box's lines are separated by carriage returns, and the box is owned by the
        // dialog's native window.
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, QStringLiteral("Layvault - Error"));
        QCOMPARE(m_boxes.shown[0].text, QStringLiteral("The registration of the shell extension failed!\rLayvaultShellEx.so is missing!\r\r"
                                                       "Please contact your system administrator!"));
        QCOMPARE(m_boxes.shown[0].owner, quintptr(dialog.winId()));
        // A failed registration leaves the button still offering to turn the extension on.
        QCOMPARE(button->text(), QStringLiteral("Turn on Shell &Extension"));

        // With LayvaultShellEx.so beside the program the button toggles; each click shows a note
        // and flips both the label and the registered state.
        QFile so(m_dir.filePath(QStringLiteral("bin/LayvaultShellEx.so")));
        QVERIFY(so.open(QIODevice::WriteOnly));
        button->click();
        QCOMPARE(m_boxes.shown.last().text, QStringLiteral("Shell extension was turned on."));
        QCOMPARE(button->text(), QStringLiteral("Turn off Shell &Extension"));
        QCOMPARE(IsShellExtensionRegistered(), 1);
        button->click();
        QCOMPARE(m_boxes.shown.last().text, QStringLiteral("Shell extension was turned off."));
        QCOMPARE(button->text(), QStringLiteral("Turn on Shell &Extension"));
        QCOMPARE(IsShellExtensionRegistered(), 0);
    }

    void cleanRegistry_data()
    {
        // otherInVendor puts another program's file in the store's folder, which must survive;
        // registered also registers the shell extension, which cleaning must undo.
        QTest::addColumn<bool>("otherInVendor");
        QTest::addColumn<bool>("registered");
        QTest::newRow("vendor folder empty") << false << false;
        QTest::newRow("vendor folder holds another program's file") << true << false;
        QTest::newRow("shell extension registered") << false << true;
    }
    void cleanRegistry()
    {
        QFETCH(bool, otherInVendor);
        QFETCH(bool, registered);
        // Two layouts under Res (the main one and a backup), one under 800x600, saved options and
        // an autostart entry give cleaning something to remove in every place it covers.
        StoreLayout({Res}, {QStringLiteral("a 1 2")});
        StoreLayout({Res, QStringLiteral("20121224183000S")}, {QStringLiteral("a 3 4")});
        StoreLayout({QStringLiteral("800x600")}, {QStringLiteral("a 5 6")});
        SaveOptions();
        QVERIFY(EnableAutostart());
        const QString vendor = QFileInfo(RegStore::FilePath()).absolutePath();
        const QString other = vendor + QStringLiteral("/Other.ini");
        if (otherInVendor) {
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (registered) {
            QFile so(m_dir.filePath(QStringLiteral("bin/LayvaultShellEx.so")));
            QVERIFY(so.open(QIODevice::WriteOnly));
            QVERIFY(RegisterShellExtension());
        }
        Options().Language = 1;
        // Only one answer is queued: No, for the first Clean Registry confirmation.
        m_boxes.answers = {IdNo};
        const int result = runOptions(QStringLiteral("#200"), [&](OptionsDialog &d) {
            // No: nothing happens.
            Click(d, 1003);
            QVERIFY(QFileInfo::exists(RegStore::FilePath()));
            QVERIFY(d.isVisible());
            // The language changed in the dialog is not put back by Clean Registry.
            qobject_cast<QComboBox *>(d.control(2013))->setCurrentIndex(0);
            Click(d, 1003);
        });
        // After the second click the dialog has ended as rejected and the registry is cleaned.
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(RegistryCleaned());
        // The second caption is German because the language list was set to index 0 between the
        // two clicks.
        QCOMPARE(m_boxes.captions(), (QStringList{QStringLiteral("Layvault - Clean registry"),
                                                  QStringLiteral("Layvault - Registry bereinigen")}));
        QVERIFY(!QFileInfo::exists(RegStore::FilePath()));
        // The vendor folder is removed only when cleaning leaves it empty.
        QCOMPARE(QFileInfo::exists(vendor), otherInVendor);
        QCOMPARE(QFileInfo::exists(other), otherInVendor);
        QVERIFY(!IsAutostartEnabled());
        QCOMPARE(IsShellExtensionRegistered(), 0);
        QCOMPARE(int(Options().Language), 0);
        // Removes the foreign file so the next row starts with an empty vendor folder.
        QFile::remove(other);
    }

    void cleanRegistryWithAFailingDeletion()
    {
        StoreLayout({Res}, {QStringLiteral("a 1 2")});
        StoreLayout({Res, QStringLiteral("20121224183000S")}, {QStringLiteral("a 3 4")});
        SaveOptions();
        // The store can't be written: its folder and file are read-only to
        // this process (an administrator is dropped to "nobody" for it).
        const QString file = RegStore::FilePath();
        const QString vendor = QFileInfo(file).absolutePath();
        QStringList opened;
        // Walks from the vendor folder's parent toward the root and stops before "/". Each folder
        // that others cannot enter gets group and other read and execute, so the dropped user can
        // reach the store, and is recorded in opened.
        for (QString dir = QFileInfo(vendor).absolutePath(); dir.size() > 1; dir = QFileInfo(dir).absolutePath()) {
            if (QFileInfo(dir).permissions() & QFileDevice::ExeOther)
                continue;
            opened << dir;
            QFile::setPermissions(dir, QFileInfo(dir).permissions() | QFileDevice::ExeGroup | QFileDevice::ReadGroup
                                           | QFileDevice::ExeOther | QFileDevice::ReadOther);
        }
        // Vendor folder: readable and enterable by all, writable by none. Store file: read-only. A
        // process that is not root can then neither delete nor rewrite them.
        const QFileDevice::Permissions readAll = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QFile::setPermissions(vendor, readAll | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QFile::setPermissions(file, readAll);
        // Root ignores permission bits, so a root run drops its effective user first; if the drop
        // fails, the test is skipped.
        const bool dropped = ::geteuid() == 0;
        if (dropped && ::seteuid(65534) != 0)
            QSKIP("cannot act as another user here");
        QStringList kept;
                const int result = CleanRegistry(&kept);
        // Back to root before permissions are changed again, since the dropped user may not change
        // them.
        if (dropped)
            QVERIFY(::seteuid(0) == 0);
        // Sets both back to owner-only access, and the opened folders likewise, so QTemporaryDir
        // and later tests can write and remove them.
        QFile::setPermissions(vendor, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const QString &dir : opened)
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // It ends, names what stayed, and the store is as it was.
        QCOMPARE(result, int(CleanStoreKept));
        // The result is CleanStoreKept, and the main layout key under Res is the one named as left
        // behind.
        QCOMPARE(kept, QStringList{Res});
        QFile stored(file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray content = stored.readAll();
        // The file still holds the backup key's encoded name and the export location entry, under
        // either its plain or its encoded name.
        QVERIFY(content.contains(RegStore::EncodeName(QStringLiteral("20121224183000S")).toUtf8()));
        QVERIFY(content.contains("vExportLocation") || content.contains(RegStore::EncodeName(QStringLiteral("ExportLocation")).toUtf8()));
    }

    void aboutWhileTheOptionsHoldTheLock()
    {
        runOptions(QStringLiteral("#201"), [](OptionsDialog &d) {
            // The options action holds the action lock; About runs under it too.
            Click(d, 1013);
            // The About window exists and is visible as soon as the click returns, while the
            // options action still holds its lock.
            AboutWindow *about = CurrentAboutWindow();
            QVERIFY(about);
            QCOMPARE(about->owner(), &d);
            QVERIFY(about->isVisible());
            // The dialog takes no input while it shows.
            QCOMPARE(about->windowModality(), Qt::WindowModal);
            QCOMPARE(about->parentWidget(), &d);
            about->close();
            // The event loop runs once so that the closed window is gone from CurrentAboutWindow
            // before the check.
            QCoreApplication::processEvents();
            QVERIFY(!CurrentAboutWindow());
            QVERIFY(d.isVisible());
        });
    }

    void startInSystemTray_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("error");
        // /bin/true starts and exits at once, so the start succeeds; the relative path of the
        // other row is resolved in the temporary folder, where no such program exists.
        QTest::newRow("started") << QStringLiteral("/bin/true") << QString();
        QTest::newRow("missing") << QStringLiteral("missing/Layvault") << QStringLiteral("Error starting Layvault!\rCode: 2");
    }
    void startInSystemTray()
    {
        QFETCH(QString, program);
        QFETCH(QString, error);
        SetExecutablePath(program.startsWith(QLatin1Char('/')) ? program : m_dir.filePath(program));
        // QuerySave is 1 in memory; unchecking 1005 must not reach the store, because the switches
        // are never read.
        Options().QuerySave = 1;
        const int result = runOptions(QStringLiteral("#201"), [&](OptionsDialog &d) {
            // The switches are not read: the options are saved as in memory.
            Check(d, 1005)->setChecked(false);
            // Starting the tray (1015) saves the options and ends the dialog: accepted when the
            // program started, rejected with one box when it did not.
            Click(d, 1015);
        });
        if (error.isEmpty()) {
            QCOMPARE(result, int(QDialog::Accepted));
            QVERIFY(m_boxes.shown.isEmpty());
        } else {
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(m_boxes.shown.size(), 1);
            QCOMPARE(m_boxes.shown[0].caption, QStringLiteral("Layvault"));
            QCOMPARE(m_boxes.shown[0].text, error);
        }
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(int(Options().QuerySave), 1);
    }

    void boxesShowInSwitchMode()
    {
        // /O runs in switch mode: the dialog's own boxes still show.
        State().SwitchMode = true;
        // ShowDialogs is off, yet Clean Registry's confirmation still shows; the queued No leaves
        // the registry alone.
        State().ShowDialogs = false;
        m_boxes.answers = {IdNo};
        OptionsDialog dialog(QStringLiteral("#200"));
        Click(dialog, 1003);
        QCOMPARE(m_boxes.shown.size(), 1);
        QVERIFY(!RegistryCleaned());
    }
};

int main(int argc, char **argv)
{
    // Hands the test class and the command line to the fixture's runner.
    return RunLayvaultTest<TestOptionsDialog>(argc, argv);
}

#include "test_optionsdialog.moc"
