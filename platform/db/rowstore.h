#pragma once
// Where a recordset keeps its rows: the values as SQLite stored them, in
// fixed blocks that never move once written. Blocks of recordsets that are
// gone are kept (up to a limit) for the next one, so opening a list again
// writes into memory the process already has instead of fresh pages.

#include <QtGlobal>

#include <memory>
#include <vector>

namespace vlt::db {

// One value; a text points at its bytes in the store's text blocks.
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
    // A new row of Width() cells, all Null; stays where it is.
    Cell *AppendRow();
    Cell *Row(int index) { return m_cellBlocks[size_t(index / m_rowsPerBlock)] + size_t(index % m_rowsPerBlock) * size_t(m_width); }
    const Cell *Row(int index) const
    {
        return m_cellBlocks[size_t(index / m_rowsPerBlock)] + size_t(index % m_rowsPerBlock) * size_t(m_width);
    }
    // A copy of the bytes that lives as long as the store.
    const char *StoreText(const char *bytes, int size);

private:
    int m_width;
    int m_rowsPerBlock;
    int m_rows = 0;
    std::vector<Cell *> m_cellBlocks;
    std::vector<char *> m_textBlocks;
    size_t m_textUsed = 0;   // in the last text block
    std::vector<std::unique_ptr<char[]>> m_bigTexts;
};

} // namespace vlt::db
