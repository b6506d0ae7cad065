// Save, restore and compare between a fake desktop and the store.
#include "layvaultfixture.h"

using namespace layvault;
using namespace layvault_test;

namespace {

// The resolution key the fixture's primary screen yields; every layout in these tests is stored
// under it, and backups and undo copies sit beneath it under a second key part.
const QString Res = QStringLiteral("1280x1024");

// "name x y" per icon; a fourth word "unreadable" makes the icon unreadable;
// "name|label x y" gives it a label of its own.
QList<FakeIcon> Icons(const QStringList &rows)
{
    QList<FakeIcon> icons;
    for (const QString &row : rows) {
        // Rows are split on single spaces, so each needs at least three words; any fourth word,
        // whatever it says, marks the icon unreadable.
        const QStringList w = row.split(QLatin1Char(' '));
        // Without a "|" the list has one entry and value(1) gives an empty label; "/d/x.txt|Notes
        // 1 2" gives name "/d/x.txt", label "Notes" and position (1, 2).
        const QStringList nameLabel = w[0].split(QLatin1Char('|'));
        FakeIcon icon = Icon(nameLabel[0], w[1].toInt(), w[2].toInt(), nameLabel.value(1));
        icon.unreadable = w.size() > 3;
        icons << icon;
    }
    return icons;
}



} // namespace

// Each test builds the fake desktop's icons with Icons and reads them back with DesktopRows, both
// in the "name x y" row form, so expected desktops and stored layouts are written the same way.
class TestLayoutStore : public QObject {
    Q_OBJECT

    FakeDesktopState m_desktop;
    // Scripted message boxes: shown keeps the caption, text and flags of each box in order,
    // answers supplies the button each question returns, and captions() lists just the captions.
    BoxScript m_boxes;

private slots:
    void init()
    {
        // The fakes are installed after FreshStart, and DropFakes in cleanup removes them after
        // every test, so each test sets the fields of m_desktop and m_boxes before calling the
        // code and reads their logs afterwards.
        FreshStart();
        UseFakes(m_desktop, m_boxes);
    }
    void cleanup() { DropFakes(); }

    // The choice of desktop by LAYVAULT_DESKTOP; the file-backed fake keeps
    // its changes where another process reads them.
    void desktopChoice_data()
    {
        QTest::addColumn<QByteArray>("choice");
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("attaches");
        QTest::newRow("fake with file") << QByteArray("fake") << true << true;
        QTest::newRow("FAKE, any case") << QByteArray("FAKE") << true << true;
        // The fake cannot attach without its file, so naming the fake alone is not enough.
        QTest::newRow("fake without file") << QByteArray("fake") << false << false;
        // "auto" finds no real desktop here and does not fall back to the fake, even with the file
        // given.
        QTest::newRow("auto, no real desktop") << QByteArray("auto") << true << false;
        QTest::newRow("unknown name") << QByteArray("nosuchdesktop") << true << false;
    }
    void desktopChoice()
    {
        QFETCH(QByteArray, choice);
        QFETCH(bool, withFile);
        QFETCH(bool, attaches);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("desktop.json"));
        FakeDesktopState state;
        state.icons = Icons({QStringLiteral("a 1 1"), QStringLiteral("b 2 2")});
        QVERIFY(SaveFakeDesktop(file, state));
        // The variables are cleared right after CreateDesktopHost, so the later attach and edits
        // succeed only if the host kept the choice and file path it was created with; clearing
        // also keeps them out of later tests.
        qputenv("LAYVAULT_DESKTOP", choice);
        qputenv("LAYVAULT_FAKE_DESKTOP_FILE", withFile ? QFile::encodeName(file) : QByteArray());
        std::unique_ptr<DesktopHost> host = CreateDesktopHost();
        qunsetenv("LAYVAULT_DESKTOP");
        qunsetenv("LAYVAULT_FAKE_DESKTOP_FILE");
        QCOMPARE(host->attach(), attaches);
        if (!attaches) {
            // A host that cannot attach still reports an error code, and in all three such rows it
            // begins with "0 ".
            QVERIFY(host->errorCode().startsWith(QStringLiteral("0 ")));
            return;
        }
        QVERIFY(host->open());
        QCOMPARE(host->count(), 2);
        // Moves the second icon, "b", to a negative x; reading the file back proves the change
        // reached the file and did not stay in the host's memory.
        QVERIFY(host->setItemPosition(1, PackPosition(-7, 9)));
        host->toggleAlignToGrid();
        FakeDesktopState reread;
        QVERIFY(LoadFakeDesktop(file, reread));
        // The first icon is untouched, and the grid toggle is found in the file as well.
        QCOMPARE(DesktopRows(reread), (QStringList{QStringLiteral("a 1 1"), QStringLiteral("b -7 9")}));
        QVERIFY(reread.alignToGrid);
    }

    void resolutionFromThePrimaryScreen()
    {
        // The fixture's primary screen must give the same key as Res; every other test in this
        // class depends on that.
        QCOMPARE(ResolutionKeyName(), Res);
    }

    void packedPositions_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<QByteArray>("bytes");
        // Each row expects x then y as two-byte little-endian two's-complement values: 10 gives 0a
        // 00, -1 gives ff ff, 300 gives 2c 01 and -300 gives d4 fe.
        QTest::newRow("plain") << 10 << 20 << QByteArray("\x0a\x00\x14\x00", 4);
        QTest::newRow("negative x") << -1 << 2 << QByteArray("\xff\xff\x02\x00", 4);
        QTest::newRow("negative y") << 300 << -300 << QByteArray("\x2c\x01\xd4\xfe", 4);
    }
    void packedPositions()
    {
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(QByteArray, bytes);
        const quint32 packed = PackPosition(x, y);
        QCOMPARE(PositionBytes(packed), bytes);
        quint32 back = 0;
        QVERIFY(PositionFromBytes(bytes, back));
        QCOMPARE(PositionX(back), x);
        QCOMPARE(PositionY(back), y);
        // A value of only three bytes is refused; restore relies on this to skip values of another
        // length, as valueOfOtherLengthIsNoPosition checks.
        QVERIFY(!PositionFromBytes(bytes.left(3), back));
    }

    void save_data()
    {
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("openFails");
        QTest::addColumn<bool>("asUndo");
        // before is stored under both the main key and a backup key; mainAfter and undoAfter are
        // the rows expected afterwards, and boxes the captions of the boxes shown.
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("mainAfter");
        QTest::addColumn<QStringList>("undoAfter");
        QTest::addColumn<QStringList>("boxes");

        const QStringList two{QStringLiteral("a 10 20"), QStringLiteral("b 30 40")};
        const QStringList saved{QStringLiteral("Layvault - Save Layout")};
        QTest::newRow("first save") << two << true << false << false << QStringList() << 0 << two << QStringList() << saved;
        // The main layout is replaced whole: "gone" from the earlier save is dropped and "a" takes
        // its new place, while the backup keeps both old rows.
        QTest::newRow("deleted icons vanish")
            << two << true << false << false << QStringList{QStringLiteral("gone 1 1"), QStringLiteral("a 0 0")}
            << 0 << two << QStringList() << saved;
        // Two icons sharing the label "Notes" are stored by name, so each keeps its own value
        // instead of one overwriting the other.
        QTest::newRow("shared labels keep two values")
            << QStringList{QStringLiteral("/d/x.txt|Notes 1 2"), QStringLiteral("/d/y.txt|Notes 3 4")} << true << false << false
            << QStringList() << 0 << QStringList{QStringLiteral("/d/x.txt 1 2"), QStringLiteral("/d/y.txt 3 4")} << QStringList() << saved;
        QTest::newRow("unreadable icon left out")
            << QStringList{QStringLiteral("a 10 20"), QStringLiteral("u 5 5 unreadable"), QStringLiteral("b 30 40")}
            << true << false << false << QStringList() << 0 << two << QStringList() << saved;
        // An unreadable first icon must not stop the icons after it from being saved.
        QTest::newRow("first icon unreadable")
            << QStringList{QStringLiteral("u 5 5 unreadable"), QStringLiteral("a 10 20")} << true << false << false
            << QStringList() << 0 << QStringList{QStringLiteral("a 10 20")} << QStringList() << saved;
        QTest::newRow("negative coordinates")
            << QStringList{QStringLiteral("left -1200 -5")} << true << false << false << QStringList() << 0
            << QStringList{QStringLiteral("left -1200 -5")} << QStringList() << saved;
        // With no desktop the save ends with exit code 2 and an error box, and the layout stored
        // before stays as it was.
        QTest::newRow("no desktop: layout untouched")
            << two << false << false << false << QStringList{QStringLiteral("old 1 1")} << 2
            << QStringList{QStringLiteral("old 1 1")} << QStringList() << QStringList{QStringLiteral("Layvault - Error")};
        // A desktop that is present but fails to open also gives exit code 2 and leaves the layout
        // alone, yet shows no box.
        QTest::newRow("desktop can't be read: layout untouched")
            << two << true << true << false << QStringList{QStringLiteral("old 1 1")} << 2
            << QStringList{QStringLiteral("old 1 1")} << QStringList() << QStringList();
        // A save as undo writes the desktop to a separate undo key, leaves the main layout
        // untouched and shows no box.
        QTest::newRow("undo copy") << two << true << false << true << QStringList{QStringLiteral("old 1 1")} << 0
                                   << QStringList{QStringLiteral("old 1 1")} << two << QStringList();
    }
    void save()
    {
        QFETCH(QStringList, icons);
        QFETCH(bool, present);
        QFETCH(bool, openFails);
        QFETCH(bool, asUndo);
        QFETCH(QStringList, before);
        QFETCH(int, exitCode);
        QFETCH(QStringList, mainAfter);
        QFETCH(QStringList, undoAfter);
        QFETCH(QStringList, boxes);
        m_desktop.icons = Icons(icons);
        m_desktop.present = present;
        m_desktop.openFails = openFails;
        // A backup under Res that every save must leave as it is.
        const RegKey backup{Res, QStringLiteral("20121224183000S")};
        if (!before.isEmpty()) {
            StoreLayout({Res}, before);
            StoreLayout(backup, before);
        }
        // A value no path sets, so the comparison below proves SaveLayout wrote the exit code
        // itself.
        State().ExitCode = 7;
        QString undoKey;
        SaveLayout(asUndo, &undoKey);
        QCOMPARE(State().ExitCode, exitCode);
        QCOMPARE(StoredLayout({Res}), mainAfter);
        if (!before.isEmpty())
            QCOMPARE(StoredLayout(backup), [&] { before.sort(); return before; }());  // backups stay
        if (asUndo) {
            // The undo key is fixed under the fixture, so it is compared literally; it differs
            // from the backup key only in its last letter.
            QCOMPARE(undoKey, QStringLiteral("20121224183000R"));
            QCOMPARE(StoredLayout({Res, undoKey}), undoAfter);
        }
        QCOMPARE(m_boxes.captions(), boxes);
        // Saving only reads the desktop: in no row does the fake log a move.
        QVERIFY(m_desktop.log.filter(QStringLiteral("move")).isEmpty());
    }

    void savedAndNotFoundBoxes_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("notLaidOut");  // not present: runs, no icons laid out for this size
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        // Language 0 selects German texts and 1 English; a saved layout shows an OK button with an
        // information icon, errors an OK button with a stop icon.
        QTest::newRow("saved, German") << 0 << true << false << QStringLiteral("Layvault - Layout sichern")
                                       << QStringLiteral("Das Icon-Layout für die Auflösung 1280x1024 wurde gesichert.")
                                       << int(BoxOK | BoxIconInformation);
        QTest::newRow("saved, English") << 1 << true << false << QStringLiteral("Layvault - Save Layout")
                                        << QStringLiteral("The icon layout for 1280x1024 was saved.")
                                        << int(BoxOK | BoxIconInformation);
        // The error code text is the same in both languages and ends in 2, like the exit code.
        QTest::newRow("not found, German") << 0 << false << false << QStringLiteral("Layvault - Fehler")
                                           << QStringLiteral("Desktop nicht gefunden!\r\nFehlercode: 0 2") << int(BoxOK | BoxIconStop);
        QTest::newRow("not found, English") << 1 << false << false << QStringLiteral("Layvault - Error")
                                            << QStringLiteral("Desktop not found!\r\nError code: 0 2") << int(BoxOK | BoxIconStop);
        // A desktop that has not laid out its icons for this size gets its own text instead of
        // "not found", with the same caption, flags and exit code 2.
        QTest::newRow("size not laid out, German")
            << 0 << false << true << QStringLiteral("Layvault - Fehler")
            << QStringLiteral("Der Desktop hat die Icons für diese Bildschirmgröße noch nicht angeordnet.\r\n"
                              "Bitte einmal ein Icon verschieben und es dann erneut versuchen.")
            << int(BoxOK | BoxIconStop);
        QTest::newRow("size not laid out, English")
            << 1 << false << true << QStringLiteral("Layvault - Error")
            << QStringLiteral("The desktop has not laid out its icons for this screen size yet.\r\n"
                              "Please move an icon once, then try again.")
            << int(BoxOK | BoxIconStop);
    }
    void savedAndNotFoundBoxes()
    {
        QFETCH(int, language);
        QFETCH(bool, present);
        QFETCH(bool, notLaidOut);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(int, flags);
        Options().Language = quint8(language);
        m_desktop.present = present;
        m_desktop.notLaidOut = notLaidOut;
        m_desktop.icons = Icons({QStringLiteral("a 1 1")});
        SaveLayout(false);
        // Exactly one box per save, whether it reports success or an error.
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, caption);
        QCOMPARE(m_boxes.shown[0].text, text);
        QCOMPARE(m_boxes.shown[0].flags, flags);
        QCOMPARE(State().ExitCode, present ? 0 : 2);
        if (present)
            return;
        // A restore says the same and ends the same way.
        RestoreLayout(QString());
        // The restore adds one more box carrying the same text as the save's.
        QCOMPARE(m_boxes.shown.size(), 2);
        QCOMPARE(m_boxes.shown[1].text, text);
        QCOMPARE(State().ExitCode, 2);
    }

    void noSaveBoxWithoutNotification()
    {
        // With SaveNotification 0 a successful save still sets exit code 0 but shows no box.
        Options().SaveNotification = 0;
        m_desktop.icons = Icons({QStringLiteral("a 1 1")});
        SaveLayout(false);
        QCOMPARE(State().ExitCode, 0);
        QVERIFY(m_boxes.shown.isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<bool>("autoArrange");
        // queryGrid 1 asks before turning the grid back on; answer is what the scripted box
        // returns, and by the row names 6 is Yes and 7 is No.
        QTest::addColumn<int>("queryGrid");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("layoutKey");  // "" main, "-" none stored, "!key" a missing backup, else a backup
        QTest::addColumn<QStringList>("layout");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QStringList>("boxes");

        const QStringList two{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")};
        const QStringList stored{QStringLiteral("a 10 20"), QStringLiteral("b -30 40")};
        // Equal to stored: after a restore the desktop must look exactly as the layout says.
        const QStringList moved{QStringLiteral("a 10 20"), QStringLiteral("b -30 40")};
        // The fake logs each move as "move index x y" and one commit after all moves.
        const QStringList moves{QStringLiteral("move 0 10 20"), QStringLiteral("move 1 -30 40"), QStringLiteral("commit")};
        // Without grid or auto-arrange the restore only moves and commits, and shows no box.
        QTest::newRow("main layout") << two << false << false << 0 << 6 << QString() << stored << 0 << moved << moves << QStringList();
        // This row also stores a decoy main layout (see restore), so a restore that read the main
        // key would put the icons elsewhere.
        QTest::newRow("backup") << two << false << false << 0 << 6 << QStringLiteral("20121224183000S") << stored << 0 << moved
                                << moves << QStringList();
        // "new" has no stored value and is neither moved nor logged; "b" has a value but no icon
        // and is ignored.
        QTest::newRow("icon without value keeps its place")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("new 5 5")} << false << false << 0 << 6 << QString() << stored << 0
            << QStringList{QStringLiteral("a 10 20"), QStringLiteral("new 5 5")}
            << QStringList{QStringLiteral("move 0 10 20"), QStringLiteral("commit")} << QStringList();
        // The unreadable icon at index 0 is not moved; only index 1 is.
        QTest::newRow("unreadable icon stays")
            << QStringList{QStringLiteral("a 1 1 unreadable"), QStringLiteral("b 2 2")} << false << false << 0 << 6 << QString()
            << stored << 0 << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b -30 40")}
            << QStringList{QStringLiteral("move 1 -30 40"), QStringLiteral("commit")} << QStringList();
        // With queryGrid 0 the grid is turned back on unasked after the moves, while auto-arrange,
        // turned off before them, stays off.
        QTest::newRow("grid back on without asking")
            << two << true << true << 0 << 6 << QString() << stored << 0 << moved
            << QStringList{QStringLiteral("grid off"), QStringLiteral("auto off")} + moves + QStringList{QStringLiteral("grid on")}
            << QStringList();
        // Yes turns the grid back on after the moves; the question box is the only box shown.
        QTest::newRow("grid question answered Yes")
            << two << true << false << 1 << 6 << QString() << stored << 0 << moved
            << QStringList{QStringLiteral("grid off")} + moves + QStringList{QStringLiteral("grid on")}
            << QStringList{QStringLiteral("Layvault - Layout restored")};
        // No leaves the grid off; the same question box is shown.
        QTest::newRow("grid question answered No")
            << two << true << false << 1 << 7 << QString() << stored << 0 << moved << QStringList{QStringLiteral("grid off")} + moves
            << QStringList{QStringLiteral("Layvault - Layout restored")};
        // With nothing stored the restore ends with exit code 2 and touches nothing, not even grid
        // or auto-arrange, and shows no box.
        QTest::newRow("never saved: nothing touched")
            << two << true << true << 0 << 6 << QStringLiteral("-") << QStringList() << 2 << two << QStringList() << QStringList();
        // A main key with no values counts as no layout.
        QTest::newRow("main layout without values: nothing touched")
            << two << true << false << 0 << 6 << QString() << QStringList() << 2 << two << QStringList() << QStringList();
        // A backup key that was never stored fails without falling back to the main key, and no
        // grid question is asked though queryGrid is 1.
        QTest::newRow("missing backup: nothing touched")
            << two << true << false << 1 << 6 << QStringLiteral("!20000101000000S") << QStringList() << 2 << two << QStringList()
            << QStringList();
    }
    // A desktop that doesn't keep what was placed fails the restore.
    void restoreTheDesktopDoesNotKeep()
    {
        m_desktop.icons = Icons({QStringLiteral("a 1 1")});
        // The fake refuses to keep the placed icons at commit.
        m_desktop.commitFails = true;
        StoreLayout({Res}, QStringList{QStringLiteral("a 10 20")});
        // Set to 0 first, so the change to ExitNoLayout shows the failure was reported.
        State().ExitCode = 0;
        RestoreLayout(QString());
        QCOMPARE(State().ExitCode, int(ExitNoLayout));
        // Commit is the last log entry: nothing, not even a grid toggle, runs after the failed
        // commit.
        QCOMPARE(m_desktop.log.last(), QStringLiteral("commit"));
    }

    void restore()
    {
        QFETCH(QStringList, icons);
        QFETCH(bool, grid);
        QFETCH(bool, autoArrange);
        QFETCH(int, queryGrid);
        QFETCH(int, answer);
        QFETCH(QString, layoutKey);
        QFETCH(QStringList, layout);
        QFETCH(int, exitCode);
        QFETCH(QStringList, after);
        QFETCH(QStringList, log);
        QFETCH(QStringList, boxes);
        m_desktop.icons = Icons(icons);
        m_desktop.alignToGrid = grid;
        m_desktop.autoArrange = autoArrange;
        Options().QueryGrid = quint8(queryGrid);
        m_boxes.answers = {answer};
        QString key = layoutKey;
        // "-" stores nothing and restores the main key, so there is no layout at all.
        if (key == QLatin1String("-")) {
            key.clear();
        } else if (key.startsWith(QLatin1Char('!'))) {
            StoreLayout({Res}, layout);  // only the main layout exists
            key = key.mid(1);
        } else {
            if (key.isEmpty()) {
                StoreLayout({Res}, layout);
            } else {
                // A decoy in the main key: if the restore read it instead of the backup, "decoy"
                // would not move anything and "a", "b" would keep their places.
                StoreLayout({Res}, QStringList{QStringLiteral("decoy 0 0")});
                StoreLayout({Res, key}, layout);
            }
        }
        // A value no path sets, so the comparison shows RestoreLayout wrote the exit code.
        State().ExitCode = 7;
        RestoreLayout(key);
        QCOMPARE(State().ExitCode, exitCode);
        QCOMPARE(DesktopRows(m_desktop), after);
        QCOMPARE(m_desktop.log, log);
        QCOMPARE(m_boxes.captions(), boxes);
        // On failure the desktop keeps its grid and auto-arrange settings.
        if (exitCode != 0) {
            QCOMPARE(m_desktop.alignToGrid, grid);
            QCOMPARE(m_desktop.autoArrange, autoArrange);
        }
    }

    void gridQuestionInBothLanguages_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        // This question uses "\r" as its line break, unlike the "\r\n" of the error boxes; only
        // the start of the text is compared.
        QTest::newRow("German") << 0 << QStringLiteral("Layvault - Layout restauriert")
                                << QStringLiteral("Um das Layout zu restaurieren, musste\rdie automatische");
        QTest::newRow("English") << 1 << QStringLiteral("Layvault - Layout restored")
                                 << QStringLiteral("'Align to Grid' had to be turned off\rin order to restore");
    }
    void gridQuestionInBothLanguages()
    {
        QFETCH(int, language);
        QFETCH(QString, caption);
        QFETCH(QString, start);
        Options().Language = quint8(language);
        // QueryGrid 1 with the grid on makes the restore ask before turning the grid back on.
        Options().QueryGrid = 1;
        m_desktop.alignToGrid = true;
        m_desktop.icons = Icons({QStringLiteral("a 1 1")});
        StoreLayout({Res}, {QStringLiteral("a 2 2")});
        RestoreLayout(QString());
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, caption);
        QVERIFY2(m_boxes.shown[0].text.startsWith(start), qPrintable(m_boxes.shown[0].text));
        // The question offers Yes and No with a question icon.
        QCOMPARE(m_boxes.shown[0].flags, int(BoxYesNo | BoxIconQuestion));
    }

    void restoreWithoutDesktop()
    {
        // A stored layout does not help without a desktop: exit code 2 and one error box.
        m_desktop.present = false;
        StoreLayout({Res}, {QStringLiteral("a 2 2")});
        RestoreLayout(QString());
        QCOMPARE(State().ExitCode, 2);
        QCOMPARE(m_boxes.captions(), QStringList{QStringLiteral("Layvault - Error")});
    }

    void valueOfOtherLengthIsNoPosition()
    {
        m_desktop.icons = Icons({QStringLiteral("a 1 1"), QStringLiteral("b 2 2")});
        RegStore store;
        // Written straight into the store to give "a" a three-byte value; sync makes both values
        // readable before the restore.
        store.setBinary({Res}, QStringLiteral("a"), QByteArray(3, '\1'));
        store.setBinary({Res}, QStringLiteral("b"), PositionBytes(PackPosition(9, 9)));
        QVERIFY(store.sync());
        RestoreLayout(QString());
        // "a" keeps its place because its value is no position, while "b" is still restored.
        QCOMPARE(DesktopRows(m_desktop), (QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 9 9")}));
    }

    void compare_data()
    {
        QTest::addColumn<QStringList>("icons");
        QTest::addColumn<QStringList>("layout");  // empty: no key at all
        // differsFromKey is the expected result of LayoutDiffersFromKey for the main key,
        // differsFromMain that of DesktopDiffersFromMainLayout.
        QTest::addColumn<bool>("differsFromKey");
        QTest::addColumn<bool>("differsFromMain");
        const QStringList two{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")};
        QTest::newRow("equal") << two << two << false << false;
        QTest::newRow("one moved") << two << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 3")} << true << true;
        // An icon without a stored value does not count for the key comparison but does for the
        // main-layout check; a value without an icon behaves the same.
        QTest::newRow("icon without value")
            << two << QStringList{QStringLiteral("a 1 1")} << false << true;
        QTest::newRow("value without icon")
            << QStringList{QStringLiteral("a 1 1")} << two << false << true;
        // With no key at all both report a difference.
        QTest::newRow("no layout") << two << QStringList() << true << true;
        // The unreadable icon is left out although its position differs from the stored one.
        QTest::newRow("unreadable icon not compared")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 7 7 unreadable")} << two << false << false;
        // As a save leaves it: an icon the tool can't keep (a name with "]"
        // on the Xfce desktop) has no value and still nothing differs.
        QTest::newRow("unreadable icon without value")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b] 7 7 unreadable")} << QStringList{QStringLiteral("a 1 1")}
            << false << false;
        // The unreadable icon does not cover for stored values without an icon: "c" and "d" still
        // make the main-layout check differ.
        QTest::newRow("value without icon beside an unreadable one")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b] 7 7 unreadable")}
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("c 2 2"), QStringLiteral("d 3 3")} << false << true;
        QTest::newRow("negative positions equal")
            << QStringList{QStringLiteral("a -5 -6")} << QStringList{QStringLiteral("a -5 -6")} << false << false;
    }
    void compare()
    {
        QFETCH(QStringList, icons);
        QFETCH(QStringList, layout);
        QFETCH(bool, differsFromKey);
        QFETCH(bool, differsFromMain);
        m_desktop.icons = Icons(icons);
        if (!layout.isEmpty())
            StoreLayout({Res}, layout);
        // Set by neither function; the check at the end proves comparing never writes the exit
        // code.
        State().ExitCode = 5;
        QCOMPARE(LayoutDiffersFromKey(QString()), differsFromKey);
        QCOMPARE(DesktopDiffersFromMainLayout(), differsFromMain);
        // Without a desktop both report a difference, yet unlike save and restore they set no exit
        // code and show no box.
        m_desktop.present = false;
        QVERIFY(LayoutDiffersFromKey(QString()));
        QVERIFY(DesktopDiffersFromMainLayout());
        QCOMPARE(State().ExitCode, 5);
        QVERIFY(m_boxes.shown.isEmpty());
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestLayoutStore>(argc, argv);
}

#include "test_layoutstore.moc"
