/*
 * Places widgets that implement IControl on a form and wraps each in a ControlSite, which is the
 * control's extender and its only path back to the container. Placing applies the design data's
 * extender bag and property bag, and saving writes both back. Sites are children of their
 * controls, and the container holds them through QPointer, so a deleted control drops out of every
 * lookup. The destructor clears each surviving site's back pointer so that orphaned sites fall
 * back to defaults. Control names are matched without case throughout.
 */
#include "platform/component/container.h"

#include <QWidget>

#include "platform/base/progpath.h"
#include "platform/base/vbtext.h"
#include "platform/component/controlloader.h"
#include "platform/component/errortext.h"

namespace vlt {

using component::SetError;

// The site is the control's child and dies with it. Its ProgID starts empty in Place and is filled
// in afterwards by PlaceByProgID.
ControlSite::ControlSite(ControlContainer *container, QWidget *control, const QString &name, const QString &progId)
    : QObject(control), m_container(container), m_control(control), m_name(name), m_progId(progId)
{
}

IControl *ControlSite::Interface() const
{
    return AsControl(m_control);
}

int ControlSite::Left() const { return m_control->x(); }
int ControlSite::Top() const { return m_control->y(); }
int ControlSite::Width() const { return m_control->width(); }
int ControlSite::Height() const { return m_control->height(); }
// The placed state, not whether the form is on screen: only an explicit hide counts.
bool ControlSite::Visible() const
{
    // A control placed on a form not yet shown is hidden but not explicitly so, and reads true.
    // After setVisible(false) both conditions hold, and it reads false.
    return !(m_control->isHidden() && m_control->testAttribute(Qt::WA_WState_ExplicitShowHide));
}
QString ControlSite::ToolTipText() const { return m_control->toolTip(); }
QObject *ControlSite::Parent() const { return m_container ? m_container->Form() : nullptr; }

void ControlSite::SetLeft(int left) { Move(left, Top()); }
void ControlSite::SetTop(int top) { Move(Left(), top); }
void ControlSite::SetWidth(int width) { Move(Left(), Top(), width); }
void ControlSite::SetHeight(int height) { Move(Left(), Top(), -1, height); }
void ControlSite::SetVisible(bool visible) { m_control->setVisible(visible); }
void ControlSite::SetToolTipText(const QString &text) { m_control->setToolTip(text); }

void ControlSite::Move(int left, int top, int width, int height)
{
    // Each Set of a size or position goes through here as one setGeometry call. For example,
    // Move(10, 20) moves the control and keeps its width and height.
    m_control->setGeometry(left, top, width < 0 ? Width() : width, height < 0 ? Height() : height);
}

AmbientProperties ControlSite::Ambient() const
{
    // Once the container is gone, the site answers with the default ambient properties.
    return m_container ? m_container->Ambient() : AmbientProperties();
}

void ControlSite::PropertyChanged(const QString &name)
{
    // The dirty mark is set even without a container, but the signal, which carries the site's
    // name and the property's name, is only emitted while one exists.
    m_dirty = true;
    if (m_container)
        emit m_container->PropertyChanged(m_name, name);
}

QString ControlSite::PicturePath(const QString &picture) const
{
    return m_container ? ResolvePicturePath(m_container->Folder(), picture) : QString();
}

ControlContainer::ControlContainer(QWidget *form, const DesignData &design, QObject *parent)
    : QObject(parent), m_form(form), m_design(design), m_folder(ProgramFolder())
{
    // Only the font is taken from the form; the colours and UserMode keep their defaults until
    // SetAmbient.
    m_ambient.Font = FontDesc::FromQFont(form->font());
}

ControlContainer::~ControlContainer()
{
    // Sites outlive the container when their controls do; they then answer alone.
    for (const QPointer<ControlSite> &site : m_sites) {
        // QPointer leaves out sites already deleted with their controls.
        if (site)
            site->m_container = nullptr;
    }
}

void ControlContainer::SetAmbient(const AmbientProperties &ambient)
{
    QStringList changed;
    if (!(ambient.Font == m_ambient.Font))
        changed << QStringLiteral("Font");
    if (ambient.BackColor != m_ambient.BackColor)
        changed << QStringLiteral("BackColor");
    if (ambient.ForeColor != m_ambient.ForeColor)
        changed << QStringLiteral("ForeColor");
    if (ambient.UserMode != m_ambient.UserMode)
        changed << QStringLiteral("UserMode");
    // Stored before the controls are told, so a control that reads Ambient() in AmbientChanged
    // sees the new values.
    m_ambient = ambient;
    for (const QPointer<ControlSite> &site : m_sites) {
        if (!site)
            continue;
        // Each control gets one call per changed name; an unchanged set of ambient properties
        // makes no calls.
        for (const QString &name : changed)
            site->Interface()->AmbientChanged(name);
    }
}

ControlSite *ControlContainer::PlaceByProgID(const QString &name, const QString &progId, QString *error)
{
    // Checked before creating anything, so a taken name never loads a library or builds a widget.
    if (Site(name)) {
        SetError(error, QStringLiteral("A control named \"%1\" is placed already.").arg(name));
        return nullptr;
    }
    QWidget *widget = CreateControlByProgID(progId, m_form, m_folder, error);
    if (!widget)
        return nullptr;
    ControlSite *site = Place(name, widget, error);
    if (!site) {
        // Place refused the widget, for example for a name that is no identifier. Deleting it
        // removes the widget from the form.
        delete widget;
        return nullptr;
    }
    // Set only here: controls the program places itself keep an empty ProgID, which the design
    // data's JSON then leaves out.
    site->m_progId = progId;
    return site;
}

ControlSite *ControlContainer::Place(const QString &name, QWidget *control, QString *error)
{
    IControl *iface = control ? AsControl(control) : nullptr;
    if (!iface) {
        SetError(error, QStringLiteral("\"%1\" is not a control.").arg(name));
        return nullptr;
    }
    // Site matches without case, so "Text1" and "TEXT1" cannot both be placed.
    if (!IsIdentifier(name) || Site(name)) {
        SetError(error, QStringLiteral("\"%1\" is no free control name on this form.").arg(name));
        return nullptr;
    }
    auto *site = new ControlSite(this, control, name, QString());
    m_sites.append(site);
    // The site is listed and handed over first, so InitProperties and ReadProperties below can
    // already use it.
    iface->SetSite(site);

    const DesignControl *design = m_design.Control(name);
    if (!design) {
        // Placed controls show with their form, also on a form already shown.
        site->SetVisible(site->Visible());
        iface->InitProperties();
        return site;
    }
    const PropertyBag &ext = design->Extender;
    // Each missing key defaults to the present value, so a bag holding only Left = 8 moves the
    // control to x 8 and keeps the rest.
    site->Move(int(ext.ReadProperty(QStringLiteral("Left"), site->Left()).toInteger()),
               int(ext.ReadProperty(QStringLiteral("Top"), site->Top()).toInteger()),
               int(ext.ReadProperty(QStringLiteral("Width"), site->Width()).toInteger()),
               int(ext.ReadProperty(QStringLiteral("Height"), site->Height()).toInteger()));
    site->SetVisible(ext.ReadProperty(QStringLiteral("Visible"), true).toBool());
    site->SetTag(ext.ReadProperty(QStringLiteral("Tag"), QString()).toText());
    site->SetToolTipText(ext.ReadProperty(QStringLiteral("ToolTipText"), QString()).toText());
    // Properties are read after the extender settings, so the control sees its final geometry and
    // visibility.
    iface->ReadProperties(design->Properties);
    // Loading reports no change of its own.
    site->m_dirty = false;
    return site;
}

ControlSite *ControlContainer::Site(const QString &name) const
{
    for (const QPointer<ControlSite> &site : m_sites) {
        // Returns the first live site whose name matches without case.
        if (site && site->Name().compare(name, Qt::CaseInsensitive) == 0)
            return site;
    }
    return nullptr;
}

QStringList ControlContainer::Names() const
{
    // Names are given in the site's own spelling and in placing order.
    QStringList names;
    for (const QPointer<ControlSite> &site : m_sites) {
        if (site)
            names << site->Name();
    }
    return names;
}

bool ControlContainer::SaveControl(const QString &name, QString *error)
{
    ControlSite *site = Site(name);
    if (!site) {
        SetError(error, QStringLiteral("No control named \"%1\" is placed.").arg(name));
        return false;
    }
    // Built from scratch, so the saved entry holds only what the site and control write now;
    // SetControl replaces the old entry whole.
    DesignControl c;
    c.Name = site->Name();
    c.ProgID = site->ProgID();
    c.Extender.WriteProperty(QStringLiteral("Left"), site->Left());
    c.Extender.WriteProperty(QStringLiteral("Top"), site->Top());
    c.Extender.WriteProperty(QStringLiteral("Width"), site->Width());
    c.Extender.WriteProperty(QStringLiteral("Height"), site->Height());
    c.Extender.WriteProperty(QStringLiteral("Visible"), site->Visible(), true);
    c.Extender.WriteProperty(QStringLiteral("Tag"), site->Tag(), QString());
    c.Extender.WriteProperty(QStringLiteral("ToolTipText"), site->ToolTipText(), QString());
    // The bag starts empty, so properties the control no longer writes are dropped.
    site->Interface()->WriteProperties(c.Properties);
    m_design.SetControl(c);
    // Saving counts as a clean state, just as loading does.
    site->m_dirty = false;
    return true;
}

void ControlContainer::SaveControls()
{
    // Names lists only live sites, so each SaveControl finds its site; errors are not collected.
    for (const QString &name : Names())
        SaveControl(name, nullptr);
}

} // namespace vlt
