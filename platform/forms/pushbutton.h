#pragma once
// The push button that nearly every form places: a caption, three pictures, three
// caption fonts and colours, inner margins, a tag, and the Click and DblClick
// events. It takes the keyboard focus when pressed, so a text box's lost-focus
// handler has run before the button's Click.

#include "platform/keys/buttonkeys.h"

#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QWidget>
#include <cstdint>

class QPainter;

namespace vlt::forms {

class PushButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    Q_PROPERTY(QString MarginText READ MarginText WRITE SetMarginText)
    Q_PROPERTY(int ClickSound READ ClickSound WRITE SetClickSound)
    Q_PROPERTY(int MouseInSound READ MouseInSound WRITE SetMouseInSound)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QPixmap PictureNormal READ PictureNormal WRITE SetPictureNormal)
    Q_PROPERTY(QPixmap PictureActive READ PictureActive WRITE SetPictureActive)

public:
    explicit PushButton(QWidget *parent = nullptr, const QString &caption = QString());

    QString Caption() const { return m_caption; }
    void SetCaption(const QString &caption);
    const QString &Tag() const { return m_tag; }
    void SetTag(const QString &tag) { m_tag = tag; }
    QString ToolTipText() const { return m_toolTip; }
    void SetToolTipText(const QString &text);

    // The picture shown (dispatch id 100); the normal (104) and active (103)
    // pictures are held for callers that copy one into the shown slot.
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &picture);
    QPixmap PictureNormal() const { return m_pictureNormal; }
    void SetPictureNormal(const QPixmap &picture) { m_pictureNormal = picture; }
    QPixmap PictureActive() const { return m_pictureActive; }
    void SetPictureActive(const QPixmap &picture) { m_pictureActive = picture; }
    // Takes all three pictures of another button, as the views copy a look.
    void CopyPictures(const PushButton &from);

    // Caption fonts: at rest (dispatch id 111), under the mouse (108) and
    // pressed (102). Point sizes are laid out at 96 DPI.
    QFont CaptionFont() const { return m_fonts[Rest]; }
    void SetCaptionFont(const QFont &font);
    QFont CaptionFontHover() const { return m_fonts[Hover]; }
    void SetCaptionFontHover(const QFont &font);
    QFont CaptionFontDown() const { return m_fonts[Down]; }
    void SetCaptionFontDown(const QFont &font);

    // Caption colours as OLE values, in the same three states.
    std::uint32_t ForeColor() const { return m_colors[Rest]; }
    void SetForeColor(std::uint32_t color);
    std::uint32_t ForeColorHover() const { return m_colors[Hover]; }
    void SetForeColorHover(std::uint32_t color);
    std::uint32_t ForeColorDown() const { return m_colors[Down]; }
    void SetForeColorDown(std::uint32_t color);
    std::uint32_t BackColor() const { return m_backColor; }
    void SetBackColor(std::uint32_t color);

    // Inner margins of the caption as "left;top;right;bottom" in pixels, such as
    // "6;6;6;11". A text that is not four whole numbers of 0 or more is refused
    // (false) and the margins stay.
    QString MarginText() const;
    bool SetMarginText(const QString &text);
    QMargins Margins() const { return m_margins; }

    // Sound numbers played on a click and when the mouse enters; 0 is silent.
    int ClickSound() const { return m_clickSound; }
    void SetClickSound(int sound) { m_clickSound = sound; }
    int MouseInSound() const { return m_mouseInSound; }
    void SetMouseInSound(int sound) { m_mouseInSound = sound; }

    // Which caption state shows now: 0 at rest, 1 under the mouse, 2 pressed.
    int VisualState() const;

    // Raises Click as a user's click would, when the button is enabled.
    void PerformClick();

    // The button as it paints itself in the state (0 at rest, 1 under the
    // mouse, 2 pressed), with or without the focus mark, its top left corner
    // at the point: for a surface that paints buttons it holds unshown.
    // behind is the colour the button stands on, which a picture button's
    // marks stand out from. Such a surface may pass the picture already laid
    // on it (the same pixels, opaque: far cheaper to paint again and again).
    void PaintFace(QPainter &p, const QPoint &at, int state, bool focus, const QColor &behind,
                   const QPixmap *laidPicture = nullptr) const;

    QSize sizeHint() const override;

signals:
    // One left click on the enabled button (or Space, Return or the keypad's
    // Enter released while it has the focus; held down, once).
    void Click();
    // The second event: a double click. Its second press raises no Click.
    void DblClick();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    enum State { Rest = 0, Hover = 1, Down = 2 };
    void RaiseClick();
    // The end of a key's hold that pressed the button: one click.
    void KeyReleased();
    // The colour of the nearest window under the button that fills its
    // background.
    QColor Backdrop() const;

    QString m_caption;
    QString m_tag;
    QString m_toolTip;
    QPixmap m_picture;
    QPixmap m_pictureNormal;
    QPixmap m_pictureActive;
    QFont m_fonts[3];
    std::uint32_t m_colors[3];
    std::uint32_t m_backColor;
    QMargins m_margins{4, 4, 4, 4};
    int m_clickSound = 0;
    int m_mouseInSound = 0;
    bool m_hover = false;
    bool m_down = false;
    bool m_swallowRelease = false;
    // Space or Return held, whatever the window system's repeats.
    keys::ButtonKeys m_keys{this, [this] { KeyReleased(); }};
};

} // namespace vlt::forms
