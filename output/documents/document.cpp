#include "output/documents/document.h"

#include <pugixml.hpp>

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>

namespace vlt::docs {

namespace {

const char *const WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char *const RelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const QString RelTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
const QString TemplateType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
const QString DocumentType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");
const QString SettingsType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");
const QString RelsType = QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

// Kept as read: blanks of text runs, the declaration, comments and
// processing instructions all go back out unchanged.
constexpr unsigned ParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_pi | pugi::parse_comments;

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString FromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

const char *LocalName(pugi::xml_node node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

bool HasLocalName(pugi::xml_node node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(LocalName(node), local) == 0;
}

void ParseXml(pugi::xml_document &xml, const QByteArray &bytes, const QString &partName)
{
    const pugi::xml_parse_result result =
        xml.load_buffer(bytes.constData(), size_t(bytes.size()), ParseFlags, pugi::encoding_auto);
    if (!result)
        throw DocumentError(QStringLiteral("The part %1 is no well-formed XML (%2 at byte %3).")
                                .arg(partName, FromUtf8(result.description()))
                                .arg(result.offset));
    // Whatever it was read in, it is written back in UTF-8.
    for (pugi::xml_node n = xml.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration && n.attribute("encoding"))
            n.attribute("encoding").set_value("UTF-8");
    }
}

QByteArray WriteXml(const pugi::xml_document &xml)
{
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

// The prefix bound to the namespace on the root element, with its colon ("w:"),
// or "" when it is the default namespace. False when the root does not bind it.
bool PrefixOf(pugi::xml_node root, const char *ns, std::string *prefix)
{
    for (pugi::xml_attribute a : root.attributes()) {
        if (std::strcmp(a.value(), ns) != 0)
            continue;
        const std::string name = a.name();
        if (name == "xmlns") {
            *prefix = std::string();
            return true;
        }
        if (name.rfind("xmlns:", 0) == 0) {
            *prefix = name.substr(6) + ":";
            return true;
        }
    }
    return false;
}

// Document order.
pugi::xml_node NextSkipping(pugi::xml_node node)
{
    while (node) {
        if (node.next_sibling())
            return node.next_sibling();
        node = node.parent();
    }
    return pugi::xml_node();
}

pugi::xml_node NextInOrder(pugi::xml_node node)
{
    return node.first_child() ? node.first_child() : NextSkipping(node);
}

pugi::xml_node PreviousInOrder(pugi::xml_node node)
{
    if (pugi::xml_node prev = node.previous_sibling()) {
        while (prev.last_child())
            prev = prev.last_child();
        return prev;
    }
    return node.parent();
}

// A date field's picture in Qt's form: "" for a field that is no date
// field, else its \@ switch (Word's AM/PM is Qt's AP; day, month, year, hour,
// minute, second and quoted text read alike), or the locale's short date
// (four-digit year) or time where it has none.
QString DateFieldFormat(const QString &instruction, const QLocale &locale)
{
    const QString code = instruction.trimmed();
    const QString name = code.section(QLatin1Char(' '), 0, 0).toUpper();
    static const QStringList dateFields{QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("CREATEDATE"),
                                        QStringLiteral("SAVEDATE")};
    if (!dateFields.contains(name))
        return QString();
    const qsizetype at = code.indexOf(QLatin1String("\\@"));
    if (at >= 0) {
        const QString rest = code.mid(at + 2).trimmed();
        QString picture;
        if (rest.startsWith(QLatin1Char('"'))) {
            const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
            picture = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
        } else {
            picture = rest.section(QLatin1Char(' '), 0, 0);
        }
        picture.replace(QLatin1String("AM/PM"), QLatin1String("AP"));
        picture.replace(QLatin1String("am/pm"), QLatin1String("ap"));
        if (!picture.isEmpty())
            return picture;
    }
    if (name == QLatin1String("TIME"))
        return locale.timeFormat(QLocale::ShortFormat);
    QString date = locale.dateFormat(QLocale::ShortFormat);
    if (!date.contains(QLatin1String("yyyy")))
        date.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return date;
}

bool IsAncestorOf(pugi::xml_node ancestor, pugi::xml_node node)
{
    for (pugi::xml_node n = node.parent(); n; n = n.parent()) {
        if (n == ancestor)
            return true;
    }
    return false;
}

struct Relationship
{
    QString id;
    QString type;     // the last piece of the type, such as "header"
    QString target;   // the part name it resolves to
};

// The relationships of a part (or of the package for ""), internal targets only.
std::vector<Relationship> ReadRelationships(const Package &package, const QString &part)
{
    std::vector<Relationship> list;
    const QString relsName = part.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPartOf(part);
    if (!package.Has(relsName))
        return list;
    pugi::xml_document xml;
    ParseXml(xml, package.Part(relsName), relsName);
    for (pugi::xml_node r : xml.document_element().children()) {
        if (!HasLocalName(r, "Relationship")
            || QString::fromUtf8(r.attribute("TargetMode").value()).compare(QLatin1String("External"),
                                                                             Qt::CaseInsensitive)
                   == 0)
            continue;
        const QString type = FromUtf8(r.attribute("Type").value());
        list.push_back({FromUtf8(r.attribute("Id").value()), type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                        ResolvePartName(part, FromUtf8(r.attribute("Target").value()))});
    }
    return list;
}

// The content type of a part by its override, else by its extension's default;
// sets the override to newType when that is given.
QString ContentTypeOf(Package &package, const QString &part, const QString &newType = QString())
{
    pugi::xml_document xml;
    ParseXml(xml, package.Part(ContentTypesPart), ContentTypesPart);
    pugi::xml_node types = xml.document_element();
    QString type;
    pugi::xml_node override;
    for (pugi::xml_node n : types.children()) {
        if (HasLocalName(n, "Override")
            && FromUtf8(n.attribute("PartName").value()).compare(QLatin1Char('/') + part, Qt::CaseInsensitive) == 0) {
            override = n;
            type = FromUtf8(n.attribute("ContentType").value());
        }
    }
    if (!override) {
        const QString extension = part.mid(part.lastIndexOf(QLatin1Char('.')) + 1);
        for (pugi::xml_node n : types.children()) {
            if (HasLocalName(n, "Default")
                && FromUtf8(n.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
                type = FromUtf8(n.attribute("ContentType").value());
        }
    }
    if (!newType.isEmpty() && type != newType) {
        if (!override) {
            // Named like the package's other entries, in their namespace.
            const std::string prefix = std::string(types.name()).substr(
                0, std::string(types.name()).size() - std::strlen(LocalName(types)));
            override = types.append_child((prefix + "Override").c_str());
            override.append_attribute("PartName") = Utf8(QLatin1Char('/') + part).c_str();
            override.append_attribute("ContentType");
        }
        override.attribute("ContentType").set_value(Utf8(newType).c_str());
        package.SetPart(ContentTypesPart, WriteXml(xml));
    }
    return type;
}

// Adds a relationship from part to target and returns its id.
QString AddRelationship(Package &package, const QString &part, const QString &type, const QString &target)
{
    const QString relsName = RelationshipsPartOf(part);
    pugi::xml_document xml;
    if (package.Has(relsName)) {
        ParseXml(xml, package.Part(relsName), relsName);
    } else {
        xml.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        xml.append_child("Relationships").append_attribute("xmlns") = RelNs;
        if (ContentTypeOf(package, relsName).isEmpty())
            ContentTypeOf(package, relsName, RelsType);
    }
    pugi::xml_node root = xml.document_element();
    const std::string prefix =
        std::string(root.name()).substr(0, std::string(root.name()).size() - std::strlen(LocalName(root)));
    QString id;
    for (int n = 1; id.isEmpty(); ++n) {
        const QString candidate = QStringLiteral("rId%1").arg(n);
        bool taken = false;
        for (pugi::xml_node r : root.children())
            taken = taken || FromUtf8(r.attribute("Id").value()) == candidate;
        if (!taken)
            id = candidate;
    }
    pugi::xml_node r = root.append_child((prefix + "Relationship").c_str());
    r.append_attribute("Id") = Utf8(id).c_str();
    r.append_attribute("Type") = Utf8(RelTypeBase + type).c_str();
    // Relative to the part's folder.
    r.append_attribute("Target") = Utf8(target.mid(part.lastIndexOf(QLatin1Char('/')) + 1)).c_str();
    package.SetPart(relsName, WriteXml(xml));
    return id;
}

bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
           || (c >= 0x10000 && c <= 0x10FFFF);
}


// The next node in the order of the text that lies inside root; none after
// root's last descendant.
pugi::xml_node NextWithin(pugi::xml_node node, pugi::xml_node root, bool intoChildren = true)
{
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
    const std::string target = w + local;
    const std::string table = w + "tbl";
    const std::string textBox = w + "txbxContent";
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node n = root.first_child(); n;) {
        bool into = n.type() == pugi::node_element;
        if (into && target == n.name()) {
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
    for (pugi::xml_node n = root; n; n = NextWithin(n, root)) {
        if (n.type() != pugi::node_element)
            continue;
        const std::string name = n.name();
        for (const char *mark : marks) {
            if (name == w + mark)
                drop.push_back(n);
        }
        if (name == w + "id" && std::string(n.parent().name()) == w + "sdtPr")
            drop.push_back(n);
        for (pugi::xml_attribute a = n.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            const char *colon = std::strchr(a.name(), ':');
            const char *local = colon ? colon + 1 : a.name();
            if (colon && (std::strcmp(local, "paraId") == 0 || std::strcmp(local, "textId") == 0))
                n.remove_attribute(a);
            a = next;
        }
    }
    for (pugi::xml_node n : drop)
        n.parent().remove_child(n);
}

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
    RemoveChildren(props.child((w + "rPr").c_str()), w, {"ins", "del", "moveFrom", "moveTo", "rPrChange"});
}

// Separators that stand between the parts of a line: "City, date",
// "Company · City". A hyphen is left alone: it is part of words.
bool IsSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('|') || c == QLatin1Char('/')
           || c == QChar(0x00B7) || c == QChar(0x2013);
}

bool IsBlank(const std::vector<pugi::xml_node> &texts)
{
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

struct Document::XmlPart
{
    QString name;
    pugi::xml_document xml;
    std::string w;   // prefix of the wordprocessing namespace, with its colon

    std::string W(const char *local) const { return w + local; }
    bool Is(pugi::xml_node node, const char *local) const
    {
        return node.type() == pugi::node_element && node.name() == W(local);
    }
    pugi::xml_node ParagraphOf(pugi::xml_node node) const
    {
        for (pugi::xml_node n = node.parent(); n; n = n.parent()) {
            if (Is(n, "p"))
                return n;
        }
        return pugi::xml_node();
    }
};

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
    doc->m_package = std::move(package);
    Package &pkg = doc->m_package;
    if (!pkg.Has(ContentTypesPart))
        throw DocumentError(QStringLiteral("The package has no content types."));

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
        if ((r.type == QLatin1String("header") || r.type == QLatin1String("footer")) && pkg.Has(r.target))
            doc->Parse(r.target);
    }
    doc->m_storyParts = doc->m_parts.size();
    doc->DropDuplicateBookmarks();
    return doc;
}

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
            for (pugi::xml_node e = NextInOrder(n); e; e = NextInOrder(e)) {
                if (part.Is(e, "bookmarkEnd")
                    && std::strcmp(e.attribute(idAttr.c_str()).value(), n.attribute(idAttr.c_str()).value()) == 0) {
                    drop.push_back(e);
                    break;
                }
            }
        }
        for (pugi::xml_node n : drop)
            n.parent().remove_child(n);
    }
}

Document::XmlPart &Document::Parse(const QString &name)
{
    for (auto &p : m_parts) {
        if (p->name.compare(name, Qt::CaseInsensitive) == 0)
            return *p;
    }
    auto part = std::make_unique<XmlPart>();
    part->name = name;
    ParseXml(part->xml, m_package.Part(name), name);
    if (!PrefixOf(part->xml.document_element(), WordNs, &part->w))
        throw DocumentError(QStringLiteral("The part %1 is no word-processing part.").arg(name));
    m_parts.push_back(std::move(part));
    return *m_parts.back();
}

const std::vector<Document::Bookmark> &Document::Bookmarks() const
{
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
            if (name.isEmpty() || name.startsWith(QLatin1Char('_')))
                continue;
            m_bookmarks.push_back({name, &part, n});
        }
    }
    std::stable_sort(m_bookmarks.begin(), m_bookmarks.end(), [](const Bookmark &a, const Bookmark &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    m_bookmarksRead = true;
    return m_bookmarks;
}

const Document::Bookmark *Document::FindBookmark(const QString &name) const
{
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
    ReplaceRange(*b->part, b->start, text);
    m_bookmarksRead = false;
}

void Document::ReplaceRange(XmlPart &part, pugi::xml_node start, const QString &text)
{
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
        pugi::xml_node props = paragraph.child(part.W("pPr").c_str());
        if (props)
            paragraph.insert_move_after(marker, props);
        else
            paragraph.prepend_move(marker);
    };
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
            if (paragraph) {
                moveToStart(end, paragraph);
                paragraph.insert_move_before(start, end);
            } else {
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
    for (pugi::xml_node n = PreviousInOrder(start); !source && n && n != first; n = PreviousInOrder(n)) {
        if (part.Is(n, "r"))
            source = n;
    }
    for (pugi::xml_node n = NextInOrder(end); !source && n && IsAncestorOf(final, n); n = NextInOrder(n)) {
        if (part.Is(n, "r"))
            source = n;
    }
    pugi::xml_node props = source ? source.child(part.W("rPr").c_str())
                                   : first.child(part.W("pPr").c_str()).child(part.W("rPr").c_str());

    // What lies between the ends, as whole subtrees.
    std::vector<pugi::xml_node> between;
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
    for (const Mark &m : marks) {
        const bool paired = std::count_if(marks.begin(), marks.end(), [&](const Mark &o) {
                                return o.key == m.key && o.isStart != m.isStart;
                            }) > 0;
        if (!paired)
            (m.isStart ? keptStarts : keptEnds).push_back(m.node);
    }

    // The new run, before anything it copies from is removed.
    pugi::xml_node parent = start.parent();
    pugi::xml_node anchor = start;
    for (pugi::xml_node m : keptEnds)
        anchor = parent.insert_move_after(m, anchor);
    if (pugi::xml_node run = InsertTextRun(part, parent, anchor, props, text))
        anchor = run;
    for (pugi::xml_node m : keptStarts)
        anchor = parent.insert_move_after(m, anchor);

    for (pugi::xml_node n : between) {
        const auto kept = [&](const std::vector<pugi::xml_node> &list) {
            return std::find(list.begin(), list.end(), n) != list.end();
        };
        if (!kept(keptStarts) && !kept(keptEnds))
            n.parent().remove_child(n);
    }
    // The rest of the last paragraph joins the first.
    if (final != first) {
        while (pugi::xml_node child = final.first_child())
            first.append_move(child);
        final.parent().remove_child(final);
    }
    if (text.isEmpty())
        DropLoneSeparator(part, first, start);
    end.parent().remove_child(end);
    start.parent().remove_child(start);
}

void Document::DropLoneSeparator(const XmlPart &part, pugi::xml_node paragraph, pugi::xml_node mark)
{
    std::vector<pugi::xml_node> before;
    std::vector<pugi::xml_node> after;
    bool past = false;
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
    if (text.isEmpty())
        return pugi::xml_node();
    pugi::xml_node run = parent.insert_child_after(part.W("r").c_str(), anchor);
    if (props) {
        pugi::xml_node copy = run.append_copy(props);
        copy.set_name(part.W("rPr").c_str());
        // Revision marks of the paragraph mark or the run are not the new text's.
        for (const char *revision : {"rPrChange", "ins", "del", "moveFrom", "moveTo"}) {
            while (pugi::xml_node r = copy.child(part.W(revision).c_str()))
                copy.remove_child(r);
        }
    }
    QString chunk;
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

pugi::xml_node Document::Body() const
{
    const XmlPart &main = MainPart();
    return main.xml.document_element().child(main.W("body").c_str());
}

int Document::TableCount() const
{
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
    if (table.IsEmpty() || table.m_document != this)
        throw DocumentError(QStringLiteral("The table to append is no copy of this document's."));
    XmlPart &part = MainPart();
    pugi::xml_node body = Body();
    // The section's properties stay the body's last element.
    pugi::xml_node last = body.last_child();
    while (last && last.type() != pugi::node_element)
        last = last.previous_sibling();
    const pugi::xml_node sectPr = part.Is(last, "sectPr") ? last : pugi::xml_node();
    const auto add = [&](const char *local) {
        return sectPr ? body.insert_child_before(part.W(local).c_str(), sectPr) : body.append_child(part.W(local).c_str());
    };
    const auto size = [&](pugi::xml_node props, const char *halfPoints) {
        props.append_child(part.W("sz").c_str()).append_attribute(part.W("val").c_str()) = halfPoints;
        props.append_child(part.W("szCs").c_str()).append_attribute(part.W("val").c_str()) = halfPoints;
    };

    pugi::xml_node title = add("p");
    pugi::xml_node titleProps = title.append_child(part.W("pPr").c_str());
    titleProps.append_child(part.W("keepNext").c_str());
    pugi::xml_node titleFont = titleProps.append_child(part.W("rPr").c_str());
    titleFont.append_child(part.W("b").c_str());
    size(titleFont, "24");
    pugi::xml_node pageBreak = title.append_child(part.W("r").c_str());
    pageBreak.append_child(part.W("br").c_str()).append_attribute(part.W("type").c_str()) = "page";
    InsertTextRun(part, title, pageBreak, titleFont, heading);

    pugi::xml_node spacer = add("p");
    size(spacer.append_child(part.W("pPr").c_str()).append_child(part.W("rPr").c_str()), "40");

    const pugi::xml_node copy = table.m_xml->first_child();
    const pugi::xml_node added = sectPr ? body.insert_copy_before(copy, sectPr) : body.append_copy(copy);
    // A table is followed by a paragraph.
    add("p");

    const std::vector<pugi::xml_node> tables = Collect(body, part.w, "tbl");
    return int(std::find(tables.begin(), tables.end(), added) - tables.begin()) + 1;
}

namespace {

pugi::xml_node RowAt(pugi::xml_node table, const std::string &w, int row)
{
    const std::vector<pugi::xml_node> rows = Collect(table, w, "tr");
    if (row < 1 || row > int(rows.size()))
        throw DocumentError(QStringLiteral("The table has no row %1.").arg(row));
    return rows[size_t(row - 1)];
}

pugi::xml_node CellAt(pugi::xml_node table, const std::string &w, int row, int column)
{
    const std::vector<pugi::xml_node> cells = Collect(RowAt(table, w, row), w, "tc");
    if (column < 1 || column > int(cells.size()))
        throw DocumentError(QStringLiteral("Row %1 of the table has no cell %2.").arg(row).arg(column));
    return cells[size_t(column - 1)];
}

// The cell's content becomes one empty paragraph with the formatting of its
// first paragraph and of that paragraph's first run (with text, if any).
void EmptyCell(pugi::xml_node cell, const std::string &w)
{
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
    pugi::xml_node p = cell.append_child((w + "p").c_str());
    if (paraProps)
        DropRevisions(p.append_copy(paraProps), w);
    if (runProps)
        DropRevisions(p.append_child((w + "r").c_str()).append_copy(runProps), w);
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
    const std::vector<pugi::xml_node> rows = Collect(pugi::xml_node(m_table), w, "tr");
    if (rows.empty())
        throw DocumentError(QStringLiteral("The table has no row to add another like."));
    const pugi::xml_node last = rows.back();
    pugi::xml_node row = last.parent().insert_copy_after(last, last);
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
    pugi::xml_node cell = CellAt(pugi::xml_node(m_table), w, row, column);
    std::vector<pugi::xml_node> paragraphs;
    for (pugi::xml_node n : cell.children()) {
        if (part.Is(n, "p"))
            paragraphs.push_back(n);
    }
    if (paragraphs.empty()) {
        EmptyCell(cell, w);
        paragraphs.push_back(cell.child(part.W("p").c_str()));
    }
    // Blocks before the first paragraph and after the last (a nested table,
    // a content control) go with the rest; the range takes what lies between.
    pugi::xml_node first = paragraphs.front();
    pugi::xml_node final = paragraphs.back();
    bool inside = false;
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
    pugi::xml_node start = props ? first.insert_child_after(part.W("bookmarkStart").c_str(), props)
                                 : first.prepend_child(part.W("bookmarkStart").c_str());
    start.append_attribute(part.W("id").c_str()) = id;
    pugi::xml_node end = final.append_child(part.W("bookmarkEnd").c_str());
    end.append_attribute(part.W("id").c_str()) = id;
    try {
        m_document->ReplaceRange(part, start, text);
    } catch (const DocumentError &) {
        start.parent().remove_child(start);
        end.parent().remove_child(end);
        throw;
    }
    m_document->m_bookmarksRead = false;
}

int DocumentTable::TableCount() const
{
    return int(Collect(pugi::xml_node(m_table), m_document->MainPart().w, "tbl").size());
}

DocumentTable DocumentTable::Table(int n) const
{
    const std::vector<pugi::xml_node> tables = Collect(pugi::xml_node(m_table), m_document->MainPart().w, "tbl");
    if (n < 1 || n > int(tables.size()))
        throw DocumentError(QStringLiteral("The table holds no table number %1.").arg(n));
    return DocumentTable(m_document, tables[size_t(n - 1)].internal_object());
}

TableCopy DocumentTable::Copy() const
{
    auto xml = std::make_shared<pugi::xml_document>();
    StripUniqueMarks(xml->append_copy(pugi::xml_node(m_table)), m_document->MainPart().w);
    TableCopy copy;
    copy.m_document = m_document;
    copy.m_xml = std::move(xml);
    return copy;
}

TableCopy::TableCopy() = default;
TableCopy::~TableCopy() = default;
TableCopy::TableCopy(const TableCopy &) = default;
TableCopy &TableCopy::operator=(const TableCopy &) = default;

void Document::UpdateFieldsOnOpen()
{
    QString settingsName;
    for (const Relationship &r : ReadRelationships(m_package, m_mainPart)) {
        if (r.type == QLatin1String("settings") && m_package.Has(r.target))
            settingsName = r.target;
    }
    if (settingsName.isEmpty()) {
        const QString folder = m_mainPart.left(m_mainPart.lastIndexOf(QLatin1Char('/')) + 1);
        settingsName = folder + QStringLiteral("settings.xml");
        for (int n = 1; m_package.Has(settingsName); ++n)
            settingsName = folder + QStringLiteral("settings%1.xml").arg(n);
        pugi::xml_document xml;
        pugi::xml_node decl = xml.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        xml.append_child("w:settings").append_attribute("xmlns:w") = WordNs;
        m_package.SetPart(settingsName, WriteXml(xml));
        ContentTypeOf(m_package, settingsName, SettingsType);
        AddRelationship(m_package, m_mainPart, QStringLiteral("settings"), settingsName);
    }
    XmlPart &settings = Parse(settingsName);
    pugi::xml_node root = settings.xml.document_element();
    pugi::xml_node update = root.child(settings.W("updateFields").c_str());
    if (!update) {
        // The settings keep a fixed order: updateFields stands before these
        // and before the extensions of later versions.
        static const char *const later[] = {
            "hdrShapeDefaults", "footnotePr", "endnotePr", "compat", "docVars", "rsids", "mathPr",
            "attachedSchema", "themeFontLang", "clrSchemeMapping", "doNotIncludeSubdocsInStats",
            "doNotAutoCompressPictures", "forceUpgrade", "captions", "readModeInkLockDown", "smartTagType",
            "schemaLibrary", "shapeDefaults", "doNotEmbedSmartTags", "decimalSymbol", "listSeparator"};
        pugi::xml_node before;
        for (pugi::xml_node n = root.first_child(); n && !before; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const std::string qualified = n.name();
            const bool ours = qualified.rfind(settings.w, 0) == 0 && !std::strchr(qualified.c_str() + settings.w.size(), ':');
            const bool isLater = std::any_of(std::begin(later), std::end(later),
                                             [&](const char *l) { return std::strcmp(LocalName(n), l) == 0; });
            if (!ours || isLater)
                before = n;
        }
        update = before ? root.insert_child_before(settings.W("updateFields").c_str(), before)
                        : root.append_child(settings.W("updateFields").c_str());
    }
    const std::string val = settings.W("val");
    if (!update.attribute(val.c_str()))
        update.append_attribute(val.c_str());
    update.attribute(val.c_str()).set_value("true");
}

void Document::SetDateFieldResults(const QDateTime &now, const QLocale &locale)
{
    const auto setText = [](pugi::xml_node t, const QString &text) {
        if (!t.attribute("xml:space"))
            t.append_attribute("xml:space") = "preserve";
        t.text().set(Utf8(text).c_str());
    };
    for (size_t i = 0; i < m_storyParts; ++i) {
        XmlPart &part = *m_parts[i];
        const std::string instrAttr = part.W("instr");
        const std::string typeAttr = part.W("fldCharType");
        // Simple fields: their result runs become one run in the first's format.
        std::vector<pugi::xml_node> simple;
        for (pugi::xml_node n = part.xml.document_element(); n; n = NextInOrder(n)) {
            if (part.Is(n, "fldSimple"))
                simple.push_back(n);
        }
        for (pugi::xml_node field : simple) {
            const QString format = DateFieldFormat(FromUtf8(field.attribute(instrAttr.c_str()).value()), locale);
            if (format.isEmpty())
                continue;
            pugi::xml_node run = field.child(part.W("r").c_str());
            if (!run)
                run = field.append_child(part.W("r").c_str());
            for (pugi::xml_node next = run.next_sibling(part.W("r").c_str()); next;) {
                const pugi::xml_node drop = next;
                next = next.next_sibling(part.W("r").c_str());
                field.remove_child(drop);
            }
            for (pugi::xml_node c = run.first_child(); c;) {
                const pugi::xml_node drop = c;
                c = c.next_sibling();
                if (!part.Is(drop, "rPr"))
                    run.remove_child(drop);
            }
            setText(run.append_child(part.W("t").c_str()), locale.toString(now, format));
        }
        // Complex fields: begin, instruction, separate, result, end; the
        // result's first text takes the date, the others are emptied.
        struct Open
        {
            QString instruction;
            bool inResult = false;
            pugi::xml_node separateRun;
            std::vector<pugi::xml_node> texts;
        };
        std::vector<Open> open;
        for (pugi::xml_node n = part.xml.document_element(); n; n = NextInOrder(n)) {
            if (part.Is(n, "fldChar")) {
                const std::string type = n.attribute(typeAttr.c_str()).value();
                if (type == "begin") {
                    open.emplace_back();
                } else if (type == "separate" && !open.empty()) {
                    open.back().inResult = true;
                    open.back().separateRun = n.parent();
                } else if (type == "end" && !open.empty()) {
                    const Open field = open.back();
                    open.pop_back();
                    const QString format = DateFieldFormat(field.instruction, locale);
                    if (format.isEmpty() || !field.inResult)
                        continue;
                    const QString text = locale.toString(now, format);
                    if (!field.texts.empty()) {
                        setText(field.texts.front(), text);
                        for (size_t k = 1; k < field.texts.size(); ++k)
                            setText(field.texts[k], QString());
                    } else if (pugi::xml_node parent = field.separateRun.parent()) {
                        pugi::xml_node run = parent.insert_child_after(part.W("r").c_str(), field.separateRun);
                        if (pugi::xml_node props = field.separateRun.child(part.W("rPr").c_str()))
                            run.append_copy(props);
                        setText(run.append_child(part.W("t").c_str()), text);
                    }
                }
            } else if (!open.empty() && part.Is(n, "instrText") && !open.back().inResult) {
                open.back().instruction += FromUtf8(n.text().get());
            } else if (!open.empty() && part.Is(n, "t") && open.back().inResult) {
                open.back().texts.push_back(n);
            }
        }
    }
}

QByteArray Document::ToBytes() const
{
    Package out = m_package;
    for (const auto &part : m_parts)
        out.SetPart(part->name, WriteXml(part->xml));
    return out.ToBytes();
}

} // namespace vlt::docs
