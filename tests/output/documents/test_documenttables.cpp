// The tables of a document: their numbering in the main text (content
// controls included, nested tables and text boxes not), the tables nested in
// a table's cells, rows added like the last one, cell texts, and a table's
// copy appended on a new page as it stood when it was taken.

#include "printoutfixture.h"

#include "output/documents/document.h"

#include <QTest>

using namespace vlt::docs;

namespace {

// Builds one paragraph with a single run holding text. A non-empty props is wrapped in w:pPr ahead
// of the run, and an empty one leaves the paragraph without it. Text goes in as it stands, so
// Para("a") gives "<w:p><w:r><w:t>a</w:t></w:r></w:p>".
QString Para(const QString &text, const QString &props = QString())
{
    return QStringLiteral("<w:p>%1<w:r><w:t>%2</w:t></w:r></w:p>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(props), text);
}

// A cell string that already starts with "<w:" is taken as ready markup, such as a nested table or
// empty paragraphs; any other string becomes one Para. rowProps is placed right after the opening
// tag, so it must be a w:trPr or empty.
QString Row(const QStringList &cells, const QString &rowProps = QString())
{
    QString row = QStringLiteral("<w:tr>") + rowProps;
    for (const QString &c : cells)
        row += QStringLiteral("<w:tc>") + (c.startsWith(QLatin1String("<w:")) ? c : Para(c)) + QStringLiteral("</w:tc>");
    return row + QStringLiteral("</w:tr>");
}

// A table of rows, each given by its cells' texts.
QString Table(const QList<QStringList> &rows)
{
    // Every table gets an empty w:tblPr before its rows, and each row holds plain text cells made
    // by Row.
    QString t = QStringLiteral("<w:tbl><w:tblPr/>");
    for (const QStringList &r : rows)
        t += Row(r);
    return t + QStringLiteral("</w:tbl>");
}

std::unique_ptr<Document> Make(const QString &body)
{
    // Only the body is set; the other parts are whatever a default TemplateParts holds.
    fixture::TemplateParts t;
    t.body = body;
    return Document::FromPackage(fixture::MakePackage(t));
}

// The document as it would be handed on, its main part parsed.
bool Written(const Document &doc, pugi::xml_document &xml)
{
    // Round-trips through ToBytes so the checks see the written package. The result is true only
    // if no part is malformed and the main part parses, so a broken write fails the QVERIFY around
    // the call.
    const Package p = Package::FromBytes(doc.ToBytes());
    return fixture::MalformedParts(p).isEmpty() && fixture::Parse(xml, p.Part(QStringLiteral("word/document.xml")));
}

// The body's elements in order: "p:<text>", "table:<rows>" and "sectPr".
QStringList BodyOutline(const pugi::xml_document &xml)
{
    QStringList outline;
    // Only direct children of w:body are walked, so tables in cells or content controls never
    // appear. Any element other than p or tbl is named without its "w:" prefix, e.g. "w:sectPr"
    // becomes "sectPr".
    for (pugi::xml_node n : xml.document_element().child("w:body").children()) {
        if (fixture::IsElement(n, "w:p"))
            outline << QStringLiteral("p:") + fixture::ParagraphText(n);
        else if (fixture::IsElement(n, "w:tbl"))
            outline << QStringLiteral("table:") + fixture::TableRows(n).join(QLatin1Char('/'));
        else
            outline << QString::fromUtf8(n.name()).mid(2);
    }
    return outline;
}

} // namespace

class DocumentTablesTest : public QObject
{
    Q_OBJECT

private slots:
    void tablesOfTheMainText()
    {
        // A table nested in a cell, one in a content control, one in a text
        // box, and a last one at the top.
        const QString nested = Table({{"inner"}});
        // The first table's second row has a nested table between two empty paragraphs in its
        // first cell. The content control wraps a three-row table, the text box a one-row table,
        // and the last table has one row of three cells.
        auto doc = Make(Para("Kopf") + QStringLiteral("<w:tbl><w:tblPr/>") + Row({"a1", "a2"})
                        + Row({QStringLiteral("<w:p/>") + nested + QStringLiteral("<w:p/>"), "b2"})
                        + QStringLiteral("</w:tbl><w:p/>")
                        + QStringLiteral("<w:sdt><w:sdtPr><w:id w:val=\"5\"/></w:sdtPr><w:sdtContent>")
                        + Table({{"c1"}, {"c2"}, {"c3"}}) + QStringLiteral("</w:sdtContent></w:sdt>")
                        + QStringLiteral("<w:p><w:r><w:pict><w:txbxContent>") + Table({{"box"}})
                        + QStringLiteral("</w:txbxContent></w:pict></w:r></w:p>") + Table({{"d1", "d2", "d3"}})
                        + QStringLiteral("<w:p/>"));
        // Three tables: the first, the content control's and the last one. The table in a cell and
        // the one in the text box are not counted.
        QCOMPARE(doc->TableCount(), 3);
        QCOMPARE(doc->Table(1).RowCount(), 2);
        QCOMPARE(doc->Table(1).CellCount(1), 2);
        QCOMPARE(doc->Table(2).RowCount(), 3);
        QCOMPARE(doc->Table(3).CellCount(1), 3);
        // The nested table is reached only through its outer table, where it is numbered from 1.
        QCOMPARE(doc->Table(1).TableCount(), 1);
        QCOMPARE(doc->Table(1).Table(1).RowCount(), 1);
        QCOMPARE(doc->Table(2).TableCount(), 0);
        // Table numbers start at 1 and end at the count, so both 0 and 4 throw.
        for (int bad : {0, 4})
            QVERIFY_THROWS_EXCEPTION(DocumentError, doc->Table(bad));
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->Table(1).Table(2));
        // CellCount takes a row number, and table 1 has only two rows.
        QVERIFY_THROWS_EXCEPTION(DocumentError, doc->Table(1).CellCount(3));
    }

    void nestedTablesInTheOrderOfTheText()
    {
        // Two rows of two cells, each holding a table of two rows.
        QString outer = QStringLiteral("<w:tbl><w:tblPr/>");
        int n = 0;
        for (int r = 0; r < 2; ++r) {
            QStringList cells;
            for (int c = 0; c < 2; ++c)
                cells << Table({{QString::number(++n)}, {QString()}}) + QStringLiteral("<w:p/>");
            outer += Row(cells);
        }
        outer += QStringLiteral("</w:tbl><w:p/>");
        auto doc = Make(outer);
        DocumentTable calendar = doc->Table(1);
        QCOMPARE(calendar.TableCount(), 4);
        for (int i = 1; i <= 4; ++i) {
            // The arguments are row, then cell, so this writes into the empty second row of nested
            // table i.
            calendar.Table(i).SetCellText(2, 1, QStringLiteral("day %1").arg(i));
        }
        pugi::xml_document xml;
        QVERIFY(Written(*doc, xml));
        QStringList boxes;
        // "//w:tc/w:tbl" yields the cell tables in document order. Each must pair its number with
        // the matching day, which shows that Table(i) follows the order of the text.
        for (pugi::xpath_node t : xml.select_nodes("//w:tc/w:tbl"))
            boxes << fixture::TableRows(t.node()).join(QLatin1Char('/'));
        QCOMPARE(boxes, (QStringList{"1/day 1", "2/day 2", "3/day 3", "4/day 4"}));
    }

    void addRowKeepsTheFormattingAndEmptiesTheCells()
    {
        // The header row is marked as a repeating heading row with w:tblHeader.
        const QString header = Row({"Datum", "Kunde"}, QStringLiteral("<w:trPr><w:tblHeader/></w:trPr>"));
        // The last row: a heading row too, a cell merged down, a paragraph
        // id, a bookmark, two paragraphs and a nested table.
        const QString last =
            QStringLiteral("<w:tr xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\" w14:paraId=\"1A2B\">"
                           "<w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"
                           "<w:tc><w:tcPr><w:shd w:val=\"clear\" w:fill=\"EEF3F8\"/></w:tcPr>"
                           "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:bookmarkStart w:id=\"7\" w:name=\"Mark\"/>"
                           "<w:r><w:rPr><w:b/></w:rPr><w:t>alt</w:t></w:r><w:bookmarkEnd w:id=\"7\"/></w:p>")
            + Table({{"inner"}})
            + QStringLiteral("<w:p><w:r><w:t>zwei</w:t></w:r></w:p></w:tc>"
                             "<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr>");
        // The bookmark "Mark" in the last row is the document's only one.
        auto doc = Make(QStringLiteral("<w:tbl><w:tblPr/>") + header + last + QStringLiteral("</w:tbl><w:p/>"));
        QCOMPARE(doc->BookmarkCount(), 1);
        DocumentTable table = doc->Table(1);
        table.AddRow();
        table.AddRow();
        // Two rows plus two added ones make 4. The added row has the last row's two cells.
        QCOMPARE(table.RowCount(), 4);
        QCOMPARE(table.CellCount(4), 2);
        // The nested table in the last row is not carried into the added rows, so the count stays
        // 1.
        QCOMPARE(table.TableCount(), 1);
        // The bookmark is not duplicated into the new rows.
        QCOMPARE(doc->BookmarkCount(), 1);
        table.SetCellText(4, 1, QStringLiteral("neu"));

        pugi::xml_document xml;
        QVERIFY(Written(*doc, xml));
        const pugi::xml_node tbl = xml.document_element().child("w:body").child("w:tbl");
        // The last row's two paragraphs read as "alt\nzwei", without the nested table's text. The
        // added rows are empty except where "neu" was written.
        QCOMPARE(fixture::TableRows(tbl), (QStringList{"Datum|Kunde", "alt\nzwei|", "|", "neu|"}));
        // For both added rows: cantSplit, the cell shading and the right alignment are kept. The
        // heading mark, the paragraph id, the vertical merge and the bookmark are dropped, and the
        // first cell holds only its tcPr and one paragraph.
        for (int r : {3, 4}) {
            const QByteArray row = "(//w:tbl)[1]/w:tr[" + QByteArray::number(r) + "]";
            QVERIFY(xml.select_node(row + "/w:trPr/w:cantSplit"));
            QVERIFY(!xml.select_node(row + "/w:trPr/w:tblHeader"));
            QVERIFY(!xml.select_node(row + "/@w14:paraId"));
            QCOMPARE(xml.select_nodes(row + "/w:tc[1]/*").size(), size_t(2));   // tcPr and one paragraph
            QCOMPARE(QString::fromUtf8(xml.select_node(row + "/w:tc[1]/w:tcPr/w:shd/@w:fill").attribute().value()),
                     QStringLiteral("EEF3F8"));
            QVERIFY(xml.select_node(row + "/w:tc[1]/w:p/w:pPr/w:jc[@w:val='right']"));
            QVERIFY(!xml.select_node(row + "/w:tc[2]/w:tcPr/w:vMerge"));
            QVERIFY(!xml.select_node(row + "//w:bookmarkStart"));
        }
        // The text written later takes the first run's formatting.
        QVERIFY(xml.select_node("(//w:tbl)[1]/w:tr[4]/w:tc[1]/w:p/w:r[w:t='neu']/w:rPr/w:b"));
    }

    void cellText_data()
    {
        // cell is the first cell's markup and text is what SetCellText gets. written is the text
        // expected back, and bookmarks is how many bookmarks should stay in the cell besides
        // "After".
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<int>("bookmarks");
        QTest::newRow("plain") << Para("alt") << "neu" << "neu" << 0;
        // The "\r\n" comes back as "\n", while the tab and the two spaces stay as given.
        QTest::newRow("line breaks and a tab") << Para("alt") << "08:00  Muster\r\n12:00\tBerg" << "08:00  Muster\n12:00\tBerg" << 0;
        QTest::newRow("empty text empties the cell") << Para("alt") + Para("mehr") << "" << "" << 0;
        QTest::newRow("paragraphs and a nested table become one paragraph")
            << Table({{"innen"}}) + Para("a") + Table({{"b"}}) + Para("c") << "neu" << "neu" << 0;
        // The bookmark inside the cell is removed with the old content, so only "After" is
        // counted.
        QTest::newRow("a bookmark inside goes with the text")
            << QStringLiteral("<w:p><w:bookmarkStart w:id=\"3\" w:name=\"Inside\"/><w:r><w:t>x</w:t></w:r>"
                              "<w:bookmarkEnd w:id=\"3\"/></w:p>")
            << "neu" << "neu" << 0;
        // Written markup stays literal characters through the round trip and is not parsed as
        // elements.
        QTest::newRow("markup in a text is only text") << Para("alt") << "<w:p>&amp;\"" << "<w:p>&amp;\"" << 0;
    }

    void cellText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(int, bookmarks);
        // The second cell, "rechts", and the bookmarked paragraph "After" with id 9 after the
        // table must come through untouched.
        auto doc = Make(QStringLiteral("<w:tbl><w:tblPr/><w:tr><w:tc>") + cell
                        + QStringLiteral("</w:tc><w:tc><w:p><w:r><w:t>rechts</w:t></w:r></w:p></w:tc></w:tr></w:tbl>")
                        + fixture::Bookmarked(QStringLiteral("After"), QStringLiteral("kept"), 9));
        doc->Table(1).SetCellText(1, 1, text);
        QCOMPARE(doc->BookmarkCount(), bookmarks + 1);
        pugi::xml_document xml;
        QVERIFY(Written(*doc, xml));
        const pugi::xml_node tbl = xml.document_element().child("w:body").child("w:tbl");
        QCOMPARE(fixture::TableRows(tbl), QStringList{written + QStringLiteral("|rechts")});
        // Whatever the first cell held, it ends with exactly one paragraph.
        QCOMPARE(xml.select_nodes("//w:tbl/w:tr/w:tc[1]/w:p").size(), size_t(1));
        QCOMPARE(xml.select_nodes("//w:tbl").size(), size_t(1));
    }

    void missingCellsThrow()
    {
        auto doc = Make(Table({{"a", "b"}}) + QStringLiteral("<w:p/>"));
        DocumentTable table = doc->Table(1);
        // Row 2 of a one-row table, cell 3 of a two-cell row and row 0 all throw.
        QVERIFY_THROWS_EXCEPTION(DocumentError, table.SetCellText(2, 1, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DocumentError, table.SetCellText(1, 3, QStringLiteral("x")));
        QVERIFY_THROWS_EXCEPTION(DocumentError, table.SetCellText(0, 1, QStringLiteral("x")));
        // Nothing was changed by the failures.
        pugi::xml_document xml;
        // After the failed calls the table still reads "a|b" and no bookmark was added.
        QVERIFY(Written(*doc, xml));
        QCOMPARE(fixture::TableRows(xml.document_element().child("w:body").child("w:tbl")), QStringList{"a|b"});
        QVERIFY(!xml.select_node("//w:bookmarkStart"));
        auto empty = Make(QStringLiteral("<w:tbl><w:tblPr/></w:tbl><w:p/>"));
        // A table with no rows has no last row to copy, so AddRow throws.
        QVERIFY_THROWS_EXCEPTION(DocumentError, empty->Table(1).AddRow());
    }

    void copyOnANewPage()
    {
        // The table carries a bookmark, as a filled template's may.
        auto doc = Make(Para("Kopf")
                        + QStringLiteral("<w:tbl><w:tblPr/>") + Row({"Datum", "Kunde"})
                        + QStringLiteral("<w:tr><w:tc><w:p><w:bookmarkStart w:id=\"4\" w:name=\"InTable\"/>"
                                         "<w:bookmarkEnd w:id=\"4\"/></w:p></w:tc><w:tc><w:p/></w:tc></w:tr></w:tbl>")
                        + Para("Ende"));
        DocumentTable first = doc->Table(1);
        // The copy keeps the table as it is now: the header and the row with the bookmark.
        const TableCopy blank = first.Copy();
        QVERIFY(!blank.IsEmpty());
        // Changes after the copy was taken don't reach it.
        first.AddRow();
        first.SetCellText(2, 2, QStringLiteral("Montag"));
        // The call returns the new table's number: 2 here and 3 for the second append.
        QCOMPARE(doc->AppendTableOnNewPage(QStringLiteral("Datum:\tDienstag"), blank), 2);
        // Changing the appended table changes neither the copy nor the third table made from it.
        doc->Table(2).AddRow();
        doc->Table(2).SetCellText(2, 2, QStringLiteral("Berg"));
        QCOMPARE(doc->AppendTableOnNewPage(QStringLiteral("Datum:\tMittwoch"), blank), 3);
        QCOMPARE(doc->TableCount(), 3);
        // Only the original's bookmark, and only once.
        QCOMPARE(doc->BookmarkCount(), 1);

        pugi::xml_document xml;
        QVERIFY(Written(*doc, xml));
        // Each append adds a heading paragraph (its page break read as "\n"), an empty spacer, the
        // table and an empty paragraph after it. The third table shows the copy's two rows
        // unchanged.
        QCOMPARE(BodyOutline(xml),
                 (QStringList{"p:Kopf", "table:Datum|Kunde/|Montag/|", "p:Ende", "p:\nDatum:\tDienstag", "p:",
                              "table:Datum|Kunde/|Berg/|", "p:", "p:\nDatum:\tMittwoch", "p:", "table:Datum|Kunde/|", "p:",
                              "sectPr"}));
        // The heading (read with its page break as a line break): a page
        // break, then 12-point bold text; the spacer 20 points.
        const pugi::xpath_node_set headings = xml.select_nodes("//w:body/w:p[w:r/w:br[@w:type='page']]");
        // There is one heading per append, and the original text has no page break.
        QCOMPARE(headings.size(), size_t(2));
        for (pugi::xpath_node h : headings) {
            const pugi::xml_node heading = h.node();
            QCOMPARE(QString::fromUtf8(heading.child("w:r").child("w:br").attribute("w:type").value()), QStringLiteral("page"));
            // The text run is the run after the page-break run.
            const pugi::xml_node text = heading.child("w:r").next_sibling("w:r");
            QVERIFY(text.child("w:rPr").child("w:b"));
            // w:sz counts half-points: 24 gives 12 points for the heading, and 40 gives 20 points
            // for the spacer's paragraph mark.
            QCOMPARE(QString::fromUtf8(text.child("w:rPr").child("w:sz").attribute("w:val").value()), QStringLiteral("24"));
            const pugi::xml_node spacer = heading.next_sibling("w:p");
            QCOMPARE(QString::fromUtf8(spacer.child("w:pPr").child("w:rPr").child("w:sz").attribute("w:val").value()),
                     QStringLiteral("40"));
            QVERIFY(!spacer.child("w:r"));
        }
    }

    void copyOfAnotherDocumentIsRefused()
    {
        auto one = Make(Table({{"a"}}) + QStringLiteral("<w:p/>"));
        auto two = Make(Table({{"b"}}) + QStringLiteral("<w:p/>"));
        // A copy from another document is refused, and so is a default-constructed TableCopy.
        // Neither call leaves a table behind.
        QVERIFY_THROWS_EXCEPTION(DocumentError, two->AppendTableOnNewPage(QStringLiteral("x"), one->Table(1).Copy()));
        QVERIFY_THROWS_EXCEPTION(DocumentError, two->AppendTableOnNewPage(QStringLiteral("x"), TableCopy()));
        QCOMPARE(two->TableCount(), 1);
    }
};

QTEST_MAIN(DocumentTablesTest)
#include "test_documenttables.moc"
