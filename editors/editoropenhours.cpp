/*
 * Edits the week's opening hours and the closed days. The week is seven rows of four time boxes
 * and an open box. LoadWeek fills them from the tbl_OpenHours rows keyed 1 to 7, CheckOpenHours
 * normalises them in place as boxes are left or open boxes clicked, and SaveWeek writes them all
 * when OK is pressed. The closed days are a list over tbl_ClosedDays and a panel: ShowClosedDayID
 * fills the panel, any edit swaps Add for Save, SaveDayClick and DeleteDayClick commit one row at
 * once, and ShowClosedDayAgain resets the panel. m_currentID holds the key of the day in the
 * panel, 0 for a new one.
 */
#include "editors/editoropenhours.h"

#include "controls/list/equalicons.h"
#include "controls/list/kvcolumn.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/openingreads.h"
#include "core/lib/recordbinding.h"
#include "core/lib/rules.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/mainwindow.h"
#include "core/ui/runwrites.h"
#include "core/ui/translateform.h"
#include "editors/editorstyle.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/reservationlist.h"

#include <QCoreApplication>
#include <QLocale>

namespace vlt {

namespace {

constexpr QSize kDesignSize{800, 522};

// The week's grid: a row per weekday, the columns' left edges.
constexpr int kRowTop = 72;
// Row d's top is kRowTop + d * kRowStep; Sunday (d = 6) lies at 72 + 204 = 276, and the
// explanation label starts one row further down plus 8, at 72 + 238 + 8 = 318.
constexpr int kRowStep = 34;
constexpr int kRowHeight = 26;
// Used both for the date box's text length and as the least length FitDateBox keeps when it
// resizes that box.
constexpr int kClosedDateLength = 12;   // the least length of the date box
constexpr int kDayLeft = 16;
// The first two columns are the from-midnight pair (Time1, Time2) and the last two the day's pair
// (Time3, Time4); captions 1 and 4, 146 wide, span each pair.
constexpr int kTimeLeft[4] = {74, 150, 240, 316};
constexpr int kTimeWidth = 70;
constexpr int kOpenLeft = 408;

// The closed-day panel.
constexpr QRect kListPanel{462, 40, 276, 250};
// The move buttons stand right of the list panel, whose right edge is 462 + 276 = 738.
constexpr int kMoveLeft = 746;
constexpr int kMoveSize = 36;
constexpr int kPanelLeft = 462;
constexpr int kPanelRight = 782;
constexpr int kButtonWidth = 104;
constexpr int kButtonHeight = 30;


// Creates, names, styles and places a check box in one call, for the seven open boxes and the
// yearly box.
forms::CheckBox *AddCheckBox(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *box = new forms::CheckBox(parent, caption);
    box->setObjectName(QString::fromLatin1(name));
    StyleCheckBox(box);
    box->setGeometry(place);
    return box;
}

// Re-shows the main window's current tab; nothing happens when the main window is not loaded.
void ShowCurrentPage()
{
    if (auto *main = forms::Loaded<frm_Main>())
        main->ShowMainTab(G().CurrentPage);
}

} // namespace

// Pages that are not loaded are skipped; on each loaded one the flag is set before ShowOpenHours
// runs.
void ShowPagesOpenHours()
{
    if (auto *page = forms::Loaded<frm_Availability>()) {
        page->BRESETOPENHOURS = true;
        page->ShowOpenHours();
    }
    if (auto *page = forms::Loaded<frm_Reservations>()) {
        page->BRESETOPENHOURS = true;
        page->ShowOpenHours();
    }
}

frm_EditorOpenHours::frm_EditorOpenHours()
    : EditorForm(QStringLiteral("frm_EditorOpenHours"), QStringLiteral("\u00d6FFNUNGSZEITEN"), kDesignSize,
                 QString(), QString(), kReadWhat)
{
    // The grid's headings and its explanation.
    AddCaption(0, QStringLiteral("Tag"), QRect(kDayLeft, 40, 56, 16));
    AddCaption(1, QStringLiteral("ab 0 Uhr"), QRect(kTimeLeft[0], 34, 146, 16));
    AddCaption(2, QStringLiteral("von"), QRect(kTimeLeft[0], 52, kTimeWidth, 16));
    AddCaption(3, QStringLiteral("bis"), QRect(kTimeLeft[1], 52, kTimeWidth, 16));
    AddCaption(4, QStringLiteral("Tages\u00f6ffnung"), QRect(kTimeLeft[2], 34, 146, 16));
    AddCaption(5, QStringLiteral("von"), QRect(kTimeLeft[2], 52, kTimeWidth, 16));
    AddCaption(6, QStringLiteral("bis"), QRect(kTimeLeft[3], 52, kTimeWidth, 16));
    AddCaption(7, QStringLiteral("offen"), QRect(kOpenLeft - 8, 52, 48, 16));
    forms::Label *explain = AddInfoLabel("lbl_Explain", QRect(kDayLeft, kRowTop + 7 * kRowStep + 8, 426, 96));
    explain->setWordWrap(true);
    explain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    explain->SetCaption(QStringLiteral(
        "Die Stunden ab 0 Uhr geh\u00f6ren zur \u00d6ffnung des Vortags, die \u00fcber Mitternacht "
        "hinausreicht. Ein Tagesende von 00:00 ist Mitternacht. Ein Tagesende vor der \u00d6ffnungszeit "
        "wird auf den folgenden Tag \u00fcbertragen."));

    // Builds one row per weekday: its day label, four time boxes and the open box, all carrying
    // control index d + 1 (1 to 7).
    for (int d = 0; d < 7; ++d) {
        const int top = kRowTop + d * kRowStep;
        auto *day = new forms::Label(this);
        day->setObjectName(QStringLiteral("lbl_Day"));
        day->setProperty(kControlIndexProperty, d + 1);
        StyleCaption(day);
        day->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        day->setGeometry(kDayLeft, top, 56, kRowHeight);
        lbl_Day[size_t(d)] = day;

        // Pointers to the four arrays let one inner loop fill column c of row d.
        std::array<forms::TextBox *, 7> *const columns[4] = {&tbx_Time1, &tbx_Time2, &tbx_Time3, &tbx_Time4};
        const char *const names[4] = {"tbx_Time1", "tbx_Time2", "tbx_Time3", "tbx_Time4"};
        for (int c = 0; c < 4; ++c) {
            forms::TextBox *box =
                AddTextBox(names[c], QString(), 8, QRect(kTimeLeft[c], top, kTimeWidth, kRowHeight));
            box->setProperty(kControlIndexProperty, d + 1);
            box->SetSelectOnFocus(true);
            (*columns[c])[size_t(d)] = box;
        }
        forms::CheckBox *open = AddCheckBox(this, "btn_Closed", QString(), QRect(kOpenLeft, top + 3, 24, 20));
        open->setProperty(kControlIndexProperty, d + 1);
        btn_Closed[size_t(d)] = open;

        // Only the first and last boxes of a row react to losing focus: leaving Time1 re-checks
        // the week, and leaving Time4 may carry a closing time past midnight into the next day.
        connect(tbx_Time1[size_t(d)], &forms::TextBox::LostFocus, this, &frm_EditorOpenHours::CheckOpenHours);
        connect(tbx_Time4[size_t(d)], &forms::TextBox::LostFocus, this, [this, d] { ClosingTimeLeft(d); });
        connect(open, &forms::CheckBox::Click, this, [this, d] { OpenBoxClicked(d); });
    }
    // Tab runs across a row and then on to the next row's first box; Sunday's last box (d = 6) is
    // given no successor here.
    for (int d = 0; d < 7; ++d) {
        setTabOrder(tbx_Time1[size_t(d)], tbx_Time2[size_t(d)]);
        setTabOrder(tbx_Time2[size_t(d)], tbx_Time3[size_t(d)]);
        setTabOrder(tbx_Time3[size_t(d)], tbx_Time4[size_t(d)]);
        if (d < 6)
            setTabOrder(tbx_Time4[size_t(d)], tbx_Time1[size_t(d + 1)]);
    }

    // The closed days.
    pic_Venues = new QWidget(this);
    pic_Venues->setObjectName(QStringLiteral("pic_Venues"));
    pic_Venues->setGeometry(kListPanel);
    kvl_ClosedDays = new kv_List(pic_Venues);
    kvl_ClosedDays->setObjectName(QStringLiteral("kvl_ClosedDays"));
    StyleList(kvl_ClosedDays);
    // The four move buttons stand in one column of kMoveSize steps beside the list, as tall as the
    // list panel.
    const MoveButtons move = AddMoveButtons(this, kvl_ClosedDays,
                                            QRect(kMoveLeft, kListPanel.top(), kMoveSize, kListPanel.height()),
                                            kMoveSize, 6);
    btn_MoveTop = move.top;
    btn_MoveUp = move.up;
    btn_MoveDown = move.down;
    btn_MoveBottom = move.bottom;

    const int width = kPanelRight - kPanelLeft;
    AddCaption(8, QStringLiteral("Bezeichnung"), QRect(kPanelLeft, 298, width, 16));
    tbx_DayName = AddTextBox("tbx_DayName", QString(), 50, QRect(kPanelLeft, 316, width, kRowHeight));
    AddCaption(9, QStringLiteral("Datum"), QRect(kPanelLeft, 348, 140, 16));
    tbx_ClosedDate = AddTextBox("tbx_ClosedDate", QString(), kClosedDateLength, QRect(kPanelLeft, 366, 112, kRowHeight));
    btn_Calendar = AddButton("btn_Calendar", QStringLiteral("\u2026"), QRect(kPanelLeft + 116, 366, 30, kRowHeight));
    lbl_Yearly = AddCheckBox(this, "lbl_Yearly", QStringLiteral("j\u00e4hrlich"),
                             QRect(kPanelLeft + 162, 366, width - 162, kRowHeight));
    lbl_MutDate = AddInfoLabel("lbl_MutDate", QRect(kPanelLeft, 398, width, 16));
    lbl_MutUser = AddInfoLabel("lbl_MutUser", QRect(kPanelLeft, 414, width, 16));

    const QRect addPlace(kPanelLeft, 438, kButtonWidth, kButtonHeight);
    // Add and Save share one place and only one of them is shown at a time: Save starts hidden,
    // and ClosedDayChanged and ShowClosedDayID swap the two.
    btn_AddDay = AddButton("btn_AddDay", QStringLiteral("Neu"), addPlace);
    btn_SaveDay = AddButton("btn_SaveDay", QStringLiteral("Speichern"), addPlace);
    btn_DeleteDay = AddButton("btn_DeleteDay", QStringLiteral("L\u00f6schen"),
                              QRect(kPanelLeft + kButtonWidth + 8, 438, kButtonWidth, kButtonHeight));
    btn_SaveDay->hide();
    btn_DeleteDay->hide();

    btn_Cancel = AddButton("btn_Cancel", QStringLiteral("Abbrechen"),
                           QRect(kPanelRight - kButtonWidth, 480, kButtonWidth, kButtonHeight));
    btn_OK = AddButton("btn_OK", QStringLiteral("OK"),
                       QRect(kPanelRight - 2 * kButtonWidth - 8, 480, kButtonWidth, kButtonHeight));

    setTabOrder(tbx_DayName, tbx_ClosedDate);

    connect(btn_OK, &forms::PushButton::Click, this, &frm_EditorOpenHours::OKClick);
    connect(btn_Cancel, &forms::PushButton::Click, this, &frm_EditorOpenHours::CancelClick);
    connect(btn_AddDay, &forms::PushButton::Click, this, &frm_EditorOpenHours::AddDayClick);
    connect(btn_SaveDay, &forms::PushButton::Click, this, &frm_EditorOpenHours::SaveDayClick);
    connect(btn_DeleteDay, &forms::PushButton::Click, this, &frm_EditorOpenHours::DeleteDayClick);
    connect(btn_Calendar, &forms::PushButton::Click, this, &frm_EditorOpenHours::CalendarClick);
    connect(tbx_DayName, &forms::TextBox::Change, this, &frm_EditorOpenHours::ClosedDayChanged);
    connect(tbx_ClosedDate, &forms::TextBox::Change, this, &frm_EditorOpenHours::ClosedDayChanged);
    // A change to the yearly tick counts as an edit of the closed day, just as typing in the name
    // or date box does.
    connect(lbl_Yearly, &forms::CheckBox::CheckStateChanged, this, [this](int, int) { ClosedDayChanged(); });
    // Return in the date box saves the closed day, as the Save button does.
    connect(tbx_ClosedDate, &forms::TextBox::KeyDown, this, [this](int keyCode, int) {
        if (keyCode == KeyReturn)
            SaveDayClick();
    });
    // A click on a row shows that day. If it cannot be read, the cursor goes back to the day the
    // panel still shows. An id of 0 or less does nothing.
    connect(kvl_ClosedDays, &kv_List::ItemClick, this, [this](Variant &, int &, int &, int &, short &, short &) {
        const int id = int(ToLong(kvl_ClosedDays->CursorID()));
        if (id > 0 && !ShowClosedDayID(id))
            kvl_ClosedDays->PointAt(Variant(CurrentID()));
    });
    // F5 reads the list anew under a busy cursor; the Delete key runs the same path as the Delete
    // button.
    connect(kvl_ClosedDays, &kv_List::KeyDown, this, [this](short &keyCode, short &) {
        if (keyCode == KeyF5) {
            const forms::BusyCursor busy;
            kvl_ClosedDays->Requery();
        } else if (keyCode == KeyDelete) {
            DeleteDayClick();
        }
    });
}

QString frm_EditorOpenHours::myFormatDateTime(const QString &vInput, const QString &vFormat)
{
    return vlt::myFormatDateTime(vInput, vFormat);
}

bool frm_EditorOpenHours::IsD(const QString &vInput, bool Midnight)
{
    return vlt::IsD(vInput, Midnight);
}

double frm_EditorOpenHours::C2T(const QString &vInput, bool Midnight)
{
    return vlt::C2T(vInput, Midnight);
}

// The week is read before the list is set up, and the panel starts empty (key 0) with only Add
// shown.
void frm_EditorOpenHours::Form_Load()
{
    ApplyFormStyle(this);
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
    FitBorder();
    LoadWeek();
    ConfigureList();
    m_currentID = 0;
    btn_AddDay->show();
    btn_SaveDay->hide();
    btn_DeleteDay->hide();
}

void frm_EditorOpenHours::LoadWeek()
{
    // Part of the opening that runs it (the editor's load, a reload): a day
    // that can't be read stops it, since OK would write the defaults it
    // shows over the stored hours.
    OpeningReads reads(kReadWhat);
    // QLocale numbers the days 1 = Monday to 7 = Sunday, so row 0 gets Monday's short name.
    const QLocale locale = VLocale::Locale();
    // Earlier remembered rows are dropped, so only the rows read in this load are remembered.
    ForgetShown(QStringLiteral("tbl_OpenHours"));
    for (int d = 0; d < 7; ++d) {
        lbl_Day[size_t(d)]->SetCaption(locale.dayName(d + 1, QLocale::ShortFormat));
        // A day with no row, or whose read fails, shows Time1 00:00, Time4 20:00, the middle boxes
        // empty and the day open.
        QString t[4] = {QStringLiteral("00:00"), QString(), QString(), QStringLiteral("20:00")};
        bool open = true;
        try {
            RecordsetPtr rs =
                OpenRecordset(QStringLiteral("SELECT * FROM tbl_OpenHours WHERE OpenHourID=%1").arg(d + 1));
            if (rs && !rs->EOF_()) {
                RememberShown(QStringLiteral("tbl_OpenHours"), QStringLiteral("OpenHourID"), d + 1, *rs);
                for (int c = 0; c < 4; ++c)
                    t[c] = rs->Field(QStringLiteral("Time%1").arg(c + 1)).toText();
                // DayClosed 0 means open; any other value shows the day closed.
                open = rs->Field(QStringLiteral("DayClosed")).toDouble() == 0.0;
            }
        } catch (const std::exception &e) {
            // The failure is handed to reads and the defaults are still shown for that row; the
            // loop goes on with the next day.
            reads.Failed(e);
        }
        tbx_Time1[size_t(d)]->SetText(t[0]);
        tbx_Time2[size_t(d)]->SetText(t[1]);
        tbx_Time3[size_t(d)]->SetText(t[2]);
        tbx_Time4[size_t(d)]->SetText(t[3]);
        btn_Closed[size_t(d)]->SetValue(open ? 1 : 0);
    }
}

void frm_EditorOpenHours::Form_LanguageChanged()
{
    EditorForm::Form_LanguageChanged();
    lbl_Title->SetCaption(lbl_Title->Caption().toUpper());
    // Keys and text numbers match the headings given in ConfigureList, so a language change
    // re-labels the same three columns.
    ShowColumnHeaders(kvl_ClosedDays, {{"DayName", 176}, {"ClosedDate", 109}, {"Yearly", 177}});
}

void frm_EditorOpenHours::ConfigureList()
{
    kv_List &list = *kvl_ClosedDays;
    list.SetAutoRedraw(false);
    list.SetInitSQLOrder(QStringLiteral("ClosedDate"));
    // The yearly column shows its tick alone: it reads an empty text beside
    // the flag its tick follows.
    list.SetSQLSelect(QStringLiteral("SELECT *, '' AS YearlyTick FROM tbl_ClosedDays"));
    list.SetIDField(QStringLiteral("ClosedDayID"));
    list.SetKeybSearchField(QStringLiteral("DayName"));
    list.SetRowHeight(20);
    // A little wider than its panel: the scroll bar lies under the move buttons.
    list.setGeometry(0, 0, pic_Venues->width() + 20, pic_Venues->height());
    list.SetStretchIcons(false);
    list.Columns.Clear();
    list.Columns.Add(QStringLiteral("DayName"), GetText(176), QStringLiteral("DayName"), 0,
                     QStringLiteral("DayName @"), QString(), 120, 0);
    list.Columns.Add(QStringLiteral("ClosedDate"), GetText(109), QStringLiteral("ClosedDate"), 10,
                     QStringLiteral("ClosedDate @"), QString(), 80, 0);
    // The yearly column reads the always-empty YearlyTick and shows the checked picture by
    // default. The equal-icon added below swaps in the unchecked picture on rows whose Yearly
    // field equals false.
    auto yearly = list.Columns.Add(QStringLiteral("Yearly"), GetText(177), QStringLiteral("YearlyTick"), 0,
                                   QStringLiteral("Yearly @"), QString(), 60, 0, QPixmap(),
                                   forms::Pics::Get(QStringLiteral("img_CheckedList")));
    yearly->SetCaptionPrefix(QStringLiteral("    "));
    auto unchecked =
        yearly->EqualIcons()->Add(QStringLiteral("YearlyCheck"), forms::Pics::Get(QStringLiteral("img_UncheckedList")));
    unchecked->Equals()->Add(QStringLiteral("1"), QStringLiteral("Yearly"), Variant(false));
    yearly->SetColumnAlign(2);
    list.SetAutoRedraw(true);
    list.Refresh();
}

// Takes a snapshot of the boxes as they stand; a day counts as open only when its box's value is
// exactly 1.
OpenWeek frm_EditorOpenHours::ReadWeek() const
{
    OpenWeek week;
    for (size_t d = 0; d < 7; ++d) {
        week[d].time1 = tbx_Time1[d]->Text();
        week[d].time2 = tbx_Time2[d]->Text();
        week[d].time3 = tbx_Time3[d]->Text();
        week[d].time4 = tbx_Time4[d]->Text();
        week[d].open = btn_Closed[d]->Value() == 1;
    }
    return week;
}

void frm_EditorOpenHours::ShowWeek(const OpenWeek &week)
{
    // Only boxes that change are written, so a box being typed in keeps its caret.
    const auto set = [](forms::TextBox *box, const QString &text) {
        if (box->Text() != text)
            box->SetText(text);
    };
    // Only the four time boxes are written back: the open flags in week are never copied to the
    // check boxes here.
    for (size_t d = 0; d < 7; ++d) {
        set(tbx_Time1[d], week[d].time1);
        set(tbx_Time2[d], week[d].time2);
        set(tbx_Time3[d], week[d].time3);
        set(tbx_Time4[d], week[d].time4);
    }
}

// A round trip: the boxes are read into an OpenWeek, normalised by the library check, and any
// changed text is written back.
void frm_EditorOpenHours::CheckOpenHours()
{
    OpenWeek week = ReadWeek();
    vlt::CheckOpenHours(week);
    ShowWeek(week);
}

void frm_EditorOpenHours::ClosingTimeLeft(int day)
{
    OpenWeek week = ReadWeek();
    // Hours carried into a closed day would be emptied by the check at once:
    // the user decides whether they go or the day opens for them.
    const size_t next = size_t((day + 1) % 7);
    // (day + 1) % 7 wraps Sunday (6) round to Monday (0). The next day is opened for the carry
    // only when day is a valid row and that day was closed.
    const bool nextClosed = day >= 0 && day < 7 && !week[next].open;
    if (nextClosed)
        week[next].open = true;
    CarryClosingTime(week, day);
    if (nextClosed) {
        // When hours were carried and the answer is not 6, the next day's box is ticked open so
        // they stay. Otherwise the day is closed again and the check runs a second time, emptying
        // the carried hours.
        const bool carried = StartsAtMidnight(week[next]);
        if (carried && AskDialog(GetText(92), GetText(93), this) != 6) {
            btn_Closed[next]->SetValue(1);
        } else {
            week[next].open = false;
            vlt::CheckOpenHours(week);
        }
    }
    ShowWeek(week);
}

void frm_EditorOpenHours::OpenBoxClicked(int day)
{
    // Only unticking (value 0) asks. On answer 6 the next day's Time1 and Time2 are emptied. The
    // week is checked either way.
    if (btn_Closed[size_t(day)]->Value() == 0) {
        // The following day's from-midnight hours are this day's evening
        // carried past midnight: offer to remove them with it.
        const size_t next = size_t((day + 1) % 7);
        if (StartsAtMidnight(ReadWeek()[next]) && AskDialog(GetText(92), GetText(93), this) == 6) {
            tbx_Time1[next]->SetText(QString());
            tbx_Time2[next]->SetText(QString());
        }
    }
    CheckOpenHours();
}

bool frm_EditorOpenHours::SaveWeek()
{
    // Under user management only an administrator changes the opening hours.
    if (!SettingsRightsOrSay(this))
        return false;
    // The boxes are read once before the transaction, so all seven writes come from one snapshot.
    const OpenWeek week = ReadWeek();
    return RunSave([&] {
        for (int d = 0; d < 7; ++d) {
            const OpenDay &day = week[size_t(d)];
            // Each day's row is opened as it was remembered at load; a day with no row gets a new
            // one, with its key set from d + 1.
            RecordsetPtr rs = OpenShownRow(QStringLiteral("tbl_OpenHours"), QStringLiteral("OpenHourID"), d + 1);
            if (rs->EOF_())
                rs->AddNew();
            rs->SetField(QStringLiteral("OpenHourID"), Variant(d + 1));
            rs->SetField(QStringLiteral("Time1"), Variant(day.time1.trimmed()));
            rs->SetField(QStringLiteral("Time2"), Variant(day.time2.trimmed()));
            rs->SetField(QStringLiteral("Time3"), Variant(day.time3.trimmed()));
            rs->SetField(QStringLiteral("Time4"), Variant(day.time4.trimmed()));
            // Stored inverted against the box: an open day writes DayClosed 0, a closed one 1.
            rs->SetField(QStringLiteral("DayClosed"), Variant(day.open ? 0 : 1));
            rs->Update();
        }
    });
}

void frm_EditorOpenHours::OKClick()
{
    // A week that could not be read again holds nothing to write.
    if (!btn_OK->isEnabled())
        return;
    // Runs before the question and the save, so the week written is the normalised one.
    CheckOpenHours();
    // A closed day with unsaved edits: answer 6 saves only that day and leaves the editor open.
    // Any other answer drops those edits, and the week is saved.
    if (btn_SaveDay->isVisibleTo(this)) {
        if (AskDialog(GetText(96), GetText(97), this) == 6) {
            SaveDayClick();
            return;
        }
    }
    // A week the database refused stays in the editor to be tried again.
    if (!SaveWeek())
        return;
    const ReadsAfterCommit committed(ChangeKind::Save);
    // The current page is redrawn after the closed days are read anew.
    Unload();
    ShowCurrentPage();
}

void frm_EditorOpenHours::CancelClick()
{
    Unload();
    ShowCurrentPage();
}

void frm_EditorOpenHours::Form_KeyDown(int &keyCode, int)
{
    // Escape is consumed (set to 0) and closes the editor, without the re-show of the current page
    // that Cancel does.
    if (keyCode == KeyEscape) {
        keyCode = 0;
        Unload();
    }
}

void frm_EditorOpenHours::EditorUnload()
{
    // Runs on every close; the caches are reset before the pages redraw, so the time bars read the
    // closed days anew.
    ResetClosedDayCaches();
    // Whatever was saved, the time bars show it at once.
    ShowPagesOpenHours();
}

bool frm_EditorOpenHours::ShowClosedDayID(int vClosedDayID)
{
    // Everything the panel shows is read before any of it changes.
    OpeningReads reads(kReadWhat);
    RecordsetPtr rs;
    QString name, date, mutDate, mutUser;
    bool yearly = false;
    bool found = false;
    try {
        rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_ClosedDays WHERE ClosedDayID=%1").arg(vClosedDayID));
        // A key with no row leaves found false, and every field then stays empty.
        found = !rs->EOF_();
        if (found) {
            name = rs->Field(QStringLiteral("DayName")).toText();
            bool ok = false;
            const double day = rs->Field(QStringLiteral("ClosedDate")).toDate(&ok);
            // A date that does not convert leaves the date box empty.
            if (ok)
                date = VLocale::ShortDate(day);
            yearly = rs->Field(QStringLiteral("Yearly")).toDouble() != 0.0;
            const double mut = rs->Field(QStringLiteral("MutDate")).toDate(&ok);
            // The change stamp shows the date part only, in the long format.
            mutDate = ok ? VLocale::LongDate(DateOnly(mut)) : QString();
            mutUser = rs->Field(QStringLiteral("MutUser")).toText();
        }
    } catch (const std::exception &e) {
        reads.Failed(e);
    }
    // Empty fields under the day's key would let a save overwrite it.
    if (reads.TellStopped())
        return false;
    // The key is taken only after every read has succeeded, so a refused read leaves the panel and
    // m_currentID on the earlier day.
    m_currentID = vClosedDayID;
    ForgetShown(QStringLiteral("tbl_ClosedDays"));
    if (found)
        RememberShown(QStringLiteral("tbl_ClosedDays"), QStringLiteral("ClosedDayID"), vClosedDayID, *rs);
    // The fields are enabled before they are filled; ShowClosedDayAgain disables them when a read
    // fails.
    SetFieldsRead({tbx_DayName, tbx_ClosedDate, lbl_Yearly, btn_Calendar}, true);
    tbx_DayName->SetText(name);
    // The date box is sized before its text is set, moving the calendar button and the yearly box
    // with it.
    FitDateBox(tbx_ClosedDate, kClosedDateLength, {btn_Calendar, lbl_Yearly});
    tbx_ClosedDate->SetText(date);
    lbl_Yearly->SetValue(yearly ? 1 : 0);
    ShowChangeStamp(found, mutDate, mutUser);
    // After the filling, whose change notifications offered the save.
    btn_AddDay->show();
    // Delete is offered for any key but 0, which stands for a new day.
    btn_DeleteDay->setVisible(vClosedDayID != 0);
    btn_SaveDay->hide();
    return true;
}

void frm_EditorOpenHours::ShowClosedDayAgain(int vClosedDayID)
{
    if (ShowClosedDayID(vClosedDayID))
        return;
    // Only the closed day's fields could not be read: they hold no day any
    // more, and the week keeps what was typed there.
    m_currentID = 0;
    // The day's remembered row is dropped, so a later save cannot be matched against a day no
    // longer shown.
    ForgetShown(QStringLiteral("tbl_ClosedDays"));
    SetFieldsRead({tbx_DayName, tbx_ClosedDate, lbl_Yearly, btn_Calendar}, false);
    ShowChangeStamp(false);
    btn_SaveDay->hide();
    btn_DeleteDay->hide();
    btn_AddDay->show();
}

QStringList frm_EditorOpenHours::ShownColumns(const QString &table) const
{
    // Names the columns remembered for each table; any other table gets none.
    if (table == QLatin1String("tbl_OpenHours"))
        return {QStringLiteral("Time1"), QStringLiteral("Time2"), QStringLiteral("Time3"), QStringLiteral("Time4"),
                QStringLiteral("DayClosed")};
    if (table == QLatin1String("tbl_ClosedDays"))
        return {QStringLiteral("DayName"), QStringLiteral("ClosedDate"), QStringLiteral("Yearly")};
    return {};
}

void frm_EditorOpenHours::ReloadRecord(const RecordConflict &conflict)
{
    // Week conflicts are handled here; a conflict on any other table is taken as a closed-day
    // conflict.
    if (conflict.table() == QLatin1String("tbl_OpenHours")) {
        // The week read anew as one opening: a lock's stop would show the
        // defaults, which OK would then write.
        OpeningReads reads(kReadWhat);
        LoadWeek();
        // On a clean reload the reloaded week is normalised and the editor stays as it was.
        if (!reads.TellStopped()) {
            CheckOpenHours();
            return;
        }
        // The week's input was given up for the reload; a closed day typed
        // but not saved stays, with the week empty and no OK.
        if (!ClosedDayEdited()) {
            // With no closed-day edit to keep, the editor is offered for closing.
            CloseUnlessShown(false);
            return;
        }
        for (size_t d = 0; d < 7; ++d)
            SetFieldsRead({tbx_Time1[d], tbx_Time2[d], tbx_Time3[d], tbx_Time4[d], btn_Closed[d]}, false);
        // With OK disabled, OKClick returns before it writes anything.
        btn_OK->setEnabled(false);
        return;
    }
    kvl_ClosedDays->Requery();
    // A deleted day empties the panel; otherwise the conflicting day is shown again.
    ShowClosedDayAgain(conflict.deleted() ? 0 : conflict.id());
}

// The panel is edited when its fields are enabled and Add is hidden, as ClosedDayChanged leaves
// it.
bool frm_EditorOpenHours::ClosedDayEdited() const
{
    // Any change in the panel hides Add until a day is shown again.
    return tbx_DayName->isEnabled() && !btn_AddDay->isVisibleTo(this);
}

void frm_EditorOpenHours::ClosedDayChanged()
{
    // Save is offered only while the name is not blank; Add is hidden on any change, and
    // ClosedDayEdited reads that.
    btn_SaveDay->setVisible(!tbx_DayName->Text().trimmed().isEmpty());
    btn_AddDay->hide();
}

void frm_EditorOpenHours::AddDayClick()
{
    // Not shown, the fields keep the day they show, under its key.
    if (ShowClosedDayID(0))
        tbx_DayName->setFocus();
}

bool frm_EditorOpenHours::SaveDayClick()
{
    // A panel left unread after a save holds no day to save.
    if (!tbx_DayName->isEnabled() || !SettingsRightsOrSay(this))
        return false;
    double date = 0.0;
    // A date that ReadTypedDate cannot read stops the save before anything is opened, and focus
    // returns to the date box.
    if (!ReadTypedDate(tbx_ClosedDate->Text(), &date)) {
        ShowErrorDialog(GetText(98), GetText(99), this);
        tbx_ClosedDate->setFocus();
        return false;
    }
    int id = 0;
    // Nothing is written on a failure; the input stays to be mended.
    const bool saved = RunSave([&] {
        // Key 0, or a key whose row is gone, gives an empty recordset, so a new row is added and
        // stamped as new.
        RecordsetPtr rs = OpenShownRow(QStringLiteral("tbl_ClosedDays"), QStringLiteral("ClosedDayID"), m_currentID);
        const bool newRow = rs->EOF_();
        if (newRow)
            rs->AddNew();
        rs->SetField(QStringLiteral("DayName"), Variant(tbx_DayName->Text()));
        rs->SetField(QStringLiteral("ClosedDate"), Variant::fromDate(date));
        rs->SetField(QStringLiteral("Yearly"), Variant(lbl_Yearly->Value() == 1 ? 1 : 0));
        StampBookkeeping(*rs, newRow);
        rs->Update();
        // The key is read after Update, so a newly added row yields its new key.
        id = int(ToLong(rs->Field(QStringLiteral("ClosedDayID"))));
    });
    if (!saved)
        return false;
    m_currentID = id;
    const ReadsAfterCommit committed(ChangeKind::Save);
    // The panel is emptied and ready for a new day before the list is read anew.
    ShowClosedDayAgain(0);
    kvl_ClosedDays->Requery();
    return true;
}

void frm_EditorOpenHours::DeleteDayClick()
{
    const int id = int(ToLong(kvl_ClosedDays->CursorID()));
    // The delete needs a selected row, a positive key and settings rights; otherwise it returns
    // quietly.
    if (kvl_ClosedDays->SelectedRows.Count() < 1 || id <= 0 || !SettingsRightsOrSay(this))
        return;
    // The name the question shows is read as an opening (see DeleteClick).
    QString name;
    {
        OpeningReads reads(kReadWhat);
        name = reads.Read(
            [&] { return EchoText(kvl_ClosedDays->ReadFieldValue(Variant(id), QStringLiteral("DayName")).toText()); });
        if (reads.TellStopped())
            return;
    }
    // The row as the list shows it is taken before the question. Inside the change, CheckListedRow
    // compares it with the stored row before the DELETE runs.
    const BoundValues listed = kvl_ClosedDays->ListedRow(Variant(id));
    if (AskDialog(GetText(94, name), GetText(95, name), forms::MainWindow()) != 6)
        return;
    // A delete refused keeps the panel on the day it shows.
    if (!RunListedChange(
            ChangeKind::Delete,
            [&] {
                CheckListedRow(QStringLiteral("tbl_ClosedDays"), QStringLiteral("ClosedDayID"), id, listed);
                ExecuteSQL(QStringLiteral("DELETE FROM tbl_ClosedDays WHERE ClosedDayID=%1").arg(id));
            },
            SaveErrorTitle(), this, [this] { kvl_ClosedDays->Requery(); }))
        return;
    // Reached only after the delete committed; the panel then returns to an empty new day.
    const ReadsAfterCommit committed(ChangeKind::Delete);
    ShowClosedDayAgain(0);
}

void frm_EditorOpenHours::CalendarClick()
{
    double date = 0.0;
    // A date box that cannot be read starts the picker on today's date, with the time dropped.
    if (!ReadTypedDate(tbx_ClosedDate->Text(), &date))
        date = DateOnly(PickerNow());
    auto &picker = forms::Get<frm_DateSelector>();
    frm_DateSelector::SelectedDate = date;
    frm_DateSelector::CalenderMode = 4;
    // When ShowReset returns false, the picker is not shown and the date box is left unchanged.
    if (!picker.ShowReset())
        return;
    picker.ShowModal(this);
    QCoreApplication::processEvents();
    // The picker's date is written back with its time dropped, in the short locale format.
    tbx_ClosedDate->SetText(VLocale::ShortDate(DateOnly(frm_DateSelector::SelectedDate)));
}

} // namespace vlt
