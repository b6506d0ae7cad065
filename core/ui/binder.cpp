/*
 * Finds the controls of a form that are bound to record columns and moves values between them and
 * a recordset. TagOf decides the binding: a text box or a label by its own tag, and a kv_Combo
 * (recognised by class name through IsBoundCombo) by its Tag property or its site's tag. Every
 * routine starts from BoundControls, which keeps only controls with a non-empty tag.
 * CollectBoundValues reads texts and combo IDs, FillBoundControls writes a row into the controls,
 * and ClearBoundControls empties them. Combo IDs pass through the dynamic "ID" property, converted
 * by FromQVariant and ToLong.
 */
#include "core/ui/binder.h"

#include "core/lib/conversions.h"
#include "platform/component/container.h"
#include "platform/db/recordset.h"
#include "platform/forms/label.h"
#include "platform/forms/textbox.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>

namespace vlt {

namespace {

// Gives the bound column of a control, or an empty string for a control that can't be bound. The
// text box and label checks come first, so the kv_Combo test runs only for other widgets.
QString TagOf(const QWidget *control)
{
    if (auto *box = qobject_cast<const forms::TextBox *>(control))
        return box->Tag();
    if (auto *label = qobject_cast<const forms::Label *>(control))
        return label->Tag();
    if (!IsBoundCombo(control))
        return {};
    // A combo made in code carries its tag itself; a placed one on its site.
    const QString own = control->property("Tag").toString();
    if (!own.isEmpty())
        return own;
    // Only a direct child site counts, so a site nested deeper inside the combo's own children is
    // not taken.
    if (auto *site = control->findChild<ControlSite *>(QString(), Qt::FindDirectChildrenOnly))
        return site->Tag();
    return {};
}

// Maps a Qt property value onto the program's Variant. Invalid or null gives Null, integer kinds
// become a whole number through toLongLong, floating kinds a double, bool a bool, and anything
// else its string form. For example, an ID property set from int 7 gives a whole-number Variant 7.
Variant FromQVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Variant::null();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return Variant(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return Variant(value.toDouble());
    case QMetaType::Bool:
        return Variant(value.toBool());
    default:
        return Variant(value.toString());
    }
}

} // namespace

bool IsBoundCombo(const QWidget *control)
{
    // Walks the class and all its base classes, so a subclass of kv_Combo counts too. The name is
    // matched bare or after any namespace prefix, and a null control gives false.
    for (const QMetaObject *meta = control ? control->metaObject() : nullptr; meta; meta = meta->superClass()) {
        const QByteArray name(meta->className());
        if (name == "kv_Combo" || name.endsWith("::kv_Combo"))
            return true;
    }
    return false;
}

int ComboID(const QWidget *control)
{
    return int(ToLong(FromQVariant(control->property("ID"))));
}

void SetComboID(QWidget *control, int id)
{
    control->setProperty("ID", QVariant(id));
}

QList<QWidget *> BoundControls(const QWidget *form)
{
    QList<QWidget *> bound;
    if (!form)
        return bound;
    // findChildren searches recursively, so controls inside nested containers are found and bound
    // as well.
    const QList<QWidget *> all = form->findChildren<QWidget *>();
    for (QWidget *control : all)
        if (!TagOf(control).isEmpty())
            bound.append(control);
    return bound;
}

BoundValues CollectBoundValues(const QWidget *form)
{
    BoundValues values;
    for (QWidget *control : BoundControls(form)) {
        if (auto *box = qobject_cast<forms::TextBox *>(control))
            values.emplace_back(box->Tag(), Variant(box->Text()));
        else if (IsBoundCombo(control))
            values.emplace_back(TagOf(control), Variant(ComboID(control)));
    }
    return values;
}

void FillBoundControls(const QWidget *form, const db::Recordset &rs)
{
    for (QWidget *control : BoundControls(form)) {
        Variant value;
        try {
            // rs.Field throws db::DbError for a column it can't give. Catching it per control
            // keeps one bad tag from stopping the rest.
            value = rs.Field(TagOf(control));
        } catch (const db::DbError &) {
            continue;   // a column the row lacks leaves this control alone
        }
        if (auto *box = qobject_cast<forms::TextBox *>(control))
            box->SetText(value.toText());
        else if (auto *label = qobject_cast<forms::Label *>(control))
            label->SetCaption(value.toText());
        else
            SetComboID(control, int(ToLong(value)));
    }
}

void ClearBoundControls(const QWidget *form)
{
    for (QWidget *control : BoundControls(form)) {
        if (auto *box = qobject_cast<forms::TextBox *>(control))
            box->SetText(QString());
        else if (auto *label = qobject_cast<forms::Label *>(control))
            label->SetCaption(QString());
        else
            SetComboID(control, 0);
    }
}

} // namespace vlt
