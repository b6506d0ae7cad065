// The kv_Command library: the plugin root that makes its controls and
// registers its ProgID.
#include "controls/command/kv_command.h"

namespace vlt {

class kvCommandLibrary : public ControlLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLT_ICONTROLLIBRARY_IID)
    Q_INTERFACES(vlt::IControlLibrary)

public:
    QStringList ProgIDs() const override { return {QStringLiteral("kvCommand.kv_Command")}; }
    QWidget *CreateControl(const QString &progId, QWidget *parent) override
    {
        if (progId.compare(ProgIDs().constFirst(), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new kv_Command(parent);
    }
};

} // namespace vlt

#include "library.moc"
