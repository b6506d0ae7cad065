// Writes the document templates the program ships, in German and English:
// - Reservation_<language>.dotx, the reservation sheet: a confirmation laid
//   out as a business sends one. Its field bookmarks name columns of the
//   reservation's row of qry_ReservationPrint, or with the kind "settings"
//   columns of the settings row; "longdate" writes a date in full.
// - Reservation_List_<language>.dotx, the period list and the day-by-day
//   list: "Room", "DateTime", "List", settings bookmarks and, as the only
//   table of the main text, a header row and one empty row of six columns.
// - Reservation_Overview_<language>.dotx, the month overview: "Room",
//   "DateTime", settings bookmarks and a calendar table whose cells hold 42
//   day tables of two rows, Monday first, week by week.
//
//   vlt_templategen <folder>

#include "output/documents/package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>

namespace {

// Every language-dependent string of the three templates. German and English fill it positionally,
// so the order of these fields must match the order of their initialisers. weekdays needs seven
// entries, one per column of the overview's calendar.
struct Words
{
    QString language;
    QString title;            // "Reservation confirmation"
    QString number;           // " no. "
    QString intro;
    // The sheet's detail-row labels. The list reuses date, persons, state and guests as column
    // headers.
    QString date, time, persons, reserved, state, guests;
    QString closing;
    QString regards;
    QString dateField;        // the DATE field's instruction
    QString dateShown;        // its text until the word processor updates it
    // The lists.
    QString listTitle;
    QString customer, objects;
    QString page;             // before the page number in the footer
    QString overviewTitle;
    QStringList weekdays;     // Monday first
};

// "Deutsch" is both part of each file name and the value StylesPart and SettingsPart test to
// choose de-CH.
const Words German{
    QStringLiteral("Deutsch"),
    QStringLiteral("Reservationsbestätigung"),
    QStringLiteral(" Nr. "),
    QStringLiteral("vielen Dank für Ihre Reservation. Gerne bestätigen wir Ihnen die folgenden Angaben:"),
    QStringLiteral("Datum"),
    QStringLiteral("Zeit"),
    QStringLiteral("Personen"),
    QStringLiteral("Reserviert"),
    QStringLiteral("Status"),
    QStringLiteral("Gästeinformation"),
    QStringLiteral("Sollten sich Ihre Pläne ändern, bitten wir Sie um eine kurze Nachricht. "
                   "Wir freuen uns auf Ihren Besuch."),
    QStringLiteral("Freundliche Grüße"),
    QStringLiteral(" DATE \\@ \"d. MMMM yyyy\" "),
    QStringLiteral("1. Januar 2025"),
    QStringLiteral("Reservationsliste"),
    QStringLiteral("Kunde"),
    QStringLiteral("Objekte"),
    QStringLiteral("Seite "),
    QStringLiteral("Monatsübersicht"),
    {QStringLiteral("Montag"), QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"), QStringLiteral("Donnerstag"),
     QStringLiteral("Freitag"), QStringLiteral("Samstag"), QStringLiteral("Sonntag")},
};

// Any language other than "Deutsch" is tagged en-GB.
const Words English{
    QStringLiteral("English"),
    QStringLiteral("Reservation confirmation"),
    QStringLiteral(" no. "),
    QStringLiteral("Thank you for your reservation. We are pleased to confirm the following details:"),
    QStringLiteral("Date"),
    QStringLiteral("Time"),
    QStringLiteral("Persons"),
    QStringLiteral("Reserved"),
    QStringLiteral("Status"),
    QStringLiteral("Guest information"),
    QStringLiteral("Should your plans change, please let us know. We look forward to welcoming you."),
    QStringLiteral("Kind regards"),
    QStringLiteral(" DATE \\@ \"d MMMM yyyy\" "),
    QStringLiteral("1 January 2025"),
    QStringLiteral("Reservation list"),
    QStringLiteral("Customer"),
    QStringLiteral("Objects"),
    QStringLiteral("Page "),
    QStringLiteral("Monthly overview"),
    {QStringLiteral("Monday"), QStringLiteral("Tuesday"), QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
     QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")},
};

// Hex colours without a leading '#', written straight into w:color, w:fill and border attributes.
const QString Accent = QStringLiteral("1F4E79");
const QString Grey = QStringLiteral("6B6B6B");

// Replaces the four characters special in element text and double-quoted attributes. '&' goes
// first, so the '&' of entities added by later replacements is not escaped a second time.
QString Esc(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

QString Run(const QString &text, const QString &props = QString())
{
    // Both values are substituted in one multi-argument arg() call, so a "%1" inside the escaped
    // text is never replaced again. xml:space="preserve" keeps spaces at the ends of runs such as
    // " no. " or a lone " ". props is raw rPr XML, inserted unescaped and left out entirely when
    // empty.
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(props), Esc(text));
}

QString Paragraph(const QString &content, const QString &props = QString())
{
    // content goes in unescaped, so callers pass runs, fields or bookmarks that are already built.
    return QStringLiteral("<w:p>%1%2</w:p>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(props), content);
}

// Bookmarks of all parts count from one id upwards.
int g_bookmarkId = 0;

// A bookmark around a placeholder that names its field.
QString Field(const QString &name, const QString &props = QString())
{
    // The counter is shared by every part of one template, so the document and its footer never
    // reuse an id. Each *Template function resets it to zero before building.
    const int id = g_bookmarkId++;
    // The placeholder shows the name up to its first underscore: "Company_1_settings" shows
    // «Company». A name without an underscore gives indexOf -1, and left(-1) returns the whole
    // name. The numeric suffixes keep bookmark names distinct where one column appears twice, as
    // City_1 and City_2_settings.
    const QString field = name.left(name.indexOf(QLatin1Char('_')));
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>%3<w:bookmarkEnd w:id=\"%1\"/>")
        .arg(id)
        .arg(name, Run(QStringLiteral("«%1»").arg(field), props));
}

QString DetailRow(const QString &label, const QString &field, bool last)
{
    // The last row gets no bottom border of its own, because the table's bottom border already
    // closes it.
    const QString border = last ? QString()
                                : QStringLiteral("<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" "
                                                 "w:color=\"D0D7DE\"/></w:tcBorders>");
    // The two cell widths, 2400 + 6954 twips, add up to the 9354-twip table width. cantSplit keeps
    // each row on one page.
    return QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>"
                          "<w:tc><w:tcPr><w:tcW w:w=\"2400\" w:type=\"dxa\"/>%1"
                          "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F8\"/></w:tcPr>%2</w:tc>"
                          "<w:tc><w:tcPr><w:tcW w:w=\"6954\" w:type=\"dxa\"/>%1</w:tcPr>%3</w:tc></w:tr>")
        .arg(border, Paragraph(Run(label, QStringLiteral("<w:b/><w:color w:val=\"%1\"/>").arg(Accent))),
             Paragraph(Field(field)));
}

// Declared on both the document and the footer roots. The r prefix is needed for the
// footerReference's r:id.
const QString Namespaces = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

QByteArray DocumentPart(const Words &w)
{
    // Builds the sheet top to bottom: letterhead, address block, place and date, title with the
    // reservation number, salutation, detail table, cancellations and signature.
    const QString right = QStringLiteral("<w:jc w:val=\"right\"/>");
    QString body;
    // Letterhead.
    body += Paragraph(Field(QStringLiteral("Company_1_settings"),
                            QStringLiteral("<w:b/><w:color w:val=\"%1\"/><w:sz w:val=\"40\"/>").arg(Accent)),
                      right + QStringLiteral("<w:spacing w:after=\"0\"/>"));
    // w:sz is in half-points, so 18 is 9 pt and the letterhead's 40 is 20 pt. The bottom rule and
    // 720 twips of space after it separate the letterhead from the address.
    body += Paragraph(Field(QStringLiteral("City_1_settings"),
                            QStringLiteral("<w:color w:val=\"%1\"/><w:sz w:val=\"18\"/>").arg(Grey)),
                      QStringLiteral("<w:pBdr><w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"6\" w:color=\"%1\"/>"
                                     "</w:pBdr>%2<w:spacing w:after=\"720\"/>")
                          .arg(Accent, right));
    // The customer's address, one line each.
    const QString line = QStringLiteral("<w:spacing w:after=\"0\"/>");
    // Address lines use zero paragraph spacing so they stay as a compact block.
    body += Paragraph(Field(QStringLiteral("Salutation_1")), line);
    // First and last name share one paragraph, separated by a run holding a single space.
    body += Paragraph(Field(QStringLiteral("FirstName_1")) + Run(QStringLiteral(" ")) + Field(QStringLiteral("LastName_1")),
                      line);
    body += Paragraph(Field(QStringLiteral("Firm_1")), line);
    body += Paragraph(Field(QStringLiteral("Address_1")), line);
    body += Paragraph(Field(QStringLiteral("ZIP_1")) + Run(QStringLiteral(" ")) + Field(QStringLiteral("City_1")), line);
    body += Paragraph(Field(QStringLiteral("Country_1")), QStringLiteral("<w:spacing w:after=\"600\"/>"));
    // Place and date of the letter; the date is a field the word processor updates.
    body += Paragraph(Field(QStringLiteral("City_2_settings")) + Run(QStringLiteral(", "))
                          + QStringLiteral("<w:fldSimple w:instr=\"%1\">%2</w:fldSimple>")
                                .arg(Esc(w.dateField), Run(w.dateShown)),
                      right + QStringLiteral("<w:spacing w:after=\"480\"/>"));
    // The title text and the number bookmark carry the same run properties, so they read as one
    // heading.
    body += Paragraph(Run(w.title + w.number, QStringLiteral("<w:b/><w:sz w:val=\"28\"/><w:color w:val=\"%1\"/>").arg(Accent))
                          + Field(QStringLiteral("ReservationID_1"),
                                  QStringLiteral("<w:b/><w:sz w:val=\"28\"/><w:color w:val=\"%1\"/>").arg(Accent)),
                      QStringLiteral("<w:spacing w:after=\"360\"/>"));
    // The last name appears a second time here, under its own bookmark name LastName_2.
    body += Paragraph(Field(QStringLiteral("LetterSalutation_1")) + Run(QStringLiteral(" "))
                      + Field(QStringLiteral("LastName_2")) + Run(QStringLiteral(",")));
    body += Paragraph(Run(w.intro), QStringLiteral("<w:spacing w:after=\"200\"/>"));
    // The reservation.
    body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"9354\" w:type=\"dxa\"/>"
                           "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"%1\"/>"
                           "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"%1\"/></w:tblBorders>"
                           "<w:tblLayout w:type=\"fixed\"/>"
                           "<w:tblCellMar><w:top w:w=\"80\" w:type=\"dxa\"/><w:left w:w=\"120\" w:type=\"dxa\"/>"
                           "<w:bottom w:w=\"80\" w:type=\"dxa\"/><w:right w:w=\"120\" w:type=\"dxa\"/></w:tblCellMar>"
                           "<w:tblLook w:val=\"0000\"/></w:tblPr>"
                           "<w:tblGrid><w:gridCol w:w=\"2400\"/><w:gridCol w:w=\"6954\"/></w:tblGrid>")
                .arg(Accent);
    // Rows are emitted in display order; only the Prefs_1 row is marked last.
    body += DetailRow(w.date, QStringLiteral("BeginDate_1_longdate"), false);
    body += DetailRow(w.time, QStringLiteral("ListDate_1"), false);
    body += DetailRow(w.persons, QStringLiteral("Persons_1"), false);
    body += DetailRow(w.reserved, QStringLiteral("ReservedLetter_1"), false);
    body += DetailRow(w.state, QStringLiteral("ListState_1"), false);
    body += DetailRow(w.guests, QStringLiteral("Prefs_1"), true);
    body += QStringLiteral("</w:tbl>");
    // The cancelled dates of the reservation and its series; empty when none.
    body += Paragraph(Field(QStringLiteral("CancelledDates_1"), QStringLiteral("<w:b/><w:color w:val=\"B00020\"/>")),
                      QStringLiteral("<w:spacing w:before=\"120\" w:after=\"0\"/>"));
    // keepNext on the regards, company and signer paragraphs keeps them on the same page as the
    // line that follows each one, down to the job description.
    body += Paragraph(Run(w.closing), QStringLiteral("<w:spacing w:before=\"360\"/>"));
    body += Paragraph(Run(w.regards), QStringLiteral("<w:keepNext/><w:spacing w:before=\"240\"/>"));
    body += Paragraph(Field(QStringLiteral("Company_2_settings")), QStringLiteral("<w:keepNext/><w:spacing w:after=\"840\"/>"));
    body += Paragraph(Field(QStringLiteral("SignPerson_1_settings"), QStringLiteral("<w:b/>")),
                      QStringLiteral("<w:keepNext/><w:spacing w:after=\"0\"/>"));
    body += Paragraph(Field(QStringLiteral("JobDescription_1_settings"), QStringLiteral("<w:color w:val=\"%1\"/>").arg(Grey)));
    // A4, the footer's reference, and margins for a window envelope's address.
    body += QStringLiteral("<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
                           "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
                           "<w:pgMar w:top=\"1134\" w:right=\"1134\" w:bottom=\"1134\" w:left=\"1418\" "
                           "w:header=\"567\" w:footer=\"567\" w:gutter=\"0\"/></w:sectPr>");
    // The section properties are appended last, as the final child of body. rId4 must match the
    // footer relationship written in MakeTemplate.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document %1><w:body>%2</w:body></w:document>")
        .arg(Namespaces, body)
        .toUtf8();
}

QByteArray FooterPart()
{
    // The footer uses Company_3 and City_3, because the sheet's body already takes the _1 and _2
    // names.
    const QString props = QStringLiteral("<w:color w:val=\"%1\"/><w:sz w:val=\"16\"/>").arg(Grey);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:ftr %1>%2</w:ftr>")
        .arg(Namespaces,
             Paragraph(Field(QStringLiteral("Company_3_settings"), props) + Run(QStringLiteral(" · "), props)
                           + Field(QStringLiteral("City_3_settings"), props),
                       QStringLiteral("<w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"D0D7DE\"/>"
                                      "</w:pBdr><w:jc w:val=\"center\"/>")))
        .toUtf8();
}

QByteArray StylesPart(const Words &w)
{
    // The language is chosen by comparing the language string, so a third Words instance would
    // fall back to en-GB.
    const QString lang = w.language == QLatin1String("Deutsch") ? QStringLiteral("de-CH") : QStringLiteral("en-GB");
    // Default runs are 21 half-points (10.5 pt). Default paragraphs have 120 twips of space after
    // them and 276/240 line spacing.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
               "<w:docDefaults><w:rPrDefault><w:rPr>"
               "<w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:eastAsia=\"Arial\" w:cs=\"Arial\"/>"
               "<w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/><w:lang w:val=\"%1\"/></w:rPr></w:rPrDefault>"
               "<w:pPrDefault><w:pPr><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"
               "</w:pPrDefault></w:docDefaults>"
               "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/>"
               "<w:qFormat/></w:style>"
               "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
               "<w:name w:val=\"Default Paragraph Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/></w:style>"
               "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name w:val=\"Normal Table\"/>"
               "<w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/>"
               "<w:left w:w=\"108\" w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/>"
               "<w:right w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
               "</w:styles>")
        .arg(lang)
        .toUtf8();
}

QByteArray SettingsPart(const Words &w)
{
    // Sets the theme font language to the same tag as the styles.
    const QString lang = w.language == QLatin1String("Deutsch") ? QStringLiteral("de-CH") : QStringLiteral("en-GB");
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:settings xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                          "<w:zoom w:percent=\"100\"/><w:defaultTabStop w:val=\"709\"/>"
                          "<w:characterSpacingControl w:val=\"doNotCompress\"/>"
                          "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                          "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat>"
                          "<w:themeFontLang w:val=\"%1\"/></w:settings>")
        .arg(lang)
        .toUtf8();
}

QByteArray CorePart(const QString &title)
{
    // The title is escaped because it goes into XML element text.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                          "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                          "<dc:title>%1</dc:title><dc:creator>Vorlanta</dc:creator></cp:coreProperties>")
        .arg(Esc(title))
        .toUtf8();
}

// A template package: the main part, its footer (relationship rId4), styles,
// settings and core properties.
vlt::docs::Package MakeTemplate(const Words &w, const QString &title, const QByteArray &document,
                                const QByteArray &footer)
{
    // A prefix that the relationship type names are appended to, as in officeDocument, styles and
    // footer.
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const QString wml = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    vlt::docs::Package p;
    // The main part's content type is template.main, which makes the package a template rather
    // than a plain document. Every part set below needs an Override or a Default here.
    p.SetPart(QStringLiteral("[Content_Types].xml"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"rels\" ContentType=\"application/"
                             "vnd.openxmlformats-package.relationships+xml\"/>"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                             "<Override PartName=\"/word/document.xml\" ContentType=\"%1template.main+xml\"/>"
                             "<Override PartName=\"/word/styles.xml\" ContentType=\"%1styles+xml\"/>"
                             "<Override PartName=\"/word/settings.xml\" ContentType=\"%1settings+xml\"/>"
                             "<Override PartName=\"/word/footer1.xml\" ContentType=\"%1footer+xml\"/>"
                             "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                             "vnd.openxmlformats-package.core-properties+xml\"/></Types>")
                  .arg(wml)
                  .toUtf8());
    // Package-level relationships: the main part as rId1 and the core properties as rId2.
    p.SetPart(QStringLiteral("_rels/.rels"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" Target=\"word/document.xml\"/>"
                             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                             "</Relationships>")
                  .arg(rel)
                  .toUtf8());
    p.SetPart(QStringLiteral("word/document.xml"), document);
    p.SetPart(QStringLiteral("word/footer1.xml"), footer);
    // The relationships of the main part. rId4 is the id that the sectPr's footerReference uses,
    // in both the portrait and the landscape section.
    p.SetPart(QStringLiteral("word/_rels/document.xml.rels"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"%1styles\" Target=\"styles.xml\"/>"
                             "<Relationship Id=\"rId2\" Type=\"%1settings\" Target=\"settings.xml\"/>"
                             "<Relationship Id=\"rId4\" Type=\"%1footer\" Target=\"footer1.xml\"/>"
                             "</Relationships>")
                  .arg(rel)
                  .toUtf8());
    p.SetPart(QStringLiteral("word/styles.xml"), StylesPart(w));
    p.SetPart(QStringLiteral("word/settings.xml"), SettingsPart(w));
    p.SetPart(QStringLiteral("docProps/core.xml"), CorePart(title));
    return p;
}

// The document is built in its own statement, so its bookmark ids start at zero and the footer's
// ids continue after them.
vlt::docs::Package SheetTemplate(const Words &w)
{
    g_bookmarkId = 0;
    const QByteArray document = DocumentPart(w);
    return MakeTemplate(w, w.title, document, FooterPart());
}

// A bookmark of no extent, only there to be found.
QString Marker(const QString &name)
{
    // Takes the next id from the shared counter, like Field and Fixed, so it stays unique within
    // the template.
    const int id = g_bookmarkId++;
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/><w:bookmarkEnd w:id=\"%1\"/>").arg(id).arg(name);
}

QString Wrap(const QString &root, const QString &body)
{
    // root names both the opening and the closing element, for example "document" or "ftr".
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:%1 %2>%3</w:%1>")
        .arg(root, Namespaces, body);
}

// The lists are landscape A4: six columns, or seven days, side by side.
const QString LandscapeSection = QStringLiteral(
    "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rId4\"/>"
    "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>"
    "<w:pgMar w:top=\"851\" w:right=\"1134\" w:bottom=\"851\" w:left=\"1134\" "
    "w:header=\"454\" w:footer=\"454\" w:gutter=\"0\"/></w:sectPr>");
// Text width of the landscape page: 16838 − 2 × 1134 = 14570 twips. It is used for the right tab
// stops, the list table and the calendar grid.
constexpr int LandscapeWidth = 16838 - 2 * 1134;

// The heading of a list: its title and the business on the right, then the
// venue and the date under a rule.
QString ListHeading(const QString &title, const QString &firstLine, const QString &secondLine)
{
    // A right tab at the full text width puts the company flush right on the title's line.
    const QString tabs = QStringLiteral("<w:tabs><w:tab w:val=\"right\" w:pos=\"%1\"/></w:tabs>").arg(LandscapeWidth);
    const QString big = QStringLiteral("<w:b/><w:color w:val=\"%1\"/><w:sz w:val=\"32\"/>").arg(Accent);
    // Two paragraphs: the title line, then a line with the two given parts under a ruled border.
    return Paragraph(Run(title, big) + QStringLiteral("<w:r><w:tab/></w:r>")
                         + Field(QStringLiteral("Company_1_settings"),
                                 QStringLiteral("<w:b/><w:color w:val=\"%1\"/><w:sz w:val=\"24\"/>").arg(Accent)),
                     tabs + QStringLiteral("<w:spacing w:after=\"60\"/>"))
           + Paragraph(firstLine + secondLine,
                       QStringLiteral("<w:pBdr><w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"4\" w:color=\"%1\"/>"
                                      "</w:pBdr><w:spacing w:after=\"240\"/>")
                           .arg(Accent));
}

// A fixed bookmark around a placeholder that names it.
QString Fixed(const QString &name, const QString &shown, const QString &props)
{
    // Unlike Field, the shown text is passed in rather than derived from the name.
    const int id = g_bookmarkId++;
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>%3<w:bookmarkEnd w:id=\"%1\"/>")
        .arg(id)
        .arg(name, Run(shown, props));
}

QString Cell(int width, const QString &content, const QString &cellProps = QString())
{
    // cellProps is raw tcPr XML, inserted after the width.
    return QStringLiteral("<w:tc><w:tcPr><w:tcW w:w=\"%1\" w:type=\"dxa\"/>%2</w:tcPr>%3</w:tc>")
        .arg(width)
        .arg(cellProps, content);
}

QByteArray ListDocumentPart(const Words &w)
{
    // Room in bold, three spaces, then the date and time, all under the list's title.
    QString body = ListHeading(w.listTitle, Fixed(QStringLiteral("Room"), QStringLiteral("«Room»"), QStringLiteral("<w:b/>")),
                               Run(QStringLiteral("   ")) + Fixed(QStringLiteral("DateTime"), QStringLiteral("«DateTime»"), QString()));
    // The list's switch, an empty mark before the table.
    body += Paragraph(Marker(QStringLiteral("List")), QStringLiteral("<w:spacing w:after=\"0\"/><w:rPr><w:sz w:val=\"8\"/></w:rPr>"));

    // The first five columns total 11550 twips, so the last (guests) column takes the remaining
    // 14570 − 11550 = 3020.
    const int widths[] = {1900, 3300, 1100, 3450, 1800, LandscapeWidth - 1900 - 3300 - 1100 - 3450 - 1800};
    // The headers are in the same order as widths, one per column.
    const QString headers[] = {w.date, w.customer, w.persons, w.objects, w.state, w.guests};
    QString grid;
    for (int width : widths)
        grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/>"
                           "<w:tblBorders><w:top w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"%2\"/>"
                           "<w:bottom w:val=\"single\" w:sz=\"8\" w:space=\"0\" w:color=\"%2\"/>"
                           "<w:insideH w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"D0D7DE\"/></w:tblBorders>"
                           "<w:tblLayout w:type=\"fixed\"/>"
                           "<w:tblCellMar><w:top w:w=\"50\" w:type=\"dxa\"/><w:left w:w=\"80\" w:type=\"dxa\"/>"
                           "<w:bottom w:w=\"50\" w:type=\"dxa\"/><w:right w:w=\"80\" w:type=\"dxa\"/></w:tblCellMar>"
                           "<w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>%3</w:tblGrid>")
                .arg(LandscapeWidth)
                .arg(Accent, grid);
    // The header row repeats on every page of a long list.
    QString header;
    QString empty;
    for (int i = 0; i < 6; ++i) {
        // Column 2 (persons) is right-aligned in the header and in the empty row alike.
        const QString align = i == 2 ? QStringLiteral("<w:jc w:val=\"right\"/>") : QString();
        header += Cell(widths[i],
                       Paragraph(Run(headers[i], QStringLiteral("<w:b/><w:color w:val=\"FFFFFF\"/><w:sz w:val=\"18\"/>")),
                                 QStringLiteral("<w:spacing w:after=\"0\"/>") + align),
                       QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"%1\"/>").arg(Accent));
        // The empty row's paragraph mark is set to 9.5 pt.
        empty += Cell(widths[i], Paragraph(QString(), QStringLiteral("<w:spacing w:after=\"0\"/>") + align
                                                          + QStringLiteral("<w:rPr><w:sz w:val=\"19\"/></w:rPr>")));
    }
    // tblHeader marks the row to repeat at the top of each page; cantSplit keeps it whole.
    body += QStringLiteral("<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>%1</w:tr>").arg(header);
    body += QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>%1</w:tr>").arg(empty);
    body += QStringLiteral("</w:tbl>");
    // An empty paragraph separates the table from the section properties that follow it.
    body += Paragraph(QString());
    body += LandscapeSection;
    return Wrap(QStringLiteral("document"), QStringLiteral("<w:body>%1</w:body>").arg(body)).toUtf8();
}

// The business on the left, the page number on the right.
QByteArray ListFooterPart(const Words &w)
{
    // In the list templates, Company_1 and the Room and DateTime names belong to the body, so the
    // footer takes Company_2 and City_1. The page label and the PAGE field sit after a right tab
    // at the full text width.
    const QString props = QStringLiteral("<w:color w:val=\"%1\"/><w:sz w:val=\"16\"/>").arg(Grey);
    return Wrap(QStringLiteral("ftr"),
                Paragraph(Field(QStringLiteral("Company_2_settings"), props) + Run(QStringLiteral(" · "), props)
                              + Field(QStringLiteral("City_1_settings"), props) + QStringLiteral("<w:r><w:tab/></w:r>")
                              + Run(w.page, props)
                              + QStringLiteral("<w:fldSimple w:instr=\" PAGE \">%1</w:fldSimple>").arg(Run(QStringLiteral("1"), props)),
                          QStringLiteral("<w:pBdr><w:top w:val=\"single\" w:sz=\"4\" w:space=\"4\" w:color=\"D0D7DE\"/>"
                                         "</w:pBdr><w:tabs><w:tab w:val=\"right\" w:pos=\"%1\"/></w:tabs>")
                              .arg(LandscapeWidth)))
        .toUtf8();
}

vlt::docs::Package ListTemplate(const Words &w)
{
    // Same sequence as SheetTemplate: reset the ids, build the body, then the footer, whose ids
    // continue after the body's.
    g_bookmarkId = 0;
    const QByteArray document = ListDocumentPart(w);
    return MakeTemplate(w, w.listTitle, document, ListFooterPart(w));
}

QByteArray OverviewDocumentPart(const Words &w)
{
    QString body = ListHeading(w.overviewTitle,
                               Fixed(QStringLiteral("DateTime"), QStringLiteral("«DateTime»"), QStringLiteral("<w:b/>")),
                               Run(QStringLiteral("   ")) + Fixed(QStringLiteral("Room"), QStringLiteral("«Room»"), QString()));
    // Integer division: 14570 / 7 = 2081 per column, so the grid spans 14567 twips.
    const int width = LandscapeWidth / 7;
    // One set of rule attributes serves all six outer and inner borders.
    const QString rule = QStringLiteral("w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"B7C4D1\"");
    QString grid;
    for (int i = 0; i < 7; ++i)
        grid += QStringLiteral("<w:gridCol w:w=\"%1\"/>").arg(width);
    body += QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/>"
                           "<w:tblBorders><w:top %2/><w:left %2/><w:bottom %2/><w:right %2/><w:insideH %2/>"
                           "<w:insideV %2/></w:tblBorders><w:tblLayout w:type=\"fixed\"/>"
                           "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
                           "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>"
                           "<w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid>%3</w:tblGrid>")
                .arg(width * 7)
                .arg(rule, grid);
    // The header row gets one cell per weekday, shaded with the accent colour and repeated on each
    // page.
    QString names;
    for (const QString &day : w.weekdays)
        names += Cell(width,
                      Paragraph(Run(day, QStringLiteral("<w:b/><w:color w:val=\"FFFFFF\"/><w:sz w:val=\"18\"/>")),
                                QStringLiteral("<w:spacing w:before=\"40\" w:after=\"40\"/><w:jc w:val=\"center\"/>")),
                      QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"%1\"/>").arg(Accent));
    body += QStringLiteral("<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>%1</w:tr>").arg(names);
    // One day: its label over its reservation lines, in a table of its own.
    const QString tight = QStringLiteral("<w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/>");
    // One nested table, built once and copied into all 42 cells. Its first row is a shaded label
    // cell, and its second row is at least 1040 twips tall for the reservation lines. Both
    // paragraphs start empty, with the paragraph mark formatted for the text that will be
    // inserted. It holds no bookmarks, so copying it creates no duplicate ids.
    const QString day =
        QStringLiteral("<w:tbl><w:tblPr><w:tblW w:w=\"%1\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
                       "<w:tblCellMar><w:top w:w=\"20\" w:type=\"dxa\"/><w:left w:w=\"60\" w:type=\"dxa\"/>"
                       "<w:bottom w:w=\"20\" w:type=\"dxa\"/><w:right w:w=\"60\" w:type=\"dxa\"/></w:tblCellMar>"
                       "<w:tblLook w:val=\"0000\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"%1\"/></w:tblGrid>"
                       "<w:tr>%2</w:tr><w:tr><w:trPr><w:trHeight w:val=\"1040\" w:hRule=\"atLeast\"/></w:trPr>%3</w:tr>"
                       "</w:tbl>")
            .arg(width)
            .arg(Cell(width,
                      Paragraph(QString(), tight + QStringLiteral("<w:rPr><w:b/><w:color w:val=\"%1\"/><w:sz w:val=\"16\"/></w:rPr>")
                                               .arg(Accent)),
                      QStringLiteral("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F8\"/>")),
                 Cell(width, Paragraph(QString(), tight + QStringLiteral("<w:rPr><w:sz w:val=\"15\"/></w:rPr>"))));
    // A cell ends with a paragraph; after the day's table it is kept tiny.
    const QString after = Paragraph(QString(), QStringLiteral("<w:spacing w:after=\"0\" w:line=\"20\" w:lineRule=\"exact\"/>"
                                                             "<w:rPr><w:sz w:val=\"2\"/></w:rPr>"));
    // Six weeks of seven days give 42 cells. That is enough for a month of 31 days starting on a
    // Sunday, which takes 6 leading cells plus 31, or 37 in all.
    for (int week = 0; week < 6; ++week) {
        QString cells;
        for (int i = 0; i < 7; ++i)
            cells += Cell(width, day + after);
        body += QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>%1</w:tr>").arg(cells);
    }
    body += QStringLiteral("</w:tbl>");
    // A 1-pt empty paragraph between the calendar table and the section properties.
    body += Paragraph(QString(), QStringLiteral("<w:spacing w:after=\"0\"/><w:rPr><w:sz w:val=\"2\"/></w:rPr>"));
    body += LandscapeSection;
    return Wrap(QStringLiteral("document"), QStringLiteral("<w:body>%1</w:body>").arg(body)).toUtf8();
}

vlt::docs::Package OverviewTemplate(const Words &w)
{
    g_bookmarkId = 0;
    const QByteArray document = OverviewDocumentPart(w);
    // The overview reuses the list's footer layout.
    return MakeTemplate(w, w.overviewTitle, document, ListFooterPart(w));
}

} // namespace

int main(int argc, char **argv)
{
    // A QCoreApplication is set up before any Qt file work.
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlt_templategen <folder>\n");
        return 2;
    }
    // decodeName converts the argument from the local file-name encoding.
    const QString folder = QFile::decodeName(argv[1]);
    QDir().mkpath(folder);
    try {
        // Each language produces three templates, and each template resets the bookmark counter
        // itself.
        for (const Words *w : {&German, &English}) {
            const struct
            {
                QString stem;
                vlt::docs::Package package;
            } templates[] = {{QStringLiteral("Reservation_"), SheetTemplate(*w)},
                             {QStringLiteral("Reservation_List_"), ListTemplate(*w)},
                             {QStringLiteral("Reservation_Overview_"), OverviewTemplate(*w)}};
            for (const auto &t : templates) {
                const QString path = folder + QLatin1Char('/') + t.stem + w->language + QStringLiteral(".dotx");
                // A DocumentError raised while building or serialising a package is caught below,
                // and the program exits with code 1.
                const QByteArray bytes = t.package.ToBytes();
                // Written beside and renamed into place: never a half template.
                QFile file(path + QStringLiteral(".new"));
                // Any failure to open, write all bytes or flush stops the program with exit code
                // 1, leaving any existing template in place.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
                    || !file.flush()) {
                    std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(file.errorString()));
                    return 1;
                }
                file.close();
                // QFile::rename does not overwrite an existing file, so the old template is
                // removed first.
                QFile::remove(path);
                if (!file.rename(path)) {
                    std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(file.errorString()));
                    return 1;
                }
            }
        }
    } catch (const vlt::docs::DocumentError &e) {
        std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
