// Writes the reservation sheet templates the program ships:
// Reservation_Deutsch.dotx and Reservation_English.dotx, a confirmation laid
// out as a business sends one. Their field bookmarks name columns of the
// reservation's row of qry_ReservationPrint, or with the kind "settings"
// columns of the settings row; "longdate" writes a date in full.
//
//   vlt_templategen <folder>

#include "output/documents/package.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>

namespace {

struct Words
{
    QString language;
    QString title;            // "Reservation confirmation"
    QString number;           // " no. "
    QString intro;
    QString date, time, persons, reserved, state, guests;
    QString closing;
    QString regards;
    QString dateField;        // the DATE field's instruction
    QString dateShown;        // its text until the word processor updates it
};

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
};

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
};

const QString Accent = QStringLiteral("1F4E79");
const QString Grey = QStringLiteral("6B6B6B");

QString Esc(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&amp;"))
        .replace(QLatin1Char('<'), QLatin1String("&lt;"))
        .replace(QLatin1Char('>'), QLatin1String("&gt;"))
        .replace(QLatin1Char('"'), QLatin1String("&quot;"));
}

QString Run(const QString &text, const QString &props = QString())
{
    return QStringLiteral("<w:r>%1<w:t xml:space=\"preserve\">%2</w:t></w:r>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:rPr>%1</w:rPr>").arg(props), Esc(text));
}

QString Paragraph(const QString &content, const QString &props = QString())
{
    return QStringLiteral("<w:p>%1%2</w:p>")
        .arg(props.isEmpty() ? QString() : QStringLiteral("<w:pPr>%1</w:pPr>").arg(props), content);
}

// Bookmarks of all parts count from one id upwards.
int g_bookmarkId = 0;

// A bookmark around a placeholder that names its field.
QString Field(const QString &name, const QString &props = QString())
{
    const int id = g_bookmarkId++;
    const QString field = name.left(name.indexOf(QLatin1Char('_')));
    return QStringLiteral("<w:bookmarkStart w:id=\"%1\" w:name=\"%2\"/>%3<w:bookmarkEnd w:id=\"%1\"/>")
        .arg(id)
        .arg(name, Run(QStringLiteral("«%1»").arg(field), props));
}

QString DetailRow(const QString &label, const QString &field, bool last)
{
    const QString border = last ? QString()
                                : QStringLiteral("<w:tcBorders><w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"0\" "
                                                 "w:color=\"D0D7DE\"/></w:tcBorders>");
    return QStringLiteral("<w:tr><w:trPr><w:cantSplit/></w:trPr>"
                          "<w:tc><w:tcPr><w:tcW w:w=\"2400\" w:type=\"dxa\"/>%1"
                          "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEF3F8\"/></w:tcPr>%2</w:tc>"
                          "<w:tc><w:tcPr><w:tcW w:w=\"6954\" w:type=\"dxa\"/>%1</w:tcPr>%3</w:tc></w:tr>")
        .arg(border, Paragraph(Run(label, QStringLiteral("<w:b/><w:color w:val=\"%1\"/>").arg(Accent))),
             Paragraph(Field(field)));
}

const QString Namespaces = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

QByteArray DocumentPart(const Words &w)
{
    const QString right = QStringLiteral("<w:jc w:val=\"right\"/>");
    QString body;
    // Letterhead.
    body += Paragraph(Field(QStringLiteral("Company_1_settings"),
                            QStringLiteral("<w:b/><w:color w:val=\"%1\"/><w:sz w:val=\"40\"/>").arg(Accent)),
                      right + QStringLiteral("<w:spacing w:after=\"0\"/>"));
    body += Paragraph(Field(QStringLiteral("City_1_settings"),
                            QStringLiteral("<w:color w:val=\"%1\"/><w:sz w:val=\"18\"/>").arg(Grey)),
                      QStringLiteral("<w:pBdr><w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"6\" w:color=\"%1\"/>"
                                     "</w:pBdr>%2<w:spacing w:after=\"720\"/>")
                          .arg(Accent, right));
    // The customer's address, one line each.
    const QString line = QStringLiteral("<w:spacing w:after=\"0\"/>");
    body += Paragraph(Field(QStringLiteral("Salutation_1")), line);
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
    body += Paragraph(Run(w.title + w.number, QStringLiteral("<w:b/><w:sz w:val=\"28\"/><w:color w:val=\"%1\"/>").arg(Accent))
                          + Field(QStringLiteral("ReservationID_1"),
                                  QStringLiteral("<w:b/><w:sz w:val=\"28\"/><w:color w:val=\"%1\"/>").arg(Accent)),
                      QStringLiteral("<w:spacing w:after=\"360\"/>"));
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
    body += DetailRow(w.date, QStringLiteral("BeginDate_1_longdate"), false);
    body += DetailRow(w.time, QStringLiteral("ListDate_1"), false);
    body += DetailRow(w.persons, QStringLiteral("Persons_1"), false);
    body += DetailRow(w.reserved, QStringLiteral("ReservedLetter_1"), false);
    body += DetailRow(w.state, QStringLiteral("ListState_1"), false);
    body += DetailRow(w.guests, QStringLiteral("Prefs_1"), true);
    body += QStringLiteral("</w:tbl>");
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
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<w:document %1><w:body>%2</w:body></w:document>")
        .arg(Namespaces, body)
        .toUtf8();
}

QByteArray FooterPart()
{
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
    const QString lang = w.language == QLatin1String("Deutsch") ? QStringLiteral("de-CH") : QStringLiteral("en-GB");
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

QByteArray CorePart(const Words &w)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                          "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/"
                          "core-properties\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                          "<dc:title>%1</dc:title><dc:creator>Vorlanta</dc:creator></cp:coreProperties>")
        .arg(Esc(w.title))
        .toUtf8();
}

vlt::docs::Package SheetTemplate(const Words &w)
{
    const QString rel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships/");
    const QString wml = QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.");
    vlt::docs::Package p;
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
    p.SetPart(QStringLiteral("_rels/.rels"),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                             "<Relationship Id=\"rId1\" Type=\"%1officeDocument\" Target=\"word/document.xml\"/>"
                             "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/"
                             "relationships/metadata/core-properties\" Target=\"docProps/core.xml\"/>"
                             "</Relationships>")
                  .arg(rel)
                  .toUtf8());
    g_bookmarkId = 0;
    p.SetPart(QStringLiteral("word/document.xml"), DocumentPart(w));
    p.SetPart(QStringLiteral("word/footer1.xml"), FooterPart());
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
    p.SetPart(QStringLiteral("docProps/core.xml"), CorePart(w));
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: vlt_templategen <folder>\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    QDir().mkpath(folder);
    try {
        for (const Words *w : {&German, &English}) {
            const QString path = folder + QStringLiteral("/Reservation_") + w->language + QStringLiteral(".dotx");
            const QByteArray bytes = SheetTemplate(*w).ToBytes();
            // Written beside and renamed into place: never a half template.
            QFile file(path + QStringLiteral(".new"));
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()
                || !file.flush()) {
                std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(file.errorString()));
                return 1;
            }
            file.close();
            QFile::remove(path);
            if (!file.rename(path)) {
                std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(file.errorString()));
                return 1;
            }
        }
    } catch (const vlt::docs::DocumentError &e) {
        std::fprintf(stderr, "vlt_templategen: %s\n", qPrintable(e.description()));
        return 1;
    }
    return 0;
}
