#include "platform/db/dberror.h"

#include <QMutex>

#include <array>
#include <utility>

namespace vlt::db {

namespace {

// Enough for the errors one operation raises before it shows one.
constexpr size_t kRecent = 16;

struct Recent
{
    QMutex lock;
    std::array<std::pair<int, QString>, kRecent> errors;
    size_t next = 0;
};

Recent &RecentErrors()
{
    static Recent recent;
    return recent;
}

} // namespace

void DbError::NoteError(int code, const QString &description)
{
    Recent &r = RecentErrors();
    QMutexLocker locker(&r.lock);
    r.errors[r.next % kRecent] = {code, description};
    ++r.next;
}

int DbError::CodeOfRecent(const QString &description)
{
    if (description.isEmpty())
        return 0;
    Recent &r = RecentErrors();
    QMutexLocker locker(&r.lock);
    // The newest first: the same description may have come with other codes.
    for (size_t i = 0; i < kRecent && i < r.next; ++i) {
        const auto &[code, text] = r.errors[(r.next - 1 - i) % kRecent];
        if (text == description)
            return code;
    }
    return 0;
}

namespace {

// Whether the words stand at from in text as a clause of their own that ends
// a sentence ("can't be saved: <words>", "… (<words>)"), not as part of a
// longer sentence that only begins with them ("the file is not a database of
// this program" is not SQLite's "file is not a database").
bool StandsAlone(const QString &text, qsizetype from, qsizetype length)
{
    if (from > 0 && text.at(from - 1).isLetterOrNumber())
        return false;
    const qsizetype end = from + length;
    if (end == text.size())
        return true;
    const QChar next = text.at(end);
    return next == QLatin1Char('\n') || next == QLatin1Char('.') || next == QLatin1Char(')')
           || next == QLatin1Char('!') || next == QLatin1Char('?');
}

} // namespace

int DbError::CodeOfRecentWithin(const QString &text, QString *description)
{
    if (text.isEmpty())
        return 0;
    Recent &r = RecentErrors();
    QMutexLocker locker(&r.lock);
    for (size_t i = 0; i < kRecent && i < r.next; ++i) {
        const auto &[code, known] = r.errors[(r.next - 1 - i) % kRecent];
        if (known.isEmpty())
            continue;
        for (qsizetype at = text.indexOf(known); at >= 0; at = text.indexOf(known, at + 1)) {
            if (!StandsAlone(text, at, known.size()))
                continue;
            if (description)
                *description = known;
            return code;
        }
    }
    return 0;
}

} // namespace vlt::db
