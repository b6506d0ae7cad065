// The tool's own registry: names of every kind round-trip through the INI
// file, values keep their bytes and type, keys exist without values.
#include "layvaultfixture.h"

using namespace layvault;
using namespace layvault_test;

// Each test writes through one RegStore, calls sync(), then builds a second RegStore on the same
// file, so the checks read what reached the file rather than what one instance holds in memory.
class TestRegStore : public QObject {
    Q_OBJECT
private slots:
    // Qt calls init() before every data row as well as every test function, so the exact subkey
    // lists compared below depend on the file holding only what the current row wrote.
    void init() { FreshStart(); }

    // The rows pick names that clash with the INI format or with key paths: both path separators,
    // '=', a section header, the '%' and '@ByteArray(' forms an INI writer may use for escaping,
    // non-ASCII text, blanks with comment characters, control characters and long names.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        // With QString() the key path is one empty component and the value name is empty too, so
        // an empty name has to stay distinct from having no name at all.
        QTest::newRow("empty") << QString();
        QTest::newRow("slash") << QStringLiteral("a/b");
        QTest::newRow("backslash") << QStringLiteral("a\\b");
        QTest::newRow("both separators") << QStringLiteral("/\\/");
        QTest::newRow("equals") << QStringLiteral("x=1");
        QTest::newRow("bracket") << QStringLiteral("[General]");
        QTest::newRow("percent and at") << QStringLiteral("%41@ByteArray(");
        QTest::newRow("umlauts") << QStringLiteral("Bücher Ärger ß");
        QTest::newRow("non-Latin") << QStringLiteral("日本語 🙂");
        QTest::newRow("blanks and semicolon") << QStringLiteral("  ; # ,\"x\"  ");
        QTest::newRow("control characters") << QStringLiteral("a\tb\nc\rd");
        QTest::newRow("231 characters") << QString(231, QLatin1Char('W'));
        QTest::newRow("long path") << QStringLiteral("/home/user/Desktop/") + QString(400, QLatin1Char('x'));
    }
    void namesRoundTrip()
    {
        QFETCH(QString, name);
        {
            RegStore store;
            // The same string is both the single key component and the value name, so each row
            // tests both kinds of name at once.
            store.setBinary({name}, name, QByteArray("\x01\x02\x03\x04", 4));
            QVERIFY(store.sync());
        }
        // The inner block has already destroyed the writer, so this instance can only see what
        // sync() put in the file.
        RegStore store;  // a fresh reader of the file
        // The root must list exactly one subkey: a name containing '/' or '\\' must not be split
        // into nested keys.
        QCOMPARE(store.subkeys({}), QStringList{name});
        QCOMPARE(store.valueNames({name}), QStringList{name});
        RegValue value;
        QVERIFY(store.readValue({name}, name, value));
        QCOMPARE(value.data, QByteArray("\x01\x02\x03\x04", 4));
        QString decoded;
        // EncodeName and DecodeName are also checked as a pair on their own, apart from the file.
        QVERIFY(RegStore::DecodeName(RegStore::EncodeName(name), decoded));
        QCOMPARE(decoded, name);
    }

    // Key names and value names are compared case-sensitively: "K" and "k" are separate keys, and
    // "Icon" and "icon" are separate values.
    void namesDifferInCase()
    {
        {
            RegStore store;
            store.setBinary({QStringLiteral("K")}, QStringLiteral("Icon"), QByteArray(4, 'a'));
            store.setBinary({QStringLiteral("K")}, QStringLiteral("icon"), QByteArray(4, 'b'));
            // This value goes into "k", not "K", so "K" ends up with exactly two values.
            store.setBinary({QStringLiteral("k")}, QStringLiteral("ICON"), QByteArray(4, 'c'));
            QVERIFY(store.sync());
        }
        RegStore store;
        QStringList names = store.valueNames({QStringLiteral("K")});
        // Sorted because the order of listing is not part of what is tested.
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("Icon"), QStringLiteral("icon")}));
        QStringList keys = store.subkeys({});
        keys.sort();
        QCOMPARE(keys, (QStringList{QStringLiteral("K"), QStringLiteral("k")}));
        RegValue value;
        QVERIFY(store.readValue({QStringLiteral("K")}, QStringLiteral("icon"), value));
        // The 'b' bytes show the write of "icon" did not replace the earlier "Icon".
        QCOMPARE(value.data, QByteArray(4, 'b'));
        // "k" holds only "ICON", so a lookup that ignored case would wrongly find a value here.
        QVERIFY(!store.hasValue({QStringLiteral("k")}, QStringLiteral("Icon")));
    }

    void valuesKeepBytesAndType_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("asString");
        QTest::newRow("zeros") << QByteArray(4, '\0') << false;
        QTest::newRow("high bytes") << QByteArray("\xff\xfe\x80\x00", 4) << false;
        // Every byte value from 0 to 255 appears once, so any byte the file format has to escape
        // is covered.
        QTest::newRow("every byte") << [] { QByteArray b; for (int i = 0; i < 256; ++i) b += char(i); return b; }() << false;
        QTest::newRow("one byte") << QByteArray(1, '\x07') << false;
        QTest::newRow("string with umlaut") << QStringLiteral("/home/jörg/Export").toUtf8() << true;
        // An empty string must still come back as an existing value of String type.
        QTest::newRow("empty string") << QByteArray() << true;
        QTest::newRow("string with commas") << QByteArray("a,b,\"c\"") << true;
    }
    void valuesKeepBytesAndType()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, asString);
        {
            RegStore store;
            // The string is built from the bytes as UTF-8, so the byte compare below requires
            // string data to be read back as UTF-8.
            if (asString)
                store.setString({}, QStringLiteral("v"), QString::fromUtf8(bytes));
            else
                store.setBinary({}, QStringLiteral("v"), bytes);
            QVERIFY(store.sync());
        }
        RegStore store;
        RegValue value;
        QVERIFY(store.readValue({}, QStringLiteral("v"), value));
        // The type must survive as well as the bytes, including for the "empty string" row, whose
        // data alone says nothing.
        QCOMPARE(value.type, asString ? RegType::String : RegType::Binary);
        QCOMPARE(value.data, bytes);
    }

    void keysExistWithoutValues()
    {
        RegStore store;
        QVERIFY(!store.keyExists({QStringLiteral("1024x768")}));
        // Two path components are created at once; the checks on the parent show that the
        // intermediate key is created too.
        store.createKey({QStringLiteral("1024x768"), QStringLiteral("20121224183000S")});
        QVERIFY(store.sync());
        RegStore reader;
        QVERIFY(reader.keyExists({}));
        QVERIFY(reader.keyExists({QStringLiteral("1024x768")}));
        QCOMPARE(reader.subkeys({QStringLiteral("1024x768")}), QStringList{QStringLiteral("20121224183000S")});
        // The parent has a subkey but no values of its own.
        QVERIFY(reader.valueNames({QStringLiteral("1024x768")}).isEmpty());
    }

    void deletesValuesButKeepsSubkeys()
    {
        RegStore store;
        const RegKey layout{QStringLiteral("800x600")};
        store.setBinary(layout, QStringLiteral("a"), QByteArray(4, '1'));
        store.setBinary(layout, QStringLiteral("b"), QByteArray(4, '2'));
        store.setBinary(layout + QStringList{QStringLiteral("20121224183000S")}, QStringLiteral("a"), QByteArray(4, '0'));
        // This removes "a" and "b" from layout only; the subkey and its own value "a" stay.
        store.deleteAllValues(layout);
        QVERIFY(store.sync());
        RegStore reader;
        // The key stays in existence even after its last value is gone.
        QVERIFY(reader.keyExists(layout));
        QVERIFY(reader.valueNames(layout).isEmpty());
        QCOMPARE(reader.valueNames(layout + QStringList{QStringLiteral("20121224183000S")}), QStringList{QStringLiteral("a")});
        // deleteValue reports false when the name is not present.
        QVERIFY(!reader.deleteValue(layout, QStringLiteral("missing")));
        // deleteKey removes the key even though it still has a subkey holding a value.
        reader.deleteKey(layout);
        QVERIFY(reader.sync());
        QVERIFY(!RegStore().keyExists(layout));
    }

    void filePathIsUnderTheConfigurationFolder()
    {
        QVERIFY(RegStore::FilePath().startsWith(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))));
        QVERIFY(RegStore::FilePath().endsWith(QStringLiteral("/KWendrin/Layvault.ini")));
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestRegStore>(argc, argv);
}

#include "test_regstore.moc"
