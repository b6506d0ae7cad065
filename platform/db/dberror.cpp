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

int DbError::CodeOfRecentWithin(const QString &text, QString *description)
{
    if (text.isEmpty())
        return 0;
    Recent &r = RecentErrors();
    QMutexLocker locker(&r.lock);
    for (size_t i = 0; i < kRecent && i < r.next; ++i) {
        const auto &[code, known] = r.errors[(r.next - 1 - i) % kRecent];
        if (!known.isEmpty() && text.contains(known)) {
            if (description)
                *description = known;
            return code;
        }
    }
    return 0;
}

} // namespace vlt::db
