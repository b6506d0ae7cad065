#pragma once
// A list column (kvColumn) and the list's column collection (kvColumns). A
// column holds values that the host sets and the list's painting, sorting and
// mouse handling read; only moving a column to another display position
// (ColumnOrder) renumbers its siblings.

#include <QObject>
#include <QPixmap>
#include <QString>
#include <memory>

#include "controls/list/equalicons.h"
#include "controls/list/keyedcollection.h"

namespace vlt {

class kvColumn;
using kvColumnList = KeyedCollection<kvColumn>;

class kvColumn : public QObject
{
    Q_OBJECT
public:
    explicit kvColumn(QObject *parent = nullptr) : QObject(parent) {}

    // The key in its collection; tells the column apart from its siblings.
    QString Key;
    // The column's number (1 for the first added); never renumbered.
    int Index = 0;

    // Age alert: while the date in APField lies less than APHours before now
    // (or after it) the cell shows APIcon; APPrioEqual names the icon rule at
    // which the rule search stops.
    QString APPrioEqual() const { return m_apPrioEqual; }
    void SetAPPrioEqual(const QString &v) { m_apPrioEqual = v; }
    QPixmap APIcon() const { return m_apIcon; }
    void SetAPIcon(const QPixmap &v) { m_apIcon = v; }
    double APHours() const { return m_apHours; }
    void SetAPHours(double v) { m_apHours = v; }
    QString APField() const { return m_apField; }
    void SetAPField(const QString &v) { m_apField = v; }
    bool UseAP() const { return m_useAP; }
    void SetUseAP(bool v) { m_useAP = v; }

    int DividerDecimals() const { return m_dividerDecimals; }
    void SetDividerDecimals(int v) { m_dividerDecimals = v; }
    // The width given at creation, kept for the host.
    int ColumnWidthDefault() const { return m_columnWidthDefault; }
    void SetColumnWidthDefault(int v) { m_columnWidthDefault = v; }
    // Created empty at the first read and kept; setting replaces it.
    std::shared_ptr<kvEqualIcons> EqualIcons() const;
    void SetEqualIcons(std::shared_ptr<kvEqualIcons> v) { m_equalIcons = std::move(v); }
    float NumericDivider() const { return m_numericDivider; }
    void SetNumericDivider(float v) { m_numericDivider = v; }
    QString CaptionPostfix() const { return m_captionPostfix; }
    void SetCaptionPostfix(const QString &v) { m_captionPostfix = v; }
    QString CaptionPrefix() const { return m_captionPrefix; }
    void SetCaptionPrefix(const QString &v) { m_captionPrefix = v; }
    bool IsPercent() const { return m_isPercent; }
    void SetIsPercent(bool v) { m_isPercent = v; }
    double ProgressMax() const { return m_progressMax; }
    void SetProgressMax(double v) { m_progressMax = v; }
    double ProgressMin() const { return m_progressMin; }
    void SetProgressMin(double v) { m_progressMin = v; }
    bool BooleanImageEditable() const { return m_booleanImageEditable; }
    void SetBooleanImageEditable(bool v) { m_booleanImageEditable = v; }
    // Bounds of a width the user sets by dragging.
    int MaximumWidth() const { return m_maximumWidth; }
    void SetMaximumWidth(int v) { m_maximumWidth = v; }
    int MinimumWidth() const { return m_minimumWidth; }
    void SetMinimumWidth(int v) { m_minimumWidth = v; }

    // Working state of painting: the structured display and the left edge.
    bool StrucMiddle() const { return m_strucMiddle; }
    void SetStrucMiddle(bool v) { m_strucMiddle = v; }
    int X() const { return m_x; }
    void SetX(int v) { m_x = v; }
    bool HasStruc() const { return m_hasStruc; }
    void SetHasStruc(bool v) { m_hasStruc = v; }
    bool ShowEndStruct() const { return m_showEndStruct; }
    void SetShowEndStruct(bool v) { m_showEndStruct = v; }
    QString FieldValuePrevious() const { return m_fieldValuePrevious; }
    void SetFieldValuePrevious(const QString &v) { m_fieldValuePrevious = v; }

    // The column list that holds the column; it does not keep the list alive.
    std::shared_ptr<kvColumnList> Parent() const { return m_parent.lock(); }
    void SetParent(const std::shared_ptr<kvColumnList> &list) { m_parent = list; }

    // The column's condition and sort template take part in the list's query.
    bool SortActive() const { return m_sortActive; }
    void SetSortActive(bool v) { m_sortActive = v; }
    bool NoResize() const { return m_noResize; }
    void SetNoResize(bool v) { m_noResize = v; }
    // The user cannot resize the column.
    bool Fixed() const { return m_fixed; }
    void SetFixed(bool v) { m_fixed = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    bool ShowStructured() const { return m_showStructured; }
    void SetShowStructured(bool v) { m_showStructured = v; }
    // True ascending; each activation of the column's sort flips it.
    bool ColumnSortAsc() const { return m_columnSortAsc; }
    void SetColumnSortAsc(bool v) { m_columnSortAsc = v; }
    int FieldFormat() const { return m_fieldFormat; }
    void SetFieldFormat(int v) { m_fieldFormat = v; }
    QPixmap ColumnIcon() const { return m_columnIcon; }
    void SetColumnIcon(const QPixmap &v) { m_columnIcon = v; }
    // Joined with " AND " into the list's WHERE clause while SortActive.
    QString SQLWhere() const { return m_sqlWhere; }
    void SetSQLWhere(const QString &v) { m_sqlWhere = v; }
    // ORDER BY template while SortActive; "@" marks the direction.
    QString SQLOrder() const { return m_sqlOrder; }
    void SetSQLOrder(const QString &v) { m_sqlOrder = v; }
    QString Field() const { return m_field; }
    void SetField(const QString &v) { m_field = v; }

    // Display position, 1 leftmost. Writing it moves the column: the siblings
    // between the old and the new position shift by one, then ColumnReorder
    // is raised. Writing the value it has does nothing.
    void ColumnOrder(int newOrder);
    // Stores the position only: no renumbering, no event.
    void SetColumnOrder(int newOrder) { m_columnOrder = newOrder; }
    int ColumnOrder() const { return m_columnOrder; }

    QPixmap FieldIcon() const { return m_fieldIcon; }
    void SetFieldIcon(const QPixmap &v) { m_fieldIcon = v; }
    // 0 left, 1 right, 2 centre.
    int ColumnAlign() const { return m_columnAlign; }
    void SetColumnAlign(int v) { m_columnAlign = v; }
    QString ColumnText() const { return m_columnText; }
    void SetColumnText(const QString &v) { m_columnText = v; }
    int ColumnWidth() const { return m_columnWidth; }
    void SetColumnWidth(int v) { m_columnWidth = v; }

signals:
    void ColumnReorder(const QString &key);

private:
    void ShiftColumnOrder(const kvColumnList &siblings, int from, int to) const;

    QString m_apPrioEqual;
    QPixmap m_apIcon;
    double m_apHours = 0;
    QString m_apField;
    bool m_useAP = false;
    int m_dividerDecimals = 0;
    int m_columnWidthDefault = 0;
    mutable std::shared_ptr<kvEqualIcons> m_equalIcons;
    float m_numericDivider = 0;
    QString m_captionPostfix;
    QString m_captionPrefix;
    bool m_isPercent = false;
    double m_progressMax = 0;
    double m_progressMin = 0;
    bool m_booleanImageEditable = false;
    int m_maximumWidth = 0;
    int m_minimumWidth = 0;
    bool m_strucMiddle = false;
    int m_x = 0;
    bool m_hasStruc = false;
    bool m_showEndStruct = false;
    QString m_fieldValuePrevious;
    std::weak_ptr<kvColumnList> m_parent;
    bool m_sortActive = false;
    bool m_noResize = false;
    bool m_fixed = false;
    bool m_visible = false;
    bool m_showStructured = false;
    bool m_columnSortAsc = false;
    int m_fieldFormat = 0;
    QPixmap m_columnIcon;
    QString m_sqlWhere;
    QString m_sqlOrder;
    QString m_field;
    int m_columnOrder = 0;
    QPixmap m_fieldIcon;
    int m_columnAlign = 0;
    QString m_columnText;
    int m_columnWidth = 0;
};

class kvColumns
{
public:
    using Ptr = std::shared_ptr<kvColumn>;

    kvColumns() : m_list(std::make_shared<kvColumnList>()) {}

    // Creates, inserts and returns a column: ColumnOrder and Index become the
    // new count. The width is rounded to the nearest integer, halves to even;
    // one outside the 32-bit range throws std::overflow_error. A key already
    // held throws CollectionError and changes nothing.
    Ptr Add(const QString &key, const QString &headerText = QString(), const QString &dataField = QString(),
            int fieldFormat = 0, const QString &sqlOrder = QString(), const QString &sqlWhere = QString(),
            double width = 0, int align = 0, const QPixmap &headerIcon = QPixmap(),
            const QPixmap &fieldIcon = QPixmap());
    // By key (text) or 1-based position (number); CollectionError when absent.
    template <class K> Ptr Item(const K &indexOrKey) const { return m_list->Item(indexOrKey); }
    int Count() const { return m_list->Count(); }
    bool Contains(const QString &key) const { return m_list->Contains(key); }
    // The header text of the column with the key; nothing when there is none.
    void SetColumnText(const QString &key, const QString &text) const
    {
        if (m_list->Contains(key))
            m_list->Item(key)->SetColumnText(text);
    }
    // The other columns keep their ColumnOrder and Index.
    template <class K> void Remove(const K &indexOrKey) { m_list->Remove(indexOrKey); }
    // A new, empty list; the old columns' Parent no longer reaches it.
    void Clear() { m_list = std::make_shared<kvColumnList>(); }

    // Insertion order.
    auto begin() const { return m_list->begin(); }
    auto end() const { return m_list->end(); }

private:
    std::shared_ptr<kvColumnList> m_list;
};

} // namespace vlt
