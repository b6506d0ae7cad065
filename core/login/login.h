#pragma once
// The login dialog: the user drop-down drp_User (the rows of tbl_Users by
// Login, its value the UserID), the masked password box and the buttons.
// A caller sets OKOnly and Title, then shows it; Result is 6 after a login,
// 2 otherwise. A correct login makes the user the current one, offers the
// settings button to administrators only and frees the main window
// (frm_LockBack::LoginOkay); Cancel ends the program (LoginCancel).
//
// In the OK-only mode (the lock) nothing but a correct login removes the
// dialog: Esc and the window manager's close are refused.

#include "core/ui/buttonmenu.h"

#include <QString>

class QCloseEvent;

namespace vlt {

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

class kv_Combo;

class frm_Login : public PopupForm
{
    Q_OBJECT
public:
    // Without a cancel button; the OK button takes its place.
    static inline bool OKOnly = false;
    // Shown upper-cased in the title bar.
    static inline QString Title;
    // 2 from the load and after cancel, 6 after a successful login.
    static inline int Result = 2;

    forms::Label *lbl_User;
    forms::Label *lbl_Password;
    kv_Combo *drp_User;
    forms::TextBox *tbx_Password;
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;

    frm_Login();

    // The UserID chosen in drp_User; 0 when none is.
    int ChosenUserID() const;

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
    void closeEvent(QCloseEvent *event) override;
    // The login can't be minimised: it would leave the backdrop alone.
    void changeEvent(QEvent *event) override;

private:
    void OK();
    void Cancel();
};

} // namespace vlt
