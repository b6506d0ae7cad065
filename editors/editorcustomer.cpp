/*
 * Builds the customer editor on EditorForm for tbl_Clients keyed by ClientID: captions and bound
 * inputs in two columns on a FieldGrid, plus eight check boxes for guest information. The
 * EditorForm hooks carry the customer-specific parts. ShowDetails records the shown ID and reads
 * the ticks, SaveDetails rewrites the ticks for the saved key, and Saved takes the saved row's
 * key. ReloadRecord closes the editor when the record was deleted elsewhere. OKClick checks the
 * required inputs, saves, unloads and requeries the customer page if it is loaded.
 */
#include "editors/editorcustomer.h"

#include "controls/list/kvcombo.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/translateform.h"
#include "editors/customers.h"
#include "editors/editorstyle.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/customerprefs.h"

namespace vlt {

namespace {

// The height is replaced in the constructor by resize to fit the buttons.
constexpr QSize kDesignSize{640, 552};
// Two columns of inputs, each with its caption above it.
constexpr int kLeftA = 18;
// 18 + 292 leaves a 20 pixel gap before the second column at 330.
constexpr int kLeftB = 330;
constexpr int kWidth = 292;
constexpr FieldGrid kGrid{kWidth};
// Four box rows of 27 give 108 pixels, the height of the comments input beside them.
constexpr int kPrefHeight = 27;

} // namespace

frm_EditorCustomer::frm_EditorCustomer()
    : EditorForm(QStringLiteral("frm_EditorCustomer"), QStringLiteral("KUNDE"), kDesignSize,
                 QStringLiteral("tbl_Clients"), QStringLiteral("ClientID"), kReadWhat, kNewReadWhat)
{
    AddCaption(0, QStringLiteral("Anrede"), kGrid.CaptionAt(kLeftA, 0));
    drp_Salutation = AddBoundCombo(this, "drp_Salutation", "SalutationFX", kGrid.InputAt(kLeftA, 0, 140), 20);
    AddCaption(1, QStringLiteral("Kundennummer"), kGrid.CaptionAt(kLeftB, 0));
    tbx_ClientNo = AddTextBox("tbx_ClientNo", QStringLiteral("ClientNo"), 20, kGrid.InputAt(kLeftB, 0, 140));

    AddCaption(2, QStringLiteral("Nachname"), kGrid.CaptionAt(kLeftA, 1));
    tbx_LastName = AddTextBox("tbx_LastName", QStringLiteral("LastName"), 50, kGrid.InputAt(kLeftA, 1));
    AddCaption(3, QStringLiteral("Vorname"), kGrid.CaptionAt(kLeftB, 1));
    tbx_FirstName = AddTextBox("tbx_FirstName", QStringLiteral("FirstName"), 50, kGrid.InputAt(kLeftB, 1));

    AddCaption(4, QStringLiteral("Firma"), kGrid.CaptionAt(kLeftA, 2));
    tbx_Firm = AddTextBox("tbx_Firm", QStringLiteral("Firm"), 100, kGrid.InputAt(kLeftA, 2));
    AddCaption(5, QStringLiteral("Gruppe"), kGrid.CaptionAt(kLeftB, 2));
    drp_Groups = AddBoundCombo(this, "drp_Groups", "GroupFX", kGrid.InputAt(kLeftB, 2), 20);

    AddCaption(6, QStringLiteral("Adresse"), kGrid.CaptionAt(kLeftA, 3));
    // Spans two rows, pitch plus input height, so left row 4 stays empty and ZIP comes in row 5.
    tbx_Address = AddTextBox("tbx_Address", QStringLiteral("Address"), 255,
                             kGrid.InputAt(kLeftA, 3, kWidth, kFieldPitch + kFieldInput), true);
    AddCaption(7, QStringLiteral("PLZ"), kGrid.CaptionAt(kLeftA, 5, 80));
    tbx_ZIP = AddTextBox("tbx_ZIP", QStringLiteral("ZIP"), 10, kGrid.InputAt(kLeftA, 5, 80));
    // City starts 10 pixels after the 80 pixel ZIP box and is 292 - 90 = 202 wide, ending at the
    // column's right edge, 310.
    AddCaption(8, QStringLiteral("Ort"), kGrid.CaptionAt(kLeftA + 90, 5, kWidth - 90));
    tbx_City = AddTextBox("tbx_City", QStringLiteral("City"), 50, kGrid.InputAt(kLeftA + 90, 5, kWidth - 90));
    AddCaption(9, QStringLiteral("Land"), kGrid.CaptionAt(kLeftA, 6));
    tbx_Country = AddTextBox("tbx_Country", QStringLiteral("Country"), 50, kGrid.InputAt(kLeftA, 6));

    AddCaption(10, QStringLiteral("Telefon"), kGrid.CaptionAt(kLeftB, 3));
    tbx_Phone = AddTextBox("tbx_Phone", QStringLiteral("Phone"), 50, kGrid.InputAt(kLeftB, 3));
    AddCaption(11, QStringLiteral("Mobil"), kGrid.CaptionAt(kLeftB, 4));
    tbx_Mobile = AddTextBox("tbx_Mobile", QStringLiteral("Mobile"), 50, kGrid.InputAt(kLeftB, 4));
    AddCaption(12, QStringLiteral("Fax"), kGrid.CaptionAt(kLeftB, 5));
    tbx_Fax = AddTextBox("tbx_Fax", QStringLiteral("Fax"), 50, kGrid.InputAt(kLeftB, 5));
    AddCaption(13, QStringLiteral("E-Mail"), kGrid.CaptionAt(kLeftB, 6));
    tbx_Email = AddTextBox("tbx_Email", QStringLiteral("Email"), 50, kGrid.InputAt(kLeftB, 6));

    AddCaption(14, QStringLiteral("Bemerkungen"), kGrid.CaptionAt(kLeftA, 7));
    tbx_Comments = AddTextBox("tbx_Comments", QStringLiteral("Comments"), 255,
                              kGrid.InputAt(kLeftA, 7, kWidth, 4 * kPrefHeight), true);
    AddCaption(15, QStringLiteral("G\u00e4steinformationen"), kGrid.CaptionAt(kLeftB, 7));
    // The index is the PrefID, so lbl_Prefs[0] is never set.
    for (int i = 1; i <= 8; ++i) {
        auto *box = new forms::CheckBox(this);
        // All eight boxes share one object name and are told apart by their index property.
        box->setObjectName(QStringLiteral("lbl_Prefs"));
        box->setProperty(kControlIndexProperty, i);
        StyleCheckBox(box);
        const int column = (i - 1) / 4;
        const int row = (i - 1) % 4;
        // Boxes 1 to 4 sit in the left half at 330, boxes 5 to 8 in the right half at 330 + 146 =
        // 476, four rows of 27 each.
        box->setGeometry(kLeftB + column * (kWidth / 2), kGrid.RowTop(7) + kFieldCaption + row * kPrefHeight, kWidth / 2,
                         kPrefHeight);
        // Stays hidden until ShowCustomerPrefs shows it.
        box->hide();
        lbl_Prefs[std::size_t(i)] = box;
    }

    // 10 pixels below the last box row.
    const int bottom = kGrid.RowTop(7) + kFieldCaption + 4 * kPrefHeight + 10;
    lbl_MutDate = AddInfoLabel("lbl_MutDate", QRect(kLeftA, bottom, kWidth, 18));
    lbl_MutUser = AddInfoLabel("lbl_MutUser", QRect(kLeftA, bottom + 18, kWidth, 18));
    const int right = kLeftB + kWidth;
    // right is 330 + 292 = 622: Cancel spans 512 to 622 and OK 394 to 504, 8 pixels apart.
    btn_Cancel = AddButton("btn_Cancel", QStringLiteral("Abbrechen"), QRect(right - 110, bottom + 4, 110, 30));
    btn_OK = AddButton("btn_OK", QStringLiteral("OK"), QRect(right - 228, bottom + 4, 110, 30));
    resize(kDesignSize.width(), bottom + 48);

    connect(btn_OK, &forms::PushButton::Click, this, &frm_EditorCustomer::OKClick);
    // Unloads without saving.
    connect(btn_Cancel, &forms::PushButton::Click, this, [this] { Unload(); });
}

void frm_EditorCustomer::Form_LanguageChanged()
{
    EditorForm::Form_LanguageChanged();
    ShowTitle();
    // ticks false refreshes only the box texts, so ticks the user changed but hasn't saved stay.
    ShowPrefs(ID, false);
}

void frm_EditorCustomer::ShowTitle()
{
    // Text 84 titles an existing customer, 85 a new one.
    const QString title = GetText(ID != 0 ? 84 : 85);
    lbl_Title->SetCaption(title.toUpper());
    setWindowTitle(ProperCase(title));
}

void frm_EditorCustomer::Form_Load()
{
    FitBorder();
    ApplyFormStyle(this);
    // The combos' queries, as their stored design holds them.
    drp_Salutation->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Salutations"));
    drp_Salutation->SetBoundID(QStringLiteral("SalutationID"));
    drp_Salutation->SetBoundText(QStringLiteral("Salutation"));
    drp_Salutation->SetDropDownHeight(60);
    drp_Groups->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Groups"));
    drp_Groups->SetSQLOrder(QStringLiteral("GroupName"));
    drp_Groups->SetBoundID(QStringLiteral("GroupID"));
    drp_Groups->SetBoundText(QStringLiteral("GroupName"));
    drp_Groups->SetDropDownHeight(120);
    ShowTitle();
    ShowID(ID);
}

void frm_EditorCustomer::ShowDetails(int id)
{
    // Keeps the static ID on the record being shown.
    ID = id;
    ShowPrefs(id);
}

void frm_EditorCustomer::ShowPrefs(int vID, bool ticks)
{
    // Part of ShowID's opening, which tells a failure; on a change of
    // language an opening of its own.
    OpeningReads reads(vID != 0 ? kReadWhat : kNewReadWhat);
    // Boxes not read keep what they showed: ShowID then tells, and the
    // editor does not stay on a customer whose ticks it could not read.
    const CustomerPrefs prefs = reads.Read([&] { return ReadCustomerPrefs(vID, ticks); });
    if (!reads.TellStopped())
        ShowCustomerPrefs(prefs, lbl_Prefs, ticks, kPrefHeight);
}

void frm_EditorCustomer::SaveDetails(int id)
{
    // In the save's transaction: a failure here takes the row back too.
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_ClientsPrefs WHERE ClientFX=%1").arg(id));
    for (int i = 1; i <= 8; ++i)
        if (lbl_Prefs[std::size_t(i)]->Value() == forms::CheckBox::Checked)
            ExecuteSQL(QStringLiteral("INSERT INTO tbl_ClientsPrefs (ClientFX, PrefFX) VALUES (%1, %2)").arg(id).arg(i));
}

void frm_EditorCustomer::Saved()
{
    // After a save, ID holds the saved row's key, which for a new customer is the one just
    // assigned.
    ID = CurrentID();
}

void frm_EditorCustomer::ReloadRecord(const RecordConflict &conflict)
{
    // Other conflicts take the base reload.
    if (!conflict.deleted()) {
        EditorForm::ReloadRecord(conflict);
        return;
    }
    // The page is requeried so the deleted customer leaves the list.
    Unload();
    if (frm_Customers *page = forms::Loaded<frm_Customers>())
        page->Requery();
}

void frm_EditorCustomer::OKClick()
{
    // Shows text 47 as the title with the given message and focuses the input; the returns below
    // end OKClick at the first missing field.
    const auto missing = [this](int message, QWidget *input) {
        ShowInfoDialog(GetText(47), GetText(message), this);
        input->setFocus();
    };
    if (ToLong(drp_Salutation->ID()) == 0)
        return missing(89, drp_Salutation);
    if (tbx_LastName->Text().trimmed().isEmpty())
        return missing(90, tbx_LastName);
    // Either number is enough; when both are blank the focus goes to phone.
    if (tbx_Mobile->Text().trimmed().isEmpty() && tbx_Phone->Text().trimmed().isEmpty())
        return missing(91, tbx_Phone);
    // A failed save keeps the editor open with its input.
    if (!SaveRecord())
        return;
    // Lives to the end of OKClick, over the unload and the requery.
    const ReadsAfterCommit committed(ChangeKind::Save);
    Unload();
    if (frm_Customers *page = forms::Loaded<frm_Customers>())
        page->Requery();
}

void frm_EditorCustomer::EditorUnload()
{
    UserEditOn = false;
}

} // namespace vlt
