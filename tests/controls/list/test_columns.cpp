// Columns and their collection: Add's settings, keys without regard to case,
// and the renumbering of siblings when a column moves.
#include <QSignalSpy>
#include <QtTest>

#include "controls/list/kvcolumn.h"

using namespace vlt;
// Lets Variant serve as a QTest data column, as itemAndRemoveErrors_data needs.
Q_DECLARE_METATYPE(vlt::Variant)

namespace {

// "A1 B2 C3 D4": each column's key and ColumnOrder in insertion order.
QString Orders(const kvColumns &cols)
{
    // Walks the collection in insertion order, not display order; after moving B to 4 the result
    // reads "A1 B4 C2 D3".
    QStringList parts;
    for (const auto &e : cols)
        parts << e.key + QString::number(e.item->ColumnOrder());
    return parts.join(QLatin1Char(' '));
}

void AddABCD(kvColumns &cols)
{
    // All four columns are 50 pixels wide, so A to D get Index and ColumnOrder 1 to 4 in turn.
    for (const char *k : {"A", "B", "C", "D"})
        cols.Add(QString::fromLatin1(k), QString(), QString(), 0, QString(), QString(), 50);
}

} // namespace

class TestColumns : public QObject
{
    Q_OBJECT

private slots:
    void renumbering_data()
    {
        // The removal happens before any signal is connected, so it never counts as an event.
        QTest::addColumn<QString>("removeKey");   // removed before the moves, "" for none
        QTest::addColumn<QStringList>("moves");   // "B4": set B's ColumnOrder to 4
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("events");

        QTest::newRow("move right to the end") << "" << QStringList{"B4"} << "A1 B4 C2 D3" << 1;
        // Traced: B from 2 to 4 pulls C and D back to 2 and 3, giving A1 B4 C2 D3; D from 3 to 1
        // then pushes A and C up to 2 and 3 while B stays on 4.
        QTest::newRow("worked example, both moves") << "" << QStringList{"B4", "D1"} << "A2 B4 C3 D1" << 2;
        QTest::newRow("move left to the front") << "" << QStringList{"D1"} << "A2 B3 C4 D1" << 1;
        // C moves from 3 to 2 and only B, which stood there, shifts up to 3.
        QTest::newRow("neighbours swap") << "" << QStringList{"C2"} << "A1 B3 C2 D4" << 1;
        // A move to the position a column already holds raises no ColumnReorder.
        QTest::newRow("same position: nothing") << "" << QStringList{"C3"} << "A1 B2 C3 D4" << 0;
        QTest::newRow("back and forth") << "" << QStringList{"A4", "A1"} << "A1 B2 C3 D4" << 2;
        // After a removal a gap stays; moves walk positions only up to the new count.
        QTest::newRow("remove keeps a gap") << "B" << QStringList{} << "A1 C3 D4" << 0;
        // With B gone the orders are 1, 3 and 4; D from 4 to 1 pushes A and C up one each, to 2
        // and 4.
        QTest::newRow("remove, move left") << "B" << QStringList{"D1"} << "A2 C4 D1" << 1;
        // The count is now 3: A moving from 1 to 4 pulls only C (at 3) back to 2, so D keeps 4 and
        // A takes 4 as well.
        QTest::newRow("remove, move right stops at count") << "B" << QStringList{"A4"} << "A4 C2 D4" << 1;
    }
    // Every column stays connected, so raised counts the signals of all columns, not only the one
    // that moved.
    void renumbering()
    {
        QFETCH(QString, removeKey);
        QFETCH(QStringList, moves);
        QFETCH(QString, expected);
        QFETCH(int, events);

        kvColumns cols;
        AddABCD(cols);
        if (!removeKey.isEmpty())
            cols.Remove(removeKey);
        int raised = 0;
        QStringList keys;
        // The lambda captures by reference; the columns live only in this function, so it never
        // fires after the locals are gone.
        for (const auto &e : cols)
            connect(e.item.get(), &kvColumn::ColumnReorder, this, [&](const QString &key) {
                ++raised;
                keys << key;
            });
        QStringList movedKeys;
        for (const QString &m : moves) {
            // The first character is the key and the rest the new position: "D1" gives key "D",
            // position 1.
            cols.Item(m.left(1))->ColumnOrder(m.mid(1).toInt());
            movedKeys << m.left(1);
        }
        QCOMPARE(Orders(cols), expected);
        QCOMPARE(raised, events);
        // The keys are compared only when every move raised exactly one event, which leaves out
        // the same-position row.
        if (events == moves.size())
            QCOMPARE(keys, movedKeys);
        // Index is never renumbered.
        for (const auto &e : cols)
            QCOMPARE(e.item->Index, int(QStringLiteral("ABCD").indexOf(e.key)) + 1);
    }

    // SetColumnOrder writes the value alone: B takes 4, D keeps its 4 as well, and no signal
    // fires.
    void setColumnOrderOnlyStores()
    {
        kvColumns cols;
        AddABCD(cols);
        QSignalSpy spy(cols.Item("B").get(), &kvColumn::ColumnReorder);
        cols.Item("B")->SetColumnOrder(4);
        QCOMPARE(Orders(cols), QStringLiteral("A1 B4 C3 D4"));
        QCOMPARE(spy.count(), 0);
    }

    void columnOutsideACollectionMovesAlone()
    {
        // A column without a collection has no siblings to renumber, yet still reports the move
        // under its own key.
        kvColumn lone;
        lone.Key = QStringLiteral("X");
        QSignalSpy spy(&lone, &kvColumn::ColumnReorder);
        lone.ColumnOrder(3);
        QCOMPARE(lone.ColumnOrder(), 3);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("X"));
    }

    void addNumbersAndSettings()
    {
        kvColumns cols;
        QPixmap header(4, 4), field(8, 8);
        // Arguments in order: key, caption, field, format, SQL order, SQL where, width, alignment,
        // header icon and field icon; b gets only its key and the next number.
        auto a = cols.Add("Last", "Name", "LastName", 4, "LastName @", "Active<>0", 120.0, 1, header, field);
        auto b = cols.Add("First");
        QCOMPARE(a->Index, 1);
        QCOMPARE(a->ColumnOrder(), 1);
        QCOMPARE(b->Index, 2);
        QCOMPARE(b->ColumnOrder(), 2);
        QCOMPARE(a->Key, QStringLiteral("Last"));
        QCOMPARE(a->ColumnText(), QStringLiteral("Name"));
        QCOMPARE(a->Field(), QStringLiteral("LastName"));
        QCOMPARE(a->FieldFormat(), 4);
        QCOMPARE(a->SQLOrder(), QStringLiteral("LastName @"));
        QCOMPARE(a->SQLWhere(), QStringLiteral("Active<>0"));
        QCOMPARE(a->ColumnWidth(), 120);
        QCOMPARE(a->ColumnWidthDefault(), 120);
        QCOMPARE(a->ColumnAlign(), 1);
        // Pixmaps are compared by cacheKey, which shows that the pictures given are kept rather
        // than redrawn.
        QCOMPARE(a->ColumnIcon().cacheKey(), header.cacheKey());
        QCOMPARE(a->FieldIcon().cacheKey(), field.cacheKey());
        // What Add sets beyond its arguments.
        QCOMPARE(a->MinimumWidth(), 0);
        // These values come from Add itself; the fresh column below shows a column's own initial
        // values differ.
        QCOMPARE(a->MaximumWidth(), 2000);
        QCOMPARE(a->ProgressMin(), 0.0);
        QCOMPARE(a->ProgressMax(), 100.0);
        QCOMPARE(a->IsPercent(), true);
        QCOMPARE(a->Visible(), true);
        QCOMPARE(a->ShowStructured(), false);
        QCOMPARE(a->ColumnSortAsc(), false);
        QCOMPARE(a->NumericDivider(), 1.0f);
        QCOMPARE(a->SortActive(), false);
        QCOMPARE(a->Parent().get() != nullptr, true);
        // A column made outside the collection keeps the initial values.
        kvColumn fresh;
        // Outside Add a column starts invisible, with divider 0, maximum width 0 and no parent.
        QCOMPARE(fresh.Visible(), false);
        QCOMPARE(fresh.NumericDivider(), 0.0f);
        QCOMPARE(fresh.MaximumWidth(), 0);
        QCOMPARE(fresh.IsPercent(), false);
        QCOMPARE(fresh.ColumnAlign(), 0);
        QVERIFY(!fresh.Parent());
    }

    // The width is rounded half to even, also below zero: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
    void widthRounding_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("expected");
        QTest::newRow("half down to even") << 2.5 << 2;
        QTest::newRow("half up to even") << 3.5 << 4;
        QTest::newRow("negative half") << -2.5 << -2;
        QTest::newRow("fraction") << 80.6 << 81;
    }
    void widthRounding()
    {
        QFETCH(double, width);
        QFETCH(int, expected);
        kvColumns cols;
        // Add returns the column it created, so the rounded width is read from the new column
        // straight away.
        QCOMPARE(cols.Add("K", "", "", 0, "", "", width)->ColumnWidth(), expected);
    }

    void widthOverflowAddsNothing()
    {
        kvColumns cols;
        // 3e9 does not fit an int; Add throws before the column is stored, so the count stays 0.
        QVERIFY_THROWS_EXCEPTION(std::overflow_error, cols.Add("K", "", "", 0, "", "", 3e9));
        QCOMPARE(cols.Count(), 0);
    }

    // Lookup and the duplicate check both ignore case: "c" finds C, and "a" collides with A and
    // leaves the collection unchanged.
    void keysIgnoreCase()
    {
        kvColumns cols;
        AddABCD(cols);
        QCOMPARE(cols.Item("c")->Key, QStringLiteral("C"));
        try {
            cols.Add("a");
            QFAIL("a duplicate key was accepted");
        } catch (const CollectionError &e) {
            QCOMPARE(int(e.code()), int(CollectionError::DuplicateKey));
        }
        QCOMPARE(cols.Count(), 4);
        QCOMPARE(Orders(cols), QStringLiteral("A1 B2 C3 D4"));
    }

    void itemAndRemoveErrors_data()
    {
        // The argument is either a key or a 1-based position; Item and Remove must fail with the
        // same code, and a failed Remove must leave all four columns.
        QTest::addColumn<Variant>("indexOrKey");
        QTest::addColumn<int>("code");
        QTest::newRow("absent key") << Variant("Z") << int(CollectionError::InvalidArgument);
        QTest::newRow("position 0") << Variant(0) << int(CollectionError::SubscriptOutOfRange);
        QTest::newRow("position past count") << Variant(5) << int(CollectionError::SubscriptOutOfRange);
    }
    void itemAndRemoveErrors()
    {
        QFETCH(Variant, indexOrKey);
        QFETCH(int, code);
        kvColumns cols;
        AddABCD(cols);
        try {
            cols.Item(indexOrKey);
            QFAIL("Item did not fail");
        } catch (const CollectionError &e) {
            QCOMPARE(int(e.code()), code);
        }
        try {
            cols.Remove(indexOrKey);
            QFAIL("Remove did not fail");
        } catch (const CollectionError &e) {
            QCOMPARE(int(e.code()), code);
        }
        QCOMPARE(cols.Count(), 4);
    }

    // Positions follow insertion order, whatever ColumnOrder says, close up after a removal, and a
    // whole double counts as a position.
    void itemByPositionFollowsInsertionOrder()
    {
        kvColumns cols;
        AddABCD(cols);
        cols.Item("A")->ColumnOrder(4);   // display order does not change positions
        QCOMPARE(cols.Item(1)->Key, QStringLiteral("A"));
        cols.Remove(2);
        QCOMPARE(cols.Item(2)->Key, QStringLiteral("C"));
        QCOMPARE(cols.Item(Variant(3.0))->Key, QStringLiteral("D"));
    }

    // Clear restarts numbering at 1 and detaches the columns it held, so a column still held from
    // before renumbers nothing in the new set.
    void clearStartsAgainAtOne()
    {
        kvColumns cols;
        AddABCD(cols);
        auto old = cols.Item("B");
        cols.Clear();
        QCOMPARE(cols.Count(), 0);
        auto fresh = cols.Add("A");
        QCOMPARE(fresh->Index, 1);
        QCOMPARE(fresh->ColumnOrder(), 1);
        // The old list is gone: moving an old column touches no new one.
        QVERIFY(!old->Parent());
        old->ColumnOrder(1);
        QCOMPARE(fresh->ColumnOrder(), 1);
    }

    // The equal-icons set is made empty on the first read and the same shared object is returned
    // afterwards until SetEqualIcons replaces it.
    void equalIconsCreatedOnceOnFirstRead()
    {
        kvColumn c;
        auto first = c.EqualIcons();
        QVERIFY(first);
        QCOMPARE(first->Count(), 0);
        QCOMPARE(c.EqualIcons().get(), first.get());
        auto other = std::make_shared<kvEqualIcons>();
        c.SetEqualIcons(other);
        QCOMPARE(c.EqualIcons().get(), other.get());
    }
};

QTEST_MAIN(TestColumns)
#include "test_columns.moc"
