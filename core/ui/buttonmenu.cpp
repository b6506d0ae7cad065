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
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(forms::OleColor(forms::kColorAccent));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

} // namespace

PopupForm::PopupForm(const QString &name, const QString &designTitle, QSize designSize, int titleHeight)
    : Form(Border::None)
{
    setObjectName(name);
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

    MyBorder = new BorderShape(this);
    FitBorder();
}

void PopupForm::FitBorder()
{
    MyBorder->setGeometry(0, 0, width(), height());
    MyBorder->raise();
}

void PopupForm::ApplyAlpha()
{
    SetFormAlpha(this, qBound(0, G().WindowAlpha, 255));
}

ButtonMenu::ButtonMenu(const QString &name, const QString &designTitle)
    : PopupForm(name, designTitle, kDesignSize, kTitleHeight)
{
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
    for (int i = 1; i < btn_Select.size(); ++i)
        if (btn_Select[i]->Tag().isEmpty())
            return i;

    // A new member takes the template's look, size and sounds.
    const forms::PushButton *from = btn_Select[0];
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
    connect(button, &forms::PushButton::Click, this, [this, index] { ButtonClick(index); });
    btn_Select.append(button);
    return index;
}

int ButtonMenu::MenuHeightTwips(int y, int titleHeight)
{
    return 15 * (y + 6) + titleHeight;
}

int ButtonMenu::TwipsToPixels(int twips)
{
    return (twips + 7) / 15;
}

void ButtonMenu::BuildButtons(const QList<Choice> &choices)
{
    const int x = btn_Select[0]->x();
    int y = img_Title->height() + 5;
    for (const Choice &choice : choices) {
        forms::PushButton *button = btn_Select[SelectButton()];
        button->SetTag(choice.key);
        button->move(x, y);
        button->SetCaption(choice.caption);
        StyleSelectButton(button);
        // The caption keeps clear of the accent mark at the face's left and
        // stays on one line: a long one takes a smaller font.
        button->SetMarginText(QStringLiteral("22;6;22;11"));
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
        button->SetCaptionFont(font);
        button->SetCaptionFontHover(font);
        button->SetCaptionFontDown(font);
        button->show();
        y += button->height() + kButtonGap;
    }
    if (!choices.isEmpty())
        resize(width(), TwipsToPixels(MenuHeightTwips(y, img_Title->height())));
}

void ButtonMenu::Form_Load()
{
    ApplyFormStyle(this);
    BuildChoices();
    FitBorder();
    ApplyAlpha();
}

void ButtonMenu::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

} // namespace vlt
