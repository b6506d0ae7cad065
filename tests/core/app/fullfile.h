#pragma once
// A database that can grow no further, as on a full disk: the program's
// connection may use no page beyond those the file has, and the customers'
// table is filled until it takes no more rows. A save that adds a row then
// fails as on a full disk ("database or disk is full", SQLite's full).

#include "core/lib/globals.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QString>

namespace fixture {

inline void FillTheFile()
{
    const auto &conn = vlt::G().DbConnection;
    const qint64 pages = conn->OpenRecordset(QStringLiteral("PRAGMA page_count"))->Field(0).toInteger();
    conn->OpenRecordset(QStringLiteral("PRAGMA max_page_count=%1").arg(pages))->EOF_();
    // Ever smaller rows under names of every letter, till none fits any
    // more: every page of the table and of its indexes is full.
    int id = 90000;
    for (const int length : {250, 60, 10, 0}) {
        const QString filler(length, QLatin1Char('x'));
        for (int refused = 0; refused < 100 && id < 400000; ++id) {
            const QString name = QChar(u'A' + id % 26) + QString::number(id);
            try {
                conn->Execute(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, FirstName, Comments, Address) "
                                             "VALUES (%1, '%2', '%2', '%3', '%3')")
                                  .arg(id)
                                  .arg(name, filler));
                refused = 0;
            } catch (const vlt::db::DbError &) {
                ++refused;
            }
        }
    }
}

// Room again: the file may grow as it likes.
inline void MakeRoom()
{
    vlt::G().DbConnection->OpenRecordset(QStringLiteral("PRAGMA max_page_count=1073741823"))->EOF_();
}

} // namespace fixture
