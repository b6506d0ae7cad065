// The screen tour: starts the program on a program folder as the program
// starts, then shows every window and opens every drop-down list of the
// program one after the other, and saves a picture of each from the screen
// (window frames included) into a folder, with an index line per picture.
// Run by scripts/screens.sh under Xvfb with a window manager; not a test.
//
//   vlt_screentour <program folder> <picture folder> <prefix>
#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/login/lockback.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "platform/base/progpath.h"
#include "platform/forms/form.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dialogserie.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"
#include "reservations/store/reservationsave.h"
#include "platform/base/oledate.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vlt;

namespace {

QString g_folder;
QString g_prefix;
QStringList g_index;

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen's pixels over the rectangle (window frames and popups included).
void Shot(const QString &name, QRect area, const QString &caption)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    area = area.adjusted(-4, -4, 4, 4).intersected(screen->geometry());
    const QPixmap picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    const QString file = g_prefix + QStringLiteral("-") + name + QStringLiteral(".png");
    if (!picture.save(QDir(g_folder).filePath(file)))
        std::fprintf(stderr, "screen tour: cannot save %s\n", qPrintable(file));
    g_index << file + QLatin1Char('\t') + caption;
    std::fprintf(stderr, "screen tour: %s\n", qPrintable(file));
}

QRect Frame(QWidget *w)
{
    return w->frameGeometry();
}

// Pictures of each shown drop-down of the window, opened one at a time.
void ShotDropDowns(const QString &name, QWidget *window)
{
    for (kv_Combo *combo : window->findChildren<kv_Combo *>()) {
        if (!combo->isVisible())
            continue;
        combo->DropDown();
        Wait(500);
        QRect area = Frame(window);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && qobject_cast<frm_ComboList *>(top))
                area = area.united(top->frameGeometry());
        Shot(name + QStringLiteral("-") + combo->objectName(), area,
             window->windowTitle() + QStringLiteral(": ") + combo->objectName());
        frm_ComboList::UnloadAll();
        Wait(200);
    }
}

void ShotWindow(const QString &name, QWidget *window, bool dropDowns = true)
{
    Wait(900);
    Shot(name, Frame(window), window->windowTitle());
    if (dropDowns)
        ShotDropDowns(name, window);
}

// Modal forms are pictured where the program shows them; the tour then
// closes them (the handler's return unloads the form).
QString g_modalName;
void ShotModal(const QString &name, const std::function<void()> &open)
{
    g_modalName = name;
    open();
    g_modalName.clear();
}

template<class F>
void ShotEditor(const QString &name)
{
    F &editor = forms::Get<F>();
    editor.ShowModeless(forms::MainWindow());
    ShotWindow(name, &editor);
    editor.Unload();
    Wait(300);
}

// Two reservations on the working day through the program's own save, so the
// lists and cards show what users see.
void AddSampleReservations()
{
    const double day = G().SelectedDate;
    const struct
    {
        const char *objects;
        double from, to;
        int persons;
        const char *last, *first, *phone;
    } rows[] = {{"1", 18.0, 20.0, 4, "Müller", "Jürgen", "030 1234567"},
                {"3,4", 19.0, 23.0, 12, "Dvořák", "Anna", "+49 30 7654321"}};
    for (const auto &r : rows) {
        ReservationInput in;
        in.ObjectIDs = QString::fromLatin1(r.objects);
        in.BeginDate = day + r.from / 24.0;
        in.EndDate = day + r.to / 24.0;
        in.Persons = r.persons;
        in.StateText = GetText(22);
        in.LastName = QString::fromUtf8(r.last);
        in.ListClient = QString::fromUtf8(r.last) + QStringLiteral(", ") + QString::fromUtf8(r.first);
        in.CustomerFields = {{QStringLiteral("SalutationFX"), Variant(1)},
                             {QStringLiteral("LastName"), Variant(QString::fromUtf8(r.last))},
                             {QStringLiteral("FirstName"), Variant(QString::fromUtf8(r.first))},
                             {QStringLiteral("Phone"), Variant(QString::fromUtf8(r.phone))}};
        const SaveResult result = SaveReservation(in);
        if (result.outcome != SaveOutcome::Saved)
            std::fprintf(stderr, "screen tour: sample reservation not saved: %s\n", qPrintable(result.error));
    }
}

void Tour()
{
    frm_Main &main = forms::Get<frm_Main>();
    forms::SetModalHandler([](forms::Form &form) {
        if (g_modalName.isEmpty())
            return;
        ShotWindow(g_modalName, &form);
    });

    // The three pages.
    main.ShowMainTab(1);
    ShotWindow(QStringLiteral("main-availability"), &main);
    auto &availability = forms::Get<frm_Availability>();
    ShotModal(QStringLiteral("date-picker"), [&] { availability.btn_Calendar->PerformClick(); });
    ShotModal(QStringLiteral("venue-picker"), [&] { availability.btn_Rooms->PerformClick(); });
    ShotModal(QStringLiteral("time-picker"), [&] { availability.btn_SelectTime->PerformClick(); });

    main.ShowMainTab(2);
    ShotWindow(QStringLiteral("main-reservations"), &main);
    auto &reservations = forms::Get<frm_Reservations>();
    ShotModal(QStringLiteral("print-chooser"), [&] { reservations.btn_PrintReservations->PerformClick(); });

    main.ShowMainTab(3);
    ShotWindow(QStringLiteral("main-customers"), &main);
    main.ShowMainTab(1);
    Wait(600);

    // The search, the dialogs and the series question.
    ShotModal(QStringLiteral("search"), [&] { main.btn_Search->PerformClick(); });
    ShotModal(QStringLiteral("dialog-info"), [&] { ShowInfoDialog(GetText(38), GetText(39), &main); });
    ShotModal(QStringLiteral("dialog-question"), [&] { AskDialog(GetText(40), GetText(41, QStringLiteral("01.12.2026")), &main); });
    ShotModal(QStringLiteral("series-question"), [&] {
        frm_DialogSerie::Title = GetText(155);
        frm_DialogSerie::Message = GetText(157);
        forms::Get<frm_DialogSerie>().ShowModal(&main);
    });
    ShotModal(QStringLiteral("settings-menu"), [&] { main.btn_Settings->PerformClick(); });

    // The reservation editor: a new reservation of the first two objects,
    // and a stored one.
    auto &editor = forms::Get<frm_EditorReservation>();
    editor.SetObjectIDs(QStringLiteral("1,2"));
    editor.SetReservationID(0);
    editor.SetCustomerID(0);
    editor.SetEditSerie(true);
    editor.SetHideRepeats(false);
    editor.ShowModeless(&main);
    ShotWindow(QStringLiteral("reservation-editor"), &editor);
    editor.Unload();
    Wait(300);

    // The editors of the settings menu.
    ShotEditor<frm_EditorVenues>(QStringLiteral("editor-venues"));
    ShotEditor<frm_EditorOpenHours>(QStringLiteral("editor-openhours"));
    ShotEditor<frm_EditorGroups>(QStringLiteral("editor-groups"));
    ShotEditor<frm_EditorCustomer>(QStringLiteral("editor-customer"));
    ShotEditor<frm_EditorUser>(QStringLiteral("editor-users"));
    ShotEditor<frm_EditorSettings>(QStringLiteral("editor-settings"));

    // The lock with its login over the dimmed main window.
    LockProgram(&main);
    Wait(1200);
    Shot(QStringLiteral("lock-login"), Frame(&main), GetText(6));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: vlt_screentour <program folder> <picture folder> <prefix>\n");
        return 2;
    }
    SetProgramFolder(QString::fromLocal8Bit(argv[1]));
    g_folder = QString::fromLocal8Bit(argv[2]);
    g_prefix = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(g_folder);

    WireProgram();
    const int start = RunStartSteps();
    if (start != StartupOK)
        return start;
    AddSampleReservations();
    frm_Main &main = forms::Get<frm_Main>();
    main.ShowModeless();
    int status = 0;
    QTimer::singleShot(500, &main, [&] {
        Tour();
        QFile index(QDir(g_folder).filePath(g_prefix + QStringLiteral(".txt")));
        if (!index.open(QIODevice::WriteOnly | QIODevice::Truncate))
            status = 1;
        QTextStream(&index) << g_index.join(QLatin1Char('\n')) << '\n';
        // Out without the shutdown's steps: the folder is a throw-away copy.
        std::fflush(stderr);
        std::_Exit(status);
    });
    return QApplication::exec();
}
