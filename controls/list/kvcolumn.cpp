/*
 * Gives a column its icon rules on first use, moves it to another display position by renumbering
 * the siblings it passes, and builds new columns with their starting values. A column reaches its
 * siblings only through the weak parent link set at creation, so a column whose list was cleared
 * or dropped moves alone.
 */
#include "controls/list/kvcolumn.h"

#include <cmath>
#include <stdexcept>

namespace vlt {

std::shared_ptr<kvEqualIcons> kvColumn::EqualIcons() const
{
    if (!m_equalIcons)
        m_equalIcons = std::make_shared<kvEqualIcons>();
    return m_equalIcons;
}

void kvColumn::ColumnOrder(int newOrder)
{
    const int old = m_columnOrder;
    if (newOrder == old)
        return;
    m_columnOrder = newOrder;
    if (const std::shared_ptr<kvColumnList> siblings = m_parent.lock()) {
        const int count = siblings->Count();
        // Ascending when moving right and descending when moving left, so a sibling just shifted
        // to i-1 (or i+1) is not found again at the next i. Example: A1 B2 C3 D4 with A moved to
        // 3: B goes to 1, C to 2, giving B1 C2 A3 D4.
        if (old <= newOrder) {
            for (int i = 1; i <= count; ++i)
                if (i >= old && i <= newOrder)
                    ShiftColumnOrder(*siblings, i, i - 1);
        } else {
            for (int i = count; i >= 1; --i)
                if (i >= newOrder && i <= old)
                    ShiftColumnOrder(*siblings, i, i + 1);
        }
    }
    emit ColumnReorder(Key);
}

// The first other column at position `from` takes position `to`.
void kvColumn::ShiftColumnOrder(const kvColumnList &siblings, int from, int to) const
{
    for (const auto &entry : siblings) {
        kvColumn *c = entry.item.get();
        if (c->Key != Key && c->ColumnOrder() == from) {
            // SetColumnOrder only stores, so a shifted sibling renumbers no others and raises no
            // ColumnReorder.
            c->SetColumnOrder(to);
            return;
        }
    }
}

kvColumns::Ptr kvColumns::Add(const QString &key, const QString &headerText, const QString &dataField,
                              int fieldFormat, const QString &sqlOrder, const QString &sqlWhere, double width,
                              int align, const QPixmap &headerIcon, const QPixmap &fieldIcon)
{
    const double rounded = std::nearbyint(width);   // the default rounding mode: halves to even
    // The negated test also rejects NaN, for which both comparisons fail, and it throws before
    // anything is created. Example: 2.5 rounds to 2, 3.5 to 4.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0))
        throw std::overflow_error("Column width " + std::to_string(width) + " is outside the 32-bit range");

    auto column = std::make_shared<kvColumn>();
    column->Key = key;
    // A duplicate key throws here, before the column is numbered or linked, and the new column is
    // dropped.
    m_list->Add(key, column);
    const int count = m_list->Count();
    column->ColumnOrder(count);   // no parent yet: nothing is renumbered
    column->Index = count;
    column->SetParent(m_list);
    column->SetColumnText(headerText);
    column->SetField(dataField);
    column->SetFieldFormat(fieldFormat);
    column->SetColumnWidth(int(rounded));
    column->SetColumnWidthDefault(int(rounded));
    column->SetMinimumWidth(0);
    column->SetMaximumWidth(2000);
    column->SetProgressMin(0.0);
    column->SetProgressMax(100.0);
    column->SetIsPercent(true);
    column->SetColumnAlign(align);
    column->SetShowStructured(false);
    column->SetVisible(true);
    column->SetSQLOrder(sqlOrder);
    column->SetSQLWhere(sqlWhere);
    column->SetColumnSortAsc(false);
    column->SetNumericDivider(1.0f);
    column->SetColumnIcon(headerIcon);
    column->SetFieldIcon(fieldIcon);
    return column;
}

} // namespace vlt
