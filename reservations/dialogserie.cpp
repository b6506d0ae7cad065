/*
 * Asks the modal series question and records the answer in the static Result. The constructor
 * builds a symbol, a word-wrapped message and three buttons, and wires each click to Answer with
 * 1, 2 or 0. Form_Load sets the captions from Title and Message, sizes the message to its text,
 * stacks the buttons under it and fixes the form's height to match. Answer and Esc set m_answered
 * before unloading. This lets Form_Unload tell a chosen answer from a window closed any other way,
 * which it turns into 0.
 */
#include "reservations/dialogserie.h"
#include "platform/codes/palette.h"

#include "core/lib/texts.h"
#include "core/ui/formstyle.h"
#include "core/ui/helpers_ui.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include <QLabel>

namespace vlt {

namespace {

constexpr int kWidth = 460;
constexpr int kTitleHeight = 26;
constexpr int kMargin = 18;
constexpr int kSymbolTop = 42;
constexpr int kSymbolSize = 48;
constexpr int kTextLeft = 82;
constexpr int kTextTop = 44;
// 460 - 82 - 18 = 360 pixels: the message runs from the right of the symbol to the right margin.
constexpr int kTextWidth = kWidth - kTextLeft - kMargin;
constexpr int kAnswerHeight = 46;
constexpr int kGap = 10;
constexpr int kCancelWidth = 104;
constexpr int kCancelHeight = 28;
constexpr std::uint32_t kMessageColor = palette::kLightText;

// The answer buttons start at y 0 and are 460 - 2 * 18 = 424 pixels wide; Form_Load moves them
// down once the message's height is known.
forms::PushButton *AnswerButton(QWidget *parent, const char *name)
{
    auto *button = new forms::PushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(kMargin, 0, kWidth - 2 * kMargin, kAnswerHeight);
    button->SetPicture(forms::Pics::Get(QStringLiteral("pic_SerieButton")));
    return button;
}

// The answer buttons' look: large captions, dark on the light face and light
// while the mouse is over them.
void StyleAnswer(forms::PushButton *button, int caption)
{
    button->SetCaption(GetText(caption));
    StyleSelectButton(button);
    button->SetMarginText(QStringLiteral("6;6;6;12"));
    button->SetForeColor(palette::kDarkText);
    button->SetForeColorHover(palette::kDayInkLight);
    button->SetForeColorDown(palette::kDarkText);
}

} // namespace

frm_DialogSerie::frm_DialogSerie()
    : PopupForm(QStringLiteral("frm_DialogSerie"), QString(), QSize(kWidth, 260), kTitleHeight)
{
    pic_Dialog = new QLabel(this);
    pic_Dialog->setObjectName(QStringLiteral("pic_Dialog"));
    pic_Dialog->setPixmap(forms::Pics::Get(QStringLiteral("pic_Ask")));
    pic_Dialog->setAlignment(Qt::AlignCenter);
    pic_Dialog->setGeometry(kMargin, kSymbolTop, kSymbolSize, kSymbolSize);

    lbl_Message = new forms::Label(this);
    lbl_Message->setObjectName(QStringLiteral("lbl_Message"));
    lbl_Message->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    lbl_Message->SetForeColor(kMessageColor);
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    btn_SelectSerie = AnswerButton(this, "btn_SelectSerie");
    btn_SelectElement = AnswerButton(this, "btn_SelectElement");
    btn_Cancel = new forms::PushButton(this, QStringLiteral("Abbrechen"));
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Cancel->setGeometry(kWidth - kMargin - kCancelWidth, 0, kCancelWidth, kCancelHeight);
    setTabOrder(btn_SelectSerie, btn_SelectElement);
    setTabOrder(btn_SelectElement, btn_Cancel);

    connect(btn_SelectSerie, &forms::PushButton::Click, this, [this] { Answer(1); });
    connect(btn_SelectElement, &forms::PushButton::Click, this, [this] { Answer(2); });
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] { Answer(0); });
}

void frm_DialogSerie::Form_Load()
{
    ApplyFormStyle(this);
    forms::BusyCursor::ResetScreenPointer();
    // Result is static and outlives each show, so it is set again here before every question.
    Result = 2;
    StyleAnswer(btn_SelectSerie, 82);
    StyleAnswer(btn_SelectElement, 83);
    lbl_Title->SetCaption(Title.toUpper());
    lbl_Message->SetCaption(Message);

    // The buttons stand under the message, whatever its length.
    const QRect needed = QFontMetrics(lbl_Message->font())
                             .boundingRect(QRect(0, 0, kTextWidth, 4000), Qt::TextWordWrap, Message);
    // The label is at least 20 pixels high; the 2 extra pixels keep the last wrapped line from
    // being cut.
    lbl_Message->setGeometry(kTextLeft, kTextTop, kTextWidth, qMax(20, needed.height() + 2));
    // For a one-line message of 14 pixels, the label is 20 high and its bottom is 63, so the
    // symbol's bottom of 90 wins and top is 106. The buttons then sit at 106 and 162, Cancel at
    // 224, and the form is 268 high.
    const int top = qMax(kSymbolTop + kSymbolSize, lbl_Message->geometry().bottom() + 1) + 16;
    btn_SelectSerie->move(kMargin, top);
    btn_SelectElement->move(kMargin, top + kAnswerHeight + kGap);
    btn_Cancel->move(btn_Cancel->x(), top + 2 * (kAnswerHeight + kGap) + 6);
    setFixedSize(kWidth, btn_Cancel->geometry().bottom() + 1 + 16);
    FitBorder();
    ApplyAlpha();
    // The first focus is on the button that changes nothing.
    btn_Cancel->setFocus();
}

void frm_DialogSerie::Form_Unload()
{
    // No answer button and no Esc: nothing is to happen.
    if (!m_answered)
        Result = 0;
}

void frm_DialogSerie::Form_KeyDown(int &keyCode, int)
{
    // Only Esc has a meaning here; no key answers for the series or the
    // occurrence. Return is kept from the focused answer button too, which
    // would take it as a press: a Return out of habit would change the
    // whole series.
    if (keyCode == KeyEscape) {
        // Setting keyCode to 0 swallows Esc before answering with 0.
        keyCode = 0;
        Answer(0);
    } else if (keyCode == KeyReturn) {
        keyCode = 0;
    }
}

void frm_DialogSerie::Answer(int result)
{
    Result = result;
    // m_answered is set before Unload because Form_Unload reads it to keep this Result instead of
    // writing 0.
    m_answered = true;
    Unload();
}

} // namespace vlt
