// The time picker when its quick period "Mittag" is clicked while another
// workstation holds the database alone, in German and in English, over the
// availability page with the window 17:00 to 23:00: the message over the
// picker, then the picker still open after the message, the page's window
// as it was. Once the lock is gone, the same click takes the period.
//
//   bash scripts/xvfb-program.sh demo_quickperiod [folder]
//
// writes quickperiod-message-<language>.png, quickperiod-picker-<language>.png
// and quickperiod-taken-<language>.png into the folder (default
// build/artifacts/quickperiod).
#include "pickerfixture.h"

#include "core/lib/database.h"
#include "core/ui/demosetup.h"
#include "core/ui/dialogs.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/forms/eventsteps.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/timeselect.h"

#include <QApplication>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace vlt;

namespace {

bool Exposed(const QWidget *window)
{
    return window && window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QString folder = demo::Start(argc, argv, QString());
    if (argc <= 1)
        folder += QStringLiteral("/quickperiod");
    QDir().mkpath(folder);
    QTemporaryDir dir;
    if (!demo::UseRestaurant(dir))
        return 2;
    InstallDialogReports();
    // A short wait for the lock: the message comes soon.
    G().DbConnection->SetBusyTimeout(300);

    GlobalState &g = G();
    g.TimeGridHours = 0.5;
    g.DefaultDurationHours = 2.0;
    g.SelectedDate = MakeSerial(2024, 3, 8);
    g.CurrentVenueID = 0;

    // The time button's picture follows the choice, as in the program.
    SetMainWindowParts(MainWindowParts{[]() -> AvailabilityPage & { return forms::Get<frm_Availability>(); },
                                       {}, {}, {}, {}, {}, {}});

    int status = 0;
    for (const char *language : {"Deutsch", "English"}) {
        const QString suffix = QStringLiteral("-%1.png").arg(QLatin1String(language)).toLower();
        demo::UseLanguage(QLatin1String(language));
        g.CurrentVenueText = GetText(1);

        frm_Availability &view = forms::Get<frm_Availability>();
        view.setWindowTitle(QStringLiteral("vorlanta"));
        view.show();
        status |= QTest::qWaitForWindowExposed(&view) ? 0 : 1;
        g.TimeFromHours = 17.0;
        g.TimeToHours = 23.0;
        frm_TimeSelect::TimeMode = -1;
        view.RefreshTimeFilter(frm_TimeSelect::TimeMode);

        frm_TimeSelect::CalenderMode = 2;
        frm_TimeSelect &picker = forms::Get<frm_TimeSelect>();
        forms::PushButton *midday = pickers::ButtonWithTag(picker, QStringLiteral("1"));
        if (!midday)
            return 3;
        std::shared_ptr<db::Connection> other;
        test::EventSteps steps({
            {"the picker shown", [&] { return Exposed(&picker); },
             [&] {
                 demo::Wait(300);
                 other = db::Connection::Open(g.DbPath);
                 other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
                 QTest::mouseClick(midday, Qt::LeftButton);
             }},
            {"the message shown", [] { return Exposed(forms::Loaded<frm_Dialog>()); },
             [&] {
                 frm_Dialog *dialog = forms::Loaded<frm_Dialog>();
                 status |= demo::GrabAround({&view, &picker, dialog}, 12,
                                            folder + QStringLiteral("/quickperiod-message") + suffix)
                               ? 0
                               : 1;
                 dialog->btn_OK->PerformClick();
             }},
            {"the message closed", [] { return !forms::IsLoaded<frm_Dialog>(); },
             [&] {
                 other->Execute(QStringLiteral("ROLLBACK"));
                 other.reset();
                 status |= demo::GrabAround({&view, &picker}, 12, folder + QStringLiteral("/quickperiod-picker") + suffix)
                               ? 0
                               : 1;
                 // The same click once the lock is gone.
                 QTest::mouseClick(midday, Qt::LeftButton);
             }},
        });
        picker.ShowModal(&view);
        status |= steps.Done() ? 0 : 4;
        status |= demo::GrabAround({&view}, 12, folder + QStringLiteral("/quickperiod-taken") + suffix) ? 0 : 1;

        g.AppClosing = true;
        forms::Unload<frm_Availability>();
        g.AppClosing = false;
    }
    demo::End();
    return status;
}
