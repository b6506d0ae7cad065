#pragma once
// Where a recordset keeps its rows. Each row is packed into one record of the
// values as SQLite handed them over: a table of where each value begins, then
// the values, a Null taking no room and a small number one byte. A list of
// 100,000 customers thus needs a fraction of the memory one fixed slot per
// value would, and fresh memory is what costs most when a large list opens.
// Records and long texts sit in fixed blocks that never move once written;
// blocks of recordsets that are gone are kept (up to a limit) for the next
// one, so opening a list again writes into memory the process already has.

#include <QtGlobal>

#include <memory>
#include <vector>

namespace vlt::db {

// One value; a text points at its bytes, in the store once it is stored.
struct Cell
{
    enum Kind : unsigned char { Null, Int, Real, Text };
    union {
        qint64 i = 0;
        double d;
        const char *text;
    };
    quint32 len = 0;   // bytes of a text
    Kind kind = Null;
};

class RowStore
{
public:
    explicit RowStore(int width);
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    int Width() const { return m_width; }
    int RowCount() const { return m_rows; }
    // Stores a row of Width() cells, copying their texts, and returns its
    // number. A stored row never changes; a changed row is stored anew.
    int AppendRow(const Cell *cells);
    // A value of a stored row; its text lives as long as the store.
    Cell At(int row, int column) const;

private:
    char *Allocate(size_t bytes);
    const unsigned char *Record(int row) const
    {
        return m_index[size_t(row) >> kIndexShift][size_t(row) & kIndexMask];
    }

    static constexpr size_t kIndexShift = 15;   // row pointers per index block: 32768
    static constexpr size_t kIndexMask = (size_t(1) << kIndexShift) - 1;

    int m_width;
    bool m_wideOffsets;    // where values begin: 32 bits each, else 16
    quint32 m_inlineText;  // longer texts are stored beside the record
    int m_rows = 0;
    std::vector<const unsigned char **> m_index;
    std::vector<char *> m_blocks;
    size_t m_used = 0;     // in the last block
    std::vector<std::unique_ptr<char[]>> m_big;
    std::vector<const char *> m_longTexts;   // of the row being stored
};

} // namespace vlt::db
