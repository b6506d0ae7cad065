/*
 * UserControl passes ambient properties, the extender, picture paths and property-change notices
 * to the site a container set, and answers with defaults, nullptr or an empty QString while
 * unsited. ControlLibrary hands its ProgIDs to the registry's register and unregister calls and
 * passes the host's seams on.
 */
#include "platform/component/usercontrol.h"

#include "platform/component/registry.h"

namespace vlt {

UserControl::UserControl(QWidget *parent) : QWidget(parent) {}

AmbientProperties UserControl::Ambient() const
{
    return m_site ? m_site->Ambient() : AmbientProperties();
}

QObject *UserControl::Extender() const
{
    return m_site ? m_site->Extender() : nullptr;
}

QString UserControl::PicturePath(const QString &picture) const
{
    return m_site ? m_site->PicturePath(picture) : QString();
}

void UserControl::PropertyChanged(const QString &name)
{
    // Unsited, a change notice is dropped; nothing keeps it for a later site.
    if (m_site)
        m_site->PropertyChanged(name);
}

bool ControlLibrary::RegisterServer(const QString &programFolder, const QString &library, QString *error)
{
    return RegisterControls(programFolder, ProgIDs(), library, error);
}

bool ControlLibrary::UnregisterServer(const QString &programFolder, const QString &library, QString *error)
{
    return UnregisterControls(programFolder, ProgIDs(), library, error);
}

void ControlLibrary::SetHost(const HostSeams &host)
{
    UseHostSeams(host);
}

} // namespace vlt
