// kv_List's query side: opening and renewing the recordset, sorting and
// filtering by column, finding rows by key, scrolling a row into view, range
// selection, the hit tests and the scroll bars' layout.
#include <algorithm>
#include <cmath>

#include "controls/list/kvlist.h"
#include "controls/list/sqlcompose.h"
#include "platform/base/vbtext.h"
#include "platform/db/lockstop.h"
#include "platform/db/programqueries.h"
#include "platform/forms/busycursor.h"

namespace vlt {

// ---- opening ----

void kv_List::SetSQLSelect(const QString &v)
{
    // The comparison ignores case, so changing only the letter case of the select text neither
    // reopens the recordset nor reports a change.
    if (v.toLower() == m_sqlSelect.toLower())
        return;
    m_sqlSelect = v;
    // Only in user mode is the recordset reopened; otherwise the new select text is only stored.
    if (UserMode())
        OpenComposed();
    RefreshIfUserMode();
    Changed("SQLSelect");
}

void kv_List::ChangeRecordset()
{
    if (UserMode())
        OpenComposed();
}

void kv_List::OpenComposed()
{
    const forms::BusyCursor busy;
    // The cache is cleared before the new query opens, so keys painted from the old recordset
    // can't be taken for rows of the new one.
    ClearRowCache();
    // The WHERE and ORDER parts are composed from the columns and the initial parts; the flags
    // keep whether each part came out as its default.
    const SqlPart where = BuildSQLWhere(Columns, m_initSQLWhere);
    m_useDefaultSQLWhere = where.usesDefault;
    const SqlPart order = BuildSQLOrder(Columns, m_initSQLOrder);
    m_useDefaultSQLOrder = order.usesDefault;
    m_rs.reset();
    // The opened source is the select text followed by the composed WHERE and ORDER texts.
    OpenSource(m_sqlSelect + where.text + order.text);
}

void kv_List::OpenSource(QString source)
{
    // The failure state is reset first, so a successful open also clears an earlier failure.
    m_failedSource.clear();
    m_readFailure = nullptr;
    std::exception_ptr failure;
    // A failure can arrive through the out-parameter or as a thrown exception; both end up in
    // failure.
    try {
        m_rs = program::OpenRecordsetAndOr(source, QString(), &failure);
    } catch (...) {
        m_rs.reset();
        failure = std::current_exception();
    }
    // A query that fails leaves the list without rows, saying so; an empty
    // query is no read at all.
    if (!m_rs && !Trim(source).isEmpty()) {
        m_failedSource = source;
        m_readFailure = failure;
    }
    // RowsRead is emitted on success, on failure and for an empty source alike.
    emit RowsRead();
}

bool kv_List::ReadStoppedByLock() const
{
    // With no stored failure, or any exception that isn't a db::DbError, this gives false; only a
    // DbError whose code IsLockStop accepts gives true.
    if (!m_readFailure)
        return false;
    try {
        std::rethrow_exception(m_readFailure);
    } catch (const db::DbError &e) {
        return db::IsLockStop(e.code());
    } catch (...) {
    }
    return false;
}

void kv_List::Requery()
{
    // The open recordset's source is reopened; after a failed read, the failed source is retried;
    // with neither, the list is only refreshed.
    if (m_rs)
        OpenSource(m_rs->Source());
    else if (!m_failedSource.isEmpty())
        OpenSource(m_failedSource);
    RefreshIfUserMode();
}

void kv_List::SetRecordSet(std::shared_ptr<db::Recordset> rs)
{
    m_rs = std::move(rs);
    m_failedSource.clear();
    m_readFailure = nullptr;
    if (!m_rs)
        throw ControlError(ControlError::ObjectNotSet, QStringLiteral("No recordset was handed over"));
    // The select text becomes the handed recordset's source, so a later reopen runs that source.
    m_sqlSelect = m_rs->Source();
    RefreshIfUserMode();
    Changed("RecordSet");
}

void kv_List::ClearRowCache()
{
    // Keys of the old rows must not match rows of the new recordset.
    std::fill(RowIDs.begin(), RowIDs.end(), Variant(0));
}

// ---- sorting and filtering by column ----

void kv_List::ActivateSQLofColumn(int ColID, bool Add)
{
    // Column ID 0 is ignored.
    if (ColID == 0)
        return;
    try {
        const kvColumns::Ptr column = Columns.Item(ColID);
        // A column with neither an ORDER nor a WHERE part can't be activated.
        if (Trim(column->SQLOrder()).isEmpty() && Trim(column->SQLWhere()).isEmpty())
            return;
        column->SetSortActive(true);
        // Each call flips the direction, so repeated clicks on one column alternate between
        // ascending and descending.
        column->SetColumnSortAsc(!column->ColumnSortAsc());
        // With Add, the other columns keep their state so several combine; otherwise every other
        // column is switched off and its direction flag set to false.
        if (Add)
            return;
        for (const auto &e : Columns) {
            if (e.item->Index == ColID)
                continue;
            e.item->SetSortActive(false);
            e.item->SetColumnSortAsc(false);
        }
    } catch (...) {
    }
}

// Only the first column whose Index matches is switched off.
void kv_List::DeactivateSQLofColumn(int ColID)
{
    if (ColID == 0)
        return;
    for (const auto &e : Columns) {
        if (e.item->Index == ColID) {
            e.item->SetSortActive(false);
            e.item->SetColumnSortAsc(false);
            return;
        }
    }
}

int kv_List::DeactivateSQLofAllColumns()
{
    // Activation is cleared before the reopen, so the composed SQL no longer carries any column's
    // part; the return value is always 0.
    ClearColumnActivation();
    ChangeRecordset();
    DrawList();
    return 0;
}

void kv_List::ClearColumnActivation()
{
    for (const auto &e : Columns)
        e.item->SetSortActive(false);
}

void kv_List::ClearColumnWhereActivation()
{
    // Only active columns that have a WHERE part are switched off; ClearColumnOrderActivation does
    // the same for columns with an ORDER part.
    for (const auto &e : Columns)
        if (e.item->SortActive() && !Trim(e.item->SQLWhere()).isEmpty())
            e.item->SetSortActive(false);
}

void kv_List::ClearColumnOrderActivation()
{
    for (const auto &e : Columns)
        if (e.item->SortActive() && !Trim(e.item->SQLOrder()).isEmpty())
            e.item->SetSortActive(false);
}

void kv_List::Reset()
{
    // The cursor goes back to row 1 with no key and both bars to 0, then the list reopens like
    // DeactivateSQLofAllColumns.
    m_cursorID = Variant(0);
    m_cursorRow = 1;
    m_cursorAltID = Variant(0);
    m_cScroll->SetValue(cScrollBars::BarVertical, 0);
    m_cScroll->SetValue(cScrollBars::BarHorizontal, 0);
    ClearColumnActivation();
    ChangeRecordset();
    DrawList();
}

// ---- finding rows and scrolling ----

int kv_List::GetRowFromID(const Variant &id)
{
    // -1 means no row: it's also the answer without a recordset, without a key field or on any
    // exception.
    if (!m_rs || m_idField.isEmpty())
        return -1;
    try {
        // The rows of the last paint are searched first; only a miss falls back to FindKey, which
        // moves the recordset to the row and gives its AbsolutePosition.
        for (std::size_t i = 0; i < RowIDs.size(); ++i)
            if (RowIDs[i].equals(id))
                return RowPositions[i];
        return FindKey(id) ? m_rs->AbsolutePosition() : -1;
    } catch (...) {
        return -1;
    }
}

int kv_List::VisibleWholeRows() const
{
    const int hBar = m_hScrollNeeded ? cScrollBars::SystemBarExtent() : 0;
    const int h = height() - BorderInset - hBar - GetHeaderHeight();
    // Example: height 200, inset 2, no bar, header 20, row height 18 give floor(178 / 18) = 9
    // whole rows.
    return int(std::floor(double(h) / m_rowHeight));
}

// Scrolls the 0-based row index p into view against the rows of the last
// paint; lastRowToEnd puts the last row at the very end.
void kv_List::ScrollIntoView(int p, bool lastRowToEnd)
{
    // With 9 whole rows, k is 7, so RowPositions[0] to [7] count as visible; with fewer than k + 1
    // painted rows nothing scrolls.
    const int k = VisibleWholeRows() - 2;
    if (RowPositions.empty() || k < 0 || std::size_t(k) >= RowPositions.size())
        return;
    const int first = RowPositions[0];
    const int last = RowPositions[std::size_t(k)];
    const int bar = cScrollBars::BarVertical;
    const int max = m_cScroll->Max(bar);
    // RecordCount() - 1 is the last row's 0-based index.
    if (lastRowToEnd && p == RecordCount() - 1)
        m_cScroll->SetValue(bar, max);
    else if (first <= p && p <= last)
        return;
    else if (p >= first)
        m_cScroll->SetValue(bar, std::min((p - (k + 1)) * m_rowHeight, max));
    else
        m_cScroll->SetValue(bar, std::min(p * m_rowHeight, max));
}

void kv_List::EnsureVisible(const Variant &id)
{
    // Exceptions are swallowed so that IgnoreScrollEvents is always cleared, and only after the
    // repaint.
    IgnoreScrollEvents = true;
    try {
        if (m_rs && !m_idField.isEmpty() && HasRowCache()) {
            bool found = false;
            int p = 0;
            for (std::size_t i = 0; i < RowIDs.size() && !found; ++i) {
                if (RowIDs[i].equals(id)) {
                    // RowPositions hold 1-based positions; ScrollIntoView takes a 0-based index.
                    p = RowPositions[i] - 1;
                    found = true;
                }
            }
            if (!found && FindKey(id)) {
                p = m_rs->AbsolutePosition() - 1;
                found = true;
            }
            if (found)
                ScrollIntoView(p, true);
        }
    } catch (...) {
    }
    DrawList();
    IgnoreScrollEvents = false;
}

void kv_List::EnsureVisibleRow(int Row)
{
    IgnoreScrollEvents = true;
    try {
        const int count = RecordCount();
        // A row past the end is clamped to the last row's index.
        if (Row > count - 1)
            Row = count - 1;
        if (Row < 0)
            Row = 1;
        ScrollIntoView(Row, false);
    } catch (...) {
    }
    DrawList();
    IgnoreScrollEvents = false;
}

void kv_List::LayoutScrollBars()
{
    if (!UserMode()) {
        m_cScroll->SetVisible(cScrollBars::BarHorizontal, false);
        m_cScroll->SetVisible(cScrollBars::BarVertical, false);
        return;
    }
    // Border style 1 gives an inset of 4 with appearance 1 and 2 otherwise; any other style gives
    // 0.
    BorderInset = m_borderStyle == 1 ? (m_appearance == 1 ? 4 : 2) : 0;
    m_cScroll->SetVisible(cScrollBars::BarHorizontal, false);
    m_cScroll->SetVisible(cScrollBars::BarVertical, m_vScrollNeeded);
}

// ---- hit tests ----

Variant kv_List::GetIDFromY(float Y)
{
    // Example: header 20, row height 18, Y 50 give floor(30 / 18) = 1, the second painted row.
    const int i = int(std::floor((double(Y) - GetHeaderHeight()) / m_rowHeight));
    if (i >= 0 && i <= ShowRows) {
        if (std::size_t(i) >= RowIDs.size())
            return Variant();   // not painted yet
        // As a side effect the hit row's alternate key goes to m_cursorAltID; a miss resets it to
        // 0 and gives -1.
        m_cursorAltID = RowAltIDs[std::size_t(i)];
        return RowIDs[std::size_t(i)];
    }
    m_cursorAltID = Variant(0);
    return Variant(-1);
}

double kv_List::GetRowFromY(float Y) const
{
    // The 1-based row without any range check: header 20, row height 18 and Y 50 give 2.
    return std::floor((double(Y) - GetHeaderHeight()) / m_rowHeight) + 1;
}

// ---- selection ----

void kv_List::SelectRange(int &FromPos, int &ToPos)
{
    const forms::BusyCursor busy;
    // The selection is cleared before any check, so an early return leaves nothing selected.
    SelectedRows.Clear();
    if (m_idField.isEmpty() || !m_rs || (FromPos == 0 && ToPos == 0))
        return;
    // When one end is 0 it takes the other end, selecting a single row.
    if (FromPos == 0)
        FromPos = ToPos;
    if (ToPos == 0)
        ToPos = FromPos;
    const int hi = std::max(FromPos, ToPos);
    int lo = std::min(FromPos, ToPos);
    try {
        if (lo == -1) {
            // For -1 the cursor moves to the first painted row and the range starts at position 1;
            // an empty cache throws from at() and ends up in the catch.
            m_cursorID = RowIDs.at(0);
            m_cursorRow = 1;
            lo = 1;
        }
        // MoveFirst then Move(lo - 1) puts the recordset on position lo; for lo 3 and hi 5,
        // positions 3, 4 and 5 are added.
        m_rs->MoveFirst();
        m_rs->Move(lo - 1);
        const bool withAlt = !m_altIDField.isEmpty();
        while (!m_rs->EOF_() && m_rs->AbsolutePosition() <= hi) {
            // The alternate key is read only when an alternate key field is set.
            SelectedRows.Add(m_rs->Field(m_idField), true, withAlt ? m_rs->Field(m_altIDField) : Variant());
            m_rs->MoveNext();
        }
    } catch (...) {
        // The rows added so far stay selected.
    }
}

bool kv_List::IsIDSelected(const Variant &id) const
{
    const cSelectedRows::Ptr row = SelectedRows.Item(id);
    // A key missing from SelectedRows, or present but not Selected, counts as unselected.
    return row && row->Selected;
}

} // namespace vlt
