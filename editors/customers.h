#pragma once
// The customer list, the main window's third page: every customer of
// tbl_Clients in kvl_Customers, searched over nine fields (SetFilter, from the
// main window's search), added, edited in frm_EditorCustomer and deleted.
// Other forms that change customers requery the list by its name,
// frm_Customers.kvl_Customers (or call Requery).

#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"

class QLabel;

namespace vlt {

class kv_List;

class frm_Customers : public forms::Form, public CustomersPage
{
    Q_OBJECT
public:
    frm_Customers();

    kv_List *kvl_Customers;
    // Shows while a search filter is in force.
    QLabel *pic_Search;
    forms::PushButton *btn_AddNew;
    forms::PushButton *btn_Edit;
    forms::PushButton *btn_Delete;
    forms::PushButton *btn_RemoveFilter;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;

    forms::Form &PageForm() override { return *this; }
    // Lists the customers that hold the words of the text in one of the nine
    // search fields (all words in one field first, else any word in any);
    // a blank text lists everyone. A search that finds nobody says so and
    // lists everyone again.
    void SetFilter(const QString &vSearchString) override;
    // Reads the customers again with the filter in force.
    void Requery();
    // Opens the customer editor on that customer, 0 on a new one; whatever
    // the editor showed before is dropped unsaved.
    void ShowCustomerID(int vCustomerID);

    void EditClick();
    void DeleteClick();

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;

private:
    // The key of the list's current row, or 0 when no row is current and selected.
    int CurrentRow() const;
};

} // namespace vlt
