#pragma once
// The form's side of its controls: each placed control gets a ControlSite (its
// extender and its way to the container), is loaded from the form's design
// data and written back into it when the form asks. Controls from libraries
// are placed by ProgID; the program's own controls are placed as widgets.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/component/control.h"
#include "platform/component/designdata.h"

class QWidget;

namespace vlt {

class ControlContainer;

// One placed control as the container keeps it; also the control's extender.
// It lives as long as the control (it is the control's child).
class ControlSite : public QObject, public IControlSite
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name CONSTANT)
    Q_PROPERTY(int Left READ Left WRITE SetLeft)
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(QObject *Parent READ Parent CONSTANT)

public:
    QWidget *Control() const { return m_control; }
    IControl *Interface() const;
    QString ProgID() const { return m_progId; }

    QString Name() const { return m_name; }
    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    bool Visible() const;
    QString Tag() const { return m_tag; }
    QString ToolTipText() const;
    QObject *Parent() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    void SetVisible(bool visible);
    void SetTag(const QString &tag) { m_tag = tag; }
    void SetToolTipText(const QString &text);
    // Pixels; a negative width or height keeps the present one.
    Q_INVOKABLE void Move(int left, int top, int width = -1, int height = -1);

    // Whether a property changed since the control was loaded or last saved.
    bool IsDirty() const { return m_dirty; }

    AmbientProperties Ambient() const override;
    QObject *Extender() override { return this; }
    void PropertyChanged(const QString &name) override;
    QString PicturePath(const QString &picture) const override;

private:
    friend class ControlContainer;
    ControlSite(ControlContainer *container, QWidget *control, const QString &name, const QString &progId);

    QPointer<ControlContainer> m_container;
    QWidget *m_control;
    QString m_name;
    QString m_progId;
    QString m_tag;
    bool m_dirty = false;
};

class ControlContainer : public QObject
{
    Q_OBJECT

public:
    // form holds the controls; design is its design data. The ambient font is
    // the form's, and pictures and ProgIDs are looked up in the program folder.
    explicit ControlContainer(QWidget *form, const DesignData &design = DesignData(), QObject *parent = nullptr);
    ~ControlContainer() override;

    QWidget *Form() const { return m_form; }
    const DesignData &Design() const { return m_design; }
    QString Folder() const { return m_folder; }
    void SetFolder(const QString &programFolder) { m_folder = programFolder; }

    AmbientProperties Ambient() const { return m_ambient; }
    // Tells every control which ambient properties changed.
    void SetAmbient(const AmbientProperties &ambient);

    // Creates the control registered under progId on the form and places it
    // as name; nullptr with *error when it cannot be created or placed.
    ControlSite *PlaceByProgID(const QString &name, const QString &progId, QString *error);
    // Places a control the program made itself (a widget implementing IControl,
    // on the form or on one of its children).
    ControlSite *Place(const QString &name, QWidget *control, QString *error);

    ControlSite *Site(const QString &name) const;
    QStringList Names() const;

    // Asks the control for its properties (WriteProperties into an empty bag)
    // and keeps them with its extender settings in the design data.
    bool SaveControl(const QString &name, QString *error);
    void SaveControls();

signals:
    void PropertyChanged(const QString &control, const QString &property);

private:
    friend class ControlSite;

    QWidget *m_form;
    DesignData m_design;
    QString m_folder;
    AmbientProperties m_ambient;
    QList<QPointer<ControlSite>> m_sites;
};

} // namespace vlt
