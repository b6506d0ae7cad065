/*
 * Builds and runs the reservation half of the reservation editor: the date, time, duration,
 * persons, state and repetition fields, a summary of what will be saved, and OK and Cancel. Fill
 * resets the form and calls ShowReservationID, which reads every value into locals before copying
 * them into the m_ fields and the controls. Each field handler updates the m_ values, keeping
 * begin, end, day and time consistent through FollowBegin and FollowEnd, and redraws the summary
 * with ShowResumee. OK checks the input, may ask about edited occurrences, and passes
 * CollectInput's snapshot to the installed saver or to SaveReservation. Closing hides the editor
 * unless the application is ending.
 */
#include "reservations/editorreservation.h"
#include "reservations/editorreservation_form.h"
#include "platform/codes/palette.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/helpers.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/rules.h"
#include "core/lib/texts.h"
#include "core/ui/binder.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/runwrites.h"
#include "core/ui/translateform.h"
#include "platform/base/oledate.h"
#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/reservationlist.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace vlt {

using namespace resveditor;

namespace {

// When empty, OK falls back to SaveReservation; SetReservationSaver installs or replaces it.
ReservationSaver g_saver;

constexpr QSize kDesignSize{968, 540};
constexpr int kResvLeft = 650;          // the reservation area's captions
constexpr int kResvField = 760;         // and its fields
constexpr int kResvDateLength = 10;     // the least length of the date box

// The time of day to the minute, as the short time format keeps it.
double ToMinute(double serial)
{
    // The result lies on 1899-12-30, serial day 0 of the OLE date form, so it is a pure time
    // fraction with the seconds dropped. For example, 14:37:45 on any day gives 877 / 1440.
    const DateParts p = SplitSerial(serial);
    return MakeSerial(1899, 12, 30, p.hour, p.minute);
}

// The day with the time of day, to the second.
double At(double day, double time)
{
    // The date part is taken from day and the time part from time, seconds kept, so a full serial
    // in either argument is cut to its own half.
    const DateParts d = SplitSerial(DateOnly(day));
    const DateParts t = SplitSerial(TimeOnly(time));
    return MakeSerial(d.year, d.month, d.day, t.hour, t.minute, t.second);
}

double AddMinutes(double serial, int minutes)
{
    // Minutes become a day fraction (90 minutes is 0.0625); splitting and rebuilding puts the
    // result on whole parts and moves the day when midnight is crossed.
    const DateParts p = SplitSerial(serial + minutes / 1440.0);
    return MakeSerial(p.year, p.month, p.day, p.hour, p.minute, p.second);
}

// A whole number of persons or repetitions from the box's text.
int WholeNumber(const QString &text)
{
    // The callers guard the result: persons below 1 are refused and repetitions below 0 are raised
    // to 0.
    return int(ToLong(Variant(text)));
}

// Whether a drop-down's change can be taken: what its row stands for was
// read. Else the drop-down shows its row from before again, the editor keeps
// what it had, and the user is told once (the drop-down may have told already).
template<class T>
bool ChoiceRead(kv_Combo *combo, const Lookup<T> &answer, int what)
{
    if (answer.Read())
        return true;
    combo->UndoChange();
    if (!combo->ReadStopped())
        TellNotRead(what, answer.Failure());
    return false;
}

} // namespace

ReservationSaver SetReservationSaver(ReservationSaver saver)
{
    // The previous saver is handed back so a caller can put it in place again.
    ReservationSaver previous = std::move(g_saver);
    g_saver = std::move(saver);
    return previous;
}

// ---- building the form ----

namespace {

// The editors' input look: the page colours with the accent frame.
void StyleInput(forms::TextBox *box)
{
    box->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    // The focused editor gets a one-pixel frame in the accent colour on top of the input box
    // style.
    box->Editor()->setStyleSheet(palette::InputBoxStyle(QStringLiteral("QLineEdit, QPlainTextEdit"), 0x005C6C78) +
                                 QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus { border: 1px solid ") +
                                 palette::Css(palette::kAccent) + QStringLiteral("; }"));
}

void StyleCaption(forms::Label *label, bool heading = false)
{
    label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), heading ? 10 : 9, heading));
    label->SetForeColor(heading ? forms::kColorAccent : palette::kLightText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void StyleCombo(kv_Combo *combo)
{
    combo->SetFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
    combo->SetBackColor(palette::kInputBack);
    combo->SetForeColor(palette::kLightText);
}

} // namespace

namespace resveditor {

forms::PushButton *Button(QWidget *parent, const char *name, const QString &caption, const QRect &place)
{
    auto *button = new forms::PushButton(parent, caption);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

forms::TextBox *MakeBox(QWidget *parent, const char *name, int maxLength, const QRect &place, bool multiLine)
{
    auto *box = new forms::TextBox(parent, multiLine);
    box->setObjectName(QString::fromLatin1(name));
    box->SetMaxLength(maxLength);
    box->setGeometry(place);
    StyleInput(box);
    return box;
}

kv_Combo *MakeCombo(QWidget *parent, const char *name, const QString &select, const QString &boundID,
                    const QString &boundText, const QString &order, int dropDownHeight, const QRect &place)
{
    auto *combo = new kv_Combo(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->SetSQLSelect(select);
    combo->SetBoundID(boundID);
    combo->SetBoundText(boundText);
    combo->SetSQLOrder(order);
    combo->SetRowHeight(20);
    combo->SetDropDownHeight(dropDownHeight);
    combo->setGeometry(place);
    StyleCombo(combo);
    return combo;
}

// The label is stored in labels at index, so index must be below 26; every caption shares the
// object name "Label" and is told apart by the index property.
forms::Label *MakeCaption(QWidget *parent, std::array<forms::Label *, 26> &labels, int index, const QString &caption,
                          const QRect &place, bool heading)
{
    auto *label = new forms::Label(parent, caption);
    label->setObjectName(QStringLiteral("Label"));
    label->setProperty(kControlIndexProperty, index);
    label->setGeometry(place);
    StyleCaption(label, heading);
    labels[size_t(index)] = label;
    return label;
}

} // namespace resveditor


frm_EditorReservation::frm_EditorReservation()
    : PopupForm(QStringLiteral("frm_EditorReservation"), QStringLiteral("RESERVIERUNG"), kDesignSize, kTitleHeight)
{
    // The customer panel is built first and the reservation area beside it; FitBorder then fits
    // the frame to both.
    BuildCustomerPanel();
    BuildReservationArea();
    FitBorder();
}

void frm_EditorReservation::BuildReservationArea()
{
    const int top = kTitleHeight + 14;
    MakeCaption(this, Label, 25, QStringLiteral("Reservation"), QRect(kResvLeft, top, 300, 22), true);
    // The field rows start 30 pixels under the heading and are kRowPitch apart; caption places a
    // 104-pixel caption at the left of row n.
    auto row = [top](int n) { return top + 30 + n * kRowPitch; };
    auto caption = [this, &row](int index, const QString &text, int n) {
        return MakeCaption(this, Label, index, text, QRect(kResvLeft, row(n), 104, kFieldHeight));
    };

    caption(16, QStringLiteral("Datum"), 0);
    tbx_ResvDate = MakeBox(this, "tbx_ResvDate", kResvDateLength, QRect(kResvField, row(0), 150, kFieldHeight));
    btn_Calendar = Button(this, "btn_Calendar", QStringLiteral("..."), QRect(kResvField + 156, row(0), 36, kFieldHeight));

    caption(17, QStringLiteral("Beginn"), 1);
    tbx_TimeFrom = MakeBox(this, "tbx_TimeFrom", 10, QRect(kResvField, row(1), 80, kFieldHeight));

    caption(18, QStringLiteral("Dauer"), 2);
    drp_Duration = MakeCombo(this, "drp_Duration", QStringLiteral("SELECT * FROM tbl_Durations"),
                             QStringLiteral("DurationID"), QStringLiteral("DurationText"), QStringLiteral("Minutes"),
                             280, QRect(kResvField, row(2), 192, kFieldHeight));

    caption(19, QStringLiteral("Personen"), 3);
    tbx_Persons = MakeBox(this, "tbx_Persons", 10, QRect(kResvField, row(3), 80, kFieldHeight));

    caption(21, QStringLiteral("Status"), 4);
    drp_State = MakeCombo(this, "drp_State", QStringLiteral("SELECT * FROM tbl_States"), QStringLiteral("StateID"),
                          QStringLiteral("StateText"), QStringLiteral("StateID"), 100,
                          QRect(kResvField, row(4), 192, kFieldHeight));

    // Caption index 20 is the one Fill hides together with the repetition fields.
    caption(20, QStringLiteral("Wiederholung"), 5);
    drp_Interval = MakeCombo(this, "drp_Interval", QStringLiteral("SELECT * FROM tbl_Intervals"),
                             QStringLiteral("IntervalID"), QStringLiteral("IntervalText"), QStringLiteral("IntervalID"),
                             140, QRect(kResvField, row(5), 192, kFieldHeight));
    drp_Interval->SetListWidth(210);
    // The count box sits on row 6 under the interval and takes at most three characters.
    tbx_Repetitions = MakeBox(this, "tbx_Repetitions", 3, QRect(kResvField, row(6), 44, kFieldHeight));
    tbx_Repetitions->SetSelectOnFocus(true);
    lbl_Rep = new forms::Label(this, QStringLiteral("weitere Termine"));
    lbl_Rep->setObjectName(QStringLiteral("lbl_Rep"));
    lbl_Rep->setGeometry(kResvField + 52, row(6), 140, kFieldHeight);
    StyleCaption(lbl_Rep);

    // The summary of what will be saved.
    const int summaryTop = row(7) - 6;
    MakeCaption(this, Label, 22, QStringLiteral("Zusammenfassung"), QRect(kResvLeft, summaryTop, 300, 22), true);
    auto summary = [this, summaryTop](const char *name, int n, int lines = 1) {
        auto *label = new forms::Label(this);
        label->setObjectName(QString::fromLatin1(name));
        // Summary lines are 22 pixels apart, starting 28 under their heading. A two-line entry
        // takes the next slot too, so the date uses slots 1 and 2 and persons follows at 3.
        label->setGeometry(kResvLeft, summaryTop + 28 + n * 22, kDesignSize.width() - kResvLeft - 18, 20 * lines);
        label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
        label->SetForeColor(palette::kLightText);
        label->setWordWrap(lines > 1);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    lbl_Venue = summary("lbl_Venue", 0);
    // A long date with its times may need a second line.
    lbl_ReservationDate = summary("lbl_ReservationDate", 1, 2);
    lbl_Persons = summary("lbl_Persons", 3);
    lbl_Objects = summary("lbl_Objects", 4, 2);
    lbl_State = summary("lbl_State", 6);
    lbl_Repetitions = summary("lbl_Repetitions", 7);

    // 540 - 18 - 30 = 492: the buttons end 18 pixels above the form's bottom.
    const int buttonTop = kDesignSize.height() - 18 - 30;
    btn_Cancel = Button(this, "btn_Cancel", QStringLiteral("Abbrechen"),
                        QRect(kDesignSize.width() - 18 - 110, buttonTop, 110, 30));
    btn_OK = Button(this, "btn_OK", QStringLiteral("OK"), QRect(btn_Cancel->x() - 10 - 110, buttonTop, 110, 30));

    connect(tbx_ResvDate, &forms::TextBox::LostFocus, this, &frm_EditorReservation::tbx_ResvDate_LostFocus);
    connect(btn_Calendar, &forms::PushButton::Click, this, &frm_EditorReservation::btn_Calendar_Click);
    connect(tbx_TimeFrom, &forms::TextBox::LostFocus, this, &frm_EditorReservation::tbx_TimeFrom_LostFocus);
    connect(tbx_Persons, &forms::TextBox::LostFocus, this, &frm_EditorReservation::tbx_Persons_LostFocus);
    connect(tbx_Repetitions, &forms::TextBox::Change, this, &frm_EditorReservation::tbx_Repetitions_Change);
    connect(tbx_Repetitions, &forms::TextBox::LostFocus, this, &frm_EditorReservation::tbx_Repetitions_LostFocus);
    // With a direct connection the handler runs before Change's emission returns, so ChoiceRead's
    // UndoChange acts on the drop-down at once.
    connect(
        drp_Duration, &kv_Combo::Change, this, [this](Variant &id, QString &) { drp_Duration_Change(id); },
        Qt::DirectConnection);
    connect(
        drp_State, &kv_Combo::Change, this, [this](Variant &id, QString &) { drp_State_Change(id); },
        Qt::DirectConnection);
    connect(
        drp_Interval, &kv_Combo::Change, this, [this](Variant &id, QString &) { drp_Interval_Change(id); },
        Qt::DirectConnection);
    connect(btn_OK, &forms::PushButton::Click, this, &frm_EditorReservation::btn_OK_Click);
    connect(btn_Cancel, &forms::PushButton::Click, this, &frm_EditorReservation::btn_Cancel_Click);
}

void frm_EditorReservation::Form_Load()
{
    ApplyFormStyle(this);
    // The title in the language from the start; the activation sets it again
    // for the reservation shown.
    ShowTitle();
    FitBorder();
    ApplyAlpha();
    SetUpCustomerList();
}

// ---- opening and closing ----

void frm_EditorReservation::showEvent(QShowEvent *event)
{
    PopupForm::showEvent(event);
    // Filled once the show is done, so a reservation that is gone can close
    // the window again.
    if (!m_Activated)
        QMetaObject::invokeMethod(this, &frm_EditorReservation::Form_Activate, Qt::QueuedConnection);
}

void frm_EditorReservation::changeEvent(QEvent *event)
{
    PopupForm::changeEvent(event);
    // Every activation calls Form_Activate; its guard makes repeated activations after the first
    // fill do nothing.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frm_EditorReservation::Form_Activate()
{
    // A closed (hidden) editor is not filled: a late activation of a window
    // that closed itself on a missing reservation must not load it again.
    if (m_Activated || !IsLoaded() || !isVisible())
        return;
    Fill();
}

bool frm_EditorReservation::Open(QWidget *owner)
{
    // Filled before it shows: what it could not read is never on screen.
    if (!m_Activated && !Fill())
        return false;
    ShowModeless(owner);
    return true;
}

bool frm_EditorReservation::Fill()
{
    // The reads are told under the message for an existing or a new reservation, chosen by
    // m_ReservationID.
    OpeningReads reads(m_ReservationID != 0 ? kReservationNotRead : kNewReservationNotRead);
    m_RepetitionsChanged = false;
    m_DropModified = false;
    // The defaults, whatever an editor closed before held.
    tbx_Search->SetText(QString());
    btn_RemoveFilter_Click();
    ClearBoundControls(this);
    // Index 0 of lbl_Prefs is skipped here and in CollectInput.
    for (size_t i = 1; i < lbl_Prefs.size(); ++i)
        lbl_Prefs[i]->SetValue(forms::CheckBox::Unchecked);
    lbl_MutDate->SetCaption(QString());
    lbl_MutUser->SetCaption(QString());

    ShowTitle();
    ForgetSummaryTexts();

    const bool repeats = !m_HideRepeats;
    Label[20]->setVisible(repeats);
    lbl_Rep->setVisible(repeats);
    drp_Interval->setVisible(repeats);
    tbx_Repetitions->setVisible(repeats);

    // A false result means either that no row was found or that a read failed; m_notRead, set in
    // ShowReservationID, tells the two apart.
    const bool found = ShowReservationID(m_ReservationID);
    if (found) {
        ShowID(m_CustomerID);
        // The customer list of a load that could not read it reads again.
        if (kvl_Customers->ReadFailed())
            kvl_Customers->Requery();
        ShowResumee();
    }
    // Stopped reads are checked before found, so a read that OpeningReads already told closes the
    // editor without a second message.
    if (reads.TellStopped()) {
        CloseEditor();
        return false;
    }
    if (!found) {
        TellNotFound(reads);
        return false;
    }
    // Only a complete fill marks the editor active, which stops Open and Form_Activate from
    // reading it again.
    m_Activated = true;
    return true;
}

void frm_EditorReservation::TellNotFound(OpeningReads &reads)
{
    // With no read error recorded, the query ran and found no row, so the reservation is reported
    // as gone.
    if (!m_notRead) {
        TellGone();
        return;
    }
    // A read that failed otherwise (a damaged file) is no reservation gone.
    CloseEditor();
    reads.EndLock();
    TellNotRead(m_ReservationID != 0 ? kReservationNotRead : kNewReservationNotRead, *m_notRead);
}

void frm_EditorReservation::TellGone()
{
    CloseEditor();
    // Pending events are handled so the hidden editor is off the screen before the error dialog
    // appears.
    QCoreApplication::processEvents();
    ShowErrorDialog(GetText(106), GetText(107));
}

void frm_EditorReservation::CloseEditor()
{
    // Clearing m_Activated makes the next Open or activation fill the editor again.
    m_Activated = false;
    if (G().AppClosing)
        Unload();
    else
        hide();
}

void frm_EditorReservation::closeEvent(QCloseEvent *event)
{
    if (G().AppClosing) {
        PopupForm::closeEvent(event);
        return;
    }
    // The close is refused and the window only hidden, so the same editor is reused next time.
    event->ignore();
    CloseEditor();
}

void frm_EditorReservation::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        keyCode = 0;
        CloseEditor();
    }
}

// ---- loading ----

bool frm_EditorReservation::ShowReservationID(int vID)
{
    // Everything the fields show is read before any of them changes: a read
    // that fails leaves the editor as it was.
    m_notRead.reset();
    RecordsetPtr rs;
    // Work on copies: a failed read returns before m_Shown or m_ObjectIDs change. For a new
    // reservation, the objects already in m_ObjectIDs are kept.
    ShownReservation shown = m_Shown;
    QString objects = m_ObjectIDs;
    double begin = 0.0;
    double end = 0.0;
    int persons = 0;
    QString venueText;
    int durationID = 0;
    try {
        if (vID != 0) {
            rs = OpenRecordset(QStringLiteral("SELECT * FROM tbl_Reservations WHERE ReservationID=")
                               + QString::number(vID));
            // No row returns false with m_notRead empty, which Fill reports through TellGone.
            if (rs->EOF_())
                return false;
            objects = GetReservationObjectIDs(vID).Value();
            RememberReservation(shown, vID, m_EditSerie);
            begin = rs->Field("BeginDate").toDate();
            end = rs->Field("EndDate").toDate();
            persons = int(ToLong(rs->Field("Persons")));
        } else {
            // A new reservation takes the selected day and the global hours, or the open
            // availability view's window if that view is loaded.
            const double day = DateOnly(G().SelectedDate);
            double from = HoursToTime(G().TimeFromHours);
            double to = HoursToTime(G().TimeToHours);
            if (auto *view = forms::Loaded<frm_Availability>()) {
                from = view->GDATEFROM;
                to = view->GDATETO;
            }
            // A window that ends at 0:00 runs to midnight.
            begin = At(day, ToMinute(from));
            // From 18:00 to 0:00 on day D gives begin D 18:00 and end D+1 0:00, 360 minutes.
            end = At(ToMinute(to) == 0.0 ? day + 1 : day, ToMinute(to));
            persons = SumObjectPersons(objects).Value();
        }
        venueText = GetVenueNamesOfObjects(objects, QStringLiteral(", ")).Value();
        // The duration is rounded to whole minutes before its drop-down row is looked up; 1.5
        // hours finds the row for 90.
        durationID = GetDurationIDByMinutes(int(qRound((end - begin) * 1440.0))).Value();
    } catch (const db::DbError &e) {
        // A lock is told by the opening; any other failure by the opener.
        m_notRead = e;
        return false;
    }
    // m_Loading keeps tbx_Repetitions_Change from counting the SetText below as a user's change.
    m_Loading = true;
    m_ObjectIDs = objects;
    if (rs) {
        m_Shown = shown;
        m_State = int(ToLong(rs->Field("State")));
        m_CustomerID = int(ToLong(rs->Field("ClientFX")));
        m_RepParentID = int(ToLong(rs->Field("RepParentID")));
        m_Recurrency = int(ToLong(rs->Field("Recurrency")));
        m_Repetitions = int(ToLong(rs->Field("Repetitions")));
    } else {
        // A new reservation starts with no customer, state 1, interval 1 and no repetitions.
        RememberReservation(m_Shown, 0, true);
        m_CustomerID = 0;
        m_State = 1;
        m_RepParentID = 0;
        m_Recurrency = 1;
        m_Repetitions = 0;
    }
    m_BeginDate = begin;
    m_EndDate = end;
    m_ResvDate = DateOnly(m_BeginDate);
    m_EndDay = DateOnly(m_EndDate);
    m_StartTime = ToMinute(m_BeginDate);
    m_EndTime = ToMinute(m_EndDate);
    m_Persons = persons;
    // FollowEnd keeps this duration when the begin moves later.
    m_DurationMinutes = int(qRound((m_EndDate - m_BeginDate) * 1440.0));
    m_VenueText = venueText;

    ShowResvDate();
    tbx_TimeFrom->SetText(VLocale::ShortTime(m_StartTime));
    drp_Duration->SetID(Variant(durationID));
    tbx_Persons->SetText(QString::number(m_Persons));
    drp_State->SetID(Variant(m_State));
    drp_Interval->SetID(Variant(m_Recurrency));
    tbx_Repetitions->SetText(QString::number(m_Repetitions));
    // The repetition count is shown only for an interval of 2 or more.
    ShowRepetitionCount(m_Recurrency >= 2);
    m_Loading = false;
    return true;
}

void frm_EditorReservation::ShowTitle()
{
    const QString title = GetText(m_ReservationID != 0 ? 104 : 105).toUpper();
    lbl_Title->SetCaption(title);
    setWindowTitle(ProperCase(title));
}

void frm_EditorReservation::Form_LanguageChanged()
{
    // Only texts of the language: what the user typed or chose stays.
    ShowTitle();
    // The date in the new language's form, unless the user is typing another one.
    if (tbx_ResvDate->Text() == m_ShownResvDate)
        ShowResvDate();
    ForgetSummaryTexts();
    ShowResumee();
    ShowPrefs(m_CustomerID, false);
    kv_List &list = *kvl_Customers;
    for (const CustomerColumn &c : kCustomerColumns)
        list.Columns.SetColumnText(QString::fromLatin1(c.field), GetText(c.header));
    list.Refresh();
    // The change stamp is read again only when one is shown; a failed read leaves the old
    // captions.
    if (!lbl_MutDate->Caption().isEmpty() || !lbl_MutUser->Caption().isEmpty()) {
        try {
            ShowChangeStamp(*OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE ClientID=")
                                           + QString::number(m_CustomerID)));
        } catch (const db::DbError &) {
        }
    }
}

void frm_EditorReservation::ShowRepetitionCount(bool visible)
{
    lbl_Rep->setVisible(visible && !m_HideRepeats);
    // The box follows the label, so both are hidden whenever m_HideRepeats is set.
    tbx_Repetitions->setVisible(lbl_Rep->isVisible());
}

void frm_EditorReservation::ShowResumee()
{
    // The summary only shows: its reads never wait for another workstation's
    // lock, so a field's check on leaving it, and OK's checks after that,
    // answer at once. A line that could not be read is read again with the
    // next change.
    const NoWaitForLocks noWait;
    const QString sep = QStringLiteral(": ");
    lbl_Venue->SetCaption(GetText(108) + sep + m_VenueText);
    // No-break spaces and hyphen keep the time range on one line when the date wraps.
    lbl_ReservationDate->SetCaption(GetText(109) + sep + VLocale::LongDate(m_ResvDate) + QStringLiteral(" (")
                                    + VLocale::ShortTime(m_StartTime) + QStringLiteral("\u00A0\u2011\u00A0")
                                    + VLocale::ShortTime(m_EndTime) + QStringLiteral(")"));
    lbl_Persons->SetCaption(GetText(110) + sep + QString::number(m_Persons));
    lbl_Objects->SetCaption(GetText(111) + sep
                            + SummaryValue(m_objectsText, m_ObjectIDs,
                                           [this] { return GetObjectTexts(m_ObjectIDs); }));
    lbl_State->SetCaption(GetText(112) + sep
                          + SummaryValue(m_stateText, QString::number(m_State),
                                         [this] { return GetStateText(m_State); }));
    lbl_Repetitions->SetCaption(GetText(113) + sep
                                + SummaryValue(m_intervalText, IntervalKey(m_Recurrency, m_Repetitions),
                                               [this] { return GetIntervalText(m_Recurrency, m_Repetitions); }));
}

QString frm_EditorReservation::IntervalKey(int interval, int repetitions)
{
    // Interval 3 with 5 repetitions gives the key "3/5", so a change to either one reads the text
    // again.
    return QStringLiteral("%1/%2").arg(interval).arg(repetitions);
}

QString frm_EditorReservation::SummaryValue(SummaryText &line, const QString &key,
                                            const std::function<Lookup<QString>()> &lookup)
{
    // A cached text is reused while its key matches. A failed lookup returns an empty string and
    // leaves the cache unread, so the next call tries again.
    if (line.read && line.key == key)
        return line.text;
    const Lookup<QString> text = lookup();
    if (!text.Read())
        return QString();
    line = SummaryText{key, text.Value(), true};
    return line.text;
}

void frm_EditorReservation::ForgetSummaryTexts()
{
    m_objectsText = SummaryText();
    m_stateText = SummaryText();
    m_intervalText = SummaryText();
}

// ---- the reservation fields ----

void frm_EditorReservation::FollowEnd()
{
    // A begin of 23:30 with 90 minutes gives an end of 1:00, and m_EndDay moves to the next day.
    m_EndDate = AddMinutes(m_BeginDate, m_DurationMinutes);
    m_EndDay = DateOnly(m_EndDate);
    m_EndTime = ToMinute(m_EndDate);
}

void frm_EditorReservation::FollowBegin()
{
    // The begin is rebuilt from the day and start time, and the end is then derived from it.
    m_BeginDate = At(m_ResvDate, m_StartTime);
    FollowEnd();
}

void frm_EditorReservation::tbx_ResvDate_LostFocus()
{
    double entered = 0.0;
    // Text that is not a date is refused and the last accepted date shown again, so m_ResvDate
    // never holds a bad value.
    if (!ReadTypedDate(tbx_ResvDate->Text(), &entered)) {
        ShowErrorDialog(GetText(98), GetText(99));
        ShowResvDate();
        return;
    }
    TakeDate(entered);
}

void frm_EditorReservation::TakeDate(double day)
{
    m_ResvDate = DateOnly(day);
    FollowBegin();
    ShowResvDate();
    ShowResumee();
}

void frm_EditorReservation::ShowResvDate()
{
    // The box is fitted before the text is set, so the new text is written into its final
    // geometry.
    FitDateBox(tbx_ResvDate, kResvDateLength, {btn_Calendar});
    m_ShownResvDate = VLocale::ShortDate(m_ResvDate);
    tbx_ResvDate->SetText(m_ShownResvDate);
}

void frm_EditorReservation::btn_Calendar_Click()
{
    auto &picker = forms::Get<frm_DateSelector>();
    // The picker's statics carry the date in and the chosen date back out.
    frm_DateSelector::SelectedDate = m_ResvDate;
    frm_DateSelector::CalenderMode = 3;
    // When ShowReset returns false, the picker is not shown and the date stays as it was.
    if (!picker.ShowReset())
        return;
    picker.ShowModal(this);
    QCoreApplication::processEvents();
    // Whatever date the picker left in SelectedDate when the modal show returned is taken.
    TakeDate(frm_DateSelector::SelectedDate);
}

void frm_EditorReservation::tbx_TimeFrom_LostFocus()
{
    double entered = 0.0;
    if (!VLocale::ParseDateTime(tbx_TimeFrom->Text(), &entered)) {
        ShowErrorDialog(GetText(123), GetText(124));
        tbx_TimeFrom->SetText(VLocale::ShortTime(m_StartTime));
        return;
    }
    // Only the time counts; a date typed with it (or alone: 0:00) is dropped.
    m_BeginDate = At(m_ResvDate, ToMinute(entered));
    // The day and start time are derived again from the rebuilt begin so all three agree.
    m_ResvDate = DateOnly(m_BeginDate);
    m_StartTime = ToMinute(m_BeginDate);
    FollowEnd();
    tbx_TimeFrom->SetText(VLocale::ShortTime(m_StartTime));
    ShowResumee();
}

void frm_EditorReservation::drp_Duration_Change(const Variant &id)
{
    const Lookup<double> minutes = GetDurationMinutes(int(ToLong(id)));
    if (!ChoiceRead(drp_Duration, minutes, kDurationNotRead))
        return;
    // The minutes are cut to a whole number before the end is moved.
    m_DurationMinutes = int(minutes.Value());
    FollowEnd();
    ShowResumee();
}

void frm_EditorReservation::tbx_Persons_LostFocus()
{
    const int persons = WholeNumber(tbx_Persons->Text());
    // A count below 1 is refused and the last accepted count shown again.
    if (persons < 1) {
        ShowErrorDialog(GetText(121), GetText(122));
        tbx_Persons->SetText(QString::number(m_Persons));
    } else {
        m_Persons = persons;
    }
    ShowResumee();
}

void frm_EditorReservation::drp_State_Change(const Variant &id)
{
    // The summary's line is read with the change, waiting as the action may:
    // a state whose text can't be read is not taken.
    const int state = int(ToLong(id));
    const Lookup<QString> text = GetStateText(state);
    if (!ChoiceRead(drp_State, text, kStateNotRead))
        return;
    m_State = state;
    // The text just read fills the cache, so ShowResumee does not read it a second time.
    m_stateText = SummaryText{QString::number(m_State), text.Value(), true};
    ShowResumee();
}

void frm_EditorReservation::drp_Interval_Change(const Variant &id)
{
    const int interval = int(ToLong(id));
    // The interval text depends on the current repetition count, so both go into the lookup and
    // the key.
    const Lookup<QString> text = GetIntervalText(interval, m_Repetitions);
    if (!ChoiceRead(drp_Interval, text, kIntervalNotRead))
        return;
    m_Recurrency = interval;
    ShowRepetitionCount(m_Recurrency > 1);
    // A changed interval counts as a changed series, so OK checks for edited occurrences.
    m_RepetitionsChanged = true;
    m_intervalText = SummaryText{IntervalKey(m_Recurrency, m_Repetitions), text.Value(), true};
    ShowResumee();
}

void frm_EditorReservation::tbx_Repetitions_Change()
{
    // Only typing counts; text set while m_Loading is true does not.
    if (!m_Loading)
        m_RepetitionsChanged = true;
}

void frm_EditorReservation::tbx_Repetitions_LostFocus()
{
    // m_Loading covers the rewrite of the normalised count so it is not taken as typing.
    m_Loading = true;
    // No text that is a number, and no count below 0, makes a series.
    m_Repetitions = std::max(0, WholeNumber(tbx_Repetitions->Text()));
    tbx_Repetitions->SetText(QString::number(m_Repetitions));
    m_Loading = false;
    ShowResumee();
}

// ---- OK and Cancel ----

ReservationInput frm_EditorReservation::CollectInput() const
{
    ReservationInput input;
    input.ReservationID = m_ReservationID;
    input.CustomerID = m_CustomerID;
    input.EditSerie = m_EditSerie;
    input.RepetitionsChanged = m_RepetitionsChanged;
    input.ObjectIDs = m_ObjectIDs;
    input.BeginDate = m_BeginDate;
    input.EndDate = m_EndDate;
    input.Persons = m_Persons;
    input.State = m_State;
    // The state's text comes from the drop-down as shown, not from the cached summary.
    input.StateText = drp_State->Text();
    input.RepParentID = m_RepParentID;
    input.Recurrency = m_Recurrency;
    input.Repetitions = m_Repetitions;
    input.LastName = tbx_LastName->Text();
    input.ListClient = GetListClient();
    input.CustomerFields = CollectBoundValues(this);
    for (size_t i = 1; i < lbl_Prefs.size(); ++i)
        input.Prefs[i] = lbl_Prefs[i]->Value() == forms::CheckBox::Checked;
    input.DropModifiedOccurrences = m_DropModified;
    input.Shown = m_Shown;
    return input;
}

void frm_EditorReservation::btn_OK_Click()
{
    // The checks run in order, and the first that fails focuses its field and stops OK. The order
    // is salutation, last name, a phone or mobile number, then persons.
    if (ComboID(drp_Salutation) == 0) {
        ShowInfoDialog(GetText(47), GetText(89), this);
        drp_Salutation->setFocus();
        return;
    }
    if (Trim(tbx_LastName->Text()).isEmpty()) {
        ShowInfoDialog(GetText(47), GetText(90), this);
        tbx_LastName->setFocus();
        return;
    }
    if (Trim(tbx_Mobile->Text()).isEmpty() && Trim(tbx_Phone->Text()).isEmpty()) {
        ShowInfoDialog(GetText(47), GetText(91), this);
        tbx_Phone->setFocus();
        return;
    }
    // A reservation is for one person at least, whatever the objects hold.
    if (m_Persons < 1) {
        ShowErrorDialog(GetText(121), GetText(122), this);
        tbx_Persons->setFocus();
        return;
    }

    // A series needs an interval and a count; anything else is one reservation.
    if (m_Recurrency < 2)
        m_Repetitions = 0;
    if (m_Repetitions == 0)
        m_Recurrency = 1;

    if (m_RepetitionsChanged) {
        // Occurrences edited on their own that could not be read are never
        // taken for none: the question would not come, and the save would
        // keep them beside the new series.
        OpeningReads reads(kReservationNotRead);
        const bool modified = reads.Read([this] { return ReadModifiedOccurrences(m_ReservationID); });
        if (reads.TellStopped())
            return;
        reads.EndLock();
        if (modified) {
            // Any answer but 6 leaves the editor open with its input; 6 marks the edited
            // occurrences to be dropped.
            if (AskDialog(GetText(100), GetText(101), this) != 6)
                return;
            m_DropModified = true;
        }
    }

    // The save runs with the editor out of the way and no event processing
    // while its transaction is open.
    hide();
    QCoreApplication::processEvents();
    ReservationInput input = CollectInput();
    // The saver receives the collected input; on success the IDs and series flag are copied back
    // from it.
    const SaveResult result = g_saver ? g_saver(input) : SaveReservation(input);
    switch (result.outcome) {
    case SaveOutcome::Saved: {
        m_ReservationID = input.ReservationID;
        m_CustomerID = input.CustomerID;
        m_EditSerie = input.EditSerie;
        // ReadsAfterCommit stays alive while the editor closes and the pages refresh.
        const ReadsAfterCommit committed(ChangeKind::Save);
        CloseEditor();
        RefreshPages();
        return;
    }
    case SaveOutcome::NotFree:
        // The editor comes back with its input before the error, so the user can change the time.
        show();
        ShowErrorDialog(GetText(102), GetText(103, VLocale::LongDate(result.collidingBegin),
                                              VLocale::ShortTime(result.collidingBegin)));
        return;
    case SaveOutcome::Conflict:
        show();
        SaveConflict(result);
        return;
    case SaveOutcome::Failed:
        show();
        ShowErrorDialog(GetText(FailedChangeTitle(result.errorCode, 88)),
                        FailedChangeMessage(result.errorCode, result.error));
        return;
    }
}

void frm_EditorReservation::SaveConflict(const SaveResult &result)
{
    const bool customer = result.conflictTable == QLatin1String("tbl_Clients");
    // The message is chosen by the conflicting table (customer or reservation) and by whether the
    // row was deleted or changed.
    const int message = customer ? (result.conflictDeleted ? 1404 : 1403) : (result.conflictDeleted ? 1402 : 1401);
    if (AskDialog(ConflictTitle(result.conflictDeleted), GetText(message), this) != 6)
        return;   // the input stays
    if (customer) {
        // A deleted customer clears the customer panel; a changed one is shown as it is now.
        ShowID(result.conflictDeleted ? 0 : m_CustomerID);
        return;
    }
    if (result.conflictDeleted) {
        CloseEditor();
        RefreshPages();
        return;
    }
    // The reservation and its customer as they now are; under another
    // workstation's lock the input stays.
    OpeningReads reads(kReservationNotRead);
    const bool found = ShowReservationID(m_ReservationID);
    // The customer and summary are refreshed only if the reload found the row and the editor is
    // still active.
    if (found && m_Activated) {
        ShowID(m_CustomerID);
        ShowResumee();
    }
    if (reads.TellStopped())
        return;
    if (!found) {
        TellNotFound(reads);
        return;
    }
    // After a reload the repetition and drop flags reflect no user change.
    m_RepetitionsChanged = false;
    m_DropModified = false;
}

void frm_EditorReservation::RefreshPages()
{
    // Only the view of the current page is refreshed, and only if it is loaded.
    if (G().CurrentPage == 1) {
        if (auto *view = forms::Loaded<frm_Availability>())
            view->SetTimeFilter(false);
    } else if (G().CurrentPage == 2) {
        if (auto *list = forms::Loaded<frm_Reservations>())
            list->SetTimeFilter();
    }
    // The customer page's list shows a new or changed customer.
    for (forms::Form *form : forms::LoadedForms())
        if (form->objectName() == QStringLiteral("frm_Customers"))
            if (auto *customers = form->findChild<kv_List *>(QStringLiteral("kvl_Customers")))
                customers->Requery();
}

void frm_EditorReservation::btn_Cancel_Click()
{
    // Hiding first and handling events takes the editor off the screen before CloseEditor runs.
    hide();
    QCoreApplication::processEvents();
    CloseEditor();
}

} // namespace vlt
