// The export and import commands: their file dialogs (Qt's own, driven
// here), questions, backups and results.
#include "layvaultfixture.h"

#include "tools/iconlayout/backups.h"
#include "tools/iconlayout/exchange.h"
#include "tools/iconlayout/exportimport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace layvault;
using namespace layvault_test;

namespace {

// The resolution key that the tests below store their layouts under.
const QString Res = QStringLiteral("1280x1024");


// What the file dialog showed, and what the test did in it.
struct DialogSeen {
    QString title;
    QString proposed;
    QString acceptText;
    QString checkBox;
    // Stays false if the timer finds no file dialog, so the tests fail on shown instead of on
    // later checks.
    bool shown = false;
};

// Drives the next file dialog: notes what it shows, then picks fileName
// (empty: cancels), ticking the extra check box when asked.
void DriveFileDialog(DialogSeen &seen, const QString &fileName, bool tick)
{
    // The timer fires once the dialog's modal loop runs. seen is captured by reference and must
    // outlive the dialog, which holds for a caller's local that lives until the action returns,
    // while fileName and tick are copied.
    QTimer::singleShot(200, [&seen, fileName, tick] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        seen.shown = true;
        seen.title = dialog->windowTitle();
        seen.acceptText = dialog->labelText(QFileDialog::Accept);
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            seen.proposed = edit->text();
        // The first check box found gets the tick.
        if (auto *box = dialog->findChild<QCheckBox *>()) {
            seen.checkBox = box->text();
            box->setChecked(tick);
        }
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        // As the user types it (selectFile leaves a focused field alone).
        if (auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(fileName);
        // Accepting through the meta-object call goes through the dialog's own accept handling
        // with the typed name.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

} // namespace

class TestExportImport : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_desktop holds the icons that the action reads and moves, and m_boxes holds the scripted
    // answers and records each box shown.
    FakeDesktopState m_desktop;
    BoxScript m_boxes;

    QString file() const { return m_dir.filePath(QStringLiteral("out.lyv")); }

private slots:
    void init()
    {
        FreshStart();
        // The output file is removed so that existence checks reflect this test only.
        QFile::remove(file());
        // UseFakes routes desktop and box calls to these members, and cleanup undoes that.
        UseFakes(m_desktop, m_boxes);
        m_desktop.icons = {Icon(QStringLiteral("a"), 1, 1), Icon(QStringLiteral("b"), 2, 2)};
        // A fixed clock fixes the proposed file name and the stamps of the backup keys.
        SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)); });
        // The export location is the temporary folder, so the dialog opens there.
        Options().ExportLocation = m_dir.path();
    }
    void cleanup() { DropFakes(); }

    void exportAction_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("desktopAsStored");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("mainAfter");
        QTest::addColumn<int>("sBackups");
        const QStringList stored{QStringLiteral("a 9 9")};
        const QStringList desk{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")};
        // When the stored layout equals the desktop, no question comes before the dialog. When it
        // differs, a "Save Layout" question comes. Answer 6 stores the desktop and asks again
        // under "Export", while answer 7 keeps the stored layout.
        QTest::newRow("unchanged desktop, options")
            << 1 << true << QList<int>{} << false << QStringList{QStringLiteral("Layvault - Export")}
            << QStringLiteral("Data successfully exported.") << desk << 0;
        QTest::newRow("changed desktop saved first, layouts only")
            << 1 << false << QList<int>{6} << true
            << QStringList{QStringLiteral("Layvault - Export"), QStringLiteral("Layvault - Save Layout"), QStringLiteral("Layvault - Export")}
            << QStringLiteral("Data successfully exported.") << desk << 0;  // the save first makes no backup
        QTest::newRow("changed desktop not saved, German")
            << 0 << false << QList<int>{7} << false << QStringList{QStringLiteral("Layvault - Exportieren"), QStringLiteral("Layvault - Exportieren")}
            << QStringLiteral("Daten wurden erfolgreich exportiert.") << stored << 0;
    }
    void exportAction()
    {
        QFETCH(int, language);
        QFETCH(bool, desktopAsStored);
        QFETCH(QList<int>, answers);
        QFETCH(bool, tick);
        QFETCH(QStringList, captions);
        QFETCH(QString, result);
        QFETCH(QStringList, mainAfter);
        QFETCH(int, sBackups);
        Options().Language = quint8(language);
        // desktopAsStored picks a stored layout equal to the fake desktop or one that differs from
        // it.
        StoreLayout({Res}, desktopAsStored ? QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")} : QStringList{QStringLiteral("a 9 9")});
        m_boxes.answers = answers;
        DialogSeen seen;
        DriveFileDialog(seen, file(), tick);
        ExportAction();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, language ? QStringLiteral("Layvault - Export") : QStringLiteral("Layvault - Exportieren"));
        QCOMPARE(seen.acceptText, language ? QStringLiteral("Export") : QStringLiteral("Exportieren"));
        QCOMPARE(seen.proposed, QStringLiteral("Layvault_20240305.lyv"));
        // The extra check box is labelled with text 2016 in the current language.
        QCOMPARE(seen.checkBox, LangTextById(2016));
        QCOMPARE(m_boxes.captions(), captions);
        QCOMPARE(m_boxes.shown.last().text, result);
        QCOMPARE(StoredLayout({Res}), mainAfter);
        // The export adds no backup keys under the resolution.
        QCOMPARE(int(RegStore().subkeys({Res}).size()), sBackups);
        QFile out(file());
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(out.readAll());
        // A ticked box means layouts only, so "[Opt]" appears exactly when the box was left
        // unticked.
        QCOMPARE(text.contains(QStringLiteral("[Opt]")), !tick);
        QVERIFY(text.contains(QStringLiteral("[1280x1024]")));
        QCOMPARE(State().BusyCount, 0);
    }

    void exportCancelled()
    {
        DialogSeen seen;
        DriveFileDialog(seen, QString(), false);
        StoreLayout({Res}, {QStringLiteral("a 1 1"), QStringLiteral("b 2 2")});
        ExportAction();
        QVERIFY(seen.shown);
        QVERIFY(m_boxes.shown.isEmpty());
        // Cancelling writes no file and shows no box.
        QVERIFY(!QFile::exists(file()));
    }

    void exportErrorIsTold()
    {
        StoreLayout({Res}, {QStringLiteral("a 1 1"), QStringLiteral("b 2 2")});
        // No file can be made in /proc, whoever runs the test.
        DialogSeen seen;
        DriveFileDialog(seen, QStringLiteral("/proc/layouts.lyv"), false);
        ExportAction();
        QVERIFY(seen.shown);
        QCOMPARE(m_boxes.shown.size(), 1);
        // The code 9 from the failed write is shown in an OK box with a stop icon.
        QCOMPARE(m_boxes.shown.last().text, QStringLiteral("Export error: 9"));
        QCOMPARE(m_boxes.shown.last().flags, int(BoxOK | BoxIconStop));
    }

    void importInteractive_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("desktopAfter");
        QTest::addColumn<int>("undoCopies");
        const QByteArray head = "Layvault\r\n";
        // A layout that differs from the desktop adds a question to the success text. Answer 6
        // restores it (a moves to 5 5) and leaves one undo copy, while answer 7 leaves the desktop
        // as it was. A file equal to the desktop asks nothing, and a bad file reports its code.
        QTest::newRow("differs, restored")
            << head + "[1280x1024]327685 a\r\n" << 6 << QStringLiteral("Data successfully imported.\r\rRestore icon layout now?")
            << QStringList{QStringLiteral("a 5 5"), QStringLiteral("b 2 2")} << 1;
        QTest::newRow("differs, not restored")
            << head + "[1280x1024]327685 a\r\n" << 7 << QStringLiteral("Data successfully imported.\r\rRestore icon layout now?")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")} << 0;
        QTest::newRow("same as the desktop")
            << head + "[1280x1024]65537 a\r\n" << 6 << QStringLiteral("Data successfully imported.")
            << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")} << 0;
        QTest::newRow("bad file") << head + "[1280x1024]x a\r\n" << 6 << QStringLiteral("Import error: 4")
                                  << QStringList{QStringLiteral("a 1 1"), QStringLiteral("b 2 2")} << 0;
    }
    void importInteractive()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(QStringList, desktopAfter);
        QFETCH(int, undoCopies);
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        // The second resolution shows that the import backup covers every stored layout, not only
        // the current one.
        StoreLayout({QStringLiteral("800x600")}, {QStringLiteral("z 1 1")});
        QFile in(file());
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(content);
        in.close();
        m_boxes.answers = {answer};
        DialogSeen seen;
        DriveFileDialog(seen, file(), false);
        ImportAction();
        QVERIFY(seen.shown);
        QCOMPARE(seen.title, QStringLiteral("Layvault - Import"));
        QCOMPARE(seen.acceptText, QStringLiteral("Import"));
        QCOMPARE(m_boxes.shown.size(), 1);
        QCOMPARE(m_boxes.shown[0].caption, QStringLiteral("Layvault - Import"));
        QCOMPARE(m_boxes.shown[0].text, text);
        QCOMPARE(DesktopRows(m_desktop), desktopAfter);
        // Every layout got an import backup with one stamp, before the import.
        QCOMPARE(StoredLayout({Res, QStringLiteral("20240305090000I")}), QStringList{QStringLiteral("a 1 1")});
        QCOMPARE(StoredLayout({QStringLiteral("800x600"), QStringLiteral("20240305090000I")}), QStringList{QStringLiteral("z 1 1")});
        // The filter counts the keys containing "R", the undo copies that a restore makes.
        QCOMPARE(int(RegStore().subkeys({Res}).filter(QStringLiteral("R")).size()), undoCopies);
        QCOMPARE(State().BusyCount, 0);
    }

    void importCancelled()
    {
        DialogSeen seen;
        DriveFileDialog(seen, QString(), false);
        ImportAction();
        QVERIFY(seen.shown);
        QVERIFY(m_boxes.shown.isEmpty());
        // A cancelled import never creates the store, not even its root key.
        QVERIFY(!RegStore().keyExists({}));
    }

    // /I: no dialog, no backup, no box; the layout is restored even when it
    // equals the desktop.
    void importInSwitchMode()
    {
        State().SwitchMode = true;
        StoreLayout({Res}, {QStringLiteral("a 1 1")});
        QFile in(file());
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write("Layvault\r\n[1280x1024]65537 a\r\n[1280x1024]196611 b\r\n");
        in.close();
        State().ImportFileName = file();
        ImportAction();
        QVERIFY(m_boxes.shown.isEmpty());
        // The import consumes the /I file name.
        QVERIFY(State().ImportFileName.isEmpty());
        // 196611 is 3 * 65536 + 3, so icon b now sits at x 3.
        QCOMPARE(m_desktop.icons[1].x, 3);
        const QStringList backups = RegStore().subkeys({Res});
        QCOMPARE(backups.size(), 1);  // the undo copy only
        QVERIFY(backups[0].endsWith(QLatin1Char('R')));
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestExportImport>(argc, argv);
}

#include "test_exportimport.moc"
