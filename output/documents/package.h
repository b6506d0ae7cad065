#pragma once
// An Office Open XML package (.docx, .dotx): the zip of its parts, read whole
// into memory and written whole again.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace vlt::docs {

// A document or template that can't be read, made or written. what() is a
// description fit to show to the user.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString &description)
        : std::runtime_error(description.toStdString()), m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

class Package
{
public:
    // The parts of the zip file at path, or of zip bytes. Throws DocumentError
    // for a file that can't be read, is no zip, or would unpack beyond the
    // limits below.
    static Package Read(const QString &path);
    static Package FromBytes(const QByteArray &zip);

    // Part names as in the zip, without a leading "/"; looked up without
    // regard to letter case, as packages name their parts.
    QStringList Names() const;
    bool Has(const QString &name) const;
    // The part's bytes; throws DocumentError when there is none.
    QByteArray Part(const QString &name) const;
    // Replaces the part's bytes, or adds the part at the end.
    void SetPart(const QString &name, const QByteArray &data);

    // The zip bytes: "[Content_Types].xml" first, then the parts in order.
    QByteArray ToBytes() const;

    // What a template may unpack to: enough for pictures, not for a zip bomb.
    static constexpr qint64 MaxTotalSize = 256LL * 1024 * 1024;
    static constexpr int MaxParts = 10000;

private:
    struct Entry
    {
        QString name;
        QByteArray data;
    };
    int IndexOf(const QString &name) const;   // -1 when there is none
    std::vector<Entry> m_parts;
};

// A part name resolved against the folder of the part that refers to it:
// ResolvePartName("word/document.xml", "../media/a.png") is "media/a.png",
// ResolvePartName(..., "/word/x.xml") is "word/x.xml".
QString ResolvePartName(const QString &fromPart, const QString &target);
// The relationships part of a part: "word/_rels/document.xml.rels".
QString RelationshipsPartOf(const QString &part);

} // namespace vlt::docs
