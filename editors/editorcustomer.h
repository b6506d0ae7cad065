#pragma once
// The customer editor: one row of tbl_Clients in inputs bound by their tags
// (editors/recordeditor.h), with the customer's ticked guest-information
// texts of tbl_ClientsPrefs. The customer page opens it (ShowCustomerID),
// modeless over the main window; OK checks the required fields, saves the row
// and its ticks in one transaction, closes and requeries the customer list.

#include "editors/recordeditor.h"

#include <array>

namespace vlt {

class kv_Combo;

namespace forms {
class CheckBox;
}

class frm_EditorCustomer : public EditorForm
{
    Q_OBJECT
public:
    // The texts that name what it reads: the customer; for a new one what
    // its fields start from.
    static constexpr int kReadWhat = 1713;
    static constexpr int kNewReadWhat = 1753;
    // The customer to show when the form loads; 0 for a new one. Kept over
    // an unload, as the customer page sets it before the load.
    static inline int ID = 0;
    // Reset whenever the editor unloads.
    static inline bool UserEditOn = false;

    frm_EditorCustomer();

    kv_Combo *drp_Salutation;
    kv_Combo *drp_Groups;
    forms::TextBox *tbx_LastName;
    forms::TextBox *tbx_FirstName;
    forms::TextBox *tbx_Firm;
    forms::TextBox *tbx_Address;
    forms::TextBox *tbx_ZIP;
    forms::TextBox *tbx_City;
    forms::TextBox *tbx_Phone;
    forms::TextBox *tbx_Mobile;
    forms::TextBox *tbx_Fax;
    forms::TextBox *tbx_Email;
    forms::TextBox *tbx_Country;
    forms::TextBox *tbx_Comments;
    forms::TextBox *tbx_ClientNo;
    // The guest-information ticks 1 to 8 by PrefID; element 0 is unused.
    std::array<forms::CheckBox *, 9> lbl_Prefs{};
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;

    // Ticks, captions and shows the guest-information boxes for customer vID:
    // a text that is empty hides its box (the tick stays and is saved).
    // The guest-information boxes: their texts, and with ticks the customer's
    // ticks. When they could not be read the boxes stay as they were and the
    // user is told (OpeningReads).
    void ShowPrefs(int vID, bool ticks = true);
    // The checks in order (salutation, last name, phone or mobile), the first
    // failing one told and its input focused; then the save, the close and the
    // list's requery. A failed save keeps the editor open with the input.
    void OKClick();

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;
    void ShowTitle();
    void ShowDetails(int id) override;
    void SaveDetails(int id) override;
    int SaveErrorTitle() const override { return 88; }
    void Saved() override;
    // A customer deleted elsewhere closes the editor: nothing is left to edit.
    void ReloadRecord(const RecordConflict &conflict) override;
    void EditorUnload() override;
};

} // namespace vlt
