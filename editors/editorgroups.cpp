/*
 * Edits the rows of tbl_Groups on the RecordEditor pattern. The constructor places a name box and
 * a comments box beside the inherited list. The overrides give the base class its list query and
 * column, the check run before a save, the field that takes focus first, and the title and text of
 * the delete question. The list is keyed on GroupID, and typing in it searches on GroupName.
 */
#include "editors/editorgroups.h"
#include "editors/editorstyle.h"

#include "controls/list/kvlist.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "platform/forms/textbox.h"

namespace vlt {

frm_EditorGroups::frm_EditorGroups()
    : RecordEditor(QStringLiteral("frm_EditorGroups"), QStringLiteral("KUNDENGRUPPEN"), QStringLiteral("tbl_Groups"),
                   QStringLiteral("GroupID"), QStringLiteral("kvl_Groups"), kReadWhat)
{
    kvl_Groups = List;
    AddCaption(0, QStringLiteral("Gruppenname"), QRect(306, 40, 320, 18));
    tbx_GroupName = AddTextBox("tbx_GroupName", QStringLiteral("GroupName"), 50, QRect(306, 60, 320, 26));
    AddCaption(1, QStringLiteral("Bemerkungen"), QRect(306, 96, 320, 18));
    tbx_Comments = AddTextBox("tbx_Comments", QStringLiteral("Comments"), 255, QRect(306, 116, 320, 190), true);
    WatchInput(tbx_GroupName);
    WatchInput(tbx_Comments);
    setTabOrder(tbx_GroupName, tbx_Comments);
}

void frm_EditorGroups::ConfigureList()
{
    // Redraw stays off while the query and columns are reset, so the list is drawn once, by the
    // Refresh at the end.
    kvl_Groups->SetAutoRedraw(false);
    kvl_Groups->SetInitSQLOrder(QString());
    kvl_Groups->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Groups"));
    kvl_Groups->SetIDField(QStringLiteral("GroupID"));
    kvl_Groups->SetKeybSearchField(QStringLiteral("GroupName"));
    kvl_Groups->SetRowHeight(20);
    kvl_Groups->Columns.Clear();
    // The column key "GroupName" and text 203 are the same pair that Form_LanguageChanged passes
    // to ShowColumnHeaders, so a language change gives the same heading in the new language.
    kvl_Groups->Columns.Add(QStringLiteral("GroupName"), GetText(203), QStringLiteral("GroupName"), 0,
                            QStringLiteral("GroupName @"), QString(), 300, 0);
    kvl_Groups->SetAutoRedraw(true);
    kvl_Groups->Refresh();
}

void frm_EditorGroups::Form_LanguageChanged()
{
    RecordEditor::Form_LanguageChanged();
    ShowColumnHeaders(kvl_Groups, {{"GroupName", 203}});
}

bool frm_EditorGroups::CheckInput()
{
    // Only the name is required, and a name of spaces alone counts as empty: "   " trims to "" and
    // fails.
    if (!tbx_GroupName->Text().trimmed().isEmpty())
        return true;
    // The user is told, focus goes back to the name box, and false is returned.
    ShowInfoDialog(GetText(47), GetText(202), this);
    tbx_GroupName->setFocus();
    return false;
}

QWidget *frm_EditorGroups::FirstInput() const
{
    return tbx_GroupName;
}

QString frm_EditorGroups::DeleteTitle() const
{
    return GetText(200);
}

QString frm_EditorGroups::DeleteMessage(int id) const
{
    // The name is read from the list's row for this key and passed through EchoText before it is
    // put into text 201.
    return GetText(201, EchoText(kvl_Groups->ReadFieldValue(Variant(id), QStringLiteral("GroupName")).toText()));
}

} // namespace vlt
