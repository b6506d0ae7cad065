// Backups (kinds, list, prune, captions, delete all) and the save and
// restore commands with their questions and undo.
#include "layvaultfixture.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/commands.h"
#include "tools/iconlayout/trayentry.h"

#include <QDialog>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

using namespace layvault;
using namespace layvault_test;

namespace {

// Checks the backup and command behaviour of Layvault against a fake desktop and a scripted box
// answerer, all on the one resolution key that matches the fixture's default 1280x1024 screen.
// Each slot starts from FreshStart and UseFakes, so the store is empty, the clock reads 2012-12-24
// 18:30:00 and every box is recorded in m_boxes. Backup names come from that clock plus a kind
// letter, which lets the tests spell them out in full. Tests arrange rows in the desktop and the
// store, run one command, and then compare the desktop, the stored layouts, the backup names, the
// shown boxes and State().ExitCode.
const QString Res = QStringLiteral("1280x1024");


// Backup names are the subkeys under a resolution key, sorted ascending so that comparisons do not
// depend on the store's order; an absent key yields an empty list.
QStringList Backups(const QString &res = Res)
{
    QStringList names = RegStore().subkeys({res});
    names.sort();
    return names;
}

// The store file made unwritable for this process while it lives: by its
// permissions, or for root (whom they don't stop) as an immutable file.
struct ReadOnlyStore {
    // Read at construction, so the path is fixed to whatever RegStore::FilePath gives while the
    // fixture's XDG folders are in place.
    QString file = RegStore::FilePath();
    bool made = false;
    ReadOnlyStore()
    {
        // Root ignores mode bits, so it gets the immutable flag instead; otherwise the file
        // becomes read-only and its folder loses write permission, so the file can't be replaced
        // or created anew either.
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), file});
        else
            ::chmod(QFile::encodeName(file).constData(), 0444), ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0555);
        // The guard only counts as made when the file exists and still refuses an append; a
        // missing file or a filesystem without chattr support leaves made false, and the tests
        // skip.
        QFile probe(file);
        made = QFileInfo::exists(file) && !probe.open(QIODevice::Append);
    }
    // Undoes both settings, so the next test's FreshStart can remove and rewrite the file.
    ~ReadOnlyStore()
    {
        if (::geteuid() == 0)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), file});
        else
            ::chmod(QFile::encodeName(QFileInfo(file).path()).constData(), 0755), ::chmod(QFile::encodeName(file).constData(), 0644);
    }
};

} // namespace

// Shares m_desktop and m_boxes with the commands through UseFakes, which captures them by
// reference; every slot reads its results from these two members.
class TestCommands : public QObject {
    Q_OBJECT

    FakeDesktopState m_desktop;
    // Answers queue up in answers and are consumed one per box; once the queue is empty, every
    // further box gets IdYes.
    BoxScript m_boxes;

    // Rows are split on each blank, so names here can't hold blanks (unlike StoreLayout); the
    // icon's text equals its name.
    void setDesktop(const QStringList &rows)
    {
        m_desktop.icons.clear();
        for (const QString &row : rows) {
            const QStringList w = row.split(QLatin1Char(' '));
            m_desktop.icons << Icon(w[0], w[1].toInt(), w[2].toInt());
        }
    }
    QStringList desktop() const { return DesktopRows(m_desktop); }

private slots:
    // The store, options, clock and fakes are reset before every slot, so no backup, answer or
    // option carries over from one test into the next.
    void init()
    {
        FreshStart();
        UseFakes(m_desktop, m_boxes);
    }
    // Clears the desktop maker and box answerer, so no command reaches this object's members once
    // a test has ended.
    void cleanup() { DropFakes(); }

    // BackupLayout returns the new backup's name, or an empty string when there was nothing to
    // copy.
    void backupKinds()
    {
        // No layout, or an empty one: no backup.
        QVERIFY(BackupLayout(Res, BackupKindSave).isEmpty());
        StoreLayout({Res}, {});
        QVERIFY(BackupLayout(Res, BackupKindSave).isEmpty());
        QVERIFY(Backups().isEmpty());

        StoreLayout({Res}, {QStringLiteral("a 1 2"), QStringLiteral("b 3 4")});
        StoreLayout({QStringLiteral("800x600")}, {QStringLiteral("c 5 6")});
        StoreLayout({QStringLiteral("1024x768")}, {});
        // The name is the fixed clock as yyyyMMddhhmmss plus S for a save backup: 2012-12-24
        // 18:30:00 gives 20121224183000S.
        QCOMPARE(BackupLayout(Res, BackupKindSave), QStringLiteral("20121224183000S"));
        QCOMPARE(StoredLayout({Res, QStringLiteral("20121224183000S")}), (QStringList{QStringLiteral("a 1 2"), QStringLiteral("b 3 4")}));

        SetClock([] { return QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5)); });
        BackupAllLayouts();
        QCOMPARE(Backups(), (QStringList{QStringLiteral("20121224183000S"), QStringLiteral("20130102030405I")}));
        QCOMPARE(Backups(QStringLiteral("800x600")), QStringList{QStringLiteral("20130102030405I")});
        QVERIFY(Backups(QStringLiteral("1024x768")).isEmpty());
        // A backup holds no backups of its own.
        QVERIFY(RegStore().subkeys({Res, QStringLiteral("20130102030405I")}).isEmpty());
    }

    // The list holds at most ten names; with pruning on, the rest are deleted from the store, and
    // with it off they are only kept out of the list.
    void listAndPrune_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("prune");
        QTest::addColumn<int>("listed");
        QTest::addColumn<int>("kept");
        QTest::newRow("eleven, pruned") << 11 << true << 10 << 10;
        QTest::newRow("eleven, not pruned") << 11 << false << 11 << 11;
        QTest::newRow("ten") << 10 << true << 10 << 10;
        QTest::newRow("fifteen") << 15 << true << 10 << 10;
        QTest::newRow("none") << 0 << true << 0 << 0;
    }
    void listAndPrune()
    {
        QFETCH(int, count);
        QFETCH(bool, prune);
        QFETCH(int, listed);
        QFETCH(int, kept);
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        QStringList made;
        for (int i = 0; i < count; ++i) {
            // Made out of order, to show the sort.
            const int day = 1 + (i * 7) % count;
            const QString name = QStringLiteral("201201%1120000%2").arg(day, 2, 10, QLatin1Char('0')).arg(i % 2 ? 'R' : 'S');
            StoreLayout({Res, name}, {QStringLiteral("a 1 1")});
            made << name;
        }
        // Descending order is newest first, the order BackupList is expected in; made.last() is
        // therefore the oldest backup.
        std::sort(made.begin(), made.end(), std::greater<>());
        LoadBackupList(Res, prune);
        QCOMPARE(BackupList(), made.mid(0, listed));
        QCOMPARE(Backups().size(), kept);
        if (count > 10 && prune)
            QVERIFY(!Backups().contains(made.last()));  // the oldest went
    }

    // Names are sorted as plain text, so zzz ranks above any digit-led name; with four entries
    // nothing is pruned.
    void oddNamesAreListedBySortOfTheirStart()
    {
        StoreLayout({Res, QStringLiteral("20121224183000R")}, {});
        StoreLayout({Res, QStringLiteral("20121224183000S")}, {});
        StoreLayout({Res, QStringLiteral("zzz")}, {});
        StoreLayout({Res, QStringLiteral("19990101000000S")}, {});
        LoadBackupList(Res, true);
        // In descending order, the S backup of the same second comes before the R one, and zzz
        // leads the list even though it is no timestamp.
        QCOMPARE(BackupList().first(), QStringLiteral("zzz"));
        QCOMPARE(BackupList().last(), QStringLiteral("19990101000000S"));
        QCOMPARE(BackupList().size(), 4);
    }

    void captions_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        // The caption is the name's timestamp as a date, day first in German and month first in
        // English, followed by the kind letter in parentheses.
        QTest::newRow("German") << 0 << QStringLiteral("24.12.2012 18:30:00 (S)");
        QTest::newRow("English") << 1 << QStringLiteral("12/24/2012 18:30:00 (S)");
    }
    void captions()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        Options().Language = quint8(language);
        QCOMPARE(BackupCaption(QStringLiteral("20121224183000S")), caption);
    }

    // Answers follow the row names, 6 for Yes and 7 for No; left is how many of the twelve Res
    // backups survive.
    void deleteAll_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("left");
        QTest::newRow("German, Yes") << 0 << 6 << QStringLiteral("Layvault - Alle Backups löschen")
                                     << QStringLiteral("Wollen Sie wirklich alle Backups löschen?") << 0;
        QTest::newRow("English, No") << 1 << 7 << QStringLiteral("Layvault - Delete all Backups")
                                     << QStringLiteral("Do you really want to delete all backups?") << 12;
    }
    void deleteAll()
    {
        QFETCH(int, language);
        QFETCH(int, answer);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, left);
        Options().Language = quint8(language);
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        for (int i = 0; i < 12; ++i)
            StoreLayout({Res, QStringLiteral("201201%1000000S").arg(i + 1, 2, 10, QLatin1Char('0'))}, {QStringLiteral("a 1 1")});
        StoreLayout({QStringLiteral("800x600"), QStringLiteral("20120101000000S")}, {});
        // Exactly one answer is queued, for the single confirmation box the command is expected to
        // show.
        m_boxes.answers = {answer};
        DeleteAllBackupsAction();
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, caption);
        QCOMPARE(m_boxes.shown[0].text, text);
        QCOMPARE(m_boxes.shown[0].flags, int(BoxYesNo | BoxIconExclamation));
        QCOMPARE(Backups().size(), left);
        // The main layout itself is not a backup, so deleting all backups leaves it untouched
        // whatever the answer.
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("a 1 1")});
        QCOMPARE(Backups(QStringLiteral("800x600")).size(), 1);  // other resolutions keep theirs
    }

    // The rows cover asking or not, Yes or No, and an empty main layout; boxes counts every box
    // shown, the question included.
    void saveAction_data()
    {
        QTest::addColumn<int>("querySave");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("mainAfter");
        QTest::addColumn<QStringList>("backups");
        QTest::addColumn<int>("boxes");
        const QStringList old{QStringLiteral("a 1 1")};
        const QStringList now{QStringLiteral("a 5 5"), QStringLiteral("b 6 6")};
        // On Yes the old main layout moves into an S backup before the desktop becomes the new
        // main layout, and one more box follows the question.
        QTest::newRow("asked, Yes") << 1 << 6 << old << now << QStringList{QStringLiteral("20121224183000S")} << 2;
        QTest::newRow("asked, No") << 1 << 7 << old << old << QStringList() << 1;
        QTest::newRow("not asked") << 0 << 7 << old << now << QStringList{QStringLiteral("20121224183000S")} << 1;
        // With no stored main layout there is nothing to back up, yet the desktop is still saved
        // as the main layout.
        QTest::newRow("no main layout: no backup") << 0 << 6 << QStringList() << now << QStringList() << 1;
    }
    void saveAction()
    {
        QFETCH(int, querySave);
        QFETCH(int, answer);
        QFETCH(QStringList, before);
        QFETCH(QStringList, mainAfter);
        QFETCH(QStringList, backups);
        QFETCH(int, boxes);
        Options().QuerySave = quint8(querySave);
        m_boxes.answers = {answer};
        setDesktop({QStringLiteral("a 5 5"), QStringLiteral("b 6 6")});
        if (!before.isEmpty())
            StoreLayout({Res}, before);
        SaveAction();
        QCOMPARE(StoredLayout({Res}), mainAfter);
        QCOMPARE(Backups(), backups);
        // Each backup must hold the main layout as it was before the save, not the desktop.
        for (const QString &b : backups)
            QCOMPARE(StoredLayout({Res, b}), before);
        QCOMPARE(m_boxes.shown.size(), boxes);
    }

    void saveQuestionInBothLanguages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("German") << 0 << QStringLiteral("Layvault - Layout sichern")
                                << QStringLiteral("Möchten Sie das Icon-Layout für die Auflösung 1280x1024 sichern?");
        QTest::newRow("English") << 1 << QStringLiteral("Layvault - Save Layout")
                                 << QStringLiteral("Do you want to save the icon layout for 1280x1024?");
    }
    // Answering IdNo stops the save after the question, so only the question's caption, text and
    // flags are checked.
    void saveQuestionInBothLanguages()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        Options().Language = quint8(language);
        m_boxes.answers = {IdNo};
        SaveAction();
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, caption);
        QCOMPARE(m_boxes.shown[0].text, text);
        QCOMPARE(m_boxes.shown[0].flags, int(BoxYesNo | BoxIconQuestion));
    }

    // Throughout, desk is the desktop, main the stored main layout and B the one backup; R and S
    // are the names the fixed clock gives a new undo copy and a new save backup.
    void restoreAction_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("queryRestore");
        QTest::addColumn<int>("directUndo");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("desktopAfter");
        QTest::addColumn<QStringList>("mainAfter");
        QTest::addColumn<QStringList>("backupsAfter");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("exitCode");

        const QStringList desk{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")};
        const QStringList main{QStringLiteral("a 10 10"), QStringLiteral("b 20 20")};
        const QStringList backup{QStringLiteral("a 7 7"), QStringLiteral("b 8 8")};
        const QString B = QStringLiteral("20120101120000S");
        const QString R = QStringLiteral("20121224183000R");
        const QString S = QStringLiteral("20121224183000S");
        const QString ask = QStringLiteral("Layvault - Restore Layout");
        const QString askBackup = QStringLiteral("Layvault - Restore Layout - 01/01/2012 12:00:00 (S)");
        const QString mainQ = QStringLiteral("Layvault - Save main layout");

        // With QueryRestore and DirectUndo set, the first box asks to restore and the second asks
        // whether to keep the result; keeping leaves the undo copy R, while undoing puts desk back
        // and removes R.
        QTest::newRow("main, kept") << QString() << 1 << 1 << QList<int>{6, 6} << main << main << QStringList{B, R}
                                    << QStringList{ask, ask} << 0;
        QTest::newRow("main, undone") << QString() << 1 << 1 << QList<int>{6, 7} << desk << main << QStringList{B}
                                      << QStringList{ask, ask} << 0;
        QTest::newRow("main, not wanted") << QString() << 1 << 1 << QList<int>{7} << desk << main << QStringList{B}
                                          << QStringList{ask} << 0;
        QTest::newRow("main, no questions") << QString() << 0 << 0 << QList<int>{} << main << main << QStringList{B, R}
                                            << QStringList{} << 0;
        // Restoring a backup adds its caption to the first question; making it the main layout
        // moves the old main layout into S. The fourth box, a Save Layout one, finds the script
        // empty and gets Yes.
        QTest::newRow("backup, kept, made main") << B << 1 << 1 << QList<int>{6, 6, 6} << backup << backup
                                                 << QStringList{B, R, S} << QStringList{askBackup, ask, mainQ, QStringLiteral("Layvault - Save Layout")} << 0;
        // Without QueryRestore, the first box is the keep question, which carries no backup
        // caption.
        QTest::newRow("backup, kept, not made main") << B << 0 << 1 << QList<int>{6, 7} << backup << main << QStringList{B, R}
                                                     << QStringList{ask, mainQ} << 0;
        QTest::newRow("backup, undone") << B << 0 << 1 << QList<int>{7} << desk << main << QStringList{B}
                                        << QStringList{ask} << 0;
        // A selected backup that doesn't exist shows no box, leaves the desktop and main layout
        // alone and sets exit code 2.
        QTest::newRow("missing backup") << QStringLiteral("20000101000000S") << 0 << 0 << QList<int>{} << desk << main
                                        << QStringList{B, R} << QStringList{} << 2;
    }
    // The same desktop, main layout and backup are set up for every row; only the selection, the
    // options and the answers vary.
    void restoreAction()
    {
        QFETCH(QString, selected);
        QFETCH(int, queryRestore);
        QFETCH(int, directUndo);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, desktopAfter);
        QFETCH(QStringList, mainAfter);
        QFETCH(QStringList, backupsAfter);
        QFETCH(QStringList, captions);
        QFETCH(int, exitCode);
        Options().QueryRestore = quint8(queryRestore);
        Options().DirectUndo = quint8(directUndo);
        m_boxes.answers = answers;
        setDesktop({QStringLiteral("a 1 1"), QStringLiteral("b 2 2")});
        StoreLayout({Res}, {QStringLiteral("a 10 10"), QStringLiteral("b 20 20")});
        StoreLayout({Res, QStringLiteral("20120101120000S")}, {QStringLiteral("a 7 7"), QStringLiteral("b 8 8")});
        // An empty selection means the main layout is restored; otherwise it names the backup
        // subkey to restore.
        State().SelectedBackup = selected;
        RestoreAction();
        QCOMPARE(desktop(), desktopAfter);
        QCOMPARE(StoredLayout({Res}), mainAfter);
        QCOMPARE(Backups(), backupsAfter);
        QCOMPARE(m_boxes.captions(), captions);
        QCOMPARE(State().ExitCode, exitCode);
        if (backupsAfter.contains(QStringLiteral("20121224183000R")))  // the undo copy is the desktop before
            QCOMPARE(StoredLayout({Res, QStringLiteral("20121224183000R")}), (QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")}));
    }

    // A store that can't be written: the error first; a restore then can't
    // be undone, so instead of asking whether to keep it, it says so.
    void readOnlyStore_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::addColumn<int>("language");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("desktopAfter");
        QTest::addColumn<int>("exitCode");
        const QString error = QStringLiteral("Layvault - Error");
        QTest::newRow("save") << false << 1 << QList<int>{IdOK} << QStringList{error} << QString()
                              << QStringList{QStringLiteral("a 1 1")} << 2;
        // A No that a keep question would take as "undo" changes nothing.
        QTest::newRow("restore, no undo copy")
            << true << 1 << QList<int>{IdOK, IdNo} << QStringList{error, QStringLiteral("Layvault - Restore Layout")}
            << QStringLiteral("The previous layout could not be kept\r\nand can't be brought back.")
            << QStringList{QStringLiteral("a 10 10")} << 0;
        QTest::newRow("restore, no undo copy, German")
            << true << 0 << QList<int>{IdOK, IdNo} << QStringList{QStringLiteral("Layvault - Fehler"), QStringLiteral("Layvault - Layout restaurieren")}
            << QStringLiteral("Das vorherige Layout konnte nicht aufbewahrt werden\r\nund lässt sich nicht wiederherstellen.")
            << QStringList{QStringLiteral("a 10 10")} << 0;
    }
    // Every question option is off except DirectUndo, so any box shown comes from the failed write
    // or from the notice that stands in for the keep question.
    void readOnlyStore()
    {
        QFETCH(bool, restore);
        QFETCH(int, language);
        QFETCH(QList<int>, answers);
        QFETCH(QStringList, captions);
        QFETCH(QString, notice);
        QFETCH(QStringList, desktopAfter);
        QFETCH(int, exitCode);
        Options().Language = quint8(language);
        Options().QuerySave = 0;
        Options().QueryRestore = 0;
        Options().DirectUndo = 1;
        setDesktop({QStringLiteral("a 1 1")});
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        m_boxes.answers = answers;
        {
            // Kept in its own block so the destructor makes the store writable again before the
            // checks read it, including when QSKIP returns early.
            ReadOnlyStore readOnly;
            if (!readOnly.made)
                QSKIP("the store file can't be made read-only here (chattr +i needs ext4 or the like)");
            if (restore)
                RestoreAction();
            else
                SaveAction();
        }
        // Checked first: if fewer boxes were shown, this comparison fails and returns before
        // shown[0] or shown[1] are indexed.
        QCOMPARE(m_boxes.captions(), captions);
        QVERIFY2(m_boxes.shown[0].text.contains(RegStore::FilePath()), qPrintable(m_boxes.shown[0].text));
        // The first box is always the write error, which names the store file and shows an OK
        // button with a stop icon.
        QCOMPARE(m_boxes.shown[0].flags, int(BoxOK | BoxIconStop));
        if (!notice.isEmpty()) {
            QCOMPARE(m_boxes.shown[1].text, notice);
            QCOMPARE(m_boxes.shown[1].flags, int(BoxOK | BoxIconExclamation));
        }
        QCOMPARE(desktop(), desktopAfter);
        QCOMPARE(State().ExitCode, exitCode);
        // Nothing can be written, so the main layout stays as stored and no backup exists, even
        // where the desktop was changed.
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("a 10 10")});
        QCOMPARE(Backups(), QStringList());
    }

    // No undo copy because no desktop was found: the restore failed as well,
    // and nothing is said about keeping what did not change.
    void noDesktopNoNotice()
    {
        Options().QueryRestore = 0;
        Options().DirectUndo = 1;
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        // The fake then reports no desktop, so the restore fails; the captions are joined with |
        // only to print them if the check fails.
        m_desktop.present = false;
        RestoreAction();
        QVERIFY2(!m_boxes.captions().contains(QStringLiteral("Layvault - Restore Layout")), qPrintable(m_boxes.captions().join(u'|')));
        QCOMPARE(State().ExitCode, 2);
    }

    // Options accepted in the dialog but not storable are not dropped silently.
    void optionsNotStored()
    {
        // Writes the options first so the store file exists, which ReadOnlyStore needs before it
        // can count as made.
        QVERIFY(SaveOptions());
        State().OptionsTemplate = QStringLiteral("#201");
        // Stands in for the options dialog: changes QueryGrid in memory and accepts, so the
        // command then tries to store options into a store that can't be written.
        SetDialogAnswerer([](QWidget *) {
            Options().QueryGrid = 1;
            return int(QDialog::Accepted);
        });
        {
            ReadOnlyStore readOnly;
            if (!readOnly.made)
                QSKIP("the store file can't be made read-only here (chattr +i needs ext4 or the like)");
            OptionsAction();
        }
        SetDialogAnswerer({});
        QCOMPARE(m_boxes.captions(), QStringList{QStringLiteral("Layvault - Error")});
        QVERIFY2(m_boxes.shown[0].text.startsWith(QStringLiteral("The options could not be saved")), qPrintable(m_boxes.shown[0].text));
        // Reloading from the store drops the in-memory QueryGrid = 1, which shows that the
        // accepted change never reached the file.
        LoadOptions();
        QCOMPARE(int(Options().QueryGrid), 0);  // what reads the store sees what it holds
    }

    // Two restores within one second keep an undo copy each.
    void undoCopiesWithinOneSecond()
    {
        // No questions are asked, so each restore makes its undo copy and keeps the result
        // straight away.
        Options().QueryRestore = 0;
        Options().DirectUndo = 0;
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        setDesktop({QStringLiteral("a 1 1")});
        RestoreAction();
        setDesktop({QStringLiteral("a 2 2")});
        RestoreAction();
        // The clock doesn't move, so the second undo copy would take the first one's name; it gets
        // the next second, 183001, instead.
        QCOMPARE(Backups(), (QStringList{QStringLiteral("20121224183000R"), QStringLiteral("20121224183001R")}));
        QCOMPARE(StoredLayout({Res, QStringLiteral("20121224183000R")}), QStringList{QStringLiteral("a 1 1")});
        QCOMPARE(StoredLayout({Res, QStringLiteral("20121224183001R")}), QStringList{QStringLiteral("a 2 2")});
    }

    void restoreQuestionsInGerman()
    {
        Options().Language = 0;
        setDesktop({QStringLiteral("a 1 1")});
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        StoreLayout({Res, QStringLiteral("20120101120000S")}, {QStringLiteral("a 7 7")});
        State().SelectedBackup = QStringLiteral("20120101120000S");
        // The third answer, No, declines the main layout question, so no save box follows and
        // exactly three boxes are shown.
        m_boxes.answers = {IdYes, IdYes, IdNo};
        RestoreAction();
        QCOMPARE(m_boxes.shown.size(), 3);
        QCOMPARE(m_boxes.shown[0].caption, QStringLiteral("Layvault - Layout restaurieren - 01.01.2012 12:00:00 (S)"));
        QCOMPARE(m_boxes.shown[0].text, QStringLiteral("Möchten Sie das Icon-Layout für die Auflösung 1280x1024 restaurieren?"));
        QCOMPARE(m_boxes.shown[1].caption, QStringLiteral("Layvault - Layout restaurieren"));
        QCOMPARE(m_boxes.shown[1].text, QStringLiteral("Wollen Sie dieses Layout behalten?"));
        QCOMPARE(m_boxes.shown[2].caption, QStringLiteral("Layvault - Hauptlayout sichern"));
        QCOMPARE(m_boxes.shown[2].text, QStringLiteral("Soll dieses Layout als Hauptlayout gesichert werden?"));
    }

    // With SwitchMode on and ShowDialogs off, the box answerer that says No is never allowed to
    // decide the outcome.
    void switchModeRestoresWithoutBoxes()
    {
        State().SwitchMode = true;
        State().ShowDialogs = false;
        // Overrides the script that UseFakes installed for this test only; DropFakes in cleanup
        // and the next init replace it.
        SetBoxAnswerer([](const BoxRecord &) { return int(IdNo); });
        setDesktop({QStringLiteral("a 1 1")});
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        StoreLayout({Res, QStringLiteral("20120101120000S")}, {QStringLiteral("a 7 7")});
        State().SelectedBackup = QStringLiteral("20120101120000S");
        RestoreAction();  // every question counts as Yes: kept and made main
        QCOMPARE(desktop(), QStringList{QStringLiteral("a 7 7")});
        QCOMPARE(StoredLayout({Res}), QStringList{QStringLiteral("a 7 7")});
    }

    // Rows restore and then undo (6, then 7 on the keep question); with QueryGrid on, the two
    // extra grid questions are also answered No.
    void undoLeavesAlignToGridAsBefore_data()
    {
        QTest::addColumn<bool>("gridBefore");
        QTest::addColumn<int>("queryGrid");
        QTest::addColumn<QList<int>>("answers");
        QTest::newRow("on, turned back on") << true << 0 << QList<int>{6, 7};
        QTest::newRow("on, question No twice") << true << 1 << QList<int>{6, 7, 7, 7};
        QTest::newRow("off") << false << 0 << QList<int>{6, 7};
    }
    void undoLeavesAlignToGridAsBefore()
    {
        QFETCH(bool, gridBefore);
        QFETCH(int, queryGrid);
        QFETCH(QList<int>, answers);
        Options().QueryGrid = quint8(queryGrid);
        // Records the fake's grid setting before the restore, so the check after undo can compare
        // against the value the test started with.
        m_desktop.alignToGrid = gridBefore;
        m_boxes.answers = answers;
        setDesktop({QStringLiteral("a 1 1")});
        StoreLayout({Res}, {QStringLiteral("a 10 10")});
        RestoreAction();
        QCOMPARE(desktop(), QStringList{QStringLiteral("a 1 1")});
        // After undo, align to grid must be back as it was before the restore, and auto arrange
        // must be off.
        QCOMPARE(m_desktop.alignToGrid, gridBefore);
        QCOMPARE(m_desktop.autoArrange, false);
    }
};

// Uses the default 1280x1024 offscreen screen, which is the resolution Res names.
int main(int argc, char **argv)
{
    return RunLayvaultTest<TestCommands>(argc, argv);
}

#include "test_commands.moc"
