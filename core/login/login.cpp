/*
 * Builds and runs the login dialog. The constructor places the user drop-down, the password box
 * and the buttons at positions chained from the constants. Form_Load resets Result and applies
 * Title and OKOnly, so both statics must be set before the dialog is shown. OK checks the wait
 * left for the chosen user, then the credentials. It records each wrong password with
 * LoginThrottle and, on success, makes the user current. It then unloads and hands over to
 * frm_LockBack. Cancel, and in the normal mode also Esc and the window manager's close, end in
 * LoginCancel.
 */
#include "core/login/login.h"

#include "controls/list/kvcombo.h"
#include "core/lib/accounts.h"
#include "core/lib/conversions.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/login/lockback.h"
#include "core/login/loginstyle.h"
#include "core/login/newpassword.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/mainwindow.h"
#include "core/ui/shadow.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/clock.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QCloseEvent>

namespace vlt {

namespace {

constexpr int kWidth = 360;
constexpr int kTitleHeight = 30;
constexpr int kMargin = 20;
constexpr int kFieldWidth = kWidth - 2 * kMargin;
constexpr int kFieldHeight = 24;
constexpr int kLabelHeight = 18;
// The layout adds up: the user label at 44, the user box at 64, the password label at 100, the
// password box at 120, the buttons at 164 and a height of 208. Each field is 320 wide.
constexpr int kUserLabelTop = kTitleHeight + 14;
constexpr int kUserTop = kUserLabelTop + kLabelHeight + 2;
constexpr int kPasswordLabelTop = kUserTop + kFieldHeight + 12;
constexpr int kPasswordTop = kPasswordLabelTop + kLabelHeight + 2;
constexpr int kButtonTop = kPasswordTop + kFieldHeight + 20;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 10;
constexpr int kHeight = kButtonTop + kButtonHeight + 16;

forms::Label *FieldLabel(QWidget *parent, const char *name, const QString &caption, int top)
{
    return LoginLabel(parent, name, caption, QRect(kMargin, top, kFieldWidth, kLabelHeight));
}

forms::PushButton *Button(QWidget *parent, const char *name, const QString &caption, int left)
{
    return LoginButton(parent, name, caption, QRect(left, kButtonTop, kButtonWidth, kButtonHeight));
}

} // namespace

frm_Login::frm_Login()
    : PopupForm(QStringLiteral("frm_Login"), QStringLiteral("Anmeldung"), QSize(kWidth, kHeight), kTitleHeight)
{
    lbl_User = FieldLabel(this, "lbl_User", QStringLiteral("Benutzername"), kUserLabelTop);
    lbl_Password = FieldLabel(this, "lbl_Password", QStringLiteral("Passwort"), kPasswordLabelTop);

    drp_User = new kv_Combo(this);
    drp_User->setObjectName(QStringLiteral("drp_User"));
    drp_User->setGeometry(kMargin, kUserTop, kFieldWidth, kFieldHeight);
    drp_User->SetBorderStyle(0);
    drp_User->SetBackColor(forms::kColorAccent);
    drp_User->SetForeColor(forms::kColorBackground);
    drp_User->SetFont(forms::MakeFont(QStringLiteral("Tahoma"), 10));
    drp_User->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Users"));
    drp_User->SetBoundID(QStringLiteral("UserID"));
    drp_User->SetBoundText(QStringLiteral("Login"));
    drp_User->SetSQLOrder(QStringLiteral("Login"));
    drp_User->SetDropDownHeight(160);
    drp_User->SetRowHeight(20);

    tbx_Password = LoginPasswordBox(this, "tbx_Password", QRect(kMargin, kPasswordTop, kFieldWidth, kFieldHeight));

    // Places Cancel at 360 - 20 - 104 = 236 and OK to its left at 236 - 10 - 104 = 122.
    const int cancelLeft = kWidth - kMargin - kButtonWidth;
    btn_Cancel = Button(this, "btn_Cancel", QStringLiteral("Abbrechen"), cancelLeft);
    btn_OK = Button(this, "btn_OK", QStringLiteral("Anmelden"), cancelLeft - kButtonGap - kButtonWidth);
    connect(btn_OK, &forms::PushButton::Click, this, [this] { OK(); });
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] { Cancel(); });
    // Enter in the password box logs in.
    connect(tbx_Password, &forms::TextBox::KeyDown, this, [this](int keyCode, int) {
        // Only Return acts; every other key goes to the box as usual.
        if (keyCode == KeyReturn)
            OK();
    });

    // Removes the window manager's minimise, maximise and close buttons.
    PinLockWindow(this);
    setTabOrder(drp_User, tbx_Password);
    setTabOrder(tbx_Password, btn_OK);
    setTabOrder(btn_OK, btn_Cancel);

    // The user box takes the focus once the dialog has faded in.
    connect(ucShadow1, &ucShadow::FadedIn, this, [this] { drp_User->setFocus(); });
    // Called after all controls are placed, at the dialog's final size.
    FitBorder();
}

int frm_Login::ChosenUserID() const
{
    return int(ToLong(drp_User->ID()));
}

void frm_Login::Form_Load()
{
    ApplyFormStyle(this);
    // Reset at each load, so a 6 from an earlier login never lingers.
    Result = 2;
    lbl_Title->SetCaption(Title.toUpper());
    setWindowTitle(ProperCase(Title));
    if (OKOnly) {
        // OK takes Cancel's place at the right edge.
        btn_OK->move(btn_Cancel->x(), btn_OK->y());
        btn_Cancel->hide();
    }
    ApplyAlpha();
}

void frm_Login::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        // The lock's login has nothing to go back to: Esc does nothing there.
        keyCode = 0;
        if (!OKOnly)
            Cancel();
    }
}

void frm_Login::closeEvent(QCloseEvent *event)
{
    if (G().AppClosing) {
        PopupForm::closeEvent(event);
        return;
    }
    // Closed by the window manager: as Esc, so a locked program stays locked.
    event->ignore();
    if (!OKOnly)
        Cancel();
}

void frm_Login::changeEvent(QEvent *event)
{
    PopupForm::changeEvent(event);
    // The return value is not needed: the restore is scheduled by RestoreIfMinimised itself.
    RestoreIfMinimised(this, event);
}

void frm_Login::OK()
{
    LoginUser user;
    const int userID = ChosenUserID();
    // Each failed try makes the next one of that user wait longer.
    if (const quint32 wait = LoginThrottle::WaitLeft(userID, forms::Clock::TickCount())) {
        // (wait + 999) / 1000 rounds the milliseconds up to whole seconds: 1 ms gives 1, 1000
        // gives 1, and 1001 gives 2.
        ShowInfoDialog(GetText(142), GetText(1213, QString::number((wait + 999) / 1000)), this);
        tbx_Password->setFocus();
        return;
    }
    switch (CheckLogin(userID, tbx_Password->Text(), &user)) {
    // An unknown user shows no message and adds no failure; the focus returns to the drop-down.
    case LoginResult::NoSuchUser:
        drp_User->setFocus();
        return;
    case LoginResult::WrongPassword:
        // Only a wrong password counts towards the throttle's wait.
        LoginThrottle::Failed(userID, forms::Clock::TickCount());
        ShowInfoDialog(GetText(142), GetText(143), this);
        tbx_Password->setFocus();
        return;
    case LoginResult::Accepted:
        break;
    }
    LoginThrottle::Succeeded(userID);
    // The current user is set before the password question and the settings button, which both
    // depend on the account.
    SetCurrentUser(user);
    // An administrator who still has the first password is asked for one of
    // their own; "Later" asks again at the next login.
    if (IsAdministrator(user.userType) && HasFirstPassword(user.userID))
        AskNewPassword(user.userID, this);
    if (frm_Main *main = forms::Loaded<frm_Main>())
        main->btn_Settings->setVisible(IsAdministrator(user.userType));
    // Result is set before Unload, so the caller reads 6. The lock is removed only after the
    // dialog is gone.
    Result = 6;
    Unload();
    frm_LockBack::LoginOkay();
}

void frm_Login::Cancel()
{
    // Result is 2 before the backdrop goes and the program ends.
    Result = 2;
    Unload();
    frm_LockBack::LoginCancel();
}

} // namespace vlt
