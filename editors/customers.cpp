/*
 * Builds and runs the customer list page: a kv_List over tbl_Clients with move buttons to its
 * right, command buttons below it and a search mark that shows while a filter is in force.
 * Form_Load sets the list's query and columns, and Form_LanguageChanged only renames the headers.
 * SetFilter narrows the same select with a search condition and falls back to every customer when
 * that search can't be read or finds nobody. Opening, editing and deleting go through the row that
 * CurrentRow returns. Delete reads the customer's name, asks the user, then deletes the row only
 * if it still matches what the list showed, and requeries the list.
 */
#include "editors/customers.h"

#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/customersearch.h"
#include "core/lib/database.h"
#include "core/lib/recordbinding.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/openwindow.h"
#include "core/ui/runwrites.h"
#include "editors/editorcustomer.h"
#include "editors/editorstyle.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/actiondeadline.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/pushbutton.h"

#include <QLabel>
#include <QPainter>

namespace vlt {

namespace {

// Form_Load and SetFilter both set this select; a search only adds a where condition to it.
const QString kSelect = QStringLiteral("SELECT * FROM tbl_Clients");

// The list fills the page's width of the availability view's cards; the move
// buttons stand right of it, the commands below.
constexpr QRect kListRect{39, 24, 886, 536};
// 39 + 886 = 925 is the list's right edge, so the move buttons start 10 pixels to its right.
constexpr int kMoveLeft = 935;
constexpr int kMoveSize = 44;
// The list ends at 24 + 536 = 560, so the commands sit 18 pixels below it.
constexpr int kCommandTop = 578;
constexpr int kCommandWidth = 150;
constexpr int kCommandHeight = 40;

// A magnifier in the accent: the search is in force.
QPixmap SearchMark()
{
    // 28 by 28, the size of pic_Search's geometry below.
    QPixmap picture(28, 28);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(forms::OleColor(forms::kColorAccent), 3, Qt::SolidLine, Qt::RoundCap));
    // The lens is centred at (11, 11) with radius 7; the handle starts just past its lower right
    // rim and runs out to (24, 24).
    p.drawEllipse(QRectF(4, 4, 14, 14));
    p.drawLine(QPointF(16.5, 16.5), QPointF(24, 24));
    return picture;
}

} // namespace

frm_Customers::frm_Customers()
{
    PreparePageForm(*this, "frm_Customers");

    kvl_Customers = new kv_List(this);
    kvl_Customers->setObjectName(QStringLiteral("kvl_Customers"));
    kvl_Customers->setGeometry(kListRect);
    StyleList(kvl_Customers);

    // The button column has the list's top and height, so it lines up with the list.
    const MoveButtons move = AddMoveButtons(this, kvl_Customers, QRect(kMoveLeft, kListRect.top(), kMoveSize,
                                                                       kListRect.height()), kMoveSize, 4);
    btn_MoveTop = move.top;
    btn_MoveUp = move.up;
    btn_MoveDown = move.down;
    btn_MoveBottom = move.bottom;

    const int left = kListRect.left();
    // Command lefts step by width plus a 10 pixel gap: 39, 199 and 359.
    btn_AddNew = AddCommandButton(this, "btn_AddNew", QStringLiteral("Neuer Kunde"),
                            QRect(left, kCommandTop, kCommandWidth, kCommandHeight));
    btn_Edit = AddCommandButton(this, "btn_Edit", QStringLiteral("Bearbeiten"),
                          QRect(left + kCommandWidth + 10, kCommandTop, kCommandWidth, kCommandHeight));
    btn_Delete = AddCommandButton(this, "btn_Delete", QStringLiteral("L\u00f6schen"),
                            QRect(left + 2 * (kCommandWidth + 10), kCommandTop, kCommandWidth, kCommandHeight));
    // QRect::right() is left + width - 1 = 924, so the + 1 gives the true edge, 925, and "Alle
    // Kunden" spans 775 to 925.
    const int right = kListRect.right() + 1;
    btn_RemoveFilter = AddCommandButton(this, "btn_RemoveFilter", QStringLiteral("Alle Kunden"),
                                  QRect(right - kCommandWidth, kCommandTop, kCommandWidth, kCommandHeight));
    pic_Search = new QLabel(this);
    pic_Search->setObjectName(QStringLiteral("pic_Search"));
    pic_Search->setPixmap(SearchMark());
    // At 925 - 150 - 40 = 735, just left of "Alle Kunden". The offset of 6 centres the 28 pixel
    // mark in the 40 pixel button row.
    pic_Search->setGeometry(right - kCommandWidth - 40, kCommandTop + 6, 28, 28);
    // Hidden until SetFilter runs with a search that isn't blank.
    pic_Search->hide();

    // ID 0 opens the editor on a new customer.
    connect(btn_AddNew, &forms::PushButton::Click, this, [this] { ShowCustomerID(0); });
    connect(btn_Edit, &forms::PushButton::Click, this, &frm_Customers::EditClick);
    connect(btn_Delete, &forms::PushButton::Click, this, &frm_Customers::DeleteClick);
    // An empty text clears the search and lists everyone.
    connect(btn_RemoveFilter, &forms::PushButton::Click, this, [this] { SetFilter(QString()); });

    // The clicked id only has to be nonzero; the customer opened is the list's cursor row.
    connect(kvl_Customers, &kv_List::ItemDblClick, this, [this](Variant &id, int &, int &, int &, short &, short &) {
        const int cursor = int(ToLong(kvl_Customers->CursorID()));
        if (ToLong(id) != 0 && cursor > 0)
            ShowCustomerID(cursor);
    });
    connect(kvl_Customers, &kv_List::KeyDown, this, [this](short &keyCode, short &shift) {
        if (keyCode == KeyF5) {
            // The busy cursor lasts for the requery, until the end of this branch.
            const forms::BusyCursor busy;
            kvl_Customers->Requery();
        } else if (keyCode == KeyDelete) {
            DeleteClick();
        }
        // Every key goes on to the main window: F3 searches from the list too.
        if (frm_Main *main = forms::Loaded<frm_Main>()) {
            // Form_KeyDown gets an int copy, so nothing it does to the code reaches keyCode.
            int code = keyCode;
            main->Form_KeyDown(code, shift);
        }
    });
    connect(kvl_Customers, &kv_List::KeyPress, this, [this](short &keyAscii) {
        const int cursor = int(ToLong(kvl_Customers->CursorID()));
        if (keyAscii == KeyReturn && cursor > 0)
            ShowCustomerID(cursor);
    });
}

namespace {

// field is both the column's key and its source field, header is the text number of its caption,
// width is the column width given to Columns.Add.
struct CustomerColumn
{
    const char *field;
    int header;
    int width;
};
constexpr CustomerColumn kCustomerColumns[] = {{"LastName", 72, 140}, {"FirstName", 73, 122}, {"Firm", 74, 160},
                                               {"ZIP", 75, 47},        {"City", 76, 130},      {"Address", 77, 165},
                                               {"Phone", 78, 120}};

} // namespace

void frm_Customers::Form_LanguageChanged()
{
    // The headers in the new language; rows and the search stay.
    kv_List &list = *kvl_Customers;
    // Columns are found by the field name they were added under in Form_Load.
    for (const CustomerColumn &c : kCustomerColumns)
        list.Columns.SetColumnText(QString::fromLatin1(c.field), GetText(c.header));
    list.Refresh();
}

void frm_Customers::Form_Load()
{
    ApplyFormStyle(this);
    kv_List &list = *kvl_Customers;
    // Redraw stays off while the columns are rebuilt and comes back on before the single Refresh.
    list.SetAutoRedraw(false);
    list.SetInitSQLOrder(QStringLiteral("LastName"));
    list.SetSQLSelect(kSelect);
    list.SetIDField(QStringLiteral("ClientID"));
    list.SetKeybSearchField(QStringLiteral("LastName"));
    list.SetRowHeight(20);
    // Clearing first keeps a repeated load from adding the columns twice.
    list.Columns.Clear();
    for (const CustomerColumn &c : kCustomerColumns) {
        const QString field = QString::fromLatin1(c.field);
        list.Columns.Add(field, GetText(c.header), field, 0, field + QStringLiteral(" @"), QString(), c.width);
    }
    list.SetAutoRedraw(true);
    list.Refresh();
}

void frm_Customers::SetFilter(const QString &vSearchString)
{
    const db::ActionDeadline action;
    // Text of only spaces counts as blank and lists everyone.
    const bool searching = !vSearchString.trimmed().isEmpty();
    // A search the database can't run says so, and the list stays as it is.
    if (searching && !AcceptSearchText(vSearchString))
        return;
    const QString condition = searching ? CustomerSearchCondition(vSearchString) : QString();
    pic_Search->setVisible(searching);

    kv_List &list = *kvl_Customers;
    list.SetAutoRedraw(false);
    list.SetInitSQLWhere(condition);
    list.SetUseDefaultSQLWhere(true);
    list.SetSQLSelect(kSelect);
    // Reads the recordset again with the new where condition.
    list.ChangeRecordset();
    // Both fallbacks call SetFilter with an empty text. That call can't fall back again, since
    // both checks need a search, so it ends in the redraw and Refresh below.
    if (searching && list.ReadFailed()) {
        pic_Search->hide();
        ShowSearchNotRead(vSearchString);
        SetFilter(QString());
        return;
    }
    if (searching && list.RecordCount() == 0) {
        pic_Search->hide();
        ShowInfoDialog(GetText(70), GetText(71, EchoText(vSearchString)), forms::MainWindow());
        SetFilter(QString());
        return;
    }
    // Only reached on success; a fallback turns redraw back on through its own call.
    list.SetAutoRedraw(true);
    list.Refresh();
}

void frm_Customers::Requery()
{
    kvl_Customers->Requery();
}

void frm_Customers::ShowCustomerID(int vCustomerID)
{
    // Closing the open editor first drops its unsaved input, so ID can be set before the new load
    // reads it.
    forms::Unload<frm_EditorCustomer>();
    frm_EditorCustomer::ID = vCustomerID;
    // A nonzero ID reads an existing customer, 0 the fields a new one starts from.
    const int what = vCustomerID != 0 ? frm_EditorCustomer::kReadWhat : frm_EditorCustomer::kNewReadWhat;
    if (auto *editor = LoadForOpening<frm_EditorCustomer>(what))
        editor->ShowModeless(forms::MainWindow());
}

int frm_Customers::CurrentRow() const
{
    const int cursor = int(ToLong(kvl_Customers->CursorID()));
    // Both a positive cursor and at least one selected row are needed; otherwise the result is 0.
    return cursor > 0 && kvl_Customers->SelectedRows.Count() > 0 ? cursor : 0;
}

void frm_Customers::EditClick()
{
    if (const int id = CurrentRow())
        ShowCustomerID(id);
    else
        ShowInfoDialog(GetText(66), GetText(67), this);
}

void frm_Customers::DeleteClick()
{
    const int id = CurrentRow();
    if (id == 0) {
        ShowInfoDialog(GetText(66), GetText(67), this);
        return;
    }
    // The name the question shows is read as an opening: when it can't be
    // read (another workstation's lock, a damaged file) nothing is asked,
    // rather than a nameless question.
    QString name;
    {
        // The reads end with this block, before the question is shown.
        OpeningReads reads(frm_EditorCustomer::kReadWhat);
        name = reads.Read([&] {
            return (kvl_Customers->ReadFieldValue(Variant(id), QStringLiteral("FirstName")).toText()
                    + QLatin1Char(' ') + kvl_Customers->ReadFieldValue(Variant(id), QStringLiteral("LastName")).toText())
                .trimmed();
        });
        if (reads.TellStopped())
            return;
    }
    // The row as the list shows it is taken before the question. CheckListedRow then compares the
    // stored row against it inside the change.
    const BoundValues listed = kvl_Customers->ListedRow(Variant(id));
    // Any answer other than 6 leaves the customer in place.
    if (AskDialog(GetText(68), GetText(69, EchoText(name)), forms::MainWindow()) != 6)
        return;
    RunListedChange(
        ChangeKind::Delete,
        [&] {
            // Runs before the DELETE, so a row changed since it was listed is checked before
            // anything is removed.
            CheckListedRow(QStringLiteral("tbl_Clients"), QStringLiteral("ClientID"), id, listed);
            // Only the customer row goes: its reservations keep their customer's key.
            ExecuteSQL(QStringLiteral("DELETE FROM tbl_Clients WHERE ClientID=%1").arg(id));
        },
        30, forms::MainWindow(), [this] { kvl_Customers->Requery(); });
}

} // namespace vlt
