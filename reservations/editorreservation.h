#pragma once
// The reservation editor: one window to enter or change a reservation, a
// whole series or one occurrence of it, for a customer found in or entered
// into its customer panel.
//
// Openers set the properties and show it modeless over the main window:
//
//   auto &editor = forms::Get<frm_EditorReservation>();
//   editor.CloseEditor();                 // the list does so to load afresh
//   editor.SetReservationID(id);
//   editor.SetEditSerie(true);
//   editor.SetHideRepeats(false);
//   editor.ShowModeless();
//
// Open fills it before it shows (the program's openers); shown without it,
// it fills itself on the first activation after a close (m_Activated). So
// coming back from the date picker or a message keeps what the user typed,
// and every opening starts from the defaults, never from a closed editor's
// input. When another workstation's lock stops a read of the filling the
// editor does not open and the user is told (OpeningReads); a reservation
// that is gone is told as gone. Closing only hides it, until the program
// closes (G().AppClosing).
//
// The customer panel (the list of customers with its search, the fields bound
// to tbl_Clients by their tags, the guest-information boxes) lives in
// editorreservation_customer.cpp.

#include "core/lib/lookups.h"
#include "platform/base/variant.h"
#include "reservations/store/reservationsave.h"
#include "core/ui/buttonmenu.h"

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace vlt {

class kv_Combo;
class kv_List;
class OpeningReads;
namespace db {
class Recordset;
}
namespace forms {
class CheckBox;
class Label;
class PushButton;
class TextBox;
} // namespace forms

// The save OK runs. Tests put their own in place; an empty one goes back to
// SaveReservation. Returns the previous one.
using ReservationSaver = std::function<SaveResult(ReservationInput &)>;
ReservationSaver SetReservationSaver(ReservationSaver saver);

class frm_EditorReservation : public PopupForm
{
    Q_OBJECT
public:
    frm_EditorReservation();

    // The texts that name what an opening could not read: a reservation,
    // what a new one starts from, a customer.
    static constexpr int kReservationNotRead = 1711;
    static constexpr int kNewReservationNotRead = 1712;
    static constexpr int kCustomerNotRead = 1713;
    static constexpr int kNewCustomerNotRead = 1753;
    // The texts that name what a drop-down's change could not read: the
    // chosen duration, state, repetition; the editor keeps its own.
    static constexpr int kDurationNotRead = 1750;
    static constexpr int kStateNotRead = 1751;
    static constexpr int kIntervalNotRead = 1752;

    // ---- the opener's properties; the form reads them when activated ----
    // The reserved objects: VenueObjectID values joined by "," without blanks.
    QString ObjectIDs() const { return m_ObjectIDs; }
    void SetObjectIDs(const QString &ids) { m_ObjectIDs = ids; }
    // The reservation shown; 0 a new one.
    int ReservationID() const { return m_ReservationID; }
    void SetReservationID(int id) { m_ReservationID = id; }
    // The ClientID the customer fields belong to; 0 a new customer.
    int CustomerID() const { return m_CustomerID; }
    void SetCustomerID(int id) { m_CustomerID = id; }
    // The change applies to the whole series (or a reservation outside one).
    bool EditSerie() const { return m_EditSerie; }
    void SetEditSerie(bool on) { m_EditSerie = on; }
    // The repetition controls are hidden: one occurrence edited on its own.
    bool HideRepeats() const { return m_HideRepeats; }
    void SetHideRepeats(bool on) { m_HideRepeats = on; }

    // Fills the editor from the properties above and shows it modeless over
    // owner; one already filled and shown only comes to the front. False,
    // with the editor hidden, when a read could not be made (another
    // workstation's lock) or the reservation is gone: the user is told which.
    bool Open(QWidget *owner);

    // Loads the reservation (0: a new one of ObjectIDs in the working
    // window) into the editor's state and the reservation fields. False,
    // all as it was, when it is gone or could not be read; nothing is told.
    bool ShowReservationID(int vID);
    // Writes the summary labels from the editor's state.
    void ShowResumee();

    // ---- the customer panel ----
    // Loads customer vID into the bound fields with its guest information;
    // 0 or a missing customer empties them. False, the fields as they were,
    // when it could not be read (another workstation's lock, a damaged file;
    // the user is told why, unless an opening under way tells).
    bool ShowID(int vID);
    // Ticks the guest-information boxes of customer vID; shows each box
    // whose text is not empty.
    // The guest-information boxes: their texts, and with ticks the customer's
    // ticks. When they could not be read the boxes stay as they were and the
    // user is told (OpeningReads).
    void ShowPrefs(int vID, bool ticks = true);
    // The customer's display text as the fields hold it:
    // "<first> <last> (<firm>, <city>)".
    QString GetListClient() const;
    // Filters the customer list by the search text over nine fields.
    void SetFilter(const QString &vSearchString);

    // The first activation after a close fills the form; later ones do nothing.
    void Form_Activate();
    // Closes the editor: it forgets that it was filled and hides, until the
    // program closes, when it unloads.
    void CloseEditor();

    // ---- the handlers, public so the tests drive them as the user would ----
    void tbx_ResvDate_LostFocus();
    void btn_Calendar_Click();
    void tbx_TimeFrom_LostFocus();
    void drp_Duration_Change(const Variant &id);
    void tbx_Persons_LostFocus();
    void drp_State_Change(const Variant &id);
    void drp_Interval_Change(const Variant &id);
    void tbx_Repetitions_Change();
    void tbx_Repetitions_LostFocus();
    void btn_OK_Click();
    void btn_Cancel_Click();
    void btn_Search_Click();
    void btn_RemoveFilter_Click();
    void kvl_Customers_ItemClick(const Variant &id);
    void kvl_Customers_ItemDblClick();

    // ---- the editor's state, read by tests ----
    double BeginDate() const { return m_BeginDate; }
    double EndDate() const { return m_EndDate; }
    double ResvDate() const { return m_ResvDate; }
    double StartTime() const { return m_StartTime; }
    double EndDay() const { return m_EndDay; }
    double EndTime() const { return m_EndTime; }
    int DurationMinutes() const { return m_DurationMinutes; }
    int Persons() const { return m_Persons; }
    int State() const { return m_State; }
    int Recurrency() const { return m_Recurrency; }
    int Repetitions() const { return m_Repetitions; }
    bool RepetitionsChanged() const { return m_RepetitionsChanged; }
    bool Activated() const { return m_Activated; }

    // ---- reservation area ----
    forms::TextBox *tbx_ResvDate;
    forms::PushButton *btn_Calendar;
    forms::TextBox *tbx_TimeFrom;
    kv_Combo *drp_Duration;
    forms::TextBox *tbx_Persons;
    kv_Combo *drp_State;
    kv_Combo *drp_Interval;
    forms::TextBox *tbx_Repetitions;
    forms::Label *lbl_Rep;
    // The captions; index as the language file's form lines name them.
    std::array<forms::Label *, 26> Label{};
    forms::Label *lbl_Venue;
    forms::Label *lbl_ReservationDate;
    forms::Label *lbl_Persons;
    forms::Label *lbl_Objects;
    forms::Label *lbl_State;
    forms::Label *lbl_Repetitions;
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;

    // ---- customer panel ----
    QWidget *pic_Customers;
    kv_List *kvl_Customers;
    forms::TextBox *tbx_Search;
    forms::PushButton *btn_Search;
    forms::PushButton *btn_RemoveFilter;
    kv_Combo *drp_Salutation;
    forms::TextBox *tbx_LastName;
    forms::TextBox *tbx_FirstName;
    forms::TextBox *tbx_Firm;
    forms::TextBox *tbx_Address;
    forms::TextBox *tbx_ZIP;
    forms::TextBox *tbx_City;
    forms::TextBox *tbx_Phone;
    forms::TextBox *tbx_Mobile;
    forms::TextBox *tbx_Fax;
    forms::TextBox *tbx_Email;
    forms::TextBox *tbx_Country;
    forms::TextBox *tbx_Comments;
    forms::TextBox *tbx_ClientNo;
    kv_Combo *drp_Groups;
    // lbl_Prefs[PrefID], 1 to 8; [0] is unused.
    std::array<forms::CheckBox *, 9> lbl_Prefs{};
    forms::Label *lbl_MutDate;
    forms::Label *lbl_MutUser;

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;
    void Form_KeyDown(int &keyCode, int shift) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The reads and fields of an opening: the defaults, the reservation, its
    // customer, the summary. False, the editor closed and the user told,
    // when they could not all be read.
    bool Fill();
    // The reservation is gone: the editor closes and says so.
    void TellGone();
    // ShowReservationID found nothing to show: gone, or a read that failed
    // otherwise than for a lock (which the opening tells); the editor
    // closes and says which.
    void TellNotFound(OpeningReads &reads);
    void BuildReservationArea();
    void BuildCustomerPanel();
    void SetUpCustomerList();
    // m_EndDate from m_BeginDate and the duration, and its day and time.
    void FollowEnd();
    // m_BeginDate from the day and start time, then the end.
    void FollowBegin();
    // The typed or picked day, keeping the start time and the duration.
    void TakeDate(double day);
    void ShowResvDate();
    void ShowRepetitionCount(bool visible);
    void ShowTitle();
    // The customer's last change: date and user, in the language's words.
    void ShowChangeStamp(db::Recordset &rs);
    // The input of the save from the editor's state and its bound fields.
    ReservationInput CollectInput() const;
    // After a save: the page on show and the customer page list again.
    void RefreshPages();
    // Another workstation changed or deleted what the editor shows: the user
    // reads which and may reload it (a deleted reservation closes the editor,
    // a deleted customer leaves empty fields for a new one).
    void SaveConflict(const SaveResult &result);

    QString m_ObjectIDs;
    int m_ReservationID = 0;
    int m_CustomerID = 0;
    bool m_EditSerie = true;
    bool m_HideRepeats = false;

    double m_ResvDate = 0.0;
    QString m_ShownResvDate; // as last written into the box
    double m_StartTime = 0.0;
    double m_BeginDate = 0.0;
    int m_DurationMinutes = 0;
    double m_EndDate = 0.0;
    double m_EndDay = 0.0;
    double m_EndTime = 0.0;
    int m_Persons = 0;
    int m_State = 1;
    int m_RepParentID = 0;
    int m_Recurrency = 1;
    int m_Repetitions = 0;
    QString m_VenueText;
    bool m_RepetitionsChanged = false;
    bool m_Loading = false;
    bool m_Activated = false;
    // The user agreed to drop the occurrences edited on their own; the save
    // drops them with the rest, so a refused save keeps them.
    bool m_DropModified = false;
    // The reservation and the customer as last read; a save compares them.
    ShownReservation m_Shown;
    // Why ShowReservationID showed nothing, when a read failed.
    std::optional<db::DbError> m_notRead;

    // A summary line's text as read from the database, and the key it was
    // read for: read again only when the key changes, so leaving a field
    // reads nothing. A read that fails shows no value (never "unknown").
    struct SummaryText
    {
        QString key;
        QString text;
        bool read = false;
    };
    QString SummaryValue(SummaryText &line, const QString &key, const std::function<Lookup<QString>()> &lookup);
    // The key of the repetition line.
    static QString IntervalKey(int interval, int repetitions);
    void ForgetSummaryTexts();
    SummaryText m_objectsText;
    SummaryText m_stateText;
    SummaryText m_intervalText;
};

} // namespace vlt
