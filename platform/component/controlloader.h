#pragma once
// Control libraries loaded at run time and controls created by ProgID. The
// program never links a control library: it finds the library through the
// program folder's registry and loads it as a Qt plugin. A library stays
// loaded for the rest of the run, as its controls may live that long.

#include <QString>

class QWidget;

namespace vlt {

class IControl;
class IControlLibrary;

// The control library in file, loaded on first use; nullptr with *error when
// the file is missing, cannot be loaded or is no control library.
IControlLibrary *LoadControlLibrary(const QString &file, QString *error);

// A new control of progId from the library that programFolder's registry names
// for it, as a child of parent; nullptr with *error when the ProgID is not
// registered, its library is missing or broken, or the library makes no such
// control. The widget implements IControl (see AsControl).
QWidget *CreateControlByProgID(const QString &progId, QWidget *parent, const QString &programFolder,
                               QString *error);

// The control interface of a widget, or nullptr.
IControl *AsControl(QWidget *widget);

// Runs the self-registration of the library in file for programFolder (or its
// removal): what vlt_regsvr does.
bool RegisterLibrary(const QString &programFolder, const QString &file, bool unregister, QString *error);

} // namespace vlt
