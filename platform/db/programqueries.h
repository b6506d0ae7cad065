#pragma once
// The program's own ways to open a query, for the controls below the
// program's library (the lists): it installs them at its start, so a list
// opens every query on the program's connection, with its wait for another
// workstation and its handling of errors, without linking it.

#include "platform/db/recordset.h"

#include <QString>

#include <exception>
#include <memory>

namespace vlt {

using RecordsetPtr = std::shared_ptr<db::Recordset>;

namespace db {

struct ProgramQueries
{
    // A recordset on the SQL text; closed (raising on first use) when the
    // query fails; DbError at once without a connection.
    RecordsetPtr (*OpenRecordset)(const QString &sql) = nullptr;
    // For a text with the marker "@@AND@@": the rows with "AND", or with "OR"
    // when that gives none; nullptr on any failure, with its error in
    // *failure when that is given.
    RecordsetPtr (*OpenRecordsetAndOr)(const QString &sql, const QString &field,
                                       std::exception_ptr *failure) = nullptr;
    // Tells the user that another workstation's lock stopped a read (see
    // lockstop.h): what, a text number, names what could not be read.
    void (*TellReadStopped)(int what, const DbError &failure) = nullptr;
};

void InstallProgramQueries(const ProgramQueries &queries);

// The error of a query while no database is open.
DbError NotOpenError();

} // namespace db

namespace program {

// The installed ways. Before any is installed there is no database:
// OpenRecordset raises NotOpenError, OpenRecordsetAndOr gives nullptr (and
// NotOpenError in *failure).
RecordsetPtr OpenRecordset(const QString &sql);
RecordsetPtr OpenRecordsetAndOr(const QString &sql, const QString &field = QString(),
                                std::exception_ptr *failure = nullptr);
// Before any is installed the failure is reported with its own words.
void TellReadStopped(int what, const db::DbError &failure);

} // namespace program

} // namespace vlt
