// The program's run: the start (database, initialisation, language), the
// main window with its pages, and the message loop until the shutdown ends it.
#include "core/app/program.h"
#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/login/lockback.h"
#include "core/ui/dialogs.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "core/ui/startprogress.h"
#include "editors/customers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "output/mail/desktopmail.h"
#include "platform/audio/soundplayer.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/display/displaymode.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/inputlock.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dateselector.h"
#include "reservations/reservationlist.h"
#include "reservations/venueselect.h"

#include "vlt_version.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <stop_token>

#include <sys/socket.h>
#include <unistd.h>

namespace vlt {

namespace {

// The work the program does in the background; the shutdown stops it.
std::stop_source s_background;

void ShowFatal(FatalBox box, const QString &title, const QString &message)
{
    // Under the tests no message box waits for a click.
    forms::BusyCursor::ResetScreenPointer();
    if (forms::InTestMode()) {
        std::fprintf(stderr, "%s\n%s\n", qUtf8Printable(title), qUtf8Printable(message));
        std::fflush(stderr);
        return;
    }
    if (box == FatalBox::System)
        QMessageBox::critical(nullptr, title, message);
    else
        ShowErrorDialog(title, message);
}

} // namespace

namespace {

// The waits a user waited through: the upkeep's at a quiet moment held up
// no input.
qint64 LockWaits()
{
    const db::ActionDeadline::Tally tally = db::ActionDeadline::ThreadTally();
    return tally.waits - tally.backgroundWaits;
}

} // namespace

bool ProgramApplication::notify(QObject *receiver, QEvent *event)
{
    const db::ActionDeadline action(db::ActionDeadline::New);
    if (!m_idleWatched) {
        if (auto *dispatcher = QAbstractEventDispatcher::instance()) {
            m_idleWatched = true;
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_waitsSeen = LockWaits(); });
        }
    }
    // Waits outside every action (the start's) held up no click.
    if (m_depth == 0)
        m_waitsSeen = LockWaits();
    if (GivenDuringWait(event))
        return true;
    FollowPresses(event, true);
    const qint64 before = LockWaits();
    ++m_depth;
    const bool handled = QApplication::notify(receiver, event);
    FollowPresses(event, false);
    // Only once the outermost event is handled: an event handled within it
    // (a focus change inside a press) must not let the input after it in
    // before the rest of it.
    if (m_depth == 1 && LockWaits() != before)
        DropInputGivenDuringWait();
    --m_depth;
    return handled;
}

bool ProgramApplication::GivenDuringWait(const QEvent *event) const
{
    if (LockWaits() == m_waitsSeen || !forms::IsUserInput(event->type()))
        return false;
    if (event->type() == QEvent::MouseButtonRelease)
        return !m_heldButtons.contains(int(static_cast<const QMouseEvent *>(event)->button()));
    if (event->type() == QEvent::KeyRelease)
        return !m_heldKeys.contains(static_cast<const QKeyEvent *>(event)->key());
    return true;
}

void ProgramApplication::FollowPresses(const QEvent *event, bool delivered)
{
    // A press seen on its way in holds; its release lets go once handled
    // (a window hands both on to its widget, each through here).
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (delivered)
            m_heldButtons.insert(int(static_cast<const QMouseEvent *>(event)->button()));
        break;
    case QEvent::MouseButtonRelease:
        if (!delivered)
            m_heldButtons.remove(int(static_cast<const QMouseEvent *>(event)->button()));
        break;
    case QEvent::KeyPress:
        if (delivered)
            m_heldKeys.insert(static_cast<const QKeyEvent *>(event)->key());
        break;
    case QEvent::KeyRelease:
        if (!delivered)
            m_heldKeys.remove(static_cast<const QKeyEvent *>(event)->key());
        break;
    default:
        break;
    }
}

void ProgramApplication::DropInputGivenDuringWait()
{
    // Everything queued by now came while the action waited.
    processEvents(QEventLoop::AllEvents);
    m_waitsSeen = LockWaits();
}

void WireProgram()
{
    forms::InstallFontSubstitutes();
    InstallDialogReports();
    SetFatalMessageHandler(ShowFatal);
    audio::InstallSoundPlayer(ProgramPath(QStringLiteral("\\Sounds")));
    MainWindowParts parts;
    parts.availability = []() -> AvailabilityPage & { return forms::Get<frm_Availability>(); };
    parts.reservations = []() -> ReservationsPage & { return forms::Get<frm_Reservations>(); };
    parts.customers = []() -> CustomersPage & { return forms::Get<frm_Customers>(); };
    parts.dateSelector = []() -> forms::Form & { return forms::Get<frm_DateSelector>(); };
    parts.lockProgram = LockProgram;
    parts.stopBackgroundWork = [] { s_background.request_stop(); };
    WireSettingsMenu(parts);
    SetMainWindowParts(std::move(parts));
    SetVenueHandOver(frm_VenueSelect::HandOver);
    SetDisplayBackend(display::XRandRBackend());
    // A statement waiting for another workstation shows the hourglass.
    SetDatabaseWaitObserver(forms::BusyCursor::ShowUntilIdle);
    // The desktop's mail client is known before the first draft asks.
    mail::StartMailClientLookup();
}

namespace {

// Test and demo hook: with VLT_QUIT_AFTER_MS set, the program tells on
// standard error when the start's progress window shows and how its main
// window shows, then quits that many ms after the start through the quit
// button, its question answered yes, and tells when the quit asked and when
// the shutdown's database work (the copy or compaction) returned.
bool QuitHookSet()
{
    return qEnvironmentVariableIsSet("VLT_QUIT_AFTER_MS");
}

void TellHook(const char *what)
{
    std::fprintf(stderr, "vorlanta: %s\n", what);
    std::fflush(stderr);
}

void ArmQuitHook(frm_Main &main)
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("VLT_QUIT_AFTER_MS", &ok);
    if (!ok)
        return;
    SetProgramEndHandler([](int exitCode) {
        TellHook("shutdown's database work done");
        QCoreApplication::exit(exitCode);
    });
    QTimer::singleShot(0, &main, [&main] {
        // The start's waits for the database, for the start benchmarks.
        const auto tally = vlt::db::ActionDeadline::ThreadTally();
        std::fprintf(stderr, "vorlanta: main window shown=%d size=%dx%d page=%d title=%s waits=%lld waited_us=%lld\n",
                     int(main.isVisible()), main.width(), main.height(), G().CurrentPage,
                     qUtf8Printable(main.windowTitle()), qlonglong(tally.waits), qlonglong(tally.waitedUs));
        std::fflush(stderr);
    });
    QTimer::singleShot(qMax(ms, 0), &main, [&main] {
        static DialogSeam answers(DialogAnswer::OK);
        TellHook("quit asked");
        main.btn_Quit->PerformClick();
    });
}

// A request to end from outside (SIGTERM, SIGINT, SIGHUP: a logout, a kill)
// ends the program through the main window's shutdown too. The handler only
// writes to a socket; the event loop does the rest.
int s_signalPipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_signalPipe[1], &byte, 1);
}

void RouteEndSignals(frm_Main &main)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(s_signalPipe[0], QSocketNotifier::Read, &main);
    QObject::connect(notifier, &QSocketNotifier::activated, &main, [&main, notifier] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(s_signalPipe[0], &byte, 1);
        notifier->setEnabled(false);
        main.CloseVLT();
    });
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

// Set while the program's windows are on the display and their events are
// handled: the event loop, and the start's progress window. Qt's X11
// connection ends the program by exit() when the display goes away; the
// static objects' destructors would then delete windows on a display that no
// longer exists.
bool s_onDisplay = false;

void EndWithoutDisplay()
{
    if (!s_onDisplay)
        return;
    s_onDisplay = false;
    // The database is closed (an open write rolled back), the lock released;
    // no window is touched again.
    if (G().DbConnection)
        G().DbConnection->Close();
    ReleaseDatabaseLock();
    std::fprintf(stderr, "vorlanta: the display went away; the database was closed.\n");
    std::fflush(stderr);
    std::_Exit(ExitDisplayLost);
}

// A step of many seconds at the start shows its progress in a window; while
// it shows, the display may go away too, and the program then ends as it
// does from the event loop.
void ShowStartProgress(SearchIndexWork work, qint64 done, qint64 total)
{
    static bool shown = false;
    if (!shown) {
        shown = true;
        s_onDisplay = true;
        std::atexit(EndWithoutDisplay);
    }
    frm_StartProgress::Report(work, done, total);
    static bool told = false;
    if (!told && QuitHookSet()) {
        told = true;
        TellHook("start progress shown");
    }
}

// The copy the last shutdown left is checked once the window shows, off its
// thread: on a large file the check takes seconds. A damaged one is reported
// when the check ends; the last sound copy stays. Then a shutdown copy that
// found no room is told, with the date of the last sound copy as the check
// left it. The shutdown stops the check and never waits for it to end.
std::unique_ptr<QThread> CheckShutdownCopyLater(frm_Main &main)
{
    const QString path = G().DbConnection ? G().DbConnection->Path() : G().DbPath;
    auto found = std::make_shared<ShutdownCopy>(ShutdownCopy::None);
    std::unique_ptr<QThread> thread(QThread::create(
        [path, found, stop = s_background.get_token()] { *found = CheckShutdownCopy(path, stop); }));
    QObject::connect(thread.get(), &QThread::finished, &main, [path, found] {
        if (s_background.stop_requested())
            return;
        if (*found == ShutdownCopy::Damaged)
            ReportDamagedDatabase(path);
        TellShutdownCopyWithoutRoom(path);
    });
    QTimer::singleShot(0, thread.get(), [t = thread.get()] { t->start(QThread::LowPriority); });
    return thread;
}

} // namespace

int StartProgram()
{
    // The start steps, the main window's load and its first page's listing
    // wait for another workstation's lock as one action: a lock held all the
    // while costs the start one allowance, not one per statement.
    const db::ActionDeadline action;
    const int start = RunStartSteps();
    // The start's progress window goes before the main window shows.
    frm_StartProgress::Close();
    s_onDisplay = false;
    if (start == StartupOK) {
        // The main window's load and its first page read under one lock, as
        // the start's steps do. It ends at a write, and before the program
        // waits for anything (a box included), and gives its turn between
        // two statements to another workstation known to wait: that one's
        // save waits for one statement of it, not for the window's making.
        const ReadsUntilWait reads(db::ReadScope::Turns::Given);
        forms::Get<frm_Main>().ShowModeless();
    }
    return start;
}

int Main()
{
    WireProgram();

    // The hourglass from the database's open until the main window has
    // painted its pages; a message box on the way puts the arrow back.
    auto busy = std::make_shared<forms::BusyCursor>();
    SetStartProgressHandler(ShowStartProgress);
    const int start = StartProgram();
    if (start != StartupOK)
        return start;

    frm_Main &main = forms::Get<frm_Main>();
    QTimer::singleShot(0, &main, [busy]() mutable { busy.reset(); });
    busy.reset();
    std::unique_ptr<QThread> copyCheck = CheckShutdownCopyLater(main);
    RouteEndSignals(main);
    // However the event loop is told to end, the shutdown runs first (once).
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &main, [&main] { main.CloseVLT(); });
    ArmQuitHook(main);
    // Registered last, so it runs before any static object is destroyed.
    std::atexit(EndWithoutDisplay);
    s_onDisplay = true;
    const int code = QApplication::exec();
    s_onDisplay = false;
    // Stopped by the shutdown already; its end is a moment away.
    s_background.request_stop();
    copyCheck->wait();
    // No window outlives the application object.
    forms::UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return code;
}

} // namespace vlt

