// The tables of the document's main text: rows added like the last, cells
// written, copies appended on a new page.
#include "output/documents/document.h"

#include "output/documents/documentxml.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace vlt::docs {

using namespace ooxml;

namespace {

// The next node in the order of the text that lies inside root; none after
// root's last descendant.
pugi::xml_node NextWithin(pugi::xml_node node, pugi::xml_node root, bool intoChildren = true)
{
    // With intoChildren false, the node's own subtree is skipped. The climb stops at root, so the
    // walk never leaves it.
    if (intoChildren && node.first_child())
        return node.first_child();
    while (node && node != root) {
        if (node.next_sibling())
            return node.next_sibling();
        node = node.parent();
    }
    return pugi::xml_node();
}

// The elements w + local below root, in the order of the text, going neither
// into those found nor into other tables or text boxes: the rows of a table,
// the cells of a row, a table's nested tables one level down.
std::vector<pugi::xml_node> Collect(pugi::xml_node root, const std::string &w, const char *local)
{
    // Names are compared in qualified form with the part's prefix, for example "w:" + "tr" gives
    // "w:tr".
    const std::string target = w + local;
    const std::string table = w + "tbl";
    const std::string textBox = w + "txbxContent";
    std::vector<pugi::xml_node> found;
    // The walk starts at root's first child, so root itself is never collected.
    for (pugi::xml_node n = root.first_child(); n;) {
        bool into = n.type() == pugi::node_element;
        if (into && target == n.name()) {
            // The walk does not descend into a found element. Because of this, Collect(body,
            // "tbl") returns no nested tables, and Collect(table, "tr") returns no rows of nested
            // tables.
            found.push_back(n);
            into = false;
        } else if (into && (table == n.name() || textBox == n.name())) {
            into = false;
        }
        n = NextWithin(n, root, into);
    }
    return found;
}

// What must stay unique in a document leaves a copy of a piece of it:
// bookmarks, comment marks, permission ranges, the ids of content controls and
// of paragraphs. The originals keep them.
void StripUniqueMarks(pugi::xml_node root, const std::string &w)
{
    static const char *const marks[] = {"bookmarkStart",   "bookmarkEnd",     "commentRangeStart",
                                        "commentRangeEnd", "commentReference", "permStart",
                                        "permEnd"};
    std::vector<pugi::xml_node> drop;
    // This walk includes root itself, so marks on the copied element are stripped too.
    for (pugi::xml_node n = root; n; n = NextWithin(n, root)) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string name = n.name();
        for (const char *mark : marks) {
            // Matches are only noted here and are removed after the walk, because removing a node
            // during the walk would lose the walk's place.
            if (name == w + mark)
                drop.push_back(n);
        }
        // Only a w:id that is a child of content-control properties is dropped. Bookmark ids are
        // attributes and leave with their bookmarks above.
        if (name == w + "id" && std::string(n.parent().name()) == w + "sdtPr")
            drop.push_back(n);
        for (pugi::xml_attribute a = n.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            const char *colon = std::strchr(a.name(), ':');
            const char *local = colon ? colon + 1 : a.name();
            // Attributes named paraId or textId under any prefix (w14:paraId, for one) are
            // removed; attributes without a prefix are kept.
            if (colon && (std::strcmp(local, "paraId") == 0 || std::strcmp(local, "textId") == 0))
                n.remove_attribute(a);
            a = next;
        }
    }
    for (pugi::xml_node n : drop)
        n.parent().remove_child(n);
}

// Every child with each of the names is removed, not only the first. A null parent does nothing,
// so callers may pass a child that is absent.
void RemoveChildren(pugi::xml_node parent, const std::string &w, std::initializer_list<const char *> locals)
{
    if (!parent)
        return;
    for (const char *local : locals) {
        while (pugi::xml_node c = parent.child((w + local).c_str()))
            parent.remove_child(c);
    }
}

// Revision marks of copied properties: the copy is new text, not a change.
void DropRevisions(pugi::xml_node props, const std::string &w)
{
    RemoveChildren(props, w, {"ins", "del", "moveFrom", "moveTo", "rPrChange", "pPrChange", "trPrChange",
                              "tcPrChange", "cellIns", "cellDel", "cellMerge"});
    // The run properties inside paragraph properties (those of the paragraph mark) lose their
    // revision marks as well.
    RemoveChildren(props.child((w + "rPr").c_str()), w, {"ins", "del", "moveFrom", "moveTo", "rPrChange"});
}

} // namespace

pugi::xml_node Document::Body() const
{
    const XmlPart &main = MainPart();
    return main.xml.document_element().child(main.W("body").c_str());
}

int Document::TableCount() const
{
    // Table uses the same Collect, so the count and the numbering agree.
    return int(Collect(Body(), MainPart().w, "tbl").size());
}

DocumentTable Document::Table(int n)
{
    const std::vector<pugi::xml_node> tables = Collect(Body(), MainPart().w, "tbl");
    if (n < 1 || n > int(tables.size()))
        throw DocumentError(QStringLiteral("The document has no table number %1.").arg(n));
    return DocumentTable(this, tables[size_t(n - 1)].internal_object());
}

int Document::AppendTableOnNewPage(const QString &heading, const TableCopy &table)
{
    // A default TableCopy holds no XML. A copy taken from another Document's table is refused by
    // comparing the document pointer.
    if (table.IsEmpty() || table.m_document != this)
        throw DocumentError(QStringLiteral("The table to append is no copy of this document's."));
    XmlPart &part = MainPart();
    pugi::xml_node body = Body();
    // The section's properties stay the body's last element.
    pugi::xml_node last = body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    const pugi::xml_node sectPr = part.Is(last, "sectPr") ? last : pugi::xml_node();
    // Each new block goes before sectPr when there is one, so successive calls keep the order of
    // the text.
    const auto add = [&](const char *local) {
        return sectPr ? body.insert_child_before(part.W(local).c_str(), sectPr) : body.append_child(part.W(local).c_str());
    };
    const auto size = [&](pugi::xml_node props, const char *halfPoints) {
        props.append_child(part.W("sz").c_str()).append_attribute(part.W("val").c_str()) = halfPoints;
        props.append_child(part.W("szCs").c_str()).append_attribute(part.W("val").c_str()) = halfPoints;
    };

    // keepNext keeps the heading on the same page as the spacer after it. The rPr of the paragraph
    // properties formats the paragraph mark, and the same rPr is copied for the heading's run.
    pugi::xml_node title = add("p");
    pugi::xml_node titleProps = title.append_child(part.W("pPr").c_str());
    titleProps.append_child(part.W("keepNext").c_str());
    pugi::xml_node titleFont = titleProps.append_child(part.W("rPr").c_str());
    titleFont.append_child(part.W("b").c_str());
    size(titleFont, "24");
    // The page break comes first in the heading's own paragraph, and the heading text follows it
    // on the new page.
    pugi::xml_node pageBreak = title.append_child(part.W("r").c_str());
    pageBreak.append_child(part.W("br").c_str()).append_attribute(part.W("type").c_str()) = "page";
    // An empty heading inserts no run and leaves only the page break.
    InsertTextRun(part, title, pageBreak, titleFont, heading);

    pugi::xml_node spacer = add("p");
    // The spacer holds no run; its height comes from the size of its paragraph mark, given in half
    // points like the heading's "24".
    size(spacer.append_child(part.W("pPr").c_str()).append_child(part.W("rPr").c_str()), "40");

    // The copy's document holds the table as its only top-level node, as DocumentTable::Copy
    // stored it.
    const pugi::xml_node copy = table.m_xml->first_child();
    const pugi::xml_node added = sectPr ? body.insert_copy_before(copy, sectPr) : body.append_copy(copy);
    // A table is followed by a paragraph.
    add("p");

    // The new table is at the top level of the body, so Collect finds it. With two tables before
    // it, the result is 3.
    const std::vector<pugi::xml_node> tables = Collect(body, part.w, "tbl");
    return int(std::find(tables.begin(), tables.end(), added) - tables.begin()) + 1;
}

namespace {

pugi::xml_node RowAt(pugi::xml_node table, const std::string &w, int row)
{
    // Rows inside a content control count as the table's rows; rows of nested tables do not.
    const std::vector<pugi::xml_node> rows = Collect(table, w, "tr");
    if (row < 1 || row > int(rows.size()))
        throw DocumentError(QStringLiteral("The table has no row %1.").arg(row));
    return rows[size_t(row - 1)];
}

pugi::xml_node CellAt(pugi::xml_node table, const std::string &w, int row, int column)
{
    const std::vector<pugi::xml_node> cells = Collect(RowAt(table, w, row), w, "tc");
    // A row's cells are counted as they stand, so a cell spanning two columns is one cell.
    if (column < 1 || column > int(cells.size()))
        throw DocumentError(QStringLiteral("Row %1 of the table has no cell %2.").arg(row).arg(column));
    return cells[size_t(column - 1)];
}

// The cell's content becomes one empty paragraph with the formatting of its
// first paragraph and of that paragraph's first run (with text, if any).
void EmptyCell(pugi::xml_node cell, const std::string &w)
{
    // The formatting of the first run that has both properties and text is used. For a first
    // paragraph whose runs are (rPr, field char) and (rPr, text), the second run's properties win.
    // When no run has text, the first run with properties is used.
    const std::vector<pugi::xml_node> paragraphs = Collect(cell, w, "p");
    pugi::xml_node paraProps;
    pugi::xml_node runProps;
    if (!paragraphs.empty()) {
        paraProps = paragraphs.front().child((w + "pPr").c_str());
        for (pugi::xml_node run : Collect(paragraphs.front(), w, "r")) {
            pugi::xml_node props = run.child((w + "rPr").c_str());
            if (props && (!runProps || run.child((w + "t").c_str()))) {
                runProps = props;
                if (run.child((w + "t").c_str()))
                    break;
            }
        }
    }
    // The new paragraph is added before the rest is removed, so the cell always keeps a paragraph.
    pugi::xml_node p = cell.append_child((w + "p").c_str());
    if (paraProps)
        DropRevisions(p.append_copy(paraProps), w);
    // The run gets only properties and no text.
    if (runProps)
        DropRevisions(p.append_child((w + "r").c_str()).append_copy(runProps), w);
    // Everything but the new paragraph and the cell properties is removed, including nested
    // tables, content controls and bookmarks.
    for (pugi::xml_node n = cell.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n != p && std::string(n.name()) != w + "tcPr")
            cell.remove_child(n);
        n = next;
    }
    pugi::xml_node cellProps = cell.child((w + "tcPr").c_str());
    RemoveChildren(cellProps, w, {"vMerge"});
    DropRevisions(cellProps, w);
}

} // namespace

int DocumentTable::RowCount() const
{
    return int(Collect(pugi::xml_node(m_table), m_document->MainPart().w, "tr").size());
}

int DocumentTable::CellCount(int row) const
{
    const std::string &w = m_document->MainPart().w;
    return int(Collect(RowAt(pugi::xml_node(m_table), w, row), w, "tc").size());
}

void DocumentTable::AddRow() const
{
    const std::string &w = m_document->MainPart().w;
    // The copy is inserted next to the last row inside that row's own parent. If the last row sits
    // in a content control, the new row lands in that control too.
    const std::vector<pugi::xml_node> rows = Collect(pugi::xml_node(m_table), w, "tr");
    if (rows.empty())
        throw DocumentError(QStringLiteral("The table has no row to add another like."));
    const pugi::xml_node last = rows.back();
    pugi::xml_node row = last.parent().insert_copy_after(last, last);
    // The copy's bookmarks, comment marks and ids are stripped, so names and ids stay unique and
    // the originals keep them.
    StripUniqueMarks(row, w);
    pugi::xml_node rowProps = row.child((w + "trPr").c_str());
    RemoveChildren(rowProps, w, {"tblHeader"});
    DropRevisions(rowProps, w);
    for (pugi::xml_node cell : Collect(row, w, "tc")) {
        // Out of a content control or custom markup around it: the copy's
        // cells are plain cells.
        pugi::xml_node top = cell;
        while (top.parent() != row)
            top = top.parent();
        if (top != cell)
            row.insert_move_before(cell, top);
        EmptyCell(cell, w);
    }
    // Only cells, row properties and table property exceptions stay; the now empty wrappers and
    // row-level marks are removed.
    for (pugi::xml_node n = row.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        const std::string name = n.name();
        if (name != w + "tc" && name != w + "trPr" && name != w + "tblPrEx")
            row.remove_child(n);
        n = next;
    }
}

void DocumentTable::SetCellText(int row, int column, const QString &text) const
{
    Document::XmlPart &part = m_document->MainPart();
    const std::string &w = part.w;
    // CellAt throws for a missing row or cell before the cell is changed.
    pugi::xml_node cell = CellAt(pugi::xml_node(m_table), w, row, column);
    std::vector<pugi::xml_node> paragraphs;
    for (pugi::xml_node n : cell.children()) {
        if (part.Is(n, "p"))
            paragraphs.push_back(n);
    }
    // A cell with no direct paragraph, only a content control for one, is emptied first so that it
    // has one.
    if (paragraphs.empty()) {
        EmptyCell(cell, w);
        paragraphs.push_back(cell.child(part.W("p").c_str()));
    }
    // Blocks before the first paragraph and after the last (a nested table,
    // a content control) go with the rest; the range takes what lies between.
    pugi::xml_node first = paragraphs.front();
    pugi::xml_node final = paragraphs.back();
    bool inside = false;
    // Elements outside the first..last paragraph span are removed, except the cell properties and
    // range marks, so the document's bookmarks and comment ranges there survive.
    for (pugi::xml_node n = cell.first_child(); n;) {
        const pugi::xml_node next = n.next_sibling();
        if (n == first)
            inside = true;
        const bool mark = part.Is(n, "bookmarkStart") || part.Is(n, "bookmarkEnd") || part.Is(n, "commentRangeStart")
                          || part.Is(n, "commentRangeEnd") || part.Is(n, "permStart") || part.Is(n, "permEnd");
        if (!inside && n.type() == pugi::node_element && !part.Is(n, "tcPr") && !mark)
            cell.remove_child(n);
        if (n == final)
            inside = false;
        n = next;
    }
    // A range over the cell's paragraphs, replaced as a bookmark's is.
    const char *const id = "cell";   // no document's bookmark has such an id
    pugi::xml_node props = first.child(part.W("pPr").c_str());
    // The start goes after the paragraph properties, because pPr must stay a paragraph's first
    // child.
    pugi::xml_node start = props ? first.insert_child_after(part.W("bookmarkStart").c_str(), props)
                                 : first.prepend_child(part.W("bookmarkStart").c_str());
    start.append_attribute(part.W("id").c_str()) = id;
    // The end closes the last paragraph, so the range covers every paragraph between. ReplaceRange
    // joins them into one.
    pugi::xml_node end = final.append_child(part.W("bookmarkEnd").c_str());
    end.append_attribute(part.W("id").c_str()) = id;
    try {
        m_document->ReplaceRange(part, start, text);
    } catch (const DocumentError &) {
        start.parent().remove_child(start);
        end.parent().remove_child(end);
        throw;
    }
    // The replaced content may have held bookmarks, so the bookmark list is read again when next
    // asked for.
    m_document->m_bookmarksRead = false;
}

int DocumentTable::TableCount() const
{
    return int(Collect(pugi::xml_node(m_table), m_document->MainPart().w, "tbl").size());
}

DocumentTable DocumentTable::Table(int n) const
{
    // Only tables one level down are returned, since Collect does not descend into a found table.
    // Their numbering matches TableCount.
    const std::vector<pugi::xml_node> tables = Collect(pugi::xml_node(m_table), m_document->MainPart().w, "tbl");
    if (n < 1 || n > int(tables.size()))
        throw DocumentError(QStringLiteral("The table holds no table number %1.").arg(n));
    return DocumentTable(m_document, tables[size_t(n - 1)].internal_object());
}

TableCopy DocumentTable::Copy() const
{
    // The copy lives in a document of its own; TableCopy objects copied from this one share it
    // through the shared pointer.
    auto xml = std::make_shared<pugi::xml_document>();
    // Unique marks are stripped from the copy only; the table in the document keeps them.
    StripUniqueMarks(xml->append_copy(pugi::xml_node(m_table)), m_document->MainPart().w);
    TableCopy copy;
    copy.m_document = m_document;
    copy.m_xml = std::move(xml);
    return copy;
}

TableCopy::TableCopy() = default;
TableCopy::~TableCopy() = default;
// Copying a TableCopy copies the document pointer and shares the stored table.
TableCopy::TableCopy(const TableCopy &) = default;
TableCopy &TableCopy::operator=(const TableCopy &) = default;

} // namespace vlt::docs
