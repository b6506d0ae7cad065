// The document's fields: updated by the word processor on opening, and the
// date fields' stored results written now.
#include "output/documents/document.h"

#include "output/documents/documentxml.h"
#include "platform/base/vlocale.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace vlt::docs {

using namespace ooxml;

namespace {

// The content type registered for a settings part that UpdateFieldsOnOpen has to create, so the
// package lists the new part's type.
const QString SettingsType =
    QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml");

// A date field's picture in Qt's form: "" for a field that is no date
// field, else its \@ switch (Word's AM/PM is Qt's AP; day, month, year, hour,
// minute, second and quoted text read alike), or the locale's short date
// (four-digit year) or time where it has none.
QString DateFieldFormat(const QString &instruction, const QLocale &locale)
{
    // Leading and trailing blanks go first, so " date \@ ..." still yields the name "DATE"; the
    // name is the first space-separated word, compared in upper case.
    const QString code = instruction.trimmed();
    const QString name = code.section(QLatin1Char(' '), 0, 0).toUpper();
    static const QStringList dateFields{QStringLiteral("DATE"), QStringLiteral("TIME"), QStringLiteral("CREATEDATE"),
                                        QStringLiteral("SAVEDATE")};
    if (!dateFields.contains(name))
        return QString();
    // The picture switch may stand anywhere in the code. For DATE \@ "dd.MM.yyyy" \* MERGEFORMAT,
    // rest is "dd.MM.yyyy" \* MERGEFORMAT and the quoted part, dd.MM.yyyy, becomes the picture.
    const qsizetype at = code.indexOf(QLatin1String("\\@"));
    if (at >= 0) {
        const QString rest = code.mid(at + 2).trimmed();
        QString picture;
        if (rest.startsWith(QLatin1Char('"'))) {
            // A quote that is never closed takes the rest of the code as the picture.
            const qsizetype end = rest.indexOf(QLatin1Char('"'), 1);
            picture = end < 0 ? rest.mid(1) : rest.mid(1, end - 1);
        } else {
            // An unquoted picture ends at the first space, so later switches are not part of it.
            picture = rest.section(QLatin1Char(' '), 0, 0);
        }
        picture.replace(QLatin1String("AM/PM"), QLatin1String("AP"));
        picture.replace(QLatin1String("am/pm"), QLatin1String("ap"));
        // An empty picture, as from \@ "", falls through to the locale's default like a field
        // without the switch.
        if (!picture.isEmpty())
            return picture;
    }
    // Only TIME defaults to a time; DATE, CREATEDATE and SAVEDATE default to the short date.
    if (name == QLatin1String("TIME"))
        return locale.timeFormat(QLocale::ShortFormat);
    return VLocale::ShortDatePattern(locale);
}

} // namespace

// The settings part is found through the main part's relationships or else created and related.
// Its updateFields element is then found or inserted in schema order, and its val is set to true.
void Document::UpdateFieldsOnOpen()
{
    QString settingsName;
    // The last settings relationship whose target exists in the package wins; a relationship to a
    // missing part is passed over.
    for (const Relationship &r : ReadRelationships(m_package, m_mainPart)) {
        if (r.type == QLatin1String("settings") && m_package.Has(r.target))
            settingsName = r.target;
    }
    if (settingsName.isEmpty()) {
        // The folder is that of the main part. For "word/document.xml" it is "word/"; for a main
        // part with no '/', lastIndexOf gives -1 and the folder is empty.
        const QString folder = m_mainPart.left(m_mainPart.lastIndexOf(QLatin1Char('/')) + 1);
        settingsName = folder + QStringLiteral("settings.xml");
        // A part that already has the name without being the related settings is left alone; the
        // new part takes settings1.xml, settings2.xml and so on.
        for (int n = 1; m_package.Has(settingsName); ++n)
            settingsName = folder + QStringLiteral("settings%1.xml").arg(n);
        pugi::xml_document xml;
        pugi::xml_node decl = xml.append_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
        decl.append_attribute("encoding") = "UTF-8";
        decl.append_attribute("standalone") = "yes";
        // The root declares the w namespace, so the prefix Parse finds for the part qualifies
        // every name added below.
        xml.append_child("w:settings").append_attribute("xmlns:w") = WordNs;
        m_package.SetPart(settingsName, WriteXml(xml));
        ContentTypeOf(m_package, settingsName, SettingsType);
        // The relationship makes the new part the document's settings, and a later call finds it
        // instead of creating another.
        AddRelationship(m_package, m_mainPart, QStringLiteral("settings"), settingsName);
    }
    // Parsing makes the part one of m_parts, so the change below is written back by ToBytes.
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
        // The insertion point is the first element that is either outside the w namespace or one
        // of the later settings. When there is none, updateFields is appended.
        for (pugi::xml_node n = root.first_child(); n && !before; n = n.next_sibling()) {
            if (n.type() != pugi::node_element)
                continue;
            const std::string qualified = n.name();
            // An element is ours when its qualified name starts with the part's prefix (such as
            // "w:") and has no further colon. An extension such as "w14:..." is not ours and so
            // marks the place.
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
    // An existing val, "false" for one, is reused and overwritten rather than duplicated.
    if (!update.attribute(val.c_str()))
        update.append_attribute(val.c_str());
    update.attribute(val.c_str()).set_value("true");
}

// Only the story parts (the main part, its headers and footers) are searched. Simple fields are
// handled first, then complex fields; a field whose instruction is no date field is left as it is.
void Document::SetDateFieldResults(const QDateTime &now, const QLocale &locale)
{
    // xml:space="preserve" keeps the leading and trailing spaces of a result the word processor
    // would otherwise drop.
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
        // The simple fields are collected before any is changed, so removing runs cannot disturb
        // the walk through the tree.
        for (pugi::xml_node n = part.xml.document_element(); n; n = NextInOrder(n)) {
            if (part.Is(n, "fldSimple"))
                simple.push_back(n);
        }
        for (pugi::xml_node field : simple) {
            const QString format = DateFieldFormat(FromUtf8(field.attribute(instrAttr.c_str()).value()), locale);
            if (format.isEmpty())
                continue;
            // A simple field with no result run gets one without properties.
            pugi::xml_node run = field.child(part.W("r").c_str());
            if (!run)
                run = field.append_child(part.W("r").c_str());
            // Only the field's w:r children after the first are removed; other children of the
            // field stay.
            for (pugi::xml_node next = run.next_sibling(part.W("r").c_str()); next;) {
                const pugi::xml_node drop = next;
                next = next.next_sibling(part.W("r").c_str());
                field.remove_child(drop);
            }
            // The kept run loses everything but its properties (texts, tabs, breaks), so the date
            // becomes its only content.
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
        // The open fields form a stack: a field nested in another's instruction or result closes
        // first, and each end closes the field begun last.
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
                    // The field is copied before the pop, because pop_back destroys the element
                    // that back() refers to.
                    const Open field = open.back();
                    open.pop_back();
                    const QString format = DateFieldFormat(field.instruction, locale);
                    // A date field that ended without a separate has no result to write into and
                    // is skipped.
                    if (format.isEmpty() || !field.inResult)
                        continue;
                    const QString text = locale.toString(now, format);
                    // The first result text takes the date, and the others are emptied rather than
                    // removed, so their runs and formatting stay.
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

} // namespace vlt::docs
