/*
 * Builds a form of check boxes and line edits, each tied by name to a Qt property, and moves
 * values between those fields and the first selected control through the meta-object system.
 * AddCheck and AddText register the fields in order. SelectionChanged reads the properties into
 * the fields while m_filling is set, so the fill does not count as an edit, and later user edits
 * set the changed flag through OnEdit. ApplyChanges checks every field with Refuses before it
 * writes any. Data and Behaviour only choose which properties appear.
 */
#include "controls/list/proppage.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaProperty>

namespace vlt {

namespace {

// The control's property of that name, or an invalid one.
QMetaProperty PropertyOf(const QObject *control, const QString &name)
{
    const QMetaObject *meta = control->metaObject();
    // Property names are looked up as Latin-1. A name the class lacks gives -1 and so an invalid
    // QMetaProperty, which every caller tests with isValid.
    const int index = meta->indexOfProperty(name.toLatin1().constData());
    return index >= 0 ? meta->property(index) : QMetaProperty();
}

// The integer types whose text must parse as a whole number above 0; a property of any other type
// is written from the text as a string.
bool IsWholeNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

PropertyPage::PropertyPage(const QString &caption, QWidget *parent) : QWidget(parent)
{
    setObjectName(caption);
    setWindowTitle(caption);
    m_layout = new QFormLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
}

QCheckBox *PropertyPage::AddCheck(const QString &property)
{
    auto *box = new QCheckBox(property, this);
    box->setObjectName(QStringLiteral("chk") + property);
    m_layout->addRow(box);
    connect(box, &QCheckBox::stateChanged, this, &PropertyPage::OnEdit);
    // A check-box field has no line edit and a text field has no check box; which pointer is set
    // tells the two kinds apart.
    m_fields.append({property, box, nullptr});
    return box;
}

QLineEdit *PropertyPage::AddText(const QString &property)
{
    auto *label = new QLabel(property + QLatin1Char(':'), this);
    label->setObjectName(QStringLiteral("lbl") + property);
    auto *text = new QLineEdit(this);
    text->setObjectName(QStringLiteral("txt") + property);
    // The label's mnemonic moves focus to its line edit.
    label->setBuddy(text);
    m_layout->addRow(label, text);
    connect(text, &QLineEdit::textChanged, this, &PropertyPage::OnEdit);
    m_fields.append({property, nullptr, text});
    return text;
}

void PropertyPage::SetSelectedControls(const QList<QObject *> &controls)
{
    m_selected.clear();
    // Held as QPointer, so a control deleted later drops out of SelectedControls instead of
    // dangling.
    for (QObject *c : controls)
        m_selected.append(c);
}

QList<QObject *> PropertyPage::SelectedControls() const
{
    QList<QObject *> controls;
    for (const QPointer<QObject> &c : m_selected)
        if (c)
            controls.append(c);
    return controls;
}

void PropertyPage::SetChanged(bool changed)
{
    // Emits only on a real change, so SetChanged(true) on every keystroke signals once.
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit ChangedStateChanged(changed);
}

void PropertyPage::OnEdit()
{
    if (!m_filling)
        SetChanged(true);
}

void PropertyPage::SelectionChanged()
{
    const QList<QObject *> controls = SelectedControls();
    if (controls.isEmpty())
        return;
    QObject *control = controls.first();
    // Showing the values is no edit.
    m_filling = true;
    for (const Field &f : std::as_const(m_fields)) {
        const QMetaProperty p = PropertyOf(control, f.property);
        // A field the control lacks shows nothing and can't be edited.
        if (f.check)
            f.check->setEnabled(p.isValid());
        if (f.text)
            f.text->setEnabled(p.isValid());
        // A disabled field keeps whatever text or check it showed before.
        if (!p.isValid())
            continue;
        const QVariant value = p.read(control);
        // Check boxes read the value with toBool, text fields with toString.
        if (f.check)
            f.check->setChecked(value.toBool());
        else
            f.text->setText(value.toString());
    }
    m_filling = false;
    // After a fill the page counts as unchanged.
    SetChanged(false);
}

bool PropertyPage::Refuses(const Field &field, QObject *control) const
{
    const QMetaProperty p = PropertyOf(control, field.property);
    // Only a text field over an integer property is checked. For example, RowHeight " 0 " trims to
    // 0 and is refused, "abc" fails toInt and is refused, and "18" passes.
    if (!field.text || !IsWholeNumberType(p.userType()))
        return false;
    bool ok = false;
    const int v = field.text->text().trimmed().toInt(&ok);
    return !ok || v < 1;
}

bool PropertyPage::ApplyChanges()
{
    m_refused.clear();
    const QList<QObject *> controls = SelectedControls();
    if (controls.isEmpty())
        return true;
    QObject *control = controls.first();
    // Every value is checked before the first is written, so a refused one
    // leaves the control as it was.
    for (const Field &f : std::as_const(m_fields)) {
        // A field the control lacks is skipped here as it is when writing, so it is never refused.
        if (PropertyOf(control, f.property).isValid() && Refuses(f, control)) {
            m_refused = f.property;
            if (f.text)
                f.text->setFocus();
            return false;
        }
    }
    for (const Field &f : std::as_const(m_fields)) {
        const QMetaProperty p = PropertyOf(control, f.property);
        // A read-only property is skipped silently rather than refused.
        if (!p.isValid() || !p.isWritable())
            continue;
        if (f.check)
            p.write(control, f.check->checkState() == Qt::Checked);
        else if (IsWholeNumberType(p.userType()))
            p.write(control, f.text->text().trimmed().toInt());
        else
            p.write(control, f.text->text());
    }
    SetChanged(false);
    return true;
}

// Fields appear, fill and apply in this order.
Data::Data(QWidget *parent) : PropertyPage(QStringLiteral("Data"), parent)
{
    txtSQLSelect = AddText(QStringLiteral("SQLSelect"));
    chkUseDefaultSQLWhere = AddCheck(QStringLiteral("UseDefaultSQLWhere"));
    chkUseDefaultSQLOrder = AddCheck(QStringLiteral("UseDefaultSQLOrder"));
    txtIDField = AddText(QStringLiteral("IDField"));
    txtInitSQLOrder = AddText(QStringLiteral("InitSQLOrder"));
    txtInitSQLWhere = AddText(QStringLiteral("InitSQLWhere"));
}

Behaviour::Behaviour(QWidget *parent) : PropertyPage(QStringLiteral("Behaviour"), parent)
{
    chkStretchIcons = AddCheck(QStringLiteral("StretchIcons"));
    chkShowHeader = AddCheck(QStringLiteral("ShowHeader"));
    txtRowHeight = AddText(QStringLiteral("RowHeight"));
    chkEnabled = AddCheck(QStringLiteral("Enabled"));
    chkAutoRedraw = AddCheck(QStringLiteral("AutoRedraw"));
    chkMultiSelect = AddCheck(QStringLiteral("MultiSelect"));
    chkAllowColumnReorder = AddCheck(QStringLiteral("AllowColumnReorder"));
    chkAllowColumnResize = AddCheck(QStringLiteral("AllowColumnResize"));
}

} // namespace vlt
