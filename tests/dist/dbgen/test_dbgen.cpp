// The delivered database carries the search index whole, exactly as the
// program builds it on a file made without it (the same names and SQL of
// every object), so a fresh installation's first start has none to build.
#include "core/lib/searchindex.h"
#include "core/lib/schemafixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace vlt;

namespace {

QString Delivered()
{
    return QDir(qEnvironmentVariable("VLT_DIST_DIR", QStringLiteral(VLT_DIST_DIR)))
        .filePath(QStringLiteral("Data/data.mdb"));
}

// Every object of a file's schema: its type, name, table and SQL.
QStringList Schema(const QString &path)
{
    QStringList objects;
    sqlite3 *db = nullptr;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", -1, &st,
                              nullptr)
               == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList fields;
            for (int i = 0; i < 4; ++i)
                fields << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            objects << fields.join(QLatin1Char('|'));
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return objects;
}

} // namespace

class TestDeliveredIndex : public QObject
{
    Q_OBJECT

private slots:
    void builtAsTheProgramBuildsIt_data()
    {
        QTest::addColumn<bool>("piecewise");
        QTest::newRow("as a start builds it, part by part") << true;
        QTest::newRow("whole, as a restore builds it") << false;
    }

    void builtAsTheProgramBuildsIt()
    {
        QFETCH(bool, piecewise);
        const QStringList delivered = Schema(Delivered());
        QVERIFY2(!delivered.isEmpty(), qPrintable(Delivered()));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.mdb"));
        QVERIFY(fixture::MakeDatabase(path));
        {
            const auto connection = db::Connection::Open(path);
            QVERIFY(!HasSearchIndex(*connection));
            if (piecewise)
                QVERIFY(UpdateSearchIndex(*connection));
            else
                BuildSearchIndex(*connection);
            connection->Close();
        }
        const QStringList built = Schema(path);
        QCOMPARE(delivered, built);
        // The index's own objects among them: the texts' table with what FTS5
        // keeps beside it, the noted keys and their triggers; the persons'
        // table with its index and triggers. None of a part-built one, nor the
        // plain persons index of the version before.
        for (const char *name : {"tbl_ReservationsSearch", "tbl_ReservationsSearch_data",
                                 "tbl_ReservationsSearchPending", "tr_ReservationsSearch_Insert",
                                 "tr_ReservationsSearch_Update", "tr_ReservationsSearch_Rekey",
                                 "tr_ReservationsSearch_Delete", "tbl_ReservationsSearchPersons",
                                 "ix_ReservationsSearchPersons_ListPersons", "tr_ReservationsSearchPersons_Insert",
                                 "tr_ReservationsSearchPersons_Update", "tr_ReservationsSearchPersons_Rekey",
                                 "tr_ReservationsSearchPersons_Delete"})
            QVERIFY2(!delivered.filter(QLatin1Char('|') + QLatin1String(name) + QLatin1Char('|')).isEmpty(), name);
        QVERIFY(delivered.filter(QStringLiteral("Unbuilt")).isEmpty());
        QVERIFY(delivered.filter(QStringLiteral("ix_Reservations_ListPersons")).isEmpty());
    }

    // A start on it finds nothing to do for the index.
    void nothingDue()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("data.mdb"));
        QVERIFY(QFile::copy(Delivered(), path));
        const auto connection = db::Connection::Open(path);
        QVERIFY(HasSearchIndex(*connection));
        QVERIFY(!SearchIndexDue(*connection));
        connection->Close();
    }
};

QTEST_GUILESS_MAIN(TestDeliveredIndex)
#include "test_dbgen.moc"
