// The functions every connection registers: the Jet functions the program's
// SQL uses (CDate, Month, Day), the text comparison (NOCASE, like()), the
// search index's form of a text (SearchFold) and a read of a table that may
// not be there (FirstRowValue).

#include "platform/base/oledate.h"
#include "platform/db/dialect.h"
#include "platform/db/internal.h"
#include "platform/db/textcompare.h"

#include <sqlite3.h>

namespace vlt::db {

namespace {

// Calls result with the serial of a date argument: numbers are serials
// already, texts are read as CDate reads them. Null gives Null; a text that
// is no date fails the statement.
template <typename Result>
void WithSerial(sqlite3_context *ctx, sqlite3_value *arg, Result result)
{
    switch (sqlite3_value_type(arg)) {
    case SQLITE_NULL:
        sqlite3_result_null(ctx);
        return;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        result(sqlite3_value_double(arg));
        return;
    default: {
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(arg)),
                                               sqlite3_value_bytes(arg));
        double serial = 0.0;
        if (ReadDateText(text, &serial)) {
            result(serial);
            return;
        }
        const QByteArray message = QStringLiteral("The text '%1' can't be read as a date.").arg(text).toUtf8();
        sqlite3_result_error(ctx, message.constData(), int(message.size()));
    }
    }
}

void CDateFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    WithSerial(ctx, argv[0], [ctx](double serial) { sqlite3_result_double(ctx, serial); });
}

template <int DateParts::*part>
void DatePartFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    WithSerial(ctx, argv[0], [ctx](double serial) { sqlite3_result_int(ctx, SplitSerial(serial).*part); });
}

void LikeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // like(pattern, text [, escape]), as SQLite calls it for text LIKE pattern.
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const unsigned char *text = sqlite3_value_text(argv[1]);
    if (!pattern || !text) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    if (sqlite3_value_bytes(argv[0]) > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE pattern too long", -1);
        return;
    }
    char32_t escape = 0;
    if (argc == 3) {
        const QString e = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])));
        const QList<uint> cps = e.toUcs4();
        if (cps.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = char32_t(cps.first());
    }
    sqlite3_result_int(ctx, TextComparer::LikeUtf8(reinterpret_cast<const char *>(text),
                                                   reinterpret_cast<const char *>(pattern), escape)
                                ? 1
                                : 0);
}

void SearchFoldFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray folded =
        TextComparer::SearchFold(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// FirstRowValue(table, column): the column's value in the table's first row;
// Null when the table, the column or a row isn't there. Read in the calling
// statement's own transaction: a condition of a kept SQL text reads the
// state of the file at each run, whatever objects the file holds then.
void FirstRowValueFunction(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto quoted = [](sqlite3_value *name) {
        QByteArray text(reinterpret_cast<const char *>(sqlite3_value_text(name)), sqlite3_value_bytes(name));
        return '"' + text.replace('"', "\"\"") + '"';
    };
    const QByteArray sql = "SELECT " + quoted(argv[1]) + " FROM " + quoted(argv[0]) + " LIMIT 1";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(sqlite3_context_db_handle(ctx), sql.constData(), int(sql.size()), &st, nullptr)
        != SQLITE_OK) {
        sqlite3_finalize(st);
        sqlite3_result_null(ctx);
        return;
    }
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(st, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error_code(ctx, rc);
    sqlite3_finalize(st);
}

int CollateNoCase(void *comparer, int aBytes, const void *a, int bBytes, const void *b)
{
    return static_cast<const TextComparer *>(comparer)->CompareUtf8(static_cast<const char *>(a), aBytes,
                                                                     static_cast<const char *>(b), bBytes);
}

} // namespace

int RegisterSqlFunctions(sqlite3 *db, const TextComparer *comparer)
{
    // Deterministic, so a constant CDate('...') is worked out once per statement.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    int rc = sqlite3_create_function_v2(db, "CDate", 1, flags, nullptr, CDateFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "Month", 1, flags, nullptr, DatePartFunction<&DateParts::month>,
                                        nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "Day", 1, flags, nullptr, DatePartFunction<&DateParts::day>,
                                        nullptr, nullptr, nullptr);
    for (int argc = 2; argc <= 3 && rc == SQLITE_OK; ++argc)
        rc = sqlite3_create_function_v2(db, "like", argc, flags, nullptr, LikeFunction, nullptr, nullptr,
                                        nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "SearchFold", 1, flags, nullptr, SearchFoldFunction, nullptr, nullptr,
                                        nullptr);
    // It reads the file: never deterministic, and never in the schema's own
    // triggers or views.
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "FirstRowValue", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr,
                                        FirstRowValueFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, const_cast<TextComparer *>(comparer),
                                         CollateNoCase, nullptr);
    return rc;
}

} // namespace vlt::db
