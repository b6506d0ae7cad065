#pragma once
// A form's design data: the controls placed on it, each with its container
// settings (extender) and its property bag. One JSON file per form, kept in
// the program's resources as ":/forms/<form name>.json" (see docs/components.md).

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/component/propertybag.h"

namespace vlt {

struct DesignControl
{
    QString Name;
    QString ProgID;           // "" for a control the program creates itself
    PropertyBag Extender;     // Left, Top, Width, Height (pixels), Visible, Tag, ToolTipText
    PropertyBag Properties;   // what the control's ReadProperties reads
};

class DesignData
{
public:
    // ":/forms/<formName>.json", or "" for a name that is not a plain identifier.
    static QString ResourcePath(const QString &formName);
    // The design data of a form from the program's resources.
    static bool ForForm(const QString &formName, DesignData *data, QString *error);

    // A file that cannot be read or holds anything but valid design data is an
    // error and leaves this object unchanged.
    bool Load(const QString &path, QString *error);
    // Written whole or not at all.
    bool Save(const QString &path, QString *error) const;
    bool FromJson(const QByteArray &json, QString *error);
    QByteArray ToJson() const;

    const QList<DesignControl> &Controls() const { return m_controls; }
    const DesignControl *Control(const QString &name) const;
    // Replaces the control of the same name, or appends it.
    void SetControl(const DesignControl &control);
    void RemoveControl(const QString &name);

private:
    QList<DesignControl> m_controls;
};

} // namespace vlt
