#pragma once
// Switching off the input of a window and of every window it owns, as the lock
// of the main window needs: mouse, wheel and keys never reach them, while they
// keep their look and go on painting.

#include <QEvent>
#include <QList>

class QWidget;

namespace vlt::forms {

// enabled false: window and the windows it owns (directly or through other
// owned windows) get no input; windows in exempt and those they own still do.
// enabled true lifts the switch of that window again.
void SetWindowInput(QWidget *window, bool enabled, const QList<QWidget *> &exempt = {});

// Whether input reaches the widget now.
bool InputReaches(const QWidget *widget);

// Whether an event of this type is the user's input: mouse, wheel, keys and
// shortcuts, context menu, touch, tablet, drag and drop.
bool IsUserInput(QEvent::Type type);

} // namespace vlt::forms
