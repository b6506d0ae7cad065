#pragma once
// What the printout tests share: a word processor that keeps the document it
// is handed, readers of the tables of a filled document, and a picture of a
// document's first page.

#include "docxfixture.h"

#include "output/documents/wordprocessor.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <vector>

namespace fixture {

// Records each call; Show keeps the bytes of the document shown.
struct FakeWordProcessor : vlt::docs::WordProcessor
{
    QStringList calls;
    QByteArray shown;
    QString shownPath;
    bool Available() override
    {
        calls << QStringLiteral("available");
        return true;
    }
    bool Show(const QString &path, QString *) override
    {
        calls << QStringLiteral("show");
        shownPath = path;
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            shown = f.readAll();
        return true;
    }
    bool Print(const QString &, QString *) override
    {
        calls << QStringLiteral("print");
        return true;
    }
};

// The rows of a test over the two shipped languages.
inline void LanguageRows()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "Deutsch";
    QTest::newRow("English") << "English";
}

// The main part of a .docx, parsed.
inline bool ParseMain(pugi::xml_document &xml, const QByteArray &docx)
{
    const vlt::docs::Package p = vlt::docs::Package::FromBytes(docx);
    return Parse(xml, p.Part(QStringLiteral("word/document.xml")));
}

inline bool IsElement(pugi::xml_node n, const char *name)
{
    return n.type() == pugi::node_element && std::strcmp(n.name(), name) == 0;
}

// The text of a cell: its paragraphs joined by line feeds.
inline QString CellText(pugi::xml_node cell)
{
    QStringList texts;
    for (pugi::xml_node p : cell.children("w:p"))
        texts.append(ParagraphText(p));
    return texts.join(QLatin1Char('\n'));
}

// The rows of a table, each its cells' texts joined by "|".
inline QStringList TableRows(pugi::xml_node table)
{
    QStringList rows;
    for (pugi::xml_node tr : table.children("w:tr")) {
        QStringList cells;
        for (pugi::xml_node tc : tr.children("w:tc"))
            cells.append(CellText(tc));
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows;
}

// The tables at the top of the body, in order.
inline std::vector<pugi::xml_node> BodyTables(const pugi::xml_document &xml)
{
    std::vector<pugi::xml_node> tables;
    for (pugi::xml_node n : xml.document_element().child("w:body").children("w:tbl"))
        tables.push_back(n);
    return tables;
}

// LibreOffice and pdftoppm are installed; outside the set-up that installs
// them there is nothing to draw pages with.
inline bool CanDrawPages()
{
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()
           && !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// Draws the first page of the .docx into <pngBase>.png with LibreOffice and
// pdftoppm; false with the reason when that fails.
inline bool DrawFirstPage(const QString &docx, const QString &pngBase, QString *why)
{
    const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    const QString toPng = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QTemporaryDir work;
    QProcess convert;
    convert.start(office, {QStringLiteral("-env:UserInstallation=file://") + work.filePath(QStringLiteral("profile")),
                           QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                           QStringLiteral("--outdir"), work.path(), docx});
    if (!convert.waitForFinished(240000)) {
        *why = QStringLiteral("LibreOffice did not finish");
        return false;
    }
    const QString pdf = work.filePath(QFileInfo(docx).completeBaseName() + QStringLiteral(".pdf"));
    if (!QFile::exists(pdf)) {
        *why = QString::fromLocal8Bit(convert.readAllStandardError());
        return false;
    }
    QProcess png;
    png.start(toPng, {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"),
                      QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, pngBase});
    if (!png.waitForFinished(60000) || !QFile::exists(pngBase + QStringLiteral(".png"))) {
        *why = QStringLiteral("pdftoppm made no picture");
        return false;
    }
    return true;
}

} // namespace fixture
