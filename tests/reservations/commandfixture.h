#pragma once
// What the tests of the reservation list and the availability commands share:
// reservation rows written straight into the fixture database, the
// availability view's listing of a day and its cards, a script that answers
// the modal forms (message dialogs and the series question) and records what
// they showed, and the reservation list's hand-overs recorded instead of
// opening the editor, the sheet or the mail.

#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/pics.h"
#include "core/ui/dialogs.h"
#include "platform/base/oledate.h"
#include "platform/db/connection.h"
#include "platform/db/dialect.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "reservations/availability.h"
#include "reservations/dialogserie.h"
#include "reservations/reservationlist.h"

#include <QLabel>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>

namespace commands {

// The program's setting for a test: the German locale, the staged program
// folder with its pictures, the texts given as "T<n>" (with " @1" where
// withParameter has the number), and a new schema database at path as the
// connection.
inline bool Prepare(const QString &path, const QList<int> &texts, const QList<int> &withParameter = {})
{
    vlt::VLocale::Pin(QStringLiteral("de_DE"));
    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    vlt::forms::Pics::ClearCache();
    vlt::ClearTexts();
    for (int n : texts)
        vlt::SetText(n, QStringLiteral("T%1").arg(n));
    for (int n : withParameter)
        vlt::SetText(n, QStringLiteral("T%1 @1").arg(n));
    if (!fixture::MakeDatabase(path))
        return false;
    fixture::UseDatabase(path);
    return true;
}

inline void Exec(const QString &sql)
{
    vlt::G().DbConnection->Execute(sql);
}

// The reservation list page's setting: its texts, and the venues 1 "Saal"
// with Tisch 1 and Tisch 2 and 2 "Garten" with the Pavillon (object 9).
inline bool PrepareListPage(const QString &path)
{
    if (!Prepare(path,
                 {2, 30, 66, 70, 111, 112, 115, 116, 117, 118, 154, 155, 157, 158, 159, 160, 175, 1100, 1101, 1104,
                  1200, 1260, 1261, 1265, 1400},
                 {156, 161, 1263, 1264}))
        return false;
    vlt::SetText(1250, QStringLiteral("@1 (@2 - @3 Uhr)"));
    Exec(QStringLiteral("INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES "
                        "(1, 'Saal', 1, 10), (2, 'Garten', 1, 20)"));
    Exec(QStringLiteral("INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, "
                        "Sort) VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 4, 20), "
                        "(9, 2, 'Pavillon', 2, 8, 10)"));
    return true;
}

inline double At(double day, int hour, int minute = 0)
{
    const vlt::DateParts p = vlt::SplitSerial(day);
    return vlt::MakeSerial(p.year, p.month, p.day, hour, minute);
}

// The day the availability view lists.
inline const double Day = vlt::MakeSerial(2024, 3, 4);   // a Monday

inline vlt::frm_Availability &View()
{
    return vlt::forms::Get<vlt::frm_Availability>();
}

// Lists the venue's free or taken objects for the window from..to on Day,
// the selection cleared and the canvas at its top.
inline void List(int venue, double from, double to, bool showOK)
{
    vlt::G().CurrentVenueID = venue;
    vlt::G().SelectedDate = Day;
    View().ShowTimeBar(from, to);
    View().SetShowOK(showOK);
    View().SetTimeFilter(true);
}

// The shown card of the object; 0 for none.
inline int CardOf(int object)
{
    vlt::frm_Availability &v = View();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.pic_Object[i]->Tag() == QString::number(object))
            return int(i);
    return 0;
}

// The selected cards' objects, in the order selected.
inline QStringList Selection()
{
    QStringList items;
    for (const auto &entry : View().ObjectSelected)
        items << *entry.item;
    return items;
}

// One reservation row with its objects.
struct Resv
{
    int id = 0;
    QList<int> objects;
    double begin = 0.0;
    double end = 0.0;
    QString client;
    int persons = 0;
    int parent = 0;        // RepParentID: the head's key for an occurrence
    int recurrency = 1;    // 2 to 6 for a series head
    bool active = true;
    QString state = QStringLiteral("Reserviert");
    QString prefs;
};

inline void Add(const Resv &r)
{
    using vlt::db::SqlText;
    Exec(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, ListDate, ListClient, "
                        "LastName, Persons, ListPersons, State, ListState, Prefs, RepParentID, Recurrency, "
                        "Repetitions, Active) VALUES (%1, %2, %3, %4, %5, %6, %7, %7, 1, %8, %9, %10, %11, %12, %13)")
             .arg(r.id)
             .arg(vlt::db::SqlDate(r.begin), vlt::db::SqlDate(r.end), SqlText(QString::number(r.id)),
                  SqlText(r.client), SqlText(r.client.section(QLatin1Char(' '), 0, 0)))
             .arg(r.persons)
             .arg(SqlText(r.state), SqlText(r.prefs))
             .arg(r.parent)
             .arg(r.recurrency)
             .arg(r.recurrency > 1 ? 2 : 0)
             .arg(r.active ? 1 : 0));
    for (int object : r.objects)
        Exec(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (%1, %2)")
                 .arg(object)
                 .arg(r.id));
}

// Answers the modal forms in the order queued; a form shown with nothing
// queued is closed unanswered (Esc for a dialog, 0 for the series question).
// Each showing is recorded as "<form>|<title>|<message>".
class ModalScript
{
public:
    ModalScript()
        : m_previous(vlt::forms::SetModalHandler([this](vlt::forms::Form &form) { Answer(form); }))
    {
    }
    ~ModalScript() { vlt::forms::SetModalHandler(m_previous); }
    ModalScript(const ModalScript &) = delete;
    ModalScript &operator=(const ModalScript &) = delete;

    // "btn_OK", "btn_Cancel", "btn_SelectSerie", "btn_SelectElement" ...
    void Queue(const QString &button) { m_queue.append(button); }
    QStringList shown;

private:
    void Answer(vlt::forms::Form &form)
    {
        const auto text = [&form](const char *name) {
            // As read: without the marks where a long word may wrap.
            const auto *label = form.findChild<QLabel *>(QString::fromLatin1(name));
            return label ? label->text().remove(QChar(0x200B)) : QString();
        };
        shown << form.objectName() + QLatin1Char('|') + text("lbl_Title") + QLatin1Char('|') + text("lbl_Message");
        if (m_queue.isEmpty())
            return;
        if (auto *button = form.findChild<vlt::forms::PushButton *>(m_queue.takeFirst()))
            button->PerformClick();
    }

    QStringList m_queue;
    vlt::forms::ModalHandler m_previous;
};

// The list's hand-overs, each recorded as "editor <id> <editSerie> <hideRepeats>",
// "print <id>", "mail <id>" or "chooser <from> <to> <to24> <venue> <date>".
class RecordedActions
{
public:
    RecordedActions()
    {
        vlt::ReservationListActions actions;
        actions.openEditor = [this](int id, bool editSerie, bool hideRepeats) {
            calls << QStringLiteral("editor %1 %2 %3").arg(id).arg(editSerie).arg(hideRepeats);
        };
        actions.printSheet = [this](int id) { calls << QStringLiteral("print %1").arg(id); };
        actions.mailReservation = [this](int id) { calls << QStringLiteral("mail %1").arg(id); };
        actions.printSelect = [this](const vlt::frm_Reservations &list, QWidget *) {
            calls << QStringLiteral("chooser %1 %2 %3 %4 %5")
                         .arg(list.GDATEFROM * 24)
                         .arg(list.GDATETO * 24)
                         .arg(list.BDATETOIS24)
                         .arg(list.lbl_Venue->Caption(), list.lbl_ReservationDate->Caption());
        };
        m_previous = vlt::SetReservationListActions(actions);
    }
    ~RecordedActions() { vlt::SetReservationListActions(m_previous); }
    RecordedActions(const RecordedActions &) = delete;
    RecordedActions &operator=(const RecordedActions &) = delete;

    QStringList calls;

private:
    vlt::ReservationListActions m_previous;
};

} // namespace commands
