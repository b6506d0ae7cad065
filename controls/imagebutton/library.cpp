// The kv_Button library: the plugin root that makes the image button and
// registers its ProgID.
#include "controls/imagebutton/kv_button.h"

namespace vlt {

class kvButtonLibrary : public ControlLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VLT_ICONTROLLIBRARY_IID)
    Q_INTERFACES(vlt::IControlLibrary)

public:
    QStringList ProgIDs() const override { return {QStringLiteral("kv_Button.kvButton")}; }
    QWidget *CreateControl(const QString &progId, QWidget *parent) override
    {
        if (progId.compare(ProgIDs().constFirst(), Qt::CaseInsensitive) != 0)
            return nullptr;
        return new kvButton(parent);
    }
};

} // namespace vlt

#include "library.moc"
