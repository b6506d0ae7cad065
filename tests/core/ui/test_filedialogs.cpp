// Open and save dialogs: requests reach the seam, answers come back, the real
// dialog is set up as the callers expect.
#include <QFileDialog>
#include <QTreeView>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QtTest>

#include "core/ui/filedialogs.h"

using namespace vlt;

namespace {
// Builds one filter entry in the NUL-separated form: the description and the pattern, each
// followed by a NUL. Joining several entries and adding one more NUL gives the list form used in
// the "two pairs and the closing NUL" row.
QString Pair(const QString &description, const QString &pattern)
{
    return description + QChar(0) + pattern + QChar(0);
}
}

class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The handler is reset after every test function. Otherwise the lambda in requestsAndAnswers,
    // which captures seen, answer and confirm by reference, could be called after those locals are
    // gone.
    void cleanup() { SetFileDialogHandler(nullptr); }

    // Each row maps a filter string to the list QFileDialog::setNameFilters takes. The description
    // gets its patterns in parentheses, semicolons between patterns become spaces, a string
    // already in ";;" form is split, and an empty string gives an empty list.
    void nameFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("one pair") << Pair("Datenbank", "*.mdb") << QStringList{"Datenbank (*.mdb)"};
        // The description already ends in "(*.bak)", so the expected entry does not repeat the
        // pattern.
        QTest::newRow("description names its pattern") << Pair("Sicherung (*.bak)", "*.bak")
                                                       << QStringList{"Sicherung (*.bak)"};
        // "*.jpg;*.png" is expected to come back as "(*.jpg *.png)": one space-separated pattern
        // list.
        QTest::newRow("several patterns") << Pair("Bilder", "*.jpg;*.png") << QStringList{"Bilder (*.jpg *.png)"};
        QTest::newRow("two pairs and the closing NUL") << Pair("CSV", "*.csv") + Pair("Alle", "*.*") + QChar(0)
                                                       << QStringList{"CSV (*.csv)", "Alle (*.*)"};
        // This string holds no NUL, so it is split on ";;" as Qt writes filters.
        QTest::newRow("Qt form") << "Text (*.txt);;Alle (*)" << QStringList{"Text (*.txt)", "Alle (*)"};
        QTest::newRow("empty") << "" << QStringList();
    }
    void nameFilters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, filters);
        QCOMPARE(QtNameFilters(filter), filters);
    }

    // The save column picks the save or the open call. The confirm and answer columns are what the
    // fake handler returns. The result and path columns are what the Show function must report.
    // The last row shows that a confirmed dialog with an empty name still counts as not chosen.
    void requestsAndAnswers_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("path");
        QTest::newRow("open confirmed") << false << true << "/b/Sicherung.bak" << true << "/b/Sicherung.bak";
        // On cancel the handler's answer "/b/ignored.bak" must not reach the caller; got ends up
        // empty.
        QTest::newRow("open cancelled") << false << false << "/b/ignored.bak" << false << "";
        QTest::newRow("save confirmed") << true << true << "/b/Kunden.csv" << true << "/b/Kunden.csv";
        QTest::newRow("save cancelled") << true << false << "" << false << "";
        QTest::newRow("confirmed without a name") << true << true << "" << false << "";
    }
    void requestsAndAnswers()
    {
        QFETCH(bool, save);
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        QFETCH(bool, result);
        QFETCH(QString, path);
        QList<FileDialogRequest> seen;
        // The handler stands in for the real dialog. It records each request, writes the row's
        // answer into chosen, and returns confirm as the user's decision.
        SetFileDialogHandler([&](const FileDialogRequest &r, QString *chosen) {
            seen.append(r);
            *chosen = answer;
            return confirm;
        });
        const QString filter = Pair("Sicherung (*.bak)", "*.bak");
        // got starts as "stale", so the empty expected path shows that both Show functions
        // overwrite the output even when they fail.
        QString got = QStringLiteral("stale");
        const bool ok = save ? ShowSaveFileDialog(QStringLiteral("Sicherung 24.12.2026.bak"), QStringLiteral("/b"),
                                                  filter, QStringLiteral("Sichern"), &got)
                             : ShowOpenFileDialog(QStringLiteral("Sicherung 24.12.2026.bak"), QStringLiteral("/b"),
                                                  filter, QStringLiteral("Sichern"), &got);
        QCOMPARE(ok, result);
        QCOMPARE(got, path);
        // Each call must make exactly one request and pass every argument through unchanged.
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].save, save);
        QCOMPARE(seen[0].initialName, QStringLiteral("Sicherung 24.12.2026.bak"));
        QCOMPARE(seen[0].initialFolder, QStringLiteral("/b"));
        QCOMPARE(seen[0].filter, filter);
        QCOMPARE(seen[0].title, QStringLiteral("Sichern"));
    }

    // Configures a real QFileDialog without showing it, then reads its settings back.
    void saveDialogSetUp()
    {
        QTemporaryDir dir;
        QFileDialog dialog;
        // The request fields in order are save, initialName, initialFolder, filter and title, as
        // requestsAndAnswers reads them.
        ConfigureFileDialog(dialog, FileDialogRequest{true, QStringLiteral("Sicherung 24.12.2026.bak"), dir.path(),
                                                      Pair("Sicherung", "*.bak"), QStringLiteral("Sichern")});
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Sichern"));
        // A name typed without an extension gets .bak; an existing file is asked about.
        QCOMPARE(dialog.defaultSuffix(), QStringLiteral("bak"));
        QVERIFY(!dialog.testOption(QFileDialog::DontConfirmOverwrite));
        QCOMPARE(dialog.nameFilters(), QStringList{"Sicherung (*.bak)"});
        // Both sides go through canonicalPath, because the temporary folder's path and the
        // dialog's directory may spell the same folder differently, for example through a symbolic
        // link.
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    }

    void openDialogSetUp()
    {
        QFileDialog dialog;
        // The request passes an empty initial folder, and no check reads back the dialog's
        // directory.
        ConfigureFileDialog(dialog, FileDialogRequest{false, QStringLiteral("data.mdb"), QString(),
                                                      Pair("Datenbank", "*.mdb"), QStringLiteral("Öffnen")});
        QCOMPARE(dialog.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog.fileMode(), QFileDialog::ExistingFile);   // only existing files
        // Unlike the save dialog, the open dialog adds no suffix to a typed name.
        QCOMPARE(dialog.defaultSuffix(), QString());
        QCOMPARE(dialog.nameFilters(), QStringList{"Datenbank (*.mdb)"});
    }

    // The chooser opens large enough that a backup's name, its size, type and
    // date show whole in their columns.
    void openDialogShowsItsColumns()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("Sicherung 24.12.2026.bak")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A 17 KiB file gives the size column a value to show.
        file.write(QByteArray(17 * 1024, 'x'));
        file.close();
        QFileDialog dialog;
        // Forces Qt's own widget dialog, so the child QTreeView named "treeView" exists and can be
        // measured.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        ConfigureFileDialog(dialog, FileDialogRequest{false, QString(), dir.path(), Pair("Sicherung", "*.bak"),
                                                      QStringLiteral("Wiederherstellen")});
        QCOMPARE(dialog.viewMode(), QFileDialog::Detail);
        auto *files = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
        QVERIFY(files);
        dialog.show();
        // The sizes are read only after the window is exposed, so the header sections have their
        // shown widths.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QFontMetrics metrics(files->font());
        QHeaderView *header = files->header();
        // The name column must be wider than the backup's file name at the view's font plus 24
        // pixels. The failure message prints the actual width.
        QVERIFY2(header->sectionSize(0) > metrics.horizontalAdvance(QStringLiteral("Sicherung 24.12.2026.bak")) + 24,
                 qPrintable(QString::number(header->sectionSize(0))));
        int shown = 0;
        for (int c = 0; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                shown += header->sectionSize(c);
        // The visible columns together may exceed the viewport width by at most 2 pixels, so the
        // columns fit without horizontal scrolling.
        QVERIFY2(shown <= files->viewport()->width() + 2, qPrintable(QStringLiteral("%1 > %2").arg(shown).arg(files->viewport()->width())));
        // Every visible column after the name must be at least 80 pixels wide; the failure message
        // names the column.
        for (int c = 1; c < header->count(); ++c)
            if (!header->isSectionHidden(c))
                QVERIFY2(header->sectionSize(c) >= 80, qPrintable(QString::number(c)));
        dialog.hide();
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestFileDialogs)
#include "test_filedialogs.moc"
