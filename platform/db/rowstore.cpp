#include "platform/db/rowstore.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vlt::db {

namespace {

constexpr size_t kBlockSize = 256 * 1024;
constexpr size_t kKeptBlocks = 48;   // 12 MB at most wait for the next recordset

// Freed blocks for the next recordset. Blocks stay allocated, so memory the
// process touched once is written again instead of faulting in new pages.
class BlockPool
{
public:
    // Never destroyed: a recordset that a global keeps may end after every
    // static of the process.
    static BlockPool &Instance()
    {
        static BlockPool *pool = new BlockPool;
        return *pool;
    }
    char *Take()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_free.empty()) {
                char *b = m_free.back();
                m_free.pop_back();
                return b;
            }
        }
        return static_cast<char *>(::operator new(kBlockSize, std::align_val_t(alignof(Cell))));
    }
    void Give(char *block)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_free.size() < kKeptBlocks) {
                m_free.push_back(block);
                return;
            }
        }
        ::operator delete(block, std::align_val_t(alignof(Cell)));
    }
private:
    std::mutex m_mutex;
    std::vector<char *> m_free;
};

} // namespace

RowStore::RowStore(int width)
    : m_width(width < 1 ? 1 : width),
      m_rowsPerBlock(int(kBlockSize / (sizeof(Cell) * size_t(m_width))) > 0
                         ? int(kBlockSize / (sizeof(Cell) * size_t(m_width)))
                         : 1)
{
}

RowStore::~RowStore()
{
    BlockPool &pool = BlockPool::Instance();
    if (m_rowsPerBlock * m_width * sizeof(Cell) <= kBlockSize) {
        for (Cell *b : m_cellBlocks)
            pool.Give(reinterpret_cast<char *>(b));
    } else {
        for (Cell *b : m_cellBlocks)
            ::operator delete(b, std::align_val_t(alignof(Cell)));
    }
    for (char *b : m_textBlocks)
        pool.Give(b);
}

Cell *RowStore::AppendRow()
{
    const int inBlock = m_rows % m_rowsPerBlock;
    if (inBlock == 0) {
        const size_t bytes = size_t(m_rowsPerBlock) * size_t(m_width) * sizeof(Cell);
        char *block = bytes <= kBlockSize ? BlockPool::Instance().Take()
                                          : static_cast<char *>(::operator new(bytes, std::align_val_t(alignof(Cell))));
        m_cellBlocks.push_back(reinterpret_cast<Cell *>(block));
    }
    Cell *row = m_cellBlocks.back() + size_t(inBlock) * size_t(m_width);
    for (int c = 0; c < m_width; ++c)
        new (row + c) Cell();
    ++m_rows;
    return row;
}

const char *RowStore::StoreText(const char *bytes, int size)
{
    const size_t n = size_t(size);
    if (n > kBlockSize / 8) {
        m_bigTexts.emplace_back(new char[n]);
        std::memcpy(m_bigTexts.back().get(), bytes, n);
        return m_bigTexts.back().get();
    }
    if (m_textBlocks.empty() || m_textUsed + n > kBlockSize) {
        m_textBlocks.push_back(BlockPool::Instance().Take());
        m_textUsed = 0;
    }
    char *at = m_textBlocks.back() + m_textUsed;
    std::memcpy(at, bytes, n);
    m_textUsed += n;
    return at;
}

} // namespace vlt::db
