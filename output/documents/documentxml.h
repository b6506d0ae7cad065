#pragma once
// What the document's parts share: its XML parts read and written back, the
// package's relationships and content types, and the walk through a part in
// the order of the text. Not for callers of the document (document.h).

#include "output/documents/document.h"

#include <pugixml.hpp>

#include <QString>

#include <string>
#include <vector>

namespace vlt::docs {

namespace ooxml {

inline constexpr const char *WordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

std::string Utf8(const QString &text);
QString FromUtf8(const char *text);
const char *LocalName(pugi::xml_node node);

void ParseXml(pugi::xml_document &xml, const QByteArray &bytes, const QString &partName);
QByteArray WriteXml(const pugi::xml_document &xml);

// The prefix bound to the namespace on the root element, with its colon ("w:"),
// or "" when it is the default namespace. False when the root does not bind it.
bool PrefixOf(pugi::xml_node root, const char *ns, std::string *prefix);

// Document order.
pugi::xml_node NextSkipping(pugi::xml_node node);
pugi::xml_node NextInOrder(pugi::xml_node node);
pugi::xml_node PreviousInOrder(pugi::xml_node node);

struct Relationship
{
    QString id;
    QString type;     // the last piece of the type, such as "header"
    QString target;   // the part name it resolves to
};

// The relationships of a part (or of the package for ""), internal targets only.
std::vector<Relationship> ReadRelationships(const Package &package, const QString &part);

// The content type of a part by its override, else by its extension's default;
// sets the override to newType when that is given.
QString ContentTypeOf(Package &package, const QString &part, const QString &newType = QString());

// Adds a relationship from part to target and returns its id.
QString AddRelationship(Package &package, const QString &part, const QString &type, const QString &target);

} // namespace ooxml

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

} // namespace vlt::docs
