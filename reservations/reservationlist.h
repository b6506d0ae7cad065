#pragma once
// The reservation list, the second work page: the reservations that overlap
// the time window on the working date, of the current venue or of all, or
// the result of a search over all reservations. From it the user opens a
// reservation in the editor, deletes one or cancels an occurrence of a
// series, prints its sheet or a list printout and prepares its e-mail.

#include "core/lib/windowcondition.h"
#include "core/ui/mainwindow.h"
#include "platform/forms/form.h"
#include "reservations/timeselect.h"

#include <QString>

#include <functional>

class QLabel;

namespace vlt {

class TimeBar;
class kv_List;

// The reservation list's select and condition (InitSQLWhere) for a window:
// the reservations of the venue (all venues for 0) that overlap it,
// cancelled ones included.
struct ReservationListQuery
{
    QString select;
    QString condition;
};
ReservationListQuery ReservationListWindow(const TimeWindow &window, int venueID);

class frm_Reservations;

namespace forms {
class Label;
class PushButton;
}

// What the list hands on to the rest of the program. Each part has a default
// that does the real work; tests and the program's wiring may replace one.
struct ReservationListActions
{
    // The reservation editor for a reservation: its ReservationID, EditSerie
    // and HideRepeats, shown modeless over the main window.
    std::function<void(int reservationID, bool editSerie, bool hideRepeats)> openEditor;
    // The reservation sheet of a reservation, shown to the user.
    std::function<void(int reservationID)> printSheet;
    // The e-mail draft of a reservation.
    std::function<void(int reservationID)> mailReservation;
    // The chooser of the list printouts, modal over the owner: it takes the
    // list's window (GDATEFROM, GDATETO, BDATETOIS24) and the captions of
    // lbl_Venue and lbl_ReservationDate. Empty: frm_PrintSelect.
    std::function<void(const frm_Reservations &list, QWidget *owner)> printSelect;
};
// Installs the actions (an empty part keeps the default) and returns the
// previous ones.
ReservationListActions SetReservationListActions(ReservationListActions actions);

class frm_Reservations : public forms::Form, public ReservationsPage, public PickerView
{
    Q_OBJECT
public:
    frm_Reservations();

    // The window as times of day, written by the bar: start, end (0:00 when
    // it ends at 24:00) and whether it ends at 24:00.
    double GDATEFROM = 0.0;
    double GDATETO = 0.0;
    bool BDATETOIS24 = false;
    // Set by the opening-hours editor so the bar redraws the opening hours.
    bool BRESETOPENHOURS = false;

    forms::Form &PageForm() override { return *this; }

    // After the date picker closed: its date becomes the working date, then
    // the bar and the list.
    void RefreshReservations();
    // After a time choice: the time button's pictures, the bar, the list and
    // the header.
    void RefreshTimeFilter(int timeMode) override;
    // Opens the reservation in the editor; for an occurrence of a series the
    // series question decides between the whole series and this occurrence.
    void ShowReservationID(int vReservationID);
    // Lists the reservations of all venues and dates that match the search
    // text; a text empty after trimming lists the window's reservations again.
    // A search without result says so and goes back to the window's list.
    void SetFilter(const QString &vSearchString) override;
    // Lists the reservations that overlap the window on the working date.
    void SetTimeFilter() override;
    // The venue chosen in the venue picker becomes the current one.
    void SetVenue(int venueID, const QString &venueText) override;
    // The header: the working date as a long date and the window.
    void ShowResvHeader();
    void RefreshTimeBar() override;
    void ShowTimeBar(double &timeFrom, double &timeTo) override;
    void ShowOpenHours();

    // The commands, as their buttons and the list's keys run them.
    void btn_Edit_Click();
    void btn_Delete_Click();
    void btn_Print_Click();
    void btn_SendMail_Click();
    void btn_PrintReservations_Click();
    void btn_AddNew_Click();
    void btn_Calendar_Click();
    void btn_Rooms_Click();
    void btn_SelectTime_Click();

    // True while a search result is listed.
    bool SearchShown() const;

    kv_List *kvl_Reservations;
    forms::Label *lbl_Venue;
    forms::Label *lbl_ReservationDate;
    QLabel *pic_Search;
    // The page's notice line: why the time bar shows no opening hours.
    forms::Label *lbl_Notice;
    TimeBar *pic_TimeBar;
    forms::PushButton *btn_AddNew;
    forms::PushButton *btn_Calendar;
    forms::PushButton *btn_Rooms;
    forms::PushButton *btn_Edit;
    forms::PushButton *btn_Delete;
    forms::PushButton *btn_Print;
    forms::PushButton *btn_PrintReservations;
    forms::PushButton *btn_SendMail;
    forms::PushButton *btn_RemoveFilter;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;
    // The frame around the list.
    QWidget *PicLine;
    QWidget *pic_Top;
    QWidget *pic_Left;
    QWidget *pic_Bottom;
    QWidget *pic_Right;

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;

private:
    // The list's query for the window on the working date.
    ReservationListQuery WindowListQuery() const;

    // The key of the reservation the cursor-row commands act on: the cursor
    // row's, when the list shows that row and at least one row is selected.
    // Otherwise 0, after telling the user (66/158).
    int CommandTarget();
    // The key print and mail act on: the series head's for an occurrence.
    // Throws the database's error.
    static int SheetKey(int reservationID);
    // Hands send the key of the reservation's sheet (SheetKey); nothing,
    // the user told once, when another workstation's lock stopped a read.
    static void SendSheet(int reservationID, const std::function<void(int)> &send);
    void ListKeyDown(short &keyCode, short &shift);
    void ListDblClick();
    // The window's columns, or with the date column of a search result first.
    void SetListColumns(bool withDay);
};

} // namespace vlt
