#include "reservations/reservationlist.h"
#include "platform/codes/palette.h"

#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/searchindex.h"
#include "core/lib/recordbinding.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/rules.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/lib/windowcondition.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/runwrites.h"
#include "output/documents/printselect.h"
#include "output/documents/reservationsheet.h"
#include "output/mail/reservationmail.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dateselector.h"
#include "reservations/dialogserie.h"
#include "reservations/editorreservation.h"
#include "reservations/pagekit.h"
#include "reservations/timebar.h"
#include "reservations/venueselect.h"

#include <QLabel>

#include <exception>

namespace vlt {

namespace {

// The list in its frame on the page.
constexpr QRect kListRect{39, 180, 884, 380};

// Key codes the list and its buttons send.
constexpr short kKeyPageUp = 33;
constexpr short kKeyPageDown = 34;
constexpr short kKeyEnd = 35;
constexpr short kKeyHome = 36;
constexpr short kKeyUp = 38;
constexpr short kKeyDown = 40;
constexpr short kKeyDelete = 46;
constexpr short kKeyF5 = 116;
constexpr short kShiftCtrl = 2;

ReservationListActions &Actions()
{
    static ReservationListActions actions;
    return actions;
}

void DefaultOpenEditor(int reservationID, bool editSerie, bool hideRepeats)
{
    frm_EditorReservation &editor = forms::Get<frm_EditorReservation>();
    editor.SetHideRepeats(hideRepeats);
    editor.SetEditSerie(editSerie);
    editor.SetReservationID(reservationID);
    editor.Open(forms::MainWindow());
}

// The editor loads a reservation when it is shown after a close, so an open
// one is closed first (it only hides itself).
void CloseReservationEditor()
{
    if (frm_EditorReservation *editor = forms::Loaded<frm_EditorReservation>())
        editor->CloseEditor();
}

// The hourglass while the document or the draft is made.
void DefaultPrintSheet(int reservationID)
{
    const forms::BusyCursor busy;
    docs::PrintReservationSheet(reservationID, true);
}

void DefaultMail(int reservationID)
{
    const forms::BusyCursor busy;
    mail::MailReservation(reservationID);
}

// The chooser prints from the list's own window and captions.
void DefaultPrintSelect(const frm_Reservations &list, QWidget *owner)
{
    frm_PrintSelect::GDATEFROM = list.GDATEFROM;
    frm_PrintSelect::GDATETO = list.GDATETO;
    frm_PrintSelect::BDATETOIS24 = list.BDATETOIS24;
    frm_PrintSelect::Captions = {list.lbl_Venue->Caption(), list.lbl_ReservationDate->Caption()};
    forms::Get<frm_PrintSelect>().ShowModal(owner);
}

forms::PushButton *MakeCommand(QWidget *parent, const char *name, const QRect &place, const char *picture)
{
    forms::PushButton *button = page::MakeButton(parent, name, place);
    if (picture)
        page::SetCommandPictures(button, picture);
    return button;
}

// The statements deleting a reservation and every occurrence whose head it
// is, with their objects: an object row left behind would attach itself to
// the next reservation that takes the freed key.
void DeleteWithOccurrences(int reservationID)
{
    const QString id = QString::number(reservationID);
    const QString rows = QStringLiteral("ReservationID=") + id + QStringLiteral(" OR RepParentID=") + id;
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN "
                              "(SELECT ReservationID FROM tbl_Reservations WHERE ")
               + rows + QStringLiteral(")"));
    ExecuteSQL(QStringLiteral("DELETE FROM tbl_Reservations WHERE ") + rows);
}

// Runs change (a delete or a cancel) in one transaction, only while the
// reservation is as the list showed it (listed); otherwise nothing is
// changed and the user is told. The list is read again after a change, or
// after a conflict; a change refused otherwise leaves it as it is.
void ChangeListed(ChangeKind kind, kv_List *list, int reservationID, const BoundValues &listed,
                  const std::function<void()> &change)
{
    RunListedChange(
        kind,
        [&] {
            CheckListedRow(QStringLiteral("tbl_Reservations"), QStringLiteral("ReservationID"), reservationID,
                           listed);
            change();
        },
        30, forms::MainWindow(), [list] { list->Requery(); });
}

// The reservation is a cancelled occurrence (Active 0). A read that fails
// raises its failure: it is no answer.
bool IsCancelled(int reservationID)
{
    auto rs = OpenRecordset(QStringLiteral("SELECT Active FROM tbl_Reservations WHERE ReservationID=")
                            + QString::number(reservationID));
    return !rs->EOF_() && ToLong(rs->Field(QStringLiteral("Active"))) == 0;
}

} // namespace

ReservationListActions SetReservationListActions(ReservationListActions actions)
{
    ReservationListActions previous = Actions();
    Actions() = std::move(actions);
    return previous;
}

frm_Reservations::frm_Reservations()
{
    PreparePageForm(*this, "frm_Reservations");
    const QColor frame = forms::OleColor(forms::kColorAccent).darker(160);

    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    lbl_Venue = page::MakeLabel(this, "lbl_Venue", QRect(39, 10, 550, 30),
                                forms::MakeFont(QStringLiteral("Tahoma"), 16, true), forms::kColorAccent, left);
    lbl_ReservationDate = page::MakeLabel(this, "lbl_ReservationDate", QRect(39, 44, 590, 22),
                                          forms::MakeFont(QStringLiteral("Tahoma"), 11), forms::kColorWhite, left);
    PicLine = page::MakeStrip(this, "PicLine", QRect(39, 74, 884, 2), frame);
    pic_Search = new QLabel(this);
    pic_Search->setObjectName(QStringLiteral("pic_Search"));
    pic_Search->setGeometry(595, 16, 40, 40);
    pic_Search->setPixmap(forms::Pics::Get(QStringLiteral("pic_Search")));
    pic_Search->hide();

    lbl_Notice = page::MakeNoticeLine(this);
    pic_TimeBar = new TimeBar(this, TimeBarHost{&GDATEFROM, &GDATETO, &BDATETOIS24, &BRESETOPENHOURS,
                                                [this] { ShowResvHeader(); }, [this] { SetTimeFilter(); },
                                                page::HoursReadNotice(lbl_Notice)});
    pic_TimeBar->move(7, 106);

    pic_Top = page::MakeStrip(this, "pic_Top", QRect(35, 176, 892, 4), frame);
    pic_Bottom = page::MakeStrip(this, "pic_Bottom", QRect(35, 560, 892, 4), frame);
    pic_Left = page::MakeStrip(this, "pic_Left", QRect(35, 180, 4, 380), frame);
    pic_Right = page::MakeStrip(this, "pic_Right", QRect(923, 180, 4, 380), frame);

    kvl_Reservations = new kv_List(this);
    kvl_Reservations->setObjectName(QStringLiteral("kvl_Reservations"));
    kvl_Reservations->setGeometry(kListRect);
    kvl_Reservations->SetForeColor(palette::kDarkText);
    kvl_Reservations->SetBackColor(palette::kAccent);
    kvl_Reservations->SetSelectedColor(palette::kListSelected);
    kvl_Reservations->SetHeaderGradientFrom(0xCEE7F0);
    kvl_Reservations->SetHeaderGradientTo(0x719AAE);
    kvl_Reservations->SetFont(forms::MakeFont(QStringLiteral("Arial"), 9.75));
    kvl_Reservations->SetAllowColumnResize(false);
    kvl_Reservations->SetAllowColumnReorder(false);
    kvl_Reservations->SetKeyboardSelect(true);
    kvl_Reservations->SetUseSelectAll(false);
    // A list that could not read its rows says so on the notice line too:
    // what, why, and that the page reads again.
    connect(kvl_Reservations, &kv_List::RowsRead, this, [this] {
        constexpr int kReservationsNotRead = 1665;
        page::TellRead(lbl_Notice, kReservationsNotRead, kvl_Reservations->ReadFailure());
    });

    btn_Calendar = MakeCommand(this, "btn_Calendar", QRect(643, 8, 90, 60), "pic_Calendar");
    btn_Rooms = MakeCommand(this, "btn_Rooms", QRect(738, 8, 90, 60), "pic_Rooms");
    btn_SelectTime = MakeCommand(this, "btn_SelectTime", QRect(833, 8, 90, 60), nullptr);
    btn_AddNew = MakeCommand(this, "btn_AddNew", QRect(39, 574, 64, 56), "pic_AddNew");
    btn_Edit = MakeCommand(this, "btn_Edit", QRect(111, 574, 64, 56), "pic_Edit");
    btn_Delete = MakeCommand(this, "btn_Delete", QRect(183, 574, 64, 56), "pic_Delete");
    btn_Print = MakeCommand(this, "btn_Print", QRect(275, 574, 64, 56), "pic_Print");
    btn_SendMail = MakeCommand(this, "btn_SendMail", QRect(347, 574, 64, 56), "pic_SendMail");
    btn_PrintReservations = MakeCommand(this, "btn_PrintReservations", QRect(439, 574, 64, 56),
                                        "pic_PrintReservations");
    btn_RemoveFilter = MakeCommand(this, "btn_RemoveFilter", QRect(859, 574, 64, 56), "pic_RemoveFilter");
    btn_MoveTop = MakeCommand(this, "btn_MoveTop", QRect(935, 180, 44, 44), "pic_MoveTop");
    btn_MoveUp = MakeCommand(this, "btn_MoveUp", QRect(935, 228, 44, 44), "pic_MoveUp");
    btn_MoveDown = MakeCommand(this, "btn_MoveDown", QRect(935, 468, 44, 44), "pic_MoveDown");
    btn_MoveBottom = MakeCommand(this, "btn_MoveBottom", QRect(935, 516, 44, 44), "pic_MoveBottom");

    const auto on = [this](forms::PushButton *button, void (frm_Reservations::*handler)()) {
        connect(button, &forms::PushButton::Click, this, handler);
    };
    on(btn_AddNew, &frm_Reservations::btn_AddNew_Click);
    on(btn_Calendar, &frm_Reservations::btn_Calendar_Click);
    on(btn_Rooms, &frm_Reservations::btn_Rooms_Click);
    on(btn_SelectTime, &frm_Reservations::btn_SelectTime_Click);
    on(btn_Edit, &frm_Reservations::btn_Edit_Click);
    on(btn_Delete, &frm_Reservations::btn_Delete_Click);
    on(btn_Print, &frm_Reservations::btn_Print_Click);
    on(btn_SendMail, &frm_Reservations::btn_SendMail_Click);
    on(btn_PrintReservations, &frm_Reservations::btn_PrintReservations_Click);
    on(btn_RemoveFilter, &frm_Reservations::SetTimeFilter);

    const auto send = [this](short keyCode, short shift) {
        return [this, keyCode, shift] { kvl_Reservations->SendKey(keyCode, shift); };
    };
    connect(btn_MoveTop, &forms::PushButton::Click, this, send(kKeyPageUp, 0));
    connect(btn_MoveTop, &forms::PushButton::DblClick, this, send(kKeyHome, kShiftCtrl));
    connect(btn_MoveUp, &forms::PushButton::Click, this, send(kKeyUp, 0));
    connect(btn_MoveDown, &forms::PushButton::Click, this, send(kKeyDown, 0));
    connect(btn_MoveBottom, &forms::PushButton::Click, this, send(kKeyPageDown, 0));
    connect(btn_MoveBottom, &forms::PushButton::DblClick, this, send(kKeyEnd, kShiftCtrl));

    connect(kvl_Reservations, &kv_List::KeyDown, this, &frm_Reservations::ListKeyDown);
    connect(kvl_Reservations, &kv_List::ItemDblClick, this,
            [this](Variant &id, int &, int &, int &, short &, short &) {
                if (ToLong(id) != 0)
                    ListDblClick();
            });
}

namespace {

// The list's columns: a search adds the day in front and narrows the others.
struct ListColumn
{
    const char *key;
    int header;          // text number; headerWithDay when the day is shown
    int headerWithDay;
    int fieldFormat;
    const char *sqlOrder;
    int width;
    int widthWithDay;
    bool onlyWithDay;
};

// A search lists reservations of many days: the date stands before the times,
// and the wide columns give it room. The times are wide enough for a
// reservation that ends on a later day.
constexpr ListColumn kListColumns[] = {
    {"BeginDate", 115, 115, 10, "BeginDate @", 80, 80, true},
    {"ListDate", 115, 1104, 0, "BeginDate @", 170, 170, false},
    {"ListClient", 116, 116, 0, "ListClient @", 195, 155, false},
    {"Persons", 117, 117, 4, "Persons @", 60, 60, false},
    {"ListReserved", 111, 111, 0, "ListReserved @", 150, 130, false},
    {"ListState", 112, 112, 0, "State @", 100, 100, false},
    {"Prefs", 118, 118, 0, "", 210, 190, false},
};

bool ShowsDay(const kv_List &list)
{
    return list.Columns.Contains(QStringLiteral("BeginDate"));
}

} // namespace

void frm_Reservations::SetListColumns(bool withDay)
{
    kv_List &list = *kvl_Reservations;
    if (list.Columns.Count() > 0 && ShowsDay(list) == withDay)
        return;
    list.Columns.Clear();
    for (const ListColumn &c : kListColumns) {
        if (c.onlyWithDay && !withDay)
            continue;
        const QString key = QString::fromLatin1(c.key);
        list.Columns.Add(key, GetText(withDay ? c.headerWithDay : c.header), key, c.fieldFormat,
                         QString::fromLatin1(c.sqlOrder), QString(), withDay ? c.widthWithDay : c.width);
    }
}

void frm_Reservations::Form_LanguageChanged()
{
    // The headers in the new language; rows, widths and the search stay.
    kv_List &list = *kvl_Reservations;
    const bool withDay = ShowsDay(list);
    for (const ListColumn &c : kListColumns)
        list.Columns.SetColumnText(QString::fromLatin1(c.key), GetText(withDay ? c.headerWithDay : c.header));
    list.Refresh();
    lbl_Venue->SetCaption(G().CurrentVenueText);
    ShowResvHeader();
}

void frm_Reservations::Form_Load()
{
    ApplyFormStyle(this);
    kv_List &list = *kvl_Reservations;
    list.SetAutoRedraw(false);
    // The list opens on the window's rows, never on the whole table.
    double from = page::HoursOf(FitStartToDay(TimeOnly(Now())));
    double to = 0.0;
    ShowTimeBar(from, to);
    const ReservationListQuery query = WindowListQuery();
    list.SetInitSQLOrder(QStringLiteral("BeginDate"));
    list.SetInitSQLWhere(query.condition);
    list.SetSQLSelect(query.select);
    list.SetIDField(QStringLiteral("ReservationID"));
    list.SetKeybSearchField(QStringLiteral("LastName"));
    // Cancelled occurrences are drawn in the disabled colour.
    list.SetDisabledField(QStringLiteral("Active"));
    list.SetRowHeight(20);
    list.Columns.Clear();
    SetListColumns(false);
    list.SetAutoRedraw(true);
    list.Refresh();
    SetTimeFilter();
}

void frm_Reservations::RefreshReservations()
{
    GlobalState &g = G();
    g.SelectedDate = DateOnly(frm_DateSelector::SelectedDate);
    ShowTimeBar(g.TimeFromHours, g.TimeToHours);
    SetTimeFilter();
}

void frm_Reservations::RefreshTimeFilter(int timeMode)
{
    SetTimeButtonPictures(timeMode);
    GlobalState &g = G();
    ShowTimeBar(g.TimeFromHours, g.TimeToHours);
    SetTimeFilter();
    ShowResvHeader();
}

void frm_Reservations::SetVenue(int venueID, const QString &venueText)
{
    GlobalState &g = G();
    g.CurrentVenueID = venueID;
    g.CurrentVenueText = venueText;
    SetTimeFilter();
}

ReservationListQuery ReservationListWindow(const TimeWindow &window, int venueID)
{
    // Cancelled occurrences are listed too. The index bound changes no result;
    // it lets the database find the rows by date.
    ReservationListQuery query;
    query.condition = OverlapAlternatives(window) + QStringLiteral("AND") + WindowIndexBound(window);
    query.select = QStringLiteral("SELECT * FROM qry_ReservationsAll ");
    if (venueID != 0) {
        query.condition = QStringLiteral(" VenueFX=") + QString::number(venueID) + QStringLiteral(" AND")
                          + query.condition;
        query.select = QStringLiteral("SELECT * FROM qry_Reservations ");
    }
    return query;
}

ReservationListQuery frm_Reservations::WindowListQuery() const
{
    const GlobalState &g = G();
    return ReservationListWindow(WindowBounds(g.SelectedDate, GDATEFROM, GDATETO, BDATETOIS24), g.CurrentVenueID);
}

void frm_Reservations::SetTimeFilter()
{
    const GlobalState &g = G();
    ReadCurrentVenueAgain();
    lbl_Venue->SetCaption(g.CurrentVenueText);
    const ReservationListQuery query = WindowListQuery();
    pic_Search->hide();

    kv_List &list = *kvl_Reservations;
    list.SetAutoRedraw(false);
    SetListColumns(false);
    list.SetInitSQLWhere(query.condition);
    list.SetUseDefaultSQLWhere(true);
    list.SetSQLSelect(query.select);
    list.ChangeRecordset();
    list.SetAutoRedraw(true);
    list.Requery();
}

void frm_Reservations::SetFilter(const QString &vSearchString)
{
    // A text empty after trimming lists by the time filter again.
    if (vSearchString.trimmed().isEmpty()) {
        SetTimeFilter();
        return;
    }
    const db::ActionDeadline action;
    // A search the database can't run says so, and the list stays as it is.
    if (!AcceptSearchText(vSearchString))
        return;
    // Each word goes in as a quoted literal with its quotes doubled; the
    // search index picks the candidates, the condition decides.
    const QString condition = ReservationSearchCondition(vSearchString);
    pic_Search->setVisible(true);

    kv_List &list = *kvl_Reservations;
    list.SetAutoRedraw(false);
    SetListColumns(true);
    list.SetInitSQLWhere(condition);
    list.SetUseDefaultSQLWhere(true);
    list.SetSQLSelect(QStringLiteral("SELECT * FROM qry_ReservationsAll"));
    list.ChangeRecordset();

    // A search that could not read found nothing out: it must not say so.
    if (list.ReadFailed()) {
        pic_Search->hide();
        ShowSearchNotRead(vSearchString);
        SetTimeFilter();
        return;
    }
    if (list.RecordCount() == 0) {
        pic_Search->hide();
        ShowInfoDialog(GetText(70), GetText(161, EchoText(vSearchString)), forms::MainWindow());
        SetTimeFilter();
        return;
    }
    list.SetAutoRedraw(true);
    list.Refresh();
}

bool frm_Reservations::SearchShown() const
{
    return !pic_Search->isHidden();
}

void frm_Reservations::ShowResvHeader()
{
    lbl_ReservationDate->SetCaption(page::WindowHeader(G().SelectedDate, GDATEFROM, GDATETO, BDATETOIS24));
}

void frm_Reservations::ShowTimeBar(double &timeFrom, double &timeTo)
{
    pic_TimeBar->ShowTimeBar(timeFrom, timeTo);
    timeFrom = G().TimeFromHours;
    timeTo = G().TimeToHours;
}

void frm_Reservations::RefreshTimeBar()
{
    pic_TimeBar->RefreshTimeBar();
}

void frm_Reservations::ShowOpenHours()
{
    pic_TimeBar->ShowOpenHours();
}

int frm_Reservations::CommandTarget()
{
    kv_List &list = *kvl_Reservations;
    const int id = int(ToLong(list.CursorID()));
    // A cursor left on a row that the last listing dropped names nothing.
    if (id > 0 && list.SelectedRows.Count() >= 1 && list.GetRowPos(Variant(id)) > 0)
        return id;
    ShowInfoDialog(GetText(66), GetText(158), this);
    return 0;
}

int frm_Reservations::SheetKey(int reservationID)
{
    const SeriesInfo info = ReadSeriesInfo(reservationID);
    return info.inSeries && info.parentID != 0 ? info.parentID : reservationID;
}

void frm_Reservations::SendSheet(int reservationID, const std::function<void(int)> &send)
{
    // Read under another workstation's lock, an occurrence would look single
    // and its own sheet go out instead of its series': nothing goes out, and
    // the sheet's own reads are part of the same opening, told once.
    OpeningReads reads(frm_EditorReservation::kReservationNotRead);
    const int key = reads.Read([reservationID] { return SheetKey(reservationID); });
    if (reads.TellStopped())
        return;
    send(key);
    reads.TellStopped();
}

void frm_Reservations::ShowReservationID(int vReservationID)
{
    CloseReservationEditor();
    // Whether it belongs to a series and the editor's filling are one
    // opening: a lock that stops either tells once, and nothing opens.
    OpeningReads reads(frm_EditorReservation::kReservationNotRead);
    bool editSerie = true;
    bool hideRepeats = false;
    int id = vReservationID;
    const SeriesInfo series = reads.Read([vReservationID] { return ReadSeriesInfo(vReservationID); });
    if (reads.TellStopped())
        return;
    if (const int parent = series.inSeries ? series.parentID : 0) {
        reads.EndLock();
        frm_DialogSerie::Title = GetText(175);
        frm_DialogSerie::Message = GetText(159);
        forms::Get<frm_DialogSerie>().ShowModal(forms::MainWindow());
        if (frm_DialogSerie::Result == 1) {
            id = parent;
        } else if (frm_DialogSerie::Result == 2) {
            editSerie = false;
            hideRepeats = true;
        } else {
            return;
        }
    }
    ReservationListActions &actions = Actions();
    (actions.openEditor ? actions.openEditor : DefaultOpenEditor)(id, editSerie, hideRepeats);
    reads.TellStopped();
}

void frm_Reservations::btn_Edit_Click()
{
    if (const int id = CommandTarget())
        ShowReservationID(id);
}

void frm_Reservations::btn_Delete_Click()
{
    const int id = CommandTarget();
    if (id == 0)
        return;
    // The row as the list shows it: another workstation may change or delete
    // it while a question waits.
    const BoundValues listed = kvl_Reservations->ListedRow(Variant(id));
    // Whether it belongs to a series and is cancelled decide the question
    // and what goes: read under another workstation's lock, an occurrence
    // would look single. The question's name is read with them, never as
    // an empty one. Then nothing is asked or deleted.
    OpeningReads reads(frm_EditorReservation::kReservationNotRead);
    const SeriesInfo info = reads.Read([id] { return ReadSeriesInfo(id); });
    const int parent = info.inSeries ? info.parentID : 0;
    const bool series = parent != 0;
    const bool cancelled = series && reads.Read([id] { return IsCancelled(id); });
    const QString client = series ? QString() : reads.Read([&] {
        return kvl_Reservations->ReadFieldValue(Variant(id), QStringLiteral("ListClient")).toText();
    });
    if (reads.TellStopped())
        return;
    // No other workstation's save waits for the question.
    reads.EndLock();
    if (cancelled) {
        // Cancelling again changes nothing: only the whole series can go.
        // The occurrence becomes active again when it is saved on its own.
        if (AskDialog(GetText(155), GetText(1101), forms::MainWindow(), false, 7) != 6)
            return;
        ChangeListed(ChangeKind::Delete, kvl_Reservations, id, listed, [parent] { DeleteWithOccurrences(parent); });
    } else if (series) {
        frm_DialogSerie::Title = GetText(155);
        frm_DialogSerie::Message = GetText(157);
        forms::Get<frm_DialogSerie>().ShowModal(forms::MainWindow());
        if (frm_DialogSerie::Result == 1)
            ChangeListed(ChangeKind::Delete, kvl_Reservations, id, listed,
                         [parent] { DeleteWithOccurrences(parent); });
        else if (frm_DialogSerie::Result == 2)
            ChangeListed(ChangeKind::Cancel, kvl_Reservations, id, listed, [id] {
                ExecuteSQL(QStringLiteral("UPDATE tbl_Reservations Set Active=0, ListState=")
                           + db::SqlText(CancelledStateText()) + QStringLiteral(" WHERE ReservationID=")
                           + QString::number(id));
            });
    } else {
        if (AskDialog(GetText(154), GetText(156, EchoText(client)), forms::MainWindow(), false, 7) != 6)
            return;
        ChangeListed(ChangeKind::Delete, kvl_Reservations, id, listed, [id] { DeleteWithOccurrences(id); });
    }
}

void frm_Reservations::btn_Print_Click()
{
    if (const int id = CommandTarget()) {
        ReservationListActions &actions = Actions();
        SendSheet(id, actions.printSheet ? actions.printSheet : DefaultPrintSheet);
    }
}

void frm_Reservations::btn_SendMail_Click()
{
    if (const int id = CommandTarget()) {
        ReservationListActions &actions = Actions();
        SendSheet(id, actions.mailReservation ? actions.mailReservation : DefaultMail);
    }
}

void frm_Reservations::btn_PrintReservations_Click()
{
    const auto &open = Actions().printSelect;
    (open ? open : DefaultPrintSelect)(*this, forms::MainWindow());
}

void frm_Reservations::btn_AddNew_Click()
{
    if (forms::IsLoaded<frm_Main>())
        forms::Get<frm_Main>().ShowMainTab(1);
}

void frm_Reservations::btn_Calendar_Click()
{
    if (page::PickDate())
        RefreshReservations();
}

void frm_Reservations::btn_Rooms_Click()
{
    page::PickVenue(1, 160);
}

void frm_Reservations::btn_SelectTime_Click()
{
    page::PickTime(1);
}

void frm_Reservations::ListKeyDown(short &keyCode, short &shift)
{
    if (keyCode == kKeyF5) {
        forms::BusyCursor busy;
        kvl_Reservations->Requery();
    } else if (keyCode == kKeyDelete) {
        btn_Delete_Click();
    }
    if (forms::IsLoaded<frm_Main>()) {
        int key = keyCode;
        forms::Get<frm_Main>().Form_KeyDown(key, shift);
    }
}

void frm_Reservations::ListDblClick()
{
    try {
        const int id = int(ToLong(kvl_Reservations->CursorID()));
        if (id > 0)
            ShowReservationID(id);
    } catch (const std::exception &) {
        // A double click that fails does nothing.
    }
}

} // namespace vlt
