// The seams the program's library fills: texts read through the installed
// table, errors worded by the installed wording and handed to the handler,
// and a second copy of the layer (a control library's) that passes both on
// to the program's copy.
#include <QtTest>

#include "platform/base/seamfixture.h"
#include "platform/base/seams.h"

using namespace vlt;

namespace {

// A host's copy of the layer, as a control library sees it.
QList<QPair<bool, QString>> g_hostReports;
QString HostText(int number)
{
    return number == 30 ? QStringLiteral("Host") : QString();
}
void HostReport(bool isError, const QString &title, const QString &message)
{
    g_hostReports.append({isError, title + QLatin1Char('|') + message});
}

QString Worded(const QString &message)
{
    return QStringLiteral("Worded: ") + message;
}

} // namespace

class TestSeams : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        InstallTextSource(nullptr);
        InstallErrorWording(nullptr);
        SetReportHandler(nullptr);
        g_hostReports.clear();
    }

    void texts_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("installed") << true << 7 << "sieben a";
        QTest::newRow("missing number") << true << 8 << "";
        // Never asked of the table, whatever it holds.
        QTest::newRow("negative number") << true << -7 << "";
        QTest::newRow("no table") << false << 7 << "";
    }
    void texts()
    {
        QFETCH(bool, installed);
        QFETCH(int, number);
        QFETCH(QString, text);
        const fixture::Texts table({{7, QStringLiteral("sieben @1")}, {-7, QStringLiteral("nie")}});
        if (!installed)
            InstallTextSource(nullptr);
        QCOMPARE(GetText(number, QStringLiteral("a")), text);
    }

    // The wording is the program's: errors only, notices as they were sent.
    void wording_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("shown");
        QTest::newRow("error") << true << "Worded: Datei fehlt";
        QTest::newRow("notice") << false << "Datei fehlt";
    }
    void wording()
    {
        QFETCH(bool, isError);
        QFETCH(QString, shown);
        InstallErrorWording(&Worded);
        fixture::Reports reports;
        ReportMessage(isError, QStringLiteral("Titel"), QStringLiteral("Datei fehlt"));
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries[0].isError, isError);
        QCOMPARE(reports.entries[0].title, QStringLiteral("Titel"));
        QCOMPARE(reports.entries[0].message, shown);
    }

    // A second copy reads and reports through the host's functions; the host
    // words the errors, so the copy's own wording is dropped.
    void hostSeams()
    {
        InstallErrorWording(&Worded);
        UseHostSeams(HostSeams{&HostText, &HostReport});
        QCOMPARE(GetText(30), QStringLiteral("Host"));
        ReportError(GetText(30), QStringLiteral("kaputt"));
        ReportInfo(QStringLiteral("T"), QStringLiteral("gespeichert"));
        QCOMPARE(g_hostReports,
                 (QList<QPair<bool, QString>>{{true, QStringLiteral("Host|kaputt")}, {false, QStringLiteral("T|gespeichert")}}));
    }

    // Its own seams given back change nothing (and never call themselves).
    void ownSeamsIgnored()
    {
        const fixture::Texts table({{30, QStringLiteral("Eigen")}});
        InstallErrorWording(&Worded);
        fixture::Reports reports;
        UseHostSeams(OwnSeams());
        ReportError(GetText(30), QStringLiteral("kaputt"));
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries[0].title, QStringLiteral("Eigen"));
        QCOMPARE(reports.entries[0].message, QStringLiteral("Worded: kaputt"));
    }
};

QTEST_MAIN(TestSeams)
#include "test_seams.moc"
