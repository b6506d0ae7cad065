// The desktop's mail host: the draft as an .eml file read back by GMime's
// parser (recipients, subject, HTML body and its charset), the private folder
// it is written to, and the host's check for a mail client.

#include "mailfixture.h"

#include "core/lib/texts.h"
#include "output/mail/desktopmail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vlt;
using namespace vlt::mail;

using Recipients = QList<QPair<QString, QString>>;

namespace {

const QString Page = QStringLiteral("<html><body><p>Guten Tag</p></body></html>\n");

int Mode(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class DesktopMailTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QStringList m_opened;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("cache"))));
        SetText(1020, QStringLiteral("no client"));
        SetText(1021, QStringLiteral("not written in @1: @2"));
        SetText(1022, QStringLiteral("not opened: @1"));
    }

    void init()
    {
        m_opened.clear();
        SetDraftOpener([this](const QString &path) {
            m_opened.append(path);
            return true;
        });
    }

    void cleanup()
    {
        SetDraftOpener(nullptr);
        SetMailClientQuery(nullptr);
    }

    void recipients_data()
    {
        // What isn't one address is kept in the header as a quoted name
        // without an address: the user sees it, and no reader takes it for a
        // recipient or a header.
        QTest::addColumn<QString>("to");
        QTest::addColumn<Recipients>("expected");
        QTest::addColumn<QByteArray>("quoted");
        QTest::newRow("one address") << "hans@muster.example" << Recipients{{"", "hans@muster.example"}} << QByteArray();
        QTest::newRow("with a name") << "Jürgen Müller <jm@muster.example>"
                                     << Recipients{{"Jürgen Müller", "jm@muster.example"}} << QByteArray();
        QTest::newRow("split at ; and ,") << " a@x.example;b@x.example , c@x.example;;"
                                          << Recipients{{"", "a@x.example"}, {"", "b@x.example"}, {"", "c@x.example"}}
                                          << QByteArray();
        QTest::newRow("a Bcc after a line break") << "a@b.example\r\nBcc: evil@x.example" << Recipients{}
                                                  << QByteArray("\"a@b.exampleBcc: evil@x.example\" <>");
        QTest::newRow("a header after a lone LF") << "a@b.example\nSubject: Gewinn" << Recipients{}
                                                  << QByteArray("\"a@b.exampleSubject: Gewinn\" <>");
        QTest::newRow("a group") << "Alle: evil@x.example" << Recipients{} << QByteArray("\"Alle: evil@x.example\" <>");
        QTest::newRow("an address beside a bad one") << "a@x.example; <b@x.example>\r\nCc: c@x.example"
                                                     << Recipients{{"", "a@x.example"}}
                                                     << QByteArray("\"<b@x.example>Cc: c@x.example\" <>");
        QTest::newRow("no address at all") << "Bitte nachfragen" << Recipients{} << QByteArray("To: Bitte nachfragen <>\r\n");
        QTest::newRow("other control characters") << QString::fromUtf16(u"a@\tb\x01.exam\u2028ple")
                                                  << Recipients{{"", "a@b.example"}} << QByteArray();
        QTest::newRow("empty") << "" << Recipients{} << QByteArray();
    }

    void recipients()
    {
        QFETCH(QString, to);
        QFETCH(Recipients, expected);
        QFETCH(QByteArray, quoted);
        const QByteArray eml = DraftMessage(to, QStringLiteral("Ihre Reservation"), Page);
        const fixture::ParsedDraft d = fixture::ParseDraft(eml);
        QVERIFY(d.parsed);
        QCOMPARE(d.to, expected);
        QCOMPARE(d.count(QStringLiteral("To")), expected.isEmpty() && quoted.isEmpty() ? 0 : 1);
        QVERIFY2(quoted.isEmpty() || eml.contains(quoted), eml.constData());
        QCOMPARE(d.count(QStringLiteral("Bcc")), 0);
        QCOMPARE(d.count(QStringLiteral("Cc")), 0);
        QCOMPARE(d.count(QStringLiteral("Subject")), 1);
        QCOMPARE(d.subject, QStringLiteral("Ihre Reservation"));
    }

    void headers_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("decoded");
        QTest::newRow("ASCII") << "Your reservation" << "Your reservation";
        QTest::newRow("umlauts") << "Ihre Reservation – Grüße aus Zürich" << "Ihre Reservation – Grüße aus Zürich";
        QTest::newRow("a header after a line break") << "Hallo\r\nBcc: evil@x.example" << "HalloBcc: evil@x.example";
        QTest::newRow("empty") << "" << "";
    }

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
        const QList<QByteArray> lines = eml.split('\n');
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
            QVERIFY(lines[i].size() <= 999);
        }
    }

    void body_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("charset");
        QTest::addColumn<QString>("decoded");
        const QString text = QStringLiteral("<p>Grüße, 20 € – łódź = ok</p>\n");
        QTest::newRow("no declaration") << QString(Page + text) << "utf-8" << QString(Page + text);
        QTest::newRow("UTF-8 declared") << "<meta charset=\"UTF-8\">" + text << "UTF-8" << "<meta charset=\"UTF-8\">" + text;
        QTest::newRow("windows-1252 declared")
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">" + text
            << "windows-1252"
            << "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
               "<p>Grüße, 20 € – &#322;ód&#378; = ok</p>\n";
        QTest::newRow("ISO-8859-1 declared") << "<META CHARSET='iso-8859-1'>" + text << "iso-8859-1"
                                             << "<META CHARSET='iso-8859-1'><p>Grüße, 20 &#8364; &#8211; &#322;ód&#378; = ok</p>\n";
        QTest::newRow("unknown charset") << "<meta charset=\"x-klingon\">" + text << "utf-8"
                                         << "<meta charset=\"x-klingon\">" + text;
        QTest::newRow("CR LF lines") << "<p>a</p>\r\n<p>b</p>\r\n" << "utf-8" << "<p>a</p>\n<p>b</p>\n";
        // The file's last line ends like the others.
        const QString line = QStringLiteral("<p>") + QString(QStringLiteral("Grüße ")).repeated(60) + QStringLiteral("</p>");
        QTest::newRow("long last line") << line << "utf-8" << QString(line + QLatin1Char('\n'));
        QTest::newRow("empty") << "" << "utf-8" << "";
    }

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

    void privateFolder()
    {
        const QString folder = PrivateMailFolder();
        QVERIFY(folder.startsWith(m_dir.path()));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
        const QByteArray eml = DraftMessage(QStringLiteral("a@x.example"), QStringLiteral("s"), Page);
        const QString first = WriteDraftFile(eml);
        const QString second = WriteDraftFile(eml);
        QVERIFY(first != second);
        QCOMPARE(QFileInfo(first).absolutePath(), QFileInfo(folder).absoluteFilePath());
        QVERIFY(QFileInfo(first).fileName().startsWith(QLatin1String("Mail-")));
        QVERIFY(first.endsWith(QLatin1String(".eml")));
        QCOMPARE(Mode(folder), 0700);
        QCOMPARE(Mode(first), 0600);
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), eml);
    }

    void folderThatIsALink()
    {
        // A link where the folder belongs is never written through.
        const QString folder = PrivateMailFolder();
        QDir(folder).removeRecursively();
        const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(elsewhere);
        QVERIFY(QFile::link(elsewhere, folder));
        try {
            WriteDraftFile("x");
            QFAIL("written through a link");
        } catch (const MailError &e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("not written in ") + QDir::toNativeSeparators(folder)),
                     qPrintable(e.description()));
        }
        QVERIFY(QDir(elsewhere).isEmpty());
        QFile::remove(folder);
    }

    void hostNeedsAMailClient()
    {
        int asked = 0;
        SetMailClientQuery([&asked] {
            ++asked;
            return QString();
        });
        try {
            CreateDesktopMailHost();
            QFAIL("a host without a mail client");
        } catch (const MailError &e) {
            QCOMPARE(e.description(), QStringLiteral("no client"));
        }
        QCOMPARE(asked, 1);
        SetMailClientQuery([] { return QStringLiteral("thunderbird.desktop"); });
        QVERIFY(CreateDesktopMailHost());
    }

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

        // A desktop that can't open it: the description names the file.
        SetDraftOpener([](const QString &) { return false; });
        try {
            item->Display();
            QFAIL("shown without an application");
        } catch (const MailError &e) {
            QVERIFY2(e.description().startsWith(QStringLiteral("not opened: ")), qPrintable(e.description()));
        }
    }
};

QTEST_MAIN(DesktopMailTest)
#include "test_desktopmail.moc"
