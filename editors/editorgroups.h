#pragma once
// The customer-group editor: the groups of tbl_Groups on the record-editor
// pattern (editors/recordeditor.h). Customers are filed under a group by
// tbl_Clients.GroupFX; deleting a group leaves them as they are.

#include "editors/recordeditor.h"

namespace vlt {

class frm_EditorGroups : public RecordEditor
{
    Q_OBJECT
public:
    // The text that names what it reads: the customer groups.
    static constexpr int kReadWhat = 1719;
    frm_EditorGroups();

    kv_List *kvl_Groups;
    forms::TextBox *tbx_GroupName;
    forms::TextBox *tbx_Comments;

protected:
    bool CheckInput() override;
    QWidget *FirstInput() const override;
    QString DeleteTitle() const override;
    QString DeleteMessage(int id) const override;
    void ConfigureList() override;
    void Form_LanguageChanged() override;
};

} // namespace vlt
