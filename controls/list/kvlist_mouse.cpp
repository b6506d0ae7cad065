// kv_List's mouse: selection by click and drag, the header's sort click,
// column resize and reorder, editable cells, hover and auto-scroll.

#include <QMouseEvent>
#include <cmath>

#include "controls/list/kvlist.h"
#include "platform/codes/inputcodes.h"

namespace vlt {

namespace {

// These match the header file's pointer codes: 9 is the horizontal resize pointer.
constexpr int kPointerDefault = 0;
constexpr int kPointerSizeWE = 9;
// How near a divider the pointer finds it, and how far a header drag must
// go before the column moves.
constexpr int kDividerReach = 5;
constexpr int kReorderThreshold = 10;

// A single flag shared by all lists, read and set through ListDragActive and SetListDragActive.
// Once set by a row drag, it keeps AutoScrollAt from scrolling until the pointer is back over a
// middle row.
bool s_listDragActive = false;

// Decides whether an ID names a row. Empty, null and integer 0 do not; an ID that is not an
// integer does, so "abc" is a row and 0 is not.
bool IsRow(const Variant &id)
{
    if (id.isEmpty() || id.isNull())
        return false;
    bool ok = false;
    const qint64 n = id.toInteger(&ok);
    return !ok || n != 0;
}

// Integer value of an ID, or 0 when it is not an integer. An ItemClick on a press needs this to be
// above 0.
qint64 KeyValue(const Variant &id)
{
    bool ok = false;
    const qint64 n = id.toInteger(&ok);
    return ok ? n : 0;
}

} // namespace

bool kv_List::ListDragActive()
{
    return s_listDragActive;
}

void kv_List::SetListDragActive(bool active)
{
    s_listDragActive = active;
}

// Returns the column whose order equals the column count, which is last in display order even when
// hidden. Returns 0 when no order matches.
int kv_List::GetLastOrderedColumn() const
{
    const int count = Columns.Count();
    for (int i = 1; i <= count; ++i)
        if (Columns.Item(i)->ColumnOrder() == count)
            return Columns.Item(i)->Index;
    return 0;
}

// Returns the visible column just before ColumnIndex in display order. Returns 0 for the first
// visible column, or for a column not among the visible ones.
int kv_List::GetPreviousVisibleColumn(int ColumnIndex) const
{
    int previous = 0;
    for (kvColumn *c : ColumnsByOrder()) {
        if (!c || !c->Visible())
            continue;
        if (c->Index == ColumnIndex)
            return previous;
        previous = c->Index;
    }
    return 0;
}

// A boolean cell flips between 0 and 1 (any other non-zero value counts as
// set); a rating cell takes the half stars left of the pointer.
void kv_List::EditCell(kvColumn &column, const Variant &id, bool moving)
{
    // The press reads the current value once and fixes the value to paint. Moves with the button
    // held then paint that same value, so dragging over several rows sets them all alike instead
    // of toggling each one. EndGesture ends the stroke.
    if (column.FieldFormat() == 1) {
        if (!moving || !m_cellPaintActive) {
            const Variant current = GetFieldValue(id, column.Field());
            bool ok = false;
            const double v = current.toDouble(&ok);
            m_cellPaintActive = true;
            m_cellPaintValue = Variant(ok && v != 0 ? 0 : 1);
        }
        m_cellEdited = true;
        SetFieldValue(id, column.Field(), m_cellPaintValue);
    } else if (column.FieldFormat() == 6) {
        m_cellEdited = true;
        // A half star is half a row wide. Row height 20 and offset 25 give floor(25 / 10) + 1 = 3,
        // which is stored as 8. h is held to 0 through 10, so the stored values run from 1 to 11.
        // A drag less than a quarter row into the cell stores 0.
        int h = int(std::floor(m_lastColumnX / (m_rowHeight / 2.0))) + 1;
        h = std::clamp(h, 0, 10);
        if (moving && m_rowHeight / 4.0 > m_lastColumnX)
            h = 11;
        SetFieldValue(id, column.Field(), Variant(11 - h));
    }
}

// Keeps the press point for the move thresholds, then handles a press on the header or on the
// rows. MouseDown is emitted last, and not at all when there are no columns or a step throws.
void kv_List::HandleMouseDown(short Button, short Shift, float X, float Y)
{
    m_mouseDownX = int(std::lround(X));
    m_mouseDownY = int(std::lround(Y));
    if (Columns.Count() == 0)
        return;
    try {
        m_dropMarkMode = 0;
        m_dragSourceActive = false;

        // A header press emits HeaderClick. With the left button it also arms the sort click for
        // the mouse-up, tints the pressed column and fixes m_headerDownX, the base for resize
        // widths and reorder offsets.
        if (m_showHeader && Y < GetHeaderHeight()) {
            m_lastOnItem = false;
            m_lastColumnID = GetColumnIndexFromX(X, &m_lastColumnX);
            m_lastShift = Shift;
            m_lastButton = Button;
            int column = m_lastColumnID, columnX = m_lastColumnX;
            short button = m_lastButton, shift = m_lastShift;
            emit HeaderClick(column, columnX, button, shift);
            if (Button == LeftButton) {
                m_headerPressed = true;
                m_sortClickPending = true;
                m_pressedColumn = GetColumnIndexFromX(X);
                DrawHeader(m_pressedColumn);
                m_headerDownX = X;
            }
            return;
        }

        // The ID under the pointer is a row, empty below the last row (which clears the
        // selection), or anything else (which leaves m_lastRow at -1).
        const Variant id = GetIDFromY(Y);
        bool endOfRows = false;
        if (IsRow(id)) {
            m_lastOnItem = true;
            m_lastID = id;
            m_lastRow = GetRowPos(id);
            m_lastColumnID = GetColumnIndexFromX(X, &m_lastColumnX);
            m_lastShift = Shift;
            m_lastButton = Button;
            if (Button == LeftButton && m_lastColumnID != 0 && m_booleanImageEditable) {
                const kvColumns::Ptr column = Columns.Item(m_lastColumnID);
                if (column && column->BooleanImageEditable())
                    EditCell(*column, m_lastID, false);
            }
        } else if (id.isEmpty()) {
            SelectedRows.Clear();
            m_selectionAnchor = 0;
            DrawList();
            endOfRows = true;
        } else {
            m_lastRow = -1;
        }

        // A press right of the last column clears the selection too.
        if (!endOfRows && GetColumnIndexFromX(X) == 0) {
            SelectedRows.Clear();
            m_selectionAnchor = 0;
            DrawList();
            endOfRows = true;
        }

        if (!endOfRows) {
            // Other buttons select only an unselected row, so a right click inside a
            // multi-selection keeps it.
            if (Button != LeftButton) {
                if (IsRow(id) && !IsIDSelected(id)) {
                    SelectedRows.Clear();
                    m_selectionAnchor = 0;
                    SelectedRows.Add(id, true, m_cursorAltID);
                    m_cursorID = id;
                    m_cursorRow = GetRowPos(m_cursorID);
                    EnsureVisibleRow(m_cursorRow - 1);
                }
            } else {
                // The first Shift press takes the cursor row as the anchor, or the pressed row
                // when there is no cursor row.
                if (Shift == ShiftMask && m_selectionAnchor == 0)
                    m_selectionAnchor = m_cursorRow != 0 ? m_cursorRow : GetRowPos(id);
                m_dragSelectStart = GetRowPos(id);
                if (IsRow(id)) {
                    // On an unselected row, a plain press replaces the selection, Ctrl adds the
                    // row and Shift extends from the anchor. On a selected row, Shift extends,
                    // Ctrl removes the row, and a plain press keeps the selection so the rows can
                    // be dragged out.
                    if (!IsIDSelected(id)) {
                        if (Shift == 0) {
                            SelectedRows.Clear();
                            m_selectionAnchor = 0;
                        }
                        if (m_multiSelect) {
                            m_dragSelecting = true;
                            if (Shift & ShiftMask) {
                                int to = GetRowPos(id);
                                SelectRange(m_selectionAnchor, to);
                            } else {
                                SelectedRows.Add(id, true, m_cursorAltID);
                            }
                        } else {
                            SelectedRows.Clear();
                            m_selectionAnchor = 0;
                            SelectedRows.Add(id, true, m_cursorAltID);
                        }
                    } else if (m_multiSelect) {
                        if (Shift & ShiftMask) {
                            int to = GetRowPos(id);
                            SelectRange(m_selectionAnchor, to);
                        } else if (Shift & CtrlMask) {
                            SelectedRows.Remove(id);
                        }
                    }
                    // A slot below the last row stands for the last row:
                    // GetRowPos moves the cursor there itself.
                    m_cursorID = id;
                    m_cursorRow = GetRowPos(m_cursorID);
                    EnsureVisibleRow(m_cursorRow - 1);
                }
            }
        }

        // ItemClick fires only for a press inside a column on a row with a positive integer key.
        if (m_lastColumnID >= 1 && KeyValue(id) > 0) {
            int column = m_lastColumnID, columnX = m_lastColumnX;
            short button = m_lastButton, shift = m_lastShift;
            emit ItemClick(m_lastID, m_lastRow, column, columnX, button, shift);
        }
    } catch (...) {
        return;
    }
    short button = Button, shift = Shift;
    float x = X, y = Y;
    emit MouseDown(button, shift, x, y);
}

// The header zone of a move; false when the move belongs to the rows.
bool kv_List::HeaderMove(short Button, float X)
{
    // While resizing, the width is the start width plus the travel since the press, held to the
    // column's limits: start 100, pressed at 300 and now at 340 gives 140. Any resize move cancels
    // the sort click.
    if (Button == LeftButton && m_resizeColumn != 0 && !m_headerDragging && m_headerPressed) {
        m_sortClickPending = false;
        const kvColumns::Ptr column = Columns.Item(m_resizeColumn);
        if (column) {
            int w = int(std::lround(m_resizeStartWidth - m_headerDownX + X));
            if (w < column->MinimumWidth())
                w = column->MinimumWidth();
            if (w > column->MaximumWidth())
                w = column->MaximumWidth();
            column->SetColumnWidth(w);
            DrawList();
        }
        return true;
    }
    // Looks for a divider within 5 pixels: the right edge of a resizable cell, the left edge of a
    // cell (the divider of the visible column before it), or just past all columns (the last
    // column in order). A fixed neighbour returns at once with the pointer unchanged. With width
    // 80, an offset of 76 is 4 from the edge and hits.
    if (!m_headerDragging) {
        int cx = 0;
        const int c = GetColumnIndexFromX(X, &cx);
        int divider = 0;
        if (c != 0) {
            const kvColumns::Ptr column = Columns.Item(c);
            if (m_allowColumnResize && column->ColumnWidth() - cx < kDividerReach && !column->Fixed()) {
                divider = c;
            } else if (cx < kDividerReach) {
                const int p = GetPreviousVisibleColumn(c);
                if (p != 0 && m_allowColumnResize) {
                    if (Columns.Item(p)->Fixed())
                        return true;
                    divider = p;
                }
            }
        } else if (X - GetTotalColumnWidth() < kDividerReach) {
            const int l = GetLastOrderedColumn();
            if (l != 0 && m_allowColumnResize) {
                if (Columns.Item(l)->Fixed())
                    return true;
                divider = l;
            }
        }
        if (divider != 0) {
            SetMousePointer(kPointerSizeWE);
            // This arms the resize for the next move with the button held, which takes the
            // resizing branch above.
            m_resizeStartWidth = Columns.Item(divider)->ColumnWidth();
            m_resizeColumn = divider;
            return true;
        }
    }
    // Only a press in the header reorders; a row drag that strays up here does not.
    if (Button == LeftButton && m_headerPressed) {
        if (m_allowColumnReorder) {
            if (m_dragColumn != 0) {
                // The column moves only once the pointer is more than 10 pixels from the press.
                // m_mouseDownX is then set far away, so every later move passes the test too.
                if (std::fabs(m_mouseDownX - X) > kReorderThreshold) {
                    m_mouseDownX = -10000;
                    DrawHeader(0);
                    DrawColumnDrag(m_dragColumn, X - m_headerDownX, X);
                }
                return true;
            }
            // The first move after a press picks the dragged column and rebases m_headerDownX on
            // the current X.
            const int c = GetColumnIndexFromX(X);
            if (c != 0) {
                m_headerDragging = true;
                m_dragColumn = c;
                m_headerDownX = X;
            }
            m_sortClickPending = false;
        } else {
            // Without reordering, the move only marks a header drag, so the pending sort click
            // survives it.
            m_headerDragging = true;
        }
    }
    // Leaving a divider restores the pointer and forgets the resize column.
    if (m_mousePointer != kPointerDefault) {
        SetMousePointer(kPointerDefault);
        m_resizeColumn = 0;
    }
    return true;
}

void kv_List::HandleMouseMove(short Button, short Shift, float X, float Y)
{
    try {
        // A move over the header, or one continuing a resize or header drag, goes to HeaderMove,
        // which returns true and so ends the handling here. A throw there falls through to the row
        // handling.
        if (m_showHeader && !m_dragSelecting &&
            (Y < GetHeaderHeight() || m_resizeColumn != 0 || m_headerDragging) && HeaderMove(Button, X))
            return;
    } catch (...) {
    }
    if (m_mousePointer != kPointerDefault) {
        SetMousePointer(kPointerDefault);
        m_resizeColumn = 0;
    }
    short button = Button, shift = Shift;
    float x = X, y = Y;
    // Over the horizontal scrollbar strip, only MouseMove is emitted.
    if (m_cScroll->Visible(cScrollBars::BarHorizontal) && Y >= height() - cScrollBars::SystemBarExtent()) {
        emit MouseMove(button, shift, x, y);
        return;
    }
    if (Button != LeftButton && !m_hooverSelect) {
        emit MouseMove(button, shift, x, y);
        return;
    }
    // While a header press is held, moves over the rows do nothing, not even MouseMove.
    if (m_headerPressed)
        return;
    try {
        // Below the list (the button holds the mouse) counts as its bottom
        // slot, so a drag past the end scrolls down, not up.
        const float bottomSlot = float(GetHeaderHeight() + (ShowRows + 1) * m_rowHeight - 1);
        const Variant id = GetIDFromY(Button == LeftButton && Y > bottomSlot ? bottomSlot : Y);
        const int r = GetRowPos(id);
        // A hover or drag puts the cursor on the row under the pointer.
        m_cursorID = id;
        m_cursorRow = r;
        m_lastOnItem = true;
        m_lastID = id;
        m_lastRow = r;
        m_lastColumnID = GetColumnIndexFromX(X, &m_lastColumnX);
        m_lastShift = Shift;
        m_lastButton = Button;
        // Over an editable boolean or rating cell the move belongs to the cell, and no MouseMove
        // follows.
        if (m_lastColumnID != 0 && m_booleanImageEditable) {
            const kvColumns::Ptr column = Columns.Item(m_lastColumnID);
            if (column && column->BooleanImageEditable() &&
                (column->FieldFormat() == 1 || column->FieldFormat() == 6)) {
                // A hover without a button edits nothing.
                if (Button == LeftButton)
                    EditCell(*column, id, true);
                return;
            }
        }
        // A move of more than one pixel from the press, in either direction, starts a drag select,
        // unless the press edited a cell.
        if (!m_cellEdited && (std::abs(m_mouseDownX - int(std::lround(X))) > 1 ||
                              std::abs(m_mouseDownY - int(std::lround(Y))) > 1)) {
            if (!IsIDSelected(id) || m_dragSelecting) {
                if (m_multiSelect) {
                    m_dragSelecting = true;
                    int to = r;
                    SelectRange(m_dragSelectStart, to);
                } else {
                    SelectRange(int(r), 0);
                }
                DrawList();
            } else {
                // Pressed on a selected row and moving: the row goes out.
                if (m_oleDragMode != 0 && Button == LeftButton) {
                    s_listDragActive = true;
                    StartRowDrag();
                }
                return;
            }
            if (!m_hooverSelect)
                AutoScrollAt(r);
        }
    } catch (...) {
    }
    emit MouseMove(button, shift, x, y);
}

// R is the row under the pointer. The view scrolls down one row when R reaches the last checked
// slot and there are more records than ShowRows. It scrolls up one row when R is above
// RowPositions[1]. The last slot is ShowRows - k, with k being 1 plus the whole rows a horizontal
// bar covers: ShowRows 10 and a 40-pixel bar over 18-pixel rows give slot 7. Scrolling waits while
// a row drag is active, and a move back to a middle row clears that flag.
void kv_List::AutoScrollAt(int R)
{
    if (RowPositions.size() < 2 || ShowRows < 1)
        return;
    const bool hBar = m_cScroll->Visible(cScrollBars::BarHorizontal);
    const int k = (hBar ? cScrollBars::SystemBarExtent() / m_rowHeight : 0) + 1;
    const std::size_t lastIndex = std::size_t(std::max(0, ShowRows - k));
    const int first = RowPositions[1];
    const int last = RowPositions[std::min(lastIndex, RowPositions.size() - 1)];
    const int bar = cScrollBars::BarVertical;
    if (R >= first) {
        if (RecordCount() < ShowRows || R < last)
            s_listDragActive = false;
        else if (!s_listDragActive)
            m_cScroll->SetValue(bar, m_cScroll->Value(bar) + m_rowHeight);
    } else if (!s_listDragActive) {
        // Painted at once: what follows reads the rows of the new place.
        m_cScroll->SetValue(bar, std::max(0, m_cScroll->Value(bar) - m_rowHeight));
        DrawList();
    }
}

// Clears every field a press sets up, on a normal release and a failed one alike, so the next
// press starts clean.
void kv_List::EndGesture()
{
    m_dragSelectStart = 0;
    m_dragSelecting = false;
    m_sortClickPending = m_headerDragging = m_headerPressed = false;
    m_resizeColumn = m_dragColumn = m_dropColumnOrder = m_dropMarkMode = 0;
    m_dragSourceActive = m_cellPaintActive = m_cellEdited = false;
}

void kv_List::HandleMouseUp(short Button, short Shift, float X, float Y)
{
    try {
        m_dragSelectStart = 0;
        m_dragSelecting = false;
        // Removes the tint from the pressed header cell.
        if (m_headerPressed)
            DrawHeader(0);
        // A drop whose target order is 0, shown with the forbidden pointer, leaves the column
        // order as it was.
        if (m_headerDragging && m_dropColumnOrder != 0 && m_dragColumn != 0) {
            const kvColumns::Ptr column = Columns.Item(m_dragColumn);
            if (column && column->ColumnOrder() != m_dropColumnOrder) {
                column->ColumnOrder(m_dropColumnOrder);
                DrawList();
            }
        }
        // A press and release on the header with no resize or reorder sorts by that column. Any
        // modifier counts as Shift != 0 for ActivateSQLofColumn, and the cursor row is then
        // brought back into view.
        if (m_sortClickPending && m_pressedColumn != 0) {
            m_sortClickPending = false;
            ActivateSQLofColumn(m_pressedColumn, Shift != 0);
            ChangeRecordset();
            EnsureVisible(m_cursorID);
        }
    } catch (...) {
        // A throw still ends the gesture but emits no MouseUp.
        EndGesture();
        return;
    }
    EndGesture();
    short button = Button, shift = Shift;
    float x = X, y = Y;
    emit MouseUp(button, shift, x, y);
}

void kv_List::mousePressEvent(QMouseEvent *event)
{
    HandleMouseDown(short(ButtonFromQt(event->button())), short(ShiftFromQt(event->modifiers())),
                    float(event->position().x()), float(event->position().y()));
    event->accept();
}

void kv_List::mouseMoveEvent(QMouseEvent *event)
{
    HandleMouseMove(short(ButtonFromQt(event->buttons())), short(ShiftFromQt(event->modifiers())),
                    float(event->position().x()), float(event->position().y()));
    event->accept();
}

void kv_List::mouseReleaseEvent(QMouseEvent *event)
{
    HandleMouseUp(short(ButtonFromQt(event->button())), short(ShiftFromQt(event->modifiers())),
                  float(event->position().x()), float(event->position().y()));
    event->accept();
    // A press and release of the left button on the list is a click.
    const bool click = event->button() == Qt::LeftButton && !m_doubleClicked && rect().contains(event->position().toPoint());
    // Reset on every release, so only the release right after a double click is kept from emitting
    // Click.
    m_doubleClicked = false;
    if (click)
        emit Click();
}

} // namespace vlt
