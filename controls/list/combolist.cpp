#include "controls/list/combolist.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <utility>

#include "controls/list/kvlist.h"
#include "controls/list/sqlcompose.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/lockstop.h"
#include "platform/db/programqueries.h"
#include "platform/component/propertybag.h"
#include "platform/forms/events.h"

namespace vlt {

namespace {

// The frame round the list.
const QColor kFrame(192, 192, 192);

} // namespace

frm_ComboList::frm_ComboList(QWidget *parent) : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frm_ComboList"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

frm_ComboList::~frm_ComboList() = default;

bool frm_ComboList::IsRowKey(const Variant &id)
{
    const std::optional<qint64> key = SqlKey(id);
    return key && *key > 0;
}

kv_List *frm_ComboList::Load()
{
    if (m_loaded)
        return kvlList;
    kvlList = new kv_List(this);
    kvlList->setObjectName(QStringLiteral("kvlList"));
    kvlList->SetFont(FontDesc().ToQFont());
    kvlList->installEventFilter(this);
    connect(kvlList, &kv_List::ItemClick, this, &frm_ComboList::OnItemClick, Qt::DirectConnection);
    connect(kvlList, &kv_List::KeyDown, this, &frm_ComboList::OnKeyDown, Qt::DirectConnection);
    connect(kvlList, &kv_List::KeyPress, this, &frm_ComboList::OnKeyPress, Qt::DirectConnection);
    connect(kvlList, &kv_List::MouseDown, this, &frm_ComboList::OnMouseDown, Qt::DirectConnection);
    connect(kvlList, &kv_List::MouseUp, this, &frm_ComboList::OnMouseUp, Qt::DirectConnection);
    m_pressButton = 0;
    m_loaded = true;
    LayoutList();
    return kvlList;
}

void frm_ComboList::Unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    emit FormUnloaded();
    hide();
    // The list may be inside one of its own handlers right now.
    if (kvlList) {
        kvlList->removeEventFilter(this);
        kvlList->disconnect(this);
        kvlList->hide();
        kvlList->deleteLater();
        kvlList = nullptr;
    }
}

void frm_ComboList::UnloadAll()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows)
        if (auto *list = qobject_cast<frm_ComboList *>(w))
            list->Unload();
}

void frm_ComboList::LayoutList()
{
    if (kvlList)
        kvlList->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

void frm_ComboList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutList();
}

void frm_ComboList::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), kFrame);
}

void frm_ComboList::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Activate();
}

void frm_ComboList::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Closed from outside (the application lost the focus, a close request).
    if (m_loaded)
        Unload();
}

void frm_ComboList::Activate()
{
    if (!kvlList)
        return;
    forms::Guard("frm_ComboList.Activate", [this] {
        kvlList->SelectedRows.Clear();
        const std::optional<qint64> key = SqlKey(m_id);
        if (key && *key != 0) {
            kvlList->SelectedRows.Add(m_id, true);
            kvlList->EnsureVisibleRow(kvlList->RecordCount());
            kvlList->EnsureVisible(m_id);
            kvlList->SetCursorID(m_id);
        }
        kvlList->setFocus(Qt::PopupFocusReason);
    });
}

void frm_ComboList::Pick(int row)
{
    // The row's text is read anew. One that another workstation's lock kept
    // from being read would show the row empty (and save it so where the
    // text is what is saved): no pick then, and the user is told.
    Picked picked{m_id, QString(), row, std::nullopt};
    const db::LockStopWatch watch;
    picked.text = kvlList ? kvlList->GetFieldValue(m_id, m_boundField).toText() : QString();
    if (watch.Stopped())
        picked.stopped = watch.Failure();
    m_picked.append(picked);
    if (m_picked.size() == 1)
        forms::Defer(this, [this] { ReportPicks(); });
}

void frm_ComboList::ReportPicks()
{
    const QList<Picked> picks = std::exchange(m_picked, {});
    const QPointer<frm_ComboList> self(this);
    for (const Picked &p : picks) {
        if (p.stopped) {
            // The combo keeps its row: the list goes before the message
            // shows, and no later step of the keys is taken over it.
            Unload();
            program::TellReadStopped(kPickNotRead, *p.stopped);
            return;
        }
        Variant id = p.id;
        QString text = p.text;
        int row = p.row;
        emit Change(id, text, row);
        if (!self)
            return;
    }
}

void frm_ComboList::OnItemClick(Variant &ID, int &Row, int &ColumnID, int &ColumnX, short &Button, short &)
{
    // The cursor moved by a key: the combo follows, the window stays. (A
    // press of the mouse raises it with the column under the pointer.)
    if (ColumnID != 0 || ColumnX != 0 || Button != LeftButton || !IsRowKey(ID))
        return;
    m_id = ID;
    Pick(Row);
}

void frm_ComboList::OnKeyDown(short &KeyCode, short &)
{
    if (KeyCode == KeyEscape || KeyCode == KeyTab || KeyCode == KeyF4)
        Unload();
}

void frm_ComboList::OnKeyPress(short &KeyAscii)
{
    if (KeyAscii != KeyReturn || !kvlList)
        return;
    // Enter takes the cursor row; without one it only closes.
    const Variant cursor = kvlList->CursorID();
    const int row = kvlList->CursorRow();
    if (IsRowKey(cursor)) {
        m_id = cursor;
        Pick(row);
    }
    Unload();
}

void frm_ComboList::OnMouseDown(short &Button, short &, float &, float &)
{
    m_pressButton = Button;
}

void frm_ComboList::OnMouseUp(short &Button, short &, float &X, float &Y)
{
    if (!kvlList)
        return;
    const bool left = Button == LeftButton && m_pressButton == LeftButton;
    m_pressButton = 0;
    // Only a left click ending inside the list is a click on it.
    if (!left || !kvlList->rect().contains(QPointF(X, Y).toPoint()))
        return;
    // A click takes the row under the pointer, which the press made the
    // cursor row; below the rows it only closes.
    const Variant under = kvlList->GetIDFromY(Y);
    const Variant cursor = kvlList->CursorID();
    const int row = kvlList->CursorRow();
    if (IsRowKey(under) && IsRowKey(cursor)) {
        m_id = cursor;
        Pick(row);
    }
    Unload();
}

void frm_ComboList::mousePressEvent(QMouseEvent *event)
{
    // The popup sees every press while it is open; one outside closes it.
    if (rect().contains(event->position().toPoint())) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    const bool onToggle = m_toggle && m_toggle->isVisible() && m_toggle->rect().contains(m_toggle->mapFromGlobal(global));
    // The toggle's press only closes; any other press goes on to its target.
    setAttribute(Qt::WA_NoMouseReplay, onToggle);
    Unload();
}

bool frm_ComboList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == kvlList && event->type() == QEvent::FocusOut && m_loaded) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A popup of the list's own (a menu, a tool tip) keeps it open.
        if (reason != Qt::PopupFocusReason)
            Unload();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vlt
