#pragma once
// The program's small modal popups and the button menu built on them.
//
// PopupForm is the frame: a borderless window in the program's colours with
// the title strip img_Title and the title label lbl_Title (both drag the
// window), the border MyBorder and the drop shadow ucShadow1.
//
// ButtonMenu is a popup that offers its choices as a stack of selection
// buttons built at load: the time and venue pickers, the settings menu and
// the printout chooser. A menu names its choices in BuildChoices (through
// BuildButtons) and acts on a click in ButtonClick; Esc unloads it without a
// choice. Member 0 of btn_Select is a hidden template that never carries a
// choice; every member from 1 up keeps its choice's key in its tag.

#include "platform/forms/form.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QScrollArea;

namespace vlt {

namespace forms {
class Label;
class PushButton;
} // namespace forms

class ucShadow;

class PopupForm : public forms::Form
{
    Q_OBJECT
public:
    QLabel *img_Title;
    forms::Label *lbl_Title;
    // Draws the frame's edge; it lets the mouse through to what lies below.
    QWidget *MyBorder;
    ucShadow *ucShadow1;

protected:
    // A form named name of the design size whose title strip is titleHeight
    // pixels high; designTitle is the title before any translation.
    PopupForm(const QString &name, const QString &designTitle, QSize designSize, int titleHeight);
    // The border to 0, 0 at the form's inner size, above every control.
    void FitBorder();
    // The common translucency, WindowAlpha held to 0..255.
    void ApplyAlpha();
};

class ButtonMenu : public PopupForm
{
    Q_OBJECT
public:
    // The design of the template btn_Select(0), in pixels.
    static constexpr int kTemplateLeft = 22;
    static constexpr int kTemplateTop = 61;
    static constexpr int kButtonWidth = 335;
    static constexpr int kButtonHeight = 52;
    // Space between two selection buttons.
    static constexpr int kButtonGap = 10;
    // The title strip; the first button stands 5 pixels below it.
    static constexpr int kTitleHeight = 56;
    static constexpr QSize kDesignSize{kTemplateLeft * 2 + kButtonWidth, 133};

    // The control array, index = position; [0] is the template.
    QList<forms::PushButton *> btn_Select;

    // The index of the first member from 1 whose tag is empty; when every one
    // carries a choice, a new member (a hidden copy of the template) is loaded
    // with the next index.
    int SelectButton();

    // The form height, in twips, after a build that ended with the running top
    // y: 15 x (y + 6), plus the title strip's height in pixels taken as twips.
    static int MenuHeightTwips(int y, int titleHeight);
    // Twips to pixels at 15 twips a pixel, to the nearest pixel.
    static int TwipsToPixels(int twips);

protected:
    ButtonMenu(const QString &name, const QString &designTitle);

    struct Choice
    {
        QString key;       // kept as the button's tag
        QString caption;
    };
    // One selection button per choice, stacked under the title in order. The
    // form grows to fit them; without a choice it keeps its height. Choices
    // beyond the height of the screen's available area go on in further
    // columns (down each column, then the next), and beyond its width the
    // buttons scroll in scr_Select under the title.
    void BuildButtons(const QList<Choice> &choices);
    // The available area of the screen the menu opens on.
    QRect AvailableArea() const;

    // The menu's builder, run by the load after the form dressing.
    virtual void BuildChoices() = 0;
    // A click on member index of btn_Select (1 and up).
    virtual void ButtonClick(int index) = 0;

    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;

private:
    // Holds the buttons when they scroll; made on the first need.
    QScrollArea *m_scroll = nullptr;
};

} // namespace vlt
