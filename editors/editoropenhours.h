#pragma once
// The opening-hours editor: the week's opening hours on the left, seven
// weekday rows (Monday first) of a from-midnight interval, a day interval and
// an open box; the closed days on the right, a list with the fields of one
// closed day. The week is checked in place as boxes are left and written all
// at once by OK; closed days are saved and deleted one at a time at once.
// Whenever the editor closes, the closed-day answers are read anew.

#include "editors/recordeditor.h"

#include "core/lib/openhours.h"

#include <array>

namespace vlt {

namespace forms {
class CheckBox;
}

// The work pages' time bars read the opening hours and closed days anew and
// show them at once: after the editor closes and after a restore.
void ShowPagesOpenHours();

class frm_EditorOpenHours : public EditorForm
{
    Q_OBJECT
public:
    // The text that names what it reads: the opening hours and closed days.
    static constexpr int kReadWhat = 1723;
    frm_EditorOpenHours();

    // Index 0 Monday to 6 Sunday (the rows' control index is 1 to 7).
    std::array<forms::Label *, 7> lbl_Day{};
    std::array<forms::TextBox *, 7> tbx_Time1{};
    std::array<forms::TextBox *, 7> tbx_Time2{};
    std::array<forms::TextBox *, 7> tbx_Time3{};
    std::array<forms::TextBox *, 7> tbx_Time4{};
    // Value 1: the day is open.
    std::array<forms::CheckBox *, 7> btn_Closed{};

    QWidget *pic_Venues;
    kv_List *kvl_ClosedDays;
    forms::TextBox *tbx_DayName;
    forms::TextBox *tbx_ClosedDate;
    forms::CheckBox *lbl_Yearly;
    forms::PushButton *btn_Calendar;
    forms::PushButton *btn_AddDay;
    forms::PushButton *btn_SaveDay;
    forms::PushButton *btn_DeleteDay;
    forms::PushButton *btn_MoveTop;
    forms::PushButton *btn_MoveUp;
    forms::PushButton *btn_MoveDown;
    forms::PushButton *btn_MoveBottom;
    forms::PushButton *btn_OK;
    forms::PushButton *btn_Cancel;

    // Shows one closed day in the panel; 0 (or a key without row) an empty
    // one. False, the panel as it was, when another workstation's lock kept
    // the day from being read (the user is told).
    bool ShowClosedDayID(int vClosedDayID);
    // After a closed day was saved, deleted or reloaded: shows that day, or,
    // when it could not be read (the user has been told), leaves the panel
    // empty and disabled, without save or delete, until a click in the list
    // or Add shows one. The week keeps its input.
    void ShowClosedDayAgain(int vClosedDayID);
    // Checks and normalises the seven rows in place.
    void CheckOpenHours();
    static QString myFormatDateTime(const QString &vInput, const QString &vFormat);
    static bool IsD(const QString &vInput, bool Midnight = false);
    static double C2T(const QString &vInput, bool Midnight = false);

    // The reactions as the controls run them.
    void ClosingTimeLeft(int day);
    void OpenBoxClicked(int day);
    void OKClick();
    void CancelClick();
    void AddDayClick();
    // False when the date was refused or the database refused the row.
    bool SaveDayClick();
    void DeleteDayClick();
    void CalendarClick();

protected:
    void Form_Load() override;
    void Form_LanguageChanged() override;
    void Form_KeyDown(int &keyCode, int shift) override;
    void EditorUnload() override;
    QStringList ShownColumns(const QString &table) const override;
    void ReloadRecord(const RecordConflict &conflict) override;

private:
    OpenWeek ReadWeek() const;
    void ShowWeek(const OpenWeek &week);
    void LoadWeek();
    void ConfigureList();
    void ClosedDayChanged();
    // Whether the panel holds a change not saved.
    bool ClosedDayEdited() const;
    // Writes the seven rows in one transaction; false after reporting a
    // failure, nothing written then.
    bool SaveWeek();
};

} // namespace vlt
