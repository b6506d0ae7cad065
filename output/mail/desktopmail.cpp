#include "output/mail/desktopmail.h"

#include "core/lib/errorseam.h"
#include "core/lib/texts.h"
#include "core/lib/userfiles.h"
#include "platform/base/xdgmime.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <gmime/gmime.h>

#include <algorithm>
#include <cerrno>
#include <future>
#include <mutex>
#include <optional>

namespace vlt::mail {

namespace {

// xdg-mime is a small script; one that hangs must not hold the program.
constexpr int QueryTimeoutMs = 10000;

struct Seams
{
    MailClientQuery query;
    DraftOpener opener;
    // The mail client's answer, asked in the background: xdg-mime takes a
    // second or more on a busy desktop, which no draft should wait for.
    std::mutex lookupLock;
    std::shared_future<QString> answer;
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

bool IsAddress(const QByteArray &address)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[^\s()<>,;:"\[\]\\@]+@[^\s()<>,;:"\[\]\\@]+$)"));
    return plain.match(QString::fromUtf8(address)).hasMatch();
}

// The recipients' text split at ";" and "," outside double quotes and angle
// brackets, so a name such as "Müller, Anna" stays with its address. A piece
// without "@" before one that gives its address in angle brackets is the
// first part of an unquoted name (Müller, Anna <anna@x.example>).
QStringList SplitRecipients(const QString &to)
{
    QStringList pieces;
    QString piece;
    bool quoted = false;
    int angle = 0;
    for (qsizetype i = 0; i < to.size(); ++i) {
        const QChar c = to.at(i);
        if (quoted && c == u'\\' && i + 1 < to.size()) {
            piece += c;
            piece += to.at(++i);
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'<')
            ++angle;
        else if (!quoted && c == u'>' && angle > 0)
            --angle;
        if (!quoted && angle == 0 && (c == u';' || c == u',')) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces << piece;
    QStringList joined;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QString &p = pieces.at(i);
        if (!joined.isEmpty() && !joined.last().contains(u'@') && !joined.last().trimmed().isEmpty()
            && p.contains(u'<') && !p.trimmed().startsWith(u'<') && pieces.at(i - 1) == joined.last())
            joined.last() += QLatin1Char(',') + p;
        else
            joined << p;
    }
    return joined;
}

// A name as written before an address: its quotes and escapes removed; a
// quote left alone (the rest of it stood on another line) goes too.
QString UnquotedName(QString name)
{
    name = name.trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) {
        name = name.mid(1, name.size() - 2);
        static const QRegularExpression escaped(QStringLiteral(R"(\\(.))"));
        name.replace(escaped, QStringLiteral("\\1"));
    } else if (name.count(u'"') % 2 != 0) {
        name.remove(u'"');
    }
    return name.simplified();
}

// The address as the mail standards allow it in a header: the domain as an
// international domain name in its ASCII form; nothing for what is no
// address, an address with characters beyond ASCII before the "@", or a
// domain that is no valid name.
std::optional<QByteArray> AsciiAddress(const QString &address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0)
        return std::nullopt;
    const QString local = address.left(at);
    const QString domain = address.mid(at + 1);
    for (const QChar c : local)
        if (c.unicode() > 0x7E)
            return std::nullopt;
    bool ascii = true;
    for (const QChar c : domain)
        ascii = ascii && c.unicode() <= 0x7E;
    QByteArray wire;
    if (ascii) {
        wire = address.toUtf8();
    } else {
        const QByteArray ace = QUrl::toAce(domain);
        if (ace.isEmpty())
            return std::nullopt;
        wire = local.toLatin1() + '@' + ace;
    }
    if (!IsAddress(wire))
        return std::nullopt;
    return wire;
}

bool IsLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
           || c == QChar(0x2029);
}

// The recipients' entries: a line break separates them as ";" does, also
// within quotes or angle brackets, so nothing on another line can become
// part of a name, an address or a header.
QStringList RecipientEntries(const QString &to)
{
    QStringList entries;
    QString line;
    for (qsizetype i = 0; i <= to.size(); ++i) {
        if (i < to.size() && !IsLineBreak(to.at(i))) {
            line += to.at(i);
            continue;
        }
        for (const QString &piece : SplitRecipients(line)) {
            const QString entry = HeaderText(piece);
            if (!entry.isEmpty())
                entries << entry;
        }
        line.clear();
    }
    return entries;
}

struct Mailbox
{
    QString name;
    QByteArray address;
};

// One entry, judged alone: the addresses it holds, its other words at most
// the first one's name; the words that should be an address and are none
// in *refused, or the whole entry when it holds no address at all.
std::vector<Mailbox> EntryMailboxes(const QString &entry, QStringList *refused)
{
    static const QRegularExpression named(QStringLiteral(R"(^(.*)<([^<>]*)>$)"));
    const QRegularExpressionMatch m = named.match(entry);
    if (m.hasMatch()) {
        if (const std::optional<QByteArray> address = AsciiAddress(m.captured(2).trimmed()))
            return {{UnquotedName(m.captured(1)), *address}};
        refused->append(entry);
        return {};
    }
    std::vector<Mailbox> boxes;
    QStringList words;
    bool bad = false;
    for (const QString &word : entry.split(u' ', Qt::SkipEmptyParts)) {
        // An address as written among other words: <a@x.example>, (a@x.example).
        QStringView bare(word);
        while (!bare.isEmpty() && QStringView(u"<(\"'").contains(bare.front()))
            bare = bare.mid(1);
        while (!bare.isEmpty() && QStringView(u">)\"'.:").contains(bare.back()))
            bare.chop(1);
        if (!word.contains(u'@')) {
            words << word;
        } else if (const std::optional<QByteArray> address = AsciiAddress(bare.toString())) {
            boxes.push_back({QString(), *address});
        } else {
            refused->append(word);
            bad = true;
        }
    }
    if (boxes.empty()) {
        if (!bad)
            refused->append(entry);
        return {};
    }
    boxes.front().name = UnquotedName(words.join(u' '));
    return boxes;
}

void AddRecipients(InternetAddressList *list, const QString &to, QStringList *refused)
{
    QStringList unused;
    // Every entry that holds an address is a visible recipient, never a
    // mailbox without one: what isn't an address is named to the user.
    for (const QString &entry : RecipientEntries(to)) {
        for (const Mailbox &box : EntryMailboxes(entry, refused ? refused : &unused)) {
            InternetAddress *address =
                internet_address_mailbox_new(box.name.toUtf8().constData(), box.address.constData());
            internet_address_list_add(list, address);
            g_object_unref(address);
        }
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
        QStringList refused;
        const QString path = WriteDraftFile(DraftMessage(To, Subject, HTMLBody, &refused), DraftName);
        if (!refused.isEmpty())
            ReportError(GetText(30), GetText(1152, refused.join(QLatin1Char('\n'))));
        // Without a mail client the draft stays saved, and the user learns where.
        const DraftOpener &opener = Current().opener;
        const bool opened = !DefaultMailClient().isEmpty()
                            && (opener ? opener(path) : QDesktopServices::openUrl(QUrl::fromLocalFile(path)));
        if (!opened)
            OfferSavedFile(GetText(1523), path);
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
    StartMailClientLookup();
    return std::make_shared<DesktopMailHost>();
}

namespace {

QString AskXdgMime()
{
    return XdgDefaultApplication(QStringLiteral("message/rfc822"), QueryTimeoutMs).value_or(QString());
}

std::shared_future<QString> Lookup()
{
    Seams &seams = Current();
    std::lock_guard<std::mutex> locker(seams.lookupLock);
    if (!seams.answer.valid())
        seams.answer = std::async(std::launch::async, [query = seams.query] { return query ? query() : AskXdgMime(); })
                           .share();
    return seams.answer;
}

} // namespace

void StartMailClientLookup()
{
    Lookup();
}

QString DefaultMailClient()
{
    const QString client = Lookup().get();
    if (client.isEmpty()) {
        // None yet: the next draft asks anew, in the background from now on,
        // so a mail client set up meanwhile is found.
        {
            std::lock_guard<std::mutex> locker(Current().lookupLock);
            Current().answer = {};
        }
        Lookup();
    }
    return client;
}

MailClientQuery SetMailClientQuery(MailClientQuery query)
{
    Seams &seams = Current();
    std::shared_future<QString> pending;
    MailClientQuery previous;
    {
        std::lock_guard<std::mutex> locker(seams.lookupLock);
        previous = std::move(seams.query);
        seams.query = std::move(query);
        pending = std::move(seams.answer);
        seams.answer = {};
    }
    // A lookup under the old query ends before that query is handed back.
    if (pending.valid())
        pending.wait();
    return previous;
}

DraftOpener SetDraftOpener(DraftOpener opener)
{
    DraftOpener previous = std::move(Current().opener);
    Current().opener = std::move(opener);
    return previous;
}

QByteArray DraftMessage(const QString &to, const QString &subject, const QString &htmlBody, QStringList *refused)
{
    InitGMime();
    Ref<GMimeMessage> message(g_mime_message_new(FALSE));
    // The date leads: desktops that tell a file's type by its content take
    // a file opening with "Date:" for a message, whatever follows.
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(message.p, now);
    g_date_time_unref(now);
    AddRecipients(g_mime_message_get_addresses(message.p, GMIME_ADDRESS_TYPE_TO), to, refused);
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

QString WriteDraftFile(const QByteArray &eml, const QString &baseName)
{
    QString failure;
    const QString name = baseName.isEmpty() ? UserFileName(GetText(1157), 0.0, QString()) : baseName;
    const QString path = SaveUserFile(eml, name, QStringLiteral("eml"), &failure);
    if (path.isEmpty())
        throw MailError(GetText(1021, QDir::toNativeSeparators(UserFilesFolder()), failure));
    return path;
}

} // namespace vlt::mail
