// The settings editor over a schema database: each setting saved and taken
// into the global state, the texts and periods by key, the database path and
// the settings file, the wizard flag on every close, a failing save, and the
// customer export with customers that have no group.

#include "editorfixture.h"

#include "controls/list/kvcombo.h"
#include "controls/list/kvlist.h"
#include "core/lib/conversions.h"
#include "core/lib/helpers.h"
#include "core/lib/settings.h"
#include "core/lib/upkeep.h"
#include "core/ui/filedialogs.h"
#include "core/ui/mainwindow.h"
#include "editors/customers.h"
#include "editors/editorgroups.h"
#include "editors/editorsettings.h"
#include "editors/settingselect.h"
#include "output/backup/backupfile.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"
#include "reservations/timeselect.h"

#include <QDir>
#include <QFile>
#include <QLabel>

using namespace vlt;

namespace {

// Answers the file dialogs with one path and keeps what they were asked.
struct FileDialogs
{
    QList<FileDialogRequest> asked;
    QString answer;
    FileDialogHandler previous;

    explicit FileDialogs(const QString &path) : answer(path)
    {
        previous = SetFileDialogHandler([this](const FileDialogRequest &request, QString *chosen) {
            asked.append(request);
            *chosen = answer;
            return !answer.isEmpty();
        });
    }
    ~FileDialogs() { SetFileDialogHandler(previous); }
};

} // namespace

class TestEditorSettings : public QObject
{
    Q_OBJECT

    using Session = editors::Session<frm_EditorSettings, frm_EditorGroups, frm_Customers>;
    std::unique_ptr<Session> m_s;

    frm_EditorSettings &Open()
    {
        auto &e = forms::Get<frm_EditorSettings>();
        e.ShowModeless();
        return e;
    }

    static Variant Setting(const QString &field)
    {
        return editors::Value(QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"), field);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(editors::SetUpProgram());
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void init()
    {
        m_s = std::make_unique<Session>();
        QVERIFY(m_s->db.IsOpen());
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (1, 'Deutsch')"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Languages (LanguageID, LanguageName) VALUES (2, 'English')"));
        G().LanguageName = QStringLiteral("Deutsch");
        G().HideWizard = true;
        G().UseUserManagement = false;
        G().DbPath = m_s->db.FilePath(QStringLiteral("data.mdb"));
    }

    void cleanup()
    {
        m_s.reset();
        // OK reloads the language; the next test starts in German again.
        editors::SetUpProgram();
    }

    // One change through the form and OK: the row's field and the global
    // state that LoadSettings fills from it.
    void settingSavedAndReloaded_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("global");
        QTest::newRow("duration 1.5 hours") << "drp_Duration" << 3 << "DurationFX" << 1.5;
        QTest::newRow("time grid 15 minutes") << "drp_TimegridFX" << 1 << "TimegridFX" << 0.25;
        QTest::newRow("delete after a month") << "drp_ResvAutoDeleteFX" << 3 << "ResvAutoDeleteFX" << 3.0;
        QTest::newRow("user management on") << "lbl_Prefs0" << 1 << "UseUserManagement" << 1.0;
        QTest::newRow("full screen on") << "lbl_Prefs1" << 1 << "UseFullscreen" << 1.0;
        QTest::newRow("tool tips off") << "lbl_Prefs2" << 0 << "ToolTips" << 0.0;
        QTest::newRow("sounds on") << "lbl_Prefs3" << 1 << "Sounds" << 1.0;
    }

    void settingSavedAndReloaded()
    {
        QFETCH(QString, input);
        QFETCH(int, value);
        QFETCH(QString, field);
        QFETCH(double, global);
        auto &e = Open();
        if (input.startsWith(QLatin1String("lbl_Prefs")))
            e.SetCheckbox(input.right(1).toInt(), value != 0);
        else
            e.findChild<kv_Combo *>(input)->SetID(Variant(value));
        e.btn_OK->PerformClick();

        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
        // A flag column holds True as -1.
        QCOMPARE(qAbs(int(Setting(field).toInteger())), value);
        const GlobalState &g = G();
        const QHash<QString, double> globals{
            {QStringLiteral("DurationFX"), g.DefaultDurationHours},
            {QStringLiteral("TimegridFX"), g.TimeGridHours},
            {QStringLiteral("ResvAutoDeleteFX"), double(g.ResvAutoDeleteFX)},
            {QStringLiteral("UseUserManagement"), double(g.UseUserManagement)},
            {QStringLiteral("UseFullscreen"), double(g.UseFullscreen)},
            {QStringLiteral("ToolTips"), double(g.ToolTips)},
            {QStringLiteral("Sounds"), double(g.Sounds)}};
        QCOMPARE(globals.value(field), global);
        QCOMPARE(Setting(QStringLiteral("MutUser")).toText(), editors::kUser);
        QVERIFY(Setting(QStringLiteral("HideWizard")).toInteger() != 0);
    }

    // Switching user management on while an administrator still has the
    // first password asks for a new one; "Later" leaves it, to be asked again.
    void userManagementAsksForTheFirstPassword_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("a new password") << true;
        QTest::newRow("later") << false;
    }

    void userManagementAsksForTheFirstPassword()
    {
        QFETCH(bool, save);
        QVERIFY(EnsureDefaultAccount());
        const QList<int> admins = AdministratorsWithFirstPassword();
        QCOMPARE(admins.size(), 1);
        if (save)
            m_s->dialogs.Queue(DialogAnswer::OK, QStringLiteral("Sonne7"));
        else
            m_s->dialogs.Queue(DialogAnswer::Cancel);
        auto &e = Open();
        e.SetCheckbox(0, true);
        e.btn_OK->PerformClick();
        QVERIFY(G().UseUserManagement);
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked().first().form, QStringLiteral("frm_NewPassword"));
        QCOMPARE(AdministratorHasFirstPassword(), !save);
        const QString stored = editors::Value(QStringLiteral("SELECT Password FROM tbl_Users WHERE UserID=%1")
                                                  .arg(admins.first()),
                                              QStringLiteral("Password"))
                                   .toText();
        QVERIFY(IsPasswordHash(stored));
        QCOMPARE(VerifyPassword(Variant(stored), QStringLiteral("Sonne7")), save);
        G().UseUserManagement = false;
    }

    // User management switched on while a master-data editor is open and
    // nobody has logged in: the one who switched it stays the administrator
    // for this run and is told so; the open editor saves its typed input and
    // the settings stay reachable.
    void switchedOnWithAnEditorOpen()
    {
        G().CurrentUserType = 0;
        auto &groups = forms::Get<frm_EditorGroups>();
        groups.ShowModeless();
        groups.AddClick();
        groups.tbx_GroupName->SetText(QStringLiteral("Vereine"));

        auto &e = Open();
        e.SetCheckbox(0, true);
        e.btn_OK->PerformClick();
        QVERIFY(G().UseUserManagement);
        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
        const QList<DialogRequest> asked = m_s->dialogs.Asked();
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked.last().dialogType, 0);
        QCOMPARE(asked.last().title.toLower(), GetText(1573).toLower());
        QCOMPARE(asked.last().message, GetText(1574));
        QCOMPARE(G().CurrentUserType, 1);

        QVERIFY(forms::IsLoaded<frm_EditorGroups>());
        QCOMPARE(groups.tbx_GroupName->Text(), QStringLiteral("Vereine"));
        groups.SaveClick();
        QCOMPARE(m_s->dialogs.Asked().size(), asked.size());
        QCOMPARE(editors::Count(QStringLiteral("SELECT COUNT(*) AS n FROM tbl_Groups WHERE GroupName='Vereine'")), 1);
        groups.Unload();
        QVERIFY(OpenSettingsEditor(5));
        QVERIFY(forms::IsLoaded<frm_EditorSettings>());
        forms::Unload<frm_EditorSettings>();
        G().UseUserManagement = false;
        G().CurrentUserType = 0;
    }

    // A restore asks for nothing of the editor's input: the customer page
    // and the settings show the restored data; a restore that brings user
    // management on keeps the one who ran it the administrator, so the
    // editor's OK still saves.
    void restoreRequeriesAndKeepsTheSettingsOpen()
    {
        G().CurrentUserType = 0;
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (1, 'Stammkunden')"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (1, 'Zeller', 1)"));
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=1"));
        const QString backup = m_s->db.FilePath(QStringLiteral("settings.bak"));
        QString error;
        QVERIFY2(WriteBackupFile(*G().DbConnection, backup, &error), qPrintable(error));
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Clients"));
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET UseUserManagement=0"));

        frm_Customers &customers = forms::Get<frm_Customers>();
        customers.Requery();
        QCOMPARE(customers.kvl_Customers->RecordCount(), 0);
        FileDialogs files(backup);
        auto &e = Open();
        QCOMPARE(e.lbl_Prefs[0]->Value(), int(forms::CheckBox::Unchecked));
        m_s->dialogs.Queue(DialogAnswer::OK);   // restore? yes
        m_s->dialogs.Queue(DialogAnswer::OK);   // restored
        e.btn_RestoreSettings->PerformClick();
        QCOMPARE(customers.kvl_Customers->RecordCount(), 1);
        QCOMPARE(e.lbl_Prefs[0]->Value(), int(forms::CheckBox::Checked));
        QVERIFY(G().UseUserManagement);
        QCOMPARE(m_s->dialogs.Asked().last().message, GetText(1574));
        QCOMPARE(G().CurrentUserType, 1);

        e.tbx_Company->SetText(QStringLiteral("Nach der R\u00fccksicherung"));
        e.btn_OK->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QStringLiteral("Nach der R\u00fccksicherung"));
        forms::Unload<frm_Customers>();
        G().UseUserManagement = false;
        G().CurrentUserType = 0;
    }

    // The business's details and the language go into the row as shown.
    void textsAndLanguageSaved()
    {
        auto &e = Open();
        e.tbx_Company->SetText(QStringLiteral("Gasthof Adler"));
        e.tbx_City->SetText(QStringLiteral("Luzern"));
        e.drp_Language->SetID(Variant(2));
        e.btn_OK->PerformClick();
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QStringLiteral("Gasthof Adler"));
        QCOMPARE(Setting(QStringLiteral("City")).toText(), QStringLiteral("Luzern"));
        QCOMPARE(Setting(QStringLiteral("LanguageFile")).toText(), QStringLiteral("English"));
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
    }

    // A missing text row shifts nothing: each box stands for its own key.
    void guestTextsByKey()
    {
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Prefs WHERE PrefID=3"));
        fixture::Exec(QStringLiteral("DELETE FROM tbl_TimeFilters WHERE TimeFilterID=2"));
        auto &e = Open();
        QCOMPARE(e.tbx_Prefs[2]->Text(), QStringLiteral("Vegan"));
        QCOMPARE(e.tbx_Prefs[3]->Text(), QString());
        QCOMPARE(e.tbx_Prefs[4]->Text(), QStringLiteral("Kinderstuhl"));
        QCOMPARE(e.tbx_TimeFrom[2]->Text(), QString());
        QCOMPARE(e.tbx_TimeFrom[3]->Text(), QStringLiteral("18:00"));

        e.tbx_Prefs[3]->SetText(QStringLiteral("  Hund  "));
        e.tbx_Prefs[8]->SetText(QString());
        e.btn_OK->PerformClick();
        const auto text = [](int id) {
            return editors::Value(QStringLiteral("SELECT * FROM tbl_Prefs WHERE PrefID=%1").arg(id),
                                  QStringLiteral("PrefText"))
                .toText();
        };
        QCOMPARE(text(3), QStringLiteral("Hund"));
        QCOMPARE(text(4), QStringLiteral("Kinderstuhl"));
        QCOMPARE(text(8), QString());
        QCOMPARE(editors::Count(QStringLiteral("SELECT COUNT(*) AS n FROM tbl_TimeFilters")), 3);
    }

    // A period is stored as "HH:mm" whatever the regional settings, read with
    // either separator, 24:00 as the end of the day; text that is no time is
    // refused with a word and nothing is stored. Saved periods are then
    // chosen in the time picker.
    void quickPeriods_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("savedFrom");   // "refused": nothing saved
        QTest::addColumn<QString>("savedTo");     // refused: the input its message names
        QTest::addColumn<double>("pickedTo");     // the picker's end in hours
        QTest::newRow("reversed: swapped") << "de_DE" << "22:00" << "06:00" << "06:00" << "22:00" << 22.0;
        QTest::newRow("to midnight: kept") << "de_DE" << "18:00" << "00:00" << "18:00" << "00:00" << 24.0;
        QTest::newRow("pm form rewritten") << "de_DE" << "8:00" << "10:00 pm" << "08:00" << "22:00" << 22.0;
        QTest::newRow("empty: unset") << "de_DE" << "" << "" << "" << "" << 24.0;
        const char *const locales[] = {"de_DE", "en_US", "fi_FI"};
        for (const char *locale : locales) {
            const auto row = [&](const char *name) -> QTestData & { return QTest::addRow("%s %s", locale, name); };
            row("18:00 - 24:00") << locale << "18:00" << "24:00" << "18:00" << "00:00" << 24.0;
            row("18.00 - 22.30") << locale << "18.00" << "22.30" << "18:00" << "22:30" << 22.5;
            row("24:00 - 06:00") << locale << "24:00" << "06:00" << "00:00" << "06:00" << 6.0;
            row("8 Uhr refused") << locale << "8 Uhr" << "12:00" << "refused" << "8 Uhr" << 14.0;
            row("18h refused") << locale << "17:00" << "18h" << "refused" << "18h" << 14.0;
        }
        QTest::newRow("one side empty: refused") << "de_DE" << "" << "12:00" << "refused" << "" << 14.0;
    }

    void quickPeriods()
    {
        QFETCH(QString, locale);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, savedFrom);
        QFETCH(QString, savedTo);
        QFETCH(double, pickedTo);
        const bool refused = savedFrom == QLatin1String("refused");
        VLocale::Pin(locale);
        auto &e = Open();
        e.tbx_Company->SetText(QStringLiteral("Adler"));
        e.tbx_TimeFrom[1]->SetText(from);
        e.tbx_TimeTo[1]->SetText(to);
        e.btn_OK->PerformClick();
        VLocale::Pin(QStringLiteral("de_DE"));
        const QString sql = QStringLiteral("SELECT * FROM tbl_TimeFilters WHERE TimeFilterID=1");
        if (refused) {
            // Said, the editor and its input kept, nothing stored.
            QVERIFY(forms::IsLoaded<frm_EditorSettings>());
            QCOMPARE(m_s->dialogs.Asked().size(), 1);
            QCOMPARE(m_s->dialogs.Asked().first().dialogType, 1);
            QCOMPARE(m_s->dialogs.Asked().first().message, GetText(1570, QStringLiteral("1"), savedTo));
            QCOMPARE(e.tbx_TimeFrom[1]->Text(), from);
            QCOMPARE(e.tbx_TimeTo[1]->Text(), to);
            QCOMPARE(Setting(QStringLiteral("Company")).toText(), QString());
            QCOMPARE(editors::Value(sql, QStringLiteral("TimeFrom")).toText(), QStringLiteral("11:00"));
            QCOMPARE(editors::Value(sql, QStringLiteral("TimeTo")).toText(), QStringLiteral("14:00"));
        } else {
            QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
            QCOMPARE(editors::Value(sql, QStringLiteral("TimeFrom")).toText(), savedFrom);
            QCOMPARE(editors::Value(sql, QStringLiteral("TimeTo")).toText(), savedTo);
        }

        // The period as the time picker applies it, under the same locale.
        VLocale::Pin(locale);
        frm_TimeSelect::CalenderMode = 0;
        const forms::ModalHandler previous = forms::SetModalHandler([](forms::Form &shown) {
            auto &picker = static_cast<frm_TimeSelect &>(shown);
            for (int i = 1; i < picker.btn_Select.size(); ++i)
                if (picker.btn_Select[i]->Tag() == QLatin1String("1"))
                    picker.btn_Select[i]->PerformClick();
        });
        forms::Get<frm_TimeSelect>().ShowModal();
        forms::SetModalHandler(previous);
        VLocale::Pin(QStringLiteral("de_DE"));
        QCOMPARE(frm_TimeSelect::TimeMode, 1);
        double pickedFrom = 0.0;
        const QString stored = refused ? QStringLiteral("11:00") : savedFrom;
        if (!stored.isEmpty())
            QVERIFY(ReadTimeOfDay(stored, pickedFrom));
        QCOMPARE(G().TimeFromHours, pickedFrom);
        QCOMPARE(G().TimeToHours, pickedTo);
    }

    // Only a file that opens as this program's database is taken; any other
    // typed path is reported and the path in force stays. An empty box is
    // the program folder's own database. The settings file holds it only
    // after OK.
    void databasePath_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("kept");
        QTest::newRow("program database") << "program" << true;
        QTest::newRow("missing file") << "missing" << false;
        QTest::newRow("text file") << "text" << false;
        QTest::newRow("database without settings") << "foreign" << false;
        QTest::newRow("empty: the default") << "empty" << true;
    }

    void databasePath()
    {
        QFETCH(QString, kind);
        QFETCH(bool, kept);
        QString path = m_s->db.FilePath(kind + QStringLiteral(".mdb"));
        if (kind == QLatin1String("program")) {
            QVERIFY(fixture::MakeDatabase(path));
        } else if (kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("no database");
        } else if (kind == QLatin1String("foreign")) {
            QVERIFY(fixture::RunSql(path, "CREATE TABLE other (x INTEGER);"));
        } else if (kind == QLatin1String("empty")) {
            path.clear();
        }
        const QString opened = G().DbConnection->Path();
        const QString before = G().DbPath;
        const QString expected = !kept ? before : path.isEmpty() ? DefaultDatabasePath() : path;

        auto &e = Open();
        e.tbx_AcDatabase->SetText(path);
        e.TakeDatabasePath();
        QCOMPARE(e.tbx_AcDatabase->Text(), expected);
        QCOMPARE(G().DbPath, expected);
        QCOMPARE(m_s->dialogs.Asked().size(), kept ? 0 : 1);
        if (!kept)
            QCOMPARE(m_s->dialogs.Asked().first().message, GetText(1571, path, before));
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QString());

        e.btn_OK->PerformClick();
        // The program folder's own database is kept as the empty key.
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")),
                 expected == DefaultDatabasePath() ? QString() : expected);
        // The running program stays on the file it opened.
        QCOMPARE(G().DbConnection->Path(), opened);
    }

    // A path typed with OK at once (the box never left): refused before
    // anything is stored, the editor stays.
    void typedPathWithoutFileStopsOK()
    {
        const QString before = G().DbPath;
        const QString missing = m_s->db.FilePath(QStringLiteral("missing.mdb"));
        auto &e = Open();
        e.tbx_Company->SetText(QStringLiteral("Adler"));
        e.tbx_AcDatabase->SetText(missing);
        e.btn_OK->PerformClick();
        QVERIFY(forms::IsLoaded<frm_EditorSettings>());
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked().first().message, GetText(1571, missing, before));
        QCOMPARE(e.tbx_AcDatabase->Text(), before);
        QCOMPARE(G().DbPath, before);
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QString());
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QString());
    }

    // A path of 120 characters, typed key by key, goes whole into the box,
    // the settings file and the next start.
    void longPathTypedAndStored()
    {
        QString folder = m_s->db.FilePath(QStringLiteral("Gemeinsame Daten"));
        const QString name = QStringLiteral("/data.mdb");
        while (folder.size() + name.size() < 120)
            folder += QStringLiteral("/Reservationen").left(120 - name.size() - int(folder.size()));
        if (folder.endsWith(QLatin1Char('/')))
            folder.chop(1), folder += QLatin1Char('x');
        const QString path = folder + name;
        QCOMPARE(path.size(), 120);
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fixture::MakeDatabase(path));

        auto &e = Open();
        e.tbx_AcDatabase->SetText(QString());
        e.tbx_AcDatabase->setFocus();
        QTest::keyClicks(e.tbx_AcDatabase->Editor(), path);
        QCOMPARE(e.tbx_AcDatabase->Text(), path);
        e.btn_OK->PerformClick();
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QCOMPARE(G().DbPath, path);
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), path);
        QCOMPARE(NextStartDatabasePath(), path);
    }

    // A settings file that can't be written: the save says so and names the
    // database the next start opens; DbPath shows that one.
    void unstoredPathIsReported()
    {
        const QString other = m_s->db.FilePath(QStringLiteral("other.mdb"));
        QVERIFY(fixture::MakeDatabase(other));
        const QString settingsFile = G().SettingsFilePath;
        G().SettingsFilePath = m_s->db.FilePath(QStringLiteral("missing/vorlanta.ini"));
        auto &e = Open();
        e.tbx_AcDatabase->SetText(other);
        e.btn_OK->PerformClick();
        const QString unwritten = G().SettingsFilePath;
        G().SettingsFilePath = settingsFile;
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked().first().dialogType, 1);
        QCOMPARE(m_s->dialogs.Asked().first().message, GetText(1572, unwritten, DefaultDatabasePath()));
        QCOMPARE(G().DbPath, DefaultDatabasePath());
        // The rest of the settings is saved.
        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
    }

    // The browse button is the kv_Command; its dialog's choice only fills the box.
    void browseFillsTheBox()
    {
        const QString path = m_s->db.FilePath(QStringLiteral("other.mdb"));
        FileDialogs files(path);
        auto &e = Open();
        QVERIFY2(e.btn_Browse, "the kv_Command library of the staged program folder");
        QCOMPARE(e.btn_Browse->metaObject()->className(), "vlt::kv_Command");
        const QString before = G().DbPath;
        // Any mouse button released over it.
        QTest::mouseClick(e.btn_Browse, Qt::RightButton, {}, QPoint(5, 5));
        QCOMPARE(files.asked.size(), 1);
        QVERIFY(!files.asked.first().save);
        QCOMPARE(e.tbx_AcDatabase->Text(), path);
        QCOMPARE(G().DbPath, before);
    }

    // Cancel, Esc or any close: the first-run chain is over.
    void everyCloseStoresTheWizardFlag()
    {
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=0"));
        G().HideWizard = false;
        auto &e = Open();
        e.tbx_Company->SetText(QStringLiteral("nicht gespeichert"));
        e.btn_Cancel->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
        QVERIFY(G().HideWizard);
        QVERIFY(Setting(QStringLiteral("HideWizard")).toInteger() != 0);
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QString());
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QString());
    }

    // OK in the first run, the first-run mark's write refused as the editor
    // unloads: the saved settings are taken in, but the chain stays over
    // for the run (the row's mark, still unset, is not taken for the
    // flag), and the next try of the upkeep stores the mark.
    void okWithTheFirstRunMarkLeftForLater()
    {
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET HideWizard=0, Sounds=0"));
        G().HideWizard = false;
        G().Sounds = false;
        QVERIFY(m_s->db.Run("CREATE TRIGGER no_mark BEFORE UPDATE OF HideWizard ON tbl_Settings "
                            "BEGIN SELECT RAISE(ABORT, 'mark refused'); END;"));
        auto &e = Open();
        e.SetCheckbox(3, true);
        e.btn_OK->PerformClick();
        QVERIFY(!forms::IsLoaded<frm_EditorSettings>());
        QVERIFY(m_s->dialogs.Asked().isEmpty());
        QVERIFY(G().Sounds);
        QVERIFY(G().HideWizard);
        QVERIFY(UpkeepDue(UpkeepJob::WizardFlag));
        QCOMPARE(Setting(QStringLiteral("HideWizard")).toInteger(), 0);

        QVERIFY(m_s->db.Run("DROP TRIGGER no_mark;"));
        QVERIFY(TryUpkeep(UpkeepJob::WizardFlag));
        QVERIFY(Setting(QStringLiteral("HideWizard")).toInteger() != 0);
        QVERIFY(G().HideWizard);
    }

    // Without a settings row: defaults shown, the save adds row 1.
    void missingRowIsAddedAsRowOne()
    {
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Settings"));
        auto &e = Open();
        QCOMPARE(ToLong(e.drp_Duration->ID()), 1.0);
        QCOMPARE(e.lbl_Prefs[2]->Value(), int(forms::CheckBox::Checked));
        QCOMPARE(e.lbl_Prefs[0]->Value(), int(forms::CheckBox::Unchecked));
        e.tbx_Company->SetText(QStringLiteral("Neu"));
        QVERIFY(e.SaveRecord());
        QCOMPARE(editors::Count(QStringLiteral("SELECT COUNT(*) AS n FROM tbl_Settings")), 1);
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QStringLiteral("Neu"));
        QVERIFY(!Setting(QStringLiteral("Created")).isNull());
    }

    // A save that fails half-way stores nothing, says so and keeps the editor
    // with its input; the settings file is not written.
    void failedSaveStoresNothing()
    {
        QVERIFY(m_s->db.Run("CREATE TRIGGER no_periods BEFORE UPDATE ON tbl_TimeFilters "
                            "BEGIN SELECT RAISE(ABORT, 'periods locked'); END;"));
        auto &e = Open();
        e.tbx_Company->SetText(QStringLiteral("Halb"));
        e.tbx_Prefs[1]->SetText(QStringLiteral("Halb"));
        e.tbx_AcDatabase->SetText(QString());
        m_s->dialogs.Queue(DialogAnswer::OK);
        e.btn_OK->PerformClick();
        QVERIFY(forms::IsLoaded<frm_EditorSettings>());
        QCOMPARE(e.tbx_Company->Text(), QStringLiteral("Halb"));
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked().first().title.toLower(), GetText(88).toLower());
        QVERIFY(m_s->dialogs.Asked().first().message.contains(QStringLiteral("periods locked")));
        QCOMPARE(Setting(QStringLiteral("Company")).toText(), QString());
        QCOMPARE(editors::Value(QStringLiteral("SELECT * FROM tbl_Prefs WHERE PrefID=1"), QStringLiteral("PrefText"))
                     .toText(),
                 QStringLiteral("Vegetarisch"));
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QString());
    }

    // Every customer is exported, one without a group with an empty group name.
    void exportKeepsCustomersWithoutGroup()
    {
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (1, 'Stammkunden')"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (1, 'Zeller', 1)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (2, 'Amrein', 0)"));
        fixture::Exec(QStringLiteral("INSERT INTO tbl_Clients (ClientID, LastName, GroupFX) VALUES (3, 'Meier', 7)"));
        const QString path = m_s->db.FilePath(QStringLiteral("kunden.csv"));
        FileDialogs files(path);
        auto &e = Open();
        m_s->dialogs.Queue(DialogAnswer::OK);
        e.btn_ExportCustomers->PerformClick();

        QCOMPARE(files.asked.size(), 1);
        QVERIFY(files.asked.first().save);
        QCOMPARE(files.asked.first().initialName,
                 GetText(131) + QLatin1Char(' ') + FileNameDate(Today()) + QStringLiteral(".csv"));
        QCOMPARE(files.asked.first().title, GetText(132));
        QCOMPARE(m_s->dialogs.Asked().size(), 1);
        QCOMPARE(m_s->dialogs.Asked().first().dialogType, 0);
        QCOMPARE(m_s->dialogs.Asked().first().message, GetText(130));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].endsWith(QStringLiteral("GroupName;")));
        QVERIFY2(lines[1].contains(QStringLiteral("Amrein;")) && lines[1].endsWith(QStringLiteral(";;")),
                 qPrintable(lines[1]));
        QVERIFY2(lines[2].contains(QStringLiteral("Meier;")) && lines[2].endsWith(QStringLiteral(";;")),
                 qPrintable(lines[2]));
        QVERIFY2(lines[3].contains(QStringLiteral("Zeller;")) && lines[3].endsWith(QStringLiteral(";Stammkunden;")),
                 qPrintable(lines[3]));
    }

    // OK with another language: the main window shows that language's
    // pictures at once.
    void languageChangeShowsNewPictures()
    {
        const ProgramEndHandler ends = SetProgramEndHandler([](int) {});
        auto &main = forms::Get<frm_Main>();
        main.ShowModeless();
        const auto logo = [&] { return main.pic_Logo->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
        const auto file = [](const char *language) {
            return QImage(QStringLiteral(VLT_DIST_DIR "/language/%1/logo.jpg").arg(QLatin1String(language)))
                .convertToFormat(QImage::Format_RGB32);
        };
        QVERIFY(file("English") != file("Deutsch"));
        QCOMPARE(logo(), file("Deutsch"));

        auto &e = Open();
        e.drp_Language->SetID(Variant(2));
        e.btn_OK->PerformClick();
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QCOMPARE(logo(), file("English"));
        QCOMPARE(GetText(165), QStringLiteral("Settings"));

        main.Unload();
        SetProgramEndHandler(ends);
    }
};

QTEST_MAIN(TestEditorSettings)
#include "test_editorsettings.moc"
