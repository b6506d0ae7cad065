// The document layer on small templates built here: the bookmark naming rule
// and value texts, bookmarks listed as the word processor lists them, their
// text set in paragraphs, table cells, across runs and paragraphs, values that
// can't change the structure, the new document's content type, field update
// on opening, and templates that can't be read.

#include "docxfixture.h"

#include "output/documents/document.h"
#include "output/documents/fieldbookmarks.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vlt;
using namespace vlt::docs;
using fixture::TemplateParts;

Q_DECLARE_METATYPE(vlt::Variant)

namespace {

// Builds a package from the template parts through the fixture and opens it as a Document; each
// test owns the document it gets back and builds a new one for every row.
std::unique_ptr<Document> Make(const TemplateParts &t)
{
    return Document::FromPackage(fixture::MakePackage(t));
}

// The document as the word processor reads it back.
Package Saved(const Document &doc)
{
    // Serializes the document to bytes and reads them back as a package, so every check sees only
    // what would be written to disk, not the document's in-memory state.
    return Package::FromBytes(doc.ToBytes());
}

// Paragraph texts of the main part after a round trip; the part name is asked of the document
// instead of being written out here.
QStringList BodyTexts(const Document &doc)
{
    return fixture::ParagraphTexts(Saved(doc).Part(doc.MainPartName()));
}

// The run that holds the text, serialized with its properties.
QString RunOf(const Document &doc, const QString &text)
{
    // Parses the saved main part, so the properties found are those a word processor would read
    // back.
    pugi::xml_document xml;
    fixture::Parse(xml, Saved(doc).Part(doc.MainPartName()));
    // Walks every w:t in document order and stops at the first whose whole text equals the one
    // sought; a text split over two runs is never matched.
    for (pugi::xpath_node t : xml.select_nodes("//w:t")) {
        if (QString::fromUtf8(t.node().text().get()) == text) {
            // The properties of the run that holds the text node; the expected strings in
            // formattingOfTheRange_data are whole w:rPr elements.
            pugi::xml_node props = t.node().parent().child("w:rPr");
            std::ostringstream out;
            // format_raw prints without indentation or line breaks, so the result compares
            // character for character with the expected markup.
            props.print(out, "", pugi::format_raw);
            return QString::fromStdString(out.str());
        }
    }
    // Returned when no w:t holds the text, so a failed compare shows the text was never written
    // instead of showing an empty property string.
    return QStringLiteral("<no run>");
}

} // namespace

// Runs without a GUI; each slot builds its own template from strings, so nothing is shared between
// tests except the locale pinned once at the start.
class DocumentTest : public QObject
{
    Q_OBJECT

private slots:
    // Pins German for the whole run: expected texts such as "1234,5", "01.03.2024" and "Freitag,
    // 1. März 2024" hold only under this locale.
    void initTestCase() { VLocale::Pin(QStringLiteral("de_DE")); }

    // The rows spell out the rule: the field is what stands before the first underscore, the kind
    // is all after the second underscore, lower-cased, and empty when there is no second one;
    // "Room", "DateTime" and "List" are no field bookmarks.
    void namingRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isField");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kind");
        QTest::newRow("settings kind") << "Company_1_settings" << true << "Company" << "settings";
        QTest::newRow("kind needs a second _") << "Company_settings" << true << "Company" << "";
        QTest::newRow("kind lower-cased") << "BeginDate_2_LongDate" << true << "BeginDate" << "longdate";
        QTest::newRow("all after the second _") << "City_1_settings_x" << true << "City" << "settings_x";
        QTest::newRow("plain field") << "ReservationID_1" << true << "ReservationID" << "";
        QTest::newRow("empty middle") << "Persons__longdate" << true << "Persons" << "longdate";
        QTest::newRow("fixed Room") << "Room" << false << "" << "";
        QTest::newRow("fixed DateTime") << "DateTime" << false << "" << "";
        QTest::newRow("fixed List") << "List" << false << "" << "";
    }

    // When the name is no field bookmark, only the missing value is checked; field and kind are
    // compared just for field bookmarks.
    void namingRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, isField);
        QFETCH(QString, field);
        QFETCH(QString, kind);
        const std::optional<FieldBookmark> b = ParseFieldBookmark(name);
        QCOMPARE(b.has_value(), isField);
        if (b) {
            QCOMPARE(b->field, field);
            QCOMPARE(b->kind, kind);
        }
    }

    // Null and empty values give an empty text for any kind; numbers come without grouping and
    // with the locale's decimal comma; a date at midnight drops its time; a value below one day is
    // a time alone, so 0.75 is 18:00:00; a long date of a non-date has no text.
    void valueTexts_data()
    {
        QTest::addColumn<Variant>("value");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("text");
        // The serial of 1 March 2024 at midnight, reused for the row that expects the date without
        // a time.
        const double day = MakeSerial(2024, 3, 1);
        QTest::newRow("null") << Variant::null() << "" << true << "";
        QTest::newRow("null longdate") << Variant::null() << "longdate" << true << "";
        QTest::newRow("empty") << Variant() << "settings" << true << "";
        QTest::newRow("text as it is") << Variant("Müller & Söhne <AG>") << "" << true << "Müller & Söhne <AG>";
        QTest::newRow("whole number") << Variant(42) << "" << true << "42";
        QTest::newRow("decimal, no grouping") << Variant(1234.5) << "" << true << "1234,5";
        QTest::newRow("date at midnight") << Variant::fromDate(day) << "" << true << "01.03.2024";
        QTest::newRow("date with time") << Variant::fromDate(MakeSerial(2024, 3, 1, 18, 30)) << "" << true
                                        << "01.03.2024 18:30:00";
        QTest::newRow("time alone") << Variant::fromDate(0.75) << "" << true << "18:00:00";
        QTest::newRow("long date") << Variant::fromDate(MakeSerial(2024, 3, 1, 18, 30)) << "longdate" << true
                                   << "Freitag, 1. März 2024";
        QTest::newRow("long date of no date") << Variant("bald") << "longdate" << false << "";
        QTest::newRow("flag") << Variant(true) << "" << true << "True";
    }

    // The optional separates "no text can be made" (readable false) from a text that is merely
    // empty, as for null values.
    void valueTexts()
    {
        QFETCH(Variant, value);
        QFETCH(QString, kind);
        QFETCH(bool, readable);
        QFETCH(QString, text);
        const std::optional<QString> got = BookmarkText(value, kind);
        QCOMPARE(got.has_value(), readable);
        if (got)
            QCOMPARE(*got, text);
    }

    // Bookmarks are listed sorted without regard to case (Alpha, beta_1, Gamma_1_settings,
    // zeta_1), names starting with an underscore are left out, of BETA_1 and beta_1 only the first
    // in document order counts, and header bookmarks join the body's.
    void bookmarksListedAsWordListsThem()
    {
        TemplateParts t;
        t.body = fixture::Bookmarked("zeta_1", "z", 1) + fixture::Bookmarked("Alpha", "a", 2)
                 + fixture::Bookmarked("_GoBack", "g", 3) + fixture::Bookmarked("beta_1", "b", 4)
                 + fixture::Bookmarked("BETA_1", "B", 5) + fixture::Bookmarked("_Toc1", "t", 6);
        t.header = fixture::Bookmarked("Gamma_1_settings", "h", 7);
        auto doc = Make(t);
        QStringList names;
        // Indices run from 1 to BookmarkCount; index 0 and index 5, one past the four listed,
        // throw DocumentError below.
        for (int i = 1; i <= doc->BookmarkCount(); ++i)
            names.append(doc->BookmarkName(i));
        QCOMPARE(names, (QStringList{"Alpha", "beta_1", "Gamma_1_settings", "zeta_1"}));
        // Lookup ignores case: "ALPHA" finds the bookmark named "Alpha".
        QVERIFY(doc->BookmarkExists(QStringLiteral("ALPHA")));
        QVERIFY(!doc->BookmarkExists(QStringLiteral("_GoBack")));
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->BookmarkName(5));
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->BookmarkName(0));

        // A bookmark whose text was set leaves the list; the first of two
        // names differing in case was the one set.
        doc->SetBookmarkText(QStringLiteral("Beta_1"), QStringLiteral("x"));
        // Setting beta_1 removed it, so the four listed names drop to three.
        QCOMPARE(doc->BookmarkCount(), 3);
        QVERIFY(!doc->BookmarkExists(QStringLiteral("beta_1")));
        // Only beta_1's text became "x"; BETA_1 still shows "B", and the hidden _GoBack and _Toc1
        // keep their text.
        QCOMPARE(BodyTexts(*doc), (QStringList{"z", "a", "g", "x", "B", "t"}));
        // Once set, the name is gone: setting it again throws, and BETA_1, the case twin that was
        // never listed, is not found in its place either.
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->SetBookmarkText(QStringLiteral("beta_1"), QStringLiteral("y")));

        // Header bookmarks are filled in their own part.
        doc->SetBookmarkText(QStringLiteral("gamma_1_settings"), QStringLiteral("Hotel"));
        // The header bookmark was filled in word/header1.xml, not moved into the body.
        QCOMPARE(fixture::ParagraphTexts(Saved(*doc).Part(QStringLiteral("word/header1.xml"))),
                 QStringList{"Hotel"});
    }

    // Each row gives a body holding bookmark F_1, the text to set and the paragraph texts expected
    // after the round trip.
    void setText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("paragraphs");
        // A greeting whose range sits between "Dear " and ","; %1 is what stands inside the range.
        const QString dear = QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">Dear </w:t></w:r>"
                                            "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/>%1"
                                            "<w:bookmarkEnd w:id=\"1\"/><w:r><w:t>,</w:t></w:r></w:p>");
        // The range holds one run with the text "Name".
        const QString name = dear.arg(QStringLiteral("<w:r><w:t>Name</w:t></w:r>"));
        QTest::newRow("in a paragraph") << name << "Muster" << QStringList{"Dear Muster,"};
        // An empty range still takes the text, at the place of its marks.
        QTest::newRow("empty range") << dear.arg(QString()) << "Muster" << QStringList{"Dear Muster,"};
        // With text on both sides the emptied range takes nothing around it: the blank before and
        // the comma after stay.
        QTest::newRow("empty text removes the range") << name << "" << QStringList{"Dear ,"};
        // CR LF, LF and CR alone each become a line break inside the same paragraph; the fixture
        // shows each as one "\n", and no new paragraph is made.
        QTest::newRow("multi-line text")
            << name << "Seestrasse 1\r\n8000 Zürich\nSchweiz\rEnde" << QStringList{"Dear Seestrasse 1\n8000 Zürich\nSchweiz\nEnde,"};
        // Leading, trailing and doubled blanks and the tab come out unchanged.
        QTest::newRow("tabs and blanks kept") << name << "  a\tb  " << QStringList{"Dear   a\tb  ,"};
        // Markup in the value is escaped as text: the paragraph stays one paragraph and the tags
        // appear literally.
        QTest::newRow("markup stays text")
            << name << "</w:t></w:r></w:p><w:p><w:r><w:t>&amp; <b>"
            << QStringList{"Dear </w:t></w:r></w:p><w:p><w:r><w:t>&amp; <b>,"};
        // Characters XML can't hold are dropped: control character 1, U+FFFF, NUL and a lone
        // surrogate U+D800, while a valid surrogate pair survives whole.
        QTest::newRow("characters XML can't hold are dropped")
            << name
            << QString(QStringLiteral("A") + QChar(1) + "B" + QChar(0xFFFF) + "C" + QChar(0) + "D" + QChar(0xD800) + "E"
                       + QString::fromUtf16(u"\U0001F600"))
            << QStringList{QStringLiteral("Dear ABCDE") + QString::fromUtf16(u"\U0001F600,")};
        // A range inside the second cell replaces only that cell's text; setText also checks that
        // the table and cell counts did not change.
        QTest::newRow("in a table cell")
            << "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>Datum</w:t></w:r></w:p></w:tc><w:tc><w:p>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>alt</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
               "</w:p></w:tc></w:tr></w:tbl>"
            << "1. März" << QStringList{"Datum", "1. März"};
        // A range over two runs and a proofErr mark replaces all of them; the "!" after the end is
        // kept, turning "Name!" into "Muster!".
        QTest::newRow("across runs")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Na</w:t></w:r><w:proofErr w:type=\"spellStart\"/>"
               "<w:r><w:rPr><w:i/></w:rPr><w:t>me</w:t></w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:t>!</w:t></w:r></w:p>"
            << "Muster" << QStringList{"Muster!"};
        // A range over three paragraphs joins the first and the last: text before the start, the
        // new text and text after the end make one paragraph, "two" is gone and "next" stays.
        QTest::newRow("across paragraphs joins them")
            << "<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/>"
               "<w:r><w:t>one</w:t></w:r></w:p><w:p><w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r>"
               "<w:bookmarkEnd w:id=\"1\"/><w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>"
               "<w:p><w:r><w:t>next</w:t></w:r></w:p>"
            << "new" << QStringList{"Before new after", "next"};
        // A start placed at body level before its paragraph is still found and its range replaced.
        QTest::newRow("start before its paragraph")
            << "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:p><w:r><w:t>old</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
               "</w:p>"
            << "new" << QStringList{"new"};
        // An end placed after its paragraph ends the range there; the following paragraph "next"
        // is not taken in.
        QTest::newRow("end after its paragraph")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>old</w:t></w:r></w:p>"
               "<w:bookmarkEnd w:id=\"1\"/><w:p><w:r><w:t>next</w:t></w:r></w:p>"
            << "new" << QStringList{"new", "next"};
        // "City, date" with no city: the line does not start with ", ".
        const QString dated = QStringLiteral("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Ort</w:t>"
                                             "</w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:t xml:space=\"preserve\">, </w:t>"
                                             "</w:r><w:fldSimple w:instr=\" DATE \"><w:r><w:t>1. Januar 2025</w:t></w:r>"
                                             "</w:fldSimple></w:p>");
        // Filled, the city part leaves ", " and the DATE field as they are.
        QTest::newRow("a part of a line filled") << dated << "Luzern" << QStringList{"Luzern, 1. Januar 2025"};
        // Empty at the start of the line, the part also removes the ", " after it, so the line
        // begins with the date.
        QTest::newRow("an empty part takes the separator after it") << dated << "" << QStringList{"1. Januar 2025"};
        // "Salutation LastName," with no salutation: the line starts with the name.
        const QString greeting = QStringLiteral("<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Anrede</w:t>"
                                                "</w:r><w:bookmarkEnd w:id=\"1\"/><w:r><w:t xml:space=\"preserve\"> </w:t>"
                                                "</w:r><w:r><w:t>Muster</w:t></w:r><w:r><w:t>,</w:t></w:r></w:p>");
        // Empty at the start, the salutation takes the blank after it, so the line starts with the
        // name.
        QTest::newRow("an empty part takes the blank after it") << greeting << "" << QStringList{"Muster,"};
        // Filled, the same part keeps the blank between it and the name.
        QTest::newRow("a filled part keeps the blank") << greeting << "Sehr geehrter Herr"
                                                       << QStringList{"Sehr geehrter Herr Muster,"};
        // Blanks in a run of their own before ", " go together with the separator, leaving only "3
        // Personen".
        QTest::newRow("an empty part takes blanks before a separator")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Ort</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
               "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t xml:space=\"preserve\">, 3 Personen</w:t></w:r></w:p>"
            << "" << QStringList{"3 Personen"};
        // Empty at the end of the line, the part takes the " · " before it and leaves "Hotel".
        QTest::newRow("an empty part at the end takes the separator before it")
            << "<w:p><w:r><w:t>Hotel</w:t></w:r><w:r><w:t xml:space=\"preserve\"> \u00b7 </w:t></w:r>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Ort</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
            << "" << QStringList{"Hotel"};
        // A tab ends the part of the line: " · " before the empty part goes, while the tab and
        // what follows it stay.
        QTest::newRow("a tab ends the part of the line")
            << "<w:p><w:r><w:t>Hotel</w:t></w:r><w:r><w:t xml:space=\"preserve\"> \u00b7 </w:t></w:r>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>Ort</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
               "<w:r><w:tab/></w:r><w:r><w:t>Seite 1</w:t></w:r></w:p>"
            << "" << QStringList{"Hotel\tSeite 1"};
                // A hyphen counts as text, not as a separator: the emptied part takes nothing and
                // "- 3 Personen" stays whole.
                QTest::newRow("a hyphen is no separator")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
               "<w:r><w:t xml:space=\"preserve\">- 3 Personen</w:t></w:r></w:p>"
            << "" << QStringList{"- 3 Personen"};
        // A range inside a hyperlink is replaced there; the "." after the link stays.
        QTest::newRow("inside a hyperlink")
            << "<w:p><w:hyperlink r:id=\"x\"><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>old</w:t></w:r>"
               "<w:bookmarkEnd w:id=\"1\"/></w:hyperlink><w:r><w:t>.</w:t></w:r></w:p>"
            << "new" << QStringList{"new."};
    }

    // Besides the texts, checks that the bookmark and all its marks are gone and that no table or
    // cell was added or lost.
    void setText()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QFETCH(QStringList, paragraphs);
        TemplateParts t;
        t.body = body;
        auto doc = Make(t);
        doc->SetBookmarkText(QStringLiteral("F_1"), text);
        QCOMPARE(BodyTexts(*doc), paragraphs);
        QVERIFY(!doc->BookmarkExists(QStringLiteral("F_1")));
        // The marks are gone with the bookmark, nothing else changed shape.
        const QByteArray xml = Saved(*doc).Part(doc->MainPartName());
        QVERIFY(!xml.contains("w:bookmarkStart"));
        QVERIFY(!xml.contains("w:bookmarkEnd"));
        // Counts literal opening tags; the bodies here write w:tbl and w:tc without attributes, so
        // the counts are comparable.
        QCOMPARE(xml.count("<w:tbl>"), body.count(QStringLiteral("<w:tbl>")));
        QCOMPARE(xml.count("<w:tc>"), body.count(QStringLiteral("<w:tc>")));
    }

    // Which properties the new run gets: those of the first run of the range, or of the first run
    // holding text when a run holds only a tab; for an empty range the run before, else the run
    // after; in an empty paragraph its mark's properties without the w:ins revision.
    void formattingOfTheRange_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("props");
        QTest::newRow("first run of the range")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"
               "<w:t>Na</w:t></w:r><w:r><w:rPr><w:i/></w:rPr><w:t>me</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
            << "<w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>";
        QTest::newRow("first run with text")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:rPr><w:i/></w:rPr><w:tab/></w:r>"
               "<w:r><w:rPr><w:b/></w:rPr><w:t>x</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p>"
            << "<w:rPr><w:b/></w:rPr>";
        QTest::newRow("empty range: the run before")
            << "<w:p><w:r><w:rPr><w:u w:val=\"single\"/></w:rPr><w:t>a</w:t></w:r>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:bookmarkEnd w:id=\"1\"/>"
               "<w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>"
            << "<w:rPr><w:u w:val=\"single\"/></w:rPr>";
        QTest::newRow("empty range first: the run after")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:bookmarkEnd w:id=\"1\"/>"
               "<w:r><w:rPr><w:i/></w:rPr><w:t>b</w:t></w:r></w:p>"
            << "<w:rPr><w:i/></w:rPr>";
        QTest::newRow("empty paragraph: its mark, without revisions")
            << "<w:p><w:pPr><w:rPr><w:ins w:id=\"9\" w:author=\"x\"/><w:b/></w:rPr></w:pPr>"
               "<w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:bookmarkEnd w:id=\"1\"/></w:p>"
            << "<w:rPr><w:b/></w:rPr>";
    }

    // Sets "NEW" and compares the raw w:rPr of the run that holds it with the row's expected
    // properties.
    void formattingOfTheRange()
    {
        QFETCH(QString, body);
        QFETCH(QString, props);
        TemplateParts t;
        t.body = body;
        auto doc = Make(t);
        doc->SetBookmarkText(QStringLiteral("F_1"), QStringLiteral("NEW"));
        QCOMPARE(RunOf(*doc, QStringLiteral("NEW")), props);
    }

    // Date fields keep today's date as their stored result, simple and
    // complex ones, in their own picture and the locale given.
    void dateFieldResults_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("texts");
        // A bold run; the first row splits the old result over two such runs to show that a split
        // result is replaced as a whole.
        const QString run = QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t>%1</w:t></w:r>");
        QTest::newRow("simple, German picture")
            << QStringLiteral("<w:p><w:r><w:t>Luzern, </w:t></w:r><w:fldSimple w:instr=\" DATE \\@ &quot;d. MMMM yyyy&quot; \">")
                   + run.arg(QStringLiteral("1. Januar")) + run.arg(QStringLiteral(" 2025")) + QStringLiteral("</w:fldSimple></w:p>")
            << "de_DE" << QStringList{"Luzern, 14. Dezember 2026"};
        QTest::newRow("simple, English picture")
            << QStringLiteral("<w:p><w:fldSimple w:instr=\" DATE \\@ &quot;dddd, d MMMM yyyy&quot; \\* MERGEFORMAT\">")
                   + run.arg(QStringLiteral("1 January 2025")) + QStringLiteral("</w:fldSimple></w:p>")
            << "en_US" << QStringList{"Monday, 14 December 2026"};
        // A DATE field without a picture takes the locale's short date, 14.12.2026 in German.
        QTest::newRow("simple, no picture")
            << QStringLiteral("<w:p><w:fldSimple w:instr=\"DATE\"/></w:p>") << "de_DE" << QStringList{"14.12.2026"};
        // The instruction is split over two instrText runs and the picture is still read; the text
        // after the end mark stays.
        QTest::newRow("complex, split result")
            << QStringLiteral("<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> DATE \\@ </w:instrText></w:r>"
                              "<w:r><w:instrText>\"MMMM d, yyyy\"</w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
                   + run.arg(QStringLiteral("January 1")) + run.arg(QStringLiteral(", 2025"))
                   + QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t> (today)</w:t></w:r></w:p>")
            << "en_US" << QStringList{"December 14, 2026 (today)"};
        // PAGE is no date field, and DATEX shows the name must match as a whole; both keep their
        // old results.
        QTest::newRow("other fields stay")
            << QStringLiteral("<w:p><w:fldSimple w:instr=\" PAGE \">") + run.arg(QStringLiteral("1"))
                   + QStringLiteral("</w:fldSimple><w:fldSimple w:instr=\" DATEX \">") + run.arg(QStringLiteral("x"))
                   + QStringLiteral("</w:fldSimple></w:p>")
            << "de_DE" << QStringList{"1x"};
    }

    void dateFieldResults()
    {
        QFETCH(QString, body);
        QFETCH(QString, locale);
        QFETCH(QStringList, texts);
        TemplateParts t;
        t.body = body;
        auto doc = Make(t);
        // A fixed moment, Monday 14 December 2026 at 9:30, so the expected texts don't depend on
        // the day the test runs.
        doc->SetDateFieldResults(QDateTime(QDate(2026, 12, 14), QTime(9, 30)), QLocale(locale));
        QCOMPARE(BodyTexts(*doc), texts);
        // Every saved part must still parse after the field results were rewritten.
        QVERIFY(fixture::MalformedParts(Saved(*doc)).isEmpty());
    }

    void otherBookmarksInTheRange()
    {
        // Outer holds Inner wholly and Tail's start; Head ends inside it.
        TemplateParts t;
        // Head covers "h a", Outer "a b c", Inner "b", and Tail "c d"; only Inner lies wholly
        // inside Outer.
        t.body = QStringLiteral(
            "<w:p><w:bookmarkStart w:id=\"4\" w:name=\"Head\"/><w:r><w:t>h</w:t></w:r>"
            "<w:bookmarkStart w:id=\"1\" w:name=\"Outer_1\"/><w:r><w:t>a</w:t></w:r><w:bookmarkEnd w:id=\"4\"/>"
            "<w:bookmarkStart w:id=\"2\" w:name=\"Inner_1\"/><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"2\"/>"
            "<w:bookmarkStart w:id=\"3\" w:name=\"Tail\"/><w:r><w:t>c</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
            "<w:r><w:t>d</w:t></w:r><w:bookmarkEnd w:id=\"3\"/></w:p>");
        auto doc = Make(t);
        doc->SetBookmarkText(QStringLiteral("Outer_1"), QStringLiteral("X"));
        // Outer's "abc" became "X"; "h" before it and "d" after it stay.
        QCOMPARE(BodyTexts(*doc), QStringList{"hXd"});
        // Inner lay wholly inside the replaced range, so it went with it.
        QVERIFY(!doc->BookmarkExists(QStringLiteral("Inner_1")));
        QVERIFY(doc->BookmarkExists(QStringLiteral("Head")));
        QVERIFY(doc->BookmarkExists(QStringLiteral("Tail")));
        // Both keep their outside part and can still be set.
        doc->SetBookmarkText(QStringLiteral("Tail"), QStringLiteral("T"));
        QCOMPARE(BodyTexts(*doc), QStringList{"hXT"});
        doc->SetBookmarkText(QStringLiteral("Head"), QStringLiteral("H"));
        QCOMPARE(BodyTexts(*doc), QStringList{"HXT"});
        // After three replacements over overlapping ranges, every part still parses.
        QVERIFY(fixture::MalformedParts(Saved(*doc)).isEmpty());
    }

    // Ranges that can't be replaced: a start with no end, an end before its start, and a start and
    // end in different table cells.
    void rangesThatCantBeReplaced_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("no end")
            << "<w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>a</w:t></w:r></w:p>";
        QTest::newRow("end before start")
            << "<w:p><w:bookmarkEnd w:id=\"1\"/><w:r><w:t>a</w:t></w:r><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/></w:p>";
        QTest::newRow("across table cells")
            << "<w:tbl><w:tr><w:tc><w:p><w:bookmarkStart w:id=\"1\" w:name=\"F_1\"/><w:r><w:t>a</w:t></w:r></w:p></w:tc>"
               "<w:tc><w:p><w:r><w:t>b</w:t></w:r><w:bookmarkEnd w:id=\"1\"/></w:p></w:tc></w:tr></w:tbl>";
    }

    // The call throws and the main part stays byte for byte as it was: a failed set changes
    // nothing.
    void rangesThatCantBeReplaced()
    {
        QFETCH(QString, body);
        TemplateParts t;
        t.body = body;
        auto doc = Make(t);
        const QByteArray before = Saved(*doc).Part(doc->MainPartName());
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->SetBookmarkText(QStringLiteral("F_1"), QStringLiteral("x")));
        QCOMPARE(Saved(*doc).Part(doc->MainPartName()), before);
    }

    // The main part is typed as a template by an Override, as a template only through the Default
    // for the xml extension, or already as a document.
    void newDocumentFromTemplate_data()
    {
        QTest::addColumn<QString>("mainType");
        QTest::addColumn<bool>("byDefault");
        QTest::newRow("template") << fixture::TemplateMain << false;
        QTest::newRow("template typed by its extension") << fixture::TemplateMain << true;
        QTest::newRow("a document serves too") << fixture::DocumentMain << false;
    }

    void newDocumentFromTemplate()
    {
        QFETCH(QString, mainType);
        QFETCH(bool, byDefault);
        TemplateParts t;
        t.body = fixture::Bookmarked("Company_1_settings", "Firma", 1)
                 + QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\"> </w:t></w:r></w:p>");
        t.mainType = mainType;
        Package p = fixture::MakePackage(t);
        // Removes the Override for word/document.xml and gives the xml extension the main type as
        // its Default, so the type comes only from the extension.
        if (byDefault) {
            QByteArray types = p.Part(QStringLiteral("[Content_Types].xml"));
            types.replace("<Override PartName=\"/word/document.xml\" ContentType=\"" + mainType.toUtf8() + "\"/>", "");
            types.replace("<Default Extension=\"xml\" ContentType=\"application/xml\"/>",
                          "<Default Extension=\"xml\" ContentType=\"" + mainType.toUtf8() + "\"/>");
            p.SetPart(QStringLiteral("[Content_Types].xml"), types);
        }
        QTemporaryDir dir;
        // The package is written into a temporary folder that is deleted when the test ends.
        const QString path = dir.filePath(QStringLiteral("T.dotx"));
        QVERIFY(fixture::WriteFile(path, p.ToBytes()));

        auto doc = Document::FromTemplate(path);
        QCOMPARE(doc->MainPartName(), QStringLiteral("word/document.xml"));
        const Package out = Saved(*doc);
        // Whatever the template's type, the new document's main part gets the document main type
        // as its Override.
        QCOMPARE(fixture::OverrideType(out, QStringLiteral("word/document.xml")), fixture::DocumentMain);
        QVERIFY(fixture::MalformedParts(out).isEmpty());
        // Unfilled, the template's text and blanks come out unchanged.
        QCOMPARE(fixture::ParagraphTexts(out.Part(QStringLiteral("word/document.xml"))),
                 (QStringList{"Firma", " "}));
        // Opened again, the saved document still holds its one bookmark, so filling can go on
        // after a round trip.
        QCOMPARE(Document::FromPackage(out)->BookmarkCount(), 1);
    }

    // A main part stored in UTF-16 is read and written back in UTF-8.
    void partsReadInAnyEncodingAreWrittenInUtf8()
    {
        TemplateParts t;
        t.body = fixture::Bookmarked("Name_1", QStringLiteral("Grüße"), 1);
        Package p = fixture::MakePackage(t);
        QString main = QString::fromUtf8(p.Part(QStringLiteral("word/document.xml")));
        main.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
        QByteArray utf16("\xFF\xFE");
        // The byte order mark, then the string's UTF-16 code units, two bytes each.
        utf16.append(reinterpret_cast<const char *>(main.utf16()), main.size() * 2);
        p.SetPart(QStringLiteral("word/document.xml"), utf16);
        auto doc = Document::FromPackage(p);
        doc->SetBookmarkText(QStringLiteral("Name_1"), QStringLiteral("Müller"));
        const QByteArray out = Saved(*doc).Part(QStringLiteral("word/document.xml"));
        QVERIFY2(out.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\""), out.left(60).constData());
        QCOMPARE(fixture::ParagraphTexts(out), QStringList{"Müller"});
    }

    // Each row names a change read by the test: no file, bytes that are no zip, an empty file, a
    // dropped part, a part cut short, or a workbook's main type.
    void templatesThatCantBeRead_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("missing file") << "missing";
        QTest::newRow("no zip") << "garbage";
        QTest::newRow("empty file") << "empty";
        QTest::newRow("no content types") << "drop:[Content_Types].xml";
        QTest::newRow("no package relationships") << "drop:_rels/.rels";
        QTest::newRow("no main part") << "drop:word/document.xml";
        QTest::newRow("main part not well-formed") << "break:word/document.xml";
        QTest::newRow("a workbook") << "type";
    }

    void templatesThatCantBeRead()
    {
        QFETCH(QString, change);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("T.dotx"));
        TemplateParts t;
        if (change == QLatin1String("type"))
            t.mainType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        const Package p = fixture::MakePackage(t);
        Package changed;
        // Copies every part except a dropped one; a broken part becomes an element left open.
        for (const QString &name : p.Names()) {
            if (change == QLatin1String("drop:") + name)
                continue;
            changed.SetPart(name, change == QLatin1String("break:") + name ? QByteArray("<w:document><w:body>")
                                                                           : p.Part(name));
        }
        // Bytes that start like a zip entry but hold none.
        if (change == QLatin1String("garbage"))
            QVERIFY(fixture::WriteFile(path, QByteArray("PK\x03\x04 no zip at all")));
        else if (change == QLatin1String("empty"))
            QVERIFY(fixture::WriteFile(path, QByteArray()));
        else if (change != QLatin1String("missing"))
            QVERIFY(fixture::WriteFile(path, changed.ToBytes()));
        // Each kind of unreadable template ends in DocumentError, never in a document.
        QVERIFY_THROWS_EXCEPTION(DocumentError, Document::FromTemplate(path));
    }

    // The settings as the template has them, an empty string meaning no settings part, and the
    // whole settings element expected after UpdateFieldsOnOpen.
    void fieldsUpdateOnOpening_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("expected");
        // With no settings part, one is made holding only updateFields.
        QTest::newRow("no settings part") << QString() << "<w:settings xmlns:w=\"" + fixture::W + "\"><w:updateFields w:val=\"true\"/></w:settings>";
        // Among other settings, updateFields is placed after zoom and defaultTabStop, before
        // compat and rsids.
        QTest::newRow("before the compatibility settings")
            << "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/><w:compat/><w:rsids/>"
            << "<w:settings xmlns:w=\"" + fixture::W + "\"><w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"708\"/>"
                                                       "<w:updateFields w:val=\"true\"/><w:compat/><w:rsids/></w:settings>";
        // An existing updateFields set off is turned on in place, not written a second time.
        QTest::newRow("already there, off") << "<w:updateFields w:val=\"false\"/>"
                                            << "<w:settings xmlns:w=\"" + fixture::W + "\"><w:updateFields w:val=\"true\"/></w:settings>";
    }

    void fieldsUpdateOnOpening()
    {
        QFETCH(QString, settings);
        QFETCH(QString, expected);
        TemplateParts t;
        t.body = fixture::Bookmarked("A_1", "a", 1);
        t.settings = settings;
        auto doc = Make(t);
        doc->UpdateFieldsOnOpen();
        doc->UpdateFieldsOnOpen();   // once is enough; twice changes nothing
        const Package out = Saved(*doc);
        QVERIFY(fixture::MalformedParts(out).isEmpty());
        pugi::xml_document xml;
        // Parses the settings part as saved, whether it came from the template or was made.
        QVERIFY(fixture::Parse(xml, out.Part(QStringLiteral("word/settings.xml"))));
        std::ostringstream text;
        xml.document_element().print(text, "", pugi::format_raw);
        QCOMPARE(QString::fromStdString(text.str()), expected);
        // The settings part carries its content type as an Override.
        QCOMPARE(fixture::OverrideType(out, QStringLiteral("word/settings.xml")),
                 QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"));
        // The main part's relationships point at settings.xml, so the part is linked from the
        // document.
        QVERIFY(out.Part(QStringLiteral("word/_rels/document.xml.rels")).contains("Target=\"settings.xml\""));
    }
};

// Runs the tests without creating an application for widgets.
QTEST_GUILESS_MAIN(DocumentTest)
#include "test_document.moc"
