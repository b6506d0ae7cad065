#pragma once
// A word-processing document made from an Office Open XML template, filled as
// the printouts fill it and handed on as a .docx.
//
//   auto doc = Document::FromTemplate(ProgramPath("\\Templates\\Reservation_Deutsch.dotx"));
//   for (int i = doc->BookmarkCount(); i >= 1; --i)
//       doc->SetBookmarkText(doc->BookmarkName(i), text);
//   doc->UpdateFieldsOnOpen();
//   QByteArray docx = doc->ToBytes();
//
// Bookmarks are those of the main text and of its headers and footers, listed
// as the word processor lists them. Tables are those of the main text. Values
// only ever become text of a run: whatever a value holds, it can't change the
// document's structure.
//
//   DocumentTable list = doc->Table(1);
//   TableCopy blank = list.Copy();          // as it stands now
//   list.AddRow();
//   list.SetCellText(2, 1, text);
//   doc->AppendTableOnNewPage(heading, blank);

#include "output/documents/package.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <memory>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
struct xml_node_struct;
} // namespace pugi

namespace vlt::docs {

class Document;
class TableCopy;

// A table of a document's main text, as the word processor numbers them. The
// handle holds while the table stays in the document: writing the text of a
// cell that holds it removes it, and the handle must not be used after that.
// Rows and cells count from 1; a row's cells are its cells as they stand,
// whatever columns they span. Every member throws DocumentError for a row,
// cell or table the table does not have.
class DocumentTable
{
public:
    int RowCount() const;
    int CellCount(int row) const;

    // Appends a row like the last one: its row and cell formatting, each cell
    // emptied to one paragraph with the formatting of its first paragraph and
    // first run. Cells merged down with the row above start afresh, and the
    // new row is never a heading row repeated on each page.
    void AddRow() const;

    // Replaces all that the cell holds (paragraphs, nested tables) by the text,
    // in one paragraph, written as a bookmark's text is (Document::SetBookmarkText).
    void SetCellText(int row, int column, const QString &text) const;

    // The tables nested in this table's cells, one level down, in the order of
    // the text (row by row, cell by cell).
    int TableCount() const;
    DocumentTable Table(int n) const;

    // The table as it stands now, for Document::AppendTableOnNewPage; later
    // changes of the table don't reach the copy. Bookmarks and comment marks
    // inside stay with the original.
    TableCopy Copy() const;

private:
    friend class Document;
    DocumentTable(Document *document, pugi::xml_node_struct *table) : m_document(document), m_table(table) {}
    Document *m_document;
    pugi::xml_node_struct *m_table;
};

// A table taken by DocumentTable::Copy, for its own document only.
class TableCopy
{
public:
    TableCopy();
    ~TableCopy();
    TableCopy(const TableCopy &);
    TableCopy &operator=(const TableCopy &);
    bool IsEmpty() const { return !m_xml; }

private:
    friend class Document;
    friend class DocumentTable;
    const Document *m_document = nullptr;
    std::shared_ptr<const pugi::xml_document> m_xml;
};

class Document
{
public:
    // A new document from the template at path: its parts as they are, the
    // main part typed as a document instead of a template. A .docx serves as
    // a template too. Throws DocumentError when the file is missing or no
    // word-processing package.
    static std::unique_ptr<Document> FromTemplate(const QString &path);
    static std::unique_ptr<Document> FromPackage(Package package);
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // The bookmarks by name, alphabetical without regard to letter case;
    // hidden ones (names beginning with "_", such as "_GoBack") are left out.
    // Of names that differ only in letter case the first in the text is kept
    // as the document is made; the others are dropped. Index 1 is the first. The list follows every change: a bookmark
    // whose text was set is gone from it.
    int BookmarkCount() const;
    // Throws DocumentError for an index outside 1..BookmarkCount().
    QString BookmarkName(int index) const;
    // By name without regard to letter case.
    bool BookmarkExists(const QString &name) const;

    // Replaces what the bookmark's range holds by the text, written in the
    // formatting of the range's first run (of the run before it when the range
    // is empty). The bookmark goes with it, as it does in the word processor;
    // an empty text takes a separator with it that would otherwise start or
    // end the line (", " before the date of "City, date" with no city);
    // a range that reaches into a further paragraph joins the two. Line breaks
    // (CR LF, CR, LF, vertical tab, form feed) become line breaks, tabs tabs,
    // and characters XML can't hold are dropped. Throws DocumentError when no
    // bookmark has the name or its range can't be replaced (its end missing,
    // or in another table cell than its start).
    void SetBookmarkText(const QString &name, const QString &text);

    // The tables of the main text, in its order: those at the top level of the
    // body, also inside a content control there, not those nested in a table's
    // cells (DocumentTable::Table) nor in text boxes. Table(n) throws
    // DocumentError for n outside 1..TableCount().
    int TableCount() const;
    DocumentTable Table(int n);

    // Appends at the end of the main text: a page break and the heading in
    // 12-point bold (tabs and line breaks as in SetBookmarkText), a 20-point
    // spacer paragraph, the copied table, and the empty paragraph that follows
    // a table. Returns the new table's number. Throws DocumentError for a copy
    // of another document or an empty one.
    int AppendTableOnNewPage(const QString &heading, const TableCopy &table);

    // The word processor updates the document's fields (the date of a letter)
    // when it opens it.
    void UpdateFieldsOnOpen();

    // Writes now as the stored result of every date field (DATE, TIME,
    // CREATEDATE, SAVEDATE) of the main text, its headers and footers, in the
    // field's own picture (its \@ switch; else the short date or time) and
    // in locale's names, so a viewer that shows stored results shows today.
    void SetDateFieldResults(const QDateTime &now, const QLocale &locale);

    // The document as the bytes of a .docx file.
    QByteArray ToBytes() const;

    // The main part's name in the package, such as "word/document.xml".
    const QString &MainPartName() const { return m_mainPart; }

private:
    friend class DocumentTable;
    struct XmlPart;
    struct Bookmark;

    Document();
    XmlPart &MainPart() const { return *m_parts.front(); }
    pugi::xml_node Body() const;
    XmlPart &Parse(const QString &name);
    void DropDuplicateBookmarks();
    const std::vector<Bookmark> &Bookmarks() const;
    const Bookmark *FindBookmark(const QString &name) const;
    void ReplaceRange(XmlPart &part, pugi::xml_node start, const QString &text);
    // An emptied range at mark takes its separator with it: the one that
    // would start its paragraph's text (", " before a date when the city is
    // empty), or else the one that would end it.
    static void DropLoneSeparator(const XmlPart &part, pugi::xml_node paragraph, pugi::xml_node mark);
    // A run of the text after anchor in parent, in a copy of the run
    // properties props (none when props is empty); nothing for an empty text.
    static pugi::xml_node InsertTextRun(const XmlPart &part, pugi::xml_node parent, pugi::xml_node anchor,
                                        pugi::xml_node props, const QString &text);

    Package m_package;
    QString m_mainPart;
    // The main part first, then its headers and footers; parsed parts are
    // written back by ToBytes.
    std::vector<std::unique_ptr<XmlPart>> m_parts;
    size_t m_storyParts = 0;   // the first parts, which hold bookmarks
    mutable std::vector<Bookmark> m_bookmarks;
    mutable bool m_bookmarksRead = false;
};

} // namespace vlt::docs
