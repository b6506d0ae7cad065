// The exchange file: its integers and sections, the writer, and the reader's
// results over good and bad files (a bad file changes nothing).
#include "layvaultfixture.h"

#include "tools/iconlayout/exchange.h"

#include "vlt_version.h"

using namespace layvault;
using namespace layvault_test;

namespace {

// Each row reads "name x y" and is split at its last two blanks, so a name may hold blanks of its
// own. "Recycle Bin 10 20" stores x 10 and y 20 under "Recycle Bin", "Zwei  Blanks  -1 -2" keeps
// the name with its trailing blank, and " 9 10" stores an empty name.
void Store(const RegKey &key, const QStringList &rows)
{
    RegStore store;
    store.createKey(key);
    for (const QString &row : rows) {
        const qsizetype a = row.lastIndexOf(QLatin1Char(' '));
        const qsizetype b = row.lastIndexOf(QLatin1Char(' '), a - 1);
        store.setBinary(key, row.left(b), PositionBytes(PackPosition(row.mid(b + 1, a - b - 1).toInt(), row.mid(a + 1).toInt())));
    }
    // The store must be written out, or the export and import under test would not see these rows.
    QVERIFY(store.sync());
}

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Succeeds only if every byte was written.
bool Write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestExchange : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_dir lives as long as the test object, so every test function uses this one path and
    // overwrites what an earlier one left.
    QString file() const { return m_dir.filePath(QStringLiteral("layouts.lyv")); }

private slots:
    void init()
    {
        FreshStart();
        // By default every test exports options, and exportWritesTheFile sets this flag per row.
        ExportOptions() = true;
    }

    void integers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        // The rows show the rules. Leading blanks and a sign are allowed, and "$", "x" or "0X"
        // starts hex. A decimal must fit a signed 32-bit int and a hex value at most 8 digits.
        // Trailing blanks, a sign before hex, and a prefix or sign with no digits all fail.
        QTest::newRow("decimal") << QStringLiteral("1310730") << true << qint64(1310730);
        QTest::newRow("leading blanks") << QStringLiteral("  -5") << true << qint64(-5);
        QTest::newRow("plus") << QStringLiteral("+7") << true << qint64(7);
        QTest::newRow("dollar") << QStringLiteral("$FF") << true << qint64(255);
        QTest::newRow("x") << QStringLiteral("xff") << true << qint64(255);
        QTest::newRow("0X") << QStringLiteral("0XFFFFFFFF") << true << qint64(0xFFFFFFFF);
        QTest::newRow("int max") << QStringLiteral("2147483647") << true << qint64(2147483647);
        QTest::newRow("int min") << QStringLiteral("-2147483648") << true << qint64(-2147483648LL);
        QTest::newRow("over int") << QStringLiteral("2147483648") << false << qint64(0);
        QTest::newRow("hex too long") << QStringLiteral("$100000000") << false << qint64(0);
        QTest::newRow("trailing blank") << QStringLiteral("5 ") << false << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0);
        QTest::newRow("blanks") << QStringLiteral("   ") << false << qint64(0);
        QTest::newRow("sign only") << QStringLiteral("-") << false << qint64(0);
        QTest::newRow("signed hex") << QStringLiteral("-$5") << false << qint64(0);
        QTest::newRow("hex without digits") << QStringLiteral("0x") << false << qint64(0);
        QTest::newRow("letters") << QStringLiteral("abc") << false << qint64(0);
    }
    void integers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        qint64 read = 0;
        QCOMPARE(ParseLyvInteger(text, read), ok);
        // The value is checked only on success, because failing rows say nothing about what is
        // left in read.
        if (ok)
            QCOMPARE(read, value);
    }

    void resolutionNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        // Only digits, a lower-case x, then digits make a resolution name, so "Opt" and anything
        // with other characters are rejected.
        QTest::newRow("1024x768") << QStringLiteral("1024x768") << true;
        QTest::newRow("800x600") << QStringLiteral("800x600") << true;
        QTest::newRow("upper X") << QStringLiteral("1024X768") << false;
        QTest::newRow("no width") << QStringLiteral("x768") << false;
        QTest::newRow("no height") << QStringLiteral("1024x") << false;
        QTest::newRow("Opt") << QStringLiteral("Opt") << false;
        QTest::newRow("star") << QStringLiteral("1024*768") << false;
        QTest::newRow("path") << QStringLiteral("../1x1") << false;
    }
    void resolutionNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(IsResolutionName(name), ok);
    }

    void defaultFileNames()
    {
        SetClock([] { return QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0)); });
        QTemporaryDir dir;
        // The proposed name is "Layvault_" plus the clock's year, month and day plus ".lyv".
        QCOMPARE(DefaultExportFileName(dir.path()), QStringLiteral("Layvault_20240305.lyv"));
        QVERIFY(Write(dir.filePath(QStringLiteral("Layvault_20240305.lyv")), "x"));
        // When that name is taken, "[n]" is added, counting from 1.
        QCOMPARE(DefaultExportFileName(dir.path()), QStringLiteral("Layvault_20240305[1].lyv"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Layvault_20240305[1].lyv")));  // a folder counts too
        QCOMPARE(DefaultExportFileName(dir.path()), QStringLiteral("Layvault_20240305[2].lyv"));
        // After this loop "[2]" to "[50]" all exist, and the search ends at "[50]", which is
        // returned even though it exists.
        for (int n = 2; n <= 50; ++n)
            QVERIFY(Write(dir.filePath(QStringLiteral("Layvault_20240305[%1].lyv").arg(n)), "x"));
        QCOMPARE(DefaultExportFileName(dir.path()), QStringLiteral("Layvault_20240305[50].lyv"));
    }

    void exportWritesTheFile_data()
    {
        QTest::addColumn<bool>("withOptions");
        QTest::newRow("with options") << true;
        QTest::newRow("layouts only") << false;
    }
    void exportWritesTheFile()
    {
        QFETCH(bool, withOptions);
        ExportOptions() = withOptions;
        // QueryGrid 1 must show up as "[Opt]QueryGrid 1" in the expected option lines.
        Options().QueryGrid = 1;
        Options().ExportLocation = QStringLiteral("/home/jörg");
        Store({QStringLiteral("1024x768")}, {QStringLiteral("Recycle Bin 10 20"), QStringLiteral("Jörg's Dokumente -1 -32768")});
        // This is a backup key (stamp plus S) under the same resolution. The expected lines hold
        // only the two main rows, so backups are not exported.
        Store({QStringLiteral("1024x768"), QStringLiteral("20121224183000S")}, {QStringLiteral("old 1 1")});
        QCOMPARE(ExportLayoutsToFile(file()), 0);
        const QByteArray bytes = ReadAll(file());
        // The file is written as UTF-8 without a byte order mark.
        QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
        QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
        // Splitting on CR LF leaves an empty last piece only if the text ends with CR LF.
        QCOMPARE(lines.takeLast(), QString());  // every line ends with CR LF
        QCOMPARE(lines.takeFirst(), QStringLiteral("Layvault Version " VLT_VERSION_TEXT));
        QStringList expected;
        if (withOptions)
            expected = QStringList{"[Opt]RestoreAtStart 0", "[Opt]RestoreAtChange 0", "[Opt]RestoreAtResume 0", "[Opt]Autostart 0",
                                   "[Opt]QueryRestore 1", "[Opt]QuerySave 1", "[Opt]QueryGrid 1", "[Opt]SaveNotification 1",
                                   "[Opt]DirectUndo 1", "[Opt]Language 1", QStringLiteral("[Opt]ExportLocation /home/jörg")};
        // The option lines come right after the header, in this fixed order, and only when options
        // are exported.
        QCOMPARE(lines.mid(0, expected.size()), expected);
        // Each layout line is the resolution in brackets, one packed number, a blank and the name.
        // The packed number is y times 65536 plus x, so 10 and 20 give 20 * 65536 + 10 = 1310730.
        QStringList layout = lines.mid(expected.size());
        // The order of the layout lines is not fixed, so they are sorted first.
        layout.sort();
        // y -32768 has the top bit of its 16 bits set: a number above 2^31.
        QCOMPARE(layout, (QStringList{QStringLiteral("[1024x768]1310730 Recycle Bin"),
                                      QStringLiteral("[1024x768]2147549183 Jörg's Dokumente")}));
    }

    void exportWithoutLayouts()
    {
        QCOMPARE(ExportLayoutsToFile(file()), 0);
        // 12 line ends: the header and the 11 option lines, with no layout lines.
        QCOMPARE(QString::fromUtf8(ReadAll(file())).count(QStringLiteral("\r\n")), 12);
        // A path inside a folder that doesn't exist makes the export return 9.
        QCOMPARE(ExportLayoutsToFile(m_dir.filePath(QStringLiteral("no/such/folder/x.lyv"))), 9);
    }

    // Export, wipe, import: the same store, names of every kind included.
    void roundTrip()
    {
        // The names hold path signs, brackets, "=", a backslash, ";", an empty name, double blanks
        // and 231 characters. The positions reach the 16-bit limits 32767 and -32768.
        const QStringList rows{QStringLiteral("/home/jörg/Schreibtisch/Übersicht [alt].txt 5 6"),
                               QStringLiteral("a=b\\c/d;e 7 8"), QStringLiteral(" 9 10"),
                               QStringLiteral("Zwei  Blanks  -1 -2"), QString(231, QLatin1Char('W')) + QStringLiteral(" 3 4"),
                               QStringLiteral("trash:/// 32767 -32768")};
        Store({QStringLiteral("1920x1080")}, rows);
        Store({QStringLiteral("800x600")}, {QStringLiteral("x 1 1")});
        Options().Language = 0;
        Options().DirectUndo = 0;
        Options().ExportLocation = QStringLiteral("/srv/Lay outs");
        QCOMPARE(ExportLayoutsToFile(file()), 0);
        // The rows are read back from the store before the wipe, because the import must reproduce
        // exactly this list.
        const QStringList before = StoredLayout({QStringLiteral("1920x1080")});

        FreshStart();  // empty store, default options
        QCOMPARE(ImportLayoutsFromFile(file()), 0);
        QCOMPARE(StoredLayout({QStringLiteral("1920x1080")}), before);
        QCOMPARE(StoredLayout({QStringLiteral("800x600")}), QStringList{QStringLiteral("x 1 1")});
        QCOMPARE(Options().Language, quint8(0));
        QCOMPARE(Options().DirectUndo, quint8(0));
        QCOMPARE(Options().ExportLocation, QStringLiteral("/srv/Lay outs"));
        InitOptions(QStringLiteral("en_US"));  // and they were stored
        QCOMPARE(Options().Language, quint8(0));
        QCOMPARE(Options().DirectUndo, quint8(0));
    }

    void importAddsToTheStore()
    {
        Store({QStringLiteral("1024x768")}, {QStringLiteral("keep 1 1"), QStringLiteral("replace 2 2")});
        Store({QStringLiteral("640x480")}, {QStringLiteral("other 3 3")});
        // The header line only has to start with "Layvault". 327685 is 5 * 65536 + 5 and $50005 is
        // the same value in hex, so both names end up at 5 5.
        QVERIFY(Write(file(), "Layvault\r\n[1024x768]327685 replace\r\n[1024x768]$50005 new\r\n"));
        QCOMPARE(ImportLayoutsFromFile(file()), 0);
        // An import merges: a name already stored is overwritten, a new name is added, and other
        // names stay. The 640x480 layout is not touched at all.
        QCOMPARE(StoredLayout({QStringLiteral("1024x768")}),
                 (QStringList{QStringLiteral("keep 1 1"), QStringLiteral("new 5 5"), QStringLiteral("replace 5 5")}));
        QCOMPARE(StoredLayout({QStringLiteral("640x480")}), QStringList{QStringLiteral("other 3 3")});
    }

    void importResults_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("stored");  // the 1024x768 layout after the import

        const QStringList untouched{QStringLiteral("keep 1 1")};
        const QByteArray head = "Layvault Version 7.2.3\r\n";
        // The codes in these rows: 1 for a missing or wrong header (it is case-sensitive), 2 for a
        // file cut inside a section name, 3 for one cut after it, 4 for a bad number, 5 for a line
        // without a bracket, 6 for an unknown section, and 9 for a line that is too long.
        QTest::newRow("empty file") << QByteArray() << 1 << untouched;
        QTest::newRow("cut in the header") << QByteArray("Layv") << 1 << untouched;
        QTest::newRow("lower-case header") << QByteArray("layvault Version 7.2.3\r\n[1024x768]1 a\r\n") << 1 << untouched;
        QTest::newRow("other header text") << QByteArray("LayvaultXYZ\n[1024x768]65537 a\n") << 0
                                           << QStringList{QStringLiteral("a 1 1"), QStringLiteral("keep 1 1")};
        QTest::newRow("cut in a section") << head + "[1024x768]65537 a\r\n[1024x7" << 2 << untouched;
        QTest::newRow("cut after the section") << head + "[1024x768]65537 a\r\n[1024x768]13107" << 3 << untouched;
        QTest::newRow("bad number") << head + "[1024x768]65537 a\r\n[1024x768]abc Recycle Bin\r\n" << 4 << untouched;
        QTest::newRow("bad option number") << head + "[Opt]QueryGrid one\r\n" << 4 << untouched;
        // An option with an unknown name still has its number checked, so a bad number fails with
        // 4, while row "unknown option" with a valid number is skipped.
        QTest::newRow("unknown option number still checked") << head + "[Opt]Foo x\r\n" << 4 << untouched;
        QTest::newRow("line without bracket") << head + "[1024x768]65537 a\r\nhello\r\n" << 5 << untouched;
        QTest::newRow("unknown section") << head + "[1024*768]1 a\r\n" << 6 << untouched;
        QTest::newRow("unknown option") << head + "[Opt]Foo 1\r\n" << 0 << untouched;
        // The name is everything after the first blank, so "1310730 " stores an empty name at 10
        // 20.
        QTest::newRow("empty name") << head + "[1024x768]1310730 \r\n" << 0
                                    << QStringList{QStringLiteral(" 10 20"), QStringLiteral("keep 1 1")};
        QTest::newRow("comments, empty lines, LF only") << QByteArray("Layvault\n\n# note\n[1024x768]65537 a\n") << 0
                                                        << QStringList{QStringLiteral("a 1 1"), QStringLiteral("keep 1 1")};
        // A CR not followed by LF is dropped, so "655\r37" reads as 65537.
        QTest::newRow("lone CR dropped") << head + "[1024x768]655\r37 a\r\n" << 0
                                         << QStringList{QStringLiteral("a 1 1"), QStringLiteral("keep 1 1")};
        // Ctrl-Z ends reading, so the bad line after it is never parsed.
        QTest::newRow("Ctrl-Z ends the file") << head + "[1024x768]65537 a\r\n\x1a[1024x768]bad\r\n" << 0
                                              << QStringList{QStringLiteral("a 1 1"), QStringLiteral("keep 1 1")};
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF") + head + "[1024x768]65537 \xC3\x9C" "ber\r\n" << 0
                             << QStringList{QStringLiteral("keep 1 1"), QStringLiteral("Über 1 1")};
        // Bytes that are not valid UTF-8 are read as Windows-1252.
        QTest::newRow("Windows-1252") << head + "[1024x768]65537 J\xF6rg\x80\r\n" << 0
                                      << QStringList{QStringLiteral("Jörg€ 1 1"), QStringLiteral("keep 1 1")};
        QTest::newRow("UTF-8 without BOM") << head + "[1024x768]65537 J\xC3\xB6rg\r\n" << 0
                                           << QStringList{QStringLiteral("Jörg 1 1"), QStringLiteral("keep 1 1")};
        // 4294967295 is accepted and unpacks to -1 -1, but one more (2^32) fails with 4.
        QTest::newRow("decimal above int") << head + "[1024x768]4294967295 a\r\n" << 0
                                           << QStringList{QStringLiteral("a -1 -1"), QStringLiteral("keep 1 1")};
        QTest::newRow("decimal above 32 bits") << head + "[1024x768]4294967296 a\r\n" << 4 << untouched;
        QTest::newRow("huge line") << head + "[1024x768]65537 " + QByteArray(100000, 'n') + "\r\n" << 9 << untouched;
    }
    void importResults()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, result);
        QFETCH(QStringList, stored);
        // The layout and options are written first, so storeBefore is the exact store file that a
        // failed import must leave in place.
        Store({QStringLiteral("1024x768")}, {QStringLiteral("keep 1 1")});
        SaveOptions();
        const QByteArray storeBefore = ReadAll(RegStore::FilePath());
        // QueryGrid is changed in memory only. A successful import of the appended "[Opt]QueryGrid
        // 1" sets it to 1, and a failed one must leave it at 0.
        Options().QueryGrid = 0;
        QVERIFY(Write(file(), content + (content.contains("[Opt]") ? QByteArray() : QByteArray("[Opt]QueryGrid 1\r\n"))));
        // Content that must end as given (cut rows, rows with Ctrl-Z, or no final line end) is
        // written again without the extra option line.
        if (content.contains("\x1a") || content.endsWith("7") || !content.endsWith('\n'))
            QVERIFY(Write(file(), content));  // the file ends as written
        QCOMPARE(ImportLayoutsFromFile(file()), result);
        QCOMPARE(StoredLayout({QStringLiteral("1024x768")}), stored);
        if (result != 0) {
            // A failed import leaves the store file byte for byte as it was, so nothing is
            // imported before the whole file has been read.
            QCOMPARE(ReadAll(RegStore::FilePath()), storeBefore);  // nothing changed
            QCOMPARE(Options().QueryGrid, quint8(0));
        }
    }

    void importedLanguageIsClamped()
    {
        QVERIFY(Write(file(), "Layvault\r\n[Opt]Language 7\r\n"));
        QCOMPARE(ImportLayoutsFromFile(file()), 0);
        // 7 is clamped to 1.
        QCOMPARE(Options().Language, quint8(1));
        QVERIFY(Write(file(), "Layvault\r\n[Opt]Language 256\r\n"));  // lowest 8 bits: 0
        QCOMPARE(ImportLayoutsFromFile(file()), 0);
        // 256 ends as 0, not 1, so the value is cut to its low byte before any clamp.
        QCOMPARE(Options().Language, quint8(0));
    }

    void importOfMissingOrFolder()
    {
        // A missing file and a folder both give 9, like a failed export.
        QCOMPARE(ImportLayoutsFromFile(m_dir.filePath(QStringLiteral("missing.lyv"))), 9);
        QCOMPARE(ImportLayoutsFromFile(m_dir.path()), 9);
    }

    void layoutKeys()
    {
        Store({QStringLiteral("1024x768"), QStringLiteral("20121224183000S")}, {});
        QVERIFY(LayoutKeyExists(QStringLiteral("1024x768")));
        // A backslash joins the resolution and a backup key. The same stamp with another letter
        // does not exist.
        QVERIFY(LayoutKeyExists(QStringLiteral("1024x768\\20121224183000S")));
        QVERIFY(!LayoutKeyExists(QStringLiteral("1024x768\\20121224183000R")));
        QVERIFY(!LayoutKeyExists(QStringLiteral("800x600")));
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestExchange>(argc, argv);
}

#include "test_exchange.moc"
