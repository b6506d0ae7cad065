// Property bags and the design data that carries them.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/component/designdata.h"
#include "platform/component/propertybag.h"
#include "platform/component/registry.h"

using vlt::DesignControl;
using vlt::DesignData;
using vlt::FontDesc;
using vlt::PropertyBag;
using vlt::PropertyValue;
using vlt::Variant;

// Registers PropertyValue with Qt's meta-type system, so it can serve as a QTest data column and
// be read back with QFETCH in the data-driven tests below.
Q_DECLARE_METATYPE(vlt::PropertyValue)

namespace {

// Serves as the non-default font throughout: the tests compare it against a default FontDesc, and
// a default-constructed one must differ from it.
FontDesc marlett()
{
    FontDesc f;
    f.Name = QStringLiteral("Marlett");
    f.Size = 9.75;
    f.Weight = 700;
    f.Charset = 2;
    return f;
}

// A bag with a value of every kind, texts that need escaping included.
PropertyBag everyKind()
{
    // Each key below is written with no default, so every value is stored, whatever it is.
    PropertyBag bag;
    // Holds quotes, an ampersand, non-ASCII letters, a backslash, an apostrophe and a line break,
    // so the JSON writer and reader must escape and unescape all of them.
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Say \"hi\" & grüß \\ 'x'\n"));
    // The empty Variant and Variant::null() are stored under separate keys; the round trip checks
    // that they keep distinct types.
    bag.WriteProperty(QStringLiteral("Empty"), Variant());
    bag.WriteProperty(QStringLiteral("Nothing"), Variant::null());
    // 9007199254740993 is 2^53 + 1, the first integer a double cannot hold exactly, so it only
    // survives JSON if it is kept as an integer.
    bag.WriteProperty(QStringLiteral("Count"), qint64(9007199254740993LL));
    // -2147483633 has the same 32 bits as 0x8000000F (2147483663 - 4294967296), so a colour read
    // of it matches the system-colour rows below.
    bag.WriteProperty(QStringLiteral("Negative"), -2147483633);
    // 0.1 has no exact binary form, so its text must read back as the same double.
    bag.WriteProperty(QStringLiteral("Ratio"), 0.1);
    bag.WriteProperty(QStringLiteral("Flag"), false);
    bag.WriteProperty(QStringLiteral("When"), Variant::fromDate(45000.75));
    // Written because 0x8000000F differs from the default 0.
    bag.WriteColor(QStringLiteral("BackColor"), 0x8000000F, 0);
    bag.WriteFont(QStringLiteral("Font"), marlett(), FontDesc());
    // A relative path under the program folder, stored as given rather than resolved.
    bag.WritePicture(QStringLiteral("Picture"), QStringLiteral("Pictures/open.png"));
    return bag;
}

DesignData oneControl(const PropertyBag &bag)
{
    DesignControl c;
    c.Name = QStringLiteral("btn_Test");
    // A two-part ProgID, which passes IsProgID (see progIds below); FromJson refuses a ProgID that
    // fails it.
    c.ProgID = QStringLiteral("vltTest.TestControl");
    c.Extender.WriteProperty(QStringLiteral("Left"), 4);
    // The whole bag is copied into the control, so later uses of everyKind() compare against an
    // equal but separate bag.
    c.Properties = bag;
    DesignData d;
    d.SetControl(c);
    return d;
}

} // namespace

class TestBags : public QObject
{
    Q_OBJECT
private slots:
    void missingKeyGivesDefault()
    {
        PropertyBag bag;
        // With no key stored, the default itself comes back, here as text.
        QCOMPARE(bag.ReadProperty(QStringLiteral("Caption"), QStringLiteral("kv_Command")).rawText(),
                 QStringLiteral("kv_Command"));
        QCOMPARE(bag.ReadColor(QStringLiteral("CornerColor"), 0x8000000F), 0x8000000Fu);
        // A font default comes back member for member.
        QCOMPARE(bag.ReadFont(QStringLiteral("Font"), marlett()), marlett());
        // ReadPicture takes no default and gives an empty string for a missing key.
        QCOMPARE(bag.ReadPicture(QStringLiteral("Picture")), QString());
        // kv_Button reads one key with two defaults: each read gets its own.
        QCOMPARE(bag.ReadColor(QStringLiteral("BorderColor"), 0x80000001), 0x80000001u);
        // The second read sees no trace of the first, because reads never store their default.
        QCOMPARE(bag.ReadColor(QStringLiteral("BorderColor"), 0), 0u);
    }

    void readsAcrossKinds_data()
    {
        // Each row stores one typed value under "Key" and states how it reads as colour, as a
        // plain value and as a font. The defaults are 7 for colour and -1 for a plain value, so
        // those numbers in a row mean "read refused".
        QTest::addColumn<PropertyValue>("stored");
        QTest::addColumn<quint32>("asColor");
        QTest::addColumn<qint64>("asInteger");
        QTest::addColumn<bool>("isFontDefault");
        QTest::newRow("colour") << PropertyValue::Color(0x00A2CADD) << quint32(0x00A2CADD) << qint64(0x00A2CADD) << true;
        // A plain integer is accepted by ReadColor.
        QTest::newRow("integer as colour") << PropertyValue(Variant(255)) << quint32(255) << qint64(255) << true;
        // The negative long comes back from ReadColor as the unsigned system colour with the same
        // bits, but it stays negative when read as a plain value.
        QTest::newRow("negative long system colour") << PropertyValue(Variant(-2147483633)) << quint32(0x8000000F)
                                                     << qint64(-2147483633) << true;
        // Text is not parsed as a colour, so the default 7 comes back; ReadProperty returns it as
        // text and takes the else branch below.
        QTest::newRow("text is no colour") << PropertyValue(Variant("red")) << quint32(7) << qint64(-1) << true;
        // Only this row makes ReadFont return something other than its default; the font is not
        // readable as a colour or as a plain value.
        QTest::newRow("font is no value") << PropertyValue::Font(marlett()) << quint32(7) << qint64(-1) << false;
        QTest::newRow("picture is no colour") << PropertyValue::Picture(QStringLiteral("a.png")) << quint32(7)
                                              << qint64(-1) << true;
    }
    void readsAcrossKinds()
    {
        QFETCH(PropertyValue, stored);
        QFETCH(quint32, asColor);
        QFETCH(qint64, asInteger);
        QFETCH(bool, isFontDefault);
        PropertyBag bag;
        // Set stores a PropertyValue of any kind directly, bypassing the typed Write methods and
        // their default check.
        bag.Set(QStringLiteral("Key"), stored);
        QCOMPARE(bag.ReadColor(QStringLiteral("Key"), 7), asColor);
        const Variant v = bag.ReadProperty(QStringLiteral("Key"), -1);
        // An integer result is either the stored number or the -1 default; any other result has to
        // be text.
        if (v.type() == Variant::Type::Integer)
            QCOMPARE(v.rawInteger(), asInteger);
        else
            QVERIFY(v.isText());
        QCOMPARE(bag.ReadFont(QStringLiteral("Key"), FontDesc()) == FontDesc(), isFontDefault);
    }

    void writeLeavesOutDefault_data()
    {
        // Each row gives a value and a default of one kind; "written" says whether the key ends up
        // in the bag.
        QTest::addColumn<PropertyValue>("value");
        QTest::addColumn<PropertyValue>("def");
        QTest::addColumn<bool>("written");
        QTest::newRow("same text") << PropertyValue(Variant("kv_Command")) << PropertyValue(Variant("kv_Command")) << false;
        // Text comparison against the default is case-sensitive, so a case change is still
        // written.
        QTest::newRow("text differing in case") << PropertyValue(Variant("KV_command")) << PropertyValue(Variant("kv_Command"))
                                                << true;
        // A number equal to the default is left out even when the integer and double types differ.
        QTest::newRow("integer equal to double") << PropertyValue(Variant(16)) << PropertyValue(Variant(16.0)) << false;
        QTest::newRow("other integer") << PropertyValue(Variant(17)) << PropertyValue(Variant(16)) << true;
        QTest::newRow("true and true") << PropertyValue(Variant(true)) << PropertyValue(Variant(true)) << false;
        // True and -1 count as different here, so the integer is written.
        QTest::newRow("boolean is not the number") << PropertyValue(Variant(-1)) << PropertyValue(Variant(true)) << true;
        // Empty text is not the empty Variant, so it is kept.
        QTest::newRow("empty text against empty") << PropertyValue(Variant("")) << PropertyValue(Variant()) << true;
        QTest::newRow("same colour") << PropertyValue::Color(0x8000000F) << PropertyValue::Color(0x8000000F) << false;
        QTest::newRow("black against button face") << PropertyValue::Color(0) << PropertyValue::Color(0x8000000F) << true;
        QTest::newRow("same font") << PropertyValue::Font(marlett()) << PropertyValue::Font(marlett()) << false;
        QTest::newRow("font of another size") << PropertyValue::Font(FontDesc()) << PropertyValue::Font(marlett()) << true;
        // WritePicture has no default parameter, yet an empty picture is left out; a non-empty one
        // is always written.
        QTest::newRow("no picture") << PropertyValue::Picture(QString()) << PropertyValue::Picture(QString()) << false;
        QTest::newRow("a picture") << PropertyValue::Picture(QStringLiteral("a.png")) << PropertyValue::Picture(QString())
                                   << true;
    }
    void writeLeavesOutDefault()
    {
        QFETCH(PropertyValue, value);
        QFETCH(PropertyValue, def);
        QFETCH(bool, written);
        PropertyBag bag;
        const QString key = QStringLiteral("Key");
        // Dispatches on the value's kind to the matching typed write, so every row goes through
        // the same path that controls use.
        switch (value.kind()) {
        case PropertyValue::Kind::Value:
            bag.WriteProperty(key, value.value(), def.value());
            break;
        case PropertyValue::Kind::Color:
            bag.WriteColor(key, value.color(), def.color());
            break;
        case PropertyValue::Kind::Font:
            bag.WriteFont(key, value.font(), def.font());
            break;
        case PropertyValue::Kind::Picture:
            bag.WritePicture(key, value.picture());
            break;
        }
        // The stored value must equal the written one in kind and content, not just be present.
        QCOMPARE(bag.Contains(key), written);
        if (written)
            QCOMPARE(*bag.Find(key), value);
    }

    void writingAgainReplaces()
    {
        // kv_Button writes "BorderColor" twice: the shape's colour, then the property.
        PropertyBag bag;
        // Stored, since 0 differs from the default 0x80000001.
        bag.WriteColor(QStringLiteral("BorderColor"), 0, 0x80000001);
        // Value equals default; the read below still finds 0 and not the read default, so this
        // write does not drop the entry already stored.
        bag.WriteColor(QStringLiteral("BorderColor"), 0, 0);
        QCOMPARE(bag.ReadColor(QStringLiteral("BorderColor"), 0x80000001), 0u);
        // Keys match without regard to case: this replaces the same entry, and Count stays 1.
        bag.WriteColor(QStringLiteral("BORDERCOLOR"), 5, 0);
        QCOMPARE(bag.Count(), 1);
        QCOMPARE(bag.ReadColor(QStringLiteral("bordercolor"), 0), 5u);
        // Without a default a value is always stored.
        bag.WriteProperty(QStringLiteral("Text"), Variant(""));
        // Contains also ignores case.
        QVERIFY(bag.Contains(QStringLiteral("text")));
    }

    void keysKeepTheirOrder()
    {
        PropertyBag bag;
        // Four keys are written in this order; Keys() must report insertion order, not sorted
        // order.
        for (const char *k : {"Font", "Picture", "BackColor", "Caption"})
            bag.WriteProperty(QString::fromLatin1(k), 1);
        // Rewriting a key in different case keeps its place but takes the new spelling, as the
        // expected list shows.
        bag.WriteProperty(QStringLiteral("picture"), 2);
        // Remove matches case-insensitively and closes the gap.
        bag.Remove(QStringLiteral("BACKCOLOR"));
        QCOMPARE(bag.Keys(), (QStringList{"Font", "picture", "Caption"}));
    }

    void fontDescriptorAndQFont()
    {
        const FontDesc f = marlett();
        // The fixture font maps name, point size and weight straight onto QFont.
        const QFont q = f.ToQFont();
        QCOMPARE(q.family(), QStringLiteral("Marlett"));
        QCOMPARE(q.pointSizeF(), 9.75);
        QCOMPARE(q.weight(), 700);
        FontDesc back = FontDesc::FromQFont(q);
        back.Charset = 2;   // QFont has no character set
        QCOMPARE(back, f);

        // Font size set in pixels instead of points.
        QFont pixels(QStringLiteral("DejaVu Sans"));
        pixels.setPixelSize(11);
        // 8.25 equals 11 × 72 / 96, the point size of 11 pixels at 96 pixels per inch.
        QCOMPARE(FontDesc::FromQFont(pixels).Size, 8.25);
    }

    void designDataRoundTrip()
    {
        // Serialises one control with every value kind to JSON and parses it into a fresh
        // DesignData.
        const DesignData d = oneControl(everyKind());
        DesignData back;
        QString error;
        QVERIFY2(back.FromJson(d.ToJson(), &error), qPrintable(error));
        QCOMPARE(back.Controls().size(), 1);
        // Control lookup by name ignores case.
        const DesignControl *c = back.Control(QStringLiteral("BTN_TEST"));
        QVERIFY(c);
        QCOMPARE(c->ProgID, QStringLiteral("vltTest.TestControl"));
        QCOMPARE(c->Extender.ReadProperty(QStringLiteral("Left")).rawInteger(), 4);
        QCOMPARE(c->Properties, everyKind());
        // Bag equality alone does not show it, so each value's Variant type is checked too; this
        // is what keeps Empty apart from Null and the 2^53 + 1 integer apart from a double.
        for (const QString &key : everyKind().Keys())
            QCOMPARE(c->Properties.Find(key)->value().type(), everyKind().Find(key)->value().type());
    }

    void designDataTypedForms_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<PropertyValue>("expected");
        // Colours are accepted in three spellings: VB-style hex with &H and a trailing &, 0x hex,
        // and a plain number.
        QTest::newRow("colour VB style") << QByteArray(R"({"color": "&H8000000F&"})") << PropertyValue::Color(0x8000000F);
        QTest::newRow("colour hex") << QByteArray(R"({"color": "0x00ff00"})") << PropertyValue::Color(0xFF00);
        QTest::newRow("colour number") << QByteArray(R"({"color": 255})") << PropertyValue::Color(255);
        // Font members that are not given keep the FontDesc defaults.
        QTest::newRow("font partly given") << QByteArray(R"({"font": {"name": "Tahoma", "italic": true}})")
                                           << [] { FontDesc f; f.Name = "Tahoma"; f.Italic = true; return PropertyValue::Font(f); }();
        // A JSON number with no fractional part is read as an integer, whereas 9.75 stays a
        // double.
        QTest::newRow("whole double") << QByteArray("9.0") << PropertyValue(Variant(9));
        QTest::newRow("double") << QByteArray("9.75") << PropertyValue(Variant(9.75));
        // Resource paths starting ":/" are accepted for pictures.
        QTest::newRow("resource picture") << QByteArray(R"({"picture": ":/pictures/a.png"})")
                                          << PropertyValue::Picture(":/pictures/a.png");
    }
    void designDataTypedForms()
    {
        QFETCH(QByteArray, json);
        QFETCH(PropertyValue, expected);
        DesignData d;
        QString error;
        // Embeds the fragment as property "P" of a control named "c", so each row tests only one
        // value form.
        QVERIFY2(d.FromJson(R"({"controls": [{"name": "c", "properties": {"P": )" + json + "}}]}", &error),
                 qPrintable(error));
        QCOMPARE(*d.Control(QStringLiteral("c"))->Properties.Find(QStringLiteral("P")), expected);
    }

    void brokenDesignDataIsRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("reason");
        // Each reason is a substring the error text must contain; "a.C" and the like show that
        // errors name the control and property as control.key.
        QTest::newRow("syntax") << QByteArray(R"({"controls": [)") << "offset";
        QTest::newRow("no list") << QByteArray(R"({"forms": []})") << "no \"controls\"";
        QTest::newRow("no name") << QByteArray(R"({"controls": [{"properties": {}}]})") << "control 1";
        QTest::newRow("name with a path") << QByteArray(R"({"controls": [{"name": "../x"}]})") << "control 1";
        QTest::newRow("bad ProgID") << QByteArray(R"({"controls": [{"name": "a", "progid": "../x.so"}]})") << "ProgID";
        // Control names are unique regardless of case, as are property keys in the next row.
        QTest::newRow("control twice") << QByteArray(R"({"controls": [{"name": "a"}, {"name": "A"}]})") << "twice";
        QTest::newRow("key twice") << QByteArray(R"({"controls": [{"name": "a", "properties": {"Tag": 1, "tag": 2}}]})")
                                   << "twice";
        QTest::newRow("bad colour") << QByteArray(R"({"controls": [{"name": "a", "properties": {"C": {"color": "red"}}}]})")
                                    << "a.C";
        // 4294967296 is 2^32, one past the largest 32-bit colour.
        QTest::newRow("colour too big") << QByteArray(R"({"controls": [{"name": "a", "properties": {"C": {"color": 4294967296}}}]})")
                                        << "a.C";
        QTest::newRow("unknown kind") << QByteArray(R"({"controls": [{"name": "a", "properties": {"C": {"sound": 1}}}]})")
                                      << "a.C";
        QTest::newRow("list value") << QByteArray(R"({"controls": [{"name": "a", "properties": {"C": [1]}}]})") << "a.C";
        QTest::newRow("unknown font member") << QByteArray(R"({"controls": [{"name": "a", "properties": {"F": {"font": {"colour": 1}}}}]})")
                                             << "a.F";
        // Picture paths that leave the program folder, or are absolute, are refused at load time
        // as well.
        QTest::newRow("picture above the folder")
            << QByteArray(R"({"controls": [{"name": "a", "properties": {"P": {"picture": "../../etc/passwd"}}}]})") << "a.P";
        QTest::newRow("absolute picture") << QByteArray(R"({"controls": [{"name": "a", "properties": {"P": {"picture": "/etc/passwd"}}}]})")
                                          << "a.P";
        QTest::newRow("extender not an object") << QByteArray(R"({"controls": [{"name": "a", "extender": 3}]})") << "extender";
    }
    void brokenDesignDataIsRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, reason);
        // Fills d first, so the test can show a failed FromJson leaves earlier contents untouched:
        // the JSON before and after must match byte for byte.
        DesignData d = oneControl(everyKind());
        const QByteArray before = d.ToJson();
        QString error;
        QVERIFY(!d.FromJson(json, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(d.ToJson(), before);
    }

    void saveAndLoadFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frm_Test.json"));
        QString error;
        // Save writes the JSON file; Load reads it back and must give an equal bag.
        QVERIFY2(oneControl(everyKind()).Save(path, &error), qPrintable(error));
        DesignData back;
        QVERIFY2(back.Load(path, &error), qPrintable(error));
        QCOMPARE(back.Control(QStringLiteral("btn_Test"))->Properties, everyKind());

        // A failed load names the file in its error and keeps the controls already loaded.
        QVERIFY(!back.Load(dir.filePath(QStringLiteral("missing.json")), &error));
        QVERIFY2(error.contains(QStringLiteral("missing.json")), qPrintable(error));
        QVERIFY(back.Control(QStringLiteral("btn_Test")));
        // Save does not create missing folders, so it fails.
        QVERIFY(!back.Save(dir.filePath(QStringLiteral("no/such/folder/x.json")), &error));
    }

    void formFromResources()
    {
        DesignData d;
        QString error;
        // ForForm loads the design data stored for the named form, here one holding btn_Browse.
        QVERIFY2(DesignData::ForForm(QStringLiteral("frm_Test"), &d, &error), qPrintable(error));
        const DesignControl *c = d.Control(QStringLiteral("btn_Browse"));
        QVERIFY(c);
        QCOMPARE(c->ProgID, QStringLiteral("vltTest.TestControl"));
        QCOMPARE(c->Properties.ReadColor(QStringLiteral("BackColor"), 0), 0x0090B7C9u);
        QCOMPARE(c->Properties.ReadFont(QStringLiteral("Font"), FontDesc()), marlett());
        QCOMPARE(c->Extender.ReadProperty(QStringLiteral("Tag")).rawText(), QStringLiteral("Browse"));

        // An unknown form and a name containing a path both fail, and d keeps the controls it
        // already had.
        QVERIFY(!DesignData::ForForm(QStringLiteral("frm_None"), &d, &error));
        QVERIFY(!DesignData::ForForm(QStringLiteral("../frm_Test"), &d, &error));
        QVERIFY(d.Control(QStringLiteral("btn_Browse")));
    }

    void picturePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("resolved");
        // Each row gives a stored picture path and its resolution against the folder "/prog". An
        // empty expected result means the path is refused; the test also requires IsPicturePath to
        // be true exactly when resolution succeeds.
        QTest::newRow("below the folder") << "Pictures/open.png" << "/prog/Pictures/open.png";
        // Backslashes are read as separators and become forward slashes.
        QTest::newRow("backslashes") << "Pictures\\open.png" << "/prog/Pictures/open.png";
        QTest::newRow("resource") << ":/pictures/open.png" << ":/pictures/open.png";
        // "." parts are dropped.
        QTest::newRow("dot parts") << "./Pictures/./open.png" << "/prog/Pictures/open.png";
        // Climbing out with ".." is refused even when it passes through a real subfolder first.
        QTest::newRow("climbing out") << "Pictures/../../etc/passwd" << "";
        QTest::newRow("climbing out with backslashes") << "..\\etc\\passwd" << "";
        QTest::newRow("absolute") << "/etc/passwd" << "";
        QTest::newRow("drive") << "C:/x.png" << "";
        // Resource paths that use ".." are refused too.
        QTest::newRow("resource climbing") << ":/pictures/../../x" << "";
        QTest::newRow("empty") << "" << "";
    }
    void picturePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, resolved);
        QCOMPARE(vlt::ResolvePicturePath(QStringLiteral("/prog"), path), resolved);
        QCOMPARE(vlt::IsPicturePath(path), !resolved.isEmpty());
    }

    void progIds_data()
    {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("valid");
        QTest::newRow("two names") << "kvCommand.kv_Command" << true;
        QTest::newRow("three names") << "vlt.Test.Control_2" << true;
        // Two 19-character parts plus the dot make 39 characters, which is accepted; the
        // 40-character row below is refused, so the limit counts the whole ProgID.
        QTest::newRow("39 characters") << QString(19, QLatin1Char('a')) + '.' + QString(19, QLatin1Char('b')) << true;
        QTest::newRow("40 characters") << QString(20, QLatin1Char('a')) + '.' + QString(19, QLatin1Char('b')) << false;
        QTest::newRow("one name") << "kvCommand" << false;
        // Only two or three dot-separated parts are allowed.
        QTest::newRow("four names") << "a.b.c.d" << false;
        QTest::newRow("empty part") << "a..b" << false;
        QTest::newRow("leading dot") << ".a.b" << false;
        QTest::newRow("part with a leading digit") << "a.1b" << false;
        // A trailing line break is refused, so the whole string must match, not just a prefix.
        QTest::newRow("line break after it") << "a.b\n" << false;
        QTest::newRow("a path") << "../x.so" << false;
    }
    void progIds()
    {
        QFETCH(QString, progId);
        QFETCH(bool, valid);
        QCOMPARE(vlt::IsProgID(progId), valid);
    }
};

QTEST_MAIN(TestBags)
#include "test_bags.moc"
