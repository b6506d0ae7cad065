/*
 * Runs the tray program's event loop and the options dialog. RunTray ends the Qt event loop
 * normally on the tray program's finished signal, and also on SIGTERM, SIGINT or SIGHUP, which
 * reach the loop through a socket pair written by the signal handler. OptionsAction raises the
 * shared busy count while its modal dialog runs, which keeps the tray menu disabled, and reports a
 * save that failed.
 */
#include "tools/iconlayout/trayentry.h"

#include "tools/iconlayout/common.h"
#include "tools/iconlayout/optionsdialog.h"
#include "tools/iconlayout/options.h"
#include "tools/iconlayout/regstore.h"
#include "tools/iconlayout/trayprogram.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace layvault {

namespace {

int g_signalPipe[2] = {-1, -1};

// Only the one-byte write runs in the handler, because only async-signal-safe calls belong there.
// The notifier on the other end of the pair then ends the loop.
void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &byte, 1);
}

} // namespace

int RunTray()
{
    TrayProgram tray;
    QObject::connect(&tray, &TrayProgram::finished, qApp, [] { QCoreApplication::exit(0); });
    // The end of the session (or a kill) ends the tray program as Exit does.
    std::unique_ptr<QSocketNotifier> notifier;
    // When socketpair fails, no handler is installed and the three signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) == 0) {
        notifier = std::make_unique<QSocketNotifier>(g_signalPipe[1], QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, qApp, [] {
            char byte;
            [[maybe_unused]] const ssize_t got = ::read(g_signalPipe[1], &byte, 1);
            QCoreApplication::exit(0);
        });
        struct sigaction action = {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        // SA_RESTART makes system calls that the signal interrupted resume instead of failing with
        // EINTR.
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }
    tray.start();
    return QApplication::exec();
}

void OptionsAction()
{
    ProcessState &state = State();
    ++state.BusyCount;
    // Leave's destructor lowers the count on every way out of this function, an exception from the
    // dialog included, so the tray is never left busy.
    struct Leave {
        ~Leave() { --State().BusyCount; }
    } leave;
    OptionsDialog dialog(state.OptionsTemplate);
    if (RunDialog(&dialog) == QDialog::Accepted && !SaveOptions())
        ReportError(ReplacePlaceholder(PickLangText(QStringLiteral("Die Optionen konnten nicht gesichert werden:\r\n%s ist nicht beschreibbar."),
                                                    QStringLiteral("The options could not be saved:\r\n%s can't be written.")),
                                       RegStore::FilePath()));
    state.ExitCode = ExitOK;
}

} // namespace layvault
