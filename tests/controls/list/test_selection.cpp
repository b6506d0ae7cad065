// The selection set and the icon rules: keys by text form, no errors from the
// selection's Add and Item, and which rule matches a row.
#include <QtTest>

#include "controls/list/equalicons.h"
#include "controls/list/selectedrows.h"

using namespace vlt;
// Registers vlt::Variant with Qt's meta-type system so it can be held in a QVariant, which QTest
// data columns and QFETCH require.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

using Row = QHash<QString, Variant>;

// Builds a FieldReader that owns a copy of the row. The reader stays valid when the row is a
// temporary, as in firstFailingConditionEndsTheTest.
FieldReader Reader(const Row &row)
{
    return [row](const QString &field) {
        // A missing field throws instead of yielding an empty value, so a test can tell whether a
        // rule ever read that field.
        if (!row.contains(field))
            throw std::runtime_error("no field " + field.toStdString());
        return row.value(field);
    };
}

// "k1:Field=value,Field=value;k2:" rules; values: n<num>, b<0|1>, t<text>, null.
Variant Value(const QString &v)
{
    // Decodes the value half of a condition. "n-1" gives the integer -1, "b0" gives false and
    // "tBerg" gives the text Berg. Any other text only loses its first character, and a
    // non-numeric "n" value turns into 0 through toInt.
    if (v == QLatin1String("null"))
        return Variant::null();
    if (v.startsWith(QLatin1Char('n')))
        return Variant(v.mid(1).toInt());
    if (v.startsWith(QLatin1Char('b')))
        return Variant(v.mid(1) == QLatin1String("1"));
    return Variant(v.mid(1));
}

} // namespace

class TestSelection : public QObject
{
    Q_OBJECT

private slots:
    // Keys are compared by their text form, so 5, "5" and 5.0 are one key. A refused Add returns
    // null and leaves the first entry as it was: Selected stays false and AltID stays 50, not 99.
    void sameKeyTwiceKeepsTheFirst()
    {
        cSelectedRows rows;
        auto first = rows.Add(Variant(5), false, Variant(50));
        QVERIFY(first);
        QVERIFY(!rows.Add(Variant(5), true, Variant(99)));
        QVERIFY(!rows.Add(Variant("5"), true));   // the text 5 is the same row
        QCOMPARE(rows.Count(), 1);
        QCOMPARE(rows.Item(Variant("5")).get(), first.get());
        QCOMPARE(rows.Item(Variant(5.0)).get(), first.get());
        QCOMPARE(first->Selected, false);
        QCOMPARE(first->AltID.rawInteger(), qint64(50));
    }

    // Item looks rows up by key only. Iteration keeps insertion order, so key 7 comes first even
    // though 1 is smaller.
    void itemIsByKeyNeverByPosition()
    {
        cSelectedRows rows;
        rows.Add(Variant(7), true);
        rows.Add(Variant(1), true);
        QCOMPARE(rows.Item(Variant(1))->ID.rawInteger(), qint64(1));
        QVERIFY(!rows.Item(Variant(2)));   // no error for an absent key
        QCOMPARE(rows.begin()->item->ID.rawInteger(), qint64(7));
    }

    // When Add gets no AltID, the entry's AltID is left empty rather than set to a default value.
    void withoutAltIdTheAltIdIsAbsent()
    {
        cSelectedRows rows;
        QVERIFY(rows.Add(Variant(3), true)->AltID.isEmpty());
    }

    // A null ID is refused without an error, and looking it up returns null in the same quiet way.
    void nullIdAddsNothing()
    {
        cSelectedRows rows;
        QVERIFY(!rows.Add(Variant::null(), true));
        QCOMPARE(rows.Count(), 0);
        QVERIFY(!rows.Item(Variant::null()));
    }

    // Remove also matches by text form, so "2" removes the integer key 2. Unlike Item, removing an
    // absent key throws CollectionError. The failed call leaves the count at 2.
    void removeAndClear()
    {
        cSelectedRows rows;
        rows.Add(Variant(1), true);
        rows.Add(Variant(2), true);
        rows.Add(Variant(3), true);
        rows.Remove(Variant("2"));
        QCOMPARE(rows.Count(), 2);
        QStringList order;
        for (const auto &e : rows)
            order << e.item->ID.toText();
        QCOMPARE(order, (QStringList{"1", "3"}));
        QVERIFY_THROWS_EXCEPTION(CollectionError, rows.Remove(Variant(2)));
        QCOMPARE(rows.Count(), 2);
        rows.Clear();
        QCOMPARE(rows.Count(), 0);
        QVERIFY(rows.Add(Variant(1), true));   // a cleared set takes keys again
    }

    // Each condition is "Field=value" with the value encoded as in Value(). The cases show that a
    // boolean True equals -1 but not 1, and that a number never equals the same digits as text.
    void ruleMatching_data()
    {
        QTest::addColumn<QStringList>("conditions");   // "Field=value"
        QTest::addColumn<bool>("matches");
        // The row: Yearly False, Active True, State 2, Name "Berg", Note Null.
        QTest::newRow("no conditions match every row") << QStringList{} << true;
        QTest::newRow("False equals 0") << QStringList{"Yearly=n0"} << true;
        QTest::newRow("False equals False") << QStringList{"Yearly=b0"} << true;
        QTest::newRow("True equals -1") << QStringList{"Active=n-1"} << true;
        QTest::newRow("True is not 1") << QStringList{"Active=n1"} << false;
        QTest::newRow("number equal") << QStringList{"State=n2"} << true;
        QTest::newRow("number not equal") << QStringList{"State=n3"} << false;
        QTest::newRow("number never equals text") << QStringList{"State=t2"} << false;
        QTest::newRow("text") << QStringList{"Name=tBerg"} << true;
        QTest::newRow("Null never holds") << QStringList{"Note=null"} << false;
        QTest::newRow("all must hold") << QStringList{"State=n2", "Name=tBerg"} << true;
        QTest::newRow("one fails") << QStringList{"State=n2", "Name=tAnna"} << false;
    }
    // Conditions get the keys "1", "2" and so on, because one rule refuses a repeated condition
    // key, as ruleCollectionsPassTheirErrors shows.
    void ruleMatching()
    {
        QFETCH(QStringList, conditions);
        QFETCH(bool, matches);
        const Row row{{"Yearly", Variant(false)}, {"Active", Variant(true)}, {"State", Variant(2)},
                      {"Name", Variant("Berg")}, {"Note", Variant::null()}};
        kvEqualIcons rules;
        auto rule = rules.Add("R", QPixmap());
        int n = 0;
        for (const QString &c : conditions) {
            // "Active=n-1" splits into "Active" and "n-1". Value() then turns "n-1" into the
            // integer -1.
            const QStringList parts = c.split(QLatin1Char('='));
            rule->Equals()->Add(QString::number(++n), parts[0], Value(parts[1]));
        }
        QCOMPARE(rule->Matches(Reader(row)), matches);
    }

    // State is 9 against the row's 2, so the first condition fails and Matches stops before
    // reading "Missing"; otherwise Reader would throw. The second rule proves that reading
    // "Missing" does throw.
    void firstFailingConditionEndsTheTest()
    {
        // The second condition names a field the row lacks; it is never read.
        kvEqualIcon rule;
        rule.Equals()->Add("1", "State", Variant(9));
        rule.Equals()->Add("2", "Missing", Variant(1));
        QCOMPARE(rule.Matches(Reader(Row{{"State", Variant(2)}})), false);
        kvEqualIcon reaches;
        reaches.Equals()->Add("1", "Missing", Variant(1));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reaches.Matches(Reader(Row{})));
    }

    // Equals() creates its collection on the first call and returns the same object on every later
    // call.
    void equalsCreatedOnceOnFirstRead()
    {
        kvEqualIcon rule;
        auto first = rule.Equals();
        QCOMPARE(first->Count(), 0);
        QCOMPARE(rule.Equals().get(), first.get());
    }

    // Rule names are matched without regard to case. "yearlycheck" counts as a duplicate, and Item
    // finds "YEARLYCHECK". Item also accepts a 1-based index, and an index past the count throws.
    // Repeating a condition key within one rule also throws CollectionError.
    void ruleCollectionsPassTheirErrors()
    {
        kvEqualIcons rules;
        QPixmap pic(2, 2);
        auto yearly = rules.Add("YearlyCheck", pic);
        QCOMPARE(yearly->Icon().cacheKey(), pic.cacheKey());
        auto cond = yearly->Equals()->Add("1", "Yearly", Variant(false));
        QCOMPARE(cond->Key, QStringLiteral("1"));
        QCOMPARE(cond->Field(), QStringLiteral("Yearly"));
        QVERIFY_THROWS_EXCEPTION(CollectionError, rules.Add("yearlycheck", pic));
        QVERIFY_THROWS_EXCEPTION(CollectionError, yearly->Equals()->Add("1", "Other", Variant(1)));
        QCOMPARE(rules.Item(1).get(), yearly.get());
        QCOMPARE(rules.Item("YEARLYCHECK").get(), yearly.get());
        QVERIFY_THROWS_EXCEPTION(CollectionError, rules.Item(2));
        rules.Remove("YearlyCheck");
        QCOMPARE(rules.Count(), 0);
    }
};

QTEST_MAIN(TestSelection)
#include "test_selection.moc"
