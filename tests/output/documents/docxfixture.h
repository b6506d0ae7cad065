/*
 * Builds small Word template packages in memory from a few given parts and reads back what a
 * filled document holds. MakePackage writes the content types, the package and main-part
 * relationships and the main part itself, and the header and settings parts only when asked for.
 * WriteTemplate stores such a package as a file. The readers parse with pugixml and match elements
 * by their literal prefixed names such as "w:p", so they rely on the parts using the "w" prefix as
 * MakePackage writes it.
 */
#pragma once
// Small templates the tests build themselves, and readers of what a document
// holds after it was filled.

#include "output/documents/package.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

namespace fixture {

// The namespace bound to the "w" prefix on the root of every part MakePackage writes.
inline const QString W = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
inline const QString TemplateMain =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml");
inline const QString DocumentMain =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml");

// mainType is the override given to word/document.xml; it stays TemplateMain unless a test sets
// DocumentMain to build a plain document instead.
struct TemplateParts
{
    QString body;                   // the children of w:body, before its w:sectPr
    QString header;                 // the children of a header part; none when empty
    QString settings;               // the children of a settings part; none when null
    QString mainType = TemplateMain;
};

// A template package of the parts given, main part "word/document.xml".
inline vlt::docs::Package MakePackage(const TemplateParts &t)
{
    const QString wns = QStringLiteral("xmlns:w=\"%1\"").arg(W);
    // The main part's override always comes first; addPart appends one more override for each
    // extra part.
    QString overrides = QStringLiteral("<Override PartName=\"/word/document.xml\" ContentType=\"%1\"/>").arg(t.mainType);
    QString rels;
    vlt::docs::Package p;
    // A part of the main part: its content type, relationship and root element.
    const auto addPart = [&](const QString &name, const QString &kind, const QString &root, const QString &content) {
        overrides += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"application/"
                                    "vnd.openxmlformats-officedocument.wordprocessingml.%2+xml\"/>")
                         .arg(name, kind);
        // Ids count the relationships already written, so with both parts the header gets rId1 and
        // the settings rId2.
        rels += QStringLiteral("<Relationship Id=\"rId%1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                               "2006/relationships/%2\" Target=\"%3\"/>")
                    .arg(rels.count(QStringLiteral("<Relationship ")) + 1)
                    .arg(kind, name);
        // Name and content go in unescaped, so the children given must already be well-formed XML
        // in the w namespace.
        p.SetPart(QStringLiteral("word/") + name,
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:%1 %2>%3</w:%1>")
                      .arg(root, wns, content)
                      .toUtf8());
    };
    if (!t.header.isEmpty())
        addPart(QStringLiteral("header1.xml"), QStringLiteral("header"), QStringLiteral("hdr"), t.header);
    // Null and empty differ here: QString() leaves the settings part out, while an empty but
    // non-null string gives an empty w:settings element.
    if (!t.settings.isNull())
        addPart(QStringLiteral("settings.xml"), QStringLiteral("settings"), QStringLiteral("settings"), t.settings);
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/"
                             "vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>%1</Types>")
                  .arg(overrides)
                  .toUtf8());
    p.SetPart(QStringLiteral("_rels/.rels"),
              QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
                                "2006/relationships/officeDocument\" Target=\"word/document.xml\"/>"
                                "</Relationships>"));
    // The body's children come before one empty w:sectPr, and the r namespace is declared on the
    // main part's root only.
    p.SetPart(QStringLiteral("word/document.xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document %1 "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                             "<w:body>%2<w:sectPr/></w:body></w:document>")
                  .arg(wns, t.body)
                  .toUtf8());
    // The main part gets a relationships part only when a header or settings part was added.
    if (!rels.isEmpty())
        p.SetPart(QStringLiteral("word/_rels/document.xml.rels"),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
                                 "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">%1"
                                 "</Relationships>")
                      .arg(rels)
                      .toUtf8());
    return p;
}

inline bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when the file opened and every byte was written; a folder that mkpath couldn't
    // make shows up as a failed open.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline bool WriteTemplate(const QString &path, const TemplateParts &t)
{
    return WriteFile(path, MakePackage(t).ToBytes());
}

// One paragraph holding a bookmark around the text given.
inline QString Bookmarked(const QString &name, const QString &text, int id)
{
    // Start and end share the id; name and text go in without escaping.
    return QStringLiteral("<w:p><w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:r><w:t>%3</w:t></w:r>"
                          "<w:bookmarkEnd w:id=\"%1\"/></w:p>")
        .arg(id)
        .arg(name, text);
}

inline bool Parse(pugi::xml_document &xml, const QByteArray &bytes)
{
    // parse_ws_pcdata keeps whitespace-only text, so a w:t holding just spaces keeps them; false
    // on any parse error.
    return bool(xml.load_buffer(bytes.constData(), size_t(bytes.size()),
                                pugi::parse_default | pugi::parse_ws_pcdata));
}

// The text of a paragraph as a reader sees it: tabs and line breaks included.
inline QString ParagraphText(pugi::xml_node p)
{
    QString text;
    // A depth-first walk below p: an empty paragraph gives "". For
    // <w:r><w:t>a</w:t><w:tab/></w:r><w:r><w:br/><w:t>b</w:t></w:r> the walk yields "a\t\nb".
    for (pugi::xml_node n = p.first_child(); n;) {
        const QString name = QString::fromUtf8(n.name());
        if (name == QLatin1String("w:t"))
            text += QString::fromUtf8(n.text().get());
        else if (name == QLatin1String("w:tab"))
            text += QLatin1Char('\t');
        else if (name == QLatin1String("w:br"))
            text += QLatin1Char('\n');
        // Into runs and inline containers, not into the text nodes themselves.
        if (name != QLatin1String("w:t") && n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until a node with a next sibling is found, stopping at p so nothing after the
        // paragraph is read.
        while (n && n != p && !n.next_sibling())
            n = n.parent();
        if (!n || n == p)
            break;
        n = n.next_sibling();
    }
    return text;
}

// The texts of every paragraph of a part, in order (table cells included).
inline QStringList ParagraphTexts(const QByteArray &partXml)
{
    pugi::xml_document xml;
    if (!Parse(xml, partXml))
        return {QStringLiteral("<not well-formed>")};
    QStringList texts;
    // Matches the literal name "w:p" anywhere, so paragraphs inside table cells come in document
    // order.
    for (pugi::xpath_node p : xml.select_nodes("//w:p"))
        texts.append(ParagraphText(p.node()));
    return texts;
}

// Every XML part of a package is well-formed.
inline QStringList MalformedParts(const vlt::docs::Package &package)
{
    QStringList bad;
    // Only names ending in .xml or .rels are parsed; the result lists the ones that fail, empty
    // when all parse.
    for (const QString &name : package.Names()) {
        if (!name.endsWith(QLatin1String(".xml")) && !name.endsWith(QLatin1String(".rels")))
            continue;
        pugi::xml_document xml;
        if (!Parse(xml, package.Part(name)))
            bad.append(name);
    }
    return bad;
}

// The content type the package gives a part by its override.
inline QString OverrideType(const vlt::docs::Package &package, const QString &part)
{
    pugi::xml_document xml;
    // If the content types part doesn't parse, there is no document element and the loop finds
    // nothing.
    Parse(xml, package.Part(QStringLiteral("[Content_Types].xml")));
    for (pugi::xml_node n : xml.document_element().children("Override")) {
        // The part is given without its leading slash, e.g. "word/document.xml" matches PartName
        // "/word/document.xml".
        if (QString::fromUtf8(n.attribute("PartName").value()) == QLatin1Char('/') + part)
            return QString::fromUtf8(n.attribute("ContentType").value());
    }
    // A null string when no override names the part; Default entries by extension are not
    // consulted.
    return QString();
}

} // namespace fixture
