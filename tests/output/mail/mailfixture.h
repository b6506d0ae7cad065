#pragma once
// What the mail tests share: a reader of .eml files through GMime's own
// parser, a mail host that records its drafts, and the fixture rows of the
// reservations the mails are about.
//
// GLib's headers come first: Qt's keyword "signals" would rewrite them.

#include <gmime/gmime.h>

#include "output/mail/mailhost.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>

namespace fixture {

// An .eml file as a mail client reads it.
struct ParsedDraft
{
    bool parsed = false;
    QStringList headerNames;                  // of the message's header block, in order, as written
    QList<QPair<QString, QString>> to;        // name and address of each recipient
    QString subject;                          // decoded
    QString contentType;                      // "text/html"
    QString charset;
    bool quotedPrintable = false;
    QString html;                             // decoded into text, line ends as LF

    int count(const QString &name) const
    {
        int n = 0;
        for (const QString &h : headerNames)
            n += h.compare(name, Qt::CaseInsensitive) == 0;
        return n;
    }
};

inline QString FromGChar(char *text)
{
    const QString s = QString::fromUtf8(text);
    g_free(text);
    return s;
}

inline ParsedDraft ParseDraft(const QByteArray &eml)
{
    ParsedDraft d;
    g_mime_init();
    // The names of the header block straight from the bytes, so nothing a
    // parser merges or drops can hide a header.
    const qsizetype end = eml.indexOf("\r\n\r\n");
    for (const QByteArray &line : eml.left(end < 0 ? eml.size() : end).split('\n')) {
        if (!line.isEmpty() && line.at(0) != ' ' && line.at(0) != '\t' && line.contains(':'))
            d.headerNames.append(QString::fromLatin1(line.left(line.indexOf(':'))));
    }
    GMimeStream *stream = g_mime_stream_mem_new_with_buffer(eml.constData(), size_t(eml.size()));
    GMimeParser *parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage *message = g_mime_parser_construct_message(parser, nullptr);
    g_object_unref(parser);
    g_object_unref(stream);
    if (!message)
        return d;
    d.parsed = true;
    InternetAddressList *to = g_mime_message_get_addresses(message, GMIME_ADDRESS_TYPE_TO);
    for (int i = 0; i < internet_address_list_length(to); ++i) {
        InternetAddress *a = internet_address_list_get_address(to, i);
        const QString name = QString::fromUtf8(internet_address_get_name(a));
        const QString addr = INTERNET_ADDRESS_IS_MAILBOX(a)
                                 ? QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)))
                                 : QStringLiteral("<group>");
        d.to.append({name, addr});
    }
    d.subject = QString::fromUtf8(g_mime_message_get_subject(message));
    GMimeObject *part = g_mime_message_get_mime_part(message);
    if (part && GMIME_IS_TEXT_PART(part)) {
        GMimeContentType *type = g_mime_object_get_content_type(part);
        d.contentType = FromGChar(g_mime_content_type_get_mime_type(type));
        d.charset = QString::fromUtf8(g_mime_text_part_get_charset(GMIME_TEXT_PART(part)));
        d.quotedPrintable = g_mime_part_get_content_encoding(GMIME_PART(part)) == GMIME_CONTENT_ENCODING_QUOTEDPRINTABLE;
        d.html = FromGChar(g_mime_text_part_get_text(GMIME_TEXT_PART(part))).replace(QLatin1String("\r\n"),
                                                                                     QLatin1String("\n"));
    }
    g_object_unref(message);
    return d;
}

// A host that keeps what it was asked for.
struct RecordingHost : vlt::mail::MailHost
{
    struct Draft
    {
        QString to, subject, html;
    };
    int created = 0;
    QList<Draft> displayed;

    struct Item : vlt::mail::MailItem
    {
        RecordingHost *host;
        explicit Item(RecordingHost *h) : host(h) {}
        void Display() override { host->displayed.append({To, Subject, HTMLBody}); }
    };

    std::unique_ptr<vlt::mail::MailItem> CreateItem() override
    {
        ++created;
        return std::make_unique<Item>(this);
    }
};

// The customers and reservations the fill and the mails are about.
// 7 Müller: an ordinary customer with an e-mail address; reservation 12.
// 8 Berg: values that bring in placeholders, their own among them; 14.
// 9 Offen: a comment with a "[" that nothing closes; 15.
// 10: first and last name that bring in each other; 16.
// 11: an address with a header after a line break; 17.
// 13: a reservation without a customer.
// 20 and 21: the head of a series and an occurrence of it, for Müller.
inline const QByteArray MailRows = R"SQL(
INSERT INTO tbl_Clients (ClientID, SalutationFX, LastName, FirstName, Firm, City, Email, Comments)
VALUES (7, 1, 'Müller', 'Hans', NULL, 'Zürich', 'hans@muster.example', 'Stammgast <VIP> "Gold" & Co''s');
INSERT INTO tbl_Clients (ClientID, LastName, FirstName, Firm, Comments)
VALUES (8, 'Berg', 'Eva', 'Firma [FirstName] [Firm]', 'Siehe [LastName] und [Comments] und [Firm]');
INSERT INTO tbl_Clients (ClientID, LastName, Comments) VALUES (9, 'Offen', 'offen [ohne Ende');
INSERT INTO tbl_Clients (ClientID, LastName, FirstName) VALUES (10, '[FirstName]', '[LastName]');
INSERT INTO tbl_Clients (ClientID, LastName, Email)
VALUES (11, 'Bcc', 'a@b.example' || char(13, 10) || 'Bcc: evil@x.example');
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, EndDate, ListDate, Persons, ReservedLetter,
                              ListState, Prefs, RepParentID, Active)
VALUES (12, 7, 45352.75, 45352.9166666667, '18:00 - 22:00', 4, 'Tisch 4' || char(13, 10) || 'Terrasse',
        'Bestätigt', 'Vegetarisch', 0, 1);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (13, 0, 45353.5, 2);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (14, 8, 45353.5, 2);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (15, 9, 45353.5, 2);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (16, 10, 45353.5, 2);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, Persons) VALUES (17, 11, 45353.5, 2);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, ListDate, Persons, RepParentID, Recurrency,
                              Repetitions, Active)
VALUES (20, 7, 45360.5, '12:00 - 14:00', 6, 0, 3, 1, 1);
INSERT INTO tbl_Reservations (ReservationID, ClientFX, BeginDate, ListDate, Persons, RepParentID, Recurrency,
                              Repetitions, Active)
VALUES (21, 7, 45367.5, '12:00 - 14:00', 6, 20, 3, 0, 1);
UPDATE tbl_Settings SET Company = 'Hotel Adler', City = 'Luzern', SignPerson = 'Anna Berg', JobDescription = NULL
WHERE SettingsID = 1;
)SQL";

} // namespace fixture
