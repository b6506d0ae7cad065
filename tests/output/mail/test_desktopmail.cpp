// The desktop's mail host: the draft as an .eml file read back by GMime's
// parser and by Python's email package (recipients, international addresses,
// subject, HTML body and its charset), the user's folder it is saved in, and
// a draft kept when no mail client opens it.

#include "mailfixture.h"

#include "core/lib/errorseam.h"
#include "core/lib/texts.h"
#include "output/mail/desktopmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <future>
#include <sys/stat.h>

using namespace vlt;
using namespace vlt::mail;

using Recipients = QList<QPair<QString, QString>>;

namespace {

// The body most tests use; displayOpensTheDraft compares the decoded body with it exactly, so the
// trailing LF has to come back out of the draft unchanged.
const QString Page = QStringLiteral("<html><body><p>Guten Tag</p></body></html>\n");

// Gets the permission bits of a path from lstat, masked to the nine rwx bits (for example 0600 for
// a file only its owner can read and write), or -1 when lstat fails; lstat reports a symbolic
// link's own mode, not its target's.
int Mode(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

// Qt Test cases for DraftMessage, WriteDraftFile and the desktop mail host, each run inside one
// temporary home so no draft reaches the real user's folders and no real mail client is started.
class DesktopMailTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Paths handed to the draft opener, in call order; init clears it before every test, so the
    // counts checked in each test are that test's own.
    QStringList m_opened;

private slots:
    void initTestCase()
    {
        // Without a usable temporary directory the environment below would point nowhere, so the
        // whole test case stops here.
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        SetText(30, QStringLiteral("Error"));
        SetText(1152, QStringLiteral("refused: @1"));
        SetText(1157, QStringLiteral("E-Mail"));
        SetText(1523, QStringLiteral("No mail application"));
        SetText(1020, QStringLiteral("no client"));
        SetText(1021, QStringLiteral("not written in @1: @2"));
        SetText(1022, QStringLiteral("not opened: @1"));
    }

    // Runs before each test function: the opener only records the path and reports success, so
    // Display never launches a program and every test starts with an empty m_opened.
    void init()
    {
        m_opened.clear();
        SetDraftOpener([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
    }

    // Both seams go back to nullptr after each test, so a query or opener set by one test can't
    // answer in the next.
    void cleanup()
    {
        SetDraftOpener(nullptr);
        SetMailClientQuery(nullptr);
    }

    // Columns: the raw To field, the recipients GMime reads back (name, address), and bytes the
    // .eml must contain, where an empty value means that row checks no bytes.
    void recipients_data()
    {
        // Each entry is judged alone: one that holds an address is a visible
        // recipient, its other words at most its name; nothing becomes a
        // header, and no recipient is a name without an address.
        QTest::addColumn<QString>("to");
        // Recipients is a QList of QPair, registered through QTest's column type; the comparison
        // at 364 is element by element, so order matters.
        QTest::addColumn<Recipients>("expected");
        QTest::addColumn<QByteArray>("quoted");
        // A bare address reads back with an empty name.
        QTest::newRow("one address") << "hans@muster.example" << Recipients{{"", "hans@muster.example"}} << QByteArray();
        QTest::newRow("with a name") << "Jürgen Müller <jm@muster.example>"
                                     << Recipients{{"Jürgen Müller", "jm@muster.example"}} << QByteArray();
        // Leading and trailing blanks and empty entries between ";;" produce no recipient.
        QTest::newRow("split at ; and ,") << " a@x.example;b@x.example , c@x.example;;"
                                          << Recipients{{"", "a@x.example"}, {"", "b@x.example"}, {"", "c@x.example"}}
                                          << QByteArray();
        // A line break separates entries as ";" does: the address after it
        // is a recipient too, visible in To, never a header of its own.
        QTest::newRow("a Bcc after a line break")
            << "mallory@example.com\r\nBcc: victim@example.net"
            << Recipients{{"", "mallory@example.com"}, {"Bcc:", "victim@example.net"}}
            << QByteArray("To: mallory@example.com, \"Bcc:\" <victim@example.net>\r\n");
        // The line after a lone LF holds no address, so it is dropped altogether: it neither
        // becomes a recipient nor a header.
        QTest::newRow("a header after a lone LF") << "a@b.example\nSubject: Gewinn" << Recipients{{"", "a@b.example"}}
                                                  << QByteArray("To: a@b.example\r\n");
        QTest::newRow("a quoted name broken by a line break")
            << "\"Evil\r\nX-Hdr: 1\" <e@example.de>" << Recipients{{"X-Hdr: 1", "e@example.de"}}
            << QByteArray("To: \"X-Hdr: 1\" <e@example.de>\r\n");
        // The name's line has no address of its own, so it is dropped, and the address on the next
        // line stands alone with an empty name.
        QTest::newRow("a name, its address on the next line")
            << "Mallory\r\nmallory@example.com" << Recipients{{"", "mallory@example.com"}}
            << QByteArray("To: mallory@example.com\r\n");
        // The same split with a non-ASCII name: only the address survives, which keeps the header
        // ASCII-only.
        QTest::newRow("a pasted address block")
            << "Seán O'Brien\r\nsean.obrien@example.ie" << Recipients{{"", "sean.obrien@example.ie"}}
            << QByteArray("To: sean.obrien@example.ie\r\n");
        // The words before the address become a quoted display name, so the reader sees one
        // mailbox; an unquoted "Alle:" would read as a group, which ParseDraft would report as
        // "<group>".
        QTest::newRow("a group") << "Alle: evil@x.example" << Recipients{{"Alle:", "evil@x.example"}}
                                 << QByteArray("To: \"Alle:\" <evil@x.example>\r\n");
        QTest::newRow("an address beside a bad one") << "a@x.example; <b@x.example>\r\nCc: c@x.example"
                                                     << Recipients{{"", "a@x.example"}, {"", "b@x.example"}, {"Cc:", "c@x.example"}}
                                                     << QByteArray();
        // A lone CR separates entries as CR LF does, so both addresses are recipients.
        QTest::newRow("a lone CR") << "a@b.example\rb@c.example" << Recipients{{"", "a@b.example"}, {"", "b@c.example"}}
                                   << QByteArray("To: a@b.example, b@c.example\r\n");
        // U+2028 counts as a line break too; the text after it keeps "Bcc:" only as a name.
        QTest::newRow("a Unicode line separator") << QString::fromUtf16(u"a@b.example\u2028Bcc: b@c.example")
                                                  << Recipients{{"", "a@b.example"}, {"Bcc:", "b@c.example"}}
                                                  << QByteArray();
        // Words beside an unbracketed address become its name.
        QTest::newRow("a name without brackets") << "Anna Müller anna@example.de"
                                                 << Recipients{{"Anna Müller", "anna@example.de"}} << QByteArray();
        // Words on both sides of the brackets are joined with one space: "Anna" and "(Büro)" give
        // "Anna (Büro)".
        QTest::newRow("an address in brackets among words") << "Anna <anna@example.de> (Büro)"
                                                            << Recipients{{"Anna (Büro)", "anna@example.de"}}
                                                            << QByteArray();
        // Two addresses in one entry give two recipients, neither with a name.
        QTest::newRow("two addresses in one entry") << "a@x.example b@x.example"
                                                    << Recipients{{"", "a@x.example"}, {"", "b@x.example"}}
                                                    << QByteArray();
        QTest::newRow("no address at all") << "Bitte nachfragen" << Recipients{} << QByteArray();
        QTest::newRow("other control characters") << QString::fromUtf16(u"a@\tb\x01.exam\x7Fple")
                                                  << Recipients{{"", "a@b.example"}} << QByteArray();
        // An empty field yields no recipient and, per 365, no To header.
        QTest::newRow("empty") << "" << Recipients{} << QByteArray();
        // A name with a comma or quotes is one recipient, quoted or not.
        QTest::newRow("quoted name with a comma")
            << "\"Müller, Anna\" <anna@example.de>" << Recipients{{"Müller, Anna", "anna@example.de"}} << QByteArray();
        // The comma inside "Müller, Anna" does not split this entry, while the ";" after the
        // bracket does.
        QTest::newRow("unquoted name with a comma")
            << "Müller, Anna <anna@example.de>; b@x.example"
            << Recipients{{"Müller, Anna", "anna@example.de"}, {"", "b@x.example"}} << QByteArray();
        QTest::newRow("name with quotes")
            << "\"Club \\\"Nord\\\"\" <c@x.example>" << Recipients{{"Club \"Nord\"", "c@x.example"}} << QByteArray();
        // International domains written in their ASCII form (IDNA), which
        // GMime's reader shows in Unicode again.
        QTest::newRow("international domain")
            << "anna@bücher.de" << Recipients{{"", "anna@bücher.de"}} << QByteArray("anna@xn--bcher-kva.de");
        QTest::newRow("international domain with a name")
            << "\"Müller, Anna\" <anna@bücher.de>" << Recipients{{"Müller, Anna", "anna@bücher.de"}}
            << QByteArray("<anna@xn--bcher-kva.de>");
    }

    // Builds a draft for each row, parses it with GMime and checks recipients, header counts and
    // header order against the row.
    void recipients()
    {
        QFETCH(QString, to);
        QFETCH(Recipients, expected);
        QFETCH(QByteArray, quoted);
        const QByteArray eml = DraftMessage(to, QStringLiteral("Ihre Reservation"), Page);
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        QVERIFY(d.parsed);
        QCOMPARE(d.to, expected);
        // One To header when there is any recipient, none otherwise; an empty To line is never
        // written.
        QCOMPARE(d.count(QStringLiteral("To")), expected.isEmpty() ? 0 : 1);
        // On failure the whole message is printed, which shows how the field was encoded.
        QVERIFY2(quoted.isEmpty() || eml.contains(quoted), eml.constData());
        QCOMPARE(d.count(QStringLiteral("Bcc")), 0);
        QCOMPARE(d.count(QStringLiteral("Cc")), 0);
        QCOMPARE(d.count(QStringLiteral("Subject")), 1);
        QCOMPARE(d.subject, QStringLiteral("Ihre Reservation"));
        // Nothing but ASCII in the header block, and no recipient without an address.
        const QByteArray head = eml.left(eml.indexOf("\r\n\r\n"));
        // Every header byte must be below 0x80, so names and domains outside ASCII have to reach
        // the header encoded.
        QVERIFY2(std::all_of(head.begin(), head.end(), [](char c) { return uchar(c) < 0x80; }), head.constData());
        // "<>" would be a recipient with an empty address.
        QVERIFY2(!head.contains("<>"), head.constData());
        // The fixed order is Date, To, Subject, X-Unsent, MIME-Version, Content-Type,
        // Content-Transfer-Encoding; mid(0, 1) keeps only "Date", and To is inserted only when
        // recipients are expected, so the "empty" row expects Date, Subject, X-Unsent and the
        // rest.
        QCOMPARE(d.headerNames, (QStringList{"Date", "To", "Subject", "X-Unsent", "MIME-Version", "Content-Type",
                                             "Content-Transfer-Encoding"}.mid(0, 1)
                                 + (expected.isEmpty() ? QStringList() : QStringList{"To"})
                                 + QStringList{"Subject", "X-Unsent", "MIME-Version", "Content-Type",
                                               "Content-Transfer-Encoding"}));
    }

    // What is no address, or can't be written into a mail (characters
    // beyond ASCII before the "@"), is left out and named, the entries after
    // it stay.
    void refusedAddresses_data()
    {
        // Columns: the To field, the recipients read back, and the entries DraftMessage reports
        // through its fourth argument, in input order and as written.
        QTest::addColumn<QString>("to");
        QTest::addColumn<Recipients>("expected");
        QTest::addColumn<QStringList>("refused");
        // The umlaut before the "@" refuses the whole entry, even though the domain alone could be
        // written in IDNA form.
        QTest::newRow("umlaut before the @") << "jörg@bücher.de" << Recipients{} << QStringList{"jörg@bücher.de"};
        QTest::newRow("beside a good one") << "\"Müller, Anna\" <jörg@bücher.de>; anna@example.de"
                                           << Recipients{{"", "anna@example.de"}}
                                           << QStringList{"\"Müller, Anna\" <jörg@bücher.de>"};
        QTest::newRow("a name without an address") << "Anna Müller" << Recipients{} << QStringList{"Anna Müller"};
        QTest::newRow("a name with empty brackets") << "Anna <>; b@x.example" << Recipients{{"", "b@x.example"}}
                                                    << QStringList{"Anna <>"};
        QTest::newRow("no domain") << "anna@; b@x.example" << Recipients{{"", "b@x.example"}}
                                   << QStringList{"anna@"};
        // Only the fragment before the line break is refused; the rest is a valid recipient.
        QTest::newRow("a quoted name broken by a line break")
            << "\"Evil\r\nX-Hdr: 1\" <e@example.de>" << Recipients{{"X-Hdr: 1", "e@example.de"}}
            << QStringList{"\"Evil"};
        QTest::newRow("a name, its address on the next line")
            << "Mallory\r\nmallory@example.com" << Recipients{{"", "mallory@example.com"}} << QStringList{"Mallory"};
        QTest::newRow("a pasted address block")
            << "Seán O'Brien\r\nsean.obrien@example.ie" << Recipients{{"", "sean.obrien@example.ie"}}
            << QStringList{"Seán O'Brien"};
        // A line that keeps an address is not refused, even though its "Bcc:" only survives as a
        // name.
        QTest::newRow("a Bcc after a line break") << "anna@example.de\r\nBcc: evil@x.example"
                                                  << Recipients{{"", "anna@example.de"}, {"Bcc:", "evil@x.example"}}
                                                  << QStringList{};
        // The blank line does not end the field: "Subject: Gewinn" after it is refused as an entry
        // without an address, rather than becoming a header or body, and it is reported after the
        // earlier refusal.
        QTest::newRow("two lines after the address")
            << "jörg@bücher.de; anna@example.de\nCc: c@x.example\r\n\r\nSubject: Gewinn"
            << Recipients{{"", "anna@example.de"}, {"Cc:", "c@x.example"}}
            << QStringList{"jörg@bücher.de", "Subject: Gewinn"};
        // The empty entry after a trailing line break is neither a recipient nor refused.
        QTest::newRow("a line break at the end") << "anna@example.de\r\n" << Recipients{{"", "anna@example.de"}}
                                                 << QStringList{};
        QTest::newRow("a second address on the next line") << "anna@example.de\nb@x.example"
                                                           << Recipients{{"", "anna@example.de"}, {"", "b@x.example"}}
                                                           << QStringList{};
    }

    // Besides the recipients and the refused list, checks that no empty address and no Bcc or
    // X-Hdr header reaches the file.
    void refusedAddresses()
    {
        QFETCH(QString, to);
        QFETCH(Recipients, expected);
        QFETCH(QStringList, refused);
        QStringList got;
        const QByteArray eml = DraftMessage(to, QStringLiteral("s"), Page, &got);
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        QVERIFY(d.parsed);
        QCOMPARE(d.to, expected);
        QCOMPARE(got, refused);
        QVERIFY2(!eml.contains("<>"), eml.constData());
        QCOMPARE(d.count(QStringLiteral("Bcc")), 0);
        QCOMPARE(d.count(QStringLiteral("X-Hdr")), 0);
    }

    // Python's email package reads the draft of a customer "Müller, Anna"
    // without defects, with one recipient per address.
    void pythonReadsTheDraft_data()
    {
        // Columns: the To field and the addresses the script reports; as the expected strings
        // show, an empty name leaves a leading space before the bracketed address.
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("addresses");
        // A refused address leaves the draft with no recipient, and Python still reads it without
        // defects.
        QTest::newRow("refused address") << "\"Müller, Anna\" <jörg@bücher.de>" << QStringList{};
        QTest::newRow("international domain")
            << "\"Müller, Anna\" <anna@bücher.de>" << QStringList{"Müller, Anna <anna@xn--bcher-kva.de>"};
        QTest::newRow("two, one with a comma")
            << "Müller, Anna <anna@example.de>, b@x.example"
            << QStringList{"Müller, Anna <anna@example.de>", " <b@x.example>"};
        QTest::newRow("a quoted name broken by a line break")
            << "\"Evil\r\nX-Hdr: 1\" <e@example.de>" << QStringList{"X-Hdr: 1 <e@example.de>"};
        QTest::newRow("a Bcc after a line break")
            << "mallory@example.com\r\nBcc: victim@example.net"
            << QStringList{" <mallory@example.com>", "Bcc: <victim@example.net>"};
    }

    // A second, independent reader: a non-ASCII subject and a euro sign in the body must survive
    // Python's parsing too.
    void pythonReadsTheDraft()
    {
        QFETCH(QString, to);
        QFETCH(QStringList, addresses);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        // Skipped rather than failed on machines without python3 on the PATH.
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        const QString path = m_dir.filePath(QStringLiteral("draft.eml"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(DraftMessage(to, QStringLiteral("Ihre Reservation – Grüße"),
                             QStringLiteral("<html><body>Müller, Anna: 5 €</body></html>")));
        f.close();
        QProcess process;
        // The script path comes from VLT_SOURCE_DIR, so the test reads it from the source tree,
        // not from the build folder.
        process.start(python, {QStringLiteral(VLT_SOURCE_DIR "/scripts/eml_check.py"), path});
        // waitForFinished returns false after 30 seconds, which fails the row instead of hanging.
        QVERIFY(process.waitForFinished(30000));
        // A non-zero exit fails with the script's stderr as the message.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        const QJsonObject result = QJsonDocument::fromJson(process.readAllStandardOutput()).object();
        QCOMPARE(result.value("defects").toArray().size(), 0);
        QCOMPARE(result.value("to").toVariant().toStringList(), addresses);
        QCOMPARE(result.value("subject").toString(), QStringLiteral("Ihre Reservation – Grüße"));
        QVERIFY(result.value("body").toString().contains(QStringLiteral("5 €")));
    }

    void headers_data()
    {
        // Columns: the subject given and the subject GMime decodes.
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ASCII") << "Your reservation" << "Your reservation";
        QTest::newRow("umlauts") << "Ihre Reservation – Grüße aus Zürich" << "Ihre Reservation – Grüße aus Zürich";
        // The CR LF is removed, not replaced by a space, so the result reads "HalloBcc: ..." and
        // the subject can't start a header of its own.
        QTest::newRow("a header after a line break") << "Hallo\r\nBcc: evil@x.example" << "HalloBcc: evil@x.example";
        QTest::newRow("empty") << "" << "";
    }

    // Checks the fixed header set for each subject: each header once, no From, and Date first.
    void headers()
    {
        QFETCH(QString, subject);
        QFETCH(QString, decoded);
        const QByteArray eml = DraftMessage(QStringLiteral("hans@muster.example"), subject, Page);
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        QCOMPARE(d.subject, decoded);
        QCOMPARE(d.count(QStringLiteral("Subject")), 1);
        QCOMPARE(d.count(QStringLiteral("Bcc")), 0);
        QCOMPARE(d.count(QStringLiteral("X-Unsent")), 1);
        QCOMPARE(d.count(QStringLiteral("MIME-Version")), 1);
        QCOMPARE(d.count(QStringLiteral("From")), 0);
        // Desktops that sniff the content take a file opening with the date for a message.
        QVERIFY(eml.startsWith("Date: "));
        QCOMPARE(d.count(QStringLiteral("Date")), 1);
        QVERIFY(eml.contains("\r\nX-Unsent: 1\r\n"));
        QVERIFY(eml.contains("\r\nMIME-Version: 1.0\r\n"));
        // A file of 7-bit lines that end in CR LF and fit the line limit.
        for (const char c : eml)
            QVERIFY(uchar(c) < 0x80);
        // Splitting at LF leaves after the final LF a piece with no line end, so the loop skips
        // the last element; each other line must keep its CR, and 999 bytes including that CR
        // allows 998 characters.
        const QList<QByteArray> lines = eml.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
            QVERIFY(lines[i].size() <= 999);
        }
    }

    void body_data()
    {
        // Columns: the HTML given, the charset expected in Content-Type, and the text decoded from
        // the body.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("decoded");
        const QString text = QStringLiteral("<p>Grüße, 20 € – łódź = ok</p>\n");
        // Without a declaration the body is sent as utf-8 and comes back unchanged.
        QTest::newRow("no declaration") << QString(Page + text) << "utf-8" << QString(Page + text);
        QTest::newRow("UTF-8 declared") << "<meta charset=\"UTF-8\">" + text << "UTF-8" << "<meta charset=\"UTF-8\">" + text;
        // Characters windows-1252 has (ü, ß, €, –) are kept, and those it lacks (ł, ź) come back
        // as numeric references &#322; and &#378;, so the declared charset is honoured without
        // losing text; the charset is reported as written in the declaration.
        QTest::newRow("windows-1252 declared")
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">" + text
            << "windows-1252"
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
               "<p>Grüße, 20 € – &#322;ód&#378; = ok</p>\n";
        // ISO-8859-1 lacks € and – as well, so they also turn into references, &#8364; and
        // &#8211;.
        QTest::newRow("ISO-8859-1 declared") << "<META CHARSET='iso-8859-1'>" + text << "iso-8859-1"
                                             << "<META CHARSET='iso-8859-1'><p>Grüße, 20 &#8364; &#8211; &#322;ód&#378; = ok</p>\n";
        // An unknown charset falls back to utf-8, and the declaration is left in the text as it
        // was.
        QTest::newRow("unknown charset") << "<meta charset=\"x-klingon\">" + text << "utf-8"
                                         << "<meta charset=\"x-klingon\">" + text;
        // CR LF input comes back with plain LF line ends.
        QTest::newRow("CR LF lines") << "<p>a</p>\r\n<p>b</p>\r\n" << "utf-8" << "<p>a</p>\n<p>b</p>\n";
        // The file's last line ends like the others.
        const QString line = QStringLiteral("<p>") + QString(QStringLiteral("Grüße ")).repeated(60) + QStringLiteral("</p>");
        // The decoded text is the line plus one LF.
        QTest::newRow("long last line") << line << "utf-8" << QString(line + QLatin1Char('\n'));
        // An empty body stays empty: no LF is added.
        QTest::newRow("empty") << "" << "utf-8" << "";
    }

    // Whatever the charset, the body must be text/html in quoted-printable.
    void body()
    {
        QFETCH(QString, html);
        QFETCH(QString, charset);
        QFETCH(QString, decoded);
        const fixture::ParsedDraft d = fixture::ParseDraft(DraftMessage(QStringLiteral("a@x.example"), QString(), html));
        QCOMPARE(d.contentType, QStringLiteral("text/html"));
        QCOMPARE(d.charset, charset);
        QVERIFY(d.quotedPrintable);
        QCOMPARE(d.html, decoded);
    }

    // The draft is saved in the user's folder under the name it is given.
    void savedForTheUser()
    {
        // Writing the same name twice gives the second file a " (2)" suffix instead of overwriting
        // the first; the file is readable by its owner only (0600), and a call without a name
        // falls back to "E-Mail.eml".
        const QByteArray eml = DraftMessage(QStringLiteral("a@x.example"), QStringLiteral("s"), Page);
        const QString first = WriteDraftFile(eml, QStringLiteral("E-Mail 2026-12-24 Müller Anna"));
        const QString second = WriteDraftFile(eml, QStringLiteral("E-Mail 2026-12-24 Müller Anna"));
        // The folder follows the HOME set in initTestCase.
        const QString folder = m_dir.filePath(QStringLiteral("home/Documents/Vorlanta"));
        QCOMPARE(first, folder + QStringLiteral("/E-Mail 2026-12-24 Müller Anna.eml"));
        QCOMPARE(second, folder + QStringLiteral("/E-Mail 2026-12-24 Müller Anna (2).eml"));
        QCOMPARE(Mode(first), 0600);
        QCOMPARE(WriteDraftFile(eml), folder + QStringLiteral("/E-Mail.eml"));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), eml);
    }

    // Without a mail client, or when it can't open the draft, the draft stays
    // saved and the user is offered its folder.
    void withoutAMailClientTheDraftIsKept_data()
    {
        // Columns: the client the desktop query names, where empty means none, and whether the
        // opener succeeds.
        QTest::addColumn<QString>("client");
        QTest::addColumn<bool>("opens");
        QTest::newRow("no mail client") << "" << true;
        // A client is named here, but the opener fails, which must lead to the same kept draft as
        // having no client.
        QTest::newRow("the client can't open it") << "thunderbird.desktop" << false;
    }

    void withoutAMailClientTheDraftIsKept()
    {
        QFETCH(QString, client);
        QFETCH(bool, opens);
        SetMailClientQuery([client] { return client; });
        SetDraftOpener([this, opens](const QString &path) {
            m_opened.append(path);
            return opens;
        });
        QStringList offered;
        QStringList titles;
        // SetSavedFileHandler returns the handler it replaces, which is restored at 600 so later
        // tests aren't captured.
        const SavedFileHandler previous = SetSavedFileHandler([&](const QString &title, const QString &path) {
            titles << title;
            offered << path;
        });
        const std::shared_ptr<MailHost> host = CreateDesktopMailHost();
        std::unique_ptr<MailItem> item = host->CreateItem();
        item->To = QStringLiteral("hans@muster.example");
        item->DraftName = QStringLiteral("E-Mail kept");
        item->HTMLBody = Page;
        item->Display();
        SetSavedFileHandler(previous);
        QCOMPARE(offered.size(), 1);
        // Its own title: the draft is kept, nothing failed.
        QCOMPARE(titles, QStringList{QStringLiteral("No mail application")});
        QVERIFY(offered.first().endsWith(QStringLiteral("/Vorlanta/E-Mail kept.eml")));
        QVERIFY(QFile::exists(offered.first()));
        // Removing the draft keeps the next row's file at "E-Mail kept.eml" instead of " (2)",
        // which the endsWith check at 604 needs.
        QFile::remove(offered.first());
    }

    // A refused address is named to the user; the draft is shown without it.
    void refusedAddressIsReported()
    {
        // With a client named and the recording opener from init, the refusal is the only report
        // expected.
        SetMailClientQuery([] { return QStringLiteral("thunderbird.desktop"); });
        QStringList errors;
        // Collects only reports flagged as errors; the returned previous handler is put back at
        // 620.
        const ReportHandler previous = SetReportHandler(
            [&errors](bool isError, const QString &, const QString &message) { if (isError) errors << message; });
        std::unique_ptr<MailItem> item = CreateDesktopMailHost()->CreateItem();
        item->To = QStringLiteral("jörg@bücher.de");
        item->HTMLBody = Page;
        item->Display();
        SetReportHandler(previous);
        QCOMPARE(errors, QStringList{QStringLiteral("refused: jörg@bücher.de")});
        // The draft is still opened once, without the refused recipient.
        QCOMPARE(m_opened.size(), 1);
    }

    // The desktop is asked for its mail client once, in the background: the
    // start and the host return while the answer is still out, and every
    // draft after it uses that answer.
    void mailClientAskedOnceInTheBackground()
    {
        // The gate holds the query until set_value: if StartMailClientLookup or
        // CreateDesktopMailHost waited for the answer, set_value would never run and the test
        // would hang. The shared_future is copied into the lambda so the waiting thread owns a
        // handle, and the counter is atomic because the query may run on another thread.
        std::promise<void> gate;
        const std::shared_future<void> answered = gate.get_future().share();
        std::atomic<int> asked{0};
        SetMailClientQuery([&asked, answered] {
            ++asked;
            answered.wait();
            return QStringLiteral("thunderbird.desktop");
        });
        StartMailClientLookup();
        const std::shared_ptr<MailHost> host = CreateDesktopMailHost();
        gate.set_value();
        for (int draft = 1; draft <= 3; ++draft) {
            std::unique_ptr<MailItem> item = host->CreateItem();
            item->To = QStringLiteral("hans@muster.example");
            item->DraftName = QStringLiteral("E-Mail once %1").arg(draft);
            item->HTMLBody = Page;
            item->Display();
        }
        // Three drafts, one question: the answer is cached after the first lookup.
        QCOMPARE(asked.load(), 1);
        QCOMPARE(m_opened.size(), 3);
        for (const QString &path : std::as_const(m_opened))
            QFile::remove(path);
    }

    // An answer of none is not kept: a mail client set up after it opens the
    // next draft.
    void mailClientSetUpMeanwhileIsFound()
    {
        std::atomic<int> asked{0};
        // The first call answers "no client" and every later call a client; with a cached empty
        // answer the second draft would also be saved instead of opened.
        SetMailClientQuery([&asked] { return ++asked == 1 ? QString() : QStringLiteral("thunderbird.desktop"); });
        QStringList offered;
        const SavedFileHandler previous
            = SetSavedFileHandler([&offered](const QString &, const QString &path) { offered << path; });
        const std::shared_ptr<MailHost> host = CreateDesktopMailHost();
        for (int draft = 1; draft <= 2; ++draft) {
            std::unique_ptr<MailItem> item = host->CreateItem();
            item->To = QStringLiteral("hans@muster.example");
            item->DraftName = QStringLiteral("E-Mail meanwhile %1").arg(draft);
            item->HTMLBody = Page;
            item->Display();
        }
        SetSavedFileHandler(previous);
        // Draft 1 is only saved and offered; draft 2 goes to the opener, which shows the empty
        // answer was asked again.
        QCOMPARE(offered.size(), 1);
        QVERIFY(offered.first().endsWith(QStringLiteral("/E-Mail meanwhile 1.eml")));
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().endsWith(QStringLiteral("/E-Mail meanwhile 2.eml")));
        for (const QString &path : offered + m_opened)
            QFile::remove(path);
    }

    // The file given to the opener, read back, holds the one recipient and the exact body.
    void displayOpensTheDraft()
    {
        SetMailClientQuery([] { return QStringLiteral("thunderbird.desktop"); });
        const std::shared_ptr<MailHost> host = CreateDesktopMailHost();
        std::unique_ptr<MailItem> item = host->CreateItem();
        item->To = QStringLiteral("hans@muster.example");
        item->Subject = QStringLiteral("Ihre Reservation");
        item->HTMLBody = Page;
        item->Display();
        QCOMPARE(m_opened.size(), 1);
        QFile f(m_opened.first());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const fixture::ParsedDraft d = fixture::ParseDraft(f.readAll());
        QCOMPARE(d.to, (Recipients{{"", "hans@muster.example"}}));
        QCOMPARE(d.html, Page);

    }
};

// QTEST_MAIN creates the application and runs every private slot; the .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(DesktopMailTest)
#include "test_desktopmail.moc"
