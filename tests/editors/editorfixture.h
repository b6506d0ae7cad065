#pragma once
// What the editor tests share: a database made from the delivered schema as
// the program's connection, the German texts and form lines, the staged
// pictures, a logged-in user, and the dialog seam with a record of how each
// modal dialog was shown (its modality and owner).

#include "controls/list/kvlist.h"
#include "core/lib/accounts.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/form.h"
#include "platform/forms/pics.h"

#include <QTemporaryDir>
#include <QtTest>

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
