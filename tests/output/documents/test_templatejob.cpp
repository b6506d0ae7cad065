// The printouts' frame with a word processor the test answers: the template
// path of the active language, the error dialogs 33/34 and 35, the document
// saved under a readable name in the user's folder and shown or printed from
// there, the folder offered when no application opens it, the hourglass
// restored on every path, and the bookmarks filled by the naming rule.

#include "docxfixture.h"

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/dialogs_seam.h"
#include "output/documents/templatejob.h"
#include "output/documents/wordprocessor.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vlt;
using namespace vlt::docs;

namespace {

// Answers as the test says and notes what it was asked, with the state of
// the program at that moment.
struct FakeWordProcessor : WordProcessor
{
    // Available() returns this value, and paths() sets it to false for any setup naming "no
    // processor" so that no application is found.
    bool available = true;
    // When this is false, Show and Print write a failure text and return false, the way a desktop
    // that refuses the document would answer.
    bool succeeds = true;
    // Every call is kept in order, so paths() can check that availability is asked first and that
    // nothing at all is asked when the template could not be opened.
    QStringList calls;
    QString path;
    QByteArray bytes;
    int mode = -1;
    // Set at the moment Show or Print runs. It is true only if BusyCursor is active and Qt's
    // override cursor is set, so paths() can tell that the hourglass covered the hand-over.
    bool hourglass = false;

    bool Available() override
    {
        calls << QStringLiteral("available");
        return available;
    }
    bool Show(const QString &file, QString *failure) override { return Take(QStringLiteral("show"), file, failure); }
    bool Print(const QString &file, QString *failure) override { return Take(QStringLiteral("print"), file, failure); }

    // Captures the file as it is at hand-over, with its bytes, permission bits and the cursor
    // state, because a printed file is gone by the time paths() checks its results.
    bool Take(const QString &call, const QString &file, QString *failure)
    {
        calls << call;
        path = file;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly))
            bytes = f.readAll();
        struct stat st;
        // Masked to 0777 so paths() can compare it with 0600, or -1 when the file isn't there.
        mode = ::stat(QFile::encodeName(file).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
        hourglass = forms::BusyCursor::Active() && QGuiApplication::overrideCursor();
        // The failure text is set only when the call is refused; the "printing fails" row expects
        // it as the start of the dialog message.
        if (!succeeds)
            *failure = QStringLiteral("refused by the desktop");
        return succeeds;
    }
};

// A printout as the printouts run the frame.
void RunPrintout(bool show, const ValueSource &values)
{
    // Follows the printouts' order of calls: the hourglass is set before opening, filling and
    // finishing happen only when opening succeeded, and CloseTemplateJob runs on every path, which
    // paths() relies on to find the cursor restored.
    TemplateJob job;
    job.Hourglass.emplace();
    if (OpenTemplateDocument(job, QStringLiteral("Test_"))) {
        FillTemplateBookmarks(job, values);
        FinishTemplateDocument(job, show);
    }
    CloseTemplateJob(job);
}

} // namespace

class TemplateJobTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Handed to the code under test through SetWordProcessor. Each init replaces it, so its calls
    // and captures start empty, and cleanup detaches it.
    std::shared_ptr<FakeWordProcessor> m_processor;

    // The file that the stem "Test_" and the language Deutsch lead to below the program folder.
    // init writes it, and paths() removes it or overwrites it depending on the row.
    QString TemplateFile() const { return m_dir.filePath(QStringLiteral("program/Templates/Test_Deutsch.dotx")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The German locale gives the dates that fillsByTheNamingRule expects, "Freitag, 1. März
        // 2024" and "01.03.2024 18:00:00".
        VLocale::Pin(QStringLiteral("de_DE"));
        SetProgramFolder(m_dir.filePath(QStringLiteral("program")));
        // Texts 31 to 35 become "text 31" to "text 35", so each row can name the dialog title,
        // message or offer it expects by number.
        for (int n = 31; n <= 35; ++n)
            SetText(n, QStringLiteral("text %1").arg(n));
        // Keeping the @1 and @2 placeholders lets the row where the folder can't be made match its
        // message by the leading "folder".
        SetText(960, QStringLiteral("folder @1: @2"));
        // Supplies the kind part of the saved name that paths() expects, "Liste 2026-12-24.docx".
        SetText(1155, QStringLiteral("Liste"));
    }

    void init()
    {
        // All cache, config and home folders point into the temporary folder, so the documents
        // folder is made below it and nothing of the real user's is touched.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        // Home is wiped before each test, so an earlier row's file can neither add a numbered
        // suffix to the name nor satisfy QFile::exists.
        QDir(m_dir.filePath(QStringLiteral("home"))).removeRecursively();
        // Gives the date part of the saved name, 2026-12-24.
        G().SelectedDate = MakeSerial(2026, 12, 24);
        G().LanguageName = QStringLiteral("Deutsch");
        m_processor = std::make_shared<FakeWordProcessor>();
        SetWordProcessor(m_processor);
        fixture::TemplateParts t;
        // A single bookmark around "Firma". The value source in paths() answers "Hotel Adler",
        // which is the only paragraph the handed-over document may hold.
        t.body = fixture::Bookmarked(QStringLiteral("Company_1_settings"), QStringLiteral("Firma"), 1);
        QVERIFY(fixture::WriteTemplate(TemplateFile(), t));
    }

    // Unregisters the processor after each test function; the next init registers a fresh one.
    void cleanup() { SetWordProcessor(nullptr); }

    void templatePath_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("file");   // below the program folder; "" for none
        // The path is Templates/ followed by the stem and the language name and ".dotx", below the
        // program folder. A name holding a slash, or no name at all, gives an empty path.
        QTest::newRow("the sheet in German") << "Deutsch" << "Reservation_" << "Templates/Reservation_Deutsch.dotx";
        QTest::newRow("the lists in English") << "English" << "Reservation_List_" << "Templates/Reservation_List_English.dotx";
        QTest::newRow("a name with a folder") << "../Deutsch" << "Reservation_" << "";
        QTest::newRow("a name with a slash") << "x/Deutsch" << "Reservation_" << "";
        QTest::newRow("no name") << "" << "Reservation_" << "";
    }

    void templatePath()
    {
        QFETCH(QString, language);
        QFETCH(QString, stem);
        QFETCH(QString, file);
        G().LanguageName = language;
        QCOMPARE(TemplatePath(stem), file.isEmpty() ? QString() : ProgramFolder() + QLatin1Char('/') + file);
    }

    void paths_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("show");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("title");     // of the error dialog; "" for none
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("offered");   // title of the offer of the folder; "" for none
        QTest::addColumn<bool>("fileKept");
        // Availability is always asked before showing or printing. An empty list means the
        // template failed, so the word processor is never consulted.
        const QStringList shown{"available", "show"};
        const QStringList printed{"available", "print"};
        const QStringList none;
        QTest::newRow("shown") << "" << true << shown << "" << "" << "" << true;
        // A printed document is not kept afterwards, while a shown one stays for the word
        // processor to read.
        QTest::newRow("printed") << "" << false << printed << "" << "" << "" << false;
        // Without a word processor the document is kept and its folder offered.
        QTest::newRow("no word processor") << "no processor" << true << QStringList{"available"} << "" << ""
                                           << "text 31" << true;
        QTest::newRow("no word processor to print")
            << "no processor" << false << QStringList{"available"} << "" << "" << "text 31" << true;
        // A template failure comes before any question about the processor, even when the
        // processor is missing, and it shows the dialog with title 33 and message 34.
        QTest::newRow("no word processor and no template")
            << "no processor,no template" << true << none << "text 33" << "text 34" << "" << false;
        QTest::newRow("no template") << "no template" << true << none << "text 33" << "text 34" << "" << false;
        QTest::newRow("a template that is no package")
            << "broken template" << true << none << "text 33" << "text 34" << "" << false;
        // A language name with slashes and ".." is refused like a missing template, although the
        // template file itself exists.
        QTest::newRow("a language name not fit for a path")
            << "odd language" << true << none << "text 33" << "text 34" << "" << false;
        // A refusal to show keeps the file and offers its folder under text 35 without an error
        // dialog. A refusal to print instead shows dialog 35 carrying the processor's own failure
        // text.
        QTest::newRow("the desktop refuses to show") << "refuses" << true << shown << "" << "" << "text 35" << true;
        QTest::newRow("printing fails")
            << "refuses" << false << printed << "text 35" << "refused by the desktop" << "" << true;
        // With HOME a plain file the documents folder can't be made. The message then starts with
        // the folder text from 960, and the processor is never asked.
        QTest::newRow("the documents folder can't be made")
            << "home is a file" << true << none << "text 35" << "folder" << "" << false;
    }

    void paths()
    {
        QFETCH(QString, setup);
        QFETCH(bool, show);
        QFETCH(QStringList, calls);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, offered);
        QFETCH(bool, fileKept);
        // Setups are matched by substring, so one row can combine conditions such as "no
        // processor,no template".
        m_processor->available = !setup.contains(QLatin1String("no processor"));
        m_processor->succeeds = !setup.contains(QLatin1String("refuses"));
        if (setup.contains(QLatin1String("no template")))
            QVERIFY(QFile::remove(TemplateFile()));
        if (setup.contains(QLatin1String("broken template")))
            QVERIFY(fixture::WriteFile(TemplateFile(), "not a zip"));
        if (setup.contains(QLatin1String("odd language")))
            G().LanguageName = QStringLiteral("../Templates/Test_Deutsch");
        if (setup.contains(QLatin1String("home is a file"))) {
            const QString file = m_dir.filePath(QStringLiteral("plainfile"));
            QVERIFY(fixture::WriteFile(file, "x"));
            // Only this row points HOME at a file; the next init points it back at the home
            // folder.
            qputenv("HOME", QFile::encodeName(file));
        }
        QList<QPair<QString, QString>> offers;
        // The handler records each offer of a folder instead of opening one. The previous handler
        // is put back right after the printout so later tests see it.
        const SavedFileHandler previous = SetSavedFileHandler(
            [&offers](const QString &t, const QString &path) { offers.append({t, path}); });

        // Every dialog is answered OK and recorded, so the test can count them.
        DialogSeam seam(DialogAnswer::OK);
        RunPrintout(show, [](const QString &, const QString &) { return Variant("Hotel Adler"); });
        SetSavedFileHandler(previous);

        QCOMPARE(m_processor->calls, calls);
        if (title.isEmpty()) {
            QCOMPARE(seam.Asked().size(), 0);
        } else {
            QCOMPARE(seam.Asked().size(), 1);
            QCOMPARE(seam.Asked().first().dialogType, 1);
            QCOMPARE(frm_Dialog::Title, title);
            // Only the start of the message is compared, since rows such as the folder failure
            // give just its leading words.
            QVERIFY2(frm_Dialog::Message.startsWith(message), qPrintable(frm_Dialog::Message));
        }
        // The hourglass shows while the word processor is asked and is gone
        // at the end, whatever the path.
        if (calls.size() > 1)
            QVERIFY(m_processor->hourglass);
        // Checked on every row, the early failures included, so the hourglass set in RunPrintout
        // must be gone by the end of CloseTemplateJob.
        QVERIFY(!forms::BusyCursor::Active());
        QVERIFY(!QGuiApplication::overrideCursor());

        // One file per printout, named by its kind and date, in the user's folder.
        const QString saved = m_dir.filePath(QStringLiteral("home/Documents/Vorlanta/Liste 2026-12-24.docx"));
        // The name is the kind from text 1155 followed by the selected date. Because home is wiped
        // for each row, it never carries a numbered suffix.
        QCOMPARE(QFile::exists(saved), fileKept);
        QCOMPARE(offers.size(), offered.isEmpty() ? 0 : 1);
        if (!offered.isEmpty())
            QCOMPARE(offers.first(), (QPair<QString, QString>{offered, saved}));
        if (calls.size() > 1) {
            QCOMPARE(m_processor->path, saved);
            // Owner read and write only, as stat saw the file at hand-over.
            QCOMPARE(m_processor->mode, 0600);
            // What the word processor got: a document, filled, its fields
            // updated on opening.
            const Package docx = Package::FromBytes(m_processor->bytes);
            QVERIFY(fixture::MalformedParts(docx).isEmpty());
            QCOMPARE(fixture::OverrideType(docx, QStringLiteral("word/document.xml")), fixture::DocumentMain);
            QCOMPARE(fixture::ParagraphTexts(docx.Part(QStringLiteral("word/document.xml"))), QStringList{"Hotel Adler"});
            QVERIFY(docx.Part(QStringLiteral("word/settings.xml")).contains("updateFields"));
        }
    }

    void fillsByTheNamingRule()
    {
        fixture::TemplateParts t;
        int id = 0;
        // There are eleven bookmarks with ids 1 to 11. The part before the first underscore is the
        // field asked, and any part after the index is passed lowercased as the kind (LastName_2_x
        // asks "LastName/x", BeginDate_1_LongDate asks "BeginDate/longdate"). Room, DateTime and
        // List have no index and are never asked.
        for (const auto &[name, text] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"Company_1_settings", "c"}, {"City_1_settings", "city"}, {"LastName_1", "n1"},
                 {"LastName_2_x", "n2"}, {"Missing_1", "keep"}, {"BeginDate_1_LongDate", "d1"},
                 {"BeginDate_2", "d2"}, {"Room", "Raum"}, {"DateTime", "Zeit"}, {"List", "Liste"},
                 {"Persons_1", "p"}})
            t.body += fixture::Bookmarked(QString::fromLatin1(name), QString::fromLatin1(text), ++id);
        QVERIFY(fixture::WriteTemplate(TemplateFile(), t));

        QStringList asked;
        // 18:00 on 1 March 2024: the longdate kind gives "Freitag, 1. März 2024", and no kind
        // gives the date with its time, "01.03.2024 18:00:00".
        const double begin = MakeSerial(2024, 3, 1, 18, 0);
        const ValueSource values = [&](const QString &field, const QString &kind) -> std::optional<Variant> {
            asked << field + QLatin1Char('/') + kind;
            if (field == QLatin1String("Company"))
                return Variant("Hotel Adler");
            if (field == QLatin1String("City"))
                return Variant::null();
            if (field == QLatin1String("LastName"))
                return Variant("Muster");
            if (field == QLatin1String("BeginDate"))
                return Variant::fromDate(begin);
            if (field == QLatin1String("Persons"))
                return Variant(4);
            // No value: the bookmark keeps its template text, "keep", and stays in the document.
            return std::nullopt;
        };
        TemplateJob job;
        QVERIFY(OpenTemplateDocument(job, QStringLiteral("Test_")));
        QVERIFY(HasListTable(job));
        // Text set by hand replaces "Raum" and removes the bookmark. A name with no bookmark,
        // Nowhere, is passed over without an error.
        SetBookmarkText(job, QStringLiteral("Room"), QStringLiteral("Saal 1"));
        SetBookmarkText(job, QStringLiteral("Nowhere"), QStringLiteral("skipped"));
        FillTemplateBookmarks(job, values);

        // From the last bookmark in the list to the first; fixed ones never asked.
        QCOMPARE(asked, (QStringList{"Persons/", "Missing/", "LastName/x", "LastName/", "Company/settings",
                                     "City/settings", "BeginDate/", "BeginDate/longdate"}));
        // The paragraphs come out in document order, whatever order the filling used.
        const Package out = Package::FromBytes(job.FillDocument->ToBytes());
        QCOMPARE(fixture::ParagraphTexts(out.Part(QStringLiteral("word/document.xml"))),
                 (QStringList{"Hotel Adler", "", "Muster", "Muster", "keep", "Freitag, 1. März 2024",
                              "01.03.2024 18:00:00", "Saal 1", "Zeit", "Liste", "4"}));
        // Each bookmark that got a value is removed, the Room bookmark set by hand included, so
        // only the three that kept their template text remain.
        QCOMPARE(job.FillDocument->BookmarkCount(), 3);   // Missing_1, DateTime, List
        CloseTemplateJob(job);
        // Closing releases the fill document and leaves the job without one.
        QVERIFY(!job.FillDocument);
    }

    void fieldValues()
    {
        // Sources that can't be read give no value instead of failing.
        QVERIFY(!FieldValue(nullptr, QStringLiteral("Company")));
        TemplateJob job;
        // Without a database connection the query can't open. The job still records the attempt in
        // Sources, and reading a field from the null record source gives no value.
        G().DbConnection.reset();
        const RecordsetPtr none = OpenRecordSource(job, QStringLiteral("SELECT * FROM tbl_Settings"));
        QVERIFY(!none);
        QCOMPARE(job.Sources.size(), size_t(1));
        QVERIFY(!FieldValue(none, QStringLiteral("Company")));
    }
};

QTEST_MAIN(TemplateJobTest)
#include "test_templatejob.moc"
