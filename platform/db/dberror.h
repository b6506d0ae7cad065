#pragma once
// The one exception of the database layer: a failure with the database's own
// description, or the layer's description of a misuse (a closed recordset, no
// current row, a value a field can't take).

#include <QString>
#include <stdexcept>

namespace vlt::db {

// Numbers of the layer's own errors, the ones ADO gave the same faults, so
// callers that show "error number and description" show familiar ones.
// Errors reported by SQLite carry SQLite's extended result code instead.
enum ErrorCode : int {
    ErrBadArgument = 3001,     // a Find criterion that can't be read
    ErrNoCurrentRow = 3021,    // BOF or EOF, or the current row was deleted
    ErrRowChanged = 3197,      // another user changed or deleted the row since it was read
    ErrNotUpdatable = 3251,    // the recordset or the field can't be changed
    ErrFieldNotFound = 3265,   // no field of that name or index
    ErrBadValue = 3421,        // a value the field can't take (type, size or range)
    ErrClosed = 3704,          // the recordset or the connection is closed
    ErrRolledBack = 3034,      // a transaction was rolled back because a part of it failed
};

class DbError : public std::runtime_error
{
public:
    DbError(int code, const QString &description)
        : std::runtime_error(description.toStdString()), m_code(code), m_description(description)
    {
        NoteError(code, description);
    }

    // The code of a recent error with exactly this description, so the one
    // place that shows errors can tell a database's description from other
    // texts wherever it was passed on; 0 when none of the last few had it.
    static int CodeOfRecent(const QString &description);
    // The code of the newest recent error whose description stands within
    // text as a clause of its own that ends a sentence (a message made around
    // it: "… can't be saved: <description>"), that description in
    // *description; 0 when none does. Words of a longer sentence that only
    // begin like a description are the program's own, not the database's.
    static int CodeOfRecentWithin(const QString &text, QString *description);

    int code() const { return m_code; }
    const QString &description() const { return m_description; }

private:
    static void NoteError(int code, const QString &description);

    int m_code;
    QString m_description;
};

} // namespace vlt::db
