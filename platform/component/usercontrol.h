#pragma once
// Bases for writing controls and control libraries: UserControl keeps the site
// a container gives and answers for it when there is none; ControlLibrary is
// the plugin root whose self-registration enters every ProgID it lists and
// that takes the program's seams.

#include <QWidget>

#include "platform/component/control.h"

namespace vlt {

class UserControl : public QWidget, public IControl
{
    Q_OBJECT
    Q_INTERFACES(vlt::IControl)

public:
    explicit UserControl(QWidget *parent = nullptr);

    void SetSite(IControlSite *site) override { m_site = site; }
    IControlSite *Site() const { return m_site; }

    // The container's ambient properties, or the defaults while unsited.
    AmbientProperties Ambient() const;
    // The container's extender object, or nullptr while unsited.
    QObject *Extender() const;
    QString PicturePath(const QString &picture) const;

protected:
    // Tells the container that a persisted property has a new value.
    void PropertyChanged(const QString &name);

private:
    IControlSite *m_site = nullptr;
};

class ControlLibrary : public QObject, public IControlLibrary
{
    Q_OBJECT
    Q_INTERFACES(vlt::IControlLibrary)

public:
    using QObject::QObject;
    bool RegisterServer(const QString &programFolder, const QString &library, QString *error) override;
    bool UnregisterServer(const QString &programFolder, const QString &library, QString *error) override;
    void SetHost(const HostSeams &host) override;
};

} // namespace vlt
