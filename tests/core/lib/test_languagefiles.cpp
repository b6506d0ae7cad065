// The shipped language files against the text table in docs/texts.md.

#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtTest>

namespace {

// Checks the shipped language files line by line, against each other and against the numbered
// table in docs/texts.md. classify sorts one raw line into blank, comment, numbered text, form
// line or bad. readLanguageFile runs classify over a whole file and collects the texts by number,
// the lower-cased form keys and every problem with its line number. readDocsTable reads the
// table's rows by number. The slots first pin classify's behaviour on sample lines, then require
// each file to parse cleanly, both files to share numbers, form keys and @1 to @4 markers, and the
// table to list exactly the file's numbers with the German texts.
const QString kSourceDir = QStringLiteral(VLT_SOURCE_DIR);

// Bad covers every line the format does not allow or the loader could misread.
enum class LineKind { Blank, Comment, Text, Form, Bad };

// Line starts as Bad, so a path in classify that only sets problem and returns yields a Bad line.
struct Line {
    LineKind kind = LineKind::Bad;
    int number = 0;   // for Text
    QString value;    // for Text: after the first "=", trailing blanks removed
    QString problem;  // for Bad
};

// One line of a language file by the file format. The loader takes every line
// that holds "kvtext." as a numbered text, so a comment or form line holding it
// would silently define or replace a text: such lines are refused here.
Line classify(const QString &raw)
{
    // The number group stops at digits and the value is everything after the first "=", so
    // "kvtext.5=a=b" gives 5 and "a=b"; the match ignores case, so "KVTEXT.5=x" is a text too.
    static const QRegularExpression textLine(
        QStringLiteral("^kvtext\\.\\s*(\\d+)\\s*=(.*)$"),
        QRegularExpression::CaseInsensitiveOption);
    // A form-level line: an identifier followed by .FormCaption and "=", as in
    // "frm_Main.FormCaption=vorlanta".
    static const QRegularExpression captionLine(
        QStringLiteral("^[A-Za-z_]\\w*\\.FormCaption\\s*="),
        QRegularExpression::CaseInsensitiveOption);
    // A control line: form.control, an optional index in parentheses with blanks allowed inside,
    // then one of five properties; "frm_Main.btn_Quit.Colour=rot" matches neither this nor
    // captionLine and ends Bad.
    static const QRegularExpression formLine(
        QStringLiteral("^[A-Za-z_]\\w*\\.[A-Za-z_]\\w*(\\(\\s*\\d+\\s*\\))?\\."
                       "(TabCaption|ColumnHeaders|Text|Caption|ToolTipText)\\s*="),
        QRegularExpression::CaseInsensitiveOption);

    Line line;
    // A line of only whitespace counts as Blank, so "   " is accepted.
    if (raw.trimmed().isEmpty()) {
        line.kind = LineKind::Blank;
        return line;
    }
    // Tested once on the whole raw line, ignoring case, because the loader takes the prefix
    // wherever it stands in a line.
    const bool holdsTextPrefix = raw.contains(QLatin1String("kvtext."), Qt::CaseInsensitive);
    // A comment needs the apostrophe in the first column; with a blank before it the line falls
    // through and, matching no pattern, ends Bad.
    if (raw.startsWith(QLatin1Char('\''))) {
        // problem is filled in both cases but is only read when kind is Bad.
        line.kind = holdsTextPrefix ? LineKind::Bad : LineKind::Comment;
        line.problem = QStringLiteral("comment holds kvtext.");
        return line;
    }
    // The text pattern is tried before the form patterns, so a line matching it is always a Text
    // and never a Form.
    if (const auto m = textLine.match(raw); m.hasMatch()) {
        bool ok = false;
        // The digits alone cannot fail to convert except past the int range, for example a
        // twelve-digit number; the line then stays Bad.
        line.number = m.captured(1).toInt(&ok);
        if (!ok) {
            line.problem = QStringLiteral("text number out of range");
            return line;
        }
        QString value = m.captured(2);
        // Only trailing whitespace is cut: "kvtext. 12 = Nach 1 Woche  " keeps its leading blank
        // and gives " Nach 1 Woche".
        while (!value.isEmpty() && value.back().isSpace())
            value.chop(1);
        line.kind = LineKind::Text;
        line.value = value;
        return line;
    }
    // Form patterns count only when the prefix is absent, so "frm_Main.lbl_Title.Caption=kvtext.3"
    // is Bad although it matches formLine; "kvtext.7.5=x" and "kvtext.=x", which miss the text
    // pattern, also fall through to Bad here.
    if (!holdsTextPrefix && (captionLine.match(raw).hasMatch() || formLine.match(raw).hasMatch())) {
        line.kind = LineKind::Form;
        return line;
    }
    // Reached by every non-blank line that is no comment, text or accepted form line.
    line.problem = QStringLiteral("neither text, form line, comment nor blank");
    return line;
}

// An empty problems list means every per-line and per-file check passed.
struct LanguageFile {
    // QMap keeps the numbers in ascending order, which the key-list comparison in
    // bothFilesDefineSameNumbers relies on.
    QMap<int, QString> texts;
    // The keys of the form lines (form.control(index).property), lower case.
    QSet<QString> formKeys;
    // Readable messages, each prefixed with "line N: " where a line applies.
    QStringList problems;
};

// A file that cannot be opened returns at once with one problem and no texts; an encoding problem
// is recorded and reading goes on, so one run lists every problem.
LanguageFile readLanguageFile(const QString &path)
{
    LanguageFile result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.problems << QStringLiteral("cannot open %1").arg(path);
        return result;
    }
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        result.problems << QStringLiteral("starts with a byte-order mark");
    // hasError reports invalid sequences after the whole array is decoded; the decoded content is
    // still split and classified.
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString content = decoder(bytes);
    if (decoder.hasError())
        result.problems << QStringLiteral("not valid UTF-8");

    // Splitting on "\n" and cutting a trailing "\r" reads LF and CRLF files alike; a final newline
    // gives a last empty string, which is a Blank line.
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines.at(i);
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        const Line line = classify(raw);
        // Line numbers in messages count from 1.
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        if (line.kind == LineKind::Bad) {
            result.problems << where + line.problem + QStringLiteral(": ") + raw;
        } else if (line.kind == LineKind::Text) {
            // A second line of the same number would replace the first unnoticed.
            if (result.texts.contains(line.number))
                result.problems << where + QStringLiteral("number %1 defined twice").arg(line.number);
            // Insert replaces the earlier value, so the last definition of a number wins after the
            // duplicate is reported.
            result.texts.insert(line.number, line.value);
        } else if (line.kind == LineKind::Form) {
            // The key is everything before the first "=", trimmed at its ends and lower-cased, so
            // "FRM_MAIN.btn_tab(2).tooltiptext" and "frm_Main.btn_Tab(2).ToolTipText" are the same
            // control, while "btn_Tab( 2 )" differs from "btn_Tab(2)".
            const QString key = raw.section(QLatin1Char('='), 0, 0).trimmed().toLower();
            if (result.formKeys.contains(key))
                result.problems << where + QStringLiteral("form line %1 twice").arg(key);
            result.formKeys.insert(key);
        }
    }
    return result;
}

// The table rows of docs/texts.md: number -> German text (last cell).
QMap<int, QString> readDocsTable(QStringList *problems)
{
    QMap<int, QString> rows;
    QFile file(kSourceDir + QStringLiteral("/docs/texts.md"));
    // Text mode turns CRLF into LF before the split.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *problems << QStringLiteral("cannot open docs/texts.md");
        return rows;
    }
    // A row opens with a pipe and a number cell and closes with a pipe; header and separator rows
    // have no number there and are skipped.
    static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\d+)\\s*\\|(.*)\\|\\s*$"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        const auto m = row.match(l);
        if (!m.hasMatch())
            continue;
        const int number = m.captured(1).toInt();
        // The capture runs from the number cell's closing pipe to the row's last pipe: "| 30 | a |
        // b | Fehler |" gives " a ", " b " and " Fehler ", the three cells expected.
        const QStringList cells = m.captured(2).split(QLatin1Char('|'));
        if (cells.size() != 3)
            *problems << QStringLiteral("row %1 has %2 cells after the number").arg(number).arg(cells.size());
        if (rows.contains(number))
            *problems << QStringLiteral("row %1 listed twice").arg(number);
        // A row with the wrong cell count is reported but still stored by its last cell, trimmed
        // at both ends.
        rows.insert(number, cells.last().trimmed());
    }
    return rows;
}

// Returns the distinct markers, so "@1 and @1" equals "@1"; "@5" yields nothing and "@12" yields
// "@1".
QSet<QString> placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("@[1-4]"));
    QSet<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured());
    return found;
}

// languagePath("English") gives the source dir plus "/language/English.language".
QString languagePath(const QString &name)
{
    return kSourceDir + QStringLiteral("/language/") + name + QStringLiteral(".language");
}

} // namespace

// Each slot reads its files afresh, so the slots share no state and run in any order.
class TestLanguageFiles : public QObject {
    Q_OBJECT

private slots:
    // The checker itself: it must refuse what the loader would misread.
    void classifiesLines_data()
    {
        QTest::addColumn<QString>("line");
        // The kind travels as int so QFETCH needs no metatype for LineKind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("value");

        const int text = int(LineKind::Text), form = int(LineKind::Form), bad = int(LineKind::Bad);
        QTest::newRow("text") << "kvtext.30=Fehler" << text << 30 << "Fehler";
        QTest::newRow("blanks around number, trailing blanks cut")
            << "kvtext. 12 = Nach 1 Woche  " << text << 12 << " Nach 1 Woche";
        QTest::newRow("text keeps later =") << "kvtext.5=a=b" << text << 5 << "a=b";
        QTest::newRow("form caption") << "frm_Main.FormCaption=vorlanta" << form << 0 << "";
        QTest::newRow("indexed tool tip") << "frm_Main.btn_Tab(2).ToolTipText=Seite" << form << 0 << "";
        QTest::newRow("comment") << "' Meldungen" << int(LineKind::Comment) << 0 << "";
        QTest::newRow("blank") << "   " << int(LineKind::Blank) << 0 << "";
        QTest::newRow("commented-out text still loads") << "'kvtext.7=Benutzer" << bad << 0 << "";
        QTest::newRow("fraction as number") << "kvtext.7.5=x" << bad << 0 << "";
        QTest::newRow("number missing") << "kvtext.=x" << bad << 0 << "";
        QTest::newRow("unknown property") << "frm_Main.btn_Quit.Colour=rot" << bad << 0 << "";
        QTest::newRow("stray words") << "Alle Räume" << bad << 0 << "";
        QTest::newRow("form line naming kvtext.")
            << "frm_Main.lbl_Title.Caption=kvtext.3" << bad << 0 << "";
    }
    // Number and value are compared only for Text rows; the 0 and "" in other rows are never
    // checked.
    void classifiesLines()
    {
        QFETCH(QString, line);
        QFETCH(int, kind);
        QFETCH(int, number);
        QFETCH(QString, value);
        const Line got = classify(line);
        QCOMPARE(int(got.kind), kind);
        if (got.kind == LineKind::Text) {
            QCOMPARE(got.number, number);
            QCOMPARE(got.value, value);
        }
    }

    // Shared by fileParses and everyListedTextPresent, so both run once per shipped file.
    void fileParses_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("Deutsch") << "Deutsch";
        QTest::newRow("English") << "English";
    }
    void fileParses()
    {
        QFETCH(QString, language);
        const LanguageFile file = readLanguageFile(languagePath(language));
        // All problems are joined into the failure message, so one run shows every bad line.
        QVERIFY2(file.problems.isEmpty(), qPrintable(file.problems.join(QLatin1Char('\n'))));
        QVERIFY(!file.texts.isEmpty());
    }

    void everyListedTextPresent_data() { fileParses_data(); }
    void everyListedTextPresent()
    {
        QFETCH(QString, language);
        QStringList problems;
        const QMap<int, QString> docs = readDocsTable(&problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // A lower bound on the row count, so a table the row pattern barely matches cannot let the
        // comparisons below pass with nothing to compare.
        QVERIFY(docs.size() > 100);

        const LanguageFile file = readLanguageFile(languagePath(language));
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            // value() gives an empty string for a missing number, so a missing text and a text of
            // only blanks both fail here.
            if (file.texts.value(it.key()).trimmed().isEmpty())
                problems << QStringLiteral("text %1 missing or empty").arg(it.key());
        }
        // The table is the index later changes look in: it must not miss a number either.
        for (auto it = file.texts.cbegin(); it != file.texts.cend(); ++it) {
            // The reverse direction: a number the file defines but the table lacks.
            if (!docs.contains(it.key()))
                problems << QStringLiteral("text %1 not listed in docs/texts.md").arg(it.key());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void bothFilesDefineSameNumbers()
    {
        const LanguageFile de = readLanguageFile(languagePath(QStringLiteral("Deutsch")));
        const LanguageFile en = readLanguageFile(languagePath(QStringLiteral("English")));
        // Both key lists are ascending, so equal lists mean the same numbers; a number defined
        // twice appears once here and is caught by fileParses.
        QCOMPARE(QList<int>(en.texts.keys()), QList<int>(de.texts.keys()));
    }

    // A form line only one file has leaves that control in the design's
    // language whenever the other file is chosen.
    void bothFilesTranslateSameControls()
    {
        const LanguageFile de = readLanguageFile(languagePath(QStringLiteral("Deutsch")));
        const LanguageFile en = readLanguageFile(languagePath(QStringLiteral("English")));
        QVERIFY(!de.formKeys.isEmpty());
        // Set differences in both directions, sorted so the failure message is stable between
        // runs.
        QStringList onlyGerman = (de.formKeys - en.formKeys).values();
        QStringList onlyEnglish = (en.formKeys - de.formKeys).values();
        onlyGerman.sort();
        onlyEnglish.sort();
        QVERIFY2(onlyGerman.isEmpty(), qPrintable(QStringLiteral("only in Deutsch: ") + onlyGerman.join(QStringLiteral(", "))));
        QVERIFY2(onlyEnglish.isEmpty(), qPrintable(QStringLiteral("only in English: ") + onlyEnglish.join(QStringLiteral(", "))));
    }

    // A translation that drops or adds a marker loses the caller's argument.
    void placeholdersMatch()
    {
        const LanguageFile de = readLanguageFile(languagePath(QStringLiteral("Deutsch")));
        const LanguageFile en = readLanguageFile(languagePath(QStringLiteral("English")));
        QStringList problems;
        for (auto it = de.texts.cbegin(); it != de.texts.cend(); ++it) {
            // A number English lacks reads as empty there, so any German marker is reported;
            // numbers only English has are left to bothFilesDefineSameNumbers.
            if (placeholders(it.value()) != placeholders(en.texts.value(it.key())))
                problems << QStringLiteral("text %1 has other markers in English").arg(it.key());
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void docsShowGermanTexts()
    {
        QStringList problems;
        const QMap<int, QString> docs = readDocsTable(&problems);
        const LanguageFile de = readLanguageFile(languagePath(QStringLiteral("Deutsch")));
        for (auto it = docs.cbegin(); it != docs.cend(); ++it) {
            // Compared exactly: the table cell is trimmed at both ends, the file's value only at
            // its end; a table number missing from the file compares against an empty string.
            if (it.value() != de.texts.value(it.key()))
                problems << QStringLiteral("text %1: docs say \"%2\", file says \"%3\"")
                                .arg(it.key()).arg(it.value(), de.texts.value(it.key()));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestLanguageFiles)
#include "test_languagefiles.moc"
