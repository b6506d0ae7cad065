// The staged program folder has what the program expects beside its executable.
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

#include "vlt_version.h"

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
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
        if (!isDir)
            QVERIFY(fi.isExecutable());
    }
    void version()
    {
        const QString v = QStringLiteral(VLT_VERSION_TEXT);
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(v).hasMatch());
        QCOMPARE(v, QStringLiteral("%1.%2.%3").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR).arg(VLT_VERSION_REVISION));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
