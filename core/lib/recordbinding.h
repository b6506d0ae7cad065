#pragma once
// The record binding every editor shares, data side (no widgets): a form's
// bound inputs as (column, value) pairs, written into a recordset row through
// NormalizeFieldValue with the column's type, and the bookkeeping fields each
// save sets. The widget side, core/ui/binder.h, collects the pairs from the
// controls whose tag names a column and fills those controls from a row.
//
//   auto rs = OpenRecordset("SELECT * FROM tbl_Groups WHERE GroupID=" + QString::number(id));
//   const bool added = rs->EOF_();
//   if (added) rs->AddNew();
//   WriteBoundValues(*rs, CollectBoundValues(form));
//   StampBookkeeping(*rs, added);
//   ... key, rs->Update()
//
// or the whole of that in one call: SaveBoundRow.

#include "platform/base/oledate.h"
#include "platform/base/variant.h"
#include "platform/db/dberror.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace vlt {

namespace db {
class Recordset;
}
using RecordsetPtr = std::shared_ptr<db::Recordset>;

// One bound input of a form: the column its tag names and the value shown
// (a text box's text, a kv_Combo's ID). Labels are never collected.
using BoundValues = std::vector<std::pair<QString, Variant>>;

// Writes each value into the column of the current (or new) row that its name
// names, through NormalizeFieldValue with that column's type. A name the
// recordset has no column for raises DbError(ErrFieldNotFound) naming it; a
// value the column can't take raises the recordset's DbError(ErrBadValue).
// Either leaves the row's pending changes for the caller to cancel or roll back.
void WriteBoundValues(db::Recordset &rs, const BoundValues &values);

// The bookkeeping of a save: a new row gets Created := today; every save sets
// MutDate := today and MutUser := userName. Both dates without a time of day.
// A column the row doesn't have is left out.
void StampBookkeeping(db::Recordset &rs, bool newRow, const QString &userName, double today);
// The same with G().CurrentUserName and today's date.
void StampBookkeeping(db::Recordset &rs, bool newRow);

// A row as an editor showed it: the values of the columns it shows (and
// writes back) as they were read. Several workstations share the database; a
// save compares the row with this inside its transaction, so it never
// overwrites or brings back what another workstation changed or deleted in
// the meantime. Columns the editor doesn't write are not compared: a change
// of them elsewhere is kept by the save anyway.
struct ShownRow
{
    QString table;
    QString keyField;
    int id = 0;
    BoundValues values;
};

// The current row of rs as shown (rs must stand on a row): the named columns
// it has, or every column when none is named.
ShownRow RememberRow(const QString &table, const QString &keyField, int id, const db::Recordset &rs,
                     const QStringList &columns = QStringList());

// Rows as an editor read them: every row the query sql gave, in its order,
// with every column it selects. For what a save writes beyond one row (a
// series with its objects, a list of texts).
struct ShownRows
{
    QString sql;                    // empty: nothing shown, nothing compared
    std::vector<BoundValues> rows;
};

// The rows of sql as they are now (a DbError when the query fails).
ShownRows RememberRows(const QString &sql);
// Whether the query still gives exactly the rows shown (true when nothing was
// shown). Run it inside the save's transaction.
bool RowsUnchanged(const ShownRows &shown);

// Raised by a save whose row another workstation changed or deleted since it
// was shown; nothing of the save is written. Its code is ErrRowChanged.
class RecordConflict : public db::DbError
{
public:
    RecordConflict(const QString &table, int id, bool deleted);
    const QString &table() const { return m_table; }
    int id() const { return m_id; }
    bool deleted() const { return m_deleted; }

private:
    QString m_table;
    int m_id;
    bool m_deleted;
};

// Opens the row of table whose keyField is id for a save: at EOF when there
// is none (id 0, or a fixed key whose row was never there). With shown (the
// row as the editor showed it) the row must still hold the values shown:
// RecordConflict when it differs or is gone. Run it inside the save's
// transaction, so nobody changes the row between the check and the write.
RecordsetPtr OpenRowForSave(const QString &table, const QString &keyField, int id, const ShownRow *shown);

// The check of a change started from a list (a delete, say), inside its
// transaction: the row of table whose keyField is id must still hold the
// values the list read of it (listed: each field of the list's row; those the
// table has no column for, a view's joined ones, are not compared).
// RecordConflict when it is gone, changed, or the list held no such row.
void CheckListedRow(const QString &table, const QString &keyField, int id, const BoundValues &listed);

// The save of a record editor: opens the row of table whose keyField is id
// (checked against shown as OpenRowForSave does), adds it when id is 0,
// writes the values and the bookkeeping, gives a key of 0 NextID, updates the
// row and returns its key. A key other than 0 whose row is gone raises
// RecordConflict: a record deleted elsewhere is never brought back. table and
// keyField must be plain names. Failures raise DbError with nothing stored of
// the row: run it inside a TransactionScope when other writes belong with it.
int SaveBoundRow(const QString &table, const QString &keyField, int id, const BoundValues &values,
                 const ShownRow *shown = nullptr);

} // namespace vlt
