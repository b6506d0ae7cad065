/*
 * Builds the user editor on the shared record editor. The constructor widens the inherited frame,
 * moves the inherited controls that stand at its right or bottom edge and lays out two input
 * columns and a comments field on the field grid. Form_Load gives both combos their queries before
 * the base load runs. ShowDetails, CheckInput and SaveDetails are the base's hooks for reading,
 * checking and writing a row. Because the password box is bound to no column, these three share
 * m_hasStoredPassword to decide whether an empty box keeps the stored hash or must be filled.
 */
#include "editors/editorusers.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/database.h"
#include "core/lib/texts.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs.h"
#include "editors/editorstyle.h"
#include "platform/db/recordset.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

namespace vlt {

namespace {

// The list editors' frame is made for one column of inputs and one list
// column; the user editor has two and three, so it grows to the right and
// downwards, and its list grows to the width of its three columns.
constexpr QSize kBaseSize{640, 408};
// The list panel widens by this much, and the first input column starts this much further right.
constexpr int kListGrowth = 60;
// Against kBaseSize the frame grows 320 wide and 92 tall.
constexpr QSize kDesignSize{960, 500};
// Two columns of inputs right of the list, each with its caption above it.
constexpr int kLeftA = 306 + kListGrowth;
// kLeftA is 366 and kLeftB is 366+282+16=664, so the second column ends at 946, 14 px inside the
// 960-wide frame.
constexpr int kWidth = 282;
constexpr int kLeftB = kLeftA + kWidth + 16;
// Inputs and captions default to kWidth unless a width is passed.
constexpr FieldGrid kGrid{kWidth};
// Preset on the type combo whenever no row is shown (see ShowDetails).
constexpr int kNewUserType = 2;

// Shifts a widget relative to where the base placed it.
void MoveBy(QWidget *w, int dx, int dy)
{
    w->move(w->x() + dx, w->y() + dy);
}

} // namespace

frm_EditorUser::frm_EditorUser()
    : RecordEditor(QStringLiteral("frm_EditorUser"), QStringLiteral("BENUTZER"), QStringLiteral("tbl_Users"),
                   QStringLiteral("UserID"), QStringLiteral("kvl_Users"), kReadWhat)
{
    // The base's list and buttons under this form's member names, renamed so they carry the user
    // editor's object names.
    kvl_Users = List;
    btn_AddUser = btn_Add;
    btn_SaveUser = btn_Save;
    btn_DeleteUser = btn_Delete;
    btn_AddUser->setObjectName(QStringLiteral("btn_AddUser"));
    btn_SaveUser->setObjectName(QStringLiteral("btn_SaveUser"));
    btn_DeleteUser->setObjectName(QStringLiteral("btn_DeleteUser"));

    // The frame grows; what stands at its right or bottom edge goes along.
    const int dx = kDesignSize.width() - kBaseSize.width();
    // dx is 320 and dy is 92.
    const int dy = kDesignSize.height() - kBaseSize.height();
    resize(kDesignSize);
    img_Title->resize(img_Title->width() + dx, img_Title->height());
    lbl_Title->resize(lbl_Title->width() + dx, lbl_Title->height());
    // The title grows the full dx, but the list panel only by kListGrowth in width and the full dy
    // in height.
    pic_Venues->resize(pic_Venues->width() + kListGrowth, pic_Venues->height() + dy);
    MoveBy(btn_MoveTop, kListGrowth, 0);
    MoveBy(btn_MoveUp, kListGrowth, 0);
    // Down and bottom follow the panel's bottom edge; top and up only move right with it.
    MoveBy(btn_MoveDown, kListGrowth, dy);
    MoveBy(btn_MoveBottom, kListGrowth, dy);
    // The command buttons keep their distance to the frame's bottom-right corner.
    for (forms::PushButton *button : {btn_Add, btn_Save, btn_Delete, btn_Cancel})
        MoveBy(button, dx, dy);

    AddCaption(0, QStringLiteral("Anrede"), kGrid.CaptionAt(kLeftA, 0));
    drp_Salutation = AddBoundCombo(this, "drp_Salutation", "SalutationFX", kGrid.InputAt(kLeftA, 0, 140));
    AddCaption(1, QStringLiteral("Nachname"), kGrid.CaptionAt(kLeftA, 1));
    tbx_LastName = AddTextBox("tbx_LastName", QStringLiteral("LastName"), 50, kGrid.InputAt(kLeftA, 1));
    AddCaption(2, QStringLiteral("Vorname"), kGrid.CaptionAt(kLeftA, 2));
    tbx_FirstName = AddTextBox("tbx_FirstName", QStringLiteral("FirstName"), 50, kGrid.InputAt(kLeftA, 2));
    AddCaption(3, QStringLiteral("Adresse"), kGrid.CaptionAt(kLeftA, 3));
    // Height kFieldPitch+kFieldInput is 70: from RowTop(3)+18=196 to 266, exactly where row 4's
    // input would end, so row 4 of this column is taken and ZIP and City go to row 5.
    tbx_Address = AddTextBox("tbx_Address", QStringLiteral("Address"), 255,
                             kGrid.InputAt(kLeftA, 3, kWidth, kFieldPitch + kFieldInput), true);
    AddCaption(4, QStringLiteral("PLZ"), kGrid.CaptionAt(kLeftA, 5, 80));
    // ZIP is 80 wide; City starts 90 further right, 192 wide, so both end on the column's right
    // edge.
    tbx_ZIP = AddTextBox("tbx_ZIP", QStringLiteral("ZIP"), 10, kGrid.InputAt(kLeftA, 5, 80));
    AddCaption(5, QStringLiteral("Ort"), kGrid.CaptionAt(kLeftA + 90, 5, kWidth - 90));
    tbx_City = AddTextBox("tbx_City", QStringLiteral("City"), 50, kGrid.InputAt(kLeftA + 90, 5, kWidth - 90));

    AddCaption(6, QStringLiteral("Benutzername"), kGrid.CaptionAt(kLeftB, 0));
    tbx_Login = AddTextBox("tbx_Login", QStringLiteral("Login"), 50, kGrid.InputAt(kLeftB, 0));
    AddCaption(7, QStringLiteral("Passwort"), kGrid.CaptionAt(kLeftB, 1));
    // No tag: the stored hash is never shown, and the save writes the password itself.
    tbx_Password = AddTextBox("tbx_Password", QString(), 20, kGrid.InputAt(kLeftB, 1));
    tbx_Password->SetPasswordChar(QStringLiteral("*"));
    AddCaption(8, QStringLiteral("Benutzertyp"), kGrid.CaptionAt(kLeftB, 2));
    drp_UserTypeFX = AddBoundCombo(this, "drp_UserTypeFX", "UserTypeFX", kGrid.InputAt(kLeftB, 2));
    AddCaption(9, QStringLiteral("Telefon"), kGrid.CaptionAt(kLeftB, 3));
    tbx_Phone = AddTextBox("tbx_Phone", QStringLiteral("Phone"), 50, kGrid.InputAt(kLeftB, 3));
    AddCaption(10, QStringLiteral("Mobil"), kGrid.CaptionAt(kLeftB, 4));
    tbx_Mobile = AddTextBox("tbx_Mobile", QStringLiteral("Mobile"), 50, kGrid.InputAt(kLeftB, 4));
    AddCaption(11, QStringLiteral("E-Mail"), kGrid.CaptionAt(kLeftB, 5));
    tbx_Email = AddTextBox("tbx_Email", QStringLiteral("Email"), 50, kGrid.InputAt(kLeftB, 5));

    // Width 664+282-366=580 spans both columns; the input starts at RowTop(6)+18=334 and is 66
    // tall.
    AddCaption(12, QStringLiteral("Bemerkungen"), kGrid.CaptionAt(kLeftA, 6, kLeftB + kWidth - kLeftA));
    tbx_Comments = AddTextBox("tbx_Comments", QStringLiteral("Comments"), 255,
                              kGrid.InputAt(kLeftA, 6, kLeftB + kWidth - kLeftA, 66), true);

    // 316+18+66+10 = 410, so the two labels stand at 410 and 428.
    const int infoTop = kGrid.RowTop(6) + kFieldCaption + 66 + 10;
    lbl_MutDate->setGeometry(kLeftA, infoTop, kLeftB + kWidth - kLeftA, 18);
    lbl_MutUser->setGeometry(kLeftA, infoTop + 18, kLeftB + kWidth - kLeftA, 18);

    for (forms::TextBox *box : {tbx_LastName, tbx_FirstName, tbx_Address, tbx_ZIP, tbx_City, tbx_Phone, tbx_Mobile,
                                tbx_Login, tbx_Email, tbx_Password, tbx_Comments})
        WatchInput(box);
    // Combos report through their own Change signal with arguments, so each is connected to
    // CheckForSave here instead.
    for (kv_Combo *combo : {drp_Salutation, drp_UserTypeFX})
        connect(combo, &kv_Combo::Change, this, [this](Variant &, QString &) { CheckForSave(); });

    // Down the first column, then the second, then the comments.
    QWidget *order[] = {drp_Salutation, tbx_LastName, tbx_FirstName, tbx_Address, tbx_ZIP,
                        tbx_City,       tbx_Login,    tbx_Password,  drp_UserTypeFX, tbx_Phone,
                        tbx_Mobile,     tbx_Email,    tbx_Comments};
    // Chains each widget to the next: 13 widgets give 12 calls.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The queries are set before the base load and the ShowID(0) below, so the type combo has its rows
// when the empty record presets its value.
void frm_EditorUser::Form_Load()
{
    // The combos' queries, as their stored design holds them.
    drp_Salutation->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Salutations"));
    drp_Salutation->SetBoundID(QStringLiteral("SalutationID"));
    drp_Salutation->SetBoundText(QStringLiteral("Salutation"));
    drp_Salutation->SetDropDownHeight(60);
    drp_Salutation->SetRowHeight(20);
    drp_UserTypeFX->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_UserTypes"));
    drp_UserTypeFX->SetSQLOrder(QStringLiteral("UserTypeID"));
    drp_UserTypeFX->SetBoundID(QStringLiteral("UserTypeID"));
    drp_UserTypeFX->SetBoundText(QStringLiteral("UserType"));
    drp_UserTypeFX->SetDropDownHeight(60);
    drp_UserTypeFX->SetRowHeight(20);
    RecordEditor::Form_Load();
    // The empty record a user editor opens on is a user of type 2.
    ShowID(0);
}

void frm_EditorUser::Form_LanguageChanged()
{
    // The base updates its own texts first; the list headers use the same text numbers as
    // ConfigureList.
    RecordEditor::Form_LanguageChanged();
    ShowColumnHeaders(kvl_Users, {{"LastName", 72}, {"FirstName", 73}, {"Login", 178}});
}

void frm_EditorUser::ConfigureList()
{
    // Redraw stays off while the columns are rebuilt, so the list draws once, at the Refresh at
    // the end.
    kvl_Users->SetAutoRedraw(false);
    kvl_Users->SetInitSQLOrder(QString());
    kvl_Users->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Users"));
    kvl_Users->SetIDField(QStringLiteral("UserID"));
    kvl_Users->SetKeybSearchField(QStringLiteral("LastName"));
    kvl_Users->SetRowHeight(20);
    kvl_Users->Columns.Clear();
    kvl_Users->Columns.Add(QStringLiteral("LastName"), GetText(72), QStringLiteral("LastName"), 0,
                           QStringLiteral("LastName @"), QString(), 120, 0);
    kvl_Users->Columns.Add(QStringLiteral("FirstName"), GetText(73), QStringLiteral("FirstName"), 0,
                           QStringLiteral("FirstName @"), QString(), 100, 0);
    kvl_Users->Columns.Add(QStringLiteral("Login"), GetText(178), QStringLiteral("Login"), 0,
                           QStringLiteral("Login @"), QString(), 80, 0);
    kvl_Users->SetAutoRedraw(true);
    kvl_Users->Refresh();
}

bool frm_EditorUser::ShowUserID(int &vUserID)
{
    // vUserID is only read here.
    return ShowID(vUserID);
}

void frm_EditorUser::ShowDetails(int id)
{
    // Cleared first, so a new record or a failed read counts as no stored password.
    m_hasStoredPassword = false;
    if (RowShown()) {
        try {
            const RecordsetPtr rs =
                OpenRecordset(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=%1").arg(id));
            // True only when the row exists and its Password column holds text.
            m_hasStoredPassword = !rs->EOF_() && !rs->Field(QStringLiteral("Password")).toText().isEmpty();
        } catch (const std::exception &) {
            // Unknown: the save then asks for a password.
        }
    } else {
        // Only for an empty record: a shown row keeps its stored type.
        SetComboID(drp_UserTypeFX, kNewUserType);
    }
    // Before the button state: emptying the box notifies a change.
    tbx_Password->SetText(QString());
    RecordEditor::ShowDetails(id);
}

bool frm_EditorUser::CheckInput()
{
    // An untouched empty box keeps the stored password; blanks alone are none.
    const bool keepPassword = m_hasStoredPassword && tbx_Password->Text().isEmpty();
    const struct
    {
        forms::TextBox *box;
        int message;
    } required[] = {{tbx_LastName, 90}, {tbx_FirstName, 136}, {tbx_Login, 137}, {tbx_Password, 138}};
    for (const auto &field : required) {
        // The first field that fails gets the message and the focus; later fields are not checked.
        if (!field.box->Text().trimmed().isEmpty() || (field.box == tbx_Password && keepPassword))
            continue;
        ShowInfoDialog(GetText(47), GetText(field.message), this);
        field.box->setFocus();
        return false;
    }
    return true;
}

void frm_EditorUser::SaveDetails(int id)
{
    const QString password = tbx_Password->Text();
    // An empty box writes nothing, so the stored hash stays as it is.
    if (password.isEmpty())
        return;
    // Exactly as typed, blanks included: the login compares it so.
    const QString hash = HashPassword(password);
    // Opens the row by id and writes only the hash; nothing here catches a failure, so it goes to
    // the caller.
    const RecordsetPtr rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Users WHERE UserID=%1").arg(id));
    rs->SetField(QStringLiteral("Password"), hash);
    rs->Update();
}

QWidget *frm_EditorUser::FirstInput() const
{
    // The login box, not drp_Salutation, which is first in tab order.
    return tbx_Login;
}

QString frm_EditorUser::DeleteTitle() const
{
    return GetText(134);
}

QString frm_EditorUser::DeleteMessage(int id) const
{
    // "First Last" read from the list by id; if both fields are empty the name is a single space.
    const QString name = kvl_Users->ReadFieldValue(Variant(id), QStringLiteral("FirstName")).toText()
                         + QLatin1Char(' ')
                         + kvl_Users->ReadFieldValue(Variant(id), QStringLiteral("LastName")).toText();
    return GetText(135, EchoText(name));
}

} // namespace vlt
