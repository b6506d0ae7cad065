#pragma once
// The calendar picker: one month as six weeks of seven day buttons, Monday
// first, with the week numbers beside the rows; today, weekends, the selected
// date, the days of the neighbouring months and the closed days each have
// their look, and a closed day's name is its tool tip.
//
// One global instance, loaded hidden at the first page change and kept until
// the shutdown. A caller sets SelectedDate and CalenderMode, calls ShowReset,
// shows the form modally and reads SelectedDate and JumpToTime back once it
// has hidden itself: a day button gives that date, the today button today
// with JumpToTime True, and Esc (or closing the window) the caller's own date.

#include "core/ui/buttonmenu.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>

class QLabel;
class QWidget;

namespace vlt {

namespace forms {
class Label;
class TextBox;
class PushButton;
} // namespace forms

// The clock the pickers read the current date and time of day from, as an OLE
// serial. Tests install their own; an empty function goes back to the wall
// clock. Returns the previous one.
using PickerClock = std::function<double()>;
PickerClock SetPickerClock(PickerClock clock);
double PickerNow();

// A date typed into a date box (VLocale::ParseTypedDate): a day and month
// alone are that day in the year of the pickers' clock.
bool ReadTypedDate(const QString &text, double *date);

// Border, padding and cursor of a date box beside its text, in pixels.
constexpr int kDateBoxChrome = 20;

// A date box takes every date of the locale's short form, and the ISO form,
// whole: its length grows to fit (never below minLength) and it widens
// beyond the width it was built with where the text needs it, moving the
// controls on its right along. Runs again when the locale may have changed.
void FitDateBox(forms::TextBox *box, int minLength, const QList<QWidget *> &alongside = {});

class frm_DateSelector : public PopupForm
{
    Q_OBJECT
public:
    // The date shown as selected; after the showing, the date picked.
    static inline double SelectedDate = 0.0;
    // True when the showing ended with the today button.
    static inline bool JumpToTime = false;
    // Which caller opened the picker (1 a work page, 3 the reservation
    // editor, 4 the opening-hours editor); kept for the callers only.
    static inline int CalenderMode = 0;

    static constexpr int kDays = 42;
    static constexpr int kTileSize = 67;

    frm_DateSelector();

    // Dresses the form on its first showing and shows the month of
    // SelectedDate. Callers run it after setting the properties, and show
    // the picker only when it gives true: false when another workstation's
    // lock kept the month's closed days from being read (the user is told).
    bool ShowReset();
    // The text that names what it reads: the closed days.
    static constexpr int kReadWhat = 1716;
    // Fills the 42 day buttons, the week numbers and the captions for the
    // month and year shown.
    void GetAgendaPanel();
    // The ISO 8601 week number of the date (weeks from Monday; week 1 holds
    // the year's first Thursday).
    static int GetWeek(double vDate);

    int MonthShown() const { return m_month; }
    int YearShown() const { return m_year; }
    // The look of day button index: "Day", "Weekend", "Today",
    // "TodayWeekend", each with "Selected" appended for the selected date,
    // "Hidden" or "HiddenSelected".
    QString DayLook(int index) const { return m_looks[size_t(index)]; }

    std::array<forms::PushButton *, kDays> btn_Day{};
    std::array<forms::Label *, 7> lbl_Day{};
    std::array<forms::Label *, 6> lbl_KW{};
    forms::Label *lbl_MonthName;
    forms::PushButton *btn_MonthPrev;
    forms::PushButton *btn_MonthNext;
    forms::PushButton *btn_YearPrev;
    forms::PushButton *btn_YearNext;
    forms::PushButton *btn_GoToday;
    // Hidden holders of the day pictures, one per look.
    QLabel *pic_Normal;
    QLabel *pic_Weekend;
    QLabel *pic_Today;
    QLabel *pic_TodayWeekend;
    QLabel *pic_Selected;
    QLabel *pic_TodaySelected;
    QLabel *pic_Hidden;
    QLabel *pic_HiddenSelected;

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;
    void ShowTodayCaption();
    void Form_KeyDown(int &keyCode, int shift) override;
    // Closing the window ends the showing as Esc does; the form stays loaded.
    void closeEvent(QCloseEvent *event) override;

private:
    void PickDay(int index);
    void GoToday();
    void Cancel();
    // Moves the month shown by months and years, held to January 1900 ..
    // December 9999, and fills the view again; the month stays when its
    // closed days could not be read for another workstation's lock.
    void Navigate(int months, int years);
    // GetAgendaPanel as one opening: false, the user told, when a lock
    // stopped a read.
    bool ShowMonth();
    const QLabel *PictureOf(const QString &look) const;

    int m_month = 1;
    int m_year = 1900;
    bool m_dressed = false;
    std::array<QString, kDays> m_looks;
};

} // namespace vlt
