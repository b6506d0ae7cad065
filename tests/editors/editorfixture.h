#pragma once
// What the editor tests share: a database made from the delivered schema as
// the program's connection, the German texts and form lines, the staged
// pictures, a logged-in user, the dialog seam with a record of how each
// modal dialog was shown (its modality and owner), and the lists that delete
// a row.

#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "editors/customers.h"
#include "editors/editorgroups.h"
#include "editors/editoropenhours.h"
#include "editors/editorusers.h"
#include "editors/editorvenues.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace editors {

// The user every save is stamped with.
inline const QString kUser = QStringLiteral("Anna Berger");

// A schema database as the program's connection, with a settings file of
// its own (the default account's login is read from it).
class Database : public fixture::TempDatabase
{
public:
    Database() { vlt::G().SettingsFilePath = FilePath(QStringLiteral("vorlanta.ini")); }
};

// The program's state the editors read: the German language file, the
// pictures, the user, no first-run chain, cheap password hashes.
inline bool SetUpProgram()
{
    vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
    vlt::forms::Pics::ClearCache();
    vlt::ClearTexts();
    vlt::G().LanguageFilePath = QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language");
    vlt::LoadLanguageLines(vlt::G().LanguageFilePath);
    vlt::BuildTextTable();
    vlt::SetPasswordCost(vlt::PasswordCost::Cheap);
    vlt::G().CurrentUserName = kUser;
    vlt::G().HideWizard = true;
    return vlt::forms::Pics::Has(QStringLiteral("img_Title"));
}

// One value of the first row of a query; Empty when there is no row.
inline vlt::Variant Value(const QString &sql, const QString &field)
{
    auto rs = vlt::G().DbConnection->OpenRecordset(sql);
    return rs->EOF_() ? vlt::Variant() : rs->Field(field);
}

inline int Count(const QString &sql)
{
    return int(Value(sql, QStringLiteral("n")).toInteger());
}

// The row under the list's cursor, selected, as a click on it leaves it.
inline void Point(vlt::kv_List *list, int id)
{
    list->SelectedRows.Clear();
    list->SelectedRows.Add(vlt::Variant(id), true);
    list->SetCursorID(vlt::Variant(id));
}

// One list's delete path: the list showing the row, how to delete the row
// under its cursor, and another workstation's change of a listed column.
// The rows: the group 2, the user 3, the customer 6, the venue 4 with its
// object 9, the closed day 8.
struct ListCase
{
    QString table;
    QString keyField;
    int id = 0;
    QString otherChange;
    std::function<vlt::kv_List *()> show;
    std::function<void()> remove;
};

// The list of an editor that opens modeless.
template<class Form>
std::function<vlt::kv_List *()> ModelessList(vlt::kv_List *Form::*list)
{
    return [list] {
        auto &f = vlt::forms::Get<Form>();
        f.ShowModeless();
        return f.*list;
    };
}

// "groups", "users", "customers", "venues", "objects" (those of the venue
// shown) or "closed days".
inline ListCase ListDelete(const QString &name)
{
    using namespace vlt;
    if (name == QLatin1String("groups"))
        return {"tbl_Groups", "GroupID", 2, "Comments='samstags'", ModelessList<frm_EditorGroups>(&frm_EditorGroups::List),
                [] { forms::Get<frm_EditorGroups>().DeleteClick(); }};
    if (name == QLatin1String("users"))
        return {"tbl_Users", "UserID", 3, "City='Bern'", ModelessList<frm_EditorUser>(&frm_EditorUser::List),
                [] { forms::Get<frm_EditorUser>().DeleteClick(); }};
    if (name == QLatin1String("customers"))
        return {"tbl_Clients", "ClientID", 6, "Phone='041 999'",
                [] { return forms::Get<frm_Customers>().kvl_Customers; },
                [] { forms::Get<frm_Customers>().DeleteClick(); }};
    if (name == QLatin1String("venues"))
        return {"tbl_Venues", "VenueID", 4, "VenueText='Festsaal'",
                ModelessList<frm_EditorVenues>(&frm_EditorVenues::kvl_Venues),
                [] { forms::Get<frm_EditorVenues>().DeleteVenue(); }};
    if (name == QLatin1String("objects"))
        return {"tbl_VenueObjects", "VenueObjectID", 9, "Persons=6",
                [] {
                    auto &f = forms::Get<frm_EditorVenues>();
                    f.ShowModeless();
                    f.ShowVenueID(4);
                    return f.kvl_Objects;
                },
                [] { forms::Get<frm_EditorVenues>().DeleteObject(); }};
    return {"tbl_ClosedDays", "ClosedDayID", 8, "DayName='Berchtoldstag'",
            ModelessList<frm_EditorOpenHours>(&frm_EditorOpenHours::kvl_ClosedDays),
            [] { forms::Get<frm_EditorOpenHours>().DeleteDayClick(); }};
}

// How a modal dialog was shown.
struct Shown
{
    Qt::WindowModality modality = Qt::NonModal;
    QWidget *owner = nullptr;
};

// The dialog seam, recording beside each answer how the dialog was shown.
class Dialogs
{
public:
    Dialogs() : m_seam(vlt::DialogAnswer::Escape)
    {
        const vlt::forms::ModalHandler answer = vlt::forms::SetModalHandler(nullptr);
        vlt::forms::SetModalHandler([this, answer](vlt::forms::Form &form) {
            shown.append({form.windowModality(), form.parentWidget()});
            answer(form);
        });
    }
    void Queue(vlt::DialogAnswer answer, const QString &text = QString()) { m_seam.Queue(answer, text); }
    const QList<vlt::DialogRequest> &Asked() const { return m_seam.Asked(); }

    QList<Shown> shown;

private:
    vlt::DialogSeam m_seam;
};

// What one test function runs on: the database and the dialog seam. Its
// end unloads the forms the test opened before the database closes.
template<class... Forms>
struct Session
{
    Database db;
    Dialogs dialogs;

    ~Session()
    {
        (vlt::forms::Unload<Forms>(), ...);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace editors
