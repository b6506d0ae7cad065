/*
 * Builds the popup frame shared by the program's small forms, and the button menu on top of it.
 * PopupForm's constructor lays out the background, the title strip and its caption (both drag the
 * window), the drop shadow placed through the design container, and finally the border. ButtonMenu
 * keeps a hidden template in btn_Select[0] and clones it on demand in SelectButton. Form_Load
 * styles the form and runs the subclass's BuildChoices, which calls BuildButtons to tag, caption
 * and arrange the buttons and to resize the form; the load then refits the border to the new size
 * and applies the translucency.
 */
#include "core/ui/buttonmenu.h"

#include "core/lib/globals.h"
#include "core/ui/formstyle.h"
#include "core/ui/helpers_ui.h"
#include "core/ui/shadow.h"
#include "core/ui/translateform.h"
#include "platform/codes/inputcodes.h"
#include "platform/component/container.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QLabel>
#include <QPainter>

namespace vlt {

namespace {

// The frame's edge in the accent; the mouse passes through to the controls.
class BorderShape : public QWidget
{
public:
    explicit BorderShape(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("MyBorder"));
        // The frame is raised above every control, so without this it would catch their clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(forms::OleColor(forms::kColorAccent));
        // With a one-pixel pen, drawRect paints one pixel past the rectangle's right and bottom
        // edges, so the rectangle is shrunk by one to keep the outline inside the widget.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

PopupForm::PopupForm(const QString &name, const QString &designTitle, QSize designSize, int titleHeight)
    : Form(Border::None)
{
    setObjectName(name);
    // The form has no system frame, so it fills its own background in the program's background
    // colour.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    setPalette(palette);
    SetKeyPreview(true);
    resize(designSize);

    img_Title = new QLabel(this);
    img_Title->setObjectName(QStringLiteral("img_Title"));
    img_Title->setPixmap(forms::Pics::Get(QStringLiteral("img_Title")));
    img_Title->setScaledContents(true);
    // The title picture is stretched over the whole design width, at the strip's height.
    img_Title->setGeometry(0, 0, designSize.width(), titleHeight);

    lbl_Title = new forms::Label(this, designTitle);
    lbl_Title->setObjectName(QStringLiteral("lbl_Title"));
    // The menus' tall title strip takes a larger caption than the dialogs' one.
    lbl_Title->setFont(forms::MakeFont(QStringLiteral("Tahoma"), titleHeight >= 40 ? 12 : 9, true));
    lbl_Title->SetForeColor(forms::kColorAccent);
    lbl_Title->setGeometry(12, 0, designSize.width() - 24, titleHeight);
    lbl_Title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    EnableTitleDrag(lbl_Title);
    EnableTitleDrag(img_Title);

    // The shadow is placed like any control of the form's design.
    auto *controls = new ControlContainer(this, DesignData(), this);
    ucShadow1 = new ucShadow(this);
    ucShadow1->setGeometry(0, 0, 0, 0);
    QString error;
    if (!controls->Place(QStringLiteral("ucShadow1"), ucShadow1, &error))
        qWarning("%s: the drop shadow could not be placed: %s", qPrintable(name), qPrintable(error));

    // Made last so it starts above the other children; FitBorder raises it again after later
    // controls are added.
    MyBorder = new BorderShape(this);
    FitBorder();
}

void PopupForm::FitBorder()
{
    // A plain child widget does not follow the form's size, so this must run again after every
    // resize.
    MyBorder->setGeometry(0, 0, width(), height());
    MyBorder->raise();
}

void PopupForm::ApplyAlpha()
{
    // qBound holds an out-of-range setting to the byte range: 300 becomes 255, and -5 becomes 0.
    SetFormAlpha(this, qBound(0, G().WindowAlpha, 255));
}

ButtonMenu::ButtonMenu(const QString &name, const QString &designTitle)
    : PopupForm(name, designTitle, kDesignSize, kTitleHeight)
{
    // The template sits at the design position, hidden, with control index 0. Its picture is also
    // stored as the normal picture, and SelectButton copies both onto every clone.
    auto *templateButton = new forms::PushButton(this);
    templateButton->setObjectName(QStringLiteral("btn_Select"));
    templateButton->setProperty(kControlIndexProperty, 0);
    templateButton->setGeometry(kTemplateLeft, kTemplateTop, kButtonWidth, kButtonHeight);
    templateButton->SetPicture(forms::Pics::Get(QStringLiteral("pic_SelectButton")));
    templateButton->SetPictureNormal(templateButton->Picture());
    templateButton->hide();
    btn_Select.append(templateButton);
}

int ButtonMenu::SelectButton()
{
    // Reuses the first member with an empty tag, so a rebuild fills existing buttons before
    // creating new ones; member 0 is never returned.
    for (int i = 1; i < btn_Select.size(); ++i)
        if (btn_Select[i]->Tag().isEmpty())
            return i;

    // A new member takes the template's look, size and sounds.
    const forms::PushButton *from = btn_Select[0];
    // The new index is the list's current size, so each index stays equal to the button's position
    // in btn_Select.
    const int index = int(btn_Select.size());
    auto *button = new forms::PushButton(this, from->Caption());
    button->setObjectName(from->objectName());
    button->setProperty(kControlIndexProperty, index);
    button->setGeometry(from->geometry());
    button->CopyPictures(*from);
    button->SetCaptionFont(from->CaptionFont());
    button->SetCaptionFontHover(from->CaptionFontHover());
    button->SetCaptionFontDown(from->CaptionFontDown());
    button->SetForeColor(from->ForeColor());
    button->SetForeColorHover(from->ForeColorHover());
    button->SetForeColorDown(from->ForeColorDown());
    button->SetBackColor(from->BackColor());
    button->SetMarginText(from->MarginText());
    button->SetClickSound(from->ClickSound());
    button->SetMouseInSound(from->MouseInSound());
    button->hide();
    // The lambda captures the index, so each clone reports its own position to ButtonClick; the
    // template gets no such connection.
    connect(button, &forms::PushButton::Click, this, [this, index] { ButtonClick(index); });
    btn_Select.append(button);
    return index;
}

int ButtonMenu::MenuHeightTwips(int y, int titleHeight)
{
    // Example: y = 300 and titleHeight = 56 give 15 × 306 + 56 = 4646 twips.
    return 15 * (y + 6) + titleHeight;
}

int ButtonMenu::TwipsToPixels(int twips)
{
    // Adding 7 before the integer division rounds to the nearest pixel. For example, 4646 twips
    // give 4653 / 15 = 310 pixels.
    return (twips + 7) / 15;
}

QRect ButtonMenu::AvailableArea() const
{
    // The screen the menu opens on: its owner's, the main window's by default.
    QScreen *screen = nullptr;
    // The main window is used only while it is visible. Otherwise, or when it has no screen, the
    // primary screen is used; with no screen at all the result is an invalid QRect, which
    // BuildButtons treats as no limit.
    if (QWidget *owner = forms::MainWindow(); owner && owner->isVisible())
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void ButtonMenu::BuildButtons(const QList<Choice> &choices)
{
    QList<forms::PushButton *> built;
    for (const Choice &choice : choices) {
        // SelectButton may append a new button, so it must run before btn_Select is indexed.
        forms::PushButton *button = btn_Select[SelectButton()];
        button->SetTag(choice.key);
        button->SetCaption(choice.caption);
        StyleSelectButton(button);
        // The caption keeps clear of the accent mark at the face's left and
        // stays on one line: a long one takes a smaller font.
        button->SetMarginText(QStringLiteral("22;6;22;11"));
        // room is the face width less 22 pixels on each side, for example 335 − 44 = 291. A
        // point-sized font shrinks one point at a time down to 9. A pixel-sized font reports a
        // point size of −1, so it takes the second branch and shrinks down to 12 pixels. After
        // that the loop stops, even if the caption still overflows.
        const int room = button->width() - 44;
        QFont font = button->CaptionFont();
        while (QFontMetrics(font).horizontalAdvance(choice.caption) > room) {
            if (font.pointSize() > 9)
                font.setPointSize(font.pointSize() - 1);
            else if (font.pixelSize() > 12)
                font.setPixelSize(font.pixelSize() - 1);
            else
                break;
        }
        // All three states get the same font, so the caption keeps its size on hover and press.
        button->SetCaptionFont(font);
        button->SetCaptionFontHover(font);
        button->SetCaptionFontDown(font);
        built.append(button);
    }
    // With no choices nothing is moved or resized, so the form keeps its design height.
    if (built.isEmpty())
        return;

    // One column while the choices fit the screen's height; more choices
    // take further columns side by side, and what still does not fit
    // scrolls, so every choice stays within reach of the mouse.
    const int titleHeight = img_Title->height();
    const int left = btn_Select[0]->x();
    const int top = titleHeight + 5;
    const int step = kButtonHeight + kButtonGap;
    const int columnStep = kButtonWidth + kButtonGap;
    // heightFor gives the form's pixel height for one column of that many rows, through the twips
    // formula. For example, one row gives y = 61 + 62 = 123, then 15 × 129 + 56 = 1991 twips,
    // which is 133 pixels: the design height.
    const auto heightFor = [&](int rows) { return TwipsToPixels(MenuHeightTwips(top + rows * step, titleHeight)); };
    const QRect area = AvailableArea();
    const int count = int(built.size());
    int columns = 1;
    bool scrolls = false;
    // fitRows is how many rows fit under an empty form's height (at least 1), and fitColumns how
    // many columns fit the width. Example with a 1000-pixel-high area and 30 choices: heightFor(0)
    // = 71, so fitRows = 929 / 62 = 14 and three columns are needed. If the capped number of
    // columns still leaves too many rows, the buttons scroll.
    if (area.isValid() && heightFor(count) > area.height()) {
        const int fitRows = qMax(1, (area.height() - heightFor(0)) / step);
        const int fitColumns = qMax(1, (area.width() - 2 * left + kButtonGap) / columnStep);
        columns = qMin((count + fitRows - 1) / fitRows, fitColumns);
        scrolls = heightFor((count + columns - 1) / columns) > area.height();
    }
    // rows is count divided by columns, rounded up; buttons fill each column from top to bottom
    // before the next.
    const int rows = (count + columns - 1) / columns;

    QWidget *holder = this;
    int holderTop = 0;
    // While scrolling, the buttons live in the scroll area's content widget. Its coordinates start
    // under the title, so holderTop is taken off their y.
    if (scrolls) {
        // The scroll area is made once and kept for later builds.
        if (!m_scroll) {
            m_scroll = new QScrollArea(this);
            m_scroll->setObjectName(QStringLiteral("scr_Select"));
            m_scroll->setFrameShape(QFrame::NoFrame);
            m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            auto *content = new QWidget;
            content->setObjectName(QStringLiteral("pic_Select"));
            content->setAutoFillBackground(false);
            m_scroll->setWidget(content);
            m_scroll->viewport()->setAutoFillBackground(false);
        }
        holder = m_scroll->widget();
        holderTop = titleHeight;
    }
    for (int i = 0; i < count; ++i) {
        forms::PushButton *button = built[i];
        // setParent hides a widget, which is why show follows. Reparenting happens in either
        // direction when a rebuild switches between scrolling and not.
        if (button->parentWidget() != holder)
            button->setParent(holder);
        // i / rows is the column and i % rows the row. For example, with rows = 10, button 13 goes
        // to column 1, row 3.
        button->move(left + (i / rows) * columnStep, top - holderTop + (i % rows) * step);
        button->show();
    }

    // The width is the buttons plus the left margin on both sides plus the gaps between columns.
    // One column gives 44 + 335 = 379, the design width.
    const int contentWidth = 2 * left + columns * kButtonWidth + (columns - 1) * kButtonGap;
    if (!scrolls) {
        // The form never becomes narrower than its design width.
        resize(qMax(kDesignSize.width(), contentWidth), heightFor(rows));
    } else {
        // When scrolling, the form takes the whole area's height plus room for the vertical bar.
        // The content is as tall as all its rows below the title, and the scroll area fills the
        // form under the title, inside the one-pixel border.
        const int bar = m_scroll->verticalScrollBar()->sizeHint().width();
        resize(contentWidth + bar, area.height());
        m_scroll->widget()->resize(contentWidth, heightFor(rows) - holderTop);
        m_scroll->setGeometry(0, titleHeight, width() - 1, height() - titleHeight - 1);
        m_scroll->show();
    }
    // The title strip and caption follow the new width; Form_Load then refits the border.
    img_Title->resize(width(), img_Title->height());
    lbl_Title->resize(width() - 24, lbl_Title->height());
}

void ButtonMenu::Form_Load()
{
    // BuildChoices may resize the form, so FitBorder must come after it for the border to cover
    // the final size.
    ApplyFormStyle(this);
    BuildChoices();
    FitBorder();
    ApplyAlpha();
}

void ButtonMenu::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        // The key code is cleared and the form unloads without any click, so ButtonClick does not
        // run.
        keyCode = 0;
        Unload();
    }
}

} // namespace vlt
