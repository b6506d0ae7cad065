// The error seam: handlers record, nothing blocks, the default writes to
// stderr; a database's own description reaches the user under a text of
// the language file.
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include "core/lib/errorseam.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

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

    // What SQLite says, in English, is shown below the language's text for
    // its kind, as the technical detail; other messages stay as they are.
    void databaseErrors_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("text");
        QTest::newRow("key taken") << "INSERT INTO t (id) VALUES (1)" << 1159;
        QTest::newRow("required value missing") << "INSERT INTO t (id, name) VALUES (2, NULL)" << 1160;
        QTest::newRow("no such table") << "SELECT * FROM nowhere" << 1158;
        // Read while another connection holds the file locked.
        QTest::newRow("locked elsewhere") << "SELECT * FROM t" << 1430;
    }

    void databaseErrors()
    {
        QFETCH(QString, sql);
        QFETCH(int, text);
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("e.db"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const auto conn = db::Connection::Open(path);
        conn->Execute(QStringLiteral("CREATE TABLE t (id LONG PRIMARY KEY, name VARCHAR(20) NOT NULL DEFAULT 'x')"));
        conn->Execute(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        std::shared_ptr<db::Connection> other;
        if (text == 1430) {
            other = db::Connection::Open(path);
            other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
            conn->SetBusyTimeout(0);
        }
        QString description;
        try {
            conn->Execute(sql);
            QFAIL("the statement ran");
        } catch (const db::DbError &e) {
            description = e.description();
        }
        QList<Report> got;
        SetReportHandler([&](bool e, const QString &t, const QString &m) { got.append({e, t, m}); });
        ReportError(GetText(30), description);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].message, GetText(text) + QStringLiteral("\n\n") + GetText(1166, description));
        QVERIFY(got[0].message.startsWith(QStringLiteral("Ein")) || got[0].message.startsWith(QStringLiteral("Die")));
        // The same text once more is translated again; a text of the program's own is not.
        QCOMPARE(UserErrorMessage(description), got[0].message);
        QCOMPARE(UserErrorMessage(got[0].message), got[0].message);
        QCOMPARE(UserErrorMessage(QStringLiteral("Datei fehlt")), QStringLiteral("Datei fehlt"));
        // Within a message of the program's own the database's words go last.
        QCOMPARE(UserErrorMessage(description + QStringLiteral("\n\n") + GetText(910)),
                 GetText(text) + QStringLiteral("\n\n") + GetText(910) + QStringLiteral("\n\n") + GetText(1166, description));
        // In brackets it is already the detail of the program's own words.
        const QString bracketed = QStringLiteral("Versuchen Sie es noch einmal. (") + description + QLatin1Char(')');
        QCOMPARE(UserErrorMessage(bracketed), bracketed);
        // Words of a longer sentence of the program's own that only begin
        // like the database's are left as they stand.
        const QString longer = QStringLiteral("Die Datei: ") + description + QStringLiteral(" dieses Programms");
        QCOMPARE(UserErrorMessage(longer), longer);
        // Within a sentence of the program's own.
        QCOMPARE(UserErrorMessage(QStringLiteral("Datensatz 2 kann nicht gespeichert werden: ") + description
                                  + QStringLiteral("\n\n") + GetText(910)),
                 GetText(text) + QStringLiteral("\n\nDatensatz 2 kann nicht gespeichert werden.\n\n") + GetText(910)
                     + QStringLiteral("\n\n") + GetText(1166, description));
    }

    // The layer's own failures have their texts too.
    void layerErrors_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("text");
        QTest::newRow("value that doesn't fit") << int(db::ErrBadValue) << 1164;
        QTest::newRow("transaction undone") << int(db::ErrRolledBack) << 1165;
        QTest::newRow("disk full") << 13 << 1162;
        QTest::newRow("read-only") << 8 << 1161;
        QTest::newRow("read-only database moved") << (8 | (4 << 8)) << 1161;
        QTest::newRow("damaged") << 11 << 1163;
        QTest::newRow("primary key") << (19 | (6 << 8)) << 1159;
        QTest::newRow("check") << (19 | (1 << 8)) << 1160;
    }

    void layerErrors()
    {
        QFETCH(int, code);
        QFETCH(int, text);
        QCOMPARE(DatabaseErrorText(code), text);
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
