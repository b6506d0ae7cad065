#include "platform/db/rowstore.h"

#include <cstring>
#include <mutex>
#include <new>

namespace vlt::db {

namespace {

constexpr size_t kBlockSize = 256 * 1024;
// 32 MB at most wait for the next recordset: the rows of 100,000 customers.
constexpr size_t kKeptBlocks = 128;
// Up to this many columns a record says where its values begin in 16 bits
// and keeps texts of up to 255 bytes inside: 240 values of 256 bytes and
// their offsets stay below 65536.
constexpr int kNarrowWidth = 240;

static_assert((size_t(1) << 15) * sizeof(void *) == kBlockSize, "an index block is one block");

// A record: Width() + 1 offsets from its start, value i lying between offset
// i and i + 1. No bytes is Null; else a tag and its bytes.
enum Tag : unsigned char {
    TagInt = 1,    // 1, 2, 4 or 8 bytes, as many as the number needs
    TagReal,       // 8 bytes
    TagText,       // the bytes of the text
    TagLongText,   // where the text lies (a pointer) and its length (32 bits)
};

constexpr size_t kLongTextBytes = 1 + sizeof(const char *) + sizeof(quint32);

template <typename T>
void Put(unsigned char *at, qint64 value)
{
    const T v = T(value);
    std::memcpy(at, &v, sizeof v);
}

template <typename T>
qint64 Get(const unsigned char *at)
{
    T v;
    std::memcpy(&v, at, sizeof v);
    return qint64(v);
}

size_t IntBytes(qint64 v)
{
    if (v == qint8(v))
        return 1;
    if (v == qint16(v))
        return 2;
    if (v == qint32(v))
        return 4;
    return 8;
}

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
        return static_cast<char *>(::operator new(kBlockSize, std::align_val_t(alignof(std::max_align_t))));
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
        ::operator delete(block, std::align_val_t(alignof(std::max_align_t)));
    }
private:
    std::mutex m_mutex;
    std::vector<char *> m_free;
};

} // namespace

RowStore::RowStore(int width)
    : m_width(width < 1 ? 1 : width),
      m_wideOffsets(m_width > kNarrowWidth),
      // Wide rows keep only short texts inside, so a record fits a block.
      m_inlineText(m_wideOffsets ? quint32(kLongTextBytes - 1) : 255)
{
}

RowStore::~RowStore()
{
    BlockPool &pool = BlockPool::Instance();
    for (const unsigned char **b : m_index)
        pool.Give(reinterpret_cast<char *>(b));
    for (char *b : m_blocks)
        pool.Give(b);
}

char *RowStore::Allocate(size_t bytes)
{
    if (bytes > kBlockSize / 4) {
        m_big.emplace_back(new char[bytes]);
        return m_big.back().get();
    }
    if (m_blocks.empty() || m_used + bytes > kBlockSize) {
        m_blocks.push_back(BlockPool::Instance().Take());
        m_used = 0;
    }
    char *at = m_blocks.back() + m_used;
    m_used += bytes;
    return at;
}

int RowStore::AppendRow(const Cell *cells)
{
    const size_t offsetBytes = m_wideOffsets ? 4 : 2;
    const size_t header = offsetBytes * size_t(m_width + 1);
    size_t size = header;
    // Long texts first, beside the record: they may take a block of their own.
    m_longTexts.clear();
    for (int c = 0; c < m_width; ++c) {
        const Cell &cell = cells[c];
        switch (cell.kind) {
        case Cell::Null:
            break;
        case Cell::Int:
            size += 1 + IntBytes(cell.i);
            break;
        case Cell::Real:
            size += 1 + sizeof(double);
            break;
        case Cell::Text:
            if (cell.len <= m_inlineText) {
                size += 1 + size_t(cell.len);
            } else {
                char *copy = Allocate(cell.len);
                std::memcpy(copy, cell.text, cell.len);
                m_longTexts.push_back(copy);
                size += kLongTextBytes;
            }
            break;
        }
    }

    auto *record = reinterpret_cast<unsigned char *>(Allocate(size));
    size_t at = header;
    size_t nextLong = 0;
    for (int c = 0; c < m_width; ++c) {
        if (m_wideOffsets)
            Put<quint32>(record + 4 * size_t(c), at);
        else
            Put<quint16>(record + 2 * size_t(c), at);
        const Cell &cell = cells[c];
        unsigned char *p = record + at;
        switch (cell.kind) {
        case Cell::Null:
            break;
        case Cell::Int: {
            const size_t n = IntBytes(cell.i);
            *p = TagInt;
            if (n == 1)
                Put<qint8>(p + 1, cell.i);
            else if (n == 2)
                Put<qint16>(p + 1, cell.i);
            else if (n == 4)
                Put<qint32>(p + 1, cell.i);
            else
                Put<qint64>(p + 1, cell.i);
            at += 1 + n;
            break;
        }
        case Cell::Real:
            *p = TagReal;
            std::memcpy(p + 1, &cell.d, sizeof(double));
            at += 1 + sizeof(double);
            break;
        case Cell::Text:
            if (cell.len <= m_inlineText) {
                *p = TagText;
                if (cell.len > 0)
                    std::memcpy(p + 1, cell.text, cell.len);
                at += 1 + size_t(cell.len);
            } else {
                *p = TagLongText;
                std::memcpy(p + 1, &m_longTexts[nextLong++], sizeof(const char *));
                std::memcpy(p + 1 + sizeof(const char *), &cell.len, sizeof(quint32));
                at += kLongTextBytes;
            }
            break;
        }
    }
    if (m_wideOffsets)
        Put<quint32>(record + 4 * size_t(m_width), at);
    else
        Put<quint16>(record + 2 * size_t(m_width), at);

    const size_t slot = size_t(m_rows) & kIndexMask;
    if (slot == 0)
        m_index.push_back(reinterpret_cast<const unsigned char **>(BlockPool::Instance().Take()));
    m_index.back()[slot] = record;
    return m_rows++;
}

Cell RowStore::At(int row, int column) const
{
    const unsigned char *record = Record(row);
    size_t begin;
    size_t end;
    if (m_wideOffsets) {
        begin = size_t(Get<quint32>(record + 4 * size_t(column)));
        end = size_t(Get<quint32>(record + 4 * size_t(column) + 4));
    } else {
        begin = size_t(Get<quint16>(record + 2 * size_t(column)));
        end = size_t(Get<quint16>(record + 2 * size_t(column) + 2));
    }
    Cell cell;
    if (begin == end)
        return cell;
    const unsigned char *p = record + begin;
    const size_t n = end - begin - 1;
    switch (*p) {
    case TagInt:
        cell.kind = Cell::Int;
        cell.i = n == 1 ? Get<qint8>(p + 1)
                        : n == 2 ? Get<qint16>(p + 1) : n == 4 ? Get<qint32>(p + 1) : Get<qint64>(p + 1);
        break;
    case TagReal:
        cell.kind = Cell::Real;
        std::memcpy(&cell.d, p + 1, sizeof(double));
        break;
    case TagText:
        cell.kind = Cell::Text;
        cell.text = reinterpret_cast<const char *>(p + 1);
        cell.len = quint32(n);
        break;
    default:
        cell.kind = Cell::Text;
        std::memcpy(&cell.text, p + 1, sizeof(const char *));
        cell.len = Get<quint32>(p + 1 + sizeof(const char *));
        break;
    }
    return cell;
}

} // namespace vlt::db
