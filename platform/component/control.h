#pragma once
// The contract between a control and the form that places it, and between the
// program and a control library loaded at run time. Header only: a control
// library and the program each compile these interfaces, and calls across the
// library boundary go through their virtual functions alone.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtPlugin>
#include <cstdint>

#include "platform/base/seams.h"
#include "platform/component/propertybag.h"

class QWidget;

namespace vlt {

// What the container tells its controls about itself.
struct AmbientProperties
{
    FontDesc Font;                          // the form's font
    std::uint32_t BackColor = 0x8000000F;   // button face
    std::uint32_t ForeColor = 0x80000012;   // button text
    bool UserMode = true;                   // false while a designer shows the form

    bool operator==(const AmbientProperties &) const = default;
};

// The container's side of one placed control, as the control sees it.
class IControlSite
{
public:
    virtual ~IControlSite() = default;
    virtual AmbientProperties Ambient() const = 0;
    // The container's wrapper of the control, addressed by property name:
    // Name (read only), Left, Top, Width, Height (pixels), Visible, Tag,
    // ToolTipText, Parent (the form, read only), and Move(left, top, width, height).
    virtual QObject *Extender() = 0;
    // A persisted property has a new value; the container saves the control again.
    virtual void PropertyChanged(const QString &name) = 0;
    // The file of a picture named in a bag, or "" when the name leaves the program's pictures.
    virtual QString PicturePath(const QString &picture) const = 0;
};

// A control: a QWidget that also implements this interface. Its dispatch
// interface is its Qt properties and invokable methods, its events are signals;
// arguments a handler may change are non-const references, so hosts connect
// with Qt::DirectConnection.
class IControl
{
public:
    virtual ~IControl() = default;
    // Given once by the container right after creation; nullptr when it goes.
    virtual void SetSite(IControlSite *site) = 0;
    // A control placed new, without saved properties.
    virtual void InitProperties() = 0;
    virtual void ReadProperties(const PropertyBag &bag) = 0;
    virtual void WriteProperties(PropertyBag &bag) const = 0;
    // An ambient property ("Font", "BackColor", "ForeColor", "UserMode") changed.
    virtual void AmbientChanged(const QString &name) { Q_UNUSED(name) }
};

// The root object of a control library (a Qt plugin).
class IControlLibrary
{
public:
    virtual ~IControlLibrary() = default;
    virtual QStringList ProgIDs() const = 0;
    // A new control of that ProgID, or nullptr when the library has none. The
    // widget implements IControl.
    virtual QWidget *CreateControl(const QString &progId, QWidget *parent) = 0;
    // Self-registration: writes or removes this library's entries in the
    // registry of programFolder; library is the library file's path.
    virtual bool RegisterServer(const QString &programFolder, const QString &library, QString *error) = 0;
    virtual bool UnregisterServer(const QString &programFolder, const QString &library, QString *error) = 0;
    // The program's texts and error reporter, given by the loader before any
    // control is made: the library's own copy of the lowest layer then reads
    // and reports through them.
    virtual void SetHost(const HostSeams &host) = 0;
};

} // namespace vlt

#define VLT_ICONTROL_IID "org.vorlanta.IControl/1.0"
#define VLT_ICONTROLLIBRARY_IID "org.vorlanta.IControlLibrary/1.1"
Q_DECLARE_INTERFACE(vlt::IControl, VLT_ICONTROL_IID)
Q_DECLARE_INTERFACE(vlt::IControlLibrary, VLT_ICONTROLLIBRARY_IID)
