// The staged program folder has what the program expects beside its executable.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include "vlt_version.h"

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    // The executable and five folders, each expected directly inside VLT_DIST_DIR.
    void folders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("isDir");
        QTest::newRow("executable") << "vorlanta" << false;
        for (const char *d : {"Data", "language", "Templates", "Tools", "Backup"})
            QTest::newRow(d) << d << true;
    }
    void folders()
    {
        QFETCH(QString, path);
        QFETCH(bool, isDir);
        const QFileInfo fi(QDir(QStringLiteral(VLT_DIST_DIR)).filePath(path));
        QVERIFY2(fi.exists(), qPrintable(fi.filePath()));
        QCOMPARE(fi.isDir(), isDir);
        // Only the executable is checked for permission to run.
        if (!isDir)
            QVERIFY(fi.isExecutable());
    }
    // The README's listing of the folder names everything in it, and nothing it lacks.
    void readmeListing()
    {
        QFile readme(QStringLiteral(VLT_SOURCE_DIR "/README.md"));
        QVERIFY(readme.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'));
        // The listing starts at the line "    build/dist/", and its entries are the following
        // lines indented by six blanks. The first word of each is taken, so folders must be
        // written with their trailing slash to match.
        const qsizetype top = lines.indexOf(QStringLiteral("    build/dist/"));
        QVERIFY(top >= 0);
        QStringList listed;
        for (qsizetype i = top + 1; i < lines.size() && lines.at(i).startsWith(QStringLiteral("      ")); ++i)
            listed << lines.at(i).trimmed().section(QLatin1Char(' '), 0, 0);
        QStringList present;
        const QDir folder(QStringLiteral(VLT_DIST_DIR));
        // Hidden entries count too, so they must be listed. Directories get a slash to match the
        // README's form.
        for (const QFileInfo &fi : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            present << fi.fileName() + (fi.isDir() ? QStringLiteral("/") : QString());
        QStringList unlisted, absent;
        for (const QString &entry : present)
            if (!listed.contains(entry))
                unlisted << entry;
        for (const QString &entry : listed)
            if (!present.contains(entry))
                absent << entry;
        QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("not in the README's listing: ") + unlisted.join(QStringLiteral(", "))));
        QVERIFY2(absent.isEmpty(), qPrintable(QStringLiteral("in the README's listing, not in the folder: ") + absent.join(QStringLiteral(", "))));
    }
    void version()
    {
        const QString v = QStringLiteral(VLT_VERSION_TEXT);
        // Three dot-separated numbers that must equal the major, minor and revision macros, e.g.
        // 1, 4 and 0 give "1.4.0".
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(v).hasMatch());
        QCOMPARE(v, QStringLiteral("%1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(VLT_VERSION_REVISION));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
