#pragma once
// frm_ComboList, the window that drops down under a kv_Combo: a borderless
// popup filled by one kv_List (kvlList) that shows the combo's query in one
// column without a header. Every kv_Combo makes its own; the combo loads it,
// configures the list, places and shows it.
//
// It reports rows through Change: each row the list's cursor reaches by a key
// (the window stays open), and the row taken by a left click or Enter (the
// window closes). A row whose text another workstation's lock kept from
// being read is not reported; the window closes and the user is told so
// instead, and a step the keys made after it is not reported either. Esc,
// Tab, F4, a click outside and the list's loss of focus close it without a
// pick. A click or Enter without a row under the cursor closes it without a
// pick, too.
//
// The row's text is read in the list's handler, as the user took it; the
// report (and whatever the combo's host does with it, messages included)
// and the message about a row not read come once that handler has returned:
// a message's window takes the focus, which closes the list and lets it go,
// and no handler of the list may be running then.

#include <QPointer>
#include <QString>
#include <QWidget>

#include "platform/base/variant.h"
#include "platform/db/dberror.h"

#include <QList>
#include <optional>

namespace vlt {

class kv_List;

class frm_ComboList : public QWidget
{
    Q_OBJECT

public:
    // The texts that name what a lock kept from being read: the choices, the
    // row picked.
    static constexpr int kChoicesNotRead = 1714;
    static constexpr int kPickNotRead = 1754;

    // parent: the combo that owns the window; the window lives as long as it.
    explicit frm_ComboList(QWidget *parent = nullptr);
    ~frm_ComboList() override;

    // The key field's name, kept for the caller.
    QString IDField() const { return m_idField; }
    void SetIDField(const QString &v) { m_idField = v; }
    // The field whose value is reported as the picked row's text.
    QString BoundField() const { return m_boundField; }
    void SetBoundField(const QString &v) { m_boundField = v; }
    // The current key: given before the window is shown, replaced by each pick.
    Variant ID() const { return m_id; }
    void SetID(const Variant &v) { m_id = v; }

    // Loads the window: a fresh list, as the design leaves it, for the caller
    // to configure before Show. A loaded window gives its list again.
    kv_List *Load();
    // The list of the loaded window, nullptr while unloaded.
    kv_List *List() const { return kvlList; }
    bool IsLoaded() const { return m_loaded; }
    // Raises FormUnloaded, hides the window and lets its list go.
    void Unload();
    // Unloads every loaded drop-down window of the application.
    static void UnloadAll();

    // A press on this widget closes the open window and reaches nothing
    // else, so the combo's drop-down button toggles the list.
    void SetToggleWidget(QWidget *widget) { m_toggle = widget; }

signals:
    void FormUnloaded();
    void Change(vlt::Variant &ID, QString &BoundText, int &Row);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Marks and shows the current row; runs each time the window is shown.
    void Activate();
    void LayoutList();
    // Takes the row of m_id: its text is read now, and reported (or the
    // user told that it could not be read) after the list's handler.
    void Pick(int row);
    // Reports the rows taken since the last report, in order.
    void ReportPicks();
    // A key of a row the list's cursor stands on (rows have keys above 0).
    static bool IsRowKey(const Variant &id);

    void OnItemClick(Variant &ID, int &Row, int &ColumnID, int &ColumnX, short &Button, short &Shift);
    void OnKeyDown(short &KeyCode, short &Shift);
    void OnKeyPress(short &KeyAscii);
    void OnMouseDown(short &Button, short &Shift, float &X, float &Y);
    void OnMouseUp(short &Button, short &Shift, float &X, float &Y);

    QString m_idField;
    QString m_boundField;
    Variant m_id;
    kv_List *kvlList = nullptr;
    bool m_loaded = false;
    // The button of the press that began the click now ending on the list.
    short m_pressButton = 0;
    // A row taken and not yet reported: its key, text and position, or the
    // failure that kept its text from being read.
    struct Picked
    {
        Variant id;
        QString text;
        int row = 0;
        std::optional<db::DbError> stopped;
    };
    QList<Picked> m_picked;
    QPointer<QWidget> m_toggle;
};

} // namespace vlt
