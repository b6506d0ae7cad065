#pragma once
// The pieces the test of lock-stopped reads works with: the day it works
// on, the click as one action, the availability page's cards and the
// table row of one window or control as a click opens it.
#include "controls/list/combolist.h"
#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorcustomer.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorsettings.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "editors/settingselect.h"
#include "platform/base/oledate.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/availability.h"
#include "reservations/editorreservation.h"
#include "reservations/reservationlist.h"
#include "reservations/commandfixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include <functional>
#include <optional>

namespace vlt::lockedreads {

inline constexpr int kBoundMs = 300;

// The day the test works on, and a closed day in its month.
inline const double kDay = MakeSerial(2026, 3, 10);
inline const double kClosedDay = MakeSerial(2026, 3, 20);

inline QString Sql(double serial)
{
    return QString::number(serial, 'g', 17);
}

using fixture::Shown;

// The rows both tests of the lock work on: a customer group, a venue with
// three tables, the customer Kessler of that group.
inline void AddCommonRows()
{
    for (const char *sql : {
             "INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (2, 'Stammgäste')",
             "INSERT INTO tbl_Venues (VenueID, VenueText, Active, Sort) VALUES (1, 'Saal', 1, 10)",
             "INSERT INTO tbl_VenueObjects (VenueObjectID, VenueFX, ObjectText, ObjectTypeFX, Persons, Sort) "
             "VALUES (1, 1, 'Tisch 1', 1, 4, 10), (2, 1, 'Tisch 2', 1, 6, 20), (3, 1, 'Tisch 3', 1, 2, 30)",
             "INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Phone, GroupFX) "
             "VALUES (3, 1, 'Kessler', 'Eva', '0711 12345', 2)",
         })
        G().DbConnection->Execute(QString::fromUtf8(sql));
}

// The busy message of a read: its words, what could not be read, the
// database's words on the detail line.
inline bool TellsStop(const DialogRequest &told, int what)
{
    return told.title == GetText(1203).toUpper() && told.message.startsWith(Shown(1710).section(QLatin1Char('@'), 0, 0))
           && !Shown(what).isEmpty() && told.message.contains(Shown(what))
           && told.message.contains(QStringLiteral("database is locked"));
}

// The message of a read that failed otherwise (a table gone): the error's
// title, what could not be read first, the database's words on the last
// line, naming the table.
inline bool TellsNotRead(const DialogRequest &told, int what, const QString &table)
{
    const QString detail = told.message.section(QLatin1Char('\n'), -1);
    return told.title == GetText(30).toUpper() && !Shown(what).isEmpty() && told.message.startsWith(Shown(what))
           && detail.startsWith(Shown(1166).section(QStringLiteral("@1"), 0, 0)) && detail.contains(QStringLiteral("no such table"))
           && detail.contains(table);
}

// The message of a read right after a change was committed, stopped by
// another workstation's lock (gone empty) or failing otherwise (that table
// gone): it says the change was saved, or deleted, and needs no repeat,
// what could not be read, the database's words on the last line; never
// that nothing changed, nor to try the same again.
inline bool TellsReadBack(const DialogRequest &told, bool deleted, int what, const QString &gone = QString())
{
    const bool locked = gone.isEmpty();
    const int text = locked ? (deleted ? 1775 : 1773) : (deleted ? 1776 : 1774);
    const QString detail = told.message.section(QLatin1Char('\n'), -1);
    const QString noRepeat = Shown(text).section(QStringLiteral("@1"), 1).trimmed();
    const QString tryAgain = Shown(1710).section(QStringLiteral("@1"), 1).trimmed();
    const QString unchanged = Shown(1430).section(QLatin1Char('\n'), 0, 0);
    return told.title == GetText(locked ? 1203 : 30).toUpper()
           && told.message.startsWith(Shown(text).section(QStringLiteral("@1"), 0, 0)) && !noRepeat.isEmpty()
           && told.message.contains(noRepeat) && !Shown(what).isEmpty() && told.message.contains(Shown(what))
           && detail.startsWith(Shown(1166).section(QStringLiteral("@1"), 0, 0))
           && (locked ? detail.contains(QStringLiteral("database is locked"))
                      : detail.contains(QStringLiteral("no such table")) && detail.contains(gone))
           && !tryAgain.isEmpty() && !told.message.contains(tryAgain) && !told.message.contains(unchanged);
}

// What the program told the user since the request from, for a failing
// check's report: each title and message.
inline QString Told(const DialogSeam &dialogs, qsizetype from)
{
    QStringList told;
    for (qsizetype i = from; i < dialogs.Asked().size(); ++i)
        told << dialogs.Asked()[i].title + QStringLiteral(": ") + dialogs.Asked()[i].message;
    return told.join(QStringLiteral("\n---\n"));
}

using fixture::RenameTable;
using fixture::TableGone;

// Another workstation that acts right after a statement of the program's
// connection (its commit, its read of a row) has ended, before the next one
// reads, at the first statement whose text matches: it takes the file
// alone, or renames the table the next read needs (gone, as on a file
// whose schema is damaged: a read that fails otherwise than for a lock),
// which is named back at the end.
class OtherAfter
{
public:
    OtherAfter(const QString &path, const std::function<bool(const QString &sql)> &matches,
               const QString &gone = QString())
        : m_path(path), m_gone(gone)
    {
        G().DbConnection->SetStatementObserver([this, matches](const db::Connection::StatementReport &report) {
            if (!matches || Taken() || !matches(report.sql))
                return;
            try {
                if (m_gone.isEmpty()) {
                    m_other.emplace(m_path, true);
                } else {
                    RenameTable(*db::Connection::Open(m_path), m_gone, QStringLiteral("gone_table"));
                    m_renamed = true;
                }
            } catch (const std::exception &e) {
                m_failed = QString::fromLocal8Bit(e.what());
            }
        });
    }
    ~OtherAfter()
    {
        G().DbConnection->SetStatementObserver({});
        m_other.reset();
        if (m_renamed)
            RenameTable(*G().DbConnection, QStringLiteral("gone_table"), m_gone);
    }
    OtherAfter(const OtherAfter &) = delete;
    OtherAfter &operator=(const OtherAfter &) = delete;

    static bool Commit(const QString &sql) { return sql.trimmed().startsWith(QLatin1String("COMMIT"), Qt::CaseInsensitive); }

    bool Taken() const { return m_other.has_value() || m_renamed; }
    const QString &Failed() const { return m_failed; }

private:
    QString m_path;
    QString m_gone;
    std::optional<fixture::OtherWorkstation> m_other;
    bool m_renamed = false;
    QString m_failed;
};

// The click: one action, then what it queued, each event an action of its own.
inline void Act(const std::function<void()> &click)
{
    {
        const db::ActionDeadline action(db::ActionDeadline::New);
        click();
    }
    QCoreApplication::processEvents();
}

inline frm_Availability &Page()
{
    return forms::Get<frm_Availability>();
}

inline frm_EditorReservation &Editor()
{
    return forms::Get<frm_EditorReservation>();
}

// The reservation open in its editor, its series editable.
inline void OpenReservation(int reservationID)
{
    Act([reservationID] {
        auto &e = Editor();
        e.CloseEditor();
        e.SetHideRepeats(false);
        e.SetEditSerie(true);
        e.SetReservationID(reservationID);
        e.Open(forms::MainWindow());
    });
}

// The customer Kessler's one reservation, of 18:00 to 20:00 on the test's
// day on Tisch 1 (a series saved from it is made anew, under keys of its
// own), and the customer's salutation and group, as a test begins.
inline void ResetReservation(int reservationID)
{
    const auto &conn = G().DbConnection;
    conn->Execute(QStringLiteral("DELETE FROM tbl_ResvObjects WHERE ReservationFX IN (SELECT ReservationID FROM "
                                 "tbl_Reservations WHERE ClientFX=3)"));
    conn->Execute(QStringLiteral("DELETE FROM tbl_Reservations WHERE ClientFX=3"));
    conn->Execute(QStringLiteral("INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, Persons, "
                                 "State, ListState, RepParentID, Recurrency, Repetitions, Active) VALUES "
                                 "(%1, 3, %2, %3, 4, 1, (SELECT StateText FROM tbl_States WHERE StateID=1), 0, 1, 0, 1)")
                      .arg(reservationID)
                      .arg(Sql(kDay + 18 / 24.0), Sql(kDay + 20 / 24.0)));
    conn->Execute(QStringLiteral("INSERT INTO tbl_ResvObjects (VenueObjectFX, ReservationFX) VALUES (1, %1)").arg(reservationID));
    conn->Execute(QStringLiteral("UPDATE tbl_Clients SET SalutationFX=1, GroupFX=2 WHERE ClientID=3"));
}

// The card that shows the object of that name; 0 for none.
inline int CardOf(const QString &name)
{
    frm_Availability &v = Page();
    for (std::size_t i = 1; i < v.pic_Object.size(); ++i)
        if (!v.pic_Object[i]->isHidden() && v.lbl_Object[i]->Caption() == name)
            return int(i);
    return 0;
}

using commands::Selection;

// Only that object's card selected.
inline void SelectOnly(const QString &name)
{
    frm_Availability &v = Page();
    v.ObjectSelected.Clear();
    v.SetTimeFilter(true);
    v.btn_Object_Click(CardOf(name));
}

// A point of the card's button on the canvas that takes the card's clicks.
inline QPoint CardPoint(int card)
{
    frm_Availability &v = Page();
    const std::size_t c = std::size_t(card);
    return v.pic_Object[c]->pos() + v.btn_Object[c]->geometry().center();
}

// The reservation list on day, its window from to (times of day), its
// cursor on the reservation; false when the list does not show it.
inline bool ListPointingAt(double day, double from, double to, int reservationID)
{
    auto &list = forms::Get<frm_Reservations>();
    G().SelectedDate = day;
    list.GDATEFROM = from;
    list.GDATETO = to;
    list.SetTimeFilter();
    if (list.kvl_Reservations->GetRowPos(Variant(reservationID)) <= 0)
        return false;
    list.kvl_Reservations->PointAt(Variant(reservationID));
    return true;
}

// What the reservation editor shows, while it is shown.
inline QString OnShow(const QString &text)
{
    return Editor().isVisible() ? text : QString();
}

template<class F>
F *ShownForm()
{
    F *form = forms::Loaded<F>();
    return form && form->isVisible() ? form : nullptr;
}

// The windows shown while it lives, but for the program's messages and the
// series question (asked before the lock starts).
class ShownWindows : public QObject
{
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()
            && watched->objectName() != QLatin1String("frm_Dialog")
            && watched->objectName() != QLatin1String("frm_DialogSerie"))
            names << watched->objectName();
        return false;
    }
};

// One window or control as a click opens it.
struct Opening
{
    std::function<void()> prepare;    // without the lock: what must be open first
    std::function<void()> click;
    std::function<bool()> opened;     // on show, filled
    std::function<QString()> shown;   // what it shows of the stored values
    std::function<void()> close;
    int what = 0;
    QString stored;
    // A list that tells a stopped read in its own place, rather than in a
    // message: its rows' notice.
    std::function<kv_List *()> inPlace;
};

// A record editor opened on a stored row: the input changed, the button
// that saves, and where the row lies.
struct EditedRow
{
    std::function<void()> open;
    std::function<forms::TextBox *()> field;
    std::function<forms::PushButton *()> ok;
    std::function<bool()> shown;
    QString table, key, id, column;
};

template<class F, class Field, class Ok>
EditedRow Edited(std::function<void()> open, Field field, Ok ok, const char *table, const char *key, int id,
                 const char *column)
{
    return {std::move(open),
            [field] { return field(forms::Get<F>()); },
            [ok] { return ok(forms::Get<F>()); },
            [] { return ShownForm<F>() != nullptr; },
            QString::fromLatin1(table),
            QString::fromLatin1(key),
            QString::number(id),
            QString::fromLatin1(column)};
}

// One field of the first row of a query, as text.
inline QString FirstField(const QString &sql)
{
    auto rs = G().DbConnection->OpenRecordset(sql);
    return rs->EOF_() ? QString() : rs->Field(0).toText();
}

// A drop-down of a window that prepare opened: what it shows is its text
// and, dropped down, its rows.
inline Opening DropDownOpening(std::function<void()> prepare, std::function<kv_Combo *()> combo, const QString &table,
                               std::function<void()> close)
{
    Opening o;
    o.prepare = std::move(prepare);
    o.click = [combo] { combo()->DropDown(); };
    // Dropped down with every row of its table.
    const int stored = FirstField(QStringLiteral("SELECT Count(*) FROM ") + table).toInt();
    o.opened = [combo, stored] {
        kv_Combo *c = combo();
        return c->IsDroppedDown() && c->ListWindow()->List()->RecordCount() == stored && stored > 0;
    };
    o.shown = [combo] {
        kv_Combo *c = combo();
        const int rows = c->IsDroppedDown() ? c->ListWindow()->List()->RecordCount() : 0;
        return c->Text() + QLatin1Char('|') + QString::number(rows);
    };
    o.close = [combo, close = std::move(close)] {
        if (combo()->IsDroppedDown())
            combo()->DropDown();
        close();
    };
    o.what = 1714;   // "The choices of this drop-down list could not be read."
    return o;
}

// A list that a click fills: which of the stored keys it shows, and how
// many rows; nothing when it could not read them.
inline Opening ListOpening(std::function<void()> prepare, std::function<void()> click, std::function<kv_List *()> list,
                           const QStringList &storedKeys, std::function<void()> close)
{
    Opening o;
    o.prepare = std::move(prepare);
    o.click = std::move(click);
    o.inPlace = list;
    o.opened = [list] { return !list()->ReadFailed(); };
    o.shown = [list, storedKeys] {
        kv_List *l = list();
        if (l->ReadFailed())
            return QString();
        QStringList keys;
        for (const QString &key : storedKeys)
            if (l->GetRowPos(Variant(key.toInt())) > 0)
                keys << key;
        return keys.join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(l->RecordCount());
    };
    o.close = std::move(close);
    o.stored = storedKeys.join(QLatin1Char(',')) + QLatin1Char('|') + QString::number(storedKeys.size());
    return o;
}

// The drop-downs and lists among the windows and controls that read as they
// open or fill; an empty click for another name.
inline Opening ChoicesOpening(const QString &name)
{
    const auto none = [] {};
    const auto newReservation = [] {
        SelectOnly(QStringLiteral("Tisch 1"));
        Act([] { Page().btn_AddSelect_Click(); });
    };
    const auto closeReservation = [] { Editor().CloseEditor(); };
    const auto customerEditor = [] { Act([] { forms::Get<frm_Customers>().ShowCustomerID(3); }); };
    const auto closeCustomer = [] { forms::Unload<frm_EditorCustomer>(); };
    if (name == QLatin1String("groups drop-down of the customer editor"))
        return DropDownOpening(customerEditor, [] { return forms::Get<frm_EditorCustomer>().drp_Groups; },
                               QStringLiteral("tbl_Groups"), closeCustomer);
    if (name == QLatin1String("state drop-down of the reservation editor"))
        return DropDownOpening(newReservation, [] { return Editor().drp_State; }, QStringLiteral("tbl_States"),
                               closeReservation);
    if (name == QLatin1String("groups drop-down of the reservation editor's customer panel"))
        return DropDownOpening(newReservation, [] { return Editor().drp_Groups; }, QStringLiteral("tbl_Groups"),
                               closeReservation);
    if (name == QLatin1String("object type drop-down of the venues editor"))
        return DropDownOpening(
            [] {
                Act([] { OpenSettingsEditor(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueID(1); });
                Act([] { forms::Get<frm_EditorVenues>().ShowVenueObjectID(2); });
            },
            [] { return forms::Get<frm_EditorVenues>().drp_Type; }, QStringLiteral("tbl_ObjectTypes"), none);
    if (name == QLatin1String("user type drop-down of the users editor"))
        return DropDownOpening(
            [] {
                Act([] { OpenSettingsEditor(2); });
                Act([] { forms::Get<frm_EditorUser>().ShowID(1); });
            },
            [] { return forms::Get<frm_EditorUser>().drp_UserTypeFX; }, QStringLiteral("tbl_UserTypes"), none);
    if (name == QLatin1String("time grid drop-down of the settings editor"))
        return DropDownOpening([] { Act([] { OpenSettingsEditor(5); }); },
                               [] { return forms::Get<frm_EditorSettings>().drp_TimegridFX; },
                               QStringLiteral("tbl_TimeGrids"), none);
    if (name == QLatin1String("customer list, all customers again"))
        return ListOpening(
            [] { forms::Get<frm_Customers>(); }, [] { forms::Get<frm_Customers>().SetFilter(QString()); },
            [] { return forms::Get<frm_Customers>().kvl_Customers; },
            FirstField(QStringLiteral("SELECT group_concat(ClientID) FROM tbl_Clients")).split(QLatin1Char(',')),
            none);
    if (name == QLatin1String("reservation list, its window on the working date"))
        return ListOpening(
            [] {
                auto &list = forms::Get<frm_Reservations>();
                list.GDATEFROM = 17 / 24.0;
                list.GDATETO = 20 / 24.0;
            },
            [] { forms::Get<frm_Reservations>().SetTimeFilter(); },
            [] { return forms::Get<frm_Reservations>().kvl_Reservations; }, {QStringLiteral("50")}, none);
    if (name == QLatin1String("customer list of the reservation editor, a name typed"))
        return ListOpening(
            [newReservation] {
                newReservation();
                Editor().btn_Search_Click();
            },
            [] { Editor().SetFilter(QStringLiteral("Kess")); }, [] { return Editor().kvl_Customers; },
            {QStringLiteral("3")}, closeReservation);
    return {};
}


} // namespace vlt::lockedreads
