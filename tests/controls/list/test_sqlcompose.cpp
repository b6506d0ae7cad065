// The list's WHERE and ORDER BY parts from its columns and the host's
// defaults, and the keys that may stand in an SQL text.
#include <QtTest>

#include "controls/list/kvcolumn.h"
#include "controls/list/sqlcompose.h"

using namespace vlt;
// Needed by keys_data, whose "id" column holds a vlt::Variant.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

// Columns "key|SQLWhere|SQLOrder|state", state "" inactive, "a" ascending, "d" descending.
void Build(kvColumns &cols, const QStringList &columns)
{
    // For example, "F||FirstName @|d" adds key F with no WHERE condition and the order template
    // "FirstName @", active and descending. Add takes the order text (p[2]) before the where text
    // (p[1]).
    for (const QString &column : columns) {
        const QStringList p = column.split(QLatin1Char('|'));
        auto c = cols.Add(p[0], QString(), QString(), 0, p[2], p[1], 50);
        // Any non-empty state makes the column active, but only "a" makes it ascending, so "d" and
        // every other letter mean descending.
        c->SetSortActive(!p[3].isEmpty());
        c->SetColumnSortAsc(p[3] == QLatin1String("a"));
    }
}

} // namespace

class TestSqlCompose : public QObject
{
    Q_OBJECT

private slots:
    // Expected texts begin with a blank after " ORDER BY". usesDefault is true only when no active
    // column has a non-blank template. One active column uses its whole template, but with several
    // active columns each one gives only its first term, so "ZIP @, City @" gives just ZIP DESC.
    void order_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("initOrder");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("usesDefault");
        QTest::newRow("none active: default order") << QStringList{"L||LastName @|"} << "LastName"
                                                    << " ORDER BY LastName" << true;
        QTest::newRow("none active, no default") << QStringList{"L||LastName @|"} << "" << "" << true;
        QTest::newRow("one ascending keeps the blank") << QStringList{"F||FirstName @|a"} << "LastName"
                                                       << " ORDER BY FirstName " << false;
        QTest::newRow("one descending") << QStringList{"F||FirstName @|d"} << "LastName"
                                        << " ORDER BY FirstName DESC" << false;
        QTest::newRow("one with further keys uses the whole template")
            << QStringList{"Z||ZIP @, City @|d"} << "" << " ORDER BY ZIP DESC, City DESC" << false;
        QTest::newRow("several: first terms in insertion order")
            << QStringList{"L||LastName @|a", "F||FirstName @|d", "Z||ZIP @, City @|d"} << "LastName"
            << " ORDER BY LastName, FirstName DESC, ZIP DESC" << false;
        QTest::newRow("inactive and blank templates do not count")
            << QStringList{"L||LastName @|", "B||  |a", "F||FirstName @|d"} << "X" << " ORDER BY FirstName DESC"
            << false;
    }
    // Checks both the SQL text and the usesDefault flag of the returned SqlPart for each data row.
    void order()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, initOrder);
        QFETCH(QString, expected);
        QFETCH(bool, usesDefault);
        kvColumns cols;
        Build(cols, columns);
        const SqlPart part = BuildSQLOrder(cols, initOrder);
        QCOMPARE(part.text, expected);
        QCOMPARE(part.usesDefault, usesDefault);
    }

    // Active conditions are joined with " AND " and kept untrimmed, so "Persons>4 " keeps its
    // trailing blank. A blank condition "  " is skipped. The host's default text is passed through
    // unchanged, including the @@AND@@ marker.
    void where_data()
    {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("initWhere");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("usesDefault");
        QTest::newRow("none active: default condition") << QStringList{"A|Active<>0||"} << "VenueFX=2"
                                                        << " WHERE VenueFX=2" << true;
        // With no columns and no default, the text is empty but usesDefault is still true.
        QTest::newRow("none active, no default") << QStringList{} << "" << "" << true;
        QTest::newRow("an active condition replaces the default")
            << QStringList{"A|Active<>0||a"} << "VenueFX=2" << " WHERE Active<>0" << false;
        QTest::newRow("conditions joined by AND, untrimmed")
            << QStringList{"A|Active<>0||a", "B|  ||a", "C|Persons>4 ||d"} << ""
            << " WHERE Active<>0 AND Persons>4 " << false;
        QTest::newRow("the marker passes as it stands")
            << QStringList{} << "(LastName like '%a%' @@AND@@ LastName like '%b%')"
            << " WHERE (LastName like '%a%' @@AND@@ LastName like '%b%')" << true;
    }
    void where()
    {
        QFETCH(QStringList, columns);
        QFETCH(QString, initWhere);
        QFETCH(QString, expected);
        QFETCH(bool, usesDefault);
        kvColumns cols;
        Build(cols, columns);
        const SqlPart part = BuildSQLWhere(cols, initWhere);
        QCOMPARE(part.text, expected);
        QCOMPARE(part.usesDefault, usesDefault);
    }

    // '@' becomes nothing when ascending, leaving a trailing blank, and "DESC" when descending. A
    // template without '@' is returned unchanged even when descending.
    void sortDirection()
    {
        QCOMPARE(ApplySortDirection("LastName @", true), QStringLiteral("LastName "));
        QCOMPARE(ApplySortDirection("LastName @, FirstName @", false), QStringLiteral("LastName DESC, FirstName DESC"));
        QCOMPARE(ApplySortDirection("LastName", false), QStringLiteral("LastName"));
    }

    // Only ids with a whole-number value produce a condition: 17.0 and "17" both give ClientID=17.
    // Fractions, text containing SQL or a quote, Null, Empty and Boolean are refused.
    void keys_data()
    {
        QTest::addColumn<Variant>("id");
        QTest::addColumn<QString>("condition");   // "" when refused
        QTest::newRow("integer") << Variant(17) << "ClientID=17";
        QTest::newRow("negative") << Variant(-1) << "ClientID=-1";
        QTest::newRow("whole double") << Variant(17.0) << "ClientID=17";
        QTest::newRow("text of a number") << Variant("17") << "ClientID=17";
        QTest::newRow("fraction") << Variant(17.5) << "";
        QTest::newRow("text with SQL") << Variant("17 OR 1=1") << "";
        QTest::newRow("quote") << Variant("1'") << "";
        QTest::newRow("Null") << Variant::null() << "";
        QTest::newRow("Empty") << Variant() << "";
        QTest::newRow("Boolean") << Variant(true) << "";
    }
    // value_or maps a refused id (an empty optional) to the empty string that the data table
    // expects.
    void keys()
    {
        QFETCH(Variant, id);
        QFETCH(QString, condition);
        const std::optional<QString> got = KeyCondition(QStringLiteral("ClientID"), id);
        QCOMPARE(got.value_or(QString()), condition);
    }
};

QTEST_MAIN(TestSqlCompose)
#include "test_sqlcompose.moc"
