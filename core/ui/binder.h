#pragma once
// The record binding every editor shares, widget side: a control whose tag
// names a column is bound to it. A text box (forms::TextBox) binds its text,
// a label (forms::Label) its caption, shown only, a kv_Combo its ID. Any other
// control is not bound, whatever its tag. The routines walk the form's
// controls in the order they were made, children after their parent.
// The data side, core/lib/recordbinding.h, writes the collected values.
//
// kv_Combo lives above this library, so it is known by its class name and
// reached through its ID property; its tag is its own "Tag" property (a
// dynamic one for a combo made in code) or that of the site it is placed on.

#include "core/lib/recordbinding.h"

#include <QList>

class QWidget;

namespace vlt {

namespace db {
class Recordset;
}

// The bound controls of the form, in control order.
QList<QWidget *> BoundControls(const QWidget *form);

// The values to save: each bound text box's text exactly as typed, each bound
// kv_Combo's ID; labels are skipped.
BoundValues CollectBoundValues(const QWidget *form);

// Fills every bound control from the current row: a text box's text and a
// label's caption the value as text (Null gives ""), a kv_Combo's ID ToLong of
// the value. A column the row lacks (or a row that can't be read) leaves that
// control as it was and the others are filled: a failure is never passed on.
void FillBoundControls(const QWidget *form, const db::Recordset &rs);

// Empties every bound control: texts and captions "", kv_Combo ID 0.
void ClearBoundControls(const QWidget *form);

// Whether the control is a kv_Combo, and its ID as a whole number (0 for none).
bool IsBoundCombo(const QWidget *control);
int ComboID(const QWidget *control);
void SetComboID(QWidget *control, int id);

} // namespace vlt
