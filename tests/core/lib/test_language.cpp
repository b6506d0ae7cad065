// Language files, the text table and the one-shot override file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "platform/base/filefixture.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

using namespace vlt;

using TextList = QList<QPair<int, QString>>;
// Registers the list of number and text pairs with Qt's meta-type system, so it can serve as a
// QTest data column.
Q_DECLARE_METATYPE(TextList)

class TestLanguage : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes the data below the temporary folder and returns the full path, or an empty string
    // when the write fails. Callers either pass the result straight on or check that it is not
    // empty.
    QString Write(const QString &relative, const QByteArray &data)
    {
        const QString path = m_dir.filePath(relative);
        return fixture::WriteFile(path, data) ? path : QString();
    }

    // The override file is Data/Language.ini under the program folder, which initTestCase points
    // at the temporary folder.
    QString OverridePath() const { return m_dir.filePath(QStringLiteral("Data/Language.ini")); }

private slots:
    // Points the program folder at the temporary folder, so the language and override files the
    // tests write are the ones the code looks up; cleanupTestCase sets it back to empty.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetProgramFolder(m_dir.path());
    }
    void cleanupTestCase() { SetProgramFolder(QString()); }
    // Each test, and each data row, starts from an empty text table, so no text left by an earlier
    // row can answer a lookup.
    void init() { ClearTexts(); }

    // Rows expect the following: an apostrophe in front still gives a text; blanks around the
    // number are allowed; "/n" becomes CR LF; only trailing blanks are cut; a half number rounds
    // to the even neighbour, so 8.5 gives 8 and 9.5 gives 10; the prefix matches in any letter
    // case; a form line leaves number 0 empty; a line without "=" is filed under 0 with the whole
    // line as text. A single byte 0xFC reads as ü, while valid UTF-8 is decoded as UTF-8.
    void buildTextTable_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<TextList>("expected");

        QTest::newRow("plain") << QByteArray("kvtext.1=Hallo\r\n") << TextList{{1, "Hallo"}};
        QTest::newRow("comment line still counts")
            << QByteArray("'kvtext.2=alt\r\n") << TextList{{2, "alt"}};
        QTest::newRow("later line replaces earlier")
            << QByteArray("kvtext.3=erst\r\nkvtext.4=vier\r\nkvtext.3=dann\r\n")
            << TextList{{3, "dann"}, {4, "vier"}};
        QTest::newRow("blanks around the number")
            << QByteArray("kvtext.  5  =f\xfcnf\r\n") << TextList{{5, "fünf"}};
        QTest::newRow("/n is a line break")
            << QByteArray("kvtext.6=Zeile 1/nZeile 2/n\r\n") << TextList{{6, "Zeile 1\r\nZeile 2\r\n"}};
        QTest::newRow("leading blanks kept, trailing removed")
            << QByteArray("kvtext.7=   mitte   \r\n") << TextList{{7, "   mitte"}};
        QTest::newRow("fraction to the even neighbour")
            << QByteArray("kvtext.8.5=a\r\nkvtext.9.5=b\r\n") << TextList{{8, "a"}, {10, "b"}};
        QTest::newRow("any letter case") << QByteArray("KvText.11=x\r\n") << TextList{{11, "x"}};
        QTest::newRow("descending numbers all kept")
            << QByteArray("kvtext.14=c\r\nkvtext.13=b\r\nkvtext.12=a\r\n")
            << TextList{{12, "a"}, {13, "b"}, {14, "c"}};
        QTest::newRow("markers and = in the text")
            << QByteArray("kvtext.15=@1 = @2\r\n") << TextList{{15, "@1 = @2"}};
        QTest::newRow("form lines are no texts")
            << QByteArray("frm_Main.btn_Quit.Caption=Ende\r\nkvtext.16=x\r\n") << TextList{{16, "x"}, {0, ""}};
        QTest::newRow("no = gives number 0 and the whole line")
            << QByteArray("kvtext.17\r\n") << TextList{{0, "kvtext.17"}, {17, ""}};
        QTest::newRow("UTF-8 file") << QByteArray("kvtext.18=Gr\xc3\xbc\xc3\x9f""e\n") << TextList{{18, "Grüße"}};
    }
    // Every row writes to the same path, replacing the previous row's file. Only the numbers
    // listed in the row are looked up.
    void buildTextTable()
    {
        QFETCH(QByteArray, file);
        QFETCH(TextList, expected);
        LoadLanguageLines(Write(QStringLiteral("language/Test.language"), file));
        BuildTextTable();
        for (const auto &[n, text] : expected)
            QCOMPARE(GetText(n), text);
    }

    // "zwei" is no number, so BuildTextTable throws LanguageError. Text 1, read before the bad
    // line, is already in the table; text 3, after it, is not.
    void badNumberStopsAfterEarlierTexts()
    {
        LoadLanguageLines(Write(QStringLiteral("language/Bad.language"),
                                "kvtext.1=eins\r\nkvtext.zwei=2\r\nkvtext.3=drei\r\n"));
        QVERIFY_THROWS_EXCEPTION(LanguageError, BuildTextTable());
        QCOMPARE(GetText(1), QStringLiteral("eins"));
        QCOMPARE(GetText(3), QString());
    }

    // A second language replaces what it has and leaves the rest.
    void secondLanguageKeepsMissingTexts()
    {
        // Building again merges into the table instead of clearing it. Only ClearTexts, called in
        // init, empties the table.
        LoadLanguageLines(Write(QStringLiteral("language/A.language"), "kvtext.1=eins\r\nkvtext.2=zwei\r\n"));
        BuildTextTable();
        LoadLanguageLines(Write(QStringLiteral("language/B.language"), "kvtext.2=two\r\n"));
        BuildTextTable();
        QCOMPARE(GetText(1), QStringLiteral("eins"));
        QCOMPARE(GetText(2), QStringLiteral("two"));
    }

    // A text of another language, read from its file while this one stays
    // loaded: the active table is left as it is.
    void textOfLanguage_data()
    {
        // Rows expect byte 0xF6 to read as ö, and the last line to be read even without a line
        // end. A number the file lacks, a language with no file and a name with path parts all
        // give an empty text rather than an error.
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a text") << "Other" << 2 << QString::fromUtf8("zwölf");
        QTest::newRow("the last of the file") << "Other" << 9 << "neun";
        QTest::newRow("a number the file lacks") << "Other" << 3 << "";
        QTest::newRow("a language without a file") << "Nowhere" << 2 << "";
        QTest::newRow("not a plain name") << "../Other" << 2 << "";
    }
    void textOfLanguage()
    {
        QFETCH(QString, language);
        QFETCH(int, number);
        QFETCH(QString, expected);
        // Other.language is written but never loaded. The checks at the end show that reading from
        // it left the active table alone: text 2 is still "two", and text 1, which only Other has,
        // stays empty.
        QVERIFY(!Write(QStringLiteral("language/Other.language"),
                       "kvtext.1=eins\r\nkvtext.2=zw\xF6lf\r\nfrm_X.FormCaption=X\r\nkvtext.9=neun")
                     .isEmpty());
        LoadLanguageLines(Write(QStringLiteral("language/Active.language"), "kvtext.2=two\r\n"));
        BuildTextTable();
        QCOMPARE(TextOfLanguage(language, number), expected);
        QCOMPARE(GetText(2), QStringLiteral("two"));
        QCOMPARE(GetText(1), QString());
    }

    void loadLanguageLines()
    {
        // Lines are kept as written, blanks included; only lines that are empty or hold nothing
        // but blanks are dropped.
        LoadLanguageLines(Write(QStringLiteral("language/L.language"),
                                "  kvtext.1=a  \r\n\r\n   \r\nfrm_X.FormCaption=X\r\n"));
        QCOMPARE(LanguageLines(), (QStringList{"  kvtext.1=a  ", "frm_X.FormCaption=X"}));

        // Nothing but blank lines, or an empty path: the list stays.
        LoadLanguageLines(Write(QStringLiteral("language/Empty.language"), "\r\n  \r\n"));
        LoadLanguageLines(QString());
        QCOMPARE(LanguageLines().size(), 2);

        // A path to a file that does not exist throws LanguageError and also leaves the earlier
        // list in place.
        QVERIFY_THROWS_EXCEPTION(LanguageError,
                                 LoadLanguageLines(m_dir.filePath(QStringLiteral("language/None.language"))));
        QCOMPARE(LanguageLines().size(), 2);
    }

    // Rows expect only the first line to count, trimmed, and "-" to mean no override. Byte 0xE7
    // reads as ç. An empty first line means no override, even when a later line names a language.
    void override_data()
    {
        QTest::addColumn<QByteArray>("file");   // "<none>": no override file
        QTest::addColumn<QString>("expected");
        QTest::newRow("no file") << QByteArray("<none>") << "-";
        QTest::newRow("a name") << QByteArray("English\r\n") << "English";
        QTest::newRow("blanks around, more lines") << QByteArray("  English  \r\nDeutsch\r\n") << "English";
        QTest::newRow("no line end") << QByteArray("Deutsch") << "Deutsch";
        QTest::newRow("ANSI name") << QByteArray("Fran\xe7""ais\r\n") << "Français";
        QTest::newRow("empty file") << QByteArray("") << "-";
        QTest::newRow("empty first line") << QByteArray("\r\nEnglish\r\n") << "-";
    }
    void override()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, expected);
        // The same path serves every row, so the file is removed first; otherwise the "no file"
        // row would find the file of an earlier row.
        QFile::remove(OverridePath());
        if (file != "<none>")
            QVERIFY(!Write(QStringLiteral("Data/Language.ini"), file).isEmpty());
        QCOMPARE(ReadLanguageOverride(), expected);
        // A file that names a language stays until its language is stored;
        // one that names none has nothing to keep.
        QCOMPARE(QFile::exists(OverridePath()), expected != QLatin1String("-"));
        // A second read gives the same answer, so reading alone does not use up the file.
        QCOMPARE(ReadLanguageOverride(), expected);
        // Once removed, the file is gone and every read reports "-".
        RemoveLanguageOverride();
        QVERIFY(!QFile::exists(OverridePath()));
        QCOMPARE(ReadLanguageOverride(), QStringLiteral("-"));
    }

    // Rows expect blanks, parentheses and single dots to be allowed. Empty names, either slash,
    // ".." anywhere, and control characters including tab are refused.
    void plainNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("plain");
        QTest::newRow("Deutsch") << "Deutsch" << true;
        QTest::newRow("with blank and dot") << "English (UK).v2" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("slash") << "../Data/x" << false;
        QTest::newRow("backslash") << "a\\b" << false;
        QTest::newRow("dots") << ".." << false;
        QTest::newRow("dots inside") << "a..b" << false;
        QTest::newRow("control character") << "Deutsch\n" << false;
        QTest::newRow("tab") << "De\tutsch" << false;
    }
    void plainNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, plain);
        QCOMPARE(IsPlainLanguageName(name), plain);
        // For every name in these rows, LanguageFileOf gives an empty path exactly when the name
        // is not plain, so a refused name never resolves to a file.
        QCOMPARE(LanguageFileOf(name).isEmpty(), !plain);
    }

    // The shipped files load through the same code the program uses.
    void shippedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("locale");
        QTest::newRow("Deutsch") << "Deutsch" << "de_DE";
        QTest::newRow("English") << "English" << "en_US";
    }
    // The path is looked up while the program folder points at the source tree, and the folder is
    // set back to the temporary one before loading. The shipped texts 1 and 30 must not be empty.
    void shippedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QString, locale);
        SetProgramFolder(QStringLiteral(VLT_SOURCE_DIR));
        const QString path = LanguageFileOf(name);
        SetProgramFolder(m_dir.path());
        LoadLanguageLines(path);
        BuildTextTable();
        QVERIFY(!GetText(1).isEmpty());
        QVERIFY(!GetText(30).isEmpty());
        // Its locale stands in where the system has no regional settings.
        QCOMPARE(VLocale::Fallback(), locale);
        // Read in the file's own encoding: no character came out garbled.
        for (int n = 1; n < 1000; ++n) {
            const QString text = GetText(n);
            QVERIFY2(!text.contains(QChar::ReplacementCharacter) && !text.contains(QStringLiteral("Ã")),
                     qPrintable(text));
        }
    }

    // A switch to a language that names no locale, or an unknown one,
    // leaves no stale fallback behind.
    void localeFollowsTheLanguage_data()
    {
        // Text 1350 names the locale. Rows expect the name to be trimmed, and "C", an empty name
        // or an unknown one to clear the fallback.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("fallback");
        QTest::newRow("named") << QByteArray("kvtext.1350=en_US\r\n") << "en_US";
        QTest::newRow("blanks around") << QByteArray("kvtext.1350= de_DE \r\n") << "de_DE";
        QTest::newRow("C") << QByteArray("kvtext.1350=C\r\n") << "";
        QTest::newRow("empty") << QByteArray("kvtext.1350=\r\n") << "";
        QTest::newRow("unknown") << QByteArray("kvtext.1350=Klingonisch\r\n") << "";
    }
    void localeFollowsTheLanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, fallback);
        // A fallback set beforehand must be replaced or cleared by building the table. It is reset
        // at the end, so later tests start without one.
        VLocale::SetFallback(QStringLiteral("fr_FR"));
        LoadLanguageLines(Write(QStringLiteral("language/Locale.language"), file));
        BuildTextTable();
        QCOMPARE(VLocale::Fallback(), fallback);
        VLocale::SetFallback(QString());
    }

    // Qt's own dialogs follow the language: its translation from the program
    // folder for German, none for English or without the file.
    void qtTranslationFollowsTheLanguage_data()
    {
        // Each row loads German first and then the row's file, with or without Qt's German
        // translation copied into the program folder.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("installed");   // the translation in the program folder
        QTest::addColumn<bool>("translated");
        QTest::newRow("German") << QByteArray("kvtext.1350=de_DE\r\n") << true << true;
        QTest::newRow("English") << QByteArray("kvtext.1350=en_US\r\n") << true << false;
        QTest::newRow("German without the file") << QByteArray("kvtext.1350=de_DE\r\n") << false << false;
    }
    void qtTranslationFollowsTheLanguage()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, installed);
        QFETCH(bool, translated);
        const QString shipped = QStringLiteral(VLT_DIST_DIR "/Translations/qtbase_de.qm");
        // The test stops early unless the build put Qt's German translation into the distribution
        // folder.
        QVERIFY2(QFile::exists(shipped), "the build copies Qt's German translation into the program folder");
        const QString copy = m_dir.filePath(QStringLiteral("Translations/qtbase_de.qm"));
        QDir(m_dir.path()).mkpath(QStringLiteral("Translations"));
        // The folder is shared by all rows, so any earlier copy is removed; otherwise the "without
        // the file" row would still find it.
        QFile::remove(copy);
        if (installed)
            QVERIFY(QFile::copy(shipped, copy));
        // German first, so a later language must take it away.
        LoadLanguageLines(Write(QStringLiteral("language/Deutsch.language"), "kvtext.1350=de_DE\r\n"));
        BuildTextTable();
        LoadLanguageLines(Write(QStringLiteral("language/Test.language"), file));
        BuildTextTable();
        // "Look in:" from the QFileDialog context is a string covered by Qt's German translation,
        // where it reads "Suchen in:".
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        QCOMPARE(lookIn != QLatin1String("Look in:"), translated);
        if (translated)
            QCOMPARE(lookIn, QStringLiteral("Suchen in:"));
        // Once the texts are cleared, UseQtTranslation must leave Qt untranslated, so no
        // translator carries over into later tests.
        ClearTexts();
        UseQtTranslation();
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    }

    void languageFolder()
    {
        // Uses a folder of its own. The readme, and a .language file outside the Language folder,
        // must not be listed, while ".LANGUAGE" counts. Names are listed without their extension.
        QTemporaryDir dir;
        SetProgramFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Language"));
        for (const char *f : {"Language/Deutsch.language", "Language/English.LANGUAGE",
                              "Language/readme.txt", "Data/Other.language"}) {
            QVERIFY(fixture::WriteFile(dir.filePath(QLatin1String(f)), QByteArray()));
        }
        QCOMPARE(ListLanguages(), (QStringList{"Deutsch", "English"}));
        // The folder and the file are found whatever their letter case.
        QCOMPARE(LanguageFileOf(QStringLiteral("deutsch")), dir.filePath(QStringLiteral("Language/Deutsch.language")));
        QVERIFY(IsInstalledLanguage(QStringLiteral("English")));
        QVERIFY(!IsInstalledLanguage(QStringLiteral("Other")));
        QVERIFY(!IsInstalledLanguage(QStringLiteral("../Data/Other")));
        // Points the program folder back at the shared temporary folder; the local one is deleted
        // when the function ends.
        SetProgramFolder(m_dir.path());
    }
};

// Runs the tests under a QCoreApplication, which also gives QCoreApplication::translate an
// application to work with.
QTEST_GUILESS_MAIN(TestLanguage)
#include "test_language.moc"
