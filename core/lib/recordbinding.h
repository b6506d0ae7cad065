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

#include <QString>

#include <utility>
#include <vector>

namespace vlt {

namespace db {
class Recordset;
}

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

// The save of a record editor: opens the row of table whose keyField is id,
// adds it when there is none (id 0 or a key that no row has), writes the
// values and the bookkeeping, gives a key of 0 NextID, updates the row and
// returns its key. table and keyField must be plain names. Failures raise
// DbError with nothing stored of the row: run it inside a TransactionScope
// when other writes belong with it.
int SaveBoundRow(const QString &table, const QString &keyField, int id, const BoundValues &values);

} // namespace vlt
