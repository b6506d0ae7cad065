// The reservation sheet on a fixture database: the view qry_ReservationPrint,
// the shipped templates' field bookmarks against its columns and the settings
// row's, the sheet made from them for a fixture reservation, the edge cases of
// the value source, and, where LibreOffice is installed, a picture of the
// sheet's page in the artifacts folder.

#include "printoutfixture.h"

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/lookups.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/lib/userfiles.h"
#include "core/ui/dialogs.h"
#include "core/ui/dialogs_seam.h"
#include "output/documents/document.h"
#include "output/documents/fieldbookmarks.h"
#include "output/documents/reservationsheet.h"
#include "output/documents/wordprocessor.h"
#include "platform/base/progpath.h"
#include "platform/db/recordset.h"
#include "platform/forms/busycursor.h"
#include "platform/base/vlocale.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;
using namespace vlt::docs;

namespace {

using fixture::FakeWordProcessor;

// A customer with salutation and group, one of his reservations, one
// reservation without a customer, and the business in the settings row.
const QByteArray FixtureRows = R"SQL(
INSERT INTO tbl_Groups (GroupID, GroupName) VALUES (3, 'Stammkunden');
INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, Address, ZIP, City, Country,
                         Email, ClientNo, GroupFX, Created, MutUser)
VALUES (7, 1, 'Muster', 'Hans', 'Muster AG', 'Seestrasse 1', '6000', 'Luzern', 'Schweiz',
        'hans@muster.example', 'K-7', 3, 45000, 'Anna');
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListDate, ListClient, LastName,
                              Persons, ListPersons, ObjectsCount, ListReserved, ReservedLetter, RepParentID,
                              Recurrency, Repetitions, RepModified, ListRepeats, State, ListState, Prefs, Active,
                              Created, MutDate, MutUser)
VALUES (12, 7, 45352.75, 45352.9166666667, '18:00 - 22:00', 'Muster Hans', 'Reservation', 4, 4, 3,
        'Tisch 4, Tisch 5, Terrasse', 'Restaurant (Tisch 4, Tisch 5)' || char(13, 10) || 'Terrasse', 0, 1, 0, 0,
        '', 2, 'Bestätigt', 'Vegetarisch, Kinderstuhl', 1, 45000, 45001, 'Anna');
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (13, 0, 45353.5, 2);
UPDATE tbl_Settings SET Company = 'Hotel Adler', City = 'Luzern', SignPerson = 'Anna Berg',
                        JobDescription = 'Empfang' WHERE SettingsID = 1;
)SQL";

// Field names come back in the recordset's order, which lets the view's layout be compared
// exactly.
QStringList ColumnsOf(const QString &sql)
{
    QStringList names;
    const auto rs = G().DbConnection->OpenRecordset(sql);
    for (int i = 0; i < rs->FieldCount(); ++i)
        names.append(rs->FieldInfo(i).Name());
    return names;
}

// The main body, then every header and footer part, one paragraph per line, so text placed in a
// footer is found too.
QString Joined(const QByteArray &docx)
{
    const Package p = Package::FromBytes(docx);
    QStringList texts = fixture::ParagraphTexts(p.Part(QStringLiteral("word/document.xml")));
    for (const QString &name : p.Names()) {
        if (name.startsWith(QLatin1String("word/footer")) || name.startsWith(QLatin1String("word/header")))
            texts += fixture::ParagraphTexts(p.Part(name));
    }
    return texts.join(QLatin1Char('\n'));
}

} // namespace

// One fixture database is made for the whole class; only the tests on a missing view switch to a
// second one.
class ReservationSheetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::shared_ptr<FakeWordProcessor> m_processor;

    // Each database lives in the test's temporary folder.
    QString Database(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The German locale fixes how dates are formatted unless a test pins another.
        VLocale::Pin(QStringLiteral("de_DE"));
        // Texts 31 to 35 get plain known values, so the dialog's title and message can be compared
        // as "text 33" and "text 34".
        for (int n = 31; n <= 35; ++n)
            SetText(n, QStringLiteral("text %1").arg(n));
        // Text 1154 becomes the first word of a shown sheet's file name.
        SetText(1154, QStringLiteral("Reservierung"));
        // The cache, config and home folders all point into the temporary folder, so the user's
        // documents folder is the test's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        // Saved documents go to this test\'s own documents folder.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        QVERIFY(fixture::MakeDatabase(Database("data.mdb")));
        QVERIFY(fixture::RunSql(Database("data.mdb"), FixtureRows));
        fixture::UseDatabase(Database("data.mdb"));
    }

    void cleanupTestCase() { fixture::CloseDatabase(); }

    void init()
    {
        // The shipped program folder is set again for every test, because valueSource and
        // savedQueryMissing switch to one of their own.
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        G().LanguageName = QStringLiteral("Deutsch");
        // A fresh fake processor for each test starts with an empty call list.
        m_processor = std::make_shared<FakeWordProcessor>();
        SetWordProcessor(m_processor);
    }

    void cleanup()
    {
        // The processor is detached after each test, and the cursor checks make sure no path
        // leaves the busy cursor on.
        SetWordProcessor(nullptr);
        QVERIFY(!forms::BusyCursor::Active());
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void printView()
    {
        QCOMPARE(ColumnsOf(QStringLiteral("SELECT * FROM qry_ReservationPrint")),
                 (QStringList{"ReservationID", "ClientFX", "BeginDate", "EndDate", "ListDate", "ListClient", "Persons",
                              "ListPersons", "ObjectsCount", "ListReserved", "ReservedLetter", "RepParentID",
                              "Recurrency", "Repetitions", "RepModified", "ListRepeats", "State", "ListState", "Prefs",
                              "Active", "ClientID", "SalutationFX", "LastName", "FirstName", "Firm", "Address", "ZIP",
                              "City", "Phone", "Mobile", "Fax", "Email", "Country", "Comments", "ClientNo", "GroupFX",
                              "Salutation", "LetterSalutation", "GroupName"}));
        auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT * FROM qry_ReservationPrint ORDER BY ReservationID"));
        // Both reservations are present, including 13, which has no customer.
        QCOMPARE(rs->RecordCount(), 2);
        // The customer's last name, not the reservation's own column.
        QCOMPARE(rs->Field("LastName").toText(), QStringLiteral("Muster"));
        QCOMPARE(rs->Field("Salutation").toText(), QStringLiteral("Herr"));
        QCOMPARE(rs->Field("LetterSalutation").toText(), QStringLiteral("Sehr geehrter Herr"));
        QCOMPARE(rs->Field("GroupName").toText(), QStringLiteral("Stammkunden"));
        // BeginDate is stored as a number and comes back typed as a date.
        QVERIFY(rs->Field("BeginDate").isDate());
        rs->MoveNext();
        QCOMPARE(rs->Field("ReservationID").toInteger(), 13);
        // Reservation 13 has ClientFX 0; the view still gives its row, with every customer field
        // null.
        QVERIFY(rs->Field("LastName").isNull());
        QVERIFY(rs->Field("Salutation").isNull());
    }

    void shippedTemplates_data() { fixture::LanguageRows(); }

    void shippedTemplates()
    {
        QFETCH(QString, language);
        const QString path = ProgramPath(QStringLiteral("\\Templates\\Reservation_") + language + QStringLiteral(".dotx"));
        const Package p = Package::Read(path);
        QCOMPARE(fixture::OverrideType(p, QStringLiteral("word/document.xml")), fixture::TemplateMain);
        QVERIFY(fixture::MalformedParts(p).isEmpty());

        const QStringList record = ColumnsOf(QStringLiteral("SELECT * FROM qry_ReservationPrint"));
        const QStringList settings = ColumnsOf(QStringLiteral("SELECT * FROM tbl_Settings"));
        auto doc = Document::FromPackage(p);
        QStringList fields;
        // Every bookmark must be a field bookmark. Settings fields must be columns of
        // tbl_Settings; the others must be view columns, or the cancelled-dates line, with no kind
        // or the long-date kind.
        for (int i = 1; i <= doc->BookmarkCount(); ++i) {
            const QString name = doc->BookmarkName(i);
            const std::optional<FieldBookmark> b = ParseFieldBookmark(name);
            QVERIFY2(b, qPrintable(name + " is no field bookmark"));
            if (b->kind == QLatin1String("settings"))
                QVERIFY2(settings.contains(b->field), qPrintable(name));
            else
                // or the line of cancelled dates that the sheet makes itself
                QVERIFY2((record.contains(b->field) || b->field == QLatin1String(CancelledDatesField))
                             && (b->kind.isEmpty() || b->kind == QLatin1String("longdate")),
                         qPrintable(name));
            fields.append(b->field);
        }
        // What a confirmation needs.
        for (const char *needed : {"Company", "City", "Salutation", "LastName", "Address", "BeginDate", "ListDate",
                                   "Persons", "ReservedLetter", "ListState", "Prefs", "LetterSalutation",
                                   "SignPerson", "JobDescription"})
            QVERIFY2(fields.contains(QString::fromLatin1(needed)), needed);
    }

    void printsTheSheet_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // Reservation 12 begins at 45352.75, which the sheet prints as Friday 1 March 2024, 18:00.
        // The name is first name then last name, and ZIP comes before city. The CRLF in
        // ReservedLetter becomes a line break. Only the title row differs by language.
        const QStringList common{"Hotel Adler", "Herr", "Hans Muster", "Muster AG", "Seestrasse 1", "6000 Luzern",
                                 "Freitag, 1. März 2024", "18:00 - 22:00", "4", "Restaurant (Tisch 4, Tisch 5)\nTerrasse",
                                 "Bestätigt", "Vegetarisch, Kinderstuhl", "Sehr geehrter Herr Muster,", "Anna Berg",
                                 "Empfang", "Hotel Adler · Luzern"};
        QTest::newRow("German") << "Deutsch" << (QStringList(common) << "Reservationsbestätigung Nr. 12");
        QTest::newRow("English") << "English" << (QStringList(common) << "Reservation confirmation no. 12");
    }

    void printsTheSheet()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        G().LanguageName = language;
        // The locale text of the language picks how the sheet's dates are written.
        SetText(kLanguageLocaleText, language == QLatin1String("English") ? QStringLiteral("en_US") : QStringLiteral("de_DE"));
        DialogSeam seam;
        PrintReservationSheet(12, true);
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(m_processor->calls, (QStringList{"available", "show"}));
        const QString text = Joined(m_processor->shown);
        for (const QString &t : texts)
            QVERIFY2(text.contains(t), qPrintable(t + " missing in:\n" + text));
        // No placeholder mark may stay in any part that was joined.
        QVERIFY2(!text.contains(QChar(0xAB)), "a placeholder stayed");
        // Kept for the picture of the page.
        QVERIFY(fixture::WriteFile(QStringLiteral(VLT_ARTIFACTS_DIR "/reservation_sheet_") + language
                                       + QStringLiteral(".docx"),
                                   m_processor->shown));
    }

    // The letter's date field holds today's date as its stored result, in
    // the field's picture and the template's language, whatever the locale.
    void letterDatedToday_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picture");
        QTest::newRow("German") << "Deutsch" << "de_DE" << "d. MMMM yyyy";
        QTest::newRow("English") << "English" << "en_US" << "d MMMM yyyy";
    }

    void letterDatedToday()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(QString, picture);
        G().LanguageName = language;
        SetText(kLanguageLocaleText, locale);
        // A system locale of neither language.
        VLocale::Pin(QStringLiteral("fr_FR"));
        const QDate today = QDate::currentDate();
        PrintReservationSheet(12, true);
        VLocale::Pin(QStringLiteral("de_DE"));
        pugi::xml_document xml;
        QVERIFY(fixture::ParseMain(xml, m_processor->shown));
        QStringList results;
        // Only simple fields whose instruction begins with "DATE " are read, and the text of all
        // their runs is joined.
        for (pugi::xpath_node f : xml.select_nodes("//w:fldSimple")) {
            if (!QString::fromUtf8(f.node().attribute("w:instr").value()).trimmed().startsWith(QLatin1String("DATE ")))
                continue;
            QString result;
            for (pugi::xpath_node t : f.node().select_nodes(".//w:t"))
                result += QString::fromUtf8(t.node().text().get());
            results << result;
        }
        // Exactly one date field must exist, and its stored result must be today in that locale
        // and picture.
        QCOMPARE(results, QStringList{QLocale(locale).toString(today, picture)});
    }

    void valueSource()
    {
        // A template of the program folder in a temporary place.
        const QString program = m_dir.filePath(QStringLiteral("program"));
        // The program folder becomes a temporary one holding only this template; init restores the
        // shipped one.
        SetProgramFolder(program);
        fixture::TemplateParts t;
        int id = 0;
        // Each bookmark holds "kept". The number after the name lets one column appear in several
        // bookmarks, such as ReservationID_1 and ReservationID_2.
        for (const char *name : {"ReservationID_1", "ReservationID_2", "BeginDate_1_LongDate", "BeginDate_2",
                                 "Company_1_settings", "NoSuchColumn_1", "EndDate_7", "Phone_1"})
            t.body += fixture::Bookmarked(QString::fromLatin1(name), QStringLiteral("kept"), ++id);
        QVERIFY(fixture::WriteTemplate(program + QStringLiteral("/Templates/Reservation_Deutsch.dotx"), t));
        // Counts the .docx files in the user's documents folder.
        const auto copies = [] {
            return QDir(UserFilesFolder()).entryList({QStringLiteral("*.docx")}, QDir::Files).size();
        };
        const qsizetype before = copies();
        DialogSeam seam;
        // false prints the sheet; the processor is asked whether it is available, and then to
        // print.
        PrintReservationSheet(12, false);
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(m_processor->calls, (QStringList{"available", "print"}));
        // The printed copy is gone from the user's folder.
        QCOMPARE(copies(), before);

        // The calls are cleared so the second run's calls stand alone.
        m_processor->calls.clear();
        PrintReservationSheet(12, true);
        // The shown one stays, named by the reservation's day and customer.
        QVERIFY(QDir(UserFilesFolder())
                    .entryList({QStringLiteral("*.docx")}, QDir::Files)
                    .contains(QStringLiteral("Reservierung 2024-03-01 Muster Hans.docx")));
        const Package out = Package::FromBytes(m_processor->shown);
        // Each bookmark is traced in turn. Both ReservationID bookmarks give 12. LongDate gives
        // the long German date, while BeginDate_2 gives the plain date and time. The settings
        // bookmark gives Hotel Adler. NoSuchColumn keeps "kept". EndDate_7 gives 22:00. The
        // customer's null Phone empties its bookmark.
        QCOMPARE(fixture::ParagraphTexts(out.Part(QStringLiteral("word/document.xml"))),
                 (QStringList{"12", "12", "Freitag, 1. März 2024", "01.03.2024 18:00:00", "Hotel Adler", "kept",
                              "01.03.2024 22:00:00", ""}));
    }

    void keyWithoutReservation()
    {
        DialogSeam seam;
        // A key with no row gives no document and no dialog, and the word processor is not called.
        PrintReservationSheet(999, true);
        QCOMPARE(seam.Asked().size(), 0);
        QVERIFY(m_processor->calls.isEmpty());
    }

    void noTemplateOfTheLanguage()
    {
        // No template exists for this language name, so the sheet cannot be made.
        G().LanguageName = QStringLiteral("Klingonisch");
        DialogSeam seam;
        PrintReservationSheet(12, true);
        // One dialog comes up, using texts 33 and 34.
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(frm_Dialog::Title, QStringLiteral("text 33"));
        QCOMPARE(frm_Dialog::Message, QStringLiteral("text 34"));
        // No document, so the word processor is not asked for.
        QCOMPARE(m_processor->calls, QStringList{});
    }

    void savedQueryMissing()
    {
        // Another database, without the view: the sheet is still made, with
        // the business data and the template's text for the record's fields.
        QVERIFY(fixture::MakeDatabase(Database("noview.mdb")));
        // The second database gets the same rows, and then its view is dropped.
        QVERIFY(fixture::RunSql(Database("noview.mdb"), FixtureRows + "DROP VIEW qry_ReservationPrint;"));
        fixture::UseDatabase(Database("noview.mdb"));
        const QString program = m_dir.filePath(QStringLiteral("program"));
        SetProgramFolder(program);
        fixture::TemplateParts t;
        t.body = fixture::Bookmarked("Company_1_settings", "kept", 1) + fixture::Bookmarked("LastName_1", "kept", 2);
        QVERIFY(fixture::WriteTemplate(program + QStringLiteral("/Templates/Reservation_Deutsch.dotx"), t));
        DialogSeam seam;
        PrintReservationSheet(12, true);
        // The fixture database is restored before any comparison, because a failing QCOMPARE
        // returns at once and would leave the later tests on the other database.
        fixture::UseDatabase(Database("data.mdb"));
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(fixture::ParagraphTexts(Package::FromBytes(m_processor->shown).Part(QStringLiteral("word/document.xml"))),
                 (QStringList{"Hotel Adler", "kept"}));
    }

    // The rows of printsTheSheet are reused, but only the language column is read.
    void sheetPicture_data() { printsTheSheet_data(); }

    void sheetPicture()
    {
        QFETCH(QString, language);
        if (!fixture::CanDrawPages())
            QSKIP("soffice and pdftoppm are not installed");
        const QString base = QStringLiteral(VLT_ARTIFACTS_DIR "/reservation_sheet_") + language;
        // The sheet must have been written by printsTheSheet earlier in the same run.
        QVERIFY(QFile::exists(base + QStringLiteral(".docx")));
        QString why;
        // The first page of the sheet is drawn to a file based on "base", and "why" receives the
        // reason for any failure.
        QVERIFY2(fixture::DrawFirstPage(base + QStringLiteral(".docx"), base, &why), qPrintable(why));
    }
};

QTEST_MAIN(ReservationSheetTest)
#include "test_reservationsheet.moc"
