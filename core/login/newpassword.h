#pragma once
// The new-password dialog: an administrator who still has the first
// password, which anyone may know, is asked for one of their own: the new
// password twice, under the rules the users editor applies. "Save" stores its
// hash; "Later" (or Esc, or the window manager's close) changes nothing, and
// the next login or settings save asks again.
//
//   frm_NewPassword::UserID = id;
//   forms::Get<frm_NewPassword>().ShowModal(owner);
//   if (frm_NewPassword::Result == 6) ...   // stored

#include "core/ui/buttonmenu.h"

#include <QString>

namespace vlt {

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

class frm_NewPassword : public PopupForm
{
    Q_OBJECT
public:
    // The account asked for; its login is named in the message.
    static inline int UserID = 0;
    // 6 after the new password was stored, 2 otherwise.
    static inline int Result = 2;

    // The longest password the users editor takes.
    static constexpr int kMaxLength = 20;

    forms::Label *lbl_Message;
    forms::Label *lbl_New;
    forms::Label *lbl_Repeat;
    forms::TextBox *tbx_New;
    forms::TextBox *tbx_Repeat;
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;

    frm_NewPassword();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;

private:
    void Save();
};

// Asks the administrator with that key for a new password, modal over owner;
// true when one was stored.
bool AskNewPassword(int userID, QWidget *owner);
// Asks each administrator who still has the first password, one after the
// other, while user management is on.
void AskFirstPasswords(QWidget *owner);

} // namespace vlt
