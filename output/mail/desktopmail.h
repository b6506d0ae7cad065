#pragma once
// The desktop's mail client as the mail host. A draft reaches it as an .eml
// file written to a private folder of the user's cache and opened with the
// desktop's default application, without waiting for it. The file says
// "X-Unsent: 1", so the mail client opens it as a message still to be sent,
// and names no sender, so the client puts in the user's own account.

#include "output/mail/mailhost.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

namespace vlt::mail {

// The host. Throws MailError (text 1020) when the desktop has no mail client
// for e-mail messages (message/rfc822).
std::shared_ptr<MailHost> CreateDesktopMailHost();

// The desktop entry of the default application for message/rfc822, as
// "xdg-mime query default" names it; "" when there is none (or no xdg-mime).
QString DefaultMailClient();
// Tests answer in its place: sets the query (an empty one: xdg-mime) and
// returns the one set before.
using MailClientQuery = std::function<QString()>;
MailClientQuery SetMailClientQuery(MailClientQuery query);

// Opens a file with the desktop's default application and returns without
// waiting; false when the desktop can't. Tests set their own (an empty one:
// the desktop's) and get back the one set before.
using DraftOpener = std::function<bool(const QString &path)>;
DraftOpener SetDraftOpener(DraftOpener opener);

// The draft as the bytes of an .eml file (MIME 1.0, lines ending CR LF),
// opening with the date it was written:
// - To: the recipients split at ";" and ",", control characters removed;
//   each becomes one mailbox, and one that is no address is kept as a quoted
//   name without an address, so no value can add a header or a recipient.
// - Subject: control characters removed; words that aren't ASCII encoded by
//   RFC 2047.
// - The HTML body quoted-printable, in the charset its own <meta> declares
//   when the desktop can convert to it, else in UTF-8; characters that
//   charset lacks become numeric character references.
QByteArray DraftMessage(const QString &to, const QString &subject, const QString &htmlBody);

// "<the user's cache>/mail", for the user alone (mode 0700).
QString PrivateMailFolder();
// Writes the draft to a new file "Mail-XXXXXX.eml" of the private folder,
// readable by the user alone; returns its path. Throws MailError (text 1021)
// when the folder or the file can't be written.
QString WriteDraftFile(const QByteArray &eml);

} // namespace vlt::mail
