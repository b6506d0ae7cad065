// The document made from its package, its bookmarks and the text that
// replaces them.
#include "output/documents/document.h"

#include "output/documents/documentxml.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <string>

namespace vlt::docs {

using namespace ooxml;

namespace {

// FromPackage accepts a main part of either type and rewrites the template type to the document
// type.
const QString TemplateType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString DocumentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

// Strict: a node is never its own ancestor. This matters where the end's own paragraph must not be
// treated as covered by the range.
bool IsAncestorOf(pugi::xml_node ancestor, pugi::xml_node node)
{
    for (pugi::xml_node n = node.parent(); n; n = n.parent()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

bool IsXmlChar(char32_t c)
{
    // The Char set of XML 1.0. InsertTextRun drops any character outside it, such as control
    // characters other than tab, LF and CR.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}

// Separators that stand between the parts of a line: "City, date",
// "Company · City". A hyphen is left alone: it is part of words.
bool IsSeparator(QChar c)
{
    // Comma, semicolon, bar, slash, middle dot (U+00B7) and en dash (U+2013).
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char('/')
           || c == QChar(0x00B7) || c == QChar(0x2013);
}

bool IsBlank(const std::vector<pugi::xml_node> &texts)
{
    // True for an empty list as well, so a side of the mark with no text counts as blank.
    return std::all_of(texts.begin(), texts.end(),
                       [](pugi::xml_node t) { return FromUtf8(t.text().get()).trimmed().isEmpty(); });
}

// The first text with more than blanks of the list (from its end when
// backwards); nothing when all are blank.
pugi::xml_node FirstWords(const std::vector<pugi::xml_node> &texts, bool backwards)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        const pugi::xml_node t = texts[backwards ? texts.size() - 1 - i : i];
        if (!FromUtf8(t.text().get()).trimmed().isEmpty())
            return t;
    }
    return pugi::xml_node();
}

} // namespace

// part points at an XmlPart owned through a unique_ptr in m_parts, so it stays valid when m_parts
// grows. start is the bookmarkStart element.
struct Document::Bookmark
{
    QString name;
    XmlPart *part;
    pugi::xml_node start;
};

Document::Document() = default;
Document::~Document() = default;

std::unique_ptr<Document> Document::FromTemplate(const QString &path)
{
    return FromPackage(Package::Read(path));
}

std::unique_ptr<Document> Document::FromPackage(Package package)
{
    std::unique_ptr<Document> doc(new Document);
    // The package is validated step by step: content types, the root officeDocument relationship,
    // the content type, the root element, then headers and footers. Any failure throws before the
    // document is returned.
    doc->m_package = std::move(package);
    Package &pkg = doc->m_package;
    if (!pkg.Has(ContentTypesPart))
        throw DocumentError(QStringLiteral("The package has no content types."));

    // When several root relationships are of type officeDocument, the last one wins.
    for (const Relationship &r : ReadRelationships(pkg, QString())) {
        if (r.type == QLatin1String("officeDocument"))
            doc->m_mainPart = r.target;
    }
    if (doc->m_mainPart.isEmpty() || !pkg.Has(doc->m_mainPart))
        throw DocumentError(QStringLiteral("The package has no main document part."));

    // The new document is a document, whatever its template was.
    const QString type = ContentTypeOf(pkg, doc->m_mainPart);
    if (type == TemplateType)
        ContentTypeOf(pkg, doc->m_mainPart, DocumentType);
    else if (type != DocumentType)
        throw DocumentError(QStringLiteral("The package is no word-processing document or template (%1).").arg(type));

    XmlPart &main = doc->Parse(doc->m_mainPart);
    if (main.xml.document_element().name() != main.W("document"))
        throw DocumentError(QStringLiteral("The main part holds no document."));
    for (const Relationship &r : ReadRelationships(pkg, doc->m_mainPart)) {
        // Header and footer relationships whose target part is missing are skipped without an
        // error.
        if ((r.type == QLatin1String("header") || r.type == QLatin1String("footer")) && pkg.Has(r.target))
            doc->Parse(r.target);
    }
    // Only the parts parsed so far (main, headers, footers) are searched for bookmarks; any part
    // parsed later is not.
    doc->m_storyParts = doc->m_parts.size();
    doc->DropDuplicateBookmarks();
    return doc;
}

// seen is shared by all story parts, lowercased, and filled in part order (main first). A footer's
// name that equals one in the body, ignoring case, loses its marks.
void Document::DropDuplicateBookmarks()
{
    // As the word processor does on opening: of names that differ only in
    // letter case the first in the text stays, the others lose their marks.
    QStringList seen;
    for (size_t i = 0; i < m_storyParts; ++i) {
        XmlPart &part = *m_parts[i];
        const std::string idAttr = part.W("id");
        const std::string nameAttr = part.W("name");
        std::vector<pugi::xml_node> drop;
        for (pugi::xml_node n = part.xml.document_element(); n; n = NextInOrder(n)) {
            if (!part.Is(n, "bookmarkStart"))
                continue;
            const QString name = FromUtf8(n.attribute(nameAttr.c_str()).value()).toLower();
            if (!seen.contains(name)) {
                seen.append(name);
                continue;
            }
            drop.push_back(n);
            // Only the first bookmarkEnd with the same id after the start is dropped with it.
            for (pugi::xml_node e = NextInOrder(n); e; e = NextInOrder(e)) {
                if (part.Is(e, "bookmarkEnd")
                    && std::strcmp(e.attribute(idAttr.c_str()).value(), n.attribute(idAttr.c_str()).value()) == 0) {
                    drop.push_back(e);
                    break;
                }
            }
        }
        // Nodes are removed only after the walk, so NextInOrder never steps from a removed node.
        for (pugi::xml_node n : drop)
            n.parent().remove_child(n);
    }
}

Document::XmlPart &Document::Parse(const QString &name)
{
    // Parts are matched by name ignoring case, so a header referenced twice is parsed once.
    for (auto &p : m_parts) {
        if (p->name.compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    }
    auto part = std::make_unique<XmlPart>();
    part->name = name;
    ParseXml(part->xml, m_package.Part(name), name);
    // The prefix bound to the word-processing namespace on the root element is kept in w. A part
    // whose root has no such prefix is rejected.
    if (!PrefixOf(part->xml.document_element(), WordNs, &part->w))
        throw DocumentError(QStringLiteral("The part %1 is no word-processing part.").arg(name));
    m_parts.push_back(std::move(part));
    return *m_parts.back();
}

const std::vector<Document::Bookmark> &Document::Bookmarks() const
{
    // Cached until SetBookmarkText clears m_bookmarksRead, because a replacement removes the
    // bookmark's nodes and the cached pointers would dangle.
    if (m_bookmarksRead)
        return m_bookmarks;
    m_bookmarks.clear();
    for (size_t i = 0; i < m_storyParts; ++i) {
        XmlPart &part = *m_parts[i];
        const std::string startName = part.W("bookmarkStart");
        const std::string nameAttr = part.W("name");
        for (pugi::xml_node n = part.xml.document_element(); n; n = NextInOrder(n)) {
            if (n.type() != pugi::node_element || startName != n.name())
                continue;
            const QString name = FromUtf8(n.attribute(nameAttr.c_str()).value());
            // Names that are empty or begin with an underscore are never listed, so they cannot be
            // found, counted or set.
            if (name.isEmpty() || name.startsWith(QLatin1Char('_')))
                continue;
            m_bookmarks.push_back({name, &part, n});
        }
    }
    // Sorted by name ignoring case. The stable sort keeps equal names in text order, so
    // FindBookmark returns the first one.
    std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(), [](const Bookmark &a, const Bookmark &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    m_bookmarksRead = true;
    return m_bookmarks;
}

const Document::Bookmark *Document::FindBookmark(const QString &name) const
{
    // The pointer returned points into the cache and stays valid only until the cache is rebuilt.
    for (const Bookmark &b : Bookmarks()) {
        if (b.name.compare(name, Qt::CaseInsensitive) == 0)
            return &b;
    }
    return nullptr;
}

int Document::BookmarkCount() const
{
    return int(Bookmarks().size());
}

QString Document::BookmarkName(int index) const
{
    const auto &list = Bookmarks();
    // Indexes are 1-based and follow the sorted order, not the order in the text.
    if (index < 1 || index > int(list.size()))
        throw DocumentError(QStringLiteral("The document has no bookmark number %1.").arg(index));
    return list[size_t(index - 1)].name;
}

bool Document::BookmarkExists(const QString &name) const
{
    return FindBookmark(name) != nullptr;
}

void Document::SetBookmarkText(const QString &name, const QString &text)
{
    const Bookmark *b = FindBookmark(name);
    if (!b)
        throw DocumentError(QStringLiteral("The document has no bookmark %1.").arg(name));
    // The bookmark itself disappears with its marks, so a second call with the same name throws.
    ReplaceRange(*b->part, b->start, text);
    m_bookmarksRead = false;
}

void Document::ReplaceRange(XmlPart &part, pugi::xml_node start, const QString &text)
{
    // Replaces everything between a bookmark's marks with one run of text. Marks that stand
    // outside paragraphs are first moved into paragraphs; the run copies the range's formatting;
    // partial bookmarks and comments are kept; and a range spanning paragraphs merges them into
    // one.
    const std::string idAttr = part.W("id");
    const std::string id = start.attribute(idAttr.c_str()).value();
    const QString name = FromUtf8(start.attribute(part.W("name").c_str()).value());

    // The end: the first bookmarkEnd of the same id after the start.
    pugi::xml_node end;
    for (pugi::xml_node n = NextInOrder(start); n && !end; n = NextInOrder(n)) {
        if (part.Is(n, "bookmarkEnd") && id == n.attribute(idAttr.c_str()).value())
            end = n;
    }
    if (!end)
        throw DocumentError(QStringLiteral("The bookmark %1 has no end.").arg(name));

    // Both ends into paragraphs: a start between paragraphs moves to the
    // beginning of the next one, an end to the close of the one before.
    const auto moveToStart = [&](pugi::xml_node marker, pugi::xml_node paragraph) {
        // A marker goes after pPr, which must stay the paragraph's first child.
        pugi::xml_node props = paragraph.child(part.W("pPr").c_str());
        if (props)
            paragraph.insert_move_after(marker, props);
        else
            paragraph.prepend_move(marker);
    };
    // Case: the start stands between paragraphs. If a paragraph begins before the end, the start
    // moves to its beginning.
    if (!part.ParagraphOf(start)) {
        pugi::xml_node paragraph;
        for (pugi::xml_node n = NextInOrder(start); n && n != end && !paragraph; n = NextInOrder(n)) {
            if (part.Is(n, "p"))
                paragraph = n;
        }
        if (paragraph) {
            moveToStart(start, paragraph);
        } else if (!part.ParagraphOf(end)) {
            // An empty range between paragraphs: it stands at the next one.
            for (pugi::xml_node n = NextInOrder(end); n && !paragraph; n = NextInOrder(n)) {
                if (part.Is(n, "p"))
                    paragraph = n;
            }
            // An empty range before a paragraph: both marks move to its beginning, start before
            // end.
            if (paragraph) {
                moveToStart(end, paragraph);
                paragraph.insert_move_before(start, end);
            } else {
                // With no paragraph after the range, both marks are appended to the last paragraph
                // before it.
                for (pugi::xml_node n = PreviousInOrder(start); n && !paragraph; n = PreviousInOrder(n)) {
                    if (part.Is(n, "p"))
                        paragraph = n;
                }
                if (!paragraph)
                    throw DocumentError(QStringLiteral("The bookmark %1 stands in no paragraph.").arg(name));
                paragraph.append_move(start);
                paragraph.append_move(end);
            }
        }
    }
    // An end outside paragraphs goes to the close of the last paragraph the range touches.
    // Example: a range running from paragraph A through a table ends in the table's last
    // paragraph. With no such paragraph, it goes to the start's paragraph.
    if (!part.ParagraphOf(end)) {
        pugi::xml_node last;
        for (pugi::xml_node n = NextInOrder(start); n && n != end; n = NextInOrder(n)) {
            if (pugi::xml_node p = part.ParagraphOf(n))
                last = p;
        }
        if (!last)
            last = part.ParagraphOf(start);
        last.append_move(end);
    }
    pugi::xml_node first = part.ParagraphOf(start);
    pugi::xml_node final = part.ParagraphOf(end);
    // Both paragraphs must have the same parent, such as the body or one cell. Otherwise merging
    // them would move content out of a cell.
    if (first.parent() != final.parent())
        throw DocumentError(QStringLiteral("The bookmark %1 reaches across table cells.").arg(name));

    // The formatting: the range's first run with text, else its first run,
    // else the run before it in its paragraph, else the run after it, else
    // the paragraph mark's.
    pugi::xml_node source;
    pugi::xml_node anyRun;
    for (pugi::xml_node n = NextInOrder(start); n && n != end && !source; n = NextInOrder(n)) {
        if (part.Is(n, "r")) {
            if (!anyRun)
                anyRun = n;
            if (n.child(part.W("t").c_str()))
                source = n;
        }
    }
    if (!source)
        source = anyRun;
    // The backward search stays inside the first paragraph; the paragraph node itself ends it.
    for (pugi::xml_node n = PreviousInOrder(start); !source && n && n != first; n = PreviousInOrder(n)) {
        if (part.Is(n, "r"))
            source = n;
    }
    // The forward search stays inside the last paragraph.
    for (pugi::xml_node n = NextInOrder(end); !source && n && IsAncestorOf(final, n); n = NextInOrder(n)) {
        if (part.Is(n, "r"))
            source = n;
    }
    // When no run is found, the paragraph mark's run properties are used. These may be absent, and
    // then the run gets no properties.
    pugi::xml_node props = source ? source.child(part.W("rPr").c_str())
                                   : first.child(part.W("pPr").c_str()).child(part.W("rPr").c_str());

    // What lies between the ends, as whole subtrees.
    std::vector<pugi::xml_node> between;
    // Collects whole subtrees between the marks. A node that holds the end, such as the end's
    // paragraph, is entered rather than taken. Example: start in P1 and end in P2 yields the rest
    // of P1, the paragraphs between, and P2's children before the end.
    for (pugi::xml_node n = NextSkipping(start); n && n != end;) {
        if (IsAncestorOf(n, end)) {
            n = n.first_child();
            continue;
        }
        between.push_back(n);
        n = NextSkipping(n);
    }

    // Range marks inside it: a bookmark or comment wholly inside goes with the
    // text; one that only begins or ends inside keeps that end at the new text.
    struct Mark
    {
        pugi::xml_node node;
        std::string key;
        bool isStart;
    };
    std::vector<Mark> marks;
    // Each collected subtree is scanned in full for the start and end marks of bookmarks and
    // comment ranges, keyed by family and id.
    for (pugi::xml_node top : between) {
        const pugi::xml_node stop = NextSkipping(top);
        for (pugi::xml_node n = top; n && n != stop; n = NextInOrder(n)) {
            for (const char *family : {"bookmark", "commentRange"}) {
                const bool isStart = part.Is(n, (std::string(family) + "Start").c_str());
                if (isStart || part.Is(n, (std::string(family) + "End").c_str()))
                    marks.push_back({n, std::string(family) + "#" + n.attribute(idAttr.c_str()).value(), isStart});
            }
        }
    }
    std::vector<pugi::xml_node> keptEnds;
    std::vector<pugi::xml_node> keptStarts;
    // A mark whose partner is also inside goes with the removed text. An unpaired one is kept.
    for (const Mark &m : marks) {
        const bool paired = std::count_if(marks.begin(), marks.end(), [&](const Mark &o) {
                                return o.key == m.key && o.isStart != m.isStart;
                            }) > 0;
        if (!paired)
            (m.isStart ? keptStarts : keptEnds).push_back(m.node);
    }

    // The new run, before anything it copies from is removed.
    pugi::xml_node parent = start.parent();
    // Kept ends go before the new run and kept starts after it. Ranges that only partly overlapped
    // therefore cover none of the new text.
    pugi::xml_node anchor = start;
    for (pugi::xml_node m : keptEnds)
        anchor = parent.insert_move_after(m, anchor);
    // No run is made for empty text, so the kept starts follow the kept ends directly.
    if (pugi::xml_node run = InsertTextRun(part, parent, anchor, props, text))
        anchor = run;
    for (pugi::xml_node m : keptStarts)
        anchor = parent.insert_move_after(m, anchor);

    for (pugi::xml_node n : between) {
        const auto kept = [&](const std::vector<pugi::xml_node> &list) {
            return std::find(list.begin(), list.end(), n) != list.end();
        };
        // Kept marks were already moved beside the start and are not removed with the rest.
        if (!kept(keptStarts) && !kept(keptEnds))
            n.parent().remove_child(n);
    }
    // The rest of the last paragraph joins the first.
    if (final != first) {
        // Every child of the last paragraph, after the end, is moved to the first, and the emptied
        // paragraph is removed.
        while (pugi::xml_node child = final.first_child())
            first.append_move(child);
        final.parent().remove_child(final);
    }
    // Only an empty replacement can leave a separator with nothing beside it.
    if (text.isEmpty())
        DropLoneSeparator(part, first, start);
    // The marks go last, because DropLoneSeparator uses the start's position.
    end.parent().remove_child(end);
    start.parent().remove_child(start);
}

void Document::DropLoneSeparator(const XmlPart &part, pugi::xml_node paragraph, pugi::xml_node mark)
{
    std::vector<pugi::xml_node> before;
    std::vector<pugi::xml_node> after;
    bool past = false;
    // Texts of the paragraph are split into those before and after the mark. A tab run before the
    // mark clears the texts before it; a tab after the mark ends the scan. Only the mark's own
    // tab-delimited part of the line is judged.
    for (pugi::xml_node n = NextInOrder(paragraph); n && IsAncestorOf(paragraph, n); n = NextInOrder(n)) {
        if (n == mark) {
            past = true;
        } else if (part.Is(n, "t")) {
            (past ? after : before).push_back(n);
        } else if (part.Is(n, "tab") && part.Is(n.parent(), "r")) {
            // A tab in the text starts a part of the line of its own
            // ("Company · City<tab>Page 1").
            if (past)
                break;
            before.clear();
        }
    }
    // Example: ", 1. Januar" after an emptied mark becomes "1. Januar". The separator must be
    // followed by a blank or end its text. Blank texts are emptied until the first text that keeps
    // words.
    if (IsBlank(before)) {
        // ", 1. Januar" or " Muster,": a separator and the blanks go from the
        // line's start, up to its first words.
        bool separatorGone = false;
        for (pugi::xml_node t : after) {
            const QString words = FromUtf8(t.text().get());
            qsizetype i = 0;
            while (i < words.size() && words.at(i).isSpace())
                ++i;
            if (!separatorGone && i < words.size() && IsSeparator(words.at(i))
                && (i + 1 == words.size() || words.at(i + 1).isSpace())) {
                separatorGone = true;
                ++i;
                while (i < words.size() && words.at(i).isSpace())
                    ++i;
            }
            if (i > 0)
                t.text().set(Utf8(words.mid(i)).c_str());
            if (i < words.size())
                break;
        }
    } else if (IsBlank(after)) {
        // "Company · ": the separator and its blanks go from the line's end.
        if (pugi::xml_node t = FirstWords(before, true)) {
            const QString words = FromUtf8(t.text().get());
            qsizetype i = words.size();
            while (i > 0 && words.at(i - 1).isSpace())
                --i;
            if (i > 0 && IsSeparator(words.at(i - 1))) {
                --i;
                while (i > 0 && words.at(i - 1).isSpace())
                    --i;
                t.text().set(Utf8(words.left(i)).c_str());
            }
        }
    }
}

pugi::xml_node Document::InsertTextRun(const XmlPart &part, pugi::xml_node parent, pugi::xml_node anchor,
                                       pugi::xml_node props, const QString &text)
{
    // Empty text makes no run; the caller then keeps its anchor.
    if (text.isEmpty())
        return pugi::xml_node();
    pugi::xml_node run = parent.insert_child_after(part.W("r").c_str(), anchor);
    if (props) {
        // The copied properties lose their revision marks, so the new text is not shown as
        // changed.
        pugi::xml_node copy = run.append_copy(props);
        copy.set_name(part.W("rPr").c_str());
        // Revision marks of the paragraph mark or the run are not the new text's.
        for (const char *revision : {"rPrChange", "ins", "del", "moveFrom", "moveTo"}) {
            while (pugi::xml_node r = copy.child(part.W(revision).c_str()))
                copy.remove_child(r);
        }
    }
    QString chunk;
    // Each piece of text is its own t element with xml:space preserve, so leading and trailing
    // blanks stay.
    const auto flush = [&]() {
        if (chunk.isEmpty())
            return;
        pugi::xml_node t = run.append_child(part.W("t").c_str());
        t.append_attribute("xml:space") = "preserve";
        t.text().set(Utf8(chunk).c_str());
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // CR, LF, CRLF (one break), vertical tab and form feed become br; tab becomes tab.
        // Example: "A\r\nB\tC" gives t "A", br, t "B", tab, t "C".
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\v') || c == QLatin1Char('\f')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            flush();
            run.append_child(part.W("br").c_str());
        } else if (c == QLatin1Char('\t')) {
            flush();
            run.append_child(part.W("tab").c_str());
        } else if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            chunk += c;
            chunk += text.at(++i);
        } else if (IsXmlChar(c.unicode()) && !c.isSurrogate()) {
            chunk += c;
        }
    }
    flush();
    return run;
}

QByteArray Document::ToBytes() const
{
    // Works on a copy: m_package is left unchanged, so ToBytes can be called again. Every parsed
    // part is written back, whether or not it changed.
    Package out = m_package;
    for (const auto &part : m_parts)
        out.SetPart(part->name, WriteXml(part->xml));
    return out.ToBytes();
}

} // namespace vlt::docs
