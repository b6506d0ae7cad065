#pragma once
// The record editors' common pattern.
//
// EditorForm is the window every master-data editor is: a borderless frame
// in the program's colours whose title strip drags it, modeless and owned by
// the main window, with the first-run link at its unload. It also holds the
// routines of a form whose inputs are bound to one row by their tags
// (core/ui/binder.h): ShowID fills them, SaveRecord writes them back with the
// bookkeeping in one transaction, lbl_MutDate and lbl_MutUser show who saved
// the row last and when.
//
// RecordEditor adds the list pattern of the groups and users editors: the list
// of all rows on the left (clicking a row shows it), the bound inputs on the
// right, and below them the button row whose visibility is the editing state:
//
//   state                      CurrentID   btn_Add   btn_Save   btn_Delete
//   empty (load, add, save,    0           shown     hidden     hidden
//     delete, a missing row)
//   showing a saved row        its key     shown     hidden     shown
//   edited (a bound text box   unchanged   hidden    shown      unchanged
//     changed)
//
// btn_Cancel and the four move buttons are always shown. The move buttons hand
// keys to the list, which moves its cursor and reports the row it reached.
//
// The first-run chain: while G().HideWizard is false, an editor that unloads
// (by any way) runs its own unload duties (EditorUnload), then hides, lets
// pending events run and calls the link set for its form name, which shows
// the next editor; the unload then completes. Whoever builds the next editor
// sets the link, so an editor never needs to know what follows it:
//
//   SetFirstRunLink("frm_EditorGroups", [] {
//       forms::Get<frm_EditorVenues>().ShowModeless(forms::MainWindow());
//   });
//
// With HideWizard true, or without a link, the unload does nothing more.

#include "core/lib/recordbinding.h"
#include "core/ui/buttonmenu.h"

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>
#include <map>

namespace vlt {

class kv_List;

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

// Shows the next editor of the first-run chain. It runs inside the unloading
// editor's unload, after that editor has hidden itself.
using FirstRunLink = std::function<void()>;
// Sets the link run when the form of that name (its objectName, such as
// "frm_EditorGroups") unloads while HideWizard is false; an empty link removes
// it. Returns the link set before.
FirstRunLink SetFirstRunLink(const QString &formName, FirstRunLink link);

// While one lives, no first-run link runs: the lock closes the editors
// without leading on to the next one. The shutdown (G().AppClosing) runs
// none either.
class PauseFirstRunLinks
{
public:
    PauseFirstRunLinks();
    ~PauseFirstRunLinks();
    PauseFirstRunLinks(const PauseFirstRunLinks &) = delete;
    PauseFirstRunLinks &operator=(const PauseFirstRunLinks &) = delete;
};

// Whether the current user may save or delete in the editors (see
// MayChangeSettings); when not, says so over owner, whose input stays.
bool SettingsRightsOrSay(QWidget *owner);

class EditorForm : public PopupForm
{
    Q_OBJECT
public:
    // The bookkeeping of the row on show: text 86 and MutDate as a long date,
    // text 87 and MutUser; both empty for an empty record.
    forms::Label *lbl_MutDate;
    forms::Label *lbl_MutUser;

    // The key of the record on show; 0 for a new record not yet saved.
    int CurrentID() const { return m_currentID; }

    // Shows the row whose key is vID in the bound controls and the bookkeeping
    // labels; 0, or a key that has no row, empties them. When the row could
    // not be read (another workstation's lock, a damaged file, a missing
    // table), the editor stays as it was (the row and key it showed) and the
    // user is told why (OpeningReads): false then. False too when a read of
    // the editor's details failed after the row showed (told likewise): the
    // row is shown in part, and the caller closes the editor (CloseUnlessShown).
    bool ShowID(int vID);
    // The number of the text that names what the editor reads.
    int ReadWhat() const { return m_readWhat; }
    // Unloads an editor that never opened (its reads were stopped): without
    // its unload duties or the first-run link, which follow an editor used.
    void Discard();
    // Writes the bound controls into the row of CurrentID (adding it when
    // there is none, with the key NextID), the bookkeeping and the editor's
    // further rows (SaveDetails), all in one transaction, and makes the key
    // written CurrentID. A failure rolls everything back, is reported with
    // SaveErrorTitle() and the database's description, and leaves the input as
    // it was: false then.
    bool SaveRecord();

protected:
    // A frame named name of the design size with a title strip 26 pixels
    // high. The bound row lies in table and is found by keyField; both plain
    // names. An editor without a bound row passes empty names and never calls
    // ShowID or SaveRecord. readWhat: the text that names what it reads
    // ("The customer could not be read."), and newReadWhat, when it has one,
    // what an empty record for a new row reads.
    EditorForm(const QString &name, const QString &designTitle, QSize designSize, const QString &table,
               const QString &keyField, int readWhat, int newReadWhat = 0);

    // Whether ShowID found its row; for the editors' own steps after it.
    bool RowShown() const { return m_rowShown; }
    // After a commit (a save, a delete, a restore) or a reload the user
    // asked for, the editor shows a row again; shown tells whether it could.
    // When that read was stopped or failed (the user has been told), the
    // editor closes, without the first-run link: it never keeps fields for
    // a key it could not read. Returns shown. An editor with a second set of
    // fields saved apart (a venue's objects, the closed days) leaves only
    // that set unread instead (SetFieldsRead), keeping the other's input.
    bool CloseUnlessShown(bool shown);
    // A set of fields read (enabled) or not (emptied without a read and
    // disabled, so nothing unread can be saved from them). The emptying
    // raises the fields' change notifications: the caller sets its buttons
    // after it.
    static void SetFieldsRead(std::initializer_list<QWidget *> fields, bool read);
    // ShowID for a row picked in the editor's list: a row that could not be
    // read leaves the editor, and the list's cursor, on the row it showed;
    // one shown in part closes the editor. Whether the row is shown.
    bool ShowPicked(int vID, kv_List *list);
    // Steps of ShowID and SaveRecord that an editor adds: the customer's
    // guest-information ticks are shown after the row and written with it.
    // An editor that overrides ShowDetails of one derived from RecordEditor
    // calls that one's first.
    virtual void ShowDetails(int id) { Q_UNUSED(id); }
    virtual void SaveDetails(int id) { Q_UNUSED(id); }
    // Runs after a save succeeded, CurrentID being the key written.
    virtual void Saved() {}
    // The title of the error dialog of a failed save: text 30 unless the
    // editor names another.
    virtual int SaveErrorTitle() const { return 30; }
    // Runs writes in one transaction. A failure rolls all of them back and is
    // reported with SaveErrorTitle() and the database's description: false.
    // A row another workstation changed or deleted since it was shown
    // (RecordConflict) writes nothing either: the user is told so and asked
    // whether to reload it (ReloadRecord); the input stays until they choose.
    bool RunSave(const std::function<void()> &writes);
    // Shows the row of the conflict again as it now is (an empty record when
    // it was deleted). The base reloads its own table's row.
    virtual void ReloadRecord(const RecordConflict &conflict);

    // The rows on show, as they were read: a save checks its row against
    // them (OpenShownRow, SaveBoundRow with Shown).
    void RememberShown(const QString &table, const QString &keyField, int id, const db::Recordset &rs);
    // The columns of table that this editor shows and writes: the bound
    // controls' for its own table, unless it writes more.
    virtual QStringList ShownColumns(const QString &table) const;
    void ForgetShown(const QString &table);
    const ShownRow *Shown(const QString &table, int id) const;
    // Inside RunSave: the row to write, checked against the row shown.
    RecordsetPtr OpenShownRow(const QString &table, const QString &keyField, int id) const;
    // The editor's own duties as it unloads; the first-run link follows them.
    virtual void EditorUnload() {}

    // Dressing of the inputs: a caption label of the array "Label" (index as
    // the translation addresses it), a bound text box, a plain label.
    forms::Label *AddCaption(int index, const QString &designText, const QRect &place);
    forms::TextBox *AddTextBox(const char *name, const QString &tag, int maxLength, const QRect &place,
                               bool multiLine = false);
    forms::PushButton *AddButton(const char *name, const QString &designCaption, const QRect &place);
    forms::Label *AddInfoLabel(const char *name, const QRect &place);

    void Form_Unload() final;
    // The bookkeeping labels again in the new language; an editor with texts
    // of its own calls this first.
    void Form_LanguageChanged() override;

    // Shows the bookkeeping of a row: text 86 and the date, text 87 and the
    // user; nothing when shown is false. Kept, so a new language shows it too.
    void ShowChangeStamp(bool shown, const QString &date = QString(), const QString &user = QString());

    int m_currentID = 0;

private:
    bool m_stampShown = false;
    QString m_stampDate;
    QString m_stampUser;
    QString m_table;
    QString m_keyField;
    int m_readWhat;
    int m_newReadWhat;
    bool m_discarding = false;
    bool m_rowShown = false;
    bool m_shownInPart = false;
    std::map<std::pair<QString, int>, ShownRow> m_shown;
};

class RecordEditor : public EditorForm
{
    Q_OBJECT
public:
    // The list of all rows in its panel pic_Venues.
    QWidget *pic_Venues;
    kv_List *List;
    forms::PushButton *btn_Add;
    forms::PushButton *btn_Save;
    forms::PushButton *btn_Delete;
    forms::PushButton *btn_Cancel;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;

    // btn_Add hidden and btn_Save shown in its place: the input was edited.
    void CheckForSave();

    // The button reactions, as a click (or the list's Delete key) runs them.
    void AddClick();
    void SaveClick();
    void DeleteClick();
    // Close: the default administrator account is made sure of first (a
    // users editor may have removed the last one), then the editor unloads.
    // Esc unloads without that step.
    void CancelClick();

protected:
    // listName names the list control ("kvl_Groups"); the list shows the rows
    // of "SELECT * FROM <table>" keyed by keyField.
    RecordEditor(const QString &name, const QString &designTitle, const QString &table, const QString &keyField,
                 const QString &listName, int readWhat);

    // The input the save needs, checked before anything is written; false
    // after the editor has told the user what is missing.
    virtual bool CheckInput() = 0;
    // The input that takes the focus on add.
    virtual QWidget *FirstInput() const = 0;
    // The delete question's title and message for the list row with that
    // key; a read that fails raises its failure.
    virtual QString DeleteTitle() const = 0;
    virtual QString DeleteMessage(int id) const = 0;
    // The list's set-up: query, key, search field and columns.
    virtual void ConfigureList() = 0;

    // Makes a bound text box offer the save when its text changes.
    void WatchInput(forms::TextBox *box);
    // The button state once a row was shown or emptied.
    void ShowDetails(int id) override;
    // The list editors go on to an empty record.
    void Saved() override;
    // The list shows the rows as they now are, too.
    void ReloadRecord(const RecordConflict &conflict) override;

    void Form_LanguageChanged() override;
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;

private:
    QString m_table;
    QString m_keyField;
};

} // namespace vlt
