// The screen tour: starts the program on a program folder as the program
// starts, then shows every window and opens every drop-down list of the
// program one after the other, and saves a picture of each from the screen
// (window frames included) into a folder, with an index line per picture.
// Run by scripts/screens.sh under Xvfb with a window manager; not a test.
//
//   vlt_screentour <program folder> <picture folder> <prefix> [<language>]
//
// With a language: no tour, but the main window, the reservation editor with
// typed input and a question, each right after the language was switched to
// that one in the settings, without a restart. With "--restore": no tour, but
// a restore (from the settings) of a backup made in the other language and
// saved again without its byte-order mark: its file chooser, the question,
// the question of its reading (answered UTF-8), the message and the main
// window's pages after it.
// With "busy" instead: the messages while another workstation holds the
// database locked (a save, a search, the reservation editor, a drop-down)
// and at a save on a full disk, in the program folder's language.
#include "formwalk.h"
#include "fullfile.h"
#include "tests/core/ui/screengrab.h"

#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "core/app/program.h"
#include "core/lib/globals.h"
#include "core/lib/startup.h"
#include "core/ui/dialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "platform/base/progpath.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "output/backup/backupfile.h"
#include "reservations/availability.h"
#include "output/documents/periodlist.h"
#include "reservations/reservationlist.h"
#include "reservations/store/reservationsave.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vlt;

namespace {

QString g_folder;
QString g_prefix;
QStringList g_index;

using demo::Wait;

// The screen's pixels over the rectangle (window frames and popups included).
void Shot(const QString &name, const QRect &area, const QString &caption)
{
    const QString file = g_prefix + QStringLiteral("-") + name + QStringLiteral(".png");
    if (!demo::SaveScreen(area.adjusted(-4, -4, 4, 4), QDir(g_folder).filePath(file)))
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
                {"3,4", 19.0, 23.0, 12, "Dvořák", "Anna", "+49 30 7654321"},
                // Over midnight, with a long name.
                {"2", 23.0, 24.5, 2, "Müller-Lüdenscheidt", "Hans-Joachim", "089 555012"}};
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

void ShotWindow(const QString &name, QWidget *window)
{
    Wait(900);
    // The lock: the login over the dimmed main window.
    QRect area = Frame(window);
    if (window->objectName() == QLatin1String("frm_Login"))
        area = Frame(forms::MainWindow());
    Shot(name, area, window->windowTitle());
    ShotDropDowns(name, window);
}

// The main window's three pages, each shown by its tab.
void ShotMainPages(frm_Main &main)
{
    const char *const names[] = {"main-availability", "main-reservations", "main-customers"};
    for (int tab = 1; tab <= 3; ++tab) {
        main.ShowMainTab(tab);
        ShotWindow(QLatin1String(names[tab - 1]), &main);
    }
}

// The switch of the language while the program runs, pictured: the
// reservation editor typed into before the switch, a question, then the
// main window's pages.
void SwitchedLanguage(frm_Main &main, const QString &language)
{
    frm_EditorReservation &editor = formwalk::OpenNewReservation(&main);
    Wait(800);
    editor.tbx_LastName->SetText(QStringLiteral("Quast"));
    editor.tbx_Comments->SetText(QStringLiteral("Fensterplatz, bitte"));
    Wait(300);
    formwalk::SwitchLanguage(language);
    Wait(500);
    editor.activateWindow();
    ShotWindow(QStringLiteral("reservation-editor"), &editor);
    const forms::ModalHandler previous = forms::SetModalHandler([](forms::Form &form) {
        ShotWindow(QStringLiteral("dialog-question"), &form);
    });
    AskDialog(GetText(100), GetText(101), &editor);
    forms::SetModalHandler(previous);
    editor.Unload();
    ShotMainPages(main);
}

// A restore of a backup made in the other language, from the settings, as a
// user does it: the file chooser, the question and the closing message, then
// the main window's pages in the backup's language.
void RestoredLanguage(frm_Main &main)
{
    const QString start = G().LanguageName;
    const QString other = start == QLatin1String("English") ? QStringLiteral("Deutsch") : QStringLiteral("English");
    formwalk::SwitchLanguage(other);
    Wait(300);
    // The sample's overlong object name (longer than its field takes) would
    // keep the backup from being restored.
    G().DbConnection->Execute(QStringLiteral("UPDATE tbl_VenueObjects SET ObjectText=substr(ObjectText, 1, 50)"));
    const QString backup = QDir(ProgramFolder()).filePath(QStringLiteral("Backup/") + other + QStringLiteral(".bak"));
    QString error;
    if (!WriteBackupFile(*G().DbConnection, backup, &error))
        std::fprintf(stderr, "screen tour: no backup: %s\n", qPrintable(error));
    // Saved again by an editor that drops the mark: the restore asks its reading.
    QFile saved(backup);
    if (saved.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = saved.readAll();
        saved.close();
        if (bytes.startsWith("\xEF\xBB\xBF") && saved.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            saved.write(bytes.mid(3));
            saved.close();
        }
    }
    formwalk::SwitchLanguage(start);
    main.ShowMainTab(2);
    Wait(500);
    auto &settings = forms::Get<frm_EditorSettings>();
    settings.ShowModeless(&main);
    Wait(500);
    // The chooser is Qt's own dialog: pictured, then the backup chosen.
    QTimer::singleShot(1500, &main, [backup] {
        QFileDialog *chooser = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(top); d && d->isVisible())
                chooser = d;
        if (!chooser)
            return;
        Shot(QStringLiteral("restore-chooser"), Frame(chooser), chooser->windowTitle());
        // Typed into the name box, as a user does.
        if (auto *name = chooser->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(QFileInfo(backup).fileName());
        static_cast<QDialog *>(chooser)->accept();
    });
    int shown = 0;
    const forms::ModalHandler previous = forms::SetModalHandler([&shown](forms::Form &form) {
        const bool reading = form.objectName() == QLatin1String("frm_BackupReading");
        ShotWindow(reading ? QStringLiteral("restore-reading")
                           : ++shown == 1 ? QStringLiteral("restore-question") : QStringLiteral("restore-done"),
                   &form);
        if (auto *ok = form.findChild<forms::PushButton *>(QStringLiteral("btn_OK")))
            ok->PerformClick();
    });
    settings.btn_RestoreSettings->PerformClick();
    forms::SetModalHandler(previous);
    settings.Unload();
    // The evening, so the booking over midnight shows in the day's list.
    G().TimeFromHours = 17.0;
    G().TimeToHours = 24.0;
    forms::Get<frm_Reservations>().RefreshTimeFilter(-1);
    ShotMainPages(main);
    // The lists with their headers and columns: a venue's objects, the
    // closed days.
    auto &venues = forms::Get<frm_EditorVenues>();
    venues.ShowModeless(&main);
    venues.ShowVenueID(1);
    ShotWindow(QStringLiteral("editor-venues-objects"), &venues);
    venues.Unload();
    G().DbConnection->Execute(QStringLiteral(
        "INSERT INTO tbl_ClosedDays (ClosedDayID, DayName, ClosedDate, Yearly) VALUES "
        "(1, 'Weihnachten', 46381, 1), (2, 'Betriebsferien', 46390, 0)"));
    auto &hours = forms::Get<frm_EditorOpenHours>();
    hours.ShowModeless(&main);
    ShotWindow(QStringLiteral("editor-openhours-closed-days"), &hours);
    hours.Unload();
}

// The messages of a program whose database another workstation holds
// locked: a save that could not wait longer, a search that could not read,
// the reservation editor and a drop-down that could not read what they
// show; a save refused for a full disk; and a list printout that could not
// read its reservations.
void LockedDatabase(frm_Main &main)
{
    QStringList shots{QStringLiteral("busy-save"), QStringLiteral("busy-search"), QStringLiteral("busy-reservation"),
                      QStringLiteral("busy-dropdown"), QStringLiteral("fulldisk-save"), QStringLiteral("busy-printout")};
    const forms::ModalHandler previous = forms::SetModalHandler([&shots](forms::Form &form) {
        ShotWindow(shots.isEmpty() ? QStringLiteral("busy-more") : shots.takeFirst(), &form);
    });
    auto &editor = forms::Get<frm_EditorGroups>();
    editor.ShowModeless(&main);
    editor.ShowID(99);
    editor.tbx_GroupName->SetText(QStringLiteral("Stammgäste Nord"));
    Wait(500);
    auto other = db::Connection::Open(G().DbConnection->Path());
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    editor.SaveClick();
    editor.Unload();
    main.ShowMainTab(2);
    forms::Get<frm_Reservations>().SetFilter(QStringLiteral("Müller"));
    other->Execute(QStringLiteral("ROLLBACK"));

    // A free card chosen, and "+" under the lock.
    main.ShowMainTab(1);
    auto &page = forms::Get<frm_Availability>();
    page.ObjectSelected.Clear();
    page.SetTimeFilter(true);
    for (std::size_t i = 1; i < page.pic_Object.size(); ++i)
        if (!page.pic_Object[i]->isHidden() && page.btn_Object[i]->Tag() == QLatin1String("OK")) {
            page.btn_Object_Click(int(i));
            break;
        }
    Wait(500);
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        // One click, one allowance, as the program's events have.
        const db::ActionDeadline click;
        page.btn_AddSelect_Click();
    }
    other->Execute(QStringLiteral("ROLLBACK"));

    // A new customer's salutations dropped down under the lock.
    forms::Get<frm_Customers>().ShowCustomerID(0);
    auto &customer = forms::Get<frm_EditorCustomer>();
    Wait(500);
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        const db::ActionDeadline click;
        customer.drp_Salutation->DropDown();
    }
    other->Execute(QStringLiteral("ROLLBACK"));

    // The same customer saved on a full disk.
    customer.drp_Salutation->SetID(Variant(2));
    customer.tbx_LastName->SetText(QStringLiteral("Vollmer"));
    customer.tbx_Phone->SetText(QStringLiteral("030 4455"));
    fixture::FillTheFile();
    customer.btn_OK->PerformClick();
    fixture::MakeRoom();
    customer.Unload();

    // The list of the reservations in the window printed under the lock.
    other->Execute(QStringLiteral("BEGIN EXCLUSIVE"));
    {
        const db::ActionDeadline click;
        docs::PrintReservationList(0.5, 0.75, false, true, {G().CurrentVenueText, QString()});
    }
    other->Execute(QStringLiteral("ROLLBACK"));
    forms::SetModalHandler(previous);
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: vlt_screentour <program folder> <picture folder> <prefix> [<language> | busy]\n");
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
    const QString switchTo = argc == 5 ? QString::fromLocal8Bit(argv[4]) : QString();
    QTimer::singleShot(500, &main, [&] {
        if (switchTo.isEmpty())
            formwalk::WalkAllWindows([](const QString &name, QWidget *window) { ShotWindow(name, window); });
        else if (switchTo == QLatin1String("--restore"))
            RestoredLanguage(main);
        else if (switchTo == QLatin1String("busy"))
            LockedDatabase(main);
        else
            SwitchedLanguage(main, switchTo);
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
