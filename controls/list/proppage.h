#pragma once
// kv_List's design-time property pages, Data and Behaviour: each shows some
// of the list's properties in check boxes and text boxes, filled from the
// first selected list and written back to it by property name, so they work
// with any placed list. Nothing in the running program opens them.
//
//   Behaviour page;
//   page.SetSelectedControls({list});
//   page.SelectionChanged();          // fills the fields
//   ...                               // the user edits; Changed() turns true
//   if (!page.ApplyChanges()) ...     // RefusedProperty() names the field

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QFormLayout;
class QLineEdit;

namespace vlt {

class PropertyPage : public QWidget
{
    Q_OBJECT

public:
    // The page's caption is its name.
    QString Caption() const { return objectName(); }

    // The controls the designer has selected; only the first is read and written.
    void SetSelectedControls(const QList<QObject *> &controls);
    QList<QObject *> SelectedControls() const;

    // The host has a new selection: the fields show the first control's values.
    void SelectionChanged();
    // OK or Apply: the fields go to the first control, every one the control
    // has. A value it can't take (a row height that is no whole number above
    // 0) writes nothing at all and gives false.
    bool ApplyChanges();
    // The property of the field that ApplyChanges refused, "" when none.
    QString RefusedProperty() const { return m_refused; }

    // Whether the user changed a field since the page was filled or applied.
    bool Changed() const { return m_changed; }
    void SetChanged(bool changed);

signals:
    // Changed turned true or false; the host offers Apply while it is true.
    void ChangedStateChanged(bool changed);

protected:
    explicit PropertyPage(const QString &caption, QWidget *parent);

    // The fields in the order they are filled and applied.
    QCheckBox *AddCheck(const QString &property);
    QLineEdit *AddText(const QString &property);

private:
    struct Field
    {
        QString property;
        QCheckBox *check = nullptr;
        QLineEdit *text = nullptr;
    };
    bool Refuses(const Field &field, QObject *control) const;
    void OnEdit();

    QFormLayout *m_layout = nullptr;
    QList<Field> m_fields;
    QList<QPointer<QObject>> m_selected;
    QString m_refused;
    bool m_changed = false;
    bool m_filling = false;
};

// The query settings: SQLSelect, UseDefaultSQLWhere, UseDefaultSQLOrder,
// IDField, InitSQLOrder and InitSQLWhere.
class Data : public PropertyPage
{
    Q_OBJECT
public:
    explicit Data(QWidget *parent = nullptr);

    QLineEdit *txtSQLSelect;
    QCheckBox *chkUseDefaultSQLWhere;
    QCheckBox *chkUseDefaultSQLOrder;
    QLineEdit *txtIDField;
    QLineEdit *txtInitSQLOrder;
    QLineEdit *txtInitSQLWhere;
};

// The behaviour settings: StretchIcons, ShowHeader, RowHeight, Enabled,
// AutoRedraw, MultiSelect, AllowColumnReorder and AllowColumnResize.
class Behaviour : public PropertyPage
{
    Q_OBJECT
public:
    explicit Behaviour(QWidget *parent = nullptr);

    QCheckBox *chkStretchIcons;
    QCheckBox *chkShowHeader;
    QLineEdit *txtRowHeight;
    QCheckBox *chkEnabled;
    QCheckBox *chkAutoRedraw;
    QCheckBox *chkMultiSelect;
    QCheckBox *chkAllowColumnReorder;
    QCheckBox *chkAllowColumnResize;
};

} // namespace vlt
