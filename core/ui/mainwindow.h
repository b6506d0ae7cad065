#pragma once
// The main window: three work pages in their containers, switched by the tab
// buttons behind a fading cover; the logo that drags the window; the search
// button (and F3), the settings, lock and quit buttons; the full-screen switch
// and the shutdown that every way of ending the program goes through.
//
// The main window reaches its pages, the date picker, the settings menu and
// the lock only through MainWindowParts, which the program wires in: the
// pages' own forms implement the page interfaces below.

#include "platform/display/displaymode.h"
#include "platform/forms/form.h"

#include <QRect>
#include <QString>

#include <functional>

class QLabel;

namespace vlt {

namespace forms {
class PushButton;
}

// Where a page lies in the main window: each page container's rectangle, and
// so the size a page form is designed for.
inline constexpr QRect kPageRect{8, 70, 1008, 690};

// Dresses a page form for its container: its name, the page size and the
// main window's background.
void PreparePageForm(forms::Form &form, const char *name);

// The availability view as the main window uses it.
class AvailabilityPage
{
public:
    virtual ~AvailabilityPage() = default;
    // The page's form, made a child of its container by the main window.
    virtual forms::Form &PageForm() = 0;
    // Fits the time window (decimal hours 0 to 24) to the grid, writes it back
    // into both arguments and redraws the time bar.
    virtual void ShowTimeBar(double &timeFrom, double &timeTo) = 0;
    // Lists the objects again for the working date and the time window.
    virtual void SetTimeFilter(bool clearSelected) = 0;
    virtual void RefreshTimeBar() = 0;
    // As SetTimeFilter, restricted by a search text.
    virtual void SetFilter(const QString &searchString, bool clearSelected) = 0;
    // The button that opens the time picker.
    forms::PushButton *btn_SelectTime = nullptr;
};

// The reservation list as the main window uses it.
class ReservationsPage
{
public:
    virtual ~ReservationsPage() = default;
    virtual forms::Form &PageForm() = 0;
    virtual void ShowTimeBar(double &timeFrom, double &timeTo) = 0;
    virtual void SetTimeFilter() = 0;
    virtual void RefreshTimeBar() = 0;
    virtual void SetFilter(const QString &searchString) = 0;
    forms::PushButton *btn_SelectTime = nullptr;
};

// The customer list as the main window uses it.
class CustomersPage
{
public:
    virtual ~CustomersPage() = default;
    virtual forms::Form &PageForm() = 0;
    virtual void SetFilter(const QString &searchString) = 0;
};

// The forms the main window uses and doesn't own. Each accessor returns the
// global instance, loading it on first touch. A part left empty is skipped.
struct MainWindowParts
{
    std::function<AvailabilityPage &()> availability;
    std::function<ReservationsPage &()> reservations;
    std::function<CustomersPage &()> customers;
    std::function<forms::Form &()> dateSelector;
    // The settings menu, shown modal over the owner.
    std::function<void(QWidget *owner)> settingsMenu;
    // The lock: the login in its OK-only mode over a backdrop, modeless.
    std::function<void(QWidget *owner)> lockProgram;
    // Stops the work the program does in the background (the check of the
    // last shutdown's copy): the shutdown asks first and never waits for it.
    std::function<void()> stopBackgroundWork;
};
// Installs the parts and returns the previous ones.
MainWindowParts SetMainWindowParts(MainWindowParts parts);

// The display modes the full-screen switch uses; without a backend (the
// default) reading fails and nothing is switched. Returns the previous one.
display::Backend SetDisplayBackend(display::Backend backend);

// How the shutdown ends the program once it is done; the default leaves the
// event loops with the exit code. Tests record it. Returns the previous one.
using ProgramEndHandler = std::function<void(int exitCode)>;
ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler);

// The page the search filters: 2 availability, 1 reservations, 0 customers.
// Written only by ShowMainTab.
inline int SearchTarget = 0;

class frm_Main : public forms::Form
{
    Q_OBJECT
public:
    frm_Main();

    QLabel *pic_Logo;
    QLabel *pic_Frame[3];
    QLabel *cont_Common;
    QWidget *cont_Availability;
    QWidget *cont_Reservations;
    QWidget *cont_Customers;
    forms::PushButton *btn_Availability;
    forms::PushButton *btn_Reservation;
    forms::PushButton *btn_Customers;
    forms::PushButton *btn_Search;
    // The settings and lock buttons stand side by side in cont_UserButtons,
    // the lock button on the right; the quit button right of both.
    QWidget *cont_UserButtons;
    forms::PushButton *btn_Settings;
    forms::PushButton *btn_Lock;
    forms::PushButton *btn_Quit;

    // Shows page 1 (availability), 2 (reservations) or 3 (customers) behind
    // the transition cover. Another value only sets G().CurrentPage and hides
    // the date picker.
    void ShowMainTab(int vTab);
    // F3 (key code 114) runs the search; the pages forward their lists' keys.
    void Form_KeyDown(int &keyCode, int shift) override;
    // The logo and the page and search buttons' pictures from the language's
    // picture folder; a picture that can't be read stays as it was.
    void LoadGFXs();
    // The shutdown: stops the background work, restores the display,
    // deletes old reservations, unloads every other form, closes and compacts
    // the database and ends the program. It runs once; later calls (a form
    // closed inside it) return.
    void CloseVLT();
    // The end of a run that can't go on with its data (the settings of a
    // restored file could not be read, or its language has no file), at once
    // and with exitCode: the display restored and every form closed as the
    // shutdown does, the database closed, but nothing done to it: no
    // deletion by settings that may not be the file's, no copy, no
    // compaction. Runs once, as the shutdown does.
    void EndWithoutShutdownWork(int exitCode);

    // The display mode read at load; 0 when it couldn't be read.
    int SavedPelsWidth = 0;
    int SavedPelsHeight = 0;
    // The display was switched for full screen and is switched back at shutdown.
    bool ResolutionChanged = false;

protected:
    void Form_Load() override;
    void Form_Unload() override;

private:
    void ChangeResolution(int width, int height);
    // The shutdown's steps; with the database work or without.
    void RunShutdown(bool databaseWork, int exitCode);
    void Search();
    void Quit();

    bool m_closing = false;
};

// Places the settings and lock buttons by G().UseUserManagement: with it the
// lock button shows and the settings button stands left of it; without it the
// lock button hides and the settings button takes its place.
void ApplyUserManagementButtons();

// The time button of both views takes the pictures of the template: the
// picture store's "pic_TimeUser" for -1, "pic_Time<index>" for a preset 0 to 3,
// shown and normal; "<name>_active" active.
void SetTimeButtonPictures(int index);

// Hides the date picker, loading it hidden when it isn't loaded yet.
void CloseDateSelector();

// Brings the window to the top of the Z order and keeps it there, and lets it
// go back among the others.
void SetTopMost(QWidget *window);
void SetNotTopMost(QWidget *window);

} // namespace vlt
