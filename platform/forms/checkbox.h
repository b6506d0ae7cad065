#pragma once
// The three-state check box: Value 0 unticked, 1 ticked, 2 greyed; a caption;
// the two state pictures that form dressing hands out; Click and
// CheckStateChanged(old, new).

#include "platform/keys/heldkey.h"

#include <QPixmap>
#include <QWidget>
#include <cstdint>

namespace vlt::forms {

class CheckBox : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Value READ Value WRITE SetValue)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(QPixmap PictureStateChecked READ PictureStateChecked WRITE SetPictureStateChecked)
    Q_PROPERTY(QPixmap PictureStateUnchecked READ PictureStateUnchecked WRITE SetPictureStateUnchecked)
    Q_PROPERTY(int ClickSound READ ClickSound WRITE SetClickSound)
    Q_PROPERTY(int MouseInSound READ MouseInSound WRITE SetMouseInSound)

public:
    enum { Unchecked = 0, Checked = 1, Grayed = 2 };

    explicit CheckBox(QWidget *parent = nullptr, const QString &caption = QString());

    int Value() const { return m_value; }
    // Throws std::out_of_range for a value other than 0, 1 or 2 and keeps the
    // old one. A change raises CheckStateChanged, also when the program sets it.
    void SetValue(int value);

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    QString Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }
    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);

    QPixmap PictureStateChecked() const { return m_checked; }
    void SetPictureStateChecked(const QPixmap &picture);
    QPixmap PictureStateUnchecked() const { return m_unchecked; }
    void SetPictureStateUnchecked(const QPixmap &picture);

    int ClickSound() const { return m_clickSound; }
    void SetClickSound(int sound) { m_clickSound = sound; }
    int MouseInSound() const { return m_mouseInSound; }
    void SetMouseInSound(int sound) { m_mouseInSound = sound; }

    std::uint32_t ForeColor() const { return m_foreColor; }
    void SetForeColor(std::uint32_t color);

    // Space is down on the box: it toggles at the release.
    bool SpaceDown() const { return m_spaceDown; }

    QSize sizeHint() const override;

signals:
    // A user's click (or Space, at its release; held down, once): raised
    // after the value has changed.
    void Click();
    void CheckStateChanged(int oldState, int newState);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Toggle();
    // The end of a Space hold that began here: one toggle.
    void SpaceReleased();
    QPixmap Box() const;

    int m_value = Unchecked;
    QString m_caption;
    QString m_tag;
    QString m_toolTip;
    QPixmap m_checked;
    QPixmap m_unchecked;
    int m_clickSound = 0;
    int m_mouseInSound = 0;
    std::uint32_t m_foreColor;
    bool m_pressed = false;
    bool m_spaceDown = false;
    // A held Space, whatever the window system's repeats.
    keys::HeldKey m_space{this, Qt::Key_Space, "tmrSpaceUp", [this](Qt::KeyboardModifiers) { SpaceReleased(); }};
};

} // namespace vlt::forms
