// Every SQL text of the program against the fixture database: each case of
// fixtures/sql_texts.txt runs on a fresh copy and must give the rows written
// down for it.

#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include "platform/db/dbfixture.h"

#include <QtTest>

using namespace vlt;
using namespace vlt::db;

namespace {

struct Expectation
{
    QStringList columns;
    bool anyOrder = false;
    QList<QStringList> rows;
};

// Reads from the recordset's current position to EOF, passing each named field through
// dbtest::Canonical so that rows compare as plain strings. A column missing from the expectation's
// list is never read, and the recordset is left at EOF.
QList<QStringList> ReadRows(Recordset &rs, const QStringList &columns)
{
    QList<QStringList> rows;
    while (!rs.EOF_()) {
        QStringList row;
        for (const QString &c : columns)
            row << dbtest::Canonical(rs.Field(c));
        rows << row;
        rs.MoveNext();
    }
    return rows;
}

// Formats rows for a failure message: fields are joined by '|' and rows by "; ", and an empty list
// gives "(no rows)".
QString Show(const QList<QStringList> &rows)
{
    QStringList lines;
    for (const QStringList &r : rows)
        lines << r.join(QLatin1Char('|'));
    return lines.isEmpty() ? QStringLiteral("(no rows)") : lines.join(QStringLiteral("; "));
}

} // namespace

class TestSqlTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noIndexOnText();
    void sqlTexts_data();
    void sqlTexts();

private:
    // Holds the template database and each case's copy; QTemporaryDir removes both with the
    // directory when the test object goes away.
    QTemporaryDir m_dir;
    QString m_template;
};

// Runs once before all cases. It pins the locale so that text order and formatting don't follow
// the machine, builds the template from the schema, then fills it from sql_data.sql.
void TestSqlTexts::initTestCase()
{
    VLocale::Pin(QStringLiteral("de_DE"));
    QVERIFY(m_dir.isValid());
    m_template = m_dir.filePath(QStringLiteral("template.db"));
    dbtest::CreateDatabase(m_template, QStringLiteral(VLT_SOURCE_DIR "/data/schema.sql"));

    QFile data(QStringLiteral(VLT_SOURCE_DIR "/tests/platform/db/fixtures/sql_data.sql"));
    QVERIFY(data.open(QIODevice::ReadOnly | QIODevice::Text));
    auto conn = Connection::Open(m_template);
    // Each line is executed as one statement, so a statement in the data file must fit on a single
    // line.
    const QStringList lines = QString::fromUtf8(data.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        conn->Execute(line);
    }
}

void TestSqlTexts::noIndexOnText()
{
    // The program orders text by its own NOCASE and other tools by theirs:
    // an index on a text column would be in an order one of them disowns.
    auto conn = Connection::Open(m_template);
    auto rs = conn->OpenRecordset(QStringLiteral(
        "SELECT m.name AS IndexName, x.name AS ColumnName, x.coll AS Coll FROM sqlite_master AS m, "
        "pragma_index_xinfo(m.name) AS x WHERE m.type='index' AND x.key=1 AND x.coll<>'BINARY'"));
    QStringList found;
    while (!rs->EOF_()) {
        found << rs->Field(QStringLiteral("IndexName")).toText() + QLatin1Char('.')
                     + rs->Field(QStringLiteral("ColumnName")).toText();
        rs->MoveNext();
    }
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral(", "))));
}

// Splits sql_texts.txt into cases. A "== title" line starts a case, '#' lines are skipped, blank
// lines are dropped, and every other line belongs to the current case.
void TestSqlTexts::sqlTexts_data()
{
    QTest::addColumn<QStringList>("lines");
    QFile file(QStringLiteral(VLT_SOURCE_DIR "/tests/platform/db/fixtures/sql_texts.txt"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString title;
    QStringList lines;
    int count = 0;
    // Adds the collected lines as a row named by a three-digit running number and the title, so
    // the fifth case, titled "Orders", becomes "005 Orders". Lines before the first title are
    // dropped because title is still empty.
    auto flush = [&] {
        if (!title.isEmpty())
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(++count, 3, 10, QLatin1Char('0')).arg(title)))
                << lines;
        lines.clear();
    };
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("== "))) {
            flush();
            title = line.mid(3);
        } else if (!line.isEmpty()) {
            lines << line;
        }
    }
    // The last case has no following "==" line, so it has to be added here.
    flush();
    // Fails when the fixture file was read short, which would otherwise pass quietly with only a
    // few cases.
    QVERIFY(count > 150);
}

void TestSqlTexts::sqlTexts()
{
    QFETCH(QStringList, lines);

    const QString path = m_dir.filePath(QStringLiteral("case.db"));
    // The previous case's copy must go first, because QFile::copy fails when the target already
    // exists.
    QFile::remove(path);
    QVERIFY(QFile::copy(m_template, path));
    auto conn = Connection::Open(path);

    // rs is the recordset of the latest "sql:" or "check:" line, and changes is the count from the
    // latest "exec:", which stays -1 until one runs.
    std::shared_ptr<Recordset> rs;
    int changes = -1;
    bool checked = false;
    for (int i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        // Strips the prefix, so "setup: DELETE FROM t" gives "DELETE FROM t".
        auto rest = [&](const char *prefix) { return line.mid(int(qstrlen(prefix))); };
        if (line.startsWith(QLatin1String("setup: "))) {
            conn->Execute(rest("setup: "));
        } else if (line.startsWith(QLatin1String("sql: "))) {
            rs = conn->OpenRecordset(rest("sql: "));
        } else if (line.startsWith(QLatin1String("exec: "))) {
            changes = conn->Execute(rest("exec: "));
        } else if (line.startsWith(QLatin1String("check: "))) {
            rs = conn->OpenRecordset(rest("check: "));
        } else if (line.startsWith(QLatin1String("expect changes: "))) {
            QCOMPARE(changes, rest("expect changes: ").toInt());
            checked = true;
        } else if (line == QLatin1String("expect closed")) {
            QVERIFY(rs);
            QVERIFY(!rs->IsOpen());
            QVERIFY_THROWS_EXCEPTION(DbError, rs->EOF_());
            checked = true;
        } else if (line == QLatin1String("expect error")) {
            QVERIFY(rs);
            QVERIFY(!rs->IsOpen());
            try {
                rs->EOF_();
                QFAIL("the failed recordset could be used");
            } catch (const DbError &e) {
                QVERIFY2(e.code() != ErrClosed, qPrintable(e.description()));
            }
            checked = true;
        } else if (line.startsWith(QLatin1String("expect rows"))) {
            Expectation ex;
            // "expect rows: a|b" compares rows in order, while "expect rows in any order: a|b"
            // sorts both sides first.
            ex.anyOrder = line.startsWith(QLatin1String("expect rows in any order: "));
            ex.columns = line.mid(line.indexOf(QLatin1String(": ")) + 2).split(QLatin1Char('|'));
            // The lines that follow are rows of this expectation until one contains ": " or starts
            // with "expect", so an expected field can never contain ": ".
            while (i + 1 < lines.size() && !lines[i + 1].contains(QLatin1String(": "))
                   && !lines[i + 1].startsWith(QLatin1String("expect"))) {
                ex.rows << lines[++i].split(QLatin1Char('|'));
            }
            QVERIFY(rs);
            // A closed recordset here means the query failed; its error description is reported
            // instead of a misleading empty row list.
            if (!rs->IsOpen()) {
                try {
                    rs->EOF_();
                } catch (const DbError &e) {
                    QFAIL(qPrintable(QStringLiteral("the query failed: ") + e.description()));
                }
            }
            QList<QStringList> actual = ReadRows(*rs, ex.columns);
            // RecordCount is read after all rows have been fetched and must equal how many were
            // read.
            QCOMPARE(rs->RecordCount(), int(actual.size()));
            if (ex.anyOrder) {
                std::sort(actual.begin(), actual.end());
                std::sort(ex.rows.begin(), ex.rows.end());
            }
            QVERIFY2(actual == ex.rows,
                     qPrintable(QStringLiteral("got %1, expected %2").arg(Show(actual), Show(ex.rows))));
            checked = true;
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown fixture line: ") + line));
        }
    }
    // A case with no expect line would pass without testing anything, so it fails.
    QVERIFY2(checked, "the case expects nothing");
}

QTEST_GUILESS_MAIN(TestSqlTexts)
#include "test_sqltexts.moc"
