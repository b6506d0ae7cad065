// Options: defaults, the locale's language, what the store overrides, the
// export folder's trim, the language byte read as 0 or 1, the autostart entry.
#include "layvaultfixture.h"

#include <QFileInfo>

using namespace layvault;
using namespace layvault_test;

namespace {

// Reads an Exec= value back the way a desktop-entry launcher does: string
// escapes first, then the quoting of arguments, then "%%".
QStringList LaunchArguments(const QString &value)
{
    QString unescaped;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // First pass: "\s" becomes a space, "\n", "\t" and "\r" control characters, and any other
        // escaped character stands for itself, so "\\" gives "\".
        if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
            const QChar n = value[++i];
            unescaped += n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t')
                : n == QLatin1Char('s') ? QChar(' ') : n == QLatin1Char('r') ? QChar('\r') : n;
        } else {
            unescaped += value[i];
        }
    }
    QStringList args;
    QString current;
    bool inQuotes = false, any = false;
    for (qsizetype i = 0; i < unescaped.size(); ++i) {
        const QChar c = unescaped[i];
        if (inQuotes) {
            if (c == QLatin1Char('\\') && i + 1 < unescaped.size()) {
                // Inside double quotes a backslash takes the next character literally.
                current += unescaped[++i];
            } else if (c == QLatin1Char('"')) {
                inQuotes = false;
            } else {
                current += c;
            }
        } else if (c == QLatin1Char('"')) {
            // any marks that an argument has begun, so "" still yields an empty argument.
            inQuotes = any = true;
        } else if (c == QLatin1Char(' ')) {
            // An unquoted space ends the argument; runs of spaces give no empty arguments.
            if (any)
                args << current;
            current.clear();
            any = false;
        } else {
            // A reserved character outside quotes gives a one-item list no real program path
            // matches, so the round-trip comparison fails.
            if (QStringLiteral("\\$`'\"<>~|&;*?#()\t\n").contains(c))
                return {QStringLiteral("<reserved character outside quotes>")};
            current += c;
            any = true;
        }
    }
    if (any)
        args << current;
    for (QString &arg : args)
        arg.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return args;
}

} // namespace

class TestOptions : public QObject {
    Q_OBJECT
private slots:
    void init() { FreshStart(); }

    void defaultsAndLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("language");
        // Only German locales give language 0; all others, C included, give 1.
        QTest::newRow("German") << QStringLiteral("de_DE") << 0;
        QTest::newRow("Swiss German") << QStringLiteral("de_CH") << 0;
        QTest::newRow("English") << QStringLiteral("en_GB") << 1;
        QTest::newRow("French") << QStringLiteral("fr_FR") << 1;
        QTest::newRow("C") << QStringLiteral("C") << 1;
    }
    void defaultsAndLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, language);
        InitOptions(locale);
        const OptionValues &o = Options();
        QCOMPARE(o.RestoreAtStart, quint8(0));
        QCOMPARE(o.RestoreAtChange, quint8(0));
        QCOMPARE(o.RestoreAtResume, quint8(0));
        QCOMPARE(o.Autostart, quint8(0));
        QCOMPARE(o.QueryRestore, quint8(1));
        QCOMPARE(o.QuerySave, quint8(1));
        QCOMPARE(o.QueryGrid, quint8(0));
        QCOMPARE(o.SaveNotification, quint8(1));
        QCOMPARE(o.DirectUndo, quint8(1));
        QCOMPARE(int(o.Language), language);
        QVERIFY(o.ExportLocation.isEmpty());
    }

    void saveWritesTwelveValuesAndLoadReadsThem()
    {
        InitOptions(QStringLiteral("de_DE"));
        Options().QueryGrid = 1;
        Options().SaveNotification = 0;
        Options().ExportLocation = QStringLiteral("/home/jörg/Layouts");
        // This path is what the store keeps as ExeLocation.
        SetExecutablePath(QStringLiteral("/opt/Vorlanta/Tools/Layvault"));
        SaveOptions();
        RegStore store;
        // Twelve values directly under the root key.
        QCOMPARE(store.valueNames({}).size(), 12);
        RegValue exe;
        QVERIFY(store.readValue({}, QStringLiteral("ExeLocation"), exe));
        QCOMPARE(exe.text(), QStringLiteral("/opt/Vorlanta/Tools/Layvault"));
        // Loading with an English locale still yields the stored German 0.
        InitOptions(QStringLiteral("en_US"));  // the store overrides the locale
        QCOMPARE(Options().Language, quint8(0));
        QCOMPARE(Options().QueryGrid, quint8(1));
        QCOMPARE(Options().SaveNotification, quint8(0));
        QCOMPARE(Options().ExportLocation, QStringLiteral("/home/jörg/Layouts"));
        // Cleared so later tests don't see this path.
        SetExecutablePath(QString());
    }

    void storedValuesOfOddForm_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("lang");
        QTest::newRow("0") << QByteArray(1, '\0') << 0 << 0;
        QTest::newRow("1") << QByteArray(1, '\1') << 1 << 1;
        // Any nonzero first byte reads as 1.
        QTest::newRow("2") << QByteArray(1, '\2') << 1 << 1;
        QTest::newRow("255") << QByteArray(1, '\xff') << 1 << 1;
        // A longer value is read by its first byte only.
        QTest::newRow("longer value: first byte") << QByteArray("\0\1\1\1", 4) << 0 << 0;
        // An empty value leaves the default, here 1 from the English locale.
        QTest::newRow("empty value: default") << QByteArray() << 1 << 1;
    }
    void storedValuesOfOddForm()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, byte);
        QFETCH(int, lang);
        {
            // The store lives in its own scope and syncs there, before InitOptions reads it.
            RegStore store;
            store.setBinary({}, QStringLiteral("Language"), stored);
            QVERIFY(store.sync());
        }
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(int(Options().Language), byte);
        // Lang() follows the stored byte the same way.
        QCOMPARE(Lang(), lang);
    }

    void exportLocationTrim_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("loaded");
        // Trailing "\", "/", "|", "<", ">" and '"' are cut, but "C:\" and "/" keep theirs.
        QTest::newRow("drive root stays") << QStringLiteral("C:\\") << QStringLiteral("C:\\");
        QTest::newRow("two backslashes") << QStringLiteral("D:\\Export\\\\") << QStringLiteral("D:\\Export");
        QTest::newRow("slash") << QStringLiteral("/home/a/") << QStringLiteral("/home/a");
        QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("/");
        QTest::newRow("mixed tail") << QStringLiteral("/tmp/x|<>\"") << QStringLiteral("/tmp/x");
        // "ab/" keeps its slash.
        QTest::newRow("short") << QStringLiteral("ab/") << QStringLiteral("ab/");
        QTest::newRow("nothing to trim") << QStringLiteral("/srv/Layouts") << QStringLiteral("/srv/Layouts");
    }
    void exportLocationTrim()
    {
        QFETCH(QString, stored);
        QFETCH(QString, loaded);
        {
            RegStore store;
            store.setString({}, QStringLiteral("ExportLocation"), stored);
            QVERIFY(store.sync());
        }
        InitOptions(QStringLiteral("en_US"));
        QCOMPARE(Options().ExportLocation, loaded);
    }

    void missingStoreKeepsDefaults()
    {
        Options().QuerySave = 0;
        LoadOptions();
        // With nothing stored LoadOptions leaves the value in memory, here 0 and not the default
        // 1.
        QCOMPARE(Options().QuerySave, quint8(0));  // nothing stored: nothing changes
        // Loading does not create the root key.
        QVERIFY(!RegStore().keyExists({}));
    }

    void autostartExecQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringLiteral("/opt/v/Tools/Layvault") << QStringLiteral("/opt/v/Tools/Layvault");
        // A blank forces quotes; without reserved characters the path stays bare.
        QTest::newRow("blank") << QStringLiteral("/opt/my app/Layvault") << QStringLiteral("\"/opt/my app/Layvault\"");
        // Inside quotes a quote gets a backslash, and the string escaping of Exec values doubles
        // it: the file holds "/opt/a\\"b/Layvault", which LaunchArguments turns into \" and then
        // into ".
        QTest::newRow("quote") << QStringLiteral("/opt/a\"b/Layvault") << QStringLiteral("\"/opt/a\\\\\"b/Layvault\"");
        QTest::newRow("dollar") << QStringLiteral("/opt/$HOME/Layvault") << QStringLiteral("\"/opt/\\\\$HOME/Layvault\"");
        // An empty expectation checks only that the launcher reads the program back as one
        // argument.
        QTest::newRow("backtick") << QStringLiteral("/opt/`id`/Layvault") << QString();
        QTest::newRow("backslash") << QStringLiteral("/opt/a\\b/Layvault") << QStringLiteral("\"/opt/a\\\\\\\\b/Layvault\"");
        // "%" is doubled, with no quotes since nothing else needs them.
        QTest::newRow("percent") << QStringLiteral("/opt/100%/Layvault") << QStringLiteral("/opt/100%%/Layvault");
        QTest::newRow("percent and blank") << QStringLiteral("/opt/50 %f/Layvault") << QString();
        QTest::newRow("semicolon and umlaut") << QStringLiteral("/opt/Jörg;x/Layvault") << QString();
        QTest::newRow("single quote") << QStringLiteral("/opt/it's/Layvault") << QString();
    }
    void autostartExecQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        const QString value = DesktopExecValue(program);
        if (!exec.isEmpty())
            QCOMPARE(value, exec);
        // In every row the launcher must read back exactly the program path as a single argument.
        QCOMPARE(LaunchArguments(value), QStringList{program});
    }

    void autostartEntryFile()
    {
        SetExecutablePath(QStringLiteral("/opt/my app/Layvault"));
        QVERIFY(!IsAutostartEnabled());
        // No entry exists yet, so there is nothing to remove and false is returned.
        QVERIFY(!DisableAutostart());  // nothing to remove
        QVERIFY(EnableAutostart());
        QVERIFY(IsAutostartEnabled());
        // The entry lies in the autostart folder under XDG_CONFIG_HOME.
        QVERIFY(AutostartFilePath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/autostart/")));
        QFile file(AutostartFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString content = QString::fromUtf8(file.readAll());
        QVERIFY(content.startsWith(QStringLiteral("[Desktop Entry]\n")));
        // Exec holds the quoted form DesktopExecValue gives for a path with a blank.
        QVERIFY(content.contains(QStringLiteral("\nExec=\"/opt/my app/Layvault\"\n")));
        QVERIFY(content.contains(QStringLiteral("\nType=Application\n")));
        QVERIFY(DisableAutostart());
        QVERIFY(!IsAutostartEnabled());
        // Cleared so later tests don't see this path.
        SetExecutablePath(QString());
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestOptions>(argc, argv);
}

#include "test_options.moc"
