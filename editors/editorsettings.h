#pragma once
// The settings editor: the one row of tbl_Settings (SettingsID 1), the eight
// guest-information texts of tbl_Prefs, the three quick periods of
// tbl_TimeFilters and the database path of the settings file, with the
// buttons that start the backup, the restore and the customer export.
//
// OK saves everything in one transaction, writes the settings file once that
// has committed, closes the editor and brings the new settings into the
// running program (global state, language, main window) without reopening
// the database. When the row can't be read back then (another workstation's
// lock), the user reads that the settings were saved, and the program takes
// them in at its first quiet moment after the lock (TakeInSettings). Every
// unload, Cancel included, ends the first-run chain: the flag HideWizard is
// set and stored.

#include "core/lib/upkeep.h"
#include "editors/recordeditor.h"

#include <array>

namespace vlt {

class kv_Combo;

namespace forms {
class CheckBox;
}

// The export's query: every customer with the name of its group; a customer
// without a (valid) group is exported with an empty group name.
inline constexpr const char *kCustomerExportSQL =
    "SELECT tbl_Clients.*, tbl_Groups.GroupName FROM tbl_Clients LEFT JOIN tbl_Groups ON tbl_Groups.GroupID = "
    "tbl_Clients.GroupFX ORDER BY tbl_Clients.LastName";

class frm_EditorSettings : public EditorForm
{
    Q_OBJECT
public:
    // The text that names what it reads: the settings.
    static constexpr int kReadWhat = 1722;
    frm_EditorSettings();

    // The settings row on show; always 1.
    int ID() const { return CurrentID(); }

    kv_Combo *drp_Duration;
    kv_Combo *drp_TimegridFX;
    kv_Combo *drp_ResvAutoDeleteFX;
    kv_Combo *drp_Language;
    forms::TextBox *tbx_Company;
    forms::TextBox *tbx_SignPerson;
    forms::TextBox *tbx_JobDescription;
    forms::TextBox *tbx_City;
    // Index = PrefID, 1 to 8; element 0 is unused.
    std::array<forms::TextBox *, 9> tbx_Prefs{};
    // Index = TimeFilterID, 1 to 3; element 0 is unused.
    std::array<forms::TextBox *, 4> tbx_TimeFrom{};
    std::array<forms::TextBox *, 4> tbx_TimeTo{};
    forms::TextBox *tbx_AcDatabase;
    // The kv_Command made by its ProgID; nullptr when its library is missing.
    QWidget *btn_Browse = nullptr;
    // User management, full screen, tool tips, sounds.
    std::array<forms::CheckBox *, 4> lbl_Prefs{};
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;
    forms::PushButton *btn_StoreSettings;
    forms::PushButton *btn_RestoreSettings;
    forms::PushButton *btn_ExportCustomers;

    // Ticks switch lPrefID (0 to 3) or clears it.
    void SetCheckbox(int lPrefID, bool vChecked);
    // Writes the form back: the settings row (added with SettingsID 1 when
    // missing), the texts and the periods in one transaction, then the
    // database path into the settings file. A failure is shown (text 88) and
    // nothing is stored: false then.
    bool SaveRecord();

    // The button reactions.
    void OKClick();
    void BrowseDatabase();
    // Leaving the path box: the path checked at once (see DatabasePathTaken).
    void TakeDatabasePath();
    // The quick periods read (either separator, 24:00 the end of the day, a
    // period empty on both sides left unset), swapped when reversed and
    // rewritten as "HH:mm"; a text that is no time is reported, its box
    // focused, and nothing rewritten: false then.
    bool NormalizePeriods();
    // The path box into DbPath when it names this program's database (an
    // empty box: the default one); any other text is reported and the box
    // shows the path in force again: false then.
    bool DatabasePathTaken();
    void RestoreClick();
    void ExportClick();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
    void ShowDetails(int id) override;
    int SaveErrorTitle() const override { return 88; }
    QStringList ShownColumns(const QString &table) const override;
    // Inside the save: a guest-information text or time window row, checked
    // against the row shown (or that none was there).
    RecordsetPtr OpenListedRow(const QString &table, const QString &keyField, int id) const;
    // The settings row has the fixed key 1, deleted or not.
    void ReloadRecord(const RecordConflict &) override { CloseUnlessShown(ShowID(1)); }
    void EditorUnload() override;

private:
    // After a save or restore: user management switched on in this run keeps
    // the user who did it as administrator and says so.
    void AfterUserManagementChange(bool wasOn);
    // The first of it, without the word: true when the user was kept.
    static bool KeepUserAsAdministrator(bool wasOn);
    static void TellKeptAsAdministrator();
    // What follows a load of the saved settings in the running program, at
    // OK or, when the row could not be read back then, at a quiet moment:
    // the language on every open form, the main window, user management,
    // and the first passwords asked for (at a quiet moment when the user is
    // back).
    static void SettingsTakenIn(const SettingsBefore &before, bool atQuietMoment);

    // Whether the language in force was read for the language drop-down: one
    // that could not be read is never saved as the none it then shows.
    bool m_languageRead = false;

private slots:
    // Any mouse button released over the browse button.
    void OnBrowseMouseUp();
};

} // namespace vlt
