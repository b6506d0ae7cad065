/*
 * Holds an Office Open XML package as an ordered list of named byte arrays: it is read through
 * libzip from a file or from bytes, and written back to zip bytes. Read checks the file, then adds
 * its path to the messages of FromBytes. FromBytes unpacks the entries, keeping to MaxParts and
 * MaxTotalSize and refusing duplicate names. Lookups, replacements and that duplicate check all go
 * through IndexOf, which ignores letter case. ToBytes builds a new archive in a memory buffer,
 * with the content types part first.
 */
#include "output/documents/package.h"

#include <QFile>

#include <zip.h>

#include <memory>

namespace vlt::docs {

namespace {

// Found through IndexOf, so any letter case of this name in a package is moved to the front by
// ToBytes.
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

QString ZipErrorText(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

// zip_discard drops an archive without writing it, so an archive left by a throw never writes
// anything; ToBytes releases the pointer only after a successful zip_close.
struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

// zip_source_free drops one reference, so each zip_source_keep must be balanced by one more free.
struct SourceFree
{
    void operator()(zip_source_t *source) const { zip_source_free(source); }
};
using Source = std::unique_ptr<zip_source_t, SourceFree>;

} // namespace

Package Package::Read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The file's size is checked before readAll, so an oversized file is refused without being
    // loaded; the compressed file gets the same limit as the unpacked total.
    if (file.size() > MaxTotalSize)
        throw DocumentError(QStringLiteral("%1: the file is too large.").arg(path));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DocumentError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    try {
        // A message from FromBytes comes out as "<path>: The package holds too many parts.".
        return FromBytes(bytes);
    } catch (const DocumentError &e) {
        throw DocumentError(QStringLiteral("%1: %2").arg(path, e.description()));
    }
}

Package Package::FromBytes(const QByteArray &zip)
{
    // Every path out of this setup calls zip_error_fini, after copying the text that the throw
    // needs.
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes in place; the archive lives shorter.
    Source source(zip_source_buffer_create(zip.constData(), zip_uint64_t(zip.size()), 0, &error));
    if (!source) {
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentError(text);
    }
    Archive archive(zip_open_from_source(source.get(), ZIP_RDONLY, &error));
    if (!archive) {
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentError(QStringLiteral("The file is no Office Open XML package (%1).").arg(text));
    }
    zip_error_fini(&error);
    // The archive owns the source now.
    zip_source_keep(source.get());

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // A negative count is libzip's error result; above 10000 entries the package is refused before
    // anything is read.
    if (count < 0 || count > MaxParts)
        throw DocumentError(QStringLiteral("The package holds too many parts."));

    Package package;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // Both the name and the size must be known, since the size sets the buffer and the name
        // keys the part.
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)
            || !(st.valid & ZIP_STAT_SIZE))
            throw DocumentError(QString::fromLocal8Bit(zip_strerror(archive.get())));
        const QString name = QString::fromUtf8(st.name);
        if (name.endsWith(QLatin1Char('/')))
            continue;   // a folder entry holds no part
        // The limit applies to the declared sizes, one by one and in sum: parts of 200 MB and 100
        // MB pass singly, but the total of 300 MB exceeds 256 MB and throws "more than 256 MB".
        total += qint64(st.size);
        if (st.size > zip_uint64_t(MaxTotalSize) || total > MaxTotalSize)
            throw DocumentError(QStringLiteral("The package unpacks to more than %1 MB.")
                                    .arg(MaxTotalSize / (1024 * 1024)));
        // The buffer is left uninitialized; the exact-length check below ensures each byte of it
        // has been read.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive.get(), zip_uint64_t(i), 0);
        if (!file)
            throw DocumentError(QStringLiteral("%1: %2").arg(name, QString::fromLocal8Bit(
                                                                       zip_strerror(archive.get()))));
        const zip_int64_t read = zip_fread(file, data.data(), st.size);
        // The message is taken before zip_fclose frees the file it belongs to.
        const QString fileError = QString::fromLocal8Bit(zip_file_strerror(file));
        zip_fclose(file);
        if (read < 0 || zip_uint64_t(read) != st.size)
            throw DocumentError(QStringLiteral("%1: %2").arg(name, fileError));
        // Names differing only in case count as the same part, since IndexOf ignores case.
        if (package.IndexOf(name) >= 0)
            throw DocumentError(QStringLiteral("The package holds the part %1 twice.").arg(name));
        package.m_parts.push_back({name, data});
    }
    return package;
}

// A linear search; the first case-insensitive match wins.
int Package::IndexOf(const QString &name) const
{
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (m_parts[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QStringList Package::Names() const
{
    QStringList names;
    for (const Entry &e : m_parts)
        names.append(e.name);
    return names;
}

bool Package::Has(const QString &name) const
{
    return IndexOf(name) >= 0;
}

QByteArray Package::Part(const QString &name) const
{
    const int i = IndexOf(name);
    if (i < 0)
        throw DocumentError(QStringLiteral("The package has no part %1.").arg(name));
    return m_parts[size_t(i)].data;
}

// An existing part keeps its place and its stored spelling of the name, so only the bytes change.
void Package::SetPart(const QString &name, const QByteArray &data)
{
    const int i = IndexOf(name);
    if (i >= 0)
        m_parts[size_t(i)].data = data;
    else
        m_parts.push_back({name, data});
}

QByteArray Package::ToBytes() const
{
    zip_error_t error;
    zip_error_init(&error);
    Source target(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!target) {
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        throw DocumentError(text);
    }
    // Kept past zip_close, which would free it, so its bytes can be read back.
    zip_source_keep(target.get());
    // ZIP_TRUNCATE starts the archive empty in the buffer.
    Archive archive(zip_open_from_source(target.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        const QString text = ZipErrorText(&error);
        zip_error_fini(&error);
        zip_source_free(target.get());   // the reference the failed open did not take
        throw DocumentError(text);
    }
    zip_error_fini(&error);

    // Readers look for the content types first.
    const int types = IndexOf(ContentTypesPart);
    // Pointers into m_parts remain valid, because nothing changes m_parts while this const method
    // runs.
    std::vector<const Entry *> order;
    if (types >= 0)
        order.push_back(&m_parts[size_t(types)]);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (int(i) != types)
            order.push_back(&m_parts[i]);
    }
    for (const Entry *e : order) {
        // The bytes stay alive in m_parts until zip_close has written them.
        zip_source_t *data = zip_source_buffer(archive.get(), e->data.constData(),
                                               zip_uint64_t(e->data.size()), 0);
        if (!data)
            throw DocumentError(QString::fromLocal8Bit(zip_strerror(archive.get())));
        const QByteArray name = e->name.toUtf8();
        if (zip_file_add(archive.get(), name.constData(), data, ZIP_FL_ENC_UTF_8) < 0) {
            // A source that zip_file_add refused still belongs to the caller; after a successful
            // add, the archive frees it.
            zip_source_free(data);
            throw DocumentError(QString::fromLocal8Bit(zip_strerror(archive.get())));
        }
    }
    // zip_close writes every added entry into the target buffer; if it fails, the archive is still
    // open and the holder discards it.
    if (zip_close(archive.get()) != 0)
        throw DocumentError(QString::fromLocal8Bit(zip_strerror(archive.get())));
    (void)archive.release();   // zip_close freed it

    QByteArray bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    // The buffer is read back like a file: stat for its size, then open, read and close.
    if (zip_source_stat(target.get(), &st) != 0 || !(st.valid & ZIP_STAT_SIZE)
        || zip_source_open(target.get()) != 0)
        throw DocumentError(ZipErrorText(zip_source_error(target.get())));
    bytes.resize(qsizetype(st.size));
    const zip_int64_t read = zip_source_read(target.get(), bytes.data(), st.size);
    zip_source_close(target.get());
    if (read < 0 || zip_uint64_t(read) != st.size)
        throw DocumentError(ZipErrorText(zip_source_error(target.get())));
    return bytes;
}

// Relative targets start in the folder of fromPart. ".." never climbs above the root and empty
// pieces are dropped: "word/document.xml" with "../../x.xml" gives "x.xml", and "a//b" gives
// "a/b".
QString ResolvePartName(const QString &fromPart, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/'))) {
        parts = fromPart.split(QLatin1Char('/'));
        parts.removeLast();   // the referring part's own file name
    }
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    return parts.join(QLatin1Char('/'));
}

QString RelationshipsPartOf(const QString &part)
{
    // A part without a folder gets a relationships folder at the root: "document.xml" gives
    // "_rels/document.xml.rels".
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : part.left(slash + 1);
    return folder + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

} // namespace vlt::docs
