// kv_List's keyboard: cursor movement, selection by keys, type-ahead search,
// and the lookups between keys, alternative keys and positions.

#include <QKeyEvent>
#include <QMouseEvent>

#include "controls/list/kvlist.h"
#include "controls/list/sqlcompose.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/recordset.h"
#include "platform/db/textcompare.h"
#include "platform/forms/clock.h"

namespace vlt {

namespace {

// Key code of Ctrl+A, which is the character code of 'A'.
constexpr short kKeyA = 65;

// Integer value of a key, or 0 when it does not convert; the 64-bit value is narrowed to int.
int KeyOf(const Variant &v)
{
    bool ok = false;
    const qint64 n = v.toInteger(&ok);
    return ok ? int(n) : 0;
}

} // namespace

// Moves the recordset for modes 0 to 5 (up, down, home, end, page up and page down, as
// HandleKeyDown maps them). It then reads the new cursor row, key and alternative key from the
// current record. Rows are 1-based, like AbsolutePosition. No id field, no recordset, a mode
// outside 0 to 5, no records or a throw all return false with key 0.
bool kv_List::MoveCursor(int Mode, int &key)
{
    key = 0;
    if (m_idField.isEmpty() || !m_rs || Mode < 0 || Mode > 5)
        return false;
    try {
        if (m_rs->RecordCount() <= 0)
            return false;
        // goTo(1) stays on the first record. goTo(0) moves one before it to BOF, which modes 0 and
        // 4 turn back to the first row.
        auto goTo = [this](int p) {
            m_rs->MoveFirst();
            if (p - 1 != 0)
                m_rs->Move(p - 1);
        };
        // The page modes need the painted rows.
        const int pageRows = VisibleWholeRows() - 1;
        if (Mode >= 4 && (pageRows < 0 || RowPositions.empty() || std::size_t(pageRows) >= RowPositions.size()))
            return false;
        switch (Mode) {
        case 0:
            goTo(m_cursorRow - 1);
            if (m_rs->BOF_())
                m_rs->MoveFirst();
            break;
        case 1:
            goTo(m_cursorRow + 1);
            if (m_rs->EOF_())
                m_rs->MoveLast();
            break;
        case 2:
            m_rs->MoveFirst();
            break;
        case 3:
            m_rs->MoveLast();
            break;
        case 4: {
            const int top = RowPositions[0];
            // Away from the top row, page up goes to it; on it, page up goes a page further: top
            // 30 with pageRows 9 gives 21.
            goTo(m_cursorRow != top ? top : top - pageRows);
            if (m_rs->BOF_())
                m_rs->MoveFirst();
            break;
        }
        case 5: {
            int bottom = RowPositions[std::size_t(pageRows)];
            // A page taller than the rows: its empty slots stand for the last row.
            if (bottom == 0)
                bottom = m_rs->RecordCount();
            // Page down works the same way: bottom 39 with pageRows 9 gives 48, and a move past
            // the end lands on the last record.
            goTo(m_cursorRow != bottom ? bottom : bottom + pageRows);
            if (m_rs->EOF_() || m_rs->AbsolutePosition() == -2)
                m_rs->MoveLast();
            break;
        }
        }
        // Read back from the recordset, so any clamping to the first or last record shows in the
        // cursor.
        m_cursorRow = m_rs->AbsolutePosition();
        key = KeyOf(m_rs->Field(m_idField));
        m_cursorAltID = m_altIDField.isEmpty() ? Variant(0) : m_rs->Field(m_altIDField);
        return true;
    } catch (...) {
        return false;
    }
}

// Ctrl+A selects every row, but only with multi-select and select-all both enabled. A moving key
// emits ItemClick only when the new key differs from the last one, so Home on the first row emits
// nothing. The first modified step makes the previous row the anchor, and an unmodified key clears
// both selection and anchor. With multi-select, Shift extends the selection from the anchor, and
// any other modifier adds the row.
void kv_List::HandleKeyDown(short &KeyCode, short &Shift)
{
    try {
        const int previousRow = m_cursorRow;
        if (KeyCode == kKeyA && Shift == CtrlMask && m_multiSelect && m_useSelectAll) {
            SelectRange(1, RecordCount());
            DrawList();
        }
        int mode = -1;
        switch (KeyCode) {
        case vlt::KeyUp: mode = 0; break;
        case vlt::KeyDown: mode = 1; break;
        case KeyHome: mode = 2; break;
        case KeyEnd: mode = 3; break;
        case KeyPageUp: mode = 4; break;
        case KeyPageDown: mode = 5; break;
        default: break;
        }
        int key = 0;
        // A key that cannot move the cursor (no rows, not painted yet) keeps
        // cursor and selection as they are.
        if (mode >= 0 && MoveCursor(mode, key)) {
            m_cursorID = Variant(key);
            if (!m_cursorID.equals(m_lastID)) {
                m_lastID = m_cursorID;
                m_lastRow = m_cursorRow;
                int column = 0, columnX = 0;
                short button = LeftButton, shift = Shift;
                emit ItemClick(m_lastID, m_lastRow, column, columnX, button, shift);
            }
            if (Shift != 0 && m_selectionAnchor == 0)
                m_selectionAnchor = previousRow;
            if (Shift == 0) {
                SelectedRows.Clear();
                m_selectionAnchor = 0;
            }
            if (m_multiSelect) {
                if (Shift & ShiftMask)
                    SelectRange(m_selectionAnchor, m_cursorRow);
                else
                    SelectedRows.Add(m_cursorID, true, m_cursorAltID);
            } else {
                SelectedRows.Clear();
                m_selectionAnchor = 0;
                SelectedRows.Add(m_cursorID, true, m_cursorAltID);
            }
            // EnsureVisibleRow takes the row 0-based, hence the - 1.
            EnsureVisibleRow(m_cursorRow - 1);
        }
        // F5 requeries after any cursor movement made by the same key.
        if (KeyCode == KeyF5)
            Requery();
    } catch (...) {
        // A failing recordset ends the key silently.
        return;
    }
    emit KeyDown(KeyCode, Shift);
}

// Takes its arguments by value, so changes a KeyDown handler makes through the references stay in
// these copies.
void kv_List::SendKey(short KeyCode, short Shift)
{
    HandleKeyDown(KeyCode, Shift);
}

bool kv_List::FindTypedPrefix(const QString &typed)
{
    // The search column is named by m_keybSearchField with surrounding spaces removed; an unknown
    // name finds nothing.
    const int field = m_rs->FieldIndex(m_keybSearchField.trimmed());
    if (field < 0)
        return false;
    return MoveToPrefix(*m_rs, field, typed);
}

// Codes below 32 neither search nor join the typed text. Each printable character extends
// m_searchText, which is then searched as a prefix. The reset timer is stopped and started again,
// so its interval counts from the last key.
void kv_List::HandleKeyPress(short &KeyAscii)
{
    const ushort code = ushort(KeyAscii);
    if (code >= 32 && !m_keybSearchField.trimmed().isEmpty()) {
        m_searchText += QChar(code);
        tmr_SearchReset->SetEnabled(false);
        // A key arriving from inside a running search only appends its character.
        if (!m_searchInProgress) {
            m_searchInProgress = true;
            try {
                // The typed text is a value, compared character for character:
                // its "%" and "_" match themselves.
                if (m_rs && !m_idField.isEmpty() && FindTypedPrefix(m_searchText)) {
                    m_cursorID = m_rs->Field(m_idField);
                    m_cursorRow = GetRowPos(m_cursorID);
                    if (m_keyboardSelect) {
                        SelectedRows.Clear();
                        SelectedRows.Add(m_cursorID, true, m_cursorAltID);
                    }
                    EnsureVisible(m_cursorID);
                }
            } catch (...) {
                // A search field that names no column finds nothing.
            }
            // Always ended, so the next key searches again.
            m_searchInProgress = false;
            tmr_SearchReset->SetEnabled(true);
        }
    }
    emit KeyPress(KeyAscii);
}

// Replays the last mouse-down. Its column, offset, button and shift go to ItemDblClick on a row,
// or to HeaderDblClick on the header, as copies so handlers cannot change the stored values. With
// no column (below 1) a plain DblClick is emitted.
void kv_List::HandleDblClick()
{
    if (m_lastColumnID >= 1) {
        int column = m_lastColumnID, columnX = m_lastColumnX;
        short button = m_lastButton, shift = m_lastShift;
        if (m_lastOnItem) {
            Variant id = m_lastID;
            int row = m_lastRow;
            emit ItemDblClick(id, row, column, columnX, button, shift);
        } else {
            emit HeaderDblClick(column, columnX, button, shift);
        }
        return;
    }
    emit DblClick();
}

void kv_List::keyPressEvent(QKeyEvent *event)
{
    short code = short(KeyCodeFromQt(event->key()));
    short shift = short(ShiftFromQt(event->modifiers()));
    HandleKeyDown(code, shift);
    // Each event gives one KeyDown, then one KeyPress per character of its text. Keys without
    // text, such as the arrows, give no KeyPress.
    for (const QChar c : event->text()) {
        short ascii = short(c.unicode());
        HandleKeyPress(ascii);
    }
    event->accept();
}

void kv_List::keyReleaseEvent(QKeyEvent *event)
{
    short code = short(KeyCodeFromQt(event->key()));
    short shift = short(ShiftFromQt(event->modifiers()));
    emit KeyUp(code, shift);
    event->accept();
}

void kv_List::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Tells the release that follows not to emit Click.
    m_doubleClicked = true;
    HandleDblClick();
    event->accept();
}

// ---- lookups ----

int kv_List::GetIDFromPos(int Pos)
{
    // Pos is 1-based. Painted rows are answered from RowPositions and RowIDs. Any other row moves
    // the recordset there, changing its current record, and a position outside the records gives
    // 0.
    if (!m_rs || m_idField.isEmpty())
        return 0;
    for (std::size_t i = 0; i < RowPositions.size(); ++i)
        if (RowPositions[i] == Pos && Pos != 0)
            return KeyOf(RowIDs[i]);
    m_rs->MoveFirst();
    if (Pos - 1 != 0)
        m_rs->Move(Pos - 1);
    return m_rs->EOF_() || m_rs->BOF_() ? 0 : KeyOf(m_rs->Field(m_idField));
}

int kv_List::GetRowAltID(const Variant &ID)
{
    if (!m_rs || m_idField.isEmpty() || m_altIDField.isEmpty())
        return 0;
    try {
        // The painted rows are searched first; otherwise FindKey positions the recordset on the
        // ID.
        for (std::size_t i = 0; i < RowIDs.size(); ++i)
            if (RowIDs[i].equals(ID))
                return KeyOf(RowAltIDs[i]);
        return FindKey(ID) ? KeyOf(m_rs->Field(m_altIDField)) : 0;
    } catch (...) {
        return 0;
    }
}

int kv_List::GetIDFromAltID(const Variant &AltID)
{
    if (!m_rs || m_idField.isEmpty() || m_altIDField.isEmpty())
        return 0;
    try {
        for (std::size_t i = 0; i < RowAltIDs.size(); ++i)
            if (RowAltIDs[i].equals(AltID))
                return KeyOf(RowIDs[i]);
        // When the key is not among the painted rows, the recordset is searched from its first
        // record for the alternative key. A value that KeyCondition cannot express gives 0.
        const std::optional<QString> criterion = KeyCondition(m_altIDField, AltID);
        if (!criterion || !m_rs->Find(*criterion, db::FindStart::First))
            return 0;
        return KeyOf(m_rs->Field(m_idField));
    } catch (...) {
        return 0;
    }
}

} // namespace vlt
