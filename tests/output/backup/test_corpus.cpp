// The restore against a corpus of what real backups hold: corpus/lines-1252.txt
// is Windows-1252 text as the older version writes it, one value a line (CR
// LF): names, firms, streets and comments in German, French, Danish,
// Norwegian, Swedish, Finnish, Icelandic, Portuguese, Spanish and Italian,
// capitals directly before quotes, guillemets, dashes, ellipses, no-break
// spaces and the euro sign, and mojibake pasted from mails and web forms.
// Many of its lines hold byte pairs that are valid UTF-8 as well; some are
// valid UTF-8 throughout. Every line must come back byte for byte: in the
// delivered German database's backup as the older version writes it, alone
// in a file whose other text is ASCII (as an English installation's backup
// is), and in this version's own file, which names nothing.

#include "output/backupfixture.h"
#include "platform/base/filefixture.h"

#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "output/backup/backupfile.h"
#include "output/backup/restore.h"
#include "platform/base/cp1252.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace vlt;

namespace {

const QByteArray kMark = "\xEF\xBB\xBF";

// The columns the corpus lines go into, one after the other.
const QStringList kColumns{"LastName", "FirstName", "Firm", "Address", "City", "Comments"};

// The corpus lines as their Windows-1252 bytes.
const QList<QByteArray> &Corpus()
{
    static const QList<QByteArray> lines = [] {
        QList<QByteArray> all =
            fixture::ReadFile(QStringLiteral(VLT_SOURCE_DIR "/tests/output/backup/corpus/lines-1252.txt")).split('\n');
        if (!all.isEmpty() && all.last().isEmpty())
            all.removeLast();
        for (QByteArray &line : all)
            line.chop(line.endsWith('\r') ? 1 : 0);
        return all;
    }();
    return lines;
}

bool AlsoValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    return !decoder.hasError() && std::any_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) >= 0x80; });
}

// The older version's form of this version's file: no mark, Windows-1252.
// Every character of the corpus is one of the code page's.
QByteArray OlderForm(const QByteArray &own)
{
    const QString text = QString::fromUtf8(own.mid(kMark.size()));
    const QByteArray ansi = EncodeAnsi(text);
    return DecodeWindows1252(ansi) == text ? ansi : QByteArray();
}

} // namespace

class CorpusTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The delivered German database, fresh.
    std::shared_ptr<db::Connection> Delivered(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (!fixture::MakeDatabase(path))
            return nullptr;
        return db::Connection::Open(path);
    }

    // The delivered database with one customer per corpus line, first the
    // extra values given, the line in the columns of kColumns in turn.
    std::shared_ptr<db::Connection> WithCorpus(const QString &name, const QStringList &first = {})
    {
        const auto conn = Delivered(name);
        if (!conn)
            return nullptr;
        db::TransactionScope together(*conn);
        const auto rs = conn->OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients WHERE 1=0"));
        QStringList values = first;
        for (const QByteArray &line : Corpus())
            values << DecodeWindows1252(line);
        for (int i = 0; i < values.size(); ++i) {
            rs->AddNew();
            rs->SetField(QStringLiteral("ClientID"), Variant(i + 1));
            rs->SetField(kColumns[i % kColumns.size()], Variant(values[i]));
            rs->Update();
        }
        together.Commit();
        return conn;
    }

    QByteArray OwnBackup(db::Connection &conn, const QString &name)
    {
        const QString path = m_dir.filePath(name);
        QString error;
        if (!WriteBackupFile(conn, path, &error))
            qWarning("%s", qPrintable(error));
        return fixture::ReadFile(path);
    }

    // Each customer's value, in the order the corpus went in.
    static QStringList Values(db::Connection &conn)
    {
        QStringList values;
        const auto rs = conn.OpenRecordset(QStringLiteral("SELECT * FROM tbl_Clients ORDER BY ClientID"));
        for (int i = 0; !rs->EOF_(); rs->MoveNext(), ++i)
            values << rs->Field(kColumns[i % kColumns.size()]).toText();
        return values;
    }

    // Every line restored to its own bytes, after skip values that aren't the corpus's.
    static void CompareToCorpus(const QStringList &restored, int skip = 0)
    {
        QCOMPARE(restored.size(), Corpus().size() + skip);
        for (int i = 0; i < Corpus().size(); ++i) {
            const QString &value = restored[skip + i];
            QCOMPARE(value, DecodeWindows1252(Corpus()[i]));
            QCOMPARE(EncodeAnsi(value), Corpus()[i]);
        }
    }

    static int ValidUtf8Lines()
    {
        return int(std::count_if(Corpus().begin(), Corpus().end(), AlsoValidUtf8));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        VLocale::Pin(QStringLiteral("de_DE"));
    }

    void cleanupTestCase() { VLocale::Pin(QString()); }

    // The corpus is what it says: over 300 lines of Windows-1252, each one
    // the bytes of its characters, many also valid UTF-8, some beyond
    // the byte pairs.
    void corpusIsWindows1252Text()
    {
        QVERIFY2(Corpus().size() >= 300, qPrintable(QString::number(Corpus().size())));
        for (const QByteArray &line : Corpus()) {
            QVERIFY(!line.trimmed().isEmpty());
            QVERIFY(!line.contains('\r') && !line.contains('\n'));
            QCOMPARE(EncodeAnsi(DecodeWindows1252(line)), line);
        }
        QVERIFY(ValidUtf8Lines() >= 40);
        QVERIFY(Corpus().contains(EncodeAnsi(QStringLiteral("Café »Aarhus Å«"))));
        QVERIFY(Corpus().contains(EncodeAnsi(QStringLiteral("Kahvila ”HYVÄ PÄIVÄ”"))));
        QVERIFY(Corpus().contains(EncodeAnsi(QStringLiteral("Å\u00A0i Lofoten"))));
        QVERIFY(Corpus().contains(EncodeAnsi(QStringLiteral("Itâ€™s"))));
    }

    // The whole corpus in the delivered German database's backup as the
    // older version writes it: every line back byte for byte, the lines that
    // read as UTF-8 too named, the German lookup texts not.
    void olderFileWhole()
    {
        const auto source = WithCorpus("source.mdb");
        QVERIFY(source);
        const QByteArray older = OlderForm(OwnBackup(*source, "own.bak"));
        QVERIFY(!older.isEmpty());
        QVERIFY(!older.startsWith(kMark));
        QVERIFY(older.contains("str.StateText=Best\xE4tigt"));
        const auto target = Delivered("target.mdb");
        const BackupContent content = ParseBackup(older, "older.bak");
        ApplyBackup(*target, content);
        CompareToCorpus(Values(*target));
        QCOMPARE(backupfixture::DumpAll(*target), backupfixture::DumpAll(*source));
        QCOMPARE(content.TwoWayCount(), qint64(ValidUtf8Lines()));
        for (const TwoReadings &value : content.ReadTwoWays()) {
            QCOMPARE(value.table, QStringLiteral("tbl_Clients"));
            QVERIFY(Corpus().contains(EncodeAnsi(value.windows1252)));
            QCOMPARE(value.utf8, QString::fromUtf8(EncodeAnsi(value.windows1252)));
        }
    }

    // Each line alone in a file whose other text is ASCII: back byte for
    // byte, named exactly when it reads as UTF-8 too. Such a file is UTF-8
    // throughout, so it asks its reading: answered Windows-1252.
    void olderFileLineByLine()
    {
        const auto target = Delivered("lines.mdb");
        QVERIFY(target);
        for (const QByteArray &line : Corpus()) {
            const QByteArray bytes = backupfixture::Block("tbl_Groups", {{"lng.GroupID=1", "str.GroupName=Regulars"}})
                                     + backupfixture::Block("tbl_Clients", {{"lng.ClientID=1", "str.LastName=Smith",
                                                                             "str.Comments=" + line, "lng.GroupFX=1"}})
                                     + backupfixture::End();
            BackupContent content = ParseBackup(bytes, "line.bak");
            const bool valid = AlsoValidUtf8(line);
            QCOMPARE(content.AsksReading(), valid);
            content.ChooseReading(BackupReading::Windows1252);
            ApplyBackup(*target, content);
            const QString value =
                target->OpenRecordset(QStringLiteral("SELECT Comments FROM tbl_Clients"))->Field(0).toText();
            QCOMPARE(value, DecodeWindows1252(line));
            QCOMPARE(EncodeAnsi(value), line);
            QCOMPARE(content.TwoWayCount(), qint64(valid ? 1 : 0));
            if (valid) {
                const TwoReadings &named = content.ReadTwoWays().front();
                QCOMPARE(named.line, qint64(13));
                QCOMPARE(named.column, QStringLiteral("Comments"));
                QCOMPARE(named.windows1252, value);
                QCOMPARE(named.utf8, QString::fromUtf8(line));
            }
        }
    }

    // This version's own file: every line back, nothing named.
    void ownFile()
    {
        const auto source = WithCorpus("own-source.mdb");
        QVERIFY(source);
        const QByteArray own = OwnBackup(*source, "own.bak");
        QVERIFY(own.startsWith(kMark));
        const auto target = Delivered("own-target.mdb");
        const BackupContent content = ParseBackup(own, "own.bak");
        ApplyBackup(*target, content);
        CompareToCorpus(Values(*target));
        QCOMPARE(backupfixture::DumpAll(*target), backupfixture::DumpAll(*source));
        QCOMPARE(content.TwoWayCount(), qint64(0));
        QCOMPARE(RestoredMessage(content), GetText(44));
    }

    // The older file with one value a UTF-8 tool wrote into it: every line
    // of the corpus back byte for byte; that value restored as Windows-1252
    // reads it and named first, with both readings, beside the corpus lines
    // that read as UTF-8 too.
    void oneUtf8ValueAmongTheCorpus_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("Romanian") << QStringLiteral("Ștefan Țurcanu");
        QTest::newRow("Romanian, small letters") << QStringLiteral("Ionuț Brașoveanu, Timișoara");
        QTest::newRow("Greek") << QStringLiteral("Γιώργος Παπαδόπουλος");
        QTest::newRow("Cyrillic") << QStringLiteral("Ольга Кузнецова");
        QTest::newRow("an arrow") << QStringLiteral("Tisch → Saal");
        QTest::newRow("a Chinese name") << QStringLiteral("李小龍");
        QTest::newRow("an emoji") << QStringLiteral("Geburtstag 🎂");
        QTest::newRow("Seán") << QStringLiteral("Seán O’Brien");
    }

    void oneUtf8ValueAmongTheCorpus()
    {
        QFETCH(QString, value);
        // A placeholder of the same length in ASCII, replaced by the value's UTF-8 bytes.
        const QByteArray mark = "@@UTF8VALUE@@";
        const auto source = WithCorpus("mixed.mdb", {QString::fromLatin1(mark)});
        QVERIFY(source);
        QByteArray older = OlderForm(OwnBackup(*source, "mixed.bak"));
        QVERIFY(older.contains(mark));
        older.replace(mark, value.toUtf8());
        const auto target = Delivered("mixed-target.mdb");
        const BackupContent content = ParseBackup(older, "mixed.bak");
        ApplyBackup(*target, content);
        const QStringList restored = Values(*target);
        QCOMPARE(restored.first(), DecodeWindows1252(value.toUtf8()));
        CompareToCorpus(restored, 1);
        QCOMPARE(content.TwoWayCount(), qint64(ValidUtf8Lines() + 1));
        const TwoReadings &named = content.ReadTwoWays().front();
        QCOMPARE(named.utf8, value);
        QCOMPARE(named.windows1252, restored.first());
        QCOMPARE(named.column, kColumns.first());
        QCOMPARE(named.line, qint64(older.left(older.indexOf(value.toUtf8())).count('\n') + 1));
        const QString message = RestoredMessage(content);
        QVERIFY2(message.contains(GetText(1702, '"' + restored.first() + '"', '"' + value + '"')), qPrintable(message));
        QVERIFY2(message.endsWith(GetText(1703, QString::number(ValidUtf8Lines() + 1 - 20))), qPrintable(message));
    }

    // The whole file saved again by a program that writes UTF-8, without
    // the mark: UTF-8 throughout, so it asks, naming every value beyond
    // ASCII with both readings for the question; answered UTF-8 every line
    // comes back as it was, answered Windows-1252 as those bytes read so.
    void wholeFileSavedAsUtf8_data()
    {
        QTest::addColumn<bool>("utf8");
        QTest::newRow("answered UTF-8") << true;
        QTest::newRow("answered Windows-1252") << false;
    }
    void wholeFileSavedAsUtf8()
    {
        QFETCH(bool, utf8);
        const auto source = WithCorpus("utf8.mdb");
        QVERIFY(source);
        const QByteArray saved = OwnBackup(*source, "utf8.bak").mid(kMark.size());
        const auto target = Delivered("utf8-target.mdb");
        BackupContent content = ParseBackup(saved, "utf8.bak");
        QVERIFY(content.AsksReading());
        const qint64 beyondAscii = std::count_if(Corpus().begin(), Corpus().end(), [](const QByteArray &line) {
            return std::any_of(line.begin(), line.end(), [](char c) { return uchar(c) >= 0x80; });
        });
        // The corpus lines and the delivered German texts (salutations, states, ...).
        QVERIFY(content.TwoWayCount() > beyondAscii);
        QCOMPARE(content.ReadTwoWays().size(), size_t(BackupContent::kMostNamed));
        content.ChooseReading(utf8 ? BackupReading::Utf8 : BackupReading::Windows1252);
        ApplyBackup(*target, content);
        QCOMPARE(RestoredMessage(content), GetText(44));
        const QStringList restored = Values(*target);
        if (utf8) {
            CompareToCorpus(restored);
            QCOMPARE(backupfixture::DumpAll(*target), backupfixture::DumpAll(*source));
            return;
        }
        QCOMPARE(restored.size(), Corpus().size());
        for (int i = 0; i < restored.size(); ++i)
            QCOMPARE(restored[i], DecodeWindows1252(DecodeWindows1252(Corpus()[i]).toUtf8()));
    }
};

QTEST_GUILESS_MAIN(CorpusTest)
#include "test_corpus.moc"
