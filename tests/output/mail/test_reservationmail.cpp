// The reservation e-mail end to end on a fixture database: the shipped
// templates, the draft a recording host gets, the host made once and kept,
// the series head mailed for an occurrence, every failure with its texts, and
// the .eml file the desktop's host hands to the mail client.

#include "mailfixture.h"

#include "core/lib/errorseam.h"
#include "core/lib/filehelpers.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/schemafixture.h"
#include "core/lib/texts.h"
#include "core/lib/userfiles.h"
#include "output/mail/desktopmail.h"
#include "output/mail/mailtemplate.h"
#include "output/mail/reservationmail.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace vlt;
using namespace vlt::mail;

namespace {

// Names of every field the query returns. shippedTemplates uses them to check each placeholder
// against a real column.
QStringList ColumnsOf(const QString &sql)
{
    QStringList names;
    const auto rs = G().DbConnection->OpenRecordset(sql);
    for (int i = 0; i < rs->FieldCount(); ++i)
        names.append(rs->FieldInfo(i).Name());
    return names;
}

// The .eml names in the user-files folder; slots compare them before and after a mail to see
// whether a draft was written.
QStringList Drafts()
{
    return QDir(UserFilesFolder()).entryList({QStringLiteral("*.eml")}, QDir::Files);
}

// A file that can't be opened yields empty bytes.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// init puts a fresh RecordingHost behind the factory for each slot, and cleanup clears all three
// seams. A slot that switches to the desktop host therefore affects only itself.
class ReservationMailTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The host the factory hands out, replaced in init, so created and displayed count only the
    // current slot.
    std::shared_ptr<fixture::RecordingHost> m_host;
    // How often the factory was called; hostMadeOnceAndKept expects one call over three mails.
    int m_hostsMade = 0;
    // Paths the desktop host's draft opener was given.
    QStringList m_opened;

    QString Database(const QString &name) const { return m_dir.filePath(name); }

    // Every call returns the same m_host and counts itself, so a second host being made shows in
    // m_hostsMade and not as a new object.
    void UseRecordingHost()
    {
        SetMailHostFactory([this] {
            ++m_hostsMade;
            return m_host;
        });
    }

    // The desktop's host, with a mail client and an opener that records.
    void UseDesktopHost()
    {
        // A null factory brings back the desktop host. The client query always names a client
        // here, and the opener records the path and reports success.
        SetMailHostFactory(nullptr);
        SetMailClientQuery([] { return QStringLiteral("thunderbird.desktop"); });
        SetDraftOpener([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        VLocale::Pin(QStringLiteral("de_DE"));
        // XDG and HOME point into the temporary folder, so whatever the program writes under them
        // lands there.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        // The texts are set to marked values, so reports can be compared with "text 106" and the
        // like. @1 marks where a value goes in, as "refused: Seán O'Brien" below shows.
        SetText(1157, QStringLiteral("E-Mail"));
        for (int n : {30, 106, 107, 1021, 1022})
            SetText(n, QStringLiteral("text %1").arg(n));
        // The subject, with a dash and umlauts, so the drafts show that non-ASCII subjects arrive
        // unchanged.
        SetText(198, QStringLiteral("Ihre Reservation – Grüße"));
        SetText(1020, QStringLiteral("no client"));
        SetText(1023, QStringLiteral("no template name for @1"));
        SetText(1152, QStringLiteral("refused: @1"));
        // Every slot mails from this one database; only failedQuery switches away from it and
        // back.
        QVERIFY(fixture::MakeDatabase(Database("data.mdb")));
        QVERIFY(fixture::RunSql(Database("data.mdb"), fixture::MailRows));
        fixture::UseDatabase(Database("data.mdb"));
    }

    void cleanupTestCase()
    {
        // Drops the factory, whose lambda captures this, before the object is gone.
        SetMailHostFactory(nullptr);
        fixture::CloseDatabase();
    }

    void init()
    {
        // The shipped program folder, so MailTemplatePath finds the real template files.
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        G().LanguageName = QStringLiteral("Deutsch");
        m_host = std::make_shared<fixture::RecordingHost>();
        m_hostsMade = 0;
        m_opened.clear();
        UseRecordingHost();
    }

    void cleanup()
    {
        SetMailHostFactory(nullptr);
        SetMailClientQuery(nullptr);
        SetDraftOpener(nullptr);
    }

    void shippedTemplates_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("texts");
        // What the filled template must show for reservation 12, encoded where needed. Only the
        // closing words differ by language.
        const QStringList common{"Hotel Adler", "Sehr geehrter Herr M&uuml;ller,", "12", "01.03.2024 18:00:00",
                                 "18:00 - 22:00", "4", "Tisch 4\r\nTerrasse", "Best&auml;tigt", "Vegetarisch",
                                 "Anna Berg<br>\n<br>\nHotel Adler, Luzern"};
        QTest::newRow("German") << "Deutsch" << (QStringList(common) << "Freundliche Grüße");
        QTest::newRow("English") << "English" << (QStringList(common) << "Kind regards");
    }

    void shippedTemplates()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, texts);
        G().LanguageName = language;
        // Reports is made before the template is read, so a report raised while reading it is
        // caught too.
        fixture::Reports reports;
        const QString html = ReadTextFile(MailTemplatePath());
        QVERIFY(reports.entries.isEmpty());
        QVERIFY(html.contains(QLatin1String("<meta charset=\"utf-8\">")));

        // Every placeholder names a column of its source.
        const QStringList record = ColumnsOf(QStringLiteral("SELECT * FROM qry_ReservationPrint"));
        const QStringList settings = ColumnsOf(QStringLiteral("SELECT * FROM tbl_Settings"));
        // Equal counts of [ and ], together with the match count at the end, rule out stray
        // brackets: each [ opens one placeholder with no bracket inside.
        QCOMPARE(html.count(QLatin1Char('[')), html.count(QLatin1Char(']')));
        static const QRegularExpression placeholder(QStringLiteral(R"(\[([^\[\]]*)\])"));
        int count = 0;
        for (const QRegularExpressionMatch &m : placeholder.globalMatch(html)) {
            const QString name = m.captured(1);
            ++count;
            // s_ names are checked against the settings table without the prefix; all others are
            // checked against the print view.
            if (name.startsWith(QLatin1String("s_")))
                QVERIFY2(settings.contains(name.mid(2)), qPrintable(name));
            else   // or the line of cancelled dates that the mail makes itself
                QVERIFY2(record.contains(name) || name == QLatin1String(vlt::CancelledDatesField), qPrintable(name));
        }
        QCOMPARE(count, html.count(QLatin1Char('[')));

        // Then the real mail: filled, shown once, and with no placeholder left.
        MailReservation(12);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_host->displayed.size(), 1);
        const QString body = m_host->displayed.first().html;
        for (const QString &t : texts)
            QVERIFY2(body.contains(t), qPrintable(t + " missing in:\n" + body));
        QVERIFY(!body.contains(QLatin1Char('[')));
    }

    void mailsTheReservation()
    {
        fixture::Reports reports;
        // One create and one displayed draft, with the customer's address, the subject text and a
        // whole HTML document.
        MailReservation(12);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_host->created, 1);
        QCOMPARE(m_host->displayed.size(), 1);
        const fixture::RecordingHost::Draft &d = m_host->displayed.first();
        QCOMPARE(d.to, QStringLiteral("hans@muster.example"));
        QCOMPARE(d.subject, QStringLiteral("Ihre Reservation – Grüße"));
        QVERIFY(d.html.startsWith(QLatin1String("<!DOCTYPE html>")));
    }

    void customerWithoutAddress()
    {
        // Still shown: the user fills in the recipient.
        fixture::Reports reports;
        // Reservation 13 has no customer, so the recipient is empty and still no report is made.
        MailReservation(13);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_host->displayed.size(), 1);
        QCOMPARE(m_host->displayed.first().to, QString());
    }

    void hostMadeOnceAndKept()
    {
        // Three mails, the last for a key with no row. The factory is asked once and its host
        // kept, create runs for every mail, and only the two existing reservations are displayed.
        MailReservation(12);
        MailReservation(13);
        MailReservation(999);
        QCOMPARE(m_hostsMade, 1);
        QCOMPARE(m_host->created, 3);
        QCOMPARE(m_host->displayed.size(), 2);
    }

    void occurrenceMailsTheSeriesHead()
    {
        // As the list's mail button chooses the key: the occurrence's
        // RepParentID, its own key only outside a series.
        const auto row = G().DbConnection->OpenRecordset(
            QStringLiteral("SELECT ReservationID, RepParentID FROM tbl_Reservations WHERE ReservationID=21"));
        // A RepParentID of 0 means the reservation is not in a series; reservation 21's is 20, its
        // series head.
        const int parent = int(row->Field(QStringLiteral("RepParentID")).toInteger());
        const int key = parent != 0 ? parent : int(row->Field(QStringLiteral("ReservationID")).toInteger());
        QCOMPARE(key, 20);
        fixture::Reports reports;
        MailReservation(key);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_host->displayed.size(), 1);
        const QString body = m_host->displayed.first().html;
        // The body is the head's: its number 20 and its date, 09.03.2024; no date of 16.03.2024
        // may appear.
        QVERIFY2(body.contains(QLatin1String("Nr. 20<")), qPrintable(body));
        QVERIFY(body.contains(QLatin1String("09.03.2024 12:00:00")));
        QVERIFY(!body.contains(QLatin1String("16.03.2024")));
    }

    void keyWithoutRow()
    {
        UseDesktopHost();
        const QStringList before = Drafts();
        fixture::Reports reports;
        // With the desktop host, a key without a row gives one error report with texts 106 and
        // 107; no draft is written or opened.
        MailReservation(999);
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(reports.entries[0].isError);
        QCOMPARE(reports.entries[0].title, QStringLiteral("text 106"));
        QCOMPARE(reports.entries[0].message, QStringLiteral("text 107"));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(Drafts(), before);
    }

    void missingTemplate_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral(VLT_DIST_DIR "/Templates/Mail_Klingonisch.htm");
        // A language with no file reports the missing path. A name with a path part gets no file
        // name at all and reports text 1023 with the name put in.
        QTest::newRow("no file of the language") << "Klingonisch" << missing;
        QTest::newRow("no name for a file") << "../Klingonisch" << "no template name for ../Klingonisch";
    }

    void missingTemplate()
    {
        QFETCH(QString, language);
        QFETCH(QString, message);
        G().LanguageName = language;
        fixture::Reports reports;
        MailReservation(12);
        QCOMPARE(reports.entries.size(), 1);
        QCOMPARE(reports.entries[0].title, QStringLiteral("text 30"));
        // startsWith, because the message may go on after the path.
        QVERIFY2(reports.entries[0].message.startsWith(message), qPrintable(reports.entries[0].message));
        // The mail is still shown, with an empty body; the file stays missing.
        QCOMPARE(m_host->displayed.size(), 1);
        QCOMPARE(m_host->displayed.first().to, QStringLiteral("hans@muster.example"));
        QCOMPARE(m_host->displayed.first().html, QString());
        // Asking for the file doesn't create it.
        QVERIFY(!QFile::exists(QStringLiteral(VLT_DIST_DIR "/Templates/Mail_Klingonisch.htm")));
    }

    // Without a mail client the draft is saved all the same and its folder offered.
    void noMailClient()
    {
        UseDesktopHost();
        // An empty answer from the client query means no mail client is set.
        SetMailClientQuery([] { return QString(); });
        QStringList offered;
        // Swapped for a handler that records the offered path, and put back after the mail so
        // later slots see the earlier one.
        const SavedFileHandler previous =
            SetSavedFileHandler([&offered](const QString &, const QString &path) { offered << path; });
        fixture::Reports reports;
        const QStringList before = Drafts();
        MailReservation(12);
        SetSavedFileHandler(previous);
        QVERIFY(reports.entries.isEmpty());
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(offered.size(), 1);
        // Exactly one new .eml in the user-files folder.
        QCOMPARE(Drafts().size(), before.size() + 1);
        QVERIFY(QFile::exists(offered.first()));
    }

    void failedQuery()
    {
        // A database without the view, then none at all.
        QVERIFY(fixture::MakeDatabase(Database("noview.mdb")));
        // The fixture rows, then the view dropped, so the database opens but the reservation query
        // fails.
        QVERIFY(fixture::RunSql(Database("noview.mdb"), fixture::MailRows + "DROP VIEW qry_ReservationPrint;"));
        fixture::UseDatabase(Database("noview.mdb"));
        fixture::Reports reports;
        MailReservation(12);
        fixture::CloseDatabase();
        // The second mail runs with no database open at all.
        MailReservation(12);
        // Reopened before any QCOMPARE can return early, so later slots still have the main
        // database.
        fixture::UseDatabase(Database("data.mdb"));
        // Both failures give text 30 with a message; the first names the missing view, and no
        // draft is shown.
        QCOMPARE(reports.entries.size(), 2);
        for (const fixture::Reports::Entry &e : reports.entries) {
            QCOMPARE(e.title, QStringLiteral("text 30"));
            QVERIFY(!e.message.isEmpty());
        }
        QVERIFY2(reports.entries[0].message.contains(QLatin1String("qry_ReservationPrint")),
                 qPrintable(reports.entries[0].message));
        QCOMPARE(m_host->displayed.size(), 0);
    }

    // A draft no application opens stays saved; the user is offered its folder.
    void draftNotShown()
    {
        UseDesktopHost();
        // The opener reports failure, as when no application takes the .eml.
        SetDraftOpener([](const QString &) { return false; });
        QStringList offered;
        const SavedFileHandler previous =
            SetSavedFileHandler([&offered](const QString &, const QString &path) { offered << path; });
        fixture::Reports reports;
        MailReservation(12);
        SetSavedFileHandler(previous);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(offered.size(), 1);
        QVERIFY(QFile::exists(offered.first()));
        // The offered path lies inside the user-files folder.
        QVERIFY(offered.first().startsWith(UserFilesFolder() + QLatin1Char('/')));
    }

    void desktopDraft()
    {
        UseDesktopHost();
        fixture::Reports reports;
        MailReservation(12);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        // Saved where the user finds it, named by its day and customer.
        QVERIFY(m_opened.first().startsWith(UserFilesFolder() + QStringLiteral("/E-Mail 2024-03-01 Müller Hans")));
        QVERIFY(m_opened.first().endsWith(QStringLiteral(".eml")));
        // The saved bytes are read back and parsed as a mail.
        const fixture::ParsedDraft d = fixture::ParseDraft(ReadAll(m_opened.first()));
        QVERIFY(d.parsed);
        // One recipient, with no display name.
        QCOMPARE(d.to, (QList<QPair<QString, QString>>{{"", "hans@muster.example"}}));
        QCOMPARE(d.subject, QStringLiteral("Ihre Reservation – Grüße"));
        // X-Unsent appears once, and no From header is written.
        QCOMPARE(d.count(QStringLiteral("X-Unsent")), 1);
        QCOMPARE(d.count(QStringLiteral("From")), 0);
        // The template declares UTF-8, and so does the part.
        QCOMPARE(d.charset.toLower(), QStringLiteral("utf-8"));
        // The HTML part is quoted-printable, so the ü of the closing is checked after decoding.
        QVERIFY(d.quotedPrintable);
        QVERIFY(d.html.contains(QLatin1String("Sehr geehrter Herr M&uuml;ller,")));
        QVERIFY(d.html.contains(QStringLiteral("Freundliche Grüße")));
    }

    // A customer's address with a header after a line break: the line is an
    // entry of its own, its address a recipient the user sees in To beside
    // the first, never a header.
    void desktopDraftOfAnInjectedAddress()
    {
        UseDesktopHost();
        fixture::Reports reports;
        MailReservation(17);
        QVERIFY(reports.entries.isEmpty());
        QCOMPARE(m_opened.size(), 1);
        const QByteArray eml = ReadAll(m_opened.first());
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        // One To header and no Bcc header: the "Bcc:" text from the address field shows only as a
        // display name.
        QCOMPARE(d.count(QStringLiteral("To")), 1);
        QCOMPARE(d.count(QStringLiteral("Bcc")), 0);
        QCOMPARE(d.to, (QList<QPair<QString, QString>>{{"", "a@b.example"}, {"Bcc:", "evil@x.example"}}));
        // The exact To line: the second entry gets "Bcc:" as a quoted name with its address in
        // angle brackets, and the line ends in CR LF.
        QVERIFY2(eml.contains("To: a@b.example, \"Bcc:\" <evil@x.example>\r\n"), eml.constData());
    }

    // A customer's e-mail pasted as an address block, the name on one line
    // and the address on the next: the address is the recipient, the name
    // is named to the user, and no recipient lacks its address.
    void desktopDraftOfAPastedAddressBlock()
    {
        UseDesktopHost();
        // Email becomes a name line, a CR LF and an address line; '' is the quote inside O'Brien.
        // This changes reservation 17's customer for good, in the last slot.
        G().DbConnection->Execute(
            QStringLiteral("UPDATE tbl_Clients SET Email='Seán O''Brien' || char(13, 10) || 'sean.obrien@example.ie' "
                           "WHERE ClientID=(SELECT ClientFX FROM tbl_Reservations WHERE ReservationID=17)"));
        fixture::Reports reports;
        MailReservation(17);
        // The name line is refused with text 1152 as an error, yet the draft is still saved and
        // opened.
        QCOMPARE(reports.Errors(), QStringList{QStringLiteral("refused: Seán O'Brien")});
        QCOMPARE(m_opened.size(), 1);
        const QByteArray eml = ReadAll(m_opened.first());
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        QCOMPARE(d.to, (QList<QPair<QString, QString>>{{"", "sean.obrien@example.ie"}}));
        // No empty address is written for the refused name.
        QVERIFY2(!eml.contains("<>"), eml.constData());
    }
};

QTEST_MAIN(ReservationMailTest)
#include "test_reservationmail.moc"
