/*
 * Reads and writes the package's XML parts with pugixml and keeps its relationship and
 * content-type parts in step with them. ParseXml keeps whitespace in text, the declaration,
 * comments and processing instructions, and sets any declared encoding to UTF-8 so that WriteXml's
 * raw UTF-8 output matches it. ReadRelationships, ContentTypeOf and AddRelationship parse their
 * part from the Package on every call and, when they change it, store the new bytes with SetPart.
 * AddRelationship may call ContentTypeOf to register a relationships part it creates. The walk
 * functions step through nodes in document order using only parent, child and sibling links.
 */
#include "output/documents/documentxml.h"

#include <cstring>

namespace vlt::docs::ooxml {

namespace {

// Namespace given as the default to the root of a relationships part that AddRelationship creates.
const char *const RelNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// AddRelationship appends the short type, such as "header", to this base.
const QString RelTypeBase = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
// Registered only for a new relationships part that neither an override nor a default already
// covers.
const QString RelsType = QStringLiteral("application/vnd.openxmlformats-package.relationships+xml");

// Kept as read: blanks of text runs, the declaration, comments and
// processing instructions all go back out unchanged.
constexpr unsigned ParseFlags =
    pugi::parse_default | pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_pi | pugi::parse_comments;

// Matches on the name after any prefix, so both "Relationship" and "r:Relationship" match; nodes
// that are not elements never do.
bool HasLocalName(pugi::xml_node node, const char *local)
{
    return node.type() == pugi::node_element && std::strcmp(LocalName(node), local) == 0;
}

} // namespace

std::string Utf8(const QString &text)
{
    return text.toStdString();
}

QString FromUtf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Points into the node's own name just past its first colon: "w:p" gives "p", and "p" stays "p".
const char *LocalName(pugi::xml_node node)
{
    const char *name = node.name();
    const char *colon = std::strchr(name, ':');
    return colon ? colon + 1 : name;
}

// Throws DocumentError with the part's name, pugixml's description and the byte offset when the
// bytes are not well-formed.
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
    // Collects the chunks pugixml hands over into one QByteArray.
    struct Writer : pugi::xml_writer
    {
        QByteArray out;
        void write(const void *data, size_t size) override { out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    // format_raw adds no indentation or line breaks, so the whitespace kept by ParseXml is all
    // that is written.
    xml.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

// Only the root's own attributes are checked, in their order, and the first binding whose value is
// the namespace wins; "xmlns:w" gives "w:".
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
        // A starts-with test; substr(6) then drops "xmlns:".
        if (name.rfind("xmlns:", 0) == 0) {
            *prefix = name.substr(6) + ":";
            return true;
        }
    }
    return false;
}

// The node after the whole subtree: its next sibling, else the nearest ancestor's next sibling;
// null after the last node.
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
    // Going into the first child before any sibling gives pre-order, the order of the text.
    return node.first_child() ? node.first_child() : NextSkipping(node);
}

// The mirror of NextInOrder: the previous sibling's deepest last descendant, else the parent,
// which for a top-level node is the document node rather than null.
pugi::xml_node PreviousInOrder(pugi::xml_node node)
{
    if (pugi::xml_node prev = node.previous_sibling()) {
        while (prev.last_child())
            prev = prev.last_child();
        return prev;
    }
    return node.parent();
}

std::vector<Relationship> ReadRelationships(const Package &package, const QString &part)
{
    std::vector<Relationship> list;
    // An empty part name stands for the package itself.
    const QString relsName = part.isEmpty() ? QStringLiteral("_rels/.rels") : RelationshipsPartOf(part);
    if (!package.Has(relsName))
        return list;
    pugi::xml_document xml;
    ParseXml(xml, package.Part(relsName), relsName);
    for (pugi::xml_node r : xml.document_element().children()) {
        // Relationships whose TargetMode is "External" in any letter case are skipped, since their
        // targets are not parts.
        if (!HasLocalName(r, "Relationship")
            || QString::fromUtf8(r.attribute("TargetMode").value()).compare(QLatin1String("External"),
                                                                             Qt::CaseInsensitive)
                   == 0)
            continue;
        const QString type = FromUtf8(r.attribute("Type").value());
        // The type keeps only its text after the last '/'; a missing attribute reads as "".
        list.push_back({FromUtf8(r.attribute("Id").value()), type.mid(type.lastIndexOf(QLatin1Char('/')) + 1),
                        ResolvePartName(part, FromUtf8(r.attribute("Target").value()))});
    }
    return list;
}

QString ContentTypeOf(Package &package, const QString &part, const QString &newType)
{
    pugi::xml_document xml;
    ParseXml(xml, package.Part(ContentTypesPart), ContentTypesPart);
    pugi::xml_node types = xml.document_element();
    QString type;
    pugi::xml_node override;
    for (pugi::xml_node n : types.children()) {
        // Part names are held without the leading '/' that overrides carry; with duplicate
        // overrides the last one wins.
        if (HasLocalName(n, "Override")
            && FromUtf8(n.attribute("PartName").value()).compare(QLatin1Char('/') + part, Qt::CaseInsensitive) == 0) {
            override = n;
            type = FromUtf8(n.attribute("ContentType").value());
        }
    }
    if (!override) {
        // Without a '.', lastIndexOf gives -1 and the whole name is compared as the extension.
        const QString extension = part.mid(part.lastIndexOf(QLatin1Char('.')) + 1);
        for (pugi::xml_node n : types.children()) {
            if (HasLocalName(n, "Default")
                && FromUtf8(n.attribute("Extension").value()).compare(extension, Qt::CaseInsensitive) == 0)
                type = FromUtf8(n.attribute("ContentType").value());
        }
    }
    // Writes only when a different type is asked for; the type found before the change is what
    // gets returned.
    if (!newType.isEmpty() && type != newType) {
        if (!override) {
            // Named like the package's other entries, in their namespace.
            const std::string prefix = std::string(types.name()).substr(
                0, std::string(types.name()).size() - std::strlen(LocalName(types)));
            // The prefix is the root's name minus its local name, so "ct:Types" gives "ct:".
            override = types.append_child((prefix + "Override").c_str());
            override.append_attribute("PartName") = Utf8(QLatin1Char('/') + part).c_str();
            override.append_attribute("ContentType");
        }
        override.attribute("ContentType").set_value(Utf8(newType).c_str());
        package.SetPart(ContentTypesPart, WriteXml(xml));
    }
    return type;
}

QString AddRelationship(Package &package, const QString &part, const QString &type, const QString &target)
{
    const QString relsName = RelationshipsPartOf(part);
    pugi::xml_document xml;
    if (package.Has(relsName)) {
        ParseXml(xml, package.Part(relsName), relsName);
    } else {
        // A new relationships part is stored only by the SetPart at the end.
        xml.append_child(pugi::node_declaration).append_attribute("version") = "1.0";
        xml.append_child("Relationships").append_attribute("xmlns") = RelNs;
        if (ContentTypeOf(package, relsName).isEmpty())
            ContentTypeOf(package, relsName, RelsType);
    }
    pugi::xml_node root = xml.document_element();
    const std::string prefix =
        std::string(root.name()).substr(0, std::string(root.name()).size() - std::strlen(LocalName(root)));
    QString id;
    // Takes the lowest unused number: with rId1 and rId3 taken, the loop stops at rId2.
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

} // namespace vlt::docs::ooxml
