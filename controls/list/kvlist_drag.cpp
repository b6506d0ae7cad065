// kv_List's drag and drop: a row goes out as the text
// "kv_List=<Name> ID=<key> Row=<position>", and a row of any list of the
// program can be dropped before or after a row of this one; the host decides
// what the drop means.

#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <cmath>

#include "controls/list/kvlist.h"
#include "platform/codes/inputcodes.h"

namespace vlt {

namespace {

// The data of the drag a list of this program is running, and its source.
// A drop counts as a row drop only when it carries exactly this data: a drop
// from another application has data of its own, whatever it says.
QMimeData *s_dragData = nullptr;

kv_List::DragRunner &Runner()
{
    static kv_List::DragRunner runner;
    return runner;
}

Qt::DropActions ActionsFromEffects(int effects)
{
    Qt::DropActions actions;
    if (effects & 1)
        actions |= Qt::CopyAction;
    if (effects & 2)
        actions |= Qt::MoveAction;
    if (effects & 4)
        actions |= Qt::LinkAction;
    return actions;
}

int EffectFromAction(Qt::DropAction action)
{
    switch (action) {
    case Qt::CopyAction:
        return 1;
    case Qt::MoveAction:
        return 2;
    case Qt::LinkAction:
        return 4;
    default:
        return 0;
    }
}

Qt::DropAction ActionFromEffect(int effect)
{
    if (effect & 2)
        return Qt::MoveAction;
    if (effect & 1)
        return Qt::CopyAction;
    if (effect & 4)
        return Qt::LinkAction;
    return Qt::IgnoreAction;
}

bool IsRowDrag(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    return data && data == s_dragData && data->hasFormat(QString::fromLatin1(kv_List::PrivateDragFormat));
}

// Answers a drag event with the effect the list and its host settled on.
void Answer(QDropEvent *event, int effect)
{
    const Qt::DropAction action = ActionFromEffect(effect);
    if (action == Qt::IgnoreAction) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    event->setDropAction(action);
    event->accept();
}

} // namespace

void kv_List::SetDragRunner(DragRunner runner)
{
    Runner() = std::move(runner);
}

// Drags the cursor row out; the drop target decides what it means.
void kv_List::StartRowDrag()
{
    auto *data = new QMimeData;
    int allowed = 2;
    StartDragData(data, allowed);
    int effect = 0;
    if (allowed != 0) {
        s_dragData = data;
        if (Runner()) {
            effect = Runner()(*this, data, allowed);
            delete data;
        } else {
            auto *drag = new QDrag(this);
            drag->setMimeData(data);
            // The host may follow the effect the pointer offers as it moves.
            connect(drag, &QDrag::actionChanged, this, [this](Qt::DropAction action) {
                int offered = EffectFromAction(action);
                bool defaultCursors = true;
                emit OLEGiveFeedback(offered, defaultCursors);
            });
            effect = EffectFromAction(drag->exec(ActionsFromEffects(allowed), Qt::MoveAction));
        }
        s_dragData = nullptr;
    } else {
        delete data;
    }
    // The drag loop took the button's release: the press ends here. The
    // pause of every list's auto-scroll ends with the drag, wherever it went.
    EndGesture();
    kv_List::SetListDragActive(false);
    CompleteDrag(effect);
}

void kv_List::CompleteDrag(int Effect)
{
    m_dropMarkMode = 0;
    m_dragSourceActive = false;
    DrawList();
    emit OLECompleteDrag(Effect);
}

bool kv_List::HandleDragOver(QMimeData *Data, int &Effect, short Button, short Shift, float X, float Y, short State)
{
    try {
        if (m_showHeader && Y < GetHeaderHeight()) {
            if (m_dropMarkMode != 0) {
                m_dropMarkMode = 0;
                DrawList();
            }
            Effect = 0;
            return false;
        }
        const int c = GetColumnIndexFromX(X);
        const int inRow = int(std::lround(Y - GetHeaderHeight())) % m_rowHeight;
        if (c == 0) {
            if (m_dropMarkMode != 0) {
                m_dropMarkMode = 0;
                DrawList();
            }
            Effect = 0;
        } else {
            const Variant id = GetIDFromY(Y);
            const int p = GetRowPos(id);
            const bool noRow = id.isEmpty();
            m_cursorID = id;
            m_cursorRow = p;
            AutoScrollAt(p);
            m_cursorID = id;
            m_cursorRow = GetRowPos(m_cursorID);
            if (m_dragStyle == 1)
                m_dropMarkMode = inRow >= m_rowHeight / 2.0 || noRow ? 2 : 1;
            else
                m_dropMarkMode = 0;
            EnsureVisibleRow(m_cursorRow - 1);
        }
    } catch (...) {
        return false;
    }
    short button = Button, shift = Shift, state = State;
    float x = X, y = Y;
    emit OLEDragOver(Data, Effect, button, shift, x, y, state);
    return true;
}

bool kv_List::HandleDragDrop(QMimeData *Data, int &Effect, short Button, short Shift, float X, float Y)
{
    if (m_noInternalDrag && m_dragSourceActive) {
        Effect = 0;
        return false;
    }
    if (GetColumnIndexFromX(X) == 0)
        return false;
    const Variant id = GetIDFromY(Y);
    if (id.equals(Variant(-1))) {
        m_dropID = Variant(0);
        m_dropRow = -1;
        m_dropInsertMark = 0;
        return false;
    }
    m_dropID = id;
    m_dropRow = GetRowPos(id);
    m_dropInsertMark = m_dropMarkMode;
    m_dropMarkMode = 0;
    m_dragSourceActive = false;
    DrawList();
    short button = Button, shift = Shift;
    float x = X, y = Y;
    emit OLEDragDrop(Data, Effect, button, shift, x, y);
    return true;
}

// Qt's drag events. Only a row dragged by a list of this program is taken.
// Entering only takes the drag on; the move that Qt sends with it and every
// later one does the work (drag state 2, over the list).

void kv_List::dragEnterEvent(QDragEnterEvent *event)
{
    if (!IsRowDrag(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void kv_List::dragMoveEvent(QDragMoveEvent *event)
{
    if (!IsRowDrag(event)) {
        event->ignore();
        return;
    }
    int effect = EffectFromAction(event->proposedAction());
    HandleDragOver(const_cast<QMimeData *>(event->mimeData()), effect, short(ButtonFromQt(event->buttons())),
                   short(ShiftFromQt(event->modifiers())), float(event->position().x()),
                   float(event->position().y()), 2);
    Answer(event, effect);
}

void kv_List::dragLeaveEvent(QDragLeaveEvent *event)
{
    // No mark stays behind on a list the pointer left.
    if (m_dropMarkMode != 0) {
        m_dropMarkMode = 0;
        DrawList();
    }
    event->accept();
}

void kv_List::dropEvent(QDropEvent *event)
{
    if (!IsRowDrag(event)) {
        event->ignore();
        return;
    }
    int effect = EffectFromAction(event->dropAction());
    if (!HandleDragDrop(const_cast<QMimeData *>(event->mimeData()), effect, short(ButtonFromQt(event->buttons())),
                        short(ShiftFromQt(event->modifiers())), float(event->position().x()),
                        float(event->position().y())))
        effect = 0;
    Answer(event, effect);
}

} // namespace vlt
