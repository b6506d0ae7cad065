// The reservation editor's customer panel: the customer's fields bound to
// tbl_Clients by their tags, the guest-information boxes, and the customer
// list with its search.
#include "reservations/editorreservation.h"
#include "reservations/editorreservation_form.h"
#include "reservations/customerprefs.h"
#include "platform/codes/palette.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/customersearch.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/helpers.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "core/ui/binder.h"
#include "core/ui/translateform.h"
#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

namespace vlt {

using namespace resveditor;

void frm_EditorReservation::BuildCustomerPanel()
{
    const int top = kTitleHeight + 14;
    constexpr int left = 18;
    constexpr int field1 = 120;
    constexpr int caption2 = 336;
    constexpr int field2 = 430;
    constexpr int fieldsTop = 120;
    MakeCaption(this, Label, 24, QStringLiteral("Kunde"), QRect(left, top, 300, 22), true);
    MakeCaption(this, Label, 23, QStringLiteral("Suche"), QRect(left, top + 30, 96, kFieldHeight));
    tbx_Search = MakeBox(this, "tbx_Search", 50, QRect(field1, top + 30, 300, kFieldHeight));
    tbx_Search->SetSelectOnFocus(true);
    btn_Search = Button(this, "btn_Search", QStringLiteral("Kundenliste"), QRect(field2, top + 28, 200, 28));
    // The remove-filter button takes the search button's geometry, so the two share one place;
    // btn_Search_Click and btn_RemoveFilter_Click swap which of them is visible.
    btn_RemoveFilter = Button(this, "btn_RemoveFilter", QStringLiteral("Liste schließen"), btn_Search->geometry());
    btn_RemoveFilter->hide();

    // Rows are spaced by kRowPitch from fieldsTop (120): row(0) is 120 and row(6) is 120 + 6 *
    // kRowPitch; both columns use the same rows, so captions and fields line up across the panel.
    auto row = [](int n) { return fieldsTop + n * kRowPitch; };
    auto caption = [this](int index, const QString &text, int x, int y) {
        MakeCaption(this, Label, index, text, QRect(x, y, 92, kFieldHeight));
    };
    // The tag names the tbl_Clients column the binder fills the box from and collects it into;
    // changing a tag changes which column is read, saved and compared.
    auto box = [this](const char *name, const char *tag, int maxLength, const QRect &place, bool multiLine = false) {
        forms::TextBox *b = MakeBox(this, name, maxLength, place, multiLine);
        b->SetTag(QString::fromLatin1(tag));
        return b;
    };

    caption(1, QStringLiteral("Anrede"), left, row(0));
    drp_Salutation = MakeCombo(this, "drp_Salutation", QStringLiteral("SELECT * FROM tbl_Salutations"),
                               QStringLiteral("SalutationID"), QStringLiteral("Salutation"), QString(), 60,
                               QRect(field1, row(0), 120, kFieldHeight));
    // Combos carry their column as a "Tag" property rather than through SetTag; SalutationFX is
    // the column the salutation is bound to.
    drp_Salutation->setProperty("Tag", QStringLiteral("SalutationFX"));
    caption(2, QStringLiteral("Nachname"), left, row(1));
    tbx_LastName = box("tbx_LastName", "LastName", 50, QRect(field1, row(1), 200, kFieldHeight));
    caption(3, QStringLiteral("Vorname"), left, row(2));
    tbx_FirstName = box("tbx_FirstName", "FirstName", 50, QRect(field1, row(2), 200, kFieldHeight));
    caption(4, QStringLiteral("Firma"), left, row(3));
    tbx_Firm = box("tbx_Firm", "Firm", 100, QRect(field1, row(3), 200, kFieldHeight));
    caption(5, QStringLiteral("Adresse"), left, row(4));
    // The address box is two rows high (kFieldHeight + kRowPitch), so row(5) stays empty in the
    // left column and the ZIP row starts at row(6).
    tbx_Address = box("tbx_Address", "Address", 255, QRect(field1, row(4), 200, kFieldHeight + kRowPitch), true);
    caption(6, QStringLiteral("PLZ / Ort"), left, row(6));
    tbx_ZIP = box("tbx_ZIP", "ZIP", 10, QRect(field1, row(6), 60, kFieldHeight));
    // ZIP and city share row 6: ZIP is 60 wide, and the city starts 66 to the right of field1 and
    // is 134 wide, so it ends at field1 + 200 like the single fields.
    tbx_City = box("tbx_City", "City", 50, QRect(field1 + 66, row(6), 134, kFieldHeight));
    caption(7, QStringLiteral("Land"), left, row(7));
    tbx_Country = box("tbx_Country", "Country", 50, QRect(field1, row(7), 200, kFieldHeight));

    caption(8, QStringLiteral("Telefon"), caption2, row(0));
    tbx_Phone = box("tbx_Phone", "Phone", 50, QRect(field2, row(0), 200, kFieldHeight));
    caption(9, QStringLiteral("Mobil"), caption2, row(1));
    tbx_Mobile = box("tbx_Mobile", "Mobile", 50, QRect(field2, row(1), 200, kFieldHeight));
    caption(10, QStringLiteral("Fax"), caption2, row(2));
    tbx_Fax = box("tbx_Fax", "Fax", 50, QRect(field2, row(2), 200, kFieldHeight));
    caption(11, QStringLiteral("E-Mail"), caption2, row(3));
    tbx_Email = box("tbx_Email", "Email", 50, QRect(field2, row(3), 200, kFieldHeight));
    caption(12, QStringLiteral("Kundennr."), caption2, row(4));
    tbx_ClientNo = box("tbx_ClientNo", "ClientNo", 20, QRect(field2, row(4), 200, kFieldHeight));
    caption(13, QStringLiteral("Gruppe"), caption2, row(5));
    drp_Groups = MakeCombo(this, "drp_Groups", QStringLiteral("SELECT * FROM tbl_Groups"), QStringLiteral("GroupID"),
                           QStringLiteral("GroupName"), QStringLiteral("GroupName"), 120,
                           QRect(field2, row(5), 200, kFieldHeight));
    drp_Groups->setProperty("Tag", QStringLiteral("GroupFX"));
    caption(14, QStringLiteral("Bemerkung"), caption2, row(6));
    // Comments spans rows 6 and 7 of the right column, like the address on the left, so nothing is
    // placed below it until row 8.
    tbx_Comments = box("tbx_Comments", "Comments", 255, QRect(field2, row(6), 200, kFieldHeight + kRowPitch), true);

    // The guest-information block starts below row 8, after the left column ends at row 7
    // (country) and the right column ends with the comments.
    const int prefsTop = row(8) + 14;
    MakeCaption(this, Label, 15, QStringLiteral("Gästeinformation"), QRect(left, prefsTop, 300, 22), true);
    // The loop runs 1 to 8 so that lbl_Prefs[i] matches PrefID; slot 0 stays null and must not be
    // dereferenced.
    for (int i = 1; i <= 8; ++i) {
        auto *tick = new forms::CheckBox(this);
        tick->setObjectName(QStringLiteral("lbl_Prefs"));
        // Every box has the object name "lbl_Prefs" and differs only by its kControlIndexProperty,
        // as one indexed set.
        tick->setProperty(kControlIndexProperty, i);
        // Four boxes to a row, 153 apart: for i = 5, (5 - 1) % 4 = 0 and (5 - 1) / 4 = 1, so it
        // starts the second row at left, prefsTop + 26 + kPrefHeight.
        tick->setGeometry(left + ((i - 1) % 4) * 153, prefsTop + 26 + ((i - 1) / 4) * kPrefHeight, 150, kPrefHeight);
        tick->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
        tick->SetForeColor(palette::kLightText);
        lbl_Prefs[size_t(i)] = tick;
    }

    lbl_MutDate = new forms::Label(this);
    lbl_MutDate->setObjectName(QStringLiteral("lbl_MutDate"));
    lbl_MutDate->setGeometry(left, prefsTop + 92, 300, 20);
    lbl_MutUser = new forms::Label(this);
    lbl_MutUser->setObjectName(QStringLiteral("lbl_MutUser"));
    lbl_MutUser->setGeometry(left + 306, prefsTop + 92, 306, 20);
    for (forms::Label *label : {lbl_MutDate, lbl_MutUser}) {
        label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 8));
        label->SetForeColor(palette::kMutedText);
    }

    // The list lies over the customer's fields while it is shown.
    pic_Customers = new QWidget(this);
    pic_Customers->setObjectName(QStringLiteral("pic_Customers"));
    // The overlay runs from x 18 to field2 + 200 = 630, so it is 612 wide, and from fieldsTop down
    // to prefsTop + 80, so it covers the customer fields and the guest boxes.
    pic_Customers->setGeometry(left, fieldsTop, field2 + 200 - left, prefsTop + 80 - fieldsTop);
    pic_Customers->hide();
    kvl_Customers = new kv_List(pic_Customers);
    kvl_Customers->setObjectName(QStringLiteral("kvl_Customers"));

    // Each change re-filters the list; only the first typed character of a closed list also opens
    // it, and a later empty text leaves an open list open.
    connect(tbx_Search, &forms::TextBox::Change, this, [this] {
        // What is typed shows at once: the list comes up as the search button would.
        if (!pic_Customers->isVisible() && !tbx_Search->Text().isEmpty())
            btn_Search_Click();
        SetFilter(tbx_Search->Text());
    });
    connect(btn_Search, &forms::PushButton::Click, this, &frm_EditorReservation::btn_Search_Click);
    connect(btn_RemoveFilter, &forms::PushButton::Click, this, &frm_EditorReservation::btn_RemoveFilter_Click);
    // The list's signals pass their arguments by reference; the direct connection runs the handler
    // before the emit returns, and only the id is passed on.
    connect(
        kvl_Customers, &kv_List::ItemClick, this,
        [this](Variant &id, int &, int &, int &, short &, short &) { kvl_Customers_ItemClick(id); },
        Qt::DirectConnection);
    connect(
        kvl_Customers, &kv_List::ItemDblClick, this,
        [this](Variant &, int &, int &, int &, short &, short &) { kvl_Customers_ItemDblClick(); },
        Qt::DirectConnection);
}

void frm_EditorReservation::SetUpCustomerList()
{
    kv_List &list = *kvl_Customers;
    list.SetFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    // Dark text on the list's light rows; beside the columns the page's colour, lighter.
    list.SetBackColor(0x00353440);
    list.SetForeColor(0x001C1E26);
    list.SetSelectedColor(palette::kListSelected);
    list.SetHeaderGradientFrom(0x00A2CADD);
    list.SetHeaderGradientTo(0x005C7890);
    list.SetBorderStyle(1);
    list.SetAppearance(0);
    // Redraw stays off while the columns are rebuilt, and comes back on with one Refresh after the
    // last column.
    list.SetAutoRedraw(false);
    list.SetInitSQLOrder(QStringLiteral("LastName"));
    list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
    list.SetIDField(QStringLiteral("ClientID"));
    list.SetKeybSearchField(QStringLiteral("LastName"));
    list.SetRowHeight(20);
    list.Columns.Clear();
    // The last name takes what the panel has beyond the columns' widths, so
    // long names show whole and no empty strip is left at the right.
    int spare = pic_Customers->width() - 4;
    for (const CustomerColumn &c : kCustomerColumns)
        spare -= c.width;
    for (const CustomerColumn &c : kCustomerColumns) {
        const QString field = QString::fromLatin1(c.field);
        const int width = c.width + (field == QLatin1String("LastName") ? qMax(0, spare) : 0);
        // Headers are taken from GetText now, so a language change shows new headers only after
        // this runs again.
        list.Columns.Add(field, GetText(c.header), field, 0, field + QStringLiteral(" @"), QString(), width, 0);
    }
    list.SetAutoRedraw(true);
    list.Refresh();
    // The right edge lies beyond the panel.
    list.setGeometry(0, 0, pic_Customers->width() + 25, pic_Customers->height());
}

void frm_EditorReservation::ShowChangeStamp(db::Recordset &rs)
{
    // Without a row the labels keep their previous captions; ShowID clears them itself in that
    // case.
    if (rs.EOF_())
        return;
    // A row never saved by the program has no change date to show.
    const Variant changed = rs.Field("MutDate");
    // With an empty or null MutDate the label shows only the prefix text and a space.
    lbl_MutDate->SetCaption(GetText(86) + QLatin1Char(' ')
                            + (changed.isNull() || changed.isEmpty() ? QString() : VLocale::LongDate(changed.toDate())));
    lbl_MutUser->SetCaption(GetText(87) + QLatin1Char(' ') + rs.Field("MutUser").toText());
}

bool frm_EditorReservation::ShowID(int vID)
{
    forms::BusyCursor busy;
    // The customer's read takes the lock the reads after it go on under. A
    // new customer reads no customer, only what its fields start from.
    // Everything the panel shows, and what a save compares, is read before
    // any of it changes.
    OpeningReads reads(vID != 0 ? kCustomerNotRead : kNewCustomerNotRead);
    // rs is declared outside the try because the fields are filled from it after the failure
    // check.
    RecordsetPtr rs;
    CustomerPrefs prefs;
    // The reads update a copy, so a failed read leaves m_Shown, and with it what a save compares,
    // unchanged.
    ShownReservation shown = m_Shown;
    try {
        rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=") + QString::number(vID));
        rs->EOF_();   // raises the error of a failed query
        // The ticks are read here but shown only after the fields are filled.
        prefs = ReadCustomerPrefs(vID, true);
        // What a save compares: the columns the panel shows and writes.
        QStringList columns;
        // The compared columns are the tags of the bound controls, so a new tagged field is
        // compared without changes here.
        for (const auto &bound : CollectBoundValues(this))
            columns << bound.first;
        RememberCustomer(shown, vID, columns);
    } catch (const std::exception &e) {
        // Not a customer that is gone: a failure, told.
        reads.Failed(e);
    }
    // The fields keep the customer they show, under its key.
    if (reads.TellStopped())
        return false;
    // The reads are complete, so the key and the compared snapshot change together, before any
    // field is written.
    m_CustomerID = vID;
    m_Shown = std::move(shown);
    try {
        // No row (vID 0 or a deleted customer) empties every bound field and the change stamp,
        // leaving a blank customer to enter.
        if (rs->EOF_()) {
            ClearBoundControls(this);
            lbl_MutDate->SetCaption(QString());
            lbl_MutUser->SetCaption(QString());
        } else {
            FillBoundControls(this, *rs);
            ShowChangeStamp(*rs);
        }
    } catch (const std::exception &e) {
        // A failure while filling makes the return false, but m_CustomerID and m_Shown already
        // hold the new customer.
        reads.Failed(e);
    }
    // The guest boxes are shown with their ticks even when filling the fields failed.
    ShowCustomerPrefs(prefs, lbl_Prefs, true, kPrefHeight);
    return !reads.TellStopped();
}

void frm_EditorReservation::ShowPrefs(int vID, bool ticks)
{
    OpeningReads reads(vID != 0 ? kCustomerNotRead : kNewCustomerNotRead);
    // When the read fails, Read's result is not used; TellStopped decides.
    const CustomerPrefs prefs = reads.Read([&] { return ReadCustomerPrefs(vID, ticks); });
    // Not read, the boxes keep what they showed.
    if (!reads.TellStopped())
        ShowCustomerPrefs(prefs, lbl_Prefs, ticks, kPrefHeight);
}

QString frm_EditorReservation::GetListClient() const
{
    // Trim drops the space when the first name or last name is empty; for example "Anna", "Berg",
    // no firm and city "Basel" gives "Anna Berg (Basel)".
    const QString name = Trim(tbx_FirstName->Text() + QLatin1Char(' ') + tbx_LastName->Text());
    const bool firm = !Trim(tbx_Firm->Text()).isEmpty();
    const bool city = !Trim(tbx_City->Text()).isEmpty();
    if (!firm && !city)
        return name;
    QString inner;
    // The emptiness tests use trimmed text, but the untrimmed firm and city are what goes inside
    // the parentheses.
    if (firm && city)
        inner = tbx_Firm->Text() + QStringLiteral(", ") + tbx_City->Text();
    else
        inner = firm ? tbx_Firm->Text() : tbx_City->Text();
    return name + QStringLiteral(" (") + inner + QLatin1Char(')');
}

void frm_EditorReservation::SetFilter(const QString &vSearchString)
{
    kv_List &list = *kvl_Customers;
    list.SetAutoRedraw(false);
    // The search condition replaces the list's initial WHERE, and ChangeRecordset reloads with it;
    // redraw stays off so the list repaints once, at Refresh.
    list.SetInitSQLWhere(CustomerSearchCondition(vSearchString));
    list.SetUseDefaultSQLWhere(true);
    list.SetSQLSelect(QStringLiteral("SELECT * FROM tbl_Clients"));
    list.ChangeRecordset();
    list.SetAutoRedraw(true);
    list.Refresh();
}

void frm_EditorReservation::btn_Search_Click()
{
    pic_Customers->show();
    // The overlay is raised over the fields, and then MyBorder over the overlay, so the form's
    // border stays drawn on top.
    pic_Customers->raise();
    MyBorder->raise();
    btn_RemoveFilter->show();
    btn_Search->hide();
}

void frm_EditorReservation::btn_RemoveFilter_Click()
{
    pic_Customers->hide();
    btn_RemoveFilter->hide();
    btn_Search->show();
}

void frm_EditorReservation::kvl_Customers_ItemClick(const Variant &id)
{
    // A key of 0 loads nothing; if the load fails, m_CustomerID is unchanged, so pointing back at
    // it keeps the list's selection matching the fields.
    const int key = int(ToLong(id));
    if (key != 0 && !ShowID(key))
        kvl_Customers->PointAt(Variant(m_CustomerID));
}

void frm_EditorReservation::kvl_Customers_ItemDblClick()
{
    // The row's click has loaded the customer; the list makes way for its fields.
    Pause(100, true);
    // The list closes through the remove-filter handler, so the search and remove-filter buttons
    // swap back just as they do for a button click.
    btn_RemoveFilter_Click();
}

} // namespace vlt
