#include "editors/editorvenues.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/openingreads.h"
#include "core/lib/recordbinding.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/mainwindow.h"
#include "core/ui/runwrites.h"
#include "editors/editorstyle.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QMimeData>

#include <exception>

namespace vlt {

namespace {

// A row just added goes to the end of its list (after the renumbering it
// keeps that place), so rows stay in the order they were entered.
void PlaceLast(const QString &table, const QString &keyField, int key, const QString &scope)
{
    const RecordsetPtr rs = OpenRecordset(QStringLiteral("SELECT MAX(Sort) AS Last FROM %1 WHERE %2").arg(table, scope));
    const qint64 last = rs->EOF_() ? 0 : ToLong(rs->Field(QStringLiteral("Last")));
    ExecuteSQL(QStringLiteral("UPDATE %1 SET Sort=%2 WHERE %3=%4").arg(table).arg(last + 10).arg(keyField).arg(key));
}

VenueHandOver &HandOverHook()
{
    static VenueHandOver hook;
    return hook;
}

// The design: the venue level on the left (name, active box, list with its
// move buttons, bookkeeping, buttons), the object area on the right with the
// same parts for the objects, the close button bottom right.
constexpr QSize kDesignSize{780, 496};
constexpr int kLeft = 14;
constexpr int kListWidth = 300;
constexpr int kMoveSize = 36;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 30;
constexpr int kButtonTop = 452;
constexpr QRect kVenuePanel{kLeft, 126, kListWidth, 270};
constexpr QRect kObjectArea{386, 40, 380, 402};
constexpr QRect kObjectPanel{0, 126, kListWidth, 226};

// Places a control made on the form into another container.
template <class W> W *Into(W *control, QWidget *parent, const QRect &place)
{
    control->setParent(parent);
    control->setGeometry(place);
    control->show();
    return control;
}

void SetUpList(kv_List *list)
{
    StyleList(list);
    list->SetOLEDropMode(1);
    list->SetOLEDragMode(1);
    list->SetDragStyle(1);
}

} // namespace

VenueHandOver SetVenueHandOver(VenueHandOver handOver)
{
    VenueHandOver previous = std::move(HandOverHook());
    HandOverHook() = std::move(handOver);
    return previous;
}

frm_EditorVenues::frm_EditorVenues()
    : EditorForm(QStringLiteral("frm_EditorVenues"), QStringLiteral("R\u00c4UME UND OBJEKTE"), kDesignSize,
                 QStringLiteral("tbl_Venues"), QStringLiteral("VenueID"), kReadWhat)
{
    // The venue level. Only the name is bound: ShowID fills it and the
    // bookkeeping; every save names its fields itself.
    AddCaption(0, QStringLiteral("Raum"), QRect(kLeft, 40, kListWidth, 18));
    tbx_VenueText = AddTextBox("tbx_VenueText", QStringLiteral("VenueText"), 50, QRect(kLeft, 60, kListWidth, 26));
    chk_Active = new forms::CheckBox(this, QStringLiteral("Aktiv"));
    chk_Active->setObjectName(QStringLiteral("chk_Active"));
    StyleCheckBox(chk_Active);
    chk_Active->setGeometry(kLeft, 94, kListWidth, 22);

    pic_Venues = new QWidget(this);
    pic_Venues->setObjectName(QStringLiteral("pic_Venues"));
    pic_Venues->setGeometry(kVenuePanel);
    kvl_Venues = new kv_List(pic_Venues);
    kvl_Venues->setObjectName(QStringLiteral("kvl_Venues"));
    SetUpList(kvl_Venues);

    lbl_MutDate = AddInfoLabel("lbl_MutDate", QRect(kLeft, kVenuePanel.bottom() + 8, kListWidth + 50, 18));
    lbl_MutUser = AddInfoLabel("lbl_MutUser", QRect(kLeft, kVenuePanel.bottom() + 26, kListWidth + 50, 18));

    const QRect addVenue(kLeft, kButtonTop, kButtonWidth, kButtonHeight);
    btn_AddVenue = AddButton("btn_AddVenue", QStringLiteral("Neuer Raum"), addVenue);
    btn_SaveVenue = AddButton("btn_SaveVenue", QStringLiteral("Speichern"), addVenue);
    btn_DeleteVenue = AddButton("btn_DeleteVenue", QStringLiteral("L\u00f6schen"),
                                QRect(kLeft + kButtonWidth + 8, kButtonTop, kButtonWidth, kButtonHeight));
    btn_Cancel = AddButton("btn_Cancel", QStringLiteral("Schlie\u00dfen"),
                           QRect(kDesignSize.width() - 14 - kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));
    btn_OK = AddButton("btn_OK", QStringLiteral("OK"),
                       QRect(kDesignSize.width() - 22 - 2 * kButtonWidth, kButtonTop, kButtonWidth, kButtonHeight));

    // Under the object area, seen while it is hidden: pick or enter a venue.
    m_hint = AddCaption(18, QStringLiteral("W\u00e4hlen Sie links einen Raum oder legen Sie einen neuen an."),
                        QRect(kObjectArea.left(), kObjectArea.top() + 150, kObjectArea.width(), 60));
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);

    // The object area.
    cont_Tables = new QWidget(this);
    cont_Tables->setObjectName(QStringLiteral("cont_Tables"));
    cont_Tables->setGeometry(kObjectArea);
    Into(AddCaption(1, QStringLiteral("Objekt"), {}), cont_Tables, QRect(0, 0, 230, 18));
    tbx_ObjectText = Into(AddTextBox("tbx_ObjectText", QString(), 50, {}), cont_Tables, QRect(0, 20, 230, 26));
    Into(AddCaption(2, QStringLiteral("Personen"), {}), cont_Tables, QRect(240, 0, 96, 18));
    tbx_Persons = Into(AddTextBox("tbx_Persons", QString(), 10, {}), cont_Tables, QRect(240, 20, 96, 26));
    tbx_Persons->SetSelectOnFocus(true);
    // The name is selected whole when the box gets the focus, ready to retype.
    tbx_VenueText->SetSelectOnFocus(true);
    Into(AddCaption(14, QStringLiteral("Typ"), {}), cont_Tables, QRect(0, 54, 230, 18));
    drp_Type = new kv_Combo(cont_Tables);
    drp_Type->setObjectName(QStringLiteral("drp_Type"));
    StyleCombo(drp_Type);
    drp_Type->setGeometry(0, 74, 230, 26);
    drp_Type->SetRowHeight(20);

    pic_Objects = new QWidget(cont_Tables);
    pic_Objects->setObjectName(QStringLiteral("pic_Objects"));
    pic_Objects->setGeometry(kObjectPanel);
    kvl_Objects = new kv_List(pic_Objects);
    kvl_Objects->setObjectName(QStringLiteral("kvl_Objects"));
    SetUpList(kvl_Objects);

    const int objectButtonTop = kObjectArea.height() - kButtonHeight;
    const QRect addObject(0, objectButtonTop, kButtonWidth, kButtonHeight);
    btn_AddObject = Into(AddButton("btn_AddObject", QStringLiteral("Neues Objekt"), {}), cont_Tables, addObject);
    btn_SaveObject = Into(AddButton("btn_SaveObject", QStringLiteral("Speichern"), {}), cont_Tables, addObject);
    btn_DeleteObject = Into(AddButton("btn_DeleteObject", QStringLiteral("L\u00f6schen"), {}), cont_Tables,
                            QRect(kButtonWidth + 8, objectButtonTop, kButtonWidth, kButtonHeight));

    // The move buttons stand right of their panel, where the list's scroll
    // bar would be.
    const auto moveColumn = [](const QRect &panel) {
        return QRect(panel.right() + 9, panel.top(), kMoveSize, panel.height());
    };
    const MoveButtons venueMoves = AddMoveButtons(this, kvl_Venues, moveColumn(kVenuePanel), kMoveSize, 6);
    btn_MoveTop = venueMoves.top;
    btn_MoveUp = venueMoves.up;
    btn_MoveDown = venueMoves.down;
    btn_MoveBottom = venueMoves.bottom;
    const MoveButtons objectMoves = AddMoveButtons(cont_Tables, kvl_Objects, moveColumn(kObjectPanel), kMoveSize, 6);
    obtn_MoveTop = objectMoves.top;
    obtn_MoveUp = objectMoves.up;
    obtn_MoveDown = objectMoves.down;
    obtn_MoveBottom = objectMoves.bottom;
    for (forms::PushButton *button : {obtn_MoveTop, obtn_MoveUp, obtn_MoveDown, obtn_MoveBottom})
        button->setObjectName(QLatin1Char('o') + button->objectName());

    setTabOrder(tbx_VenueText, tbx_ObjectText);
    setTabOrder(tbx_ObjectText, tbx_Persons);
    setTabOrder(tbx_Persons, drp_Type);

    // The buttons.
    // An empty record that could not be shown leaves the fields on the row
    // they show, under its key: nothing to type a new one into.
    connect(btn_AddVenue, &forms::PushButton::Click, this, [this] {
        if (ShowVenueID(0))
            tbx_VenueText->setFocus();
    });
    connect(btn_SaveVenue, &forms::PushButton::Click, this, &frm_EditorVenues::SaveVenue);
    connect(btn_DeleteVenue, &forms::PushButton::Click, this, &frm_EditorVenues::DeleteVenue);
    connect(btn_AddObject, &forms::PushButton::Click, this, [this] {
        if (ShowVenueObjectID(0))
            tbx_ObjectText->setFocus();
    });
    connect(btn_SaveObject, &forms::PushButton::Click, this, &frm_EditorVenues::SaveObject);
    connect(btn_DeleteObject, &forms::PushButton::Click, this, &frm_EditorVenues::DeleteObject);
    connect(btn_Cancel, &forms::PushButton::Click, this, &frm_EditorVenues::CancelClick);
    connect(btn_OK, &forms::PushButton::Click, this, [this] { Unload(); });

    // The inputs.
    connect(tbx_VenueText, &forms::TextBox::Change, this, &frm_EditorVenues::CheckVenueInput);
    connect(tbx_VenueText, &forms::TextBox::KeyDown, this, [this](int keyCode, int) {
        if (keyCode == KeyReturn)
            SaveVenue();
    });
    connect(chk_Active, &forms::CheckBox::CheckStateChanged, this, &frm_EditorVenues::CheckVenueInput);
    connect(tbx_ObjectText, &forms::TextBox::Change, this, &frm_EditorVenues::CheckObjectInput);
    connect(tbx_Persons, &forms::TextBox::Change, this, &frm_EditorVenues::CheckObjectInput);
    connect(drp_Type, &kv_Combo::Change, this, [this](Variant &, QString &) { CheckObjectInput(); });

    // The lists: a click shows the row, F5 reads anew, Delete deletes.
    const auto wireList = [this](kv_List *list, const std::function<void(int)> &show,
                                 const std::function<void()> &remove) {
        connect(list, &kv_List::ItemClick, this, [list, show](Variant &, int &, int &, int &, short &, short &) {
            const int id = int(ToLong(list->CursorID()));
            if (id > 0)
                show(id);
        });
        connect(list, &kv_List::KeyDown, this, [list, remove](short &keyCode, short &) {
            if (keyCode == KeyF5) {
                const forms::BusyCursor busy;
                list->Requery();
            } else if (keyCode == KeyDelete) {
                remove();
            }
        });
    };
    wireList(
        kvl_Venues,
        [this](int id) {
            ShowPicked(id, kvl_Venues);
        },
        [this] { DeleteVenue(); });
    wireList(
        kvl_Objects,
        [this](int id) {
            if (!ShowVenueObjectID(id))
                kvl_Objects->PointAt(Variant(m_editObjectID));
        },
        [this] { DeleteObject(); });
    WireDrag(kvl_Venues, VenueList);
    WireDrag(kvl_Objects, ObjectList);
}

void frm_EditorVenues::Form_Load()
{
    ApplyFormStyle(this);
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
    FitBorder();
    chk_Active->SetValue(forms::CheckBox::Checked);
    drp_Type->SetSQLSelect(QStringLiteral("SELECT * FROM tbl_ObjectTypes"));
    drp_Type->SetSQLOrder(QStringLiteral("ObjectTypeID"));
    drp_Type->SetBoundText(QStringLiteral("ObjectType"));
    drp_Type->SetBoundID(QStringLiteral("ObjectTypeID"));
    drp_Type->SetDropDownHeight(80);
    ConfigureVenueList();
    ConfigureObjectList();

    // No venue on show: an empty name, the box ticked, no object area.
    m_currentID = 0;
    m_editObjectID = 0;
    cont_Tables->hide();
    m_hint->show();
    btn_AddVenue->show();
    btn_SaveVenue->hide();
    btn_DeleteVenue->hide();
    btn_AddObject->show();
    btn_SaveObject->hide();
    btn_DeleteObject->hide();
    btn_OK->hide();
    btn_Cancel->show();
}

void frm_EditorVenues::ConfigureVenueList()
{
    kv_List *list = kvl_Venues;
    list->SetAutoRedraw(false);
    list->SetInitSQLOrder(QStringLiteral("Sort"));
    // The active column shows its tick alone (see the closed days' list).
    list->SetSQLSelect(QStringLiteral("SELECT *, '' AS ActiveTick FROM tbl_Venues"));
    list->SetIDField(QStringLiteral("VenueID"));
    list->SetKeybSearchField(QStringLiteral("VenueText"));
    list->SetRowHeight(20);
    // A little wider than its panel: the scroll bar lies outside it and the
    // move buttons take its place.
    list->setGeometry(0, 0, pic_Venues->width() + 20, pic_Venues->height());
    list->Columns.Clear();
    list->Columns.Add(QStringLiteral("VenueText"), GetText(139), QStringLiteral("VenueText"), 0,
                      QStringLiteral("VenueText @"), QString(), 240);
    // Wide enough for its header ("Aktiv", "Active").
    const auto active = list->Columns.Add(QStringLiteral("Active"), GetText(140), QStringLiteral("ActiveTick"), 0,
                                          QStringLiteral("Active @"), QString(), 60, 0, QPixmap(),
                                          forms::Pics::Get(QStringLiteral("img_CheckedList")));
    active->SetCaptionPrefix(QStringLiteral("    "));
    active->EqualIcons()
        ->Add(QStringLiteral("ActiveCheck"), forms::Pics::Get(QStringLiteral("img_UncheckedList")))
        ->Equals()
        ->Add(QStringLiteral("1"), QStringLiteral("Active"), Variant(false));
    active->SetColumnAlign(2);
    list->SetAutoRedraw(true);
    list->Refresh();
}

void frm_EditorVenues::Form_LanguageChanged()
{
    EditorForm::Form_LanguageChanged();
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
    ShowColumnHeaders(kvl_Venues, {{"VenueText", 139}, {"Active", 140}});
    ShowColumnHeaders(kvl_Objects, {{"ObjectText", 119}, {"ObjType", 120}, {"Persons", 117}});
}

void frm_EditorVenues::ConfigureObjectList()
{
    kv_List *list = kvl_Objects;
    list->SetAutoRedraw(false);
    list->SetInitSQLOrder(QStringLiteral("Sort"));
    // No rows until a venue is shown.
    list->SetSQLSelect(QStringLiteral("SELECT * FROM qry_VenueObjects WHERE VenueObjectID=0"));
    list->SetIDField(QStringLiteral("VenueObjectID"));
    list->SetKeybSearchField(QStringLiteral("ObjectText"));
    list->SetRowHeight(20);
    list->setGeometry(0, 0, pic_Objects->width() + 20, pic_Objects->height());
    list->Columns.Clear();
    list->Columns.Add(QStringLiteral("ObjectText"), GetText(119), QStringLiteral("ObjectText"), 0,
                      QStringLiteral("ObjectText @"), QString(), 150);
    // Wide enough for the longest type name ("Sonstiges") in either language.
    list->Columns.Add(QStringLiteral("ObjType"), GetText(120), QStringLiteral("ObjType"), 0,
                      QStringLiteral("ObjType @"), QString(), 90, 2);
    list->Columns.Add(QStringLiteral("Persons"), GetText(117), QStringLiteral("Persons"), 4,
                      QStringLiteral("Persons @"), QString(), 60, 1)
        ->SetCaptionPostfix(QStringLiteral(" "));
    list->SetAutoRedraw(true);
    list->Refresh();
}

// ---- showing ----

bool frm_EditorVenues::ShowVenueID(int vVenueID)
{
    // The details set the active box, for a venue shown or a new one.
    return ShowID(vVenueID);
}

void frm_EditorVenues::ShowDetails(int id)
{
    // Part of ShowID's opening, which tells a read that fails here.
    OpeningReads reads(kReadWhat);
    bool shown = false;
    if (RowShown()) {
        try {
            const RecordsetPtr rs =
                OpenRecordset(QStringLiteral("SELECT VenueText, Active FROM tbl_Venues WHERE VenueID=%1").arg(id));
            if (!rs->EOF_()) {
                chk_Active->SetValue(rs->Field(QStringLiteral("Active")).toBool() ? forms::CheckBox::Checked
                                                                                 : forms::CheckBox::Unchecked);
                kv_List *list = kvl_Objects;
                list->Columns.Item(1)->SetColumnText(
                    GetText(141, EchoText(rs->Field(QStringLiteral("VenueText")).toText())));
                list->SetAutoRedraw(false);
                list->SetInitSQLWhere(QStringLiteral("VenueFX=%1").arg(id));
                list->SetUseDefaultSQLWhere(true);
                list->SetSQLSelect(QStringLiteral("SELECT * FROM qry_VenueObjects"));
                list->ChangeRecordset();
                list->SetAutoRedraw(true);
                list->Refresh();
                list->SendKey(KeyPageUp, 0);
                // The first row's report of the cursor showed it: the fields
                // wait for a new object all the same.
                shown = ShowVenueObjectID(0);
            }
        } catch (const std::exception &e) {
            reads.Failed(e);
        }
    }
    if (!shown)
        chk_Active->SetValue(forms::CheckBox::Checked);
    cont_Tables->setVisible(shown);
    m_hint->setVisible(!shown);
    // After the filling, whose change notifications offered the save.
    btn_DeleteVenue->setVisible(RowShown());
    btn_AddVenue->show();
    btn_SaveVenue->hide();
}

bool frm_EditorVenues::ShowVenueObjectID(int vVenueObjectID)
{
    // The object's read takes the lock its type's read goes on under; all
    // the fields show is read before any of them changes.
    OpeningReads reads(kReadWhat);
    RecordsetPtr rs;
    bool found = false;
    QString text;
    QString persons = QStringLiteral("1");
    int type = 1;
    try {
        rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_VenueObjects WHERE VenueObjectID=%1").arg(vVenueObjectID));
        found = !rs->EOF_();
        if (found) {
            text = rs->Field(QStringLiteral("ObjectText")).toText();
            persons = QString::number(qint64(ToLong(rs->Field(QStringLiteral("Persons")))));
            type = int(ToLong(rs->Field(QStringLiteral("ObjectTypeFX"))));
        }
    } catch (const std::exception &e) {
        reads.Failed(e);
    }
    // The fields keep the object they show, under its key.
    if (reads.TellStopped())
        return false;
    m_editObjectID = vVenueObjectID;
    ForgetShown(QStringLiteral("tbl_VenueObjects"));
    if (found)
        RememberShown(QStringLiteral("tbl_VenueObjects"), QStringLiteral("VenueObjectID"), vVenueObjectID, *rs);
    SetFieldsRead({tbx_ObjectText, tbx_Persons, drp_Type}, true);
    tbx_ObjectText->SetText(text);
    tbx_Persons->SetText(persons);
    drp_Type->SetID(Variant(type));
    btn_DeleteObject->setVisible(found);
    btn_AddObject->show();
    btn_SaveObject->hide();
    return true;
}

void frm_EditorVenues::ShowObjectAgain(int vVenueObjectID)
{
    if (ShowVenueObjectID(vVenueObjectID))
        return;
    // Only the objects' fields could not be read: they hold no object any
    // more, and the venue's fields keep what was typed there.
    m_editObjectID = 0;
    ForgetShown(QStringLiteral("tbl_VenueObjects"));
    SetFieldsRead({tbx_ObjectText, tbx_Persons, drp_Type}, false);
    btn_SaveObject->hide();
    btn_DeleteObject->hide();
    btn_AddObject->show();
}

QStringList frm_EditorVenues::ShownColumns(const QString &table) const
{
    if (table == QLatin1String("tbl_Venues"))
        return {QStringLiteral("VenueText"), QStringLiteral("Active")};
    if (table == QLatin1String("tbl_VenueObjects"))
        return {QStringLiteral("ObjectText"), QStringLiteral("Persons"), QStringLiteral("ObjectTypeFX"),
                QStringLiteral("VenueFX")};
    return {};
}

void frm_EditorVenues::ReloadRecord(const RecordConflict &conflict)
{
    if (conflict.table() == QLatin1String("tbl_VenueObjects")) {
        kvl_Objects->Requery();
        ShowObjectAgain(conflict.deleted() ? 0 : conflict.id());
        return;
    }
    kvl_Venues->Requery();
    EditorForm::ReloadRecord(conflict);
}

// ---- input checks ----

// After an edit the save takes the new button's place; invalid input greys it
// out rather than hiding it, so the form never loses its buttons.
void frm_EditorVenues::CheckVenueInput()
{
    btn_SaveVenue->setEnabled(!tbx_VenueText->Text().trimmed().isEmpty());
    btn_SaveVenue->show();
    btn_AddVenue->hide();
}

bool frm_EditorVenues::ObjectInputValid() const
{
    if (tbx_ObjectText->Text().trimmed().isEmpty())
        return false;
    double persons = 0;
    if (!VLocale::ParseNumber(tbx_Persons->Text(), &persons))
        return false;
    return ToLong(Variant(tbx_Persons->Text())) >= 1;
}

void frm_EditorVenues::CheckObjectInput()
{
    btn_SaveObject->setEnabled(ObjectInputValid());
    btn_SaveObject->show();
    btn_AddObject->hide();
}

// ---- saves and deletes ----

void frm_EditorVenues::SaveVenue()
{
    // Enter saves too, also while the save button is hidden: a name that is
    // blank would add a nameless venue each time.
    const QString name = tbx_VenueText->Text();
    // Under user management only an administrator changes master data.
    if (name.trimmed().isEmpty() || !SettingsRightsOrSay(this))
        return;
    const int active = chk_Active->Value() == forms::CheckBox::Checked ? 1 : 0;
    int id = 0;
    if (!RunSave([&] {
            const bool added = EditVenueID() <= 0;
            id = SaveBoundRow(QStringLiteral("tbl_Venues"), QStringLiteral("VenueID"), EditVenueID(),
                              {{QStringLiteral("VenueText"), Variant(name)}, {QStringLiteral("Active"), Variant(active)}},
                              Shown(QStringLiteral("tbl_Venues"), EditVenueID()));
            if (added)
                PlaceLast(QStringLiteral("tbl_Venues"), QStringLiteral("VenueID"), id, QStringLiteral("1=1"));
            RenumberVenueSort();
        }))
        return;
    m_currentID = id;
    const ReadsAfterCommit committed(ChangeKind::Save);
    if (active == 0)
        LeaveVenue(id);
    if (!CloseUnlessShown(ShowVenueID(0)))
        return;
    kvl_Venues->Requery();
}

void frm_EditorVenues::SaveObject()
{
    // The save button shows only for valid input of a saved venue.
    const int venueID = EditVenueID();
    if (venueID <= 0 || !ObjectInputValid() || !SettingsRightsOrSay(this))
        return;
    int id = 0;
    if (!RunSave([&] {
            const bool added = m_editObjectID <= 0;
            id = SaveBoundRow(QStringLiteral("tbl_VenueObjects"), QStringLiteral("VenueObjectID"), m_editObjectID,
                              {{QStringLiteral("ObjectText"), Variant(tbx_ObjectText->Text())},
                               {QStringLiteral("Persons"), Variant(int(ToLong(Variant(tbx_Persons->Text()))))},
                               {QStringLiteral("ObjectTypeFX"), Variant(int(ToLong(drp_Type->ID())))},
                               {QStringLiteral("VenueFX"), Variant(venueID)}},
                              Shown(QStringLiteral("tbl_VenueObjects"), m_editObjectID));
            if (added)
                PlaceLast(QStringLiteral("tbl_VenueObjects"), QStringLiteral("VenueObjectID"), id,
                          QStringLiteral("VenueFX=%1").arg(venueID));
            RenumberObjectSort(venueID);
        }))
        return;
    m_editObjectID = id;
    const ReadsAfterCommit committed(ChangeKind::Save);
    // The saved object stays the selected cursor row, in view.
    kvl_Objects->Requery();
    kvl_Objects->SelectedRows.Clear();
    kvl_Objects->SelectedRows.Add(Variant(id), true);
    kvl_Objects->SetCursorID(Variant(id));
    kvl_Objects->EnsureVisible(Variant(id));
    kvl_Objects->Refresh();
    ShowObjectAgain(0);
}

bool frm_EditorVenues::DeleteCursorRow(kv_List *list, const QString &textField, const QString &table,
                                       const QString &keyField, const std::function<void(int id)> &deleteRows)
{
    const int id = int(ToLong(list->CursorID()));
    if (list->SelectedRows.Count() < 1 || id <= 0 || !SettingsRightsOrSay(this))
        return false;
    // The name the question shows is read as an opening (see DeleteClick).
    QString name;
    {
        OpeningReads reads(kReadWhat);
        name = reads.Read([&] { return EchoText(list->ReadFieldValue(Variant(id), textField).toText()); });
        if (reads.TellStopped())
            return false;
    }
    const BoundValues listed = list->ListedRow(Variant(id));
    // The question stands over the main window, never behind this editor.
    if (AskDialog(GetText(94, name), GetText(135, name), forms::MainWindow()) != 6)
        return false;
    return RunListedChange(
        ChangeKind::Delete,
        [&] {
            CheckListedRow(table, keyField, id, listed);
            deleteRows(id);
        },
        SaveErrorTitle(), this, [list] { list->Requery(); });
}

void frm_EditorVenues::DeleteVenue()
{
    int deletedID = 0;
    // The venue's objects go with it: left behind they would still be
    // booked under all venues, with no venue to edit them under.
    const bool deleted = DeleteCursorRow(kvl_Venues, QStringLiteral("VenueText"), QStringLiteral("tbl_Venues"),
                                         QStringLiteral("VenueID"), [&deletedID](int id) {
        ExecuteSQL(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueFX=%1").arg(id));
        ExecuteSQL(QStringLiteral("DELETE FROM tbl_Venues WHERE VenueID=%1").arg(id));
        deletedID = id;
    });
    if (!deleted)
        return;
    const ReadsAfterCommit committed(ChangeKind::Delete);
    LeaveVenue(deletedID);
    CloseUnlessShown(ShowVenueID(0));
}

void frm_EditorVenues::DeleteObject()
{
    if (!DeleteCursorRow(kvl_Objects, QStringLiteral("ObjectText"), QStringLiteral("tbl_VenueObjects"),
                         QStringLiteral("VenueObjectID"), [](int id) {
            ExecuteSQL(QStringLiteral("DELETE FROM tbl_VenueObjects WHERE VenueObjectID=%1").arg(id));
        }))
        return;
    const ReadsAfterCommit committed(ChangeKind::Delete);
    ShowObjectAgain(0);
}

// ---- drag and drop ----

void frm_EditorVenues::WireDrag(kv_List *list, DragSource code)
{
    connect(list, &kv_List::OLEStartDrag, this, [this, list, code](QMimeData *, int &) {
        const int id = int(ToLong(list->CursorID()));
        // A drag without a row clears the last one's: it must not reorder.
        m_dragSource = id != 0 ? code : NoList;
        m_dragItemID = id;
    });
    connect(list, &kv_List::OLEDragOver, this,
            [this, code](QMimeData *, int &effect, short &, short &, float &, float &, short &) {
                if (m_dragSource != code || m_dragItemID <= 0)
                    effect = 0;
            });
    connect(list, &kv_List::OLEDragDrop, this, [this, list, code](QMimeData *, int &effect, short &, short &,
                                                                  float &, float &) {
        if (m_dragSource != code || m_dragItemID <= 0) {
            effect = 0;
            return;
        }
        DropOn(list, code);
    });
    // Whatever became of the drag, it is over: nothing of it stays to be
    // dropped later.
    connect(list, &kv_List::OLECompleteDrag, this, [this](int &) {
        m_dragSource = NoList;
        m_dragItemID = 0;
    });
}

void frm_EditorVenues::DropOn(kv_List *list, DragSource code)
{
    const int mark = list->DropInsertMark();
    int target = int(ToLong(list->CursorID()));
    // Below the last row the list marks a drop after the last row.
    if (target <= 0)
        target = list->GetIDFromPos(list->DropRow());
    if (target <= 0 || !SettingsRightsOrSay(this))
        return;
    const bool venues = code == VenueList;
    const int item = m_dragItemID;
    const int venueID = EditVenueID();
    RunSave([&] {
        // The target's place read in the save's own transaction: read before
        // it, under another workstation's lock, it would read as 0.
        const int sort = (venues ? GetVenueSort(target) : GetObjectSort(target)) + (mark == 1 ? -5 : 5);
        if (venues) {
            ExecuteSQL(QStringLiteral("UPDATE tbl_Venues Set Sort=%1 WHERE VenueID=%2").arg(sort).arg(item));
            RenumberVenueSort();
        } else {
            ExecuteSQL(QStringLiteral("UPDATE tbl_VenueObjects Set Sort=%1 WHERE VenueObjectID=%2 AND VenueFX=%3")
                           .arg(sort)
                           .arg(item)
                           .arg(venueID));
            RenumberObjectSort(venueID);
        }
    });
    list->Requery();
}

// ---- the current venue ----

void frm_EditorVenues::ShowAllVenues()
{
    // Whether any venue is active, unread (another workstation's lock right
    // after a save), is not taken for none.
    SetAllVenuesCurrent();
    const GlobalState &g = G();
    if (HandOverHook())
        HandOverHook()(g.CurrentVenueID, g.CurrentVenueText);
}

void frm_EditorVenues::LeaveVenue(int venueID)
{
    if (venueID != 0 && venueID == G().CurrentVenueID)
        ShowAllVenues();
}

void frm_EditorVenues::CancelClick()
{
    if (G().CurrentVenueID == 0)
        ShowAllVenues();
    if (frm_Main *main = forms::Loaded<frm_Main>())
        main->ShowMainTab(G().CurrentPage);
    Unload();
}

void frm_EditorVenues::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

void frm_EditorVenues::EditorUnload()
{
    // The first-run chain goes on with the first active venue as the current
    // one; the next editor follows through the first-run link.
    if (G().HideWizard)
        return;
    try {
        const RecordsetPtr rs = OpenRecordset(
            QStringLiteral("SELECT TOP 1 * FROM tbl_Venues WHERE Active<>0 ORDER BY Sort, VenueID"));
        if (rs->EOF_())
            return;
        GlobalState &g = G();
        g.CurrentVenueID = int(ToLong(rs->Field(QStringLiteral("VenueID"))));
        g.CurrentVenueText = rs->Field(QStringLiteral("VenueText")).toText();
        if (HandOverHook())
            HandOverHook()(g.CurrentVenueID, g.CurrentVenueText);
    } catch (const std::exception &) {
        // No venue could be read: the current one stays.
    }
}

} // namespace vlt
