#pragma once
// kv_Combo, the drop-down that picks one record of a query ("Vorlanta.kv_Combo").
// Its value is the record's key (ID), its display the record's text (Text).
// It is a text box with a drop-down button (a kv_Command made by its ProgID;
// without that library the combo works without a button) and a thin frame.
// The list that drops down is its own frm_ComboList.
//
// A form sets one up like this, in its load:
//
//   auto *drp = new kv_Combo(this);                    // or placed with its bag
//   drp->SetSQLSelect("SELECT * FROM tbl_Durations");
//   drp->SetBoundID("DurationID");                     // the key field
//   drp->SetBoundText("DurationText");                 // the shown field
//   drp->SetSQLOrder("Minutes");                       // optional; SetSQLWhere too
//   drp->SetDropDownHeight(280);
//   drp->SetRowHeight(20);
//   connect(drp, &kv_Combo::Change, this, [this](Variant &id, QString &text) { ... });
//   drp->SetID(record.Field("DurationFX"));          // shows the row; no Change
//
// and reads drp->ID() (and Text()) when it saves. Change comes when the user
// picks a row in the list, types the beginning of a text (type-ahead) or steps
// with the arrow and page keys, never when the host sets ID or Text. An ID
// that no row has (0, Null, empty, not a number) shows the empty text and
// reads back as 0. Every lookup opens the query anew on the program's
// connection, so the combo always shows the table as it is. When another
// workstation's lock keeps the choices from being read as the user opens
// the list, types, steps or picks a row, nothing changes and the user is
// told so (program::TellReadStopped); a lookup from code leaves that to its
// host.
// A host whose Change handler can't take the row it reports (its own read of
// what the row stands for failed) puts the combo back with UndoChange, and
// tells the user only when ReadStopped says the combo has not already.

#include <QFont>
#include <QPointer>
#include <QString>
#include <QVariant>

#include "platform/base/variant.h"
#include "platform/component/usercontrol.h"

class QLineEdit;

namespace vlt {

class ControlContainer;
class frm_ComboList;

class kv_Combo : public UserControl
{
    Q_OBJECT
    // The dispatch interface in its order; colours are OLE colours.
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE SetBackStyle)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(bool Locked READ Locked WRITE SetLocked)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(QString BoundText READ BoundText WRITE SetBoundText)
    Q_PROPERTY(QString BoundID READ BoundID WRITE SetBoundID)
    Q_PROPERTY(QString SQLSelect READ SQLSelect WRITE SetSQLSelect)
    Q_PROPERTY(int DropDownHeight READ DropDownHeight WRITE SetDropDownHeight)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
    // The key for hosts that bind by property name: a number, a text or null.
    Q_PROPERTY(QVariant ID READ IDValue WRITE SetIDValue)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString SQLOrder READ SQLOrder WRITE SetSQLOrder)
    Q_PROPERTY(QString SQLWhere READ SQLWhere WRITE SetSQLWhere)
    Q_PROPERTY(int ListIndex READ ListIndex WRITE SetListIndex)
    Q_PROPERTY(QString SelText READ SelText WRITE SetSelText)
    Q_PROPERTY(int SelStart READ SelStart WRITE SetSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE SetSelLength)
    Q_PROPERTY(int ListWidth READ ListWidth WRITE SetListWidth)

public:
    static constexpr const char *ProgID = "Vorlanta.kv_Combo";
    static constexpr const char *ButtonProgID = "kvCommand.kv_Command";

    explicit kv_Combo(QWidget *parent = nullptr);
    ~kv_Combo() override;

    // ---- persistence ----
    void InitProperties() override;
    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // ---- methods ----
    // Opens the list under the text box, or closes it when it is open.
    Q_INVOKABLE void DropDown();
    // The form that hosts a control (its window), or nullptr.
    Q_INVOKABLE QWidget *GetParentForm(QObject *control) const;
    // SQLSelect, then " WHERE " & SQLWhere and " Order by " & SQLOrder for
    // the parts that are not empty.
    Q_INVOKABLE QString GetSQLString() const;
    // Does nothing.
    Q_INVOKABLE void Refresh() {}
    // Moves the current row without the list: 0 up, 1 down, 2 first, 3 last,
    // 4 a page (20 rows) up, 5 a page down. Always raises Change.
    void Navigate(int code);
    // Inside a Change handler: shows again the row the combo showed before
    // the change (its key, text and position), without a read and without a
    // Change of its own.
    void UndoChange();
    // Inside a Change handler: true when another workstation's lock stopped
    // the combo's read of its choices before this Change, which the user has
    // been told of already.
    bool ReadStopped() const { return m_readStopped; }

    // ---- the value ----
    Variant ID() const { return m_id; }
    // Looks the row up and shows its text; no row: Text "", ListIndex 0, ID 0.
    // Raises no Change.
    void SetID(const Variant &id);
    QVariant IDValue() const;
    void SetIDValue(const QVariant &id);
    // Shows the current row's text again, read anew (a change of the language
    // rewrites lookup rows); the ID stays, a combo without one is left alone.
    Q_INVOKABLE void ReadBoundText();
    QString Text() const { return m_text; }
    // Only shows the text; the empty text also resets ID and ListIndex to 0.
    void SetText(const QString &text);
    // The 1-based position of the current row in the query, 0 for none.
    int ListIndex() const { return m_listIndex; }
    void SetListIndex(int v) { Store(m_listIndex, v, "ListIndex"); }

    // ---- the query ----
    QString SQLSelect() const { return m_sqlSelect; }
    void SetSQLSelect(const QString &v) { Store(m_sqlSelect, v, "SQLSelect"); }
    QString SQLWhere() const { return m_sqlWhere; }
    void SetSQLWhere(const QString &v) { Store(m_sqlWhere, v, "SQLWhere"); }
    QString SQLOrder() const { return m_sqlOrder; }
    void SetSQLOrder(const QString &v) { Store(m_sqlOrder, v, "SQLOrder"); }
    QString BoundID() const { return m_boundID; }
    void SetBoundID(const QString &v) { Store(m_boundID, v, "BoundID"); }
    QString BoundText() const { return m_boundText; }
    void SetBoundText(const QString &v) { Store(m_boundText, v, "BoundText"); }

    // ---- the list's geometry, in pixels ----
    int DropDownHeight() const { return m_dropDownHeight; }
    void SetDropDownHeight(int v) { Store(m_dropDownHeight, v, "DropDownHeight"); }
    int RowHeight() const { return m_rowHeight; }
    void SetRowHeight(int v) { Store(m_rowHeight, v, "RowHeight"); }
    // 0: as wide as the combo.
    int ListWidth() const { return m_listWidth; }
    void SetListWidth(int v) { Store(m_listWidth, v, "ListWidth"); }

    // ---- look and input ----
    uint ForeColor() const { return m_foreColor; }
    void SetForeColor(uint v) { Store(m_foreColor, v, "ForeColor", true); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool v);
    int BackStyle() const { return m_backStyle; }
    void SetBackStyle(int v) { Store(m_backStyle, v, "BackStyle", true); }
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int v) { Store(m_borderStyle, v, "BorderStyle", true); }
    bool Locked() const;
    void SetLocked(bool v);
    QFont Font() const { return font(); }
    void SetFont(const QFont &v);
    uint BackColor() const { return m_backColor; }
    void SetBackColor(uint v);
    QString SelText() const;
    void SetSelText(const QString &v);
    int SelStart() const;
    void SetSelStart(int v);
    int SelLength() const;
    void SetSelLength(int v);
    // The child of the combo that has the focus, or nullptr.
    QWidget *ActiveControl() const;

    // ---- parts, for hosts and tests ----
    QLineEdit *TextBox() const { return tbx_Text; }
    // The drop-down button, nullptr without the kv_Command library.
    QWidget *DropDownButton() const { return btn_DropDown; }
    frm_ComboList *ListWindow() const { return fList; }
    // Whether the list window is open.
    bool IsDroppedDown() const;

signals:
    // Never raised; kept in its place of the event interface.
    void Click();
    void DblClick();
    void KeyDown(short &KeyCode, short &Shift);
    void KeyPress(short &KeyAscii);
    void KeyUp(short &KeyCode, short &Shift);
    void MouseDown(short &Button, short &Shift, float &X, float &Y);
    void MouseMove(short &Button, short &Shift, float &X, float &Y);
    void MouseUp(short &Button, short &Shift, float &X, float &Y);
    // The user picked, typed or stepped to a row.
    void Change(vlt::Variant &ID, QString &Text);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    // The drop-down button's events; it comes from a library of its own, so
    // they are connected by name.
    void OnButtonClick();
    void OnButtonMouseEnter();
    void OnButtonMouseLeave();

private:
    void CreateButton();
    void Layout();
    void ApplyColors();
    // Writes into the text box without starting a type-ahead.
    void ShowText(const QString &text, int caret = -1);
    // The text and list position of the row with the key `id`; false when
    // the read fails or finds no row.
    bool ReadRow(const Variant &id, QString &rowText, int &position);
    void TypeAhead();
    bool HandleKey(QKeyEvent *event);
    void OnListChange(Variant &ID, QString &BoundText, int &Row);
    void RaiseChange();
    void Changed(const char *property) { PropertyChanged(QString::fromLatin1(property)); }
    // A plain property write: store, restyle where the look depends on it,
    // tell the container.
    template <class T> void Store(T &field, const T &value, const char *property, bool restyle = false)
    {
        field = value;
        if (restyle)
            ApplyColors();
        Changed(property);
    }

    QLineEdit *tbx_Text = nullptr;
    QPointer<QWidget> btn_DropDown;
    ControlContainer *m_buttonHost = nullptr;
    frm_ComboList *fList = nullptr;

    Variant m_id = Variant(0);
    QString m_text;
    int m_listIndex = 0;
    QString m_sqlSelect;
    QString m_sqlWhere;
    QString m_sqlOrder;
    QString m_boundID;
    QString m_boundText;
    int m_dropDownHeight = 100;
    int m_rowHeight = 16;
    int m_listWidth = 0;
    uint m_foreColor = 0x80000008;
    // The text box's and the surface's back colours; BackColor sets both.
    uint m_boxBackColor = 0x80000005;
    uint m_backColor = 0x8000000F;
    int m_backStyle = 1;
    int m_borderStyle = 1;

    bool m_suppressTypeAhead = false;
    bool m_listOpenOnEnter = false;
    bool m_readStopped = false;
    // The row shown before the change a Change reports, for UndoChange.
    struct Choice
    {
        Variant id = Variant(0);
        QString text;
        int listIndex = 0;
    };
    Choice m_settled;
    void Settle() { m_settled = Choice{m_id, m_text, m_listIndex}; }
};

} // namespace vlt
