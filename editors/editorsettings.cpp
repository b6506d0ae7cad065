/*
 * Implements the settings editor: the constructor lays out two columns of controls by pixel
 * arithmetic, Form_Load gives the drop-downs their lookup queries and then calls ShowID(1), which
 * fills the form through ShowDetails. ShowDetails reads the single settings row, the guest texts
 * and the quick periods, remembering each row it showed so a later save can detect rows changed or
 * added elsewhere. OK runs NormalizePeriods, then SaveRecord (one RunSave over all three tables,
 * then the settings-file path), then unloads and hands SettingsTakenIn to TakeInSettings. Backup,
 * restore, export and browse are separate button paths, and every unload stores the HideWizard
 * flag.
 */
#include "editors/editorsettings.h"
#include "platform/codes/palette.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/recordbinding.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "core/login/newpassword.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs.h"
#include "core/ui/filedialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/idleupkeep.h"
#include "core/ui/mainwindow.h"
#include "core/ui/translateform.h"
#include "editors/customers.h"
#include "editors/editoropenhours.h"
#include "editors/editorstyle.h"
#include "output/backup/backupfile.h"
#include "output/backup/csvexport.h"
#include "output/ui/backupdialogs.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/component/container.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/reservationlist.h"

#include <QFont>

#include <cmath>

namespace vlt {

namespace {

// Only the width survives: the constructor resizes the form to the height of its last row plus 48.
constexpr QSize kDesignSize{660, 600};
// Two columns of kWidth each: 18 + 302 ends the left one at 320, and 340 + 302 ends the right one
// at 642, leaving 18 px on the right of the 660 px form.
constexpr int kLeftA = 18;
constexpr int kLeftB = 340;
constexpr int kWidth = 302;
// Rows are addressed by index and the column by its left edge, so both columns share one grid.
constexpr FieldGrid kGrid{kWidth};

// A quick period's time in minutes of the day: the stored forms ("18:00",
// "18.00", "24:00" for the end of the day), else a time of day alone in the
// regional form (10:00 pm). False for any other text.
bool ReadPeriodTime(const QString &text, int *minutes)
{
    // The stored forms come first; the fraction of hours is rounded to whole minutes, so 18.5
    // hours gives 1110.
    double hours = 0.0;
    if (ReadTimeOfDay(text, hours)) {
        *minutes = int(std::lround(hours * 60.0));
        return true;
    }
    // The regional parse yields a day serial; only 0 <= serial < 1 is a bare time of day, so any
    // text carrying a date is refused.
    double serial = 0.0;
    if (!VLocale::ParseDateTime(text.trimmed(), &serial) || serial < 0.0 || serial >= 1.0)
        return false;
    *minutes = int(std::lround(serial * 24.0 * 60.0)) % (24 * 60);
    return true;
}

// The browse button's look: the program's glass button in the editor's colours.
void StyleBrowseButton(QWidget *b)
{
    // setProperty on a name the object does not declare only adds a dynamic property in Qt, so a
    // misspelt name here changes nothing on screen.
    constexpr uint kText = palette::kDarkText;
    constexpr uint kFace = palette::kComboButtonFace;
    constexpr uint kOver = palette::kComboButtonOver;
    b->setProperty("Caption", QStringLiteral("..."));
    b->setProperty("Font", QFont(QStringLiteral("Arial"), 8));
    for (const char *p : {"FontOver", "FontDown", "FontDis"})
        b->setProperty(p, QFont(QStringLiteral("MS Sans Serif"), 8));
    for (const char *p : {"BorderColor", "ForeColor", "ForeColorOver", "ForeColorDown", "ForeColorDis"})
        b->setProperty(p, kText);
    b->setProperty("CornerColor", 0u);
    for (const char *p : {"GradientFrom", "GradientTo", "GradientDownFrom", "GradientDownTo"})
        b->setProperty(p, kFace);
    for (const char *p : {"GradientOverFrom", "GradientOverTo"})
        b->setProperty(p, kOver);
    b->setProperty("ShowFocusRect", true);
}

} // namespace

frm_EditorSettings::frm_EditorSettings()
    : EditorForm(QStringLiteral("frm_EditorSettings"), QStringLiteral("EINSTELLUNGEN"), kDesignSize,
                 QStringLiteral("tbl_Settings"), QStringLiteral("SettingsID"), kReadWhat)
{
    // The editor only ever shows and saves the row with key 1.
    m_currentID = 1;

    // Left: the business's details and the program's choices.
    AddCaption(0, QStringLiteral("Firma"), kGrid.CaptionAt(kLeftA, 0));
    tbx_Company = AddTextBox("tbx_Company", QStringLiteral("Company"), 50, kGrid.InputAt(kLeftA, 0));
    AddCaption(1, QStringLiteral("Unterzeichnet von"), kGrid.CaptionAt(kLeftA, 1));
    tbx_SignPerson = AddTextBox("tbx_SignPerson", QStringLiteral("SignPerson"), 50, kGrid.InputAt(kLeftA, 1));
    AddCaption(2, QStringLiteral("Funktion"), kGrid.CaptionAt(kLeftA, 2));
    tbx_JobDescription = AddTextBox("tbx_JobDescription", QStringLiteral("JobDescription"), 50, kGrid.InputAt(kLeftA, 2));
    AddCaption(3, QStringLiteral("Ort"), kGrid.CaptionAt(kLeftA, 3));
    tbx_City = AddTextBox("tbx_City", QStringLiteral("City"), 50, kGrid.InputAt(kLeftA, 3));

    AddCaption(4, QStringLiteral("Standarddauer einer Reservation"), kGrid.CaptionAt(kLeftA, 4));
    drp_Duration = AddBoundCombo(this, "drp_Duration", "DurationFX", kGrid.InputAt(kLeftA, 4), 20);
    AddCaption(5, QStringLiteral("Zeitraster"), kGrid.CaptionAt(kLeftA, 5));
    drp_TimegridFX = AddBoundCombo(this, "drp_TimegridFX", "TimegridFX", kGrid.InputAt(kLeftA, 5), 20);
    AddCaption(6, QStringLiteral("Alte Reservationen l\u00f6schen"), kGrid.CaptionAt(kLeftA, 6));
    drp_ResvAutoDeleteFX = AddBoundCombo(this, "drp_ResvAutoDeleteFX", "ResvAutoDeleteFX", kGrid.InputAt(kLeftA, 6), 20);
    AddCaption(7, QStringLiteral("Sprache"), kGrid.CaptionAt(kLeftA, 7));
    // No bound field: ShowDetails sets this drop-down by ID and SaveRecord writes its text to
    // LanguageFile itself.
    drp_Language = AddBoundCombo(this, "drp_Language", nullptr, kGrid.InputAt(kLeftA, 7), 20);

    // The four switches, one below the other.
    const char *const switchTexts[] = {"Benutzerverwaltung", "Vollbild (1024 x 768)", "Tooltips", "Kl\u00e4nge"};
    // All four share one object name and are told apart by their index property 0 to 3, the same
    // order as the switch columns read and written elsewhere in this file.
    for (int i = 0; i < 4; ++i) {
        auto *box = new forms::CheckBox(this);
        box->setObjectName(QStringLiteral("lbl_Prefs"));
        box->setProperty(kControlIndexProperty, i);
        StyleCheckBox(box);
        box->SetCaption(QLatin1Char(' ') + QString::fromUtf8(switchTexts[i]));
        // Rows 26 px apart from 4 px below grid row 8; the last box (i = 3) starts at RowTop(8) +
        // 82.
        box->setGeometry(kLeftA, kGrid.RowTop(8) + 4 + i * 26, kWidth, 24);
        lbl_Prefs[std::size_t(i)] = box;
    }

    // Right: guest-information texts, quick periods, database.
    AddCaption(8, QStringLiteral("G\u00e4steinformationen"), kGrid.CaptionAt(kLeftB, 0));
    // (302 - 8) / 2 = 147: two half boxes with an 8 px gap fill the column width.
    const int half = (kWidth - 8) / 2;
    for (int i = 1; i <= 8; ++i) {
        // Texts 1 to 4 fill the left half column and 5 to 8 the right, 30 px apart; i = 6 gives
        // column 1, row 1.
        const int column = (i - 1) / 4;
        const int row = (i - 1) % 4;
        forms::TextBox *box = AddTextBox("tbx_Prefs", QString(), 50,
                                         QRect(kLeftB + column * (half + 8), kGrid.RowTop(0) + kFieldCaption + row * 30, half,
                                               kFieldInput));
        box->setProperty(kControlIndexProperty, i);
        tbx_Prefs[std::size_t(i)] = box;
    }

    // Below the four text rows plus a 12 px gap.
    const int periodsTop = kGrid.RowTop(0) + kFieldCaption + 4 * 30 + 12;
    AddCaption(9, QStringLiteral("Zeitfenster zur Schnellauswahl (von - bis)"),
               QRect(kLeftB, periodsTop, kWidth, kFieldCaption));
    for (int i = 1; i <= 3; ++i) {
        const int top = periodsTop + kFieldCaption + (i - 1) * 30;
        // A length of 8 fits "HH:mm" as well as a regional form such as "10:00 pm".
        forms::TextBox *from = AddTextBox("tbx_TimeFrom", QString(), 8, QRect(kLeftB, top, half, kFieldInput));
        forms::TextBox *to = AddTextBox("tbx_TimeTo", QString(), 8, QRect(kLeftB + half + 8, top, half, kFieldInput));
        from->setProperty(kControlIndexProperty, i);
        to->setProperty(kControlIndexProperty, i);
        tbx_TimeFrom[std::size_t(i)] = from;
        tbx_TimeTo[std::size_t(i)] = to;
    }

    const int databaseTop = periodsTop + kFieldCaption + 3 * 30 + 12;
    AddCaption(10, QStringLiteral("Datenbank"), QRect(kLeftB, databaseTop, kWidth, kFieldCaption));
    // 32 px narrower than the column: the 26 px browse button sits at its right edge with a 6 px
    // gap.
    tbx_AcDatabase = AddTextBox("tbx_AcDatabase", QString(), kDatabasePathLength,
                                QRect(kLeftB, databaseTop + kFieldCaption, kWidth - 32, kFieldInput));
    // The browse button is the glass command button of the control library.
    auto *host = new ControlContainer(this, DesignData(), this);
    QString error;
    if (ControlSite *site = host->PlaceByProgID(QStringLiteral("btn_Browse"), QStringLiteral("kvCommand.kv_Command"),
                                                &error)) {
        btn_Browse = site->Control();
        StyleBrowseButton(btn_Browse);
        btn_Browse->setGeometry(kLeftB + kWidth - 26, databaseTop + kFieldCaption, 26, kFieldInput);
        // A string-based connect, since the control is only known as a QWidget; Qt checks the
        // signature at run time, so it must match the control's signal exactly.
        connect(btn_Browse, SIGNAL(MouseUp(short &, short &, float &, float &)), this, SLOT(OnBrowseMouseUp()));
    }

    const int safetyTop = databaseTop + kFieldCaption + kFieldInput + 14;
    AddCaption(11, QStringLiteral("Datensicherung"), QRect(kLeftB, safetyTop, kWidth, kFieldCaption));
    const int halfButton = (kWidth - 8) / 2;
    btn_StoreSettings = AddButton("btn_StoreSettings", QStringLiteral("Sichern"),
                                  QRect(kLeftB, safetyTop + kFieldCaption, halfButton, 30));
    btn_RestoreSettings = AddButton("btn_RestoreSettings", QStringLiteral("Zur\u00fccksichern"),
                                    QRect(kLeftB + halfButton + 8, safetyTop + kFieldCaption, halfButton, 30));
    btn_ExportCustomers = AddButton("btn_ExportCustomers", QStringLiteral("Kundenexport"),
                                    QRect(kLeftB, safetyTop + kFieldCaption + 38, halfButton, 30));

    // Below whichever column ends lower: the last switch (RowTop(8) + 108) or the export button
    // (safetyTop + caption + 68), plus 16.
    const int bottom = qMax(kGrid.RowTop(8) + 4 + 4 * 26, safetyTop + kFieldCaption + 38 + 30) + 16;
    lbl_MutDate = AddInfoLabel("lbl_MutDate", QRect(kLeftA, bottom, kWidth, 18));
    lbl_MutUser = AddInfoLabel("lbl_MutUser", QRect(kLeftA, bottom + 18, kWidth, 18));
    const int right = kLeftB + kWidth;
    btn_Cancel = AddButton("btn_Cancel", QStringLiteral("Abbrechen"), QRect(right - 110, bottom + 4, 110, 30));
    // OK sits 118 px left of Cancel, leaving an 8 px gap between the two 110 px buttons.
    btn_OK = AddButton("btn_OK", QStringLiteral("OK"), QRect(right - 228, bottom + 4, 110, 30));
    // 48 px cover the two 18 px info labels and the buttons, which start 4 px down and are 30 px
    // high.
    resize(kDesignSize.width(), bottom + 48);

    connect(btn_OK, &forms::PushButton::Click, this, &frm_EditorSettings::OKClick);
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] { Unload(); });
    connect(btn_StoreSettings, &forms::PushButton::Click, this, [this] { BackupDatabase(this); });
    connect(btn_RestoreSettings, &forms::PushButton::Click, this, &frm_EditorSettings::RestoreClick);
    connect(btn_ExportCustomers, &forms::PushButton::Click, this, &frm_EditorSettings::ExportClick);
    // Leaving the box checks the path at once; SaveRecord checks it again, so a path typed before
    // OK is never skipped.
    connect(tbx_AcDatabase, &forms::TextBox::LostFocus, this, &frm_EditorSettings::TakeDatabasePath);
}

void frm_EditorSettings::OnBrowseMouseUp()
{
    // Any button counts, as the control's signal is connected without looking at the button
    // argument.
    BrowseDatabase();
}

// Styles the form, gives each drop-down its query, order column, ID and text columns, then shows
// row 1; ShowID comes last because ShowDetails sets IDs in these drop-downs.
void frm_EditorSettings::Form_Load()
{
    ApplyFormStyle(this);
    FitBorder();
    drp_Duration->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Durations"));
    drp_Duration->SetSQLOrder(QStringLiteral("Minutes"));
    drp_Duration->SetBoundID(QStringLiteral("DurationID"));
    drp_Duration->SetBoundText(QStringLiteral("DurationText"));
    drp_Duration->SetDropDownHeight(280);
    drp_TimegridFX->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_TimeGrids"));
    drp_TimegridFX->SetSQLOrder(QStringLiteral("Minutes"));
    drp_TimegridFX->SetBoundID(QStringLiteral("TimegridID"));
    drp_TimegridFX->SetBoundText(QStringLiteral("TimegridText"));
    drp_TimegridFX->SetDropDownHeight(80);
    drp_ResvAutoDeleteFX->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_ResvAutoDelete"));
    drp_ResvAutoDeleteFX->SetSQLOrder(QStringLiteral("Days"));
    drp_ResvAutoDeleteFX->SetBoundID(QStringLiteral("ResvAutoDeleteID"));
    drp_ResvAutoDeleteFX->SetBoundText(QStringLiteral("DeleteText"));
    drp_ResvAutoDeleteFX->SetDropDownHeight(120);
    drp_Language->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Languages"));
    drp_Language->SetSQLOrder(QStringLiteral("LanguageName"));
    drp_Language->SetBoundID(QStringLiteral("LanguageID"));
    drp_Language->SetBoundText(QStringLiteral("LanguageName"));
    ShowID(1);
}

void frm_EditorSettings::Form_KeyDown(int &keyCode, int)
{
    // Zeroing the key stops further handling of Escape; the editor then closes as Cancel does.
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

void frm_EditorSettings::SetCheckbox(int lPrefID, bool vChecked)
{
    // An index outside 0 to 3 is ignored without a message.
    if (lPrefID < 0 || lPrefID > 3)
        return;
    lbl_Prefs[std::size_t(lPrefID)]->SetValue(vChecked ? forms::CheckBox::Checked : forms::CheckBox::Unchecked);
}

// Fills the switches and language from the settings row, the path from global state, and the eight
// texts and three periods from their own tables; each table read has its own try, so one failing
// read leaves the others shown and is reported through reads.
void frm_EditorSettings::ShowDetails(int id)
{
    const forms::BusyCursor busy;
    // Part of ShowID's opening, which tells a read that fails here: the
    // switches, texts and periods of another read, or emptied, would be
    // saved over the stored ones.
    OpeningReads reads(kReadWhat);
    static const char *const switches[] = {"UseUserManagement", "UseFullscreen", "ToolTips", "Sounds"};
    QString storedLanguage;
    // Without a shown row the defaults apply: user management and full screen off, tool tips and
    // sounds on, duration ID 1.
    if (RowShown()) {
        try {
            const RecordsetPtr rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=%1").arg(id));
            for (int i = 0; i < 4; ++i)
                SetCheckbox(i, ToLong(rs->Field(QString::fromLatin1(switches[i]))) != 0);
            storedLanguage = rs->Field(QStringLiteral("LanguageFile")).toText().trimmed();
        } catch (const std::exception &e) {
            reads.Failed(e);
        }
    } else {
        SetCheckbox(0, false);
        SetCheckbox(1, false);
        SetCheckbox(2, true);
        SetCheckbox(3, true);
        drp_Duration->SetID(Variant(1));
    }
    // The language in force, but the one stored while a save of it waits to
    // be read back: OK must not store the previous one again.
    QString language = G().LanguageName.isEmpty() ? QStringLiteral("Deutsch") : G().LanguageName;
    // UpkeepDue means a saved row was not yet taken in: with "Deutsch" in force and "English" just
    // saved, reopening shows English.
    if (!storedLanguage.isEmpty() && UpkeepDue(UpkeepJob::Settings))
        language = storedLanguage;
    const Lookup<int> languageID = GetLanguageID(language);
    m_languageRead = languageID.Read();
    // A lookup that fails leaves the drop-down as it is and m_languageRead false, which SaveRecord
    // checks.
    if (m_languageRead)
        drp_Language->SetID(Variant(languageID.Value()));
    // This is the path for the next start, which DatabasePathTaken may have changed during this
    // run.
    tbx_AcDatabase->SetText(G().DbPath);

    // Each box shows the row of its own key; a missing row leaves it empty.
    for (int i = 1; i <= 8; ++i)
        tbx_Prefs[std::size_t(i)]->SetText(QString());
    for (int i = 1; i <= 3; ++i) {
        tbx_TimeFrom[std::size_t(i)]->SetText(QString());
        tbx_TimeTo[std::size_t(i)]->SetText(QString());
    }
    // The rows shown: a save compares them, as it does the settings row.
    ForgetShown(QStringLiteral("tbl_Prefs"));
    ForgetShown(QStringLiteral("tbl_TimeFilters"));
    try {
        const RecordsetPtr prefs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Prefs ORDER BY PrefID"));
        for (; !prefs->EOF_(); prefs->MoveNext()) {
            const int prefID = int(ToLong(prefs->Field(QStringLiteral("PrefID"))));
            // Rows with keys outside 1 to 8 are skipped and never index past the array.
            if (prefID >= 1 && prefID <= 8) {
                tbx_Prefs[std::size_t(prefID)]->SetText(prefs->Field(QStringLiteral("PrefText")).toText().trimmed());
                RememberShown(QStringLiteral("tbl_Prefs"), QStringLiteral("PrefID"), prefID, *prefs);
            }
        }
    } catch (const std::exception &e) {
        reads.Failed(e);
    }
    try {
        const RecordsetPtr periods = OpenRecordset(QStringLiteral("SELECT * FROM tbl_TimeFilters ORDER BY TimeFilterID"));
        for (; !periods->EOF_(); periods->MoveNext()) {
            const int filterID = int(ToLong(periods->Field(QStringLiteral("TimeFilterID"))));
            if (filterID < 1 || filterID > 3)
                continue;
            tbx_TimeFrom[std::size_t(filterID)]->SetText(periods->Field(QStringLiteral("TimeFrom")).toText().trimmed());
            tbx_TimeTo[std::size_t(filterID)]->SetText(periods->Field(QStringLiteral("TimeTo")).toText().trimmed());
            RememberShown(QStringLiteral("tbl_TimeFilters"), QStringLiteral("TimeFilterID"), filterID, *periods);
        }
    } catch (const std::exception &e) {
        reads.Failed(e);
    }
}

namespace {
// Same names and order as the switch list in ShowDetails; index i belongs to lbl_Prefs[i].
const char *const kSwitches[] = {"UseUserManagement", "UseFullscreen", "ToolTips", "Sounds"};

// The main window follows the settings in force: the pictures of its
// language, the lock button of user management and the current page.
void ShowSettingsInForce()
{
    // Nothing happens when the main window is not loaded.
    if (frm_Main *main = forms::Loaded<frm_Main>()) {
        ApplyUserManagementButtons();
        main->LoadGFXs();
        main->ShowMainTab(G().CurrentPage);
    }
}

} // namespace

// Adds the columns this editor reads and writes itself, beyond the bound controls, so a save also
// compares them with what was shown.
QStringList frm_EditorSettings::ShownColumns(const QString &table) const
{
    QStringList columns = EditorForm::ShownColumns(table);
    if (table == QLatin1String("tbl_Settings")) {
        for (const char *name : kSwitches)
            columns << QString::fromLatin1(name);
        columns << QStringLiteral("LanguageFile");
    } else if (table == QLatin1String("tbl_Prefs")) {
        columns << QStringLiteral("PrefText");
    } else if (table == QLatin1String("tbl_TimeFilters")) {
        columns << QStringLiteral("TimeFrom") << QStringLiteral("TimeTo");
    }
    return columns;
}

// OpenShownRow covers rows that were shown; this adds the reverse case. If no PrefID 5 row existed
// at showing and another workstation has since added one, the save raises a RecordConflict rather
// than adding a second row.
RecordsetPtr frm_EditorSettings::OpenListedRow(const QString &table, const QString &keyField, int id) const
{
    const RecordsetPtr rs = OpenShownRow(table, keyField, id);
    // A row shown empty that another workstation has added meanwhile.
    if (!Shown(table, id) && !rs->EOF_())
        throw RecordConflict(table, id, false);
    return rs;
}

bool frm_EditorSettings::SaveRecord()
{
    const auto &switches = kSwitches;
    // Under user management only an administrator changes the settings.
    if (!SettingsRightsOrSay(this) || !DatabasePathTaken())
        return false;
    const bool saved = RunSave([&] {
        const RecordsetPtr rs = OpenShownRow(QStringLiteral("tbl_Settings"), QStringLiteral("SettingsID"), 1);
        const bool added = rs->EOF_();
        if (added) {
            // The rest of the program reads the row with key 1.
            rs->AddNew();
            rs->SetField(QStringLiteral("SettingsID"), Variant(1));
        }
        // Any failure cancels the pending edit before rethrowing, so RunSave sees the error with
        // no half-written row left open.
        try {
            WriteBoundValues(*rs, CollectBoundValues(this));
            for (int i = 0; i < 4; ++i)
                rs->SetField(QString::fromLatin1(switches[i]),
                             Variant(lbl_Prefs[std::size_t(i)]->Value() == forms::CheckBox::Checked ? 1 : 0));
            // A drop-down left empty by a language that could not be read
            // keeps the stored one; one the user picked is saved.
            if (m_languageRead || ToLong(drp_Language->ID()) != 0)
                rs->SetField(QStringLiteral("LanguageFile"), Variant(drp_Language->Text()));
            // Told whether the row was just added.
            StampBookkeeping(*rs, added);
            rs->Update();
        } catch (...) {
            rs->CancelUpdate();
            throw;
        }

        // Each text row is opened by key; a missing one is added, and the key is set on new and
        // existing rows alike.
        for (int i = 1; i <= 8; ++i) {
            const RecordsetPtr pref = OpenListedRow(QStringLiteral("tbl_Prefs"), QStringLiteral("PrefID"), i);
            if (pref->EOF_())
                pref->AddNew();
            pref->SetField(QStringLiteral("PrefText"), Variant(tbx_Prefs[std::size_t(i)]->Text().trimmed()));
            pref->SetField(QStringLiteral("PrefID"), Variant(i));
            pref->Update();
        }
        for (int i = 1; i <= 3; ++i) {
            const RecordsetPtr period = OpenListedRow(QStringLiteral("tbl_TimeFilters"), QStringLiteral("TimeFilterID"), i);
            if (period->EOF_())
                period->AddNew();
            period->SetField(QStringLiteral("TimeFrom"), Variant(tbx_TimeFrom[std::size_t(i)]->Text().trimmed()));
            period->SetField(QStringLiteral("TimeTo"), Variant(tbx_TimeTo[std::size_t(i)]->Text().trimmed()));
            period->SetField(QStringLiteral("TimeFilterID"), Variant(i));
            period->Update();
        }
    });
    if (!saved)
        return false;
    m_currentID = 1;

    // Only after the commit: the path for the next start. The open connection
    // (and the compaction at shutdown) stays with the file opened at start-up.
    if (!SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), StoredDatabasePath(G().DbPath))) {
        // The next start opens what the file still names; say so.
        const QString kept = NextStartDatabasePath();
        ShowErrorDialog(GetText(30), GetText(1572, G().SettingsFilePath, kept), this);
        G().DbPath = kept;
        tbx_AcDatabase->SetText(kept);
    }
    return true;
}

// Two passes: all three periods are validated and converted into periods (element 0 unused, {-1,
// -1} for unset), and only then are the boxes rewritten.
bool frm_EditorSettings::NormalizePeriods()
{
    // Every box is read before any is rewritten: a refused text stores nothing.
    std::array<std::pair<int, int>, 4> periods{};
    for (int i = 1; i <= 3; ++i) {
        forms::TextBox *from = tbx_TimeFrom[std::size_t(i)];
        forms::TextBox *to = tbx_TimeTo[std::size_t(i)];
        // A period left empty on both sides stays unset.
        if (from->Text().trimmed().isEmpty() && to->Text().trimmed().isEmpty()) {
            periods[std::size_t(i)] = {-1, -1};
            continue;
        }
        // Both sides are checked first; the values are read again below, and those reads are known
        // to succeed.
        for (forms::TextBox *box : {from, to}) {
            int minutes = 0;
            if (ReadPeriodTime(box->Text(), &minutes))
                continue;
            // The message names the period number and the refused text; the box is focused with
            // its text selected for correction.
            ShowErrorDialog(GetText(88), GetText(1570, QString::number(i), box->Text().trimmed()), this);
            box->setFocus();
            box->SelectAll();
            return false;
        }
        int minutesFrom = 0;
        int minutesTo = 0;
        ReadPeriodTime(from->Text(), &minutesFrom);
        ReadPeriodTime(to->Text(), &minutesTo);
        // 24:00 is midnight on both sides; a period ending there runs to the
        // end of the day and is never swapped.
        minutesFrom %= 24 * 60;
        minutesTo %= 24 * 60;
        // A reversed period is swapped: 20:00 to 18:00 gives 1200 and 1080, stored as 18:00 to
        // 20:00. With 22:00 to 24:00, the end becomes 0 and is left unswapped.
        if (minutesTo != 0 && minutesTo < minutesFrom)
            std::swap(minutesFrom, minutesTo);
        periods[std::size_t(i)] = {minutesFrom, minutesTo};
    }
    for (int i = 1; i <= 3; ++i) {
        const auto [minutesFrom, minutesTo] = periods[std::size_t(i)];
        if (minutesFrom < 0)
            continue;
        tbx_TimeFrom[std::size_t(i)]->SetText(StoredTimeOfDay(minutesFrom));
        tbx_TimeTo[std::size_t(i)]->SetText(StoredTimeOfDay(minutesTo));
    }
    return true;
}

// The periods are normalised before the save so the stored texts are the rewritten ones; the
// editor is unloaded before the new settings are taken in.
void frm_EditorSettings::OKClick()
{
    if (!NormalizePeriods())
        return;
    if (!SaveRecord())
        return;
    Unload();
    try {
        TakeInSettings(SettingsTakenIn);
    } catch (const std::exception &e) {
        // Stored all the same: never told as nothing changed. The program
        // goes on with the settings in force until a quiet moment reads them.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        const QString detail = DetailLine(dbError ? dbError->description() : QString::fromUtf8(e.what()));
        // A busy error and any other failure get different messages; both keep the save in place.
        if (IsBusyError(e))
            ShowErrorDialog(GetText(1203), GetText(1770, detail));
        else
            ShowErrorDialog(GetText(30), GetText(1771, detail));
    }
}

// Compares the language with the one before the load to retranslate open forms only on a change,
// then refreshes the main window; the password questions and the kept-administrator notice run
// now, or at a quiet moment once the user is back.
void frm_EditorSettings::SettingsTakenIn(const SettingsBefore &before, bool atQuietMoment)
{
    // A new language shows at once on every open form, without a restart.
    if (G().LanguageName != before.languageName) {
        ApplyLanguageToData();
        TranslateLoadedForms();
    }
    ShowSettingsInForce();
    const bool kept = KeepUserAsAdministrator(before.useUserManagement);
    // kept is captured by value because the lambda may run later, after this call has returned.
    const auto ask = [kept] {
        // With user management on, the well-known first password opens everything.
        AskFirstPasswords(forms::MainWindow());
        if (kept)
            TellKeptAsAdministrator();
    };
    if (atQuietMoment)
        IdleUpkeep::WhenUserBack(ask);
    else
        ask();
}

bool frm_EditorSettings::KeepUserAsAdministrator(bool wasOn)
{
    // Whoever switched it on stays the administrator for this run, so the
    // editors they have open and the settings menu keep working.
    if (!KeepAdministratorOnSwitch(wasOn))
        return false;
    // The main window, when loaded, shows its settings button again for the kept administrator.
    if (frm_Main *main = forms::Loaded<frm_Main>())
        main->btn_Settings->setVisible(true);
    return true;
}

void frm_EditorSettings::TellKeptAsAdministrator()
{
    ShowInfoDialog(GetText(1573), GetText(1574), forms::MainWindow());
}

void frm_EditorSettings::AfterUserManagementChange(bool wasOn)
{
    if (KeepUserAsAdministrator(wasOn))
        TellKeptAsAdministrator();
}

void frm_EditorSettings::BrowseDatabase()
{
    QString path;
    // The filter is NUL-separated: description, pattern and a closing NUL. A cancelled dialog
    // leaves the box unchanged.
    if (!ShowOpenFileDialog(QString(), QString(), GetText(1302) + QChar(0) + QStringLiteral("*.mdb") + QChar(0),
                            GetText(1303), &path))
        return;
    // Only the text is set; the check follows when the box loses focus or at save.
    tbx_AcDatabase->SetText(path);
}

void frm_EditorSettings::TakeDatabasePath()
{
    DatabasePathTaken();
}

bool frm_EditorSettings::DatabasePathTaken()
{
    // Not the open connection's file: the path is used from the next start.
    // An empty box stands for the program folder's own database.
    const QString typed = tbx_AcDatabase->Text().trimmed();
    // Accepted: an empty box, the path already in force, or a file IsProgramDatabase accepts.
    const bool usable = typed.isEmpty() || typed == G().DbPath || IsProgramDatabase(typed);
    if (usable)
        G().DbPath = typed.isEmpty() ? DefaultDatabasePath() : typed;
    // Rewritten in every case: an empty box shows the default path, and a refused text is replaced
    // by the path in force.
    tbx_AcDatabase->SetText(G().DbPath);
    if (!usable)
        ShowErrorDialog(GetText(30), GetText(1571, typed, G().DbPath), this);
    return usable;
}

void frm_EditorSettings::RestoreClick()
{
    // Read before the restore, which can change user management.
    const bool userManagementBefore = G().UseUserManagement;
    if (!RestoreDatabase(QString(), this))
        return;
    // Held until the method ends, around the reads of the restored data.
    const ReadsAfterCommit restored(ChangeKind::Save);
    // The restored data is in force whether or not the editor can show it.
    CloseUnlessShown(ShowID(1));
    if (frm_Customers *customers = forms::Loaded<frm_Customers>())
        customers->Requery();
    if (frm_Reservations *reservations = forms::Loaded<frm_Reservations>())
        reservations->kvl_Reservations->Requery();
    ShowPagesOpenHours();
    // The restored settings take effect as a save of them does.
    ShowSettingsInForce();
    AfterUserManagementChange(userManagementBefore);
}

void frm_EditorSettings::ExportClick()
{
    // Proposed file name: a text, the day's date and ".csv".
    const QString proposed = GetText(131) + QLatin1Char(' ') + FileNameDate(Today()) + QStringLiteral(".csv");
    const QString filter = QStringLiteral("CSV ") + GetText(133) + QStringLiteral(" (*.csv)") + QChar(0) +
                           QStringLiteral("*.csv") + QChar(0);
    QString path;
    if (!ShowSaveFileDialog(proposed, QString(), filter, GetText(132), &path))
        return;
    QString errorText;
    // The busy cursor lasts only for the export; it is gone before either dialog shows.
    const int result = [&] {
        const forms::BusyCursor busy;
        return ExportRecordsetCSV(QString::fromLatin1(kCustomerExportSQL), path, errorText);
    }();
    // A result of 0 is success; anything else shows the export's error text after a blank line.
    if (result == 0)
        ShowInfoDialog(GetText(129), GetText(130), this);
    else
        ShowErrorDialog(GetText(30), GetText(128) + QStringLiteral("\n\n") + errorText, this);
}

void frm_EditorSettings::EditorUnload()
{
    // Every close, Cancel included, ends the first-run chain.
    G().HideWizard = true;
    try {
        WriteSetting(QStringLiteral("HideWizard"), Variant(1));
    } catch (const std::exception &) {
        // Stored at a quiet moment (without a settings row, never): a load
        // of the row before that would start the chain again.
        LeaveUpkeepDue(UpkeepJob::WizardFlag);
    }
}

} // namespace vlt
