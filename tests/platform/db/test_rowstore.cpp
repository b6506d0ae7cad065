// The packed rows of a recordset: every value comes back as it went in, for
// narrow and wide rows, numbers at each size boundary, texts inside and beside
// the record, and more rows than one block or one index block holds.

#include "platform/db/rowstore.h"

#include <QtTest>

#include <cstring>
#include <limits>
#include <vector>

using namespace vlt::db;

namespace {

// The values the rows are made of; each row takes them from another start.
struct Sample
{
    std::vector<Cell> cells;
    std::vector<QByteArray> texts;   // owned here, as SQLite owns them until the next step
};

Cell IntCell(qint64 v)
{
    Cell c;
    c.kind = Cell::Int;
    c.i = v;
    return c;
}

Cell RealCell(double v)
{
    Cell c;
    c.kind = Cell::Real;
    c.d = v;
    return c;
}

Sample Samples()
{
    Sample s;
    const qint64 ints[] = {0, 1, -1, 127, 128, -128, -129, 32767, 32768, -32768, -32769,
                           std::numeric_limits<qint32>::max(), qint64(std::numeric_limits<qint32>::max()) + 1,
                           std::numeric_limits<qint32>::min(), qint64(std::numeric_limits<qint32>::min()) - 1,
                           std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (qint64 v : ints)
        s.cells.push_back(IntCell(v));
    for (double v : {0.0, -0.0, 45000.5, -1e300, std::numeric_limits<double>::infinity()})
        s.cells.push_back(RealCell(v));
    s.cells.push_back(Cell());   // Null
    // Texts: empty, the longest kept inside a wide row and one more, the
    // longest kept inside a narrow row and one more, a very long one, UTF-8
    // with a zero byte.
    s.texts = {QByteArray(), QByteArray(12, 'w'), QByteArray(13, 'W'), QByteArray(255, 'n'), QByteArray(256, 'N'),
               QByteArray(70000, 'L'), QByteArray("M\xc3\xbcller\0x", 9)};
    for (int i = 0; i < int(s.texts.size()); ++i) {
        Cell c;
        c.kind = Cell::Text;
        c.text = s.texts[size_t(i)].constData();
        c.len = quint32(s.texts[size_t(i)].size());
        s.cells.push_back(c);
    }
    return s;
}

bool Same(const Cell &a, const Cell &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Cell::Null:
        return true;
    case Cell::Int:
        return a.i == b.i;
    case Cell::Real:
        return std::memcmp(&a.d, &b.d, sizeof(double)) == 0;   // -0.0 stays -0.0
    case Cell::Text:
        return QByteArrayView(a.text, a.len) == QByteArrayView(b.text, b.len);
    }
    return false;
}

QString Show(const Cell &c)
{
    switch (c.kind) {
    case Cell::Null:
        return QStringLiteral("Null");
    case Cell::Int:
        return QStringLiteral("Int %1").arg(c.i);
    case Cell::Real:
        return QStringLiteral("Real %1").arg(c.d, 0, 'g', 17);
    case Cell::Text:
        return QStringLiteral("Text of %1 bytes").arg(c.len);
    }
    return QString();
}

} // namespace

class TestRowStore : public QObject
{
    Q_OBJECT

private slots:
    void valuesComeBack_data();
    void valuesComeBack();
    void textsStayWhereTheyWere();
};

void TestRowStore::valuesComeBack_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rows");
    QTest::newRow("one column, more rows than an index block") << 1 << 70000;
    QTest::newRow("a customer row") << 20 << 3000;
    QTest::newRow("widest with short offsets") << 240 << 300;
    QTest::newRow("narrowest with long offsets") << 241 << 300;
    QTest::newRow("as wide as SQLite goes") << 2000 << 40;
}

void TestRowStore::valuesComeBack()
{
    QFETCH(int, width);
    QFETCH(int, rows);
    const Sample s = Samples();
    const int n = int(s.cells.size());
    RowStore store(width);
    std::vector<Cell> row(static_cast<size_t>(width));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c)
            row[size_t(c)] = s.cells[size_t((r + c) % n)];
        QCOMPARE(store.AppendRow(row.data()), r);
    }
    QCOMPARE(store.RowCount(), rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c) {
            const Cell want = s.cells[size_t((r + c) % n)];
            const Cell got = store.At(r, c);
            if (!Same(got, want))
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 instead of %4")
                                     .arg(r)
                                     .arg(c)
                                     .arg(Show(got), Show(want))));
        }
    }
}

void TestRowStore::textsStayWhereTheyWere()
{
    // A text handed out points into the store, not at the caller's bytes, and
    // stays valid while later rows fill new blocks.
    RowStore store(2);
    QByteArray scratch("erster Text");
    Cell row[2];
    row[0].kind = Cell::Text;
    row[0].text = scratch.constData();
    row[0].len = quint32(scratch.size());
    row[1] = IntCell(7);
    store.AppendRow(row);
    const Cell first = store.At(0, 0);
    scratch.fill('x');
    const QByteArray filler(200, 'f');
    row[0].text = filler.constData();
    row[0].len = quint32(filler.size());
    for (int i = 0; i < 20000; ++i)
        store.AppendRow(row);
    QCOMPARE(QByteArray(first.text, int(first.len)), QByteArray("erster Text"));
    QCOMPARE(store.At(0, 1).i, qint64(7));
    QCOMPARE(QByteArray(store.At(20000, 0).text, int(store.At(20000, 0).len)), filler);
}

QTEST_GUILESS_MAIN(TestRowStore)
#include "test_rowstore.moc"
