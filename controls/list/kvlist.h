#pragma once
// kv_List, the data list every list of the program is built on ("Vorlanta.kv_List").
// It shows the rows of one recordset in columns (Columns), keeps a cursor row
// and a selection (SelectedRows), composes its query from the host's bare
// SELECT, default condition and order and its columns' sort and filter
// settings, and keeps its settings in the container's property bag.
//
// Hosts configure it in this order: AutoRedraw False, InitSQLOrder and
// InitSQLWhere, SQLSelect (which opens the query), IDField, KeybSearchField,
// RowHeight, Columns.Clear and one Columns.Add per column, AutoRedraw True,
// Refresh. Keys are whole numbers: a key goes into SQL only as a number formed
// from its value; anything else finds no row.

#include <QFont>
#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "controls/list/kvcolumn.h"
#include "controls/list/scrollbars.h"
#include "controls/list/selectedrows.h"
#include "platform/base/variant.h"
#include "platform/component/usercontrol.h"

class QDragEnterEvent;
class QDragLeaveEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;

namespace vlt {

class ListCanvas;
namespace db { class Recordset; }
namespace forms { class FormTimer; }

// A refused call of the control, with the classic error number.
class ControlError : public std::runtime_error
{
public:
    enum Code : int {
        ObjectNotSet = 91,             // no recordset handed over
        SetNotSupportedAtRuntime = 382,
        SetNotPermitted = 387,
    };
    ControlError(Code code, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code) {}
    Code code() const { return m_code; }

private:
    Code m_code;
};

class kv_List : public UserControl
{
    Q_OBJECT
    // The dispatch interface in its order; colours are OLE colours.
    Q_PROPERTY(bool AllowColumnResize READ AllowColumnResize WRITE SetAllowColumnResize)
    Q_PROPERTY(bool AllowColumnReorder READ AllowColumnReorder WRITE SetAllowColumnReorder)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
    Q_PROPERTY(int RecordCount READ RecordCount WRITE SetRecordCount)
    Q_PROPERTY(bool ShowHeader READ ShowHeader WRITE SetShowHeader)
    Q_PROPERTY(int Appearance READ Appearance WRITE SetAppearance)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QString InitSQLWhere READ InitSQLWhere WRITE SetInitSQLWhere)
    Q_PROPERTY(QString InitSQLOrder READ InitSQLOrder WRITE SetInitSQLOrder)
    Q_PROPERTY(QString IDField READ IDField WRITE SetIDField)
    Q_PROPERTY(bool MultiSelect READ MultiSelect WRITE SetMultiSelect)
    Q_PROPERTY(bool UseDefaultSQLOrder READ UseDefaultSQLOrder WRITE SetUseDefaultSQLOrder)
    Q_PROPERTY(bool UseDefaultSQLWhere READ UseDefaultSQLWhere WRITE SetUseDefaultSQLWhere)
    Q_PROPERTY(uint SelectedColor READ SelectedColor WRITE SetSelectedColor)
    Q_PROPERTY(bool StretchIcons READ StretchIcons WRITE SetStretchIcons)
    Q_PROPERTY(QString SQLSelect READ SQLSelect WRITE SetSQLSelect)
    Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE SetAutoRedraw)
    Q_PROPERTY(uint HeaderGradientFrom READ HeaderGradientFrom WRITE SetHeaderGradientFrom)
    Q_PROPERTY(uint HeaderGradientTo READ HeaderGradientTo WRITE SetHeaderGradientTo)
    Q_PROPERTY(int HeaderGradientDirection READ HeaderGradientDirection WRITE SetHeaderGradientDirection)
    Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE SetOLEDropMode)
    Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE SetOLEDragMode)
    Q_PROPERTY(int DragStyle READ DragStyle WRITE SetDragStyle)
    Q_PROPERTY(int CursorRow READ CursorRow WRITE SetCursorRow)
    Q_PROPERTY(bool NoInternalDrag READ NoInternalDrag WRITE SetNoInternalDrag)
    Q_PROPERTY(QString KeybSearchField READ KeybSearchField WRITE SetKeybSearchField)
    Q_PROPERTY(bool BooleanImageEditable READ BooleanImageEditable WRITE SetBooleanImageEditable)
    Q_PROPERTY(QString Name READ Name)
    Q_PROPERTY(QString hWnd READ hWnd)
    Q_PROPERTY(QString AltIDField READ AltIDField WRITE SetAltIDField)
    Q_PROPERTY(bool KeyboardSelect READ KeyboardSelect WRITE SetKeyboardSelect)
    Q_PROPERTY(bool HooverSelect READ HooverSelect WRITE SetHooverSelect)
    Q_PROPERTY(bool UseSelectAll READ UseSelectAll WRITE SetUseSelectAll)

public:
    static constexpr const char *ProgID = "Vorlanta.kv_List";
    static constexpr int HeaderHeight = 21;
    static constexpr int SearchResetInterval = 1500;   // ms
    static constexpr int DrawDelay = 1;                // ms

    explicit kv_List(QWidget *parent = nullptr);
    ~kv_List() override;

    // The columns, the selection and the number of whole rows of the last paint.
    kvColumns Columns;
    cSelectedRows SelectedRows;
    int ShowRows = 0;

    // ---- persistence ----
    void InitProperties() override;
    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // ---- properties ----
    bool AllowColumnResize() const { return m_allowColumnResize; }
    void SetAllowColumnResize(bool v) { Store(m_allowColumnResize, v, "AllowColumnResize"); }
    bool AllowColumnReorder() const { return m_allowColumnReorder; }
    void SetAllowColumnReorder(bool v) { Store(m_allowColumnReorder, v, "AllowColumnReorder"); }
    uint ForeColor() const { return m_foreColor; }
    void SetForeColor(uint v);
    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    QFont Font() const { return font(); }
    void SetFont(const QFont &v);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int v);
    int RowHeight() const { return m_rowHeight; }
    // A value below 1 is stored as 1.
    void SetRowHeight(int v);
    // 0 without a recordset. Writing it is refused: ControlError 382 at run
    // time, 387 at design time.
    int RecordCount() const;
    void SetRecordCount(int v);
    bool ShowHeader() const { return m_showHeader; }
    void SetShowHeader(bool v) { Store(m_showHeader, v, "ShowHeader", true); }
    int Appearance() const { return m_appearance; }
    // Keeps the background colour.
    void SetAppearance(int v);
    uint BackColor() const { return m_backColor; }
    void SetBackColor(uint v);
    QString InitSQLWhere() const { return m_initSQLWhere; }
    void SetInitSQLWhere(const QString &v) { Store(m_initSQLWhere, v, "InitSQLWhere", true); }
    QString InitSQLOrder() const { return m_initSQLOrder; }
    void SetInitSQLOrder(const QString &v) { Store(m_initSQLOrder, v, "InitSQLOrder", true); }
    QString IDField() const { return m_idField; }
    void SetIDField(const QString &v) { Store(m_idField, v, "IDField"); }
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool v) { Store(m_multiSelect, v, "MultiSelect"); }
    // After each composition: whether the default order / condition is in use.
    // Writing True ends the columns' sort / filter activation (no reopening).
    bool UseDefaultSQLOrder() const { return m_useDefaultSQLOrder; }
    void SetUseDefaultSQLOrder(bool v);
    bool UseDefaultSQLWhere() const { return m_useDefaultSQLWhere; }
    void SetUseDefaultSQLWhere(bool v);
    uint SelectedColor() const { return m_selectedColor; }
    void SetSelectedColor(uint v) { Store(m_selectedColor, v, "SelectedColor", true); }
    bool StretchIcons() const { return m_stretchIcons; }
    void SetStretchIcons(bool v) { Store(m_stretchIcons, v, "StretchIcons", true); }
    // The bare query, "SELECT ... FROM ..." without WHERE or ORDER BY. Writing
    // another text (letter case aside) opens the query at run time.
    QString SQLSelect() const { return m_sqlSelect; }
    void SetSQLSelect(const QString &v);
    // While False, property writes and Requery do not repaint.
    bool AutoRedraw() const { return m_autoRedraw; }
    void SetAutoRedraw(bool v) { Store(m_autoRedraw, v, "AutoRedraw"); }
    uint HeaderGradientFrom() const { return m_headerGradientFrom; }
    void SetHeaderGradientFrom(uint v) { Store(m_headerGradientFrom, v, "HeaderGradientFrom"); }
    uint HeaderGradientTo() const { return m_headerGradientTo; }
    void SetHeaderGradientTo(uint v) { Store(m_headerGradientTo, v, "HeaderGradientTo"); }
    int HeaderGradientDirection() const { return m_headerGradientDirection; }
    void SetHeaderGradientDirection(int v) { Store(m_headerGradientDirection, v, "HeaderGradientDirection"); }
    // 0 none, 1 manual.
    int OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(int v);
    int OLEDragMode() const { return m_oleDragMode; }
    void SetOLEDragMode(int v) { Store(m_oleDragMode, v, "OLEDragMode"); }
    int DragStyle() const { return m_dragStyle; }
    void SetDragStyle(int v) { Store(m_dragStyle, v, "DragStyle"); }
    bool NoInternalDrag() const { return m_noInternalDrag; }
    void SetNoInternalDrag(bool v) { Store(m_noInternalDrag, v, "NoInternalDrag"); }
    QString KeybSearchField() const { return m_keybSearchField; }
    void SetKeybSearchField(const QString &v) { Store(m_keybSearchField, v, "KeybSearchField"); }
    bool BooleanImageEditable() const { return m_booleanImageEditable; }
    void SetBooleanImageEditable(bool v) { Store(m_booleanImageEditable, v, "BooleanImageEditable"); }
    QString AltIDField() const { return m_altIDField; }
    void SetAltIDField(const QString &v) { Store(m_altIDField, v, "AltIDField"); }
    // Rows whose value of this field is false (0) draw their text in the
    // disabled colour, such as a cancelled reservation; "" for none. Set by
    // the host at run time, not kept in the property bag.
    QString DisabledField() const { return m_disabledField; }
    void SetDisabledField(const QString &v) { m_disabledField = v; }
    bool KeyboardSelect() const { return m_keyboardSelect; }
    void SetKeyboardSelect(bool v) { Store(m_keyboardSelect, v, "KeyboardSelect"); }
    bool HooverSelect() const { return m_hooverSelect; }
    void SetHooverSelect(bool v) { Store(m_hooverSelect, v, "HooverSelect"); }
    bool UseSelectAll() const { return m_useSelectAll; }
    void SetUseSelectAll(bool v) { Store(m_useSelectAll, v, "UseSelectAll"); }

    // The list's recordset, or none. Handing one over makes its source the
    // SQLSelect; handing over none drops the list's and throws ControlError 91.
    std::shared_ptr<db::Recordset> RecordSet() const { return m_rs; }
    // True while the list's query failed (a locked or damaged database): the
    // list then says it could not read its rows instead of showing none.
    // Requery tries that query again. ReadFailure: why, while it failed
    // (null otherwise), for a host's notice. RowsRead tells each opening.
    bool ReadFailed() const { return !m_failedSource.isEmpty(); }
    std::exception_ptr ReadFailure() const { return m_readFailure; }
    // True while its read failed because another workstation held a lock.
    bool ReadStoppedByLock() const;
    void SetRecordSet(std::shared_ptr<db::Recordset> rs);

    // The name the container placed the list under; the window handle as text.
    QString Name() const;
    QString hWnd() const;
    // The child of the list that has the focus, or nullptr.
    QWidget *ActiveControl() const;

    // ---- the cursor ----
    int CursorRow() const { return m_cursorRow; }
    // Moves the cursor to that 1-based position; beyond the rows only the
    // position is stored and CursorID stays.
    void SetCursorRow(int row);
    Variant CursorID() const { return m_cursorID; }
    void SetCursorID(const Variant &id);
    // The cursor and the selection on the row with that key alone (no row
    // for 0), raising nothing: a host puts the list back on the row it
    // shows when the row clicked could not be read.
    void PointAt(const Variant &id);
    Variant CursorAltID() const { return m_cursorAltID; }

    // ---- methods ----
    Q_INVOKABLE void Refresh();
    Q_INVOKABLE int GetHeaderHeight() const;
    // Sum of the visible columns' widths; std::overflow_error past 32 bits.
    Q_INVOKABLE int GetTotalColumnWidth() const;
    // Position of the row with that key: the painted rows first, then the
    // recordset; -1 when none (CursorAltID then 0).
    int GetRowPos(const Variant &id);
    // Key of the row at a 1-based position, 0 when none.
    int GetIDFromPos(int Pos);
    // Alternative key of the row with that key, and the mirror; 0 when none.
    int GetRowAltID(const Variant &ID);
    int GetIDFromAltID(const Variant &AltID);
    // Runs a key exactly as if it had been pressed, KeyDown event included.
    void SendKey(short KeyCode, short Shift);
    // The characters typed since the last search reset.
    QString SearchText() const { return m_searchText; }
    int SelectionAnchor() const { return m_selectionAnchor; }
    // 0 default, 9 the sizing arrow over a divider, 12 no drop.
    int MousePointer() const { return m_mousePointer; }
    // A list of the program has just started a drag; no list auto-scrolls
    // until the pointer rests inside a visible range.
    static bool ListDragActive();
    static void SetListDragActive(bool active);

    // The last drop on the list: the row's key (0 when it hit no row, Empty
    // before any drop), its position (-1 for no row) and the drop mark then.
    Variant DropID() const { return m_dropID; }
    int DropRow() const { return m_dropRow; }
    int DropInsertMark() const { return m_dropInsertMark; }
    // Runs the drag of a row: gets the list, its drag data and the allowed
    // effects (OLE values: 1 copy, 2 move, 4 link) and returns the effect of
    // the drop, 0 for none. The default runs Qt's drag loop; tests put in one
    // that sends the drag events themselves. An empty function restores it.
    using DragRunner = std::function<int(kv_List &source, QMimeData *data, int allowedEffects)>;
    static void SetDragRunner(DragRunner runner);

    // Sorting and filtering by column (ColID is a column's Index).
    Q_INVOKABLE void ActivateSQLofColumn(int ColID, bool Add);
    Q_INVOKABLE void DeactivateSQLofColumn(int ColID);
    Q_INVOKABLE int DeactivateSQLofAllColumns();
    // Replaces the selection by the rows at positions FromPos .. ToPos; a
    // bound of 0 takes the other's value, in the caller's variable too.
    void SelectRange(int &FromPos, int &ToPos);
    void SelectRange(int &&FromPos, int &&ToPos) { SelectRange(FromPos, ToPos); }
    Q_INVOKABLE void Reset();
    int GetRowFromID(const Variant &id);
    // Scrolls the row with that key into view, then paints.
    void EnsureVisible(const Variant &id);
    // Scrolls the 0-based row index into view, then paints.
    Q_INVOKABLE void EnsureVisibleRow(int Row);
    bool IsIDSelected(const Variant &id) const;
    // Composes the query anew and opens it; does not repaint.
    Q_INVOKABLE void ChangeRecordset();
    // Opens the recordset's own text again (no new composition) and repaints.
    Q_INVOKABLE void Requery();

    // The keys of the selected rows joined by the delimiter.
    QString GetSelectedIDs(const QString &delimiter = QStringLiteral(","));
    // One field of the row with that key, read by a query of its own: "" when
    // no row has the key, Empty when the query lacks the field.
    Variant GetFieldValue(const Variant &id, const QString &field);
    // The same, but a query that fails raises its failure (db::DbError):
    // for a value shown as what the row holds, never "" for a read not made.
    Variant ReadFieldValue(const Variant &id, const QString &field);
    // The row with that key as the list read it (its recordset, not the
    // database now): each field's name and value; empty when the list holds
    // no such row. A change started from the list checks the row against it.
    std::vector<std::pair<QString, Variant>> ListedRow(const Variant &id);
    // Writes one field of the row with that key through the list's recordset,
    // repaints and raises ValueChanged when the value changed.
    void SetFieldValue(const Variant &id, const QString &field, const Variant &value);
    Q_INVOKABLE void DetachRecordset();
    Q_INVOKABLE void AttachDatabase();
    // Runs a statement on the program's connection; a failure passes silently.
    Q_INVOKABLE void SQLExecute(const QString &SQLString);
    // Appends the list's Name and the text as one line to "EXE_kv_List_debug.txt"
    // in the current folder; a file error throws std::runtime_error.
    Q_INVOKABLE void AddLog_(const QString &vstrLog);

    // The data of a drag that the list starts from its cursor row: the
    // private format (without data) and the drag text
    // "kv_List=<Name> ID=<CursorID> Row=<CursorRow>" as plain text; only a
    // move is allowed. Marks the list as the drag's source, then raises
    // OLEStartDrag so the host can add data or change the effects.
    static constexpr const char *PrivateDragFormat = "application/x-vorlanta-kv-list";
    void StartDragData(QMimeData *data, int &allowedEffects);
    bool DragSourceActive() const { return m_dragSourceActive; }

    // "--:--" for 0; else "H:NN'SS''" from an hour on, "NN'SS''" below
    // (whole days drop out).
    static QString FormatDuration(double seconds);

    // The flat scroll bars; painting and input set and read their values.
    cScrollBars &ScrollBars() { return *m_cScroll; }
    // Number of paint passes so far.
    int PaintPasses() const { return m_paintPasses; }
    int BorderInsetPixels() const { return BorderInset; }

    // ---- painting ----
    // The back buffer: every pass draws into it, the header and the column-drag
    // feedback draw over it between passes, and the window shows it.
    const QImage &BackBuffer() const { return m_buffer; }
    // A canvas that sees every drawing command besides the buffer; nullptr for none.
    void SetPaintTap(ListCanvas *tap) { m_paintTap = tap; }
    // The drop mark a drag over the list asks for: 0 none, 1 a line above the
    // cursor row, 2 a line below it. Drawn by the next pass.
    int DropMarkMode() const { return m_dropMarkMode; }
    void SetDropMarkMode(int mode) { m_dropMarkMode = mode; }
    // Whether the columns were wider, the rows higher, than the last pass could show.
    bool HScrollNeeded() const { return m_hScrollNeeded; }
    bool VScrollNeeded() const { return m_vScrollNeeded; }
    // The key of the painted row under Y (pixels from the top of the control),
    // -1 outside the painted rows; the row's alternative key (0 outside)
    // becomes CursorAltID.
    Variant GetIDFromY(float Y);

    // ---- the header and the column drag ----
    // The Index of the visible column under X, 0 when none; a boundary pixel
    // belongs to the column on its left. ColumnX gets X within the column.
    int GetColumnIndexFromX(float X, int *ColumnX = nullptr) const;
    // Draws the header over the back buffer with the column of that Index
    // highlighted (0: none) and shows it; nothing while ShowHeader is False.
    void DrawHeader(int highlightIndex);
    // The feedback of dragging the column of that Index to reorder it: the
    // cell floating under the mouse (offsetX: the mouse's travel since the
    // press, mouseX: its X) and the insertion marker; near an edge it scrolls
    // sideways. Sets DropColumnOrder and the mouse pointer (no-drop when there
    // is no target).
    void DrawColumnDrag(int dragIndex, float offsetX, float mouseX);
    // The display position before which a dragged column would go for the
    // mouse at X, and the x of the insertion marker; 0 and -1 off the columns.
    void GetColumnDropPosition(int X, int &markerX, int &position) const;
    // The left edge of the column of that Index, 0 when none has it.
    int GetColumnLeft(int index) const;
    int GetColumnIndexAtOrder(int order) const;
    // Where the dragged column would be put (display position), 0 for nowhere.
    int DropColumnOrder() const { return m_dropColumnOrder; }
    // The X of the header press that began a column drag.
    float HeaderDownX() const { return m_headerDownX; }

signals:
    void ValueChanged(vlt::Variant &ID, QString &Field, vlt::Variant &Value);
    void HeaderClick(int &ColumnID, int &ColumnX, short &Button, short &Shift);
    void HeaderDblClick(int &ColumnID, int &ColumnX, short &Button, short &Shift);
    void ItemClick(vlt::Variant &ID, int &Row, int &ColumnID, int &ColumnX, short &Button, short &Shift);
    void ItemDblClick(vlt::Variant &ID, int &Row, int &ColumnID, int &ColumnX, short &Button, short &Shift);
    void OLESetData(QMimeData *Data, short &DataFormat);
    void OLEGiveFeedback(int &Effect, bool &DefaultCursors);
    void OLEDragOver(QMimeData *Data, int &Effect, short &Button, short &Shift, float &X, float &Y, short &State);
    void OLEDragDrop(QMimeData *Data, int &Effect, short &Button, short &Shift, float &X, float &Y);
    void OLECompleteDrag(int &Effect);
    void OLEStartDrag(QMimeData *Data, int &AllowedEffects);
    void Click();
    void DblClick();
    void KeyDown(short &KeyCode, short &Shift);
    void KeyPress(short &KeyAscii);
    void KeyUp(short &KeyCode, short &Shift);
    void MouseDown(short &Button, short &Shift, float &X, float &Y);
    void MouseMove(short &Button, short &Shift, float &X, float &Y);
    void MouseUp(short &Button, short &Shift, float &X, float &Y);
    // The list opened its query anew: read, or failed (ReadFailed).
    void RowsRead();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    // Tab belongs to the list's KeyDown, not to the focus chain.
    bool focusNextPrevChild(bool) override { return false; }
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // One persisted property: its bag key, its field (none for Font and
    // RecordSet, which are handled apart) and its default.
    struct PropDesc;
    static const std::vector<PropDesc> &PropTable();

    bool UserMode() const;
    // A plain property write: store, repaint where the property asks for it,
    // tell the container.
    template <class T> void Store(T &field, const T &value, const char *property, bool repaint = false)
    {
        field = value;
        if (repaint)
            RefreshIfUserMode();
        Changed(property);
    }
    void RefreshIfUserMode();

    // Painting.
    struct PassState;
    void DrawList();
    void PaintPass();
    void PaintRow(ListCanvas &canvas, PassState &pass, int k, int y);
    void PaintCell(ListCanvas &canvas, PassState &pass, kvColumn &column, int l, int y);
    void PaintProgress(ListCanvas &canvas, const PassState &pass, const kvColumn &column, const Variant &value, int l,
                       int y);
    void PaintStructure(ListCanvas &canvas, const PassState &pass, kvColumn &column, int l, int y, bool repeated);
    QPixmap GetCellIcon(const kvColumn &column);
    void DrawStars(ListCanvas &canvas, const kvColumn &column, int x, int y, int rating, const Variant &key);
    void DrawHeaderOn(ListCanvas &canvas, int highlightIndex);
    // The columns by display position (entry 0 unused); a position that no
    // column holds is nullptr and skipped.
    std::vector<kvColumn *> ColumnsByOrder() const;
    // Runs draw on the back buffer, sized to the window's contents.
    void OnSurface(const std::function<void(ListCanvas &)> &draw);
    QRgb Rgb(uint oleColor) const;
    int PictureSize() const { return m_stretchIcons ? m_rowHeight : 16; }
    void SetMousePointer(int pointer);
    void ApplyColors();
    void ApplyBorder();
    void Changed(const char *property);

    // The query side.
    void OpenComposed();
    void ClearRowCache();
    // Opens the list's recordset on source, noting a failure (ReadFailed).
    void OpenSource(QString source);   // by value: it may be m_failedSource
    void ClearColumnActivation();
    void ClearColumnWhereActivation();
    void ClearColumnOrderActivation();
    bool HasRowCache() const { return !RowIDs.empty(); }
    int VisibleWholeRows() const;
    void ScrollIntoView(int p, bool lastRowToEnd);
    double GetRowFromY(float Y) const;
    void LayoutScrollBars();
    static int AtLeastOne(int v) { return v < 1 ? 1 : v; }
    // Moves the recordset to the row with that key, from its first row.
    bool FindKey(const Variant &id);

    // Keyboard: the cursor moves through the recordset (modes 0 up, 1 down,
    // 2 first, 3 last, 4 page up, 5 page down); false when it could not move.
    bool MoveCursor(int Mode, int &key);
    void HandleKeyDown(short &KeyCode, short &Shift);
    void HandleKeyPress(short &KeyAscii);
    // Moves the recordset to the first row whose search field begins with typed.
    bool FindTypedPrefix(const QString &typed);
    void HandleDblClick();
    // Mouse: button, shift state and position in pixels of the client area.
    void HandleMouseDown(short Button, short Shift, float X, float Y);
    void HandleMouseMove(short Button, short Shift, float X, float Y);
    void HandleMouseUp(short Button, short Shift, float X, float Y);
    bool HeaderMove(short Button, float X);
    void EditCell(kvColumn &column, const Variant &id, bool moving);
    void StartRowDrag();
    // The flags of one press-to-release gesture, cleared at its end.
    void EndGesture();
    // One row of auto-scroll for a drag at position R near the top or the
    // bottom of the painted rows.
    void AutoScrollAt(int R);
    // The drag-over and drop handling; false where no event may follow.
    bool HandleDragOver(QMimeData *Data, int &Effect, short Button, short Shift, float X, float Y, short State);
    bool HandleDragDrop(QMimeData *Data, int &Effect, short Button, short Shift, float X, float Y);
    void CompleteDrag(int Effect);
    int GetLastOrderedColumn() const;
    int GetPreviousVisibleColumn(int ColumnIndex) const;

    void OnScrollChange();
    void OnScrollTrack();

    // Window properties.
    uint m_foreColor = 0x80000012;
    uint m_backColor = 0x8000000F;
    int m_borderStyle = 0;
    int m_appearance = 1;
    int m_oleDropMode = 0;
    bool m_enabled = true;
    // The list's own properties.
    bool m_allowColumnResize = true;
    bool m_allowColumnReorder = true;
    int m_rowHeight = 16;
    bool m_showHeader = true;
    QString m_initSQLWhere;
    QString m_initSQLOrder;
    bool m_stretchIcons = false;
    QString m_idField;
    bool m_multiSelect = false;
    bool m_useDefaultSQLOrder = true;
    bool m_useDefaultSQLWhere = true;
    uint m_selectedColor = 0x8000000D;
    QString m_sqlSelect;
    bool m_autoRedraw = true;
    uint m_headerGradientFrom = 0x8000000F;
    uint m_headerGradientTo = 0x80000015;
    int m_headerGradientDirection = 1;
    int m_oleDragMode = 0;
    int m_dragStyle = 0;
    bool m_noInternalDrag = false;
    QString m_keybSearchField;
    bool m_booleanImageEditable = true;
    QString m_altIDField;
    QString m_disabledField;
    bool m_keyboardSelect = false;
    bool m_hooverSelect = false;
    bool m_useSelectAll = true;

    std::shared_ptr<db::Recordset> m_rs;
    QString m_failedSource;   // the query that failed, while it failed
    std::exception_ptr m_readFailure;   // why, while it failed

    // The cursor: key, 1-based position, alternative key.
    Variant m_cursorID;
    int m_cursorRow = 0;
    Variant m_cursorAltID;
    int m_selectionAnchor = 0;

    // The drawn-row cache of the last paint, entries 0 .. ShowRows + 1 from
    // the top: key, 1-based position and alternative key. Empty before the
    // first paint.
    std::vector<Variant> RowIDs;
    std::vector<int> RowPositions;
    std::vector<Variant> RowAltIDs;
    // Set while the list moves its own scroll bars.
    bool IgnoreScrollEvents = false;
    // Pixels taken off the height for the border.
    int BorderInset = 0;
    // Whether the last paint needed the bars.
    bool m_hScrollNeeded = false;
    bool m_vScrollNeeded = false;

    // The back buffer and a second canvas that watches the drawing.
    QImage m_buffer;
    ListCanvas *m_paintTap = nullptr;
    // The pass: the first painted row's 0-based index and the rows' height.
    int FirstRowIndex = 0;
    double ContentHeight = 0;
    // Flags of the last text cell and of the last header caption, for the
    // alignments that keep them.
    quint32 m_cellTextFlags = 0;
    quint32 m_captionFlags = 0;
    // The column drag.
    int m_dropColumnOrder = 0;
    float m_headerDownX = 0;

    QString m_searchText;
    bool m_searchInProgress = false;
    // Key and position last reported by ItemClick, and the last mouse-down.
    Variant m_lastID;
    int m_lastRow = 0;
    bool m_lastOnItem = false;
    int m_lastColumnID = 0;
    int m_lastColumnX = 0;
    short m_lastButton = 0;
    short m_lastShift = 0;
    // The mouse gesture from a press to its release.
    int m_mouseDownX = 0;
    int m_mouseDownY = 0;
    int m_dragSelectStart = 0;
    bool m_dragSelecting = false;
    bool m_headerPressed = false;
    int m_pressedColumn = 0;
    bool m_sortClickPending = false;
    bool m_headerDragging = false;
    int m_dragColumn = 0;
    int m_resizeColumn = 0;
    int m_resizeStartWidth = 0;
    bool m_cellPaintActive = false;
    Variant m_cellPaintValue;
    bool m_cellEdited = false;
    int m_mousePointer = 0;
    int m_dropMarkMode = 0;
    bool m_dragSourceActive = false;
    Variant m_dropID;
    int m_dropRow = 0;
    int m_dropInsertMark = 0;
    // The second release of a double click raises no Click.
    bool m_doubleClicked = false;

    cScrollBars *m_cScroll = nullptr;
    forms::FormTimer *tmrDraw = nullptr;
    forms::FormTimer *tmr_SearchReset = nullptr;
    int m_paintPasses = 0;
};

} // namespace vlt
