// The error seam: handlers record, nothing blocks, the default writes to stderr.
#include <QTemporaryFile>
#include <QtTest>

#include "core/lib/errorseam.h"

#include <cstdio>
#include <unistd.h>

using namespace vlt;

namespace {
struct Report
{
    bool isError;
    QString title;
    QString message;
};
}

class TestErrorSeam : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetReportHandler(nullptr); }

    void handlerReceives()
    {
        QList<Report> got;
        SetReportHandler([&](bool e, const QString &t, const QString &m) { got.append({e, t, m}); });
        ReportError(QStringLiteral("Fehler"), QStringLiteral("Datei fehlt"));
        ReportInfo(QStringLiteral("Hinweis"), QStringLiteral("Gespeichert"));
        QCOMPARE(got.size(), 2);
        QCOMPARE(got[0].isError, true);
        QCOMPARE(got[0].title, QStringLiteral("Fehler"));
        QCOMPARE(got[0].message, QStringLiteral("Datei fehlt"));
        QCOMPARE(got[1].isError, false);
        QCOMPARE(got[1].title, QStringLiteral("Hinweis"));
        QCOMPARE(got[1].message, QStringLiteral("Gespeichert"));
    }

    void previousHandlerReturned()
    {
        int first = 0;
        int second = 0;
        SetReportHandler([&](bool, const QString &, const QString &) { ++first; });
        ReportHandler previous = SetReportHandler([&](bool, const QString &, const QString &) { ++second; });
        ReportInfo(QString(), QString());
        QVERIFY(previous);
        SetReportHandler(previous);
        ReportInfo(QString(), QString());
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }

    // A handler may report again (a dialog that fails reports its own error).
    void reentrantHandler()
    {
        QStringList titles;
        SetReportHandler([&](bool, const QString &t, const QString &) {
            titles.append(t);
            if (t == QLatin1String("outer"))
                ReportError(QStringLiteral("inner"), QString());
        });
        ReportError(QStringLiteral("outer"), QString());
        QCOMPARE(titles, (QStringList{"outer", "inner"}));
    }

    void defaultWritesToStderr()
    {
        QTemporaryFile capture;
        QVERIFY(capture.open());
        std::fflush(stderr);
        const int saved = dup(fileno(stderr));
        QVERIFY(saved >= 0);
        QVERIFY(dup2(capture.handle(), fileno(stderr)) >= 0);
        ReportError(QStringLiteral("Titel"), QString::fromUtf8("Nachricht mit Ümlaut"));
        ReportInfo(QStringLiteral("Info-Titel"), QStringLiteral("Info-Text"));
        std::fflush(stderr);
        dup2(saved, fileno(stderr));
        close(saved);
        capture.seek(0);
        const QString out = QString::fromLocal8Bit(capture.readAll());
        QVERIFY2(out.contains(QStringLiteral("Titel")) && out.contains(QString::fromUtf8("Nachricht mit Ümlaut")),
                 qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("Info-Titel")) && out.contains(QStringLiteral("Info-Text")), qPrintable(out));
    }
};

QTEST_GUILESS_MAIN(TestErrorSeam)
#include "test_errorseam.moc"
