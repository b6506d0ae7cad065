#include "core/lib/errorseam.h"

#include "core/lib/texts.h"
#include "platform/db/dberror.h"

#include <QMutex>
#include <QStringList>

#include <sqlite3.h>

#include <cstdio>
#include <utility>

namespace vlt {

namespace {

// The handler of saved files, swapped under its lock.
struct SavedFileSlot
{
    QMutex lock;
    SavedFileHandler handler;
};

SavedFileSlot &Saved()
{
    static SavedFileSlot slot;
    return slot;
}

void PrintLine(const QString &text)
{
    const QByteArray line = text.toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

// The language texts of database errors.
constexpr int TextDbOther = 1158;
constexpr int TextDbUnique = 1159;
constexpr int TextDbConstraint = 1160;
constexpr int TextDbReadOnly = 1161;
constexpr int TextDbFull = 1162;
constexpr int TextDbDamaged = 1163;
constexpr int TextDbBadValue = 1164;
constexpr int TextDbRolledBack = 1165;
constexpr int TextDbDetail = 1166;   // @1 the database's description
constexpr int TextDbBusy = 1430;
constexpr int TextReadBusy = 1642;
constexpr int TextReadStopped = 1710;   // @1 what could not be read
constexpr int TextFullDiskSave = 1730;
constexpr int TextFullDiskDelete = 1732;
constexpr int TextFullDiskCancel = 1733;
// @1 what could not be read back after the change was committed
constexpr int TextSavedNotReadBusy = 1773;
constexpr int TextSavedNotRead = 1774;
constexpr int TextDeletedNotReadBusy = 1775;
constexpr int TextDeletedNotRead = 1776;

QString DescriptionOf(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    return dbError ? dbError->description() : QString::fromUtf8(e.what());
}

// Why a read failed, in the language's words: the kind of the database's
// error; "" for a failure that is not the database's.
QString WhyNotRead(const std::exception &e)
{
    const auto *dbError = dynamic_cast<const db::DbError *>(&e);
    if (!dbError)
        return QString();
    const int kind = DatabaseErrorText(dbError->code());
    return GetText(kind == TextDbBusy ? TextReadBusy : kind);
}

} // namespace

int DatabaseErrorText(int code)
{
    switch (code) {
    case db::ErrBadValue:
        return TextDbBadValue;
    case db::ErrRolledBack:
        return TextDbRolledBack;
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return TextDbUnique;
    }
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return TextDbBusy;
    case SQLITE_CONSTRAINT:
        return TextDbConstraint;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return TextDbReadOnly;
    case SQLITE_FULL:
        return TextDbFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
        return TextDbDamaged;
    default:
        return TextDbOther;
    }
}

QString DetailLine(const QString &description)
{
    const QString detail = GetText(TextDbDetail, description);
    return detail.isEmpty() ? description : detail;
}

QString UserErrorMessage(const QString &message)
{
    // The database's own words may stand alone or as one paragraph of a
    // message the program made around them ("<description>\n\nThe data is
    // unchanged."): the language's text for their kind goes first, they go last.
    QStringList paragraphs = message.split(QStringLiteral("\n\n"));
    int code = 0;
    qsizetype at = 0;
    for (; at < paragraphs.size() && code == 0; ++at)
        code = db::DbError::CodeOfRecent(paragraphs.at(at));
    QString description;
    if (code != 0) {
        description = paragraphs.takeAt(at - 1);
    } else {
        // Within a sentence of the program's ("Record 2 can't be saved: <words>").
        code = db::DbError::CodeOfRecentWithin(message, &description);
        // A message already put in the user's words is left as it is: the
        // words as its detail line, or in brackets after it ("… (database
        // is locked)").
        if (code == 0 || message.contains(GetText(TextDbDetail, description))
            || message.contains(QLatin1Char('(') + description + QLatin1Char(')')))
            return message;
        for (QString &paragraph : paragraphs) {
            if (!paragraph.contains(description))
                continue;
            paragraph.remove(description);
            paragraph = paragraph.trimmed();
            if (paragraph.endsWith(QLatin1Char(':')))
                paragraph = paragraph.chopped(1).trimmed() + QLatin1Char('.');
            break;
        }
        paragraphs.removeAll(QString());
    }
    // Without the language's texts (none loaded yet) the description stands alone.
    const QString kind = GetText(DatabaseErrorText(code));
    if (kind.isEmpty())
        return message;
    paragraphs.prepend(kind);
    paragraphs.append(DetailLine(description));
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString DatabaseErrorMessage(int code, const QString &description)
{
    // Without the language's texts (none loaded yet) the description stands alone.
    const QString kind = GetText(DatabaseErrorText(code));
    if (kind.isEmpty())
        return description;
    return kind + QStringLiteral("\n\n") + DetailLine(description);
}

QString ReadFailureNotice(int what, const std::exception &e)
{
    return ReadFailureNotice(QList<int>{what}, e);
}

QString ReadFailureNotice(const QList<int> &whats, const std::exception &e)
{
    QStringList said;
    for (const int what : whats)
        said << GetText(what);
    QString notice = said.join(QLatin1Char(' '));
    const QString why = WhyNotRead(e);
    if (!why.isEmpty())
        notice += QLatin1Char(' ') + why;
    return notice + QLatin1Char('\n') + DetailLine(DescriptionOf(e));
}

QString LockStopMessage(int what, const std::exception &e)
{
    return GetText(TextReadStopped, GetText(what)) + QStringLiteral("\n\n") + DetailLine(DescriptionOf(e));
}

QString ReadBackMessage(ChangeKind kind, int what, const std::exception &e, bool locked)
{
    // A cancel is stored as a save of the occurrence.
    const bool deleted = kind == ChangeKind::Delete;
    const int text = locked ? (deleted ? TextDeletedNotReadBusy : TextSavedNotReadBusy)
                            : (deleted ? TextDeletedNotRead : TextSavedNotRead);
    QString notRead = GetText(what);
    const QString why = locked ? QString() : WhyNotRead(e);
    if (!why.isEmpty())
        notRead += QLatin1Char(' ') + why;
    return GetText(text, notRead) + QStringLiteral("\n\n") + DetailLine(DescriptionOf(e));
}

QString FullDiskMessage(ChangeKind kind, const QString &description)
{
    // A delete or a cancel has no input to keep: its words say only what was
    // not done.
    const int text = kind == ChangeKind::Delete   ? TextFullDiskDelete
                     : kind == ChangeKind::Cancel ? TextFullDiskCancel
                                                  : TextFullDiskSave;
    return GetText(text) + QStringLiteral("\n\n") + DetailLine(description);
}

void OfferSavedFile(const QString &title, const QString &path)
{
    SavedFileHandler handler;
    {
        QMutexLocker locker(&Saved().lock);
        handler = Saved().handler;
    }
    if (handler) {
        handler(title, path);
        return;
    }
    PrintLine(QStringLiteral("Saved: ") + title + QStringLiteral(": ") + path);
}

SavedFileHandler SetSavedFileHandler(SavedFileHandler handler)
{
    QMutexLocker locker(&Saved().lock);
    return std::exchange(Saved().handler, std::move(handler));
}

} // namespace vlt
