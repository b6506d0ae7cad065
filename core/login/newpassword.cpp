/*
 * Asks one account for a password of its own. The static UserID must be set before the dialog is
 * shown, which AskNewPassword does. Form_Load fills the captions from the texts, looks up the
 * account's login and stacks the fields below the wrapped message. Save checks both entries with
 * CheckNewPassword, stores the password with SetPassword and only then sets Result to 6.
 * AskFirstPasswords shows one modal dialog for each administrator who still has the first
 * password, but only while user management is on.
 */
#include "core/login/newpassword.h"

#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/login/loginstyle.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QFontMetrics>

namespace vlt {

namespace {

constexpr int kWidth = 400;
constexpr int kTitleHeight = 30;
constexpr int kMargin = 20;
constexpr int kFieldWidth = kWidth - 2 * kMargin;
constexpr int kFieldHeight = 24;
constexpr int kLabelHeight = 18;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;

// The login of the account, "" when it can't be read.
QString LoginOf(int userID)
{
    try {
        // userID is formatted by QString::number, so only digits and a sign enter the query.
        auto rs = OpenRecordset(QStringLiteral("SELECT Login FROM tbl_Users WHERE UserID=") + QString::number(userID));
        return rs->EOF_() ? QString() : rs->Field(QStringLiteral("Login")).toText();
    } catch (const std::exception &) {
        return QString();
    }
}

} // namespace

frm_NewPassword::frm_NewPassword()
    : PopupForm(QStringLiteral("frm_NewPassword"), QStringLiteral("Erstes Passwort"), QSize(kWidth, 260),
                kTitleHeight)
{
    // A provisional place: Form_Load sets the real height once the text is known.
    lbl_Message = LoginLabel(this, "lbl_Message", QString(), QRect(kMargin, kTitleHeight + 12, kFieldWidth, 60));
    lbl_Message->setWordWrap(true);
    lbl_Message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // These controls get their places in Form_Load.
    lbl_New = LoginLabel(this, "lbl_New", QStringLiteral("Neues Passwort"), QRect());
    tbx_New = LoginPasswordBox(this, "tbx_New", QRect());
    lbl_Repeat = LoginLabel(this, "lbl_Repeat", QStringLiteral("Neues Passwort wiederholen"), QRect());
    tbx_Repeat = LoginPasswordBox(this, "tbx_Repeat", QRect());
    for (forms::TextBox *box : {tbx_New, tbx_Repeat})
        box->SetMaxLength(kMaxLength);
    btn_OK = LoginButton(this, "btn_OK", QStringLiteral("Speichern"), QRect());
    btn_Cancel = LoginButton(this, "btn_Cancel", QStringLiteral("Sp\u00e4ter"), QRect());
    connect(btn_OK, &forms::PushButton::Click, this, [this] { Save(); });
    // "Later" only unloads, so Result stays 2.
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] { Unload(); });
    // Enter in the repetition saves; in the first box it goes on.
    connect(tbx_New, &forms::TextBox::KeyDown, this, [this](int keyCode, int) {
        if (keyCode == KeyReturn)
            tbx_Repeat->setFocus();
    });
    connect(tbx_Repeat, &forms::TextBox::KeyDown, this, [this](int keyCode, int) {
        if (keyCode == KeyReturn)
            Save();
    });
    setTabOrder(tbx_New, tbx_Repeat);
    setTabOrder(tbx_Repeat, btn_OK);
    setTabOrder(btn_OK, btn_Cancel);
}

void frm_NewPassword::Form_Load()
{
    ApplyFormStyle(this);
    Result = 2;
    lbl_Title->SetCaption(GetText(1214).toUpper());
    lbl_Message->SetCaption(GetText(1215, LoginOf(UserID)));
    lbl_New->SetCaption(GetText(1266));
    lbl_Repeat->SetCaption(GetText(1267));
    btn_OK->SetCaption(GetText(1268));
    btn_Cancel->SetCaption(GetText(1269));

    // The message takes the lines it needs; the fields follow it.
    const int messageHeight = QFontMetrics(lbl_Message->font())
                                  .boundingRect(QRect(0, 0, kFieldWidth, 2000), Qt::TextWordWrap,
                                                lbl_Message->Caption())
                                  .height()
                              + 4;
    int top = kTitleHeight + 12;
    lbl_Message->setGeometry(kMargin, top, kFieldWidth, messageHeight);
    top += messageHeight + 12;
    lbl_New->setGeometry(kMargin, top, kFieldWidth, kLabelHeight);
    tbx_New->setGeometry(kMargin, top + kLabelHeight + 2, kFieldWidth, kFieldHeight);
    // Each field block takes 18 + 2 + 24 plus a gap. With a 49-pixel message, the buttons sit at
    // 221 and the dialog is 265 high, which replaces the 260 given in the constructor.
    top += kLabelHeight + 2 + kFieldHeight + 10;
    lbl_Repeat->setGeometry(kMargin, top, kFieldWidth, kLabelHeight);
    tbx_Repeat->setGeometry(kMargin, top + kLabelHeight + 2, kFieldWidth, kFieldHeight);
    top += kLabelHeight + 2 + kFieldHeight + 20;
    const int cancelLeft = kWidth - kMargin - kButtonWidth;
    btn_Cancel->setGeometry(cancelLeft, top, kButtonWidth, kButtonHeight);
    btn_OK->setGeometry(cancelLeft - kButtonGap - kButtonWidth, top, kButtonWidth, kButtonHeight);
    setFixedSize(kWidth, top + kButtonHeight + 16);
    FitBorder();
    // The boxes are cleared at each load, so earlier input is not kept.
    tbx_New->SetText(QString());
    tbx_Repeat->SetText(QString());
    ApplyAlpha();
    tbx_New->setFocus();
}

void frm_NewPassword::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        // Setting keyCode to 0 consumes Esc. Result stays 2, as with "Later".
        keyCode = 0;
        Unload();
    }
}

void frm_NewPassword::Save()
{
    const QString password = tbx_New->Text();
    // 0 means the password is accepted; any other value is the number of the refusal text. The
    // repetition is always cleared. Refusal 1270 puts the focus on the repetition, every other
    // refusal on the first box.
    if (const int refusal = CheckNewPassword(password, tbx_Repeat->Text())) {
        ShowInfoDialog(GetText(1272), GetText(refusal), this);
        tbx_Repeat->SetText(QString());
        (refusal == 1270 ? tbx_Repeat : tbx_New)->setFocus();
        return;
    }
    try {
        SetPassword(UserID, password);
    } catch (const std::exception &e) {
        // On failure the dialog stays open with Result 2, and the user may try again.
        ShowErrorDialog(GetText(FailedChangeTitle(e, 30)), DescribeError(e), this);
        return;
    }
    Result = 6;
    Unload();
}

bool AskNewPassword(int userID, QWidget *owner)
{
    frm_NewPassword::UserID = userID;
    // ShowModal returns after the dialog is unloaded, so Result holds the outcome.
    forms::Get<frm_NewPassword>().ShowModal(owner);
    return frm_NewPassword::Result == 6;
}

void AskFirstPasswords(QWidget *owner)
{
    if (!G().UseUserManagement)
        return;
    for (const int userID : AdministratorsWithFirstPassword())
        AskNewPassword(userID, owner);
}

} // namespace vlt
