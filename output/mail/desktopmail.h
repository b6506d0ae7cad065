#pragma once
// The desktop's mail client as the mail host. A draft reaches it as an .eml
// file saved in the user's folder of saved files (core/lib/userfiles.h) and
// opened with the desktop's default application, without waiting for it;
// without a mail client the draft stays saved and the user is offered its
// folder. The file says
// "X-Unsent: 1", so the mail client opens it as a message still to be sent,
// and names no sender, so the client puts in the user's own account.

#include "output/mail/mailhost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace vlt::mail {

// The host.
std::shared_ptr<MailHost> CreateDesktopMailHost();

// The desktop entry of the default application for message/rfc822, as
// "xdg-mime query default" names it; "" when there is none (or no xdg-mime).
// Asked once per run, in the background from StartMailClientLookup (the
// program's start) or the host's creation on; after an answer of none the
// next call asks again.
QString DefaultMailClient();
void StartMailClientLookup();
// Tests answer in its place: sets the query (an empty one: xdg-mime), drops
// the answer kept, and returns the one set before.
using MailClientQuery = std::function<QString()>;
MailClientQuery SetMailClientQuery(MailClientQuery query);

// Opens a file with the desktop's default application and returns without
// waiting; false when the desktop can't. Tests set their own (an empty one:
// the desktop's) and get back the one set before.
using DraftOpener = std::function<bool(const QString &path)>;
DraftOpener SetDraftOpener(DraftOpener opener);

// The draft as the bytes of an .eml file (MIME 1.0, lines ending CR LF),
// opening with the date it was written:
// - To: the recipients as entries, separated by line breaks anywhere and by
//   ";" and "," outside quotes and angle brackets ("Müller, Anna"
//   <anna@x.example> is one), control characters removed. Each entry is
//   judged alone: its address (in angle brackets, or each word holding an
//   "@") is a visible recipient, its domain an international domain name in
//   ASCII (IDNA), its other words at most the display name, so no text can
//   add a header or a hidden recipient. An entry without an address, and an
//   address with characters beyond ASCII before the "@" or no valid domain,
//   is left out and added to *refused; no recipient lacks its address.
// - Subject: control characters removed; words that aren't ASCII encoded by
//   RFC 2047.
// - The HTML body quoted-printable, in the charset its own <meta> declares
//   when the desktop can convert to it, else in UTF-8; characters that
//   charset lacks become numeric character references.
QByteArray DraftMessage(const QString &to, const QString &subject, const QString &htmlBody,
                        QStringList *refused = nullptr);

// Saves the draft as a new file "<baseName>.eml" (text 1157 without a name)
// of the user's folder of saved files, readable by the user alone; returns
// its path. Throws MailError (text 1021) when the folder or the file can't
// be written.
QString WriteDraftFile(const QByteArray &eml, const QString &baseName = QString());

} // namespace vlt::mail
