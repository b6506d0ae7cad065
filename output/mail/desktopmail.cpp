#include "output/mail/desktopmail.h"

#include "core/lib/texts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <gmime/gmime.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace vlt::mail {

namespace {

// xdg-mime is a small script; one that hangs must not hold the program.
constexpr int QueryTimeoutMs = 10000;

struct Seams
{
    MailClientQuery query;
    DraftOpener opener;
};

Seams &Current()
{
    static Seams seams;
    return seams;
}

void InitGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Drops the GObject reference at the end of the scope.
template <typename T> struct Ref
{
    T *p;
    explicit Ref(T *object) : p(object) {}
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
};

// Without line breaks and other control characters, nothing in a header
// value can start a header of its own.
QString HeaderText(const QString &text)
{
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category cat = c.category();
        if (cat != QChar::Other_Control && cat != QChar::Separator_Line && cat != QChar::Separator_Paragraph)
            clean += c;
    }
    return clean.simplified();
}

bool IsAddress(const QByteArray &spec)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s()<>,;:"\[\]\\@]+@[^\s()<>,;:"\[\]\\@]+$)"));
    return plain.match(QString::fromUtf8(spec)).hasMatch();
}

void AddRecipients(InternetAddressList *list, const QString &to)
{
    static const QRegularExpression separators(QStringLiteral("[;,]"));
    for (const QString &part : to.split(separators)) {
        const QByteArray piece = HeaderText(part).toUtf8();
        if (piece.isEmpty())
            continue;
        InternetAddress *address = nullptr;
        Ref<InternetAddressList> parsed(internet_address_list_parse(nullptr, piece.constData()));
        if (parsed.p && internet_address_list_length(parsed.p) == 1) {
            InternetAddress *only = internet_address_list_get_address(parsed.p, 0);
            if (INTERNET_ADDRESS_IS_MAILBOX(only)
                && IsAddress(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(only))))
                address = INTERNET_ADDRESS(g_object_ref(only));
        }
        // What is no address stays visible to the user as a name, in quotes.
        if (!address)
            address = internet_address_mailbox_new(piece.constData(), "");
        internet_address_list_add(list, address);
        g_object_unref(address);
    }
}

QByteArray DeclaredCharset(const QString &html)
{
    static const QRegularExpression meta(QStringLiteral(R"(<meta\b[^>]*?\bcharset\s*=\s*["']?\s*([A-Za-z0-9._:\-]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = meta.match(html);
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The text in the charset, characters it lacks as "&#n;"; false when the
// desktop has no converter for it or it doesn't write ASCII as ASCII.
bool EncodeHtml(const QString &html, const QByteArray &charset, QByteArray *out)
{
    iconv_t cd = g_mime_iconv_open(charset.constData(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(intptr_t(-1)))
        return false;
    const auto convert = [cd](QByteArray in, QByteArray *result) {
        char *inp = in.data();
        size_t inLeft = size_t(in.size());
        char buffer[4096];
        for (;;) {
            char *outp = buffer;
            size_t outLeft = sizeof buffer;
            const size_t r = inLeft ? iconv(cd, &inp, &inLeft, &outp, &outLeft) : iconv(cd, nullptr, nullptr, &outp, &outLeft);
            const int error = errno;
            result->append(buffer, outp - buffer);
            if (r != size_t(-1)) {
                if (inLeft == 0 && outp == buffer)
                    return true;
                continue;
            }
            if (error == E2BIG)
                continue;
            if (error != EILSEQ)
                return false;
            // One character the charset lacks: as a reference, in ASCII.
            const uchar lead = uchar(*inp);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            const QString c = QString::fromUtf8(inp, qsizetype(std::min(length, inLeft)));
            result->append("&#" + QByteArray::number(c.isEmpty() ? 0xFFFD : c.toUcs4().value(0)) + ';');
            inp += std::min(length, inLeft);
            inLeft -= std::min(length, inLeft);
        }
    };
    const QByteArray probe("<p>&#0123456789;</p>\n");
    QByteArray echoed;
    bool ok = convert(probe, &echoed) && echoed == probe;
    if (ok)
        ok = convert(html.toUtf8(), out);
    g_mime_iconv_close(cd);
    return ok;
}

class DesktopMailItem : public MailItem
{
public:
    void Display() override
    {
        const QString path = WriteDraftFile(DraftMessage(To, Subject, HTMLBody));
        const DraftOpener &opener = Current().opener;
        const bool opened = opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        if (!opened)
            throw MailError(GetText(1022, QDir::toNativeSeparators(path)));
    }
};

class DesktopMailHost : public MailHost
{
public:
    std::unique_ptr<MailItem> CreateItem() override { return std::make_unique<DesktopMailItem>(); }
};

} // namespace

std::shared_ptr<MailHost> CreateDesktopMailHost()
{
    if (DefaultMailClient().isEmpty())
        throw MailError(GetText(1020));
    return std::make_shared<DesktopMailHost>();
}

QString DefaultMailClient()
{
    if (Current().query)
        return Current().query();
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return QString();
    QProcess process;
    process.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("message/rfc822")});
    if (!process.waitForFinished(QueryTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        return QString();
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString();
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

MailClientQuery SetMailClientQuery(MailClientQuery query)
{
    MailClientQuery previous = std::move(Current().query);
    Current().query = std::move(query);
    return previous;
}

DraftOpener SetDraftOpener(DraftOpener opener)
{
    DraftOpener previous = std::move(Current().opener);
    Current().opener = std::move(opener);
    return previous;
}

QByteArray DraftMessage(const QString &to, const QString &subject, const QString &htmlBody)
{
    InitGMime();
    Ref<GMimeMessage> message(g_mime_message_new(FALSE));
    // The date leads: desktops that tell a file's type by its content take
    // a file opening with "Date:" for a message, whatever follows.
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message.p, now);
    g_date_time_unref(now);
    AddRecipients(g_mime_message_get_addresses(message.p, GMIME_ADDRESS_TYPE_TO), to);
    g_mime_message_set_subject(message.p, HeaderText(subject).toUtf8().constData(), "utf-8");
    g_mime_object_set_header(GMIME_OBJECT(message.p), "X-Unsent", "1", nullptr);

    // Line ends become CR LF as the file is written; a CR kept here would be encoded as text.
    QString html = htmlBody;
    html.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (!html.isEmpty() && !html.endsWith(QLatin1Char('\n')))
        html += QLatin1Char('\n');
    QByteArray charset = DeclaredCharset(html);
    QByteArray body;
    if (charset.isEmpty() || !EncodeHtml(html, charset, &body)) {
        charset = "utf-8";
        body = html.toUtf8();
    }

    Ref<GMimeTextPart> part(g_mime_text_part_new_with_subtype("html"));
    g_mime_text_part_set_charset(part.p, charset.constData());
    Ref<GMimeStream> content(g_mime_stream_mem_new_with_buffer(body.constData(), size_t(body.size())));
    Ref<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(content.p, GMIME_CONTENT_ENCODING_DEFAULT));
    g_mime_part_set_content(GMIME_PART(part.p), wrapper.p);
    g_mime_part_set_content_encoding(GMIME_PART(part.p), GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE);
    g_mime_message_set_mime_part(message.p, GMIME_OBJECT(part.p));

    GMimeFormatOptions *options = g_mime_format_options_new();
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(message.p), options, out.p);
    g_mime_format_options_free(options);
    const GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.p));
    return QByteArray(reinterpret_cast<const char *>(bytes->data), qsizetype(bytes->len));
}

QString PrivateMailFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/mail");
}

QString WriteDraftFile(const QByteArray &eml)
{
    const QString folder = PrivateMailFolder();
    const auto failure = [&folder](const QString &reason) {
        return MailError(GetText(1021, QDir::toNativeSeparators(folder), reason));
    };
    const auto systemFailure = [&failure](int error) { return failure(QString::fromLocal8Bit(std::strerror(error))); };
    QDir().mkpath(QFileInfo(folder).path());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        throw systemFailure(errno);
    // Drafts hold customers' data: only a folder of the user's own, never a link put there.
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        throw systemFailure(errno);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        throw systemFailure(EPERM);
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        throw systemFailure(errno);

    // QTemporaryFile makes the file new, for the user alone.
    QTemporaryFile file(folder + QStringLiteral("/Mail-XXXXXX.eml"));
    file.setAutoRemove(false);
    if (!file.open())
        throw failure(file.errorString());
    const bool written = file.write(eml) == eml.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!written) {
        file.remove();
        throw failure(reason);
    }
    return file.fileName();
}

} // namespace vlt::mail
