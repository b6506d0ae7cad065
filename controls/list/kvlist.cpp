// kv_List: properties, persistence, life cycle, timers, the cursor and the
// members that read or write single fields.
#include "controls/list/kvlist.h"

#include <QApplication>
#include <QFile>
#include <QMimeData>
#include <QPalette>
#include <cmath>
#include <exception>
#include <limits>
#include <variant>

#include "controls/list/sqlcompose.h"
#include "controls/list/stringbuilder.h"
#include "platform/base/cp1252.h"
#include "platform/codes/olecolor.h"
#include "platform/db/programqueries.h"
#include "platform/draw/drawkit.h"
#include "platform/forms/clock.h"
#include "platform/forms/events.h"

namespace vlt {

// Describes one persisted property: name is its key in the property bag, field points at the
// member that holds it (std::monostate for Font and RecordSet, which have no such member), and def
// is the default used on init, read and write.
struct kv_List::PropDesc
{
    const char *name;
    std::variant<std::monostate, bool kv_List::*, int kv_List::*, uint kv_List::*, QString kv_List::*> field;
    Variant def;
};

// Builds the table once, on first use. Init, read and write all walk it, so a property added here
// is handled by all three. Colour defaults are qint64 so that toInteger gives the full unsigned
// OLE value.
const std::vector<kv_List::PropDesc> &kv_List::PropTable()
{
    // In the order the bag is written.
    static const std::vector<PropDesc> table = {
        {"AllowColumnResize", &kv_List::m_allowColumnResize, Variant(true)},
        {"AllowColumnReorder", &kv_List::m_allowColumnReorder, Variant(true)},
        {"ForeColor", &kv_List::m_foreColor, Variant(qint64(0x80000012))},
        {"Enabled", &kv_List::m_enabled, Variant(true)},
        {"Font", std::monostate(), Variant()},
        {"BorderStyle", &kv_List::m_borderStyle, Variant(0)},
        {"RowHeight", &kv_List::m_rowHeight, Variant(16)},
        {"ShowHeader", &kv_List::m_showHeader, Variant(true)},
        {"Appearance", &kv_List::m_appearance, Variant(1)},
        {"BackColor", &kv_List::m_backColor, Variant(qint64(0x8000000F))},
        {"InitSQLWhere", &kv_List::m_initSQLWhere, Variant("")},
        {"InitSQLOrder", &kv_List::m_initSQLOrder, Variant("")},
        {"StretchIcons", &kv_List::m_stretchIcons, Variant(false)},
        {"IDField", &kv_List::m_idField, Variant("")},
        {"MultiSelect", &kv_List::m_multiSelect, Variant(false)},
        {"UseDefaultSQLOrder", &kv_List::m_useDefaultSQLOrder, Variant(true)},
        {"UseDefaultSQLWhere", &kv_List::m_useDefaultSQLWhere, Variant(true)},
        {"SelectedColor", &kv_List::m_selectedColor, Variant(qint64(0x8000000D))},
        {"RecordSet", std::monostate(), Variant()},
        {"SQLSelect", &kv_List::m_sqlSelect, Variant("")},
        {"AutoRedraw", &kv_List::m_autoRedraw, Variant(true)},
        {"HeaderGradientFrom", &kv_List::m_headerGradientFrom, Variant(qint64(0x8000000F))},
        {"HeaderGradientTo", &kv_List::m_headerGradientTo, Variant(qint64(0x80000015))},
        {"HeaderGradientDirection", &kv_List::m_headerGradientDirection, Variant(1)},
        {"OLEDropMode", &kv_List::m_oleDropMode, Variant(0)},
        {"OLEDragMode", &kv_List::m_oleDragMode, Variant(0)},
        {"DragStyle", &kv_List::m_dragStyle, Variant(0)},
        {"NoInternalDrag", &kv_List::m_noInternalDrag, Variant(false)},
        {"KeybSearchField", &kv_List::m_keybSearchField, Variant("")},
        {"BooleanImageEditable", &kv_List::m_booleanImageEditable, Variant(true)},
        {"AltIDField", &kv_List::m_altIDField, Variant("")},
        {"KeyboardSelect", &kv_List::m_keyboardSelect, Variant(false)},
        {"HooverSelect", &kv_List::m_hooverSelect, Variant(false)},
        {"UseSelectAll", &kv_List::m_useSelectAll, Variant(true)},
    };
    return table;
}

// ---- life cycle ----

kv_List::kv_List(QWidget *parent) : UserControl(parent)
{
    // Refreshes the drawing kit's shared OS version record, through the reference OsVersionInfo
    // returns, before anything is painted.
    draw::OsVersionInfo() = draw::CurrentOsVersion();
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Hover selection needs the moves without a button.
    setMouseTracking(true);

    // The scroll bars start hidden, and the horizontal range is set to 500000 up front.
    m_cScroll = new cScrollBars(this);
    m_cScroll->SetStyle(cScrollBars::StyleEncarta);
    m_cScroll->Create(this);
    m_cScroll->SetOrientation(cScrollBars::OrientationBoth);
    m_cScroll->SetMax(cScrollBars::BarHorizontal, 500000);
    m_cScroll->SetVisible(cScrollBars::BarHorizontal, false);
    m_cScroll->SetVisible(cScrollBars::BarVertical, false);
    // Direct connections run these handlers inside the emit. A Change only arms the draw timer,
    // while a Scroll (thumb drag) paints at once so the rows follow the thumb.
    connect(m_cScroll, &cScrollBars::Change, this, [this](int &) { OnScrollChange(); }, Qt::DirectConnection);
    connect(m_cScroll, &cScrollBars::Scroll, this, [this](int &) { OnScrollTrack(); }, Qt::DirectConnection);

    // The draw timer disables itself before painting, so each arming paints only once.
    tmrDraw = new forms::FormTimer(this, DrawDelay);
    connect(tmrDraw, &forms::FormTimer::Timer, this, [this] {
        tmrDraw->SetEnabled(false);
        DrawList();
    });
    // Clears the type-to-search text when SearchResetInterval passes, so the next key starts a new
    // search.
    tmr_SearchReset = new forms::FormTimer(this, SearchResetInterval);
    connect(tmr_SearchReset, &forms::FormTimer::Timer, this, [this] {
        tmr_SearchReset->SetEnabled(false);
        m_searchText.clear();
    });

    m_selectionAnchor = 0;
    // The cursor starts on ID -1 and row 0, and no selection range is anchored yet.
    m_cursorID = Variant(-1);
    m_cursorRow = 0;
    ApplyColors();
}

kv_List::~kv_List() = default;

// Whether the control runs in a host at run time rather than at design time, as reported by the
// ambient properties.
bool kv_List::UserMode() const
{
    return Ambient().UserMode;
}

void kv_List::Changed(const char *property)
{
    PropertyChanged(QString::fromLatin1(property));
}

// The font comes from the ambient properties. Every other table entry gets its default through the
// visit, except the window properties skipped below. Font and RecordSet hold std::monostate, which
// matches none of the branches, so the visit leaves them alone.
void kv_List::InitProperties()
{
    setFont(Ambient().Font.ToQFont());
    for (const PropDesc &p : PropTable()) {
        // The window's own properties keep the values of the new window.
        const QString name = QString::fromLatin1(p.name);
        if (name == QLatin1String("ForeColor") || name == QLatin1String("Enabled") || name == QLatin1String("BackColor")
            || name == QLatin1String("Appearance") || name == QLatin1String("BorderStyle")
            || name == QLatin1String("OLEDropMode"))
            continue;
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, bool kv_List::*>)
                    this->*field = p.def.toBool();
                else if constexpr (std::is_same_v<F, int kv_List::*>)
                    this->*field = int(p.def.toInteger());
                else if constexpr (std::is_same_v<F, uint kv_List::*>)
                    this->*field = uint(p.def.toInteger());
                else if constexpr (std::is_same_v<F, QString kv_List::*>)
                    this->*field = p.def.toText();
            },
            p.field);
    }
}

// Each property is read on its own, so one bad value does not stop the rest. A bool is taken only
// when toBool succeeds. An int is taken only when it converts and fits into 32 bits, so 2^31
// leaves the field as it was. Colours go through ReadColor.
void kv_List::ReadProperties(const PropertyBag &bag)
{
    const FontDesc ambientFont = Ambient().Font;
    for (const PropDesc &p : PropTable()) {
        const QString name = QString::fromLatin1(p.name);
        // A value that can't be read leaves the field as it was.
        try {
            if (name == QLatin1String("Font")) {
                setFont(bag.ReadFont(name, ambientFont).ToQFont());
                continue;
            }
            std::visit(
                [&](auto field) {
                    using F = decltype(field);
                    if constexpr (std::is_same_v<F, bool kv_List::*>) {
                        bool ok = false;
                        const bool v = bag.ReadProperty(name, p.def).toBool(&ok);
                        if (ok)
                            this->*field = v;
                    } else if constexpr (std::is_same_v<F, int kv_List::*>) {
                        bool ok = false;
                        const qint64 v = bag.ReadProperty(name, p.def).toInteger(&ok);
                        if (ok && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                            this->*field = int(v);
                    } else if constexpr (std::is_same_v<F, uint kv_List::*>) {
                        this->*field = bag.ReadColor(name, std::uint32_t(p.def.toInteger()));
                    } else if constexpr (std::is_same_v<F, QString kv_List::*>) {
                        this->*field = bag.ReadProperty(name, p.def).toText();
                    }
                },
                p.field);
        } catch (...) {
        }
    }
    // Window properties go to the window; 16-bit values as the window takes them.
    m_borderStyle = qint16(m_borderStyle);
    m_appearance = qint16(m_appearance);
    m_oleDropMode = qint16(m_oleDropMode);
    // A row height below 1 is raised to 1, so a stored 0 reads back as 1.
    if (m_rowHeight < 1)
        m_rowHeight = 1;
    setEnabled(m_enabled);
    // The list accepts drops only in OLEDropMode 1.
    setAcceptDrops(m_oleDropMode == 1);
    ApplyColors();
    ApplyBorder();
}

// Each value is written together with its table default, and the font with the ambient font. The
// order of the bag follows the table.
void kv_List::WriteProperties(PropertyBag &bag) const
{
    for (const PropDesc &p : PropTable()) {
        const QString name = QString::fromLatin1(p.name);
        if (name == QLatin1String("Font")) {
            bag.WriteFont(name, FontDesc::FromQFont(font()), Ambient().Font);
            continue;
        }
        std::visit(
            [&](auto field) {
                using F = decltype(field);
                if constexpr (std::is_same_v<F, bool kv_List::*>)
                    bag.WriteProperty(name, Variant(this->*field), p.def);
                else if constexpr (std::is_same_v<F, int kv_List::*>)
                    bag.WriteProperty(name, Variant(this->*field), p.def);
                else if constexpr (std::is_same_v<F, uint kv_List::*>)
                    bag.WriteColor(name, this->*field, std::uint32_t(p.def.toInteger()));
                else if constexpr (std::is_same_v<F, QString kv_List::*>)
                    bag.WriteProperty(name, Variant(this->*field), p.def);
            },
            p.field);
    }
}

// ---- window ----

void kv_List::ApplyColors()
{
    // Both text roles and both background roles get the same colours, so child widgets use these
    // whichever role they paint with. draw::ColorOrBlack turns the OLE colour into RGB first.
    QPalette pal = palette();
    const QColor fore = QColor::fromRgb(draw::ColorOrBlack(m_foreColor));
    const QColor back = QColor::fromRgb(draw::ColorOrBlack(m_backColor));
    pal.setColor(QPalette::WindowText, fore);
    pal.setColor(QPalette::Text, fore);
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::Base, back);
    setPalette(pal);
}

void kv_List::ApplyBorder()
{
    // A single border is two pixels wide in 3-D, one pixel flat.
    const int w = m_borderStyle == 1 ? (m_appearance == 1 ? 2 : 1) : 0;
    // The margins keep the contents inside the border width.
    setContentsMargins(w, w, w, w);
}

void kv_List::resizeEvent(QResizeEvent *event)
{
    UserControl::resizeEvent(event);
    RefreshIfUserMode();
}

void kv_List::showEvent(QShowEvent *event)
{
    UserControl::showEvent(event);
    DrawList();
}

// Losing the focus clears the drop mark mode and the drag-source flag, and the repaint removes any
// drop mark still drawn.
void kv_List::focusOutEvent(QFocusEvent *event)
{
    UserControl::focusOutEvent(event);
    m_dropMarkMode = 0;
    m_dragSourceActive = false;
    DrawList();
}

// ---- painting ----

void kv_List::RefreshIfUserMode()
{
    // Paints only at run time and only with AutoRedraw on, so property changes at design time
    // never paint.
    if (UserMode() && m_autoRedraw)
        DrawList();
}

void kv_List::Refresh()
{
    DrawList();
}

void kv_List::OnScrollChange()
{
    // A burst of changes paints once, when the message loop is free again.
    if (!IgnoreScrollEvents)
        tmrDraw->SetEnabled(true);
}

void kv_List::OnScrollTrack()
{
    if (!IgnoreScrollEvents)
        DrawList();
}

// ---- properties ----

void kv_List::SetForeColor(uint v)
{
    m_foreColor = v;
    ApplyColors();
    Changed("ForeColor");
}

void kv_List::SetEnabled(bool v)
{
    m_enabled = v;
    setEnabled(v);
    Changed("Enabled");
}

void kv_List::SetFont(const QFont &v)
{
    setFont(v);
    RefreshIfUserMode();
    Changed("Font");
}

void kv_List::SetBorderStyle(int v)
{
    m_borderStyle = qint16(v);
    ApplyBorder();
    RefreshIfUserMode();
    Changed("BorderStyle");
}

void kv_List::SetRowHeight(int v)
{
    m_rowHeight = v < 1 ? 1 : v;
    RefreshIfUserMode();
    Changed("RowHeight");
}

int kv_List::RecordCount() const
{
    if (!m_rs || !m_rs->IsOpen())
        return 0;
    return m_rs->RecordCount();
}

// RecordCount is read-only. This always throws, with one error at run time and another at design
// time.
void kv_List::SetRecordCount(int)
{
    if (UserMode())
        throw ControlError(ControlError::SetNotSupportedAtRuntime,
                           QStringLiteral("RecordCount can't be set at run time"));
    throw ControlError(ControlError::SetNotPermitted, QStringLiteral("RecordCount can't be set"));
}

// The back colour is kept across the change of appearance, then both the border and the colours
// are applied again.
void kv_List::SetAppearance(int v)
{
    const uint back = m_backColor;
    m_appearance = qint16(v);
    ApplyBorder();
    m_backColor = back;
    ApplyColors();
    RefreshIfUserMode();
    Changed("Appearance");
}

void kv_List::SetBackColor(uint v)
{
    m_backColor = v;
    ApplyColors();
    RefreshIfUserMode();
    Changed("BackColor");
}

void kv_List::SetUseDefaultSQLOrder(bool v)
{
    m_useDefaultSQLOrder = v;
    // Only turning it on clears the columns' order activation. Turning it off leaves the columns
    // as they are.
    if (v)
        ClearColumnOrderActivation();
    RefreshIfUserMode();
    Changed("UseDefaultSQLOrder");
}

void kv_List::SetUseDefaultSQLWhere(bool v)
{
    m_useDefaultSQLWhere = v;
    if (v)
        ClearColumnWhereActivation();
    RefreshIfUserMode();
    Changed("UseDefaultSQLWhere");
}

void kv_List::SetOLEDropMode(int v)
{
    m_oleDropMode = qint16(v);
    setAcceptDrops(m_oleDropMode == 1);
    Changed("OLEDropMode");
}

QString kv_List::Name() const
{
    // Uses the Name the host's extender gives when there is one, otherwise the object name.
    if (QObject *ext = Extender())
        return ext->property("Name").toString();
    return objectName();
}

QString kv_List::hWnd() const
{
    // The native window id as decimal text.
    return QString::number(quint64(effectiveWinId()));
}

QWidget *kv_List::ActiveControl() const
{
    QWidget *focus = QApplication::focusWidget();
    // Only a descendant with the focus counts. The list holding the focus itself gives nullptr.
    return focus && focus != this && isAncestorOf(focus) ? focus : nullptr;
}

int kv_List::GetHeaderHeight() const
{
    return m_showHeader ? HeaderHeight : 0;
}

int kv_List::GetTotalColumnWidth() const
{
    // Only visible columns count. The running sum is 64-bit, so a total beyond int range throws
    // instead of wrapping.
    qint64 sum = 0;
    for (const auto &e : Columns) {
        if (!e.item->Visible())
            continue;
        sum += e.item->ColumnWidth();
        if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
            throw std::overflow_error("The columns are wider than 2^31 - 1 pixels");
    }
    return int(sum);
}

// ---- the cursor ----

void kv_List::SetCursorRow(int row)
{
    // The row is 1-based: row 3 is MoveFirst then Move(2), the third record. When the move or the
    // read fails, m_cursorID keeps its earlier value.
    m_cursorRow = row;
    try {
        if (m_rs && !m_idField.isEmpty()) {
            m_rs->MoveFirst();
            m_rs->Move(row - 1);
            m_cursorID = m_rs->Field(m_idField);
        }
    } catch (...) {
        // Beyond the rows only the position is kept.
    }
    RefreshIfUserMode();
}

void kv_List::SetCursorID(const Variant &id)
{
    m_cursorID = id;
    m_cursorRow = GetRowPos(id);
    RefreshIfUserMode();
}

// Clears the selection, and selects the ID only when SqlKey gives it a positive number. So an ID
// of 0 or text still moves the cursor but leaves nothing selected.
void kv_List::PointAt(const Variant &id)
{
    SelectedRows.Clear();
    const std::optional<qint64> key = SqlKey(id);
    if (key && *key > 0)
        SelectedRows.Add(id, true);
    SetCursorID(id);
}

// Returns the 1-based position of the ID, or -1 when there is no recordset, no ID field, no such
// row, or a read fails. The recordset path also sets m_cursorAltID, to 0 when there is no
// AltIDField or no row.
int kv_List::GetRowPos(const Variant &id)
{
    if (!m_rs || m_idField.isEmpty())
        return -1;
    try {
        // The painted rows answer without touching the recordset.
        for (std::size_t i = 0; i < RowIDs.size(); ++i) {
            if (!RowIDs[i].equals(id))
                continue;
            if (RowPositions[i] != 0)
                return RowPositions[i];
            // An empty slot below the last row stands for the last row.
            m_rs->MoveLast();
            // Getting here moves the cursor to the last row as a side effect.
            m_cursorRow = m_rs->AbsolutePosition();
            m_cursorID = m_rs->Field(m_idField);
            return m_rs->RecordCount();
        }
        if (!FindKey(id)) {
            m_cursorAltID = Variant(0);
            return -1;
        }
        m_cursorAltID = m_altIDField.isEmpty() ? Variant(0) : m_rs->Field(m_altIDField);
        return m_rs->AbsolutePosition();
    } catch (...) {
        return -1;
    }
}

bool kv_List::FindKey(const Variant &id)
{
    // KeyCondition builds the search criterion for the ID. When it has none, the recordset is not
    // touched. A successful Find leaves the row found as the current record.
    const std::optional<QString> criterion = KeyCondition(m_idField, id);
    if (!m_rs || !criterion)
        return false;
    return m_rs->Find(*criterion, db::FindStart::First);
}

// ---- selection and single fields ----

QString kv_List::GetSelectedIDs(const QString &delimiter)
{
    // Joins the IDs of entries still marked Selected with the delimiter. IDs 4 and 7 with "," give
    // "4,7", and no selection gives "".
    cStringBuilder sb;
    sb.TheString(QString());
    bool first = true;
    for (const auto &e : SelectedRows) {
        if (!e.item->Selected)
            continue;
        sb.AppendByVal(first ? e.item->ID.toText() : delimiter + e.item->ID.toText());
        first = false;
    }
    return sb.ToString();
}

// Any failure of the read gives the empty text.
Variant kv_List::GetFieldValue(const Variant &id, const QString &field)
{
    try {
        return ReadFieldValue(id, field);
    } catch (...) {
        return Variant(QString());
    }
}

Variant kv_List::ReadFieldValue(const Variant &id, const QString &field)
{
    // Opens the row anew with SQLSelect and the key criterion, apart from m_rs, so it reads the
    // stored value. It gives the empty text when there is no key criterion, no ID field or no row,
    // and Null when the row lacks the field.
    const std::optional<QString> criterion = KeyCondition(m_idField, id);
    if (!criterion || m_idField.isEmpty())
        return Variant(QString());
    std::exception_ptr failure;
    const RecordsetPtr rs =
        program::OpenRecordsetAndOr(m_sqlSelect + QStringLiteral(" WHERE ") + *criterion, QString(), &failure);
    // A failure reported by the open is rethrown, and GetFieldValue turns it into the empty text.
    if (!rs && failure)
        std::rethrow_exception(failure);
    if (!rs || rs->EOF_())
        return Variant(QString());
    if (rs->FieldIndex(field) < 0)
        return Variant();
    return rs->Field(field);
}

// Gives the name and value of each field of the row with the key, in the recordset's field order.
// It is empty when the row is not found or a read fails.
std::vector<std::pair<QString, Variant>> kv_List::ListedRow(const Variant &id)
{
    std::vector<std::pair<QString, Variant>> row;
    try {
        if (!FindKey(id))
            return row;
        const int count = m_rs->FieldCount();
        for (int i = 0; i < count; ++i)
            row.emplace_back(m_rs->FieldInfo(i).Name(), m_rs->Field(i));
    } catch (...) {
        row.clear();
    }
    return row;
}

// Writes one field of the row with the key through m_rs. When no row has the key, nothing is
// written and nothing is raised.
void kv_List::SetFieldValue(const Variant &id, const QString &field, const Variant &value)
{
    Variant old;
    int written = 0;
    try {
        if (!FindKey(id))
            return;
        old = m_rs->Field(field);
        m_rs->SetField(field, value);
        m_rs->Update();
        // The position is taken right after Update, because DrawList walks the recordset and moves
        // the current record.
        written = m_rs->AbsolutePosition();
    } catch (...) {
        // A write the database refused leaves nothing pending behind.
        try {
            if (m_rs)
                m_rs->CancelUpdate();
        } catch (...) {
        }
        return;
    }
    DrawList();
    // The paint walks the rows; the written row stays current for the host.
    try {
        m_rs->MoveFirst();
        m_rs->Move(written - 1);
    } catch (...) {
    }
    // ValueChanged comes only when both the old and the new value are non-null and they differ, so
    // clearing a field raises nothing.
    if (old.isNull() || value.isNull() || old.equals(value))
        return;
    // Copies are made because the signal takes non-const references.
    Variant eventId = id;
    QString eventField = field;
    Variant eventValue = value;
    emit ValueChanged(eventId, eventField, eventValue);
}

// Errors on close are ignored, and the recordset is released in every case.
void kv_List::DetachRecordset()
{
    if (m_rs) {
        try {
            m_rs->Close();
        } catch (...) {
        }
    }
    m_rs.reset();
}

void kv_List::AttachDatabase()
{
    ChangeRecordset();
}

// Runs the statement on the program's connection. Any error is swallowed, so the caller gets no
// sign of a failure.
void kv_List::SQLExecute(const QString &SQLString)
{
    try {
        (void)program::OpenRecordset(SQLString);   // released at once
    } catch (...) {
    }
}

void kv_List::AddLog_(const QString &vstrLog)
{
    // The relative name puts the log in the current working directory. Each call appends one line,
    // the control's name followed by the text, encoded with EncodeAnsi and ending in CR LF.
    QFile file(QStringLiteral("EXE_") + QStringLiteral("kv_List_debug.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error(("Can't open the debug log: " + file.errorString()).toStdString());
    const QByteArray line = EncodeAnsi(Name() + vstrLog) + "\r\n";
    if (file.write(line) != line.size())
        throw std::runtime_error(("Can't write the debug log: " + file.errorString()).toStdString());
}

void kv_List::StartDragData(QMimeData *data, int &allowedEffects)
{
    m_dragSourceActive = true;
    // The private format carries no bytes, and the text describes the cursor row. allowedEffects
    // goes to OLEStartDrag by reference, so a handler can change it.
    data->setData(QString::fromLatin1(PrivateDragFormat), QByteArray());
    data->setText(QStringLiteral("kv_List=%1 ID=%2 Row=%3").arg(Name(), m_cursorID.toText()).arg(m_cursorRow));
    allowedEffects = 2;   // move only
    emit OLEStartDrag(data, allowedEffects);
}

QString kv_List::FormatDuration(double seconds)
{
    // Zero gives "--:--". Otherwise the seconds are rounded to the nearest whole and folded into
    // one day. For example, 3725.4 becomes 3725, which is 1 h 2 m 5 s and gives "1:02'05''".
    if (seconds == 0)
        return QStringLiteral("--:--");
    const qint64 whole = qint64(std::nearbyint(seconds));
    // The double modulo maps negatives into the day as well. -59 becomes 86341, which is 23:59:01,
    // but as whole is under 3600 only "59'01''" is shown.
    const qint64 ofDay = ((whole % 86400) + 86400) % 86400;
    const int h = int(ofDay / 3600);
    const int m = int(ofDay % 3600 / 60);
    const int s = int(ofDay % 60);
    const QString minutesSeconds = QStringLiteral("%1'%2''").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    // Hours are shown only when the rounded total is at least 3600. 90000 seconds folds to 3600
    // and gives "1:00'00''".
    return whole >= 3600 ? QString::number(h) + QLatin1Char(':') + minutesSeconds : minutesSeconds;
}

} // namespace vlt
