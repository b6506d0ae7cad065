// The settings file and the settings row.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/settings.h"
#include "core/lib/texts.h"
#include "platform/base/filefixture.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "schemafixture.h"

using namespace vlt;

namespace {

// A program folder with the delivered database, built from the schema the
// build uses, and two small languages.
class TestFolder
{
public:
    TestFolder()
    {
        SetProgramFolder(m_dir.path());
        QVERIFY(fixture::WriteFile(Path("language/Deutsch.language"), "kvtext.1=Hallo\r\nkvtext.2=Deutsch\r\n"));
        QVERIFY(fixture::WriteFile(Path("language/English.language"), "kvtext.1=Hello\r\n"));
        QVERIFY(QDir().mkpath(Path("Data")));
        QVERIFY(fixture::MakeDatabase(Path("Data/data.mdb")));
        fixture::UseDatabase(Path("Data/data.mdb"));
    }
    ~TestFolder()
    {
        G().DbConnection.reset();
        SetProgramFolder(QString());
    }
    QString Path(const char *relative) const { return m_dir.filePath(QLatin1String(relative)); }

private:
    QTemporaryDir m_dir;
};

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString IniPath() const { return m_dir.filePath(QStringLiteral("Data/vorlanta.ini")); }
    void WriteIni(const QByteArray &data) { QVERIFY(fixture::WriteFile(IniPath(), data)); }

private slots:
    void initTestCase()
    {
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("Data")));
        G().SettingsFilePath = IniPath();
    }
    void init() { QFile::remove(IniPath()); }

    void iniValue_data()
    {
        QTest::addColumn<QByteArray>("file");   // "<none>": no settings file
        QTest::addColumn<QString>("expected");
        QTest::newRow("missing file") << QByteArray("<none>") << "/dflt/data.mdb";
        QTest::newRow("missing key") << QByteArray("[Database]\r\nOther=x\r\n") << "/dflt/data.mdb";
        QTest::newRow("empty value") << QByteArray("[Database]\r\nAccessDatabase=\r\n") << "/dflt/data.mdb";
        QTest::newRow("value") << QByteArray("[Database]\r\nAccessDatabase=/srv/data.mdb\r\n") << "/srv/data.mdb";
        QTest::newRow("a path of 300 characters, whole")
            << QByteArray("[Database]\r\nAccessDatabase=/" + QByteArray(299, 'a') + "\r\n")
            << QString(QLatin1Char('/') + QString(299, QLatin1Char('a')));
        QTest::newRow("beyond the platform's path length: the first 4095")
            << QByteArray("[Database]\r\nAccessDatabase=/" + QByteArray(4999, 'a') + "\r\n")
            << QString(QLatin1Char('/') + QString(kDatabasePathLength - 1, QLatin1Char('a')));
    }
    void iniValue()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        if (file != "<none>")
            WriteIni(file);
        QCOMPARE(GetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"),
                             QStringLiteral("/dflt/data.mdb")),
                 expected);
    }

    void writtenBack()
    {
        WriteIni("; Vorlanta\r\n[Database]\r\nAccessDatabase=/old.mdb\r\n");
        QVERIFY(SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/new/data.mdb")));
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")),
                 QStringLiteral("/new/data.mdb"));
        QCOMPARE(fixture::ReadFile(IniPath()), QByteArray("; Vorlanta\r\n[Database]\r\nAccessDatabase=/new/data.mdb\r\n"));
    }

    void writeCreatesTheFile()
    {
        QVERIFY(WriteIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb")) != 0);
        QCOMPARE(ReadIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase")), QStringLiteral("/a.mdb"));
    }

    // A folder that isn't there: the write fails, nothing is thrown, and the
    // reader still gives its default.
    void unwritable()
    {
        G().SettingsFilePath = m_dir.filePath(QStringLiteral("missing/vorlanta.ini"));
        QCOMPARE(WriteIniString(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb")), 0);
        // The failure reaches the caller, which reports it.
        QVERIFY(!SetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("/a.mdb")));
        QCOMPARE(GetIniValue(QStringLiteral("Database"), QStringLiteral("AccessDatabase"), QStringLiteral("d")),
                 QStringLiteral("d"));
        G().SettingsFilePath = IniPath();
    }

    // Switched on in the running program by someone who could change the
    // settings: that user stays able to; nothing else gains a right.
    void administratorAfterSwitchingOn_data()
    {
        QTest::addColumn<bool>("wasOn");
        QTest::addColumn<bool>("isOn");
        QTest::addColumn<int>("userType");
        QTest::addColumn<int>("expectedType");
        QTest::newRow("switched on, nobody logged in") << false << true << 0 << 1;
        QTest::newRow("left off") << false << false << 0 << 0;
        QTest::newRow("on before: a login decides") << true << true << 0 << 0;
        QTest::newRow("switched on under a user's login") << false << true << 2 << 2;
    }
    void administratorAfterSwitchingOn()
    {
        QFETCH(bool, wasOn);
        QFETCH(bool, isOn);
        QFETCH(int, userType);
        QFETCH(int, expectedType);
        GlobalState &g = G();
        g.UseUserManagement = isOn;
        g.CurrentUserType = userType;
        QCOMPARE(KeepAdministratorOnSwitch(wasOn), expectedType != userType);
        QCOMPARE(g.CurrentUserType, expectedType);
        QCOMPARE(MayChangeSettings(), !isOn || expectedType == 1);
        g.UseUserManagement = false;
        g.CurrentUserType = 0;
    }

    void readAndWriteSetting()
    {
        TestFolder folder;
        QCOMPARE(ReadSetting(QStringLiteral("LanguageFile")).toText(), QStringLiteral("Deutsch"));
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET Company=NULL"));
        QVERIFY(ReadSetting(QStringLiteral("Company")).isText());
        QCOMPARE(ReadSetting(QStringLiteral("Company")).toText(), QString());

        const QVariant before = ReadSetting(QStringLiteral("MutDate")).toDouble();
        WriteSetting(QStringLiteral("HideWizard"), 1);
        QCOMPARE(ReadSetting(QStringLiteral("HideWizard")).toBool(), true);
        QCOMPARE(QVariant(ReadSetting(QStringLiteral("MutDate")).toDouble()), before);

        // A value the column can't take is refused and changes nothing.
        QVERIFY_THROWS_EXCEPTION(db::DbError, WriteSetting(QStringLiteral("DurationFX"), QStringLiteral("viel")));
        QCOMPARE(ReadSetting(QStringLiteral("DurationFX")).toInteger(), 4);
        QVERIFY_THROWS_EXCEPTION(db::DbError, ReadSetting(QStringLiteral("NoSuchColumn")));
        fixture::Exec(QStringLiteral("DELETE FROM tbl_Settings"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, ReadSetting(QStringLiteral("LanguageFile")));
        QVERIFY_THROWS_EXCEPTION(db::DbError, WriteSetting(QStringLiteral("HideWizard"), 1));
    }

    void loadDeliveredRow()
    {
        TestFolder folder;
        ClearTexts();
        G().ShadowFadeTime = G().TabFadeTime = G().WindowAlpha = 0;
        G().UseUserManagement = G().UseFullscreen = G().ToolTips = G().Sounds = G().HideWizard = true;
        LoadSettings();
        QCOMPARE(G().ShadowFadeTime, 250);
        QCOMPARE(G().TabFadeTime, 400);
        QCOMPARE(G().WindowAlpha, 245);
        QCOMPARE(G().DefaultDurationHours, 2.0);
        QCOMPARE(G().TimeGridHours, 0.5);
        QCOMPARE(G().UseUserManagement, false);
        QCOMPARE(G().UseFullscreen, false);
        QCOMPARE(G().ToolTips, true);
        QCOMPARE(G().Sounds, false);
        QCOMPARE(G().HideWizard, false);
        QCOMPARE(G().ResvAutoDeleteFX, 1);
        QCOMPARE(G().LanguageName, QStringLiteral("Deutsch"));
        QCOMPARE(G().LanguageFilePath, folder.Path("language/Deutsch.language"));
        QCOMPARE(GetText(1), QStringLiteral("Hallo"));
    }

    // Keys with no row: the duration stays, the grid becomes the duration.
    void keysWithoutRows()
    {
        TestFolder folder;
        G().DefaultDurationHours = 1.5;
        fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET DurationFX=99, TimegridFX=99"));
        LoadSettings();
        QCOMPARE(G().DefaultDurationHours, 1.5);
        QCOMPARE(G().TimeGridHours, 1.5);
    }

    void language_data()
    {
        QTest::addColumn<QByteArray>("override");   // "<none>": no override file
        QTest::addColumn<QString>("rowLanguage");   // "<null>": Null
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("rowAfter");
        QTest::addColumn<QString>("text1");

        QTest::newRow("row's language") << QByteArray("<none>") << "English" << "English" << "English" << "Hello";
        QTest::newRow("blanks around the row's name")
            << QByteArray("<none>") << "  English  " << "English" << "  English  " << "Hello";
        QTest::newRow("empty row's name") << QByteArray("<none>") << "" << "Deutsch" << "" << "Hallo";
        QTest::newRow("Null row's name") << QByteArray("<none>") << "<null>" << "Deutsch" << "" << "Hallo";
        QTest::newRow("row names no installed language")
            << QByteArray("<none>") << "Klingon" << "Deutsch" << "Klingon" << "Hallo";
        QTest::newRow("row names a path") << QByteArray("<none>") << "../Data/x" << "Deutsch" << "../Data/x" << "Hallo";
        QTest::newRow("override is stored") << QByteArray("English\r\n") << "Deutsch" << "English" << "English" << "Hello";
        QTest::newRow("empty override") << QByteArray("\r\n") << "English" << "English" << "English" << "Hello";
        QTest::newRow("override not installed is not stored")
            << QByteArray("Klingon\r\n") << "English" << "Deutsch" << "English" << "Hallo";
        QTest::newRow("override with a path is not stored")
            << QByteArray("../language/English\r\n") << "English" << "Deutsch" << "English" << "Hallo";
    }
    void language()
    {
        QFETCH(QByteArray, override);
        QFETCH(QString, rowLanguage);
        QFETCH(QString, chosen);
        QFETCH(QString, rowAfter);
        QFETCH(QString, text1);
        TestFolder folder;
        ClearTexts();
        if (override != "<none>")
            QVERIFY(fixture::WriteFile(folder.Path("Data/Language.ini"), override));
        if (rowLanguage == QLatin1String("<null>"))
            fixture::Exec(QStringLiteral("UPDATE tbl_Settings SET LanguageFile=NULL"));
        else
            WriteSetting(QStringLiteral("LanguageFile"), rowLanguage);

        LoadSettings();
        QCOMPARE(G().LanguageName, chosen);
        QCOMPARE(G().LanguageFilePath, LanguageFileOf(chosen));
        QCOMPARE(ReadSetting(QStringLiteral("LanguageFile")).toText(), rowAfter);
        QCOMPARE(GetText(1), text1);
        QVERIFY(!QFile::exists(folder.Path("Data/Language.ini")));
    }

    // The override file goes once the row holds its language, and only then;
    // a setting that holds the value already is not written. Another
    // workstation holds the write lock all the while (its save in the
    // middle), so any write fails as busy at once.
    void overrideStoredOnce_data()
    {
        QTest::addColumn<QString>("rowLanguage");
        QTest::addColumn<int>("use");   // LanguageOverride
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("fileStays");
        const int apply = int(LanguageOverride::Apply), drop = int(LanguageOverride::Drop);
        // The row holds it already: nothing to write, the file goes.
        QTest::newRow("row holds it") << "English" << apply << false << "English" << false;
        QTest::newRow("row holds it with blanks") << " English " << apply << false << "English" << false;
        // The write meets the lock: the language is used all the same, the
        // file stays for the next start.
        QTest::newRow("store refused") << "Deutsch" << apply << true << "English" << true;
        // Later in a run the row's language was chosen after the file.
        QTest::newRow("dropped") << "Deutsch" << drop << false << "Deutsch" << false;
    }
    void overrideStoredOnce()
    {
        QFETCH(QString, rowLanguage);
        QFETCH(int, use);
        QFETCH(bool, fails);
        QFETCH(QString, chosen);
        QFETCH(bool, fileStays);
        TestFolder folder;
        ClearTexts();
        WriteSetting(QStringLiteral("LanguageFile"), rowLanguage);
        QVERIFY(fixture::WriteFile(folder.Path("Data/Language.ini"), "English\r\n"));
        G().DbConnection->SetBusyTimeout(0);
        std::exception_ptr failure;
        {
            const fixture::OtherWorkstation other(folder.Path("Data/data.mdb"), false);
            failure = LoadSettings(LanguageOverride(use));
        }
        QCOMPARE(bool(failure), fails);
        QCOMPARE(G().LanguageName, chosen);
        QCOMPARE(GetText(1), chosen == QLatin1String("English") ? QStringLiteral("Hello") : QStringLiteral("Hallo"));
        QCOMPARE(ReadSetting(QStringLiteral("LanguageFile")).toText(), rowLanguage);
        QCOMPARE(QFile::exists(folder.Path("Data/Language.ini")), fileStays);
        if (!fileStays)
            return;
        // The next start stores it, and only then the file goes.
        QVERIFY(!LoadSettings());
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QCOMPARE(ReadSetting(QStringLiteral("LanguageFile")).toText(), QStringLiteral("English"));
        QVERIFY(!QFile::exists(folder.Path("Data/Language.ini")));
    }

    // A load during the run (after a save) whose row another workstation's
    // lock keeps from being read: its failure passes on, and the language
    // in force stays with its texts, never the default in its place. The
    // override file stays for a load that reads the row.
    void unreadRowKeepsTheLanguage_data()
    {
        QTest::addColumn<QString>("inForce");
        QTest::addColumn<QString>("text1");
        QTest::newRow("English in force") << "English" << "Hello";
        QTest::newRow("German in force") << "Deutsch" << "Hallo";
    }
    void unreadRowKeepsTheLanguage()
    {
        QFETCH(QString, inForce);
        QFETCH(QString, text1);
        TestFolder folder;
        WriteSetting(QStringLiteral("LanguageFile"), inForce);
        QVERIFY(!LoadSettings());
        QCOMPARE(GetText(1), text1);
        // The row names the other language meanwhile, as a save stored it.
        WriteSetting(QStringLiteral("LanguageFile"),
                     inForce == QLatin1String("English") ? QStringLiteral("Deutsch") : QStringLiteral("English"));
        QVERIFY(fixture::WriteFile(folder.Path("Data/Language.ini"), "English\r\n"));
        G().DbConnection->SetBusyTimeout(0);
        bool raised = false;
        {
            const fixture::OtherWorkstation other(folder.Path("Data/data.mdb"), true);
            try {
                LoadSettings(LanguageOverride::Drop);
            } catch (const std::exception &) {
                raised = true;
            }
        }
        QVERIFY(raised);
        QCOMPARE(G().LanguageName, inForce);
        QCOMPARE(G().LanguageFilePath, LanguageFileOf(inForce));
        QCOMPARE(GetText(1), text1);
        QVERIFY(QFile::exists(folder.Path("Data/Language.ini")));
    }

    // A load during the run, another workstation's lock beginning as the
    // row's read ends: the row is taken in whole, its language with its
    // flags, never the flags alone with a failure that says nothing was
    // taken in (the steps after the load would then run against flags
    // already changed).
    void lockAfterTheRowsRead()
    {
        TestFolder folder;
        WriteSetting(QStringLiteral("LanguageFile"), QStringLiteral("Deutsch"));
        WriteSetting(QStringLiteral("Sounds"), Variant(0));
        QVERIFY(!LoadSettings());
        QVERIFY(!G().Sounds);
        // As a save stored them.
        WriteSetting(QStringLiteral("LanguageFile"), QStringLiteral("English"));
        WriteSetting(QStringLiteral("Sounds"), Variant(1));
        G().DbConnection->SetBusyTimeout(0);
        std::optional<fixture::OtherWorkstation> other;
        G().DbConnection->SetStatementObserver([&](const db::Connection::StatementReport &report) {
            if (!other && report.sql.trimmed().startsWith(QLatin1String("ROLLBACK"), Qt::CaseInsensitive))
                other.emplace(folder.Path("Data/data.mdb"), true);
        });
        QString failure;
        try {
            LoadSettings(LanguageOverride::Drop);
        } catch (const std::exception &e) {
            failure = QString::fromLocal8Bit(e.what());
        }
        G().DbConnection->SetStatementObserver({});
        QVERIFY(other.has_value());
        other.reset();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(G().Sounds);
        QCOMPARE(G().LanguageName, QStringLiteral("English"));
        QCOMPARE(GetText(1), QStringLiteral("Hello"));
    }

    // When the language finally chosen has no file, the texts stay as they
    // were and LanguageFilePath names the missing file for the start-up's check.
    void chosenLanguageMissing()
    {
        TestFolder folder;
        ClearTexts();
        SetText(1, QStringLiteral("vorher"));
        QVERIFY(QFile::remove(folder.Path("language/Deutsch.language")));
        LoadSettings();
        QCOMPARE(G().LanguageName, QStringLiteral("Deutsch"));
        QCOMPARE(G().LanguageFilePath, folder.Path("language/Deutsch.language"));
        QCOMPARE(GetText(1), QStringLiteral("vorher"));
    }

    // A row with Nulls: the error passes on, but only after the language is
    // chosen and loaded.
    void nulls_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("dbError");
        QTest::newRow("DurationFX") << "UPDATE tbl_Settings SET DurationFX=NULL, LanguageFile='English'" << false;
        QTest::newRow("TimegridFX") << "UPDATE tbl_Settings SET TimegridFX=NULL, LanguageFile='English'" << false;
        QTest::newRow("ResvAutoDeleteFX")
            << "UPDATE tbl_Settings SET ResvAutoDeleteFX=NULL, LanguageFile='English'" << false;
        QTest::newRow("no settings row") << "DELETE FROM tbl_Settings" << true;
    }
    void nulls()
    {
        QFETCH(QString, sql);
        QFETCH(bool, dbError);
        TestFolder folder;
        ClearTexts();
        G().WindowAlpha = 0;
        fixture::Exec(sql);
        if (dbError)
            QVERIFY_THROWS_EXCEPTION(db::DbError, LoadSettings());
        else
            QVERIFY_THROWS_EXCEPTION(SettingsError, LoadSettings());
        QCOMPARE(G().WindowAlpha, 245);
        const QString expected = dbError ? QStringLiteral("Deutsch") : QStringLiteral("English");
        QCOMPARE(G().LanguageName, expected);
        QCOMPARE(G().LanguageFilePath, LanguageFileOf(expected));
        QVERIFY(!GetText(1).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
