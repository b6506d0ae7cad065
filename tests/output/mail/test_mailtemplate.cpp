// The mail template's fill and the HTML encoding of its values, on a fixture
// database: settings and reservation columns, Null, names that are no column,
// an unmatched "[", and values that bring in placeholders, their own among them.

#include "mailfixture.h"

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "output/mail/mailtemplate.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace vlt;
using namespace vlt::mail;

namespace {

// The entity names of the mail's list, as the list gives them.
const QStringList ListedNames = QStringLiteral(
    "lt gt quot copy trade reg cent pound euro yen times divide plusmn equiv frac12 frac14 frac34 sect iquest "
    "ldquo uml bdquo shy ordf sup1 eth ETH ordm sup2 brvbar laquo Oslash sup3 Ccedil macr oslash ccedil cedil "
    "fnof middot not tilde zwj circ ndash acute para curren lsquo deg rsquo raquo micro sbquo iexcl uuml Uuml "
    "auml Auml ouml Ouml egrave Egrave iuml Iuml otilde Otilde acirc Acirc iacute Iacute oacute Oacute euml "
    "Euml yuml Yuml yacute Yacute aacute Aacute uacute Uacute ucirc Ucirc agrave Agrave icirc Icirc ocirc Ocirc "
    "eacute Eacute ugrave Ugrave rdquo aring Aring ecirc Ecirc igrave Igrave scaron Scaron atilde Atilde ograve "
    "Ograve ntilde Ntilde").split(QLatin1Char(' '));

// The character an HTML parser makes of a named reference.
QChar Decoded(const QString &name)
{
    // Wraps the reference between two x's, so a name the parser knows becomes exactly three plain
    // characters and the middle one is returned. An unknown name stays as literal text, which is
    // longer than three, so a null QChar comes back. For example, "uuml" gives "xüx" (size 3,
    // returns ü), while "nosuch" gives "x&nosuch;x" and returns QChar().
    QTextDocument doc;
    doc.setHtml(QStringLiteral("<p>x&") + name + QStringLiteral(";x</p>"));
    const QString text = doc.toPlainText();
    return text.size() == 3 ? text.at(1) : QChar();
}

// Rows come from the fixture database that initTestCase makes, so the helpers below only work
// after it has run.
RecordsetPtr Open(const QString &sql)
{
    return OpenRecordset(sql);
}

RecordsetPtr ReservationRow(int id)
{
    // The print view's row of one reservation, which FillMailTemplate reads the plain placeholders
    // from.
    return Open(QStringLiteral("SELECT * FROM qry_ReservationPrint WHERE ReservationID=") + QString::number(id));
}

RecordsetPtr SettingsRow()
{
    // The settings row with key 1, the one the fixture fills; the s_ placeholders are read from
    // it.
    return Open(QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1"));
}

} // namespace

// Data-driven checks of HtmlEncode, FillMailTemplate and MailTemplatePath. All slots share one
// fixture database that is made once for the run.
class MailTemplateTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // The locale is pinned before any fill, so numbers and dates come out in German form, as the
    // date row of fill_data expects with "01.03.2024 18:00:00".
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        VLocale::Pin(QStringLiteral("de_DE"));
        const QString db = m_dir.filePath(QStringLiteral("data.mdb"));
        QVERIFY(fixture::MakeDatabase(db));
        QVERIFY(fixture::RunSql(db, fixture::MailRows));
        fixture::UseDatabase(db);
    }

    // Closes the connection that UseDatabase opened; m_dir removes the file itself when the test
    // object goes.
    void cleanupTestCase() { fixture::CloseDatabase(); }

    void listedEntities()
    {
        // Each listed name stands for the character an HTML parser reads in
        // it, and exactly these 110 characters are encoded.
        QCOMPARE(ListedNames.size(), 110);
        // Collects the 110 decoded characters, so the second loop can test every character outside
        // them.
        QString all;
        for (const QString &name : ListedNames) {
            const QChar c = Decoded(name);
            // A name the parser doesn't know gives a null QChar, and that name is printed as the
            // failure text.
            QVERIFY2(!c.isNull(), qPrintable(name));
            // The exact listed name must come out, not another spelling or a numeric reference.
            QCOMPARE(HtmlEncode(QString(c)), QLatin1Char('&') + name + QLatin1Char(';'));
            all += c;
        }
        QString others;
        // Every code unit from space up to below 0x3000 that is not one of the listed characters
        // must pass unchanged; this includes & and the apostrophe. Control characters below 0x20
        // are not checked.
        for (char16_t u = 0x20; u < 0x3000; ++u) {
            if (!all.contains(QChar(u)))
                others += QChar(u);
        }
        QCOMPARE(HtmlEncode(others), others);
    }

    void htmlEncode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("umlauts") << "Müller Öl Äpfel" << "M&uuml;ller &Ouml;l &Auml;pfel";
        QTest::newRow("markup") << "<b class=\"x\">" << "&lt;b class=&quot;x&quot;&gt;";
        // &, the apostrophe, the brackets and ß stay as they are: only listed characters are
        // encoded, and "amp" is not in the list.
        QTest::newRow("kept as they are") << "Tom & Jerry's [Straße]" << "Tom & Jerry's [Straße]";
        // Because & is kept, text that already holds a reference comes out unchanged instead of as
        // &amp;uuml;.
        QTest::newRow("an entity written out") << "&uuml;" << "&uuml;";
        QTest::newRow("beyond Latin-1") << "€ – „x“ ‚y‘ ’ š Ÿ ƒ" << "&euro; &ndash; &bdquo;x&ldquo; &sbquo;y&lsquo; &rsquo; &scaron; &Yuml; &fnof;";
        // ł, ~ and ^ have no listed name and stay; © is listed as copy.
        QTest::newRow("look-alikes not in the list") << "~^ ł ©" << "~^ ł &copy;";
        // The soft hyphen and the zero-width joiner are invisible, but they are listed, so they
        // come out as shy and zwj.
        QTest::newRow("invisible ones") << QString::fromUtf16(u"a\u00ADb\u200Dc") << "a&shy;b&zwj;c";
    }

    void htmlEncode()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(HtmlEncode(text), encoded);
    }

    void fill_data()
    {
        QTest::addColumn<int>("reservation");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("filled");
        QTest::newRow("no placeholder") << 12 << "<p>Guten Tag</p>" << "<p>Guten Tag</p>";
        // Values are HTML-encoded, so Müller becomes M&uuml;ller, while Hans has nothing to
        // encode.
        QTest::newRow("reservation column") << 12 << "<p>[LastName], [FirstName]</p>" << "<p>M&uuml;ller, Hans</p>";
        // s_ reads from the settings row and a bare name from the reservation row, so [s_City] and
        // [City] differ. [S_City], with a capital S, fills nothing.
        QTest::newRow("settings against reservation")
            << 12 << "[s_City] / [City] / [S_City]" << "Luzern / Z&uuml;rich / ";
        // Column names match whatever their case, both after the s_ prefix and without it.
        QTest::newRow("column found in any case") << 12 << "[lastname] [s_company]" << "M&uuml;ller Hotel Adler";
        QTest::newRow("number") << 12 << "[Persons] Personen" << "4 Personen";
        // Dates print in the pinned German form, day.month.year, with seconds.
        QTest::newRow("date and time") << 12 << "[BeginDate] bis [EndDate]" << "01.03.2024 18:00:00 bis 01.03.2024 22:00:00";
        // Only <, > and " of the value are encoded; & and ' stay.
        QTest::newRow("value encoded") << 12 << "[Comments]" << "Stammgast &lt;VIP&gt; &quot;Gold&quot; & Co's";
        // A CR LF in a value is kept as it is and not turned into markup.
        QTest::newRow("line break kept") << 12 << "[ReservedLetter]" << "Tisch 4\r\nTerrasse";
        // The template's own ü, & and quotes stay; only what a placeholder brings in is encoded.
        QTest::newRow("template's own text not encoded") << 12 << "<p>Grüße & \"[FirstName]\"</p>" << "<p>Grüße & \"Hans\"</p>";
        // Null columns, from either row, fill as empty text.
        QTest::newRow("Null values") << 12 << "a[Firm]b[s_JobDescription]c" << "abc";
        // Reservation 13 has no customer, so the customer columns are Null, while Persons still
        // comes from the reservation.
        QTest::newRow("all Null without customer") << 13 << "[LastName]|[Email]|[Persons]" << "||2";
        // An empty name, an unknown column, a bare s_, an unknown settings column and a name with
        // a leading space each vanish together with their brackets.
        QTest::newRow("names that are no column") << 12 << "a[]b[NoSuchColumn]c[s_]d[s_NoSuch]e[ LastName]f"
                                                   << "abcdef";
        // A [ with no ] after it is kept, along with everything after it; the placeholder before
        // it is still filled.
        QTest::newRow("unmatched in the template") << 12 << "[FirstName] [LastName und [mehr" << "Hans [LastName und [mehr";
        // Reservation 14's comment holds placeholders of its own; they are filled too, and the
        // result holds no bracket.
        QTest::newRow("value holding placeholders") << 14 << "[Comments]" << "Siehe Berg und  und Firma Eva ";
        // As the row name says, a value that brings in its own placeholder isn't filled again from
        // itself.
        QTest::newRow("own placeholder ends in a value") << 14 << "[Firm]" << "Firma Eva ";
        // Two columns that name each other both end up empty instead of looping.
        QTest::newRow("names that bring in each other") << 16 << "[FirstName]-[LastName]" << "-";
        // The unmatched [ in reservation 15's comment pairs with the template's later ], and
        // everything between them, [LastName included, is dropped as one name.
        QTest::newRow("unmatched in a value, closed by the template")
            << 15 << "[Comments] Ende [LastName]!" << "offen !";
        // With no ] after it, the value's [ and the rest of the text stay literal, as in the
        // template case above.
        QTest::newRow("unmatched in a value, never closed") << 15 << "[Comments] Ende" << "offen [ohne Ende Ende";
    }

    void fill()
    {
        QFETCH(int, reservation);
        QFETCH(QString, templateText);
        QFETCH(QString, filled);
        QCOMPARE(FillMailTemplate(templateText, ReservationRow(reservation), SettingsRow()), filled);
    }

    void fillWithoutRows_data()
    {
        QTest::addColumn<QString>("reservationSql");
        QTest::addColumn<QString>("settingsSql");
        QTest::addColumn<QString>("filled");
        const QString twelve = QStringLiteral("SELECT * FROM qry_ReservationPrint WHERE ReservationID=12");
        const QString settings = QStringLiteral("SELECT * FROM tbl_Settings WHERE SettingsID=1");
        // With no settings row, or with a settings query that failed, the s_ placeholder gives
        // empty text while the reservation one still fills.
        QTest::newRow("no settings row") << twelve << "SELECT * FROM tbl_Settings WHERE SettingsID=2" << "|M&uuml;ller";
        QTest::newRow("settings query failed") << twelve << "SELECT * FROM tbl_NoSuchTable" << "|M&uuml;ller";
        // Without a reservation row only the separator is left.
        QTest::newRow("no reservation row") << "SELECT * FROM qry_ReservationPrint WHERE ReservationID=999"
                                            << settings << "|";
        QTest::newRow("reservation query failed") << "SELECT * FROM qry_NoSuchView" << settings << "|";
    }

    void fillWithoutRows()
    {
        QFETCH(QString, reservationSql);
        QFETCH(QString, settingsSql);
        QFETCH(QString, filled);
        // Whatever Open returns for a missing table or an empty result is passed straight in.
        QCOMPARE(FillMailTemplate(QStringLiteral("[s_Company]|[LastName]"), Open(reservationSql), Open(settingsSql)),
                 filled);
        // Null pointers for both rows leave every placeholder empty.
        QCOMPARE(FillMailTemplate(QStringLiteral("[s_Company]|[LastName]"), nullptr, nullptr), QStringLiteral("|"));
    }

    void fillEndsWhenValuesMultiply()
    {
        // Each column brings in the next eight times over: filled out, the
        // text would hold 8^8 copies of the last one.
        const QStringList chain{"LastName", "FirstName", "Firm", "City", "Country", "Phone", "Mobile", "Fax", "ZIP"};
        // Builds one UPDATE in which each column holds eight copies of the next one's placeholder.
        // LastName holds eight [FirstName], FirstName eight [Firm], and so on down to Fax with
        // eight [ZIP]. ZIP holds the ten digits.
        QString sql = QStringLiteral("UPDATE tbl_Clients SET ");
        for (int i = 0; i + 1 < chain.size(); ++i)
            sql += chain[i] + QStringLiteral("='") + QString(QLatin1Char('[') + chain[i + 1] + QLatin1Char(']')).repeated(8)
                   + QStringLiteral("', ");
        sql += chain.last() + QStringLiteral("='0123456789' WHERE ClientID=9");
        // The test relies on reservation 15's customer being ClientID 9. The change is not undone;
        // it runs after fill in slot order, and no later slot reads these columns.
        ExecuteSQL(sql);
        const QString filled = FillMailTemplate(QStringLiteral("<p>[LastName]</p>"), ReservationRow(15), SettingsRow());
        // The fill expands from the front, so the first characters after <p> are ZIP's digits.
        QVERIFY(filled.startsWith(QLatin1String("<p>0123456789")));
        QVERIFY(filled.endsWith(QLatin1String("</p>")));
        // The result is capped at MaxFilledLength plus the 7 characters of <p> and </p>.
        QVERIFY(filled.size() <= MaxFilledLength + 7);
        // It is not cut far below the cap either: more than a quarter of it is filled.
        QVERIFY(filled.size() > MaxFilledLength / 4);
        // No placeholder is left half-filled.
        QVERIFY(!filled.contains(QLatin1Char('[')));
    }

    void templatePath_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("path");
        // The path is the program folder's Templates folder with Mail_ followed by the language
        // name and .htm.
        QTest::newRow("German") << "Deutsch" << "/prog/Templates/Mail_Deutsch.htm";
        QTest::newRow("English") << "English" << "/prog/Templates/Mail_English.htm";
        // A language name holding path parts gives an empty path, as an empty name does.
        QTest::newRow("a path in the name") << "../../etc/passwd" << "";
        QTest::newRow("empty") << "" << "";
    }

    void templatePath()
    {
        QFETCH(QString, language);
        QFETCH(QString, path);
        // The folder is set for each row and reset afterwards; LanguageName is left as the last
        // row set it.
        SetProgramFolder(QStringLiteral("/prog"));
        G().LanguageName = language;
        QCOMPARE(MailTemplatePath(), path);
        SetProgramFolder(QString());
    }
};

QTEST_MAIN(MailTemplateTest)
#include "test_mailtemplate.moc"
