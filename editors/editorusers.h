#pragma once
// The user editor: the program's users in tbl_Users on the record-editor
// pattern (editors/recordeditor.h). A user's type is the user's right: type 1,
// the administrator, is offered the settings at login, type 2 is not.
//
// The password is never shown: tbx_Password is bound to no column. It stays
// empty for a stored user, and a save stores the hash of what was typed in it
// (core/lib/accounts.h); an empty box keeps the stored password. A new user,
// or one without a stored password, needs one.

#include "editors/recordeditor.h"

namespace vlt {

class kv_Combo;

class frm_EditorUser : public RecordEditor
{
    Q_OBJECT
public:
    // The text that names what it reads: the users.
    static constexpr int kReadWhat = 1720;
    frm_EditorUser();

    kv_List *kvl_Users;
    forms::PushButton *btn_AddUser;
    forms::PushButton *btn_SaveUser;
    forms::PushButton *btn_DeleteUser;

    kv_Combo *drp_Salutation;
    forms::TextBox *tbx_LastName;
    forms::TextBox *tbx_FirstName;
    forms::TextBox *tbx_Address;
    forms::TextBox *tbx_ZIP;
    forms::TextBox *tbx_City;
    forms::TextBox *tbx_Phone;
    forms::TextBox *tbx_Mobile;
    forms::TextBox *tbx_Login;
    forms::TextBox *tbx_Email;
    forms::TextBox *tbx_Password;
    forms::TextBox *tbx_Comments;
    kv_Combo *drp_UserTypeFX;

    // ShowID; an empty record presets the user type 2 and empties the password.
    // False, the editor as it was, when another workstation's lock stopped
    // the read (the user is told).
    bool ShowUserID(int &vUserID);

protected:
    bool CheckInput() override;
    QWidget *FirstInput() const override;
    QString DeleteTitle() const override;
    QString DeleteMessage(int id) const override;
    void ConfigureList() override;
    void Form_LanguageChanged() override;
    void ShowDetails(int id) override;
    void SaveDetails(int id) override;
    void Form_Load() override;

private:
    // Whether the row on show holds a password that an empty box keeps.
    bool m_hasStoredPassword = false;
};

} // namespace vlt
