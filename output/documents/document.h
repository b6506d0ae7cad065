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
// as the word processor lists them. Values only ever become text of a run:
// whatever a value holds, it can't change the document's structure.

#include "output/documents/package.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace pugi {
class xml_document;
class xml_node;
} // namespace pugi

namespace vlt::docs {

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
    // a range that reaches into a further paragraph joins the two. Line breaks
    // (CR LF, CR, LF, vertical tab, form feed) become line breaks, tabs tabs,
    // and characters XML can't hold are dropped. Throws DocumentError when no
    // bookmark has the name or its range can't be replaced (its end missing,
    // or in another table cell than its start).
    void SetBookmarkText(const QString &name, const QString &text);

    // The word processor updates the document's fields (the date of a letter)
    // when it opens it.
    void UpdateFieldsOnOpen();

    // The document as the bytes of a .docx file.
    QByteArray ToBytes() const;

    // The main part's name in the package, such as "word/document.xml".
    const QString &MainPartName() const { return m_mainPart; }

private:
    struct XmlPart;
    struct Bookmark;

    Document();
    XmlPart &Parse(const QString &name);
    void DropDuplicateBookmarks();
    const std::vector<Bookmark> &Bookmarks() const;
    const Bookmark *FindBookmark(const QString &name) const;
    void ReplaceRange(XmlPart &part, pugi::xml_node start, const QString &text);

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
