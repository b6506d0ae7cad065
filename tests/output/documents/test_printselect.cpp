// The printout chooser: its four buttons and height, the chooser gone before
// the printout runs, the period list with the reservation list's window (to
// midnight with BDATETOIS24), the week, month and overview of the working
// date whatever the window, Esc, and a picture of the chooser.

#include "listfixture.h"

#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs_seam.h"
#include "output/documents/printselect.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include <QLabel>
#include <QTest>

using namespace vlt;
using namespace vlt::docs;
using listfixture::At;

namespace {

// Shows the chooser modally; act ends the showing as the user would.
void ShowChooser(const std::function<void(frm_PrintSelect &)> &act)
{
    // The modal handler is swapped out so that ShowModal calls act instead of waiting for a user.
    // The previous handler is restored afterward, so later tests get the normal behaviour back.
    const forms::ModalHandler previous =
        forms::SetModalHandler([&](forms::Form &shown) { act(static_cast<frm_PrintSelect &>(shown)); });
    forms::Get<frm_PrintSelect>().ShowModal();
    forms::SetModalHandler(previous);
}

// Notes whether the chooser was still loaded when the printout began.
struct WatchingProcessor : fixture::FakeWordProcessor
{
    // One entry is added for each call to Available. The tests expect that call to come first in
    // every printout, so it records whether the chooser had already closed.
    QList<bool> chooserLoaded;
    bool Available() override
    {
        chooserLoaded << forms::IsLoaded<frm_PrintSelect>();
        return FakeWordProcessor::Available();
    }
};

} // namespace

// Each test builds the chooser anew from the shipped program folder. The database holds three
// reservations, and the window the chooser hands on is set to 08:00 to 12:00.
class PrintSelectTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<listfixture::Setup> m_setup;
    // The watching processor is kept under its own type so the tests can read chooserLoaded.
    std::shared_ptr<WatchingProcessor> m_processor;

    // The document shown: its paragraphs outside tables, and the rows of all
    // its tables, nested ones too.
    QString ShownText(int *tables = nullptr, int *dayBoxes = nullptr)
    {
        // The shown bytes are parsed as a docx main part; when nothing was shown, a marker comes
        // back instead.
        pugi::xml_document xml;
        if (!fixture::ParseMain(xml, m_processor->shown))
            return QStringLiteral("<nothing shown>");
        // "tables" counts the tables of the body, and "dayBoxes" counts tables nested inside a
        // cell.
        if (tables)
            *tables = int(fixture::BodyTables(xml).size());
        if (dayBoxes)
            *dayBoxes = int(xml.select_nodes("//w:tc/w:tbl").size());
        QStringList texts = listfixture::BodyParagraphs(xml);
        // The rows of every table, nested ones included, come after the paragraphs, each row as
        // "|"-joined cells.
        for (pugi::xpath_node t : xml.select_nodes("//w:tbl"))
            texts += fixture::TableRows(t.node());
        return texts.join(QLatin1Char('\n'));
    }

private slots:
    // Each caption fits its button in one line in both languages, clear of
    // the accent mark at the button's left (x 10 to 14).
    void captionsFitTheirButtons_data() { fixture::LanguageRows(); }

    // MarginText reads as "left;…;right;…", so parts 0 and 2 are the side margins. A left margin
    // of 18 keeps the text past the mark at x 14. The caption's width in its own font must fit the
    // rest of the button.
    void captionsFitTheirButtons()
    {
        QFETCH(QString, language);
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"));
        BuildTextTable();
        int checked = 0;
        ShowChooser([&](frm_PrintSelect &f) {
            for (forms::PushButton *b : f.btn_Select) {
                if (b->isHidden())
                    continue;
                const QStringList m = b->MarginText().split(QLatin1Char(';'));
                const int left = m[0].toInt();
                const int right = m[2].toInt();
                QVERIFY2(left >= 18, qPrintable(b->MarginText()));
                const int room = b->width() - left - right;
                const int text = QFontMetrics(b->CaptionFont()).horizontalAdvance(b->Caption());
                QVERIFY2(text <= room, qPrintable(QStringLiteral("%1: %2 > %3").arg(b->Caption()).arg(text).arg(room)));
                ++checked;
            }
            // Unloading ends the modal showing, as closing it by hand would.
            f.Unload();
        });
        // Exactly the four visible buttons were measured.
        QCOMPARE(checked, 4);
        // The loaded language replaced the texts, so the list texts of the fixture are set again
        // for the tests that follow.
        listfixture::SetListTexts();
    }

    // Qt Test runs initTestCase before any test, whatever order the slots are declared in.
    void initTestCase()
    {
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        // The picture cache is cleared so images are loaded from the program folder just set.
        forms::Pics::ClearCache();
    }

    void init()
    {
        // Unloading every form makes each test build a fresh chooser.
        forms::UnloadAll();
        using R = listfixture::Reservation;
        // Sunday 1 March 2026, and a day of the week before.
        m_setup = listfixture::Start({R{1, "Morgen", At(2026, 3, 1, 9), At(2026, 3, 1, 10), 2, {11}},
                                      R{2, "Spät", At(2026, 3, 1, 23, 30), At(2026, 3, 2, 0, 30), 4, {11}},
                                      R{3, "Dienstag", At(2026, 2, 24, 12), At(2026, 2, 24, 13), 3, {11}}});
        QVERIFY(m_setup->IsOpen());
        m_processor = std::make_shared<WatchingProcessor>();
        // The watching processor replaces the one set by the fixture, so the calls are recorded
        // here.
        SetWordProcessor(m_processor);
        G().SelectedDate = At(2026, 3, 1);
        // These static members are the reservation list's window and captions, which the chooser
        // hands to the period list.
        frm_PrintSelect::GDATEFROM = 8 / 24.0;
        frm_PrintSelect::GDATETO = 12 / 24.0;
        frm_PrintSelect::BDATETOIS24 = false;
        frm_PrintSelect::Captions = {QStringLiteral("Restaurant"), QStringLiteral("Sonntag, 1. März 2026 (08:00 - 12:00 Uhr)")};
    }

    void cleanup()
    {
        forms::UnloadAll();
        m_setup.reset();
    }

    void fourButtonsInAColumn()
    {
        auto &chooser = forms::Get<frm_PrintSelect>();
        QCOMPARE(chooser.lbl_Title->text(), QStringLiteral("RESERVATIONEN"));
        QCOMPARE(chooser.lbl_Title->font().family(), QStringLiteral("Americana Std"));
        // Index 0 is a hidden button whose x the other four take.
        QCOMPARE(chooser.btn_Select.size(), 5);
        QVERIFY(!chooser.btn_Select[0]->isVisibleTo(&chooser));
        const int title = chooser.img_Title->height();
        const QStringList captions{"Reservationen im Zeitfenster", "Wochenliste", "Monatsliste", "Monatsübersicht"};
        for (int k = 1; k <= 4; ++k) {
            forms::PushButton *b = chooser.btn_Select[k];
            QVERIFY(b->isVisibleTo(&chooser));
            QCOMPARE(b->Tag(), QString::number(k));
            QCOMPARE(b->Caption(), captions[k - 1]);
            // Buttons 1 to 4 carry their number as tag. Each is 335 by 52, and they stack every 62
            // pixels starting 5 below the title.
            QCOMPARE(b->geometry(), QRect(chooser.btn_Select[0]->x(), title + 5 + 62 * (k - 1), 335, 52));
        }
        // 15 x (bottom of the last + 10 + 6) twips plus the title's pixels as twips.
        const int top = title + 5 + 4 * 62;
        // For example, a title 60 pixels high gives top 313 and a height of round((15 × 319 + 60)
        // / 15), which is 323.
        QCOMPARE(chooser.height(), qRound((15 * (top + 6) + title) / 15.0));
        // The border frame covers the whole form.
        QCOMPARE(chooser.MyBorder->geometry(), QRect(0, 0, chooser.width(), chooser.height()));
    }

    void periodListOfTheWindow_data()
    {
        QTest::addColumn<bool>("toIs24");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QStringList>("notListed");
        QTest::newRow("08:00 to 12:00") << false << QStringList{"Morgen"} << QStringList{"Spät", "Dienstag"};
        // Only with BDATETOIS24 does the window reach midnight and take in Spät. Dienstag is never
        // listed, because it falls on another day.
        QTest::newRow("08:00 to midnight") << true << QStringList{"Morgen", "Spät"} << QStringList{"Dienstag"};
    }

    void periodListOfTheWindow()
    {
        QFETCH(bool, toIs24);
        QFETCH(QStringList, listed);
        QFETCH(QStringList, notListed);
        frm_PrintSelect::BDATETOIS24 = toIs24;
        DialogSeam seam;
        // Button 1 is the period list.
        ShowChooser([](frm_PrintSelect &chooser) { chooser.btn_Select[1]->PerformClick(); });
        QCOMPARE(seam.Asked().size(), 0);
        QCOMPARE(m_processor->calls, (QStringList{"available", "show"}));
        // The single entry shows that the chooser had already unloaded when the printout asked for
        // the word processor.
        QCOMPARE(m_processor->chooserLoaded, QList<bool>{false});
        const QString text = ShownText();
        // The chooser's captions fill the period list's header.
        QVERIFY2(text.contains(QStringLiteral("Restaurant   Sonntag, 1. März 2026 (08:00 - 12:00 Uhr)")), qPrintable(text));
        for (const QString &name : listed)
            QVERIFY2(text.contains(QLatin1Char('|') + name + QLatin1Char('|')), qPrintable(name + " missing in\n" + text));
        for (const QString &name : notListed)
            QVERIFY2(!text.contains(name), qPrintable(name + " listed in\n" + text));
    }

    void workingDatePrintouts_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("dateTime");
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("dayBoxes");
        QTest::addColumn<QStringList>("listed");
        // The week's first table is headed with the day of its reservation,
        // the Tuesday, not with the week's Monday.
        QTest::newRow("week") << 2 << "Dienstag, 24. Februar 2026" << 2 << 0 << QStringList{"Dienstag", "Morgen", "Spät"};
        // The month holds only the March reservations, in one table; the Tuesday is in February
        // and drops out.
        QTest::newRow("month") << 3 << "Sonntag, 1. März 2026" << 1 << 0 << QStringList{"Morgen", "Spät"};
        // The overview has one outer table with 42 nested day boxes; each entry is written as the
        // begin time, two spaces and the customer.
        QTest::newRow("overview") << 4 << "März 2026" << 1 << 42 << QStringList{"09:00  Morgen", "23:30  Spät"};
    }

    void workingDatePrintouts()
    {
        QFETCH(int, button);
        QFETCH(QString, dateTime);
        QFETCH(int, tables);
        QFETCH(int, dayBoxes);
        QFETCH(QStringList, listed);
        // A window far from the working date's reservations changes nothing.
        frm_PrintSelect::GDATEFROM = 20 / 24.0;
        frm_PrintSelect::GDATETO = 21 / 24.0;
        ShowChooser([&](frm_PrintSelect &chooser) { chooser.btn_Select[button]->PerformClick(); });
        QCOMPARE(m_processor->calls, (QStringList{"available", "show"}));
        QCOMPARE(m_processor->chooserLoaded, QList<bool>{false});
        int tableCount = 0;
        int boxCount = 0;
        const QString text = ShownText(&tableCount, &boxCount);
        // The header may put the room before or after the date.
        QVERIFY2(text.contains(QLatin1String("Restaurant   ") + dateTime) || text.contains(dateTime + QLatin1String("   Restaurant")),
                 qPrintable(text));
        QCOMPARE(tableCount, tables);
        QCOMPARE(boxCount, dayBoxes);
        for (const QString &name : listed)
            QVERIFY2(text.contains(name), qPrintable(name + " missing in\n" + text));
    }

    // Each printout's file says what it is, in the user's language, so the
    // lists of one day can be told apart in the folder.
    void fileNamedByKind_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::newRow("period list, German") << "Deutsch" << 1 << "Zeitraumliste 2026-03-01.docx";
        QTest::newRow("week list, German") << "Deutsch" << 2 << "Wochenliste 2026-03-01.docx";
        QTest::newRow("month list, German") << "Deutsch" << 3 << "Monatsliste 2026-03-01.docx";
        QTest::newRow("month overview, German") << "Deutsch" << 4 << "Monatsübersicht 2026-03-01.docx";
        QTest::newRow("period list, English") << "English" << 1 << "Period list 2026-03-01.docx";
        QTest::newRow("week list, English") << "English" << 2 << "Week list 2026-03-01.docx";
        QTest::newRow("month list, English") << "English" << 3 << "Month list 2026-03-01.docx";
        QTest::newRow("month overview, English") << "English" << 4 << "Month overview 2026-03-01.docx";
    }

    void fileNamedByKind()
    {
        QFETCH(QString, language);
        QFETCH(int, button);
        QFETCH(QString, name);
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"));
        BuildTextTable();
        // The file name takes the kind's text in the loaded language, followed by the working date
        // in ISO form.
        G().LanguageName = language;
        ShowChooser([&](frm_PrintSelect &chooser) { chooser.btn_Select[button]->PerformClick(); });
        const QString shown = QFileInfo(m_processor->shownPath).fileName();
        // German is restored before the comparison, because a failed QCOMPARE returns at once and
        // would leave English texts for the later tests.
        G().LanguageName = QStringLiteral("Deutsch");
        listfixture::SetListTexts();
        QCOMPARE(shown, name);
    }

    void escapePrintsNothing()
    {
        bool loadedAfterEsc = true;
        ShowChooser([&](frm_PrintSelect &chooser) {
            // Esc unloads the chooser within the handler, before the modal showing returns.
            QTest::keyClick(&chooser, Qt::Key_Escape);
            loadedAfterEsc = forms::IsLoaded<frm_PrintSelect>();
        });
        QVERIFY(!loadedAfterEsc);
        // No call at all means the word processor was never even asked whether it is available.
        QVERIFY(m_processor->calls.isEmpty());
    }

    void chooserPicture()
    {
        auto &chooser = forms::Get<frm_PrintSelect>();
        // The title picture must be in the program folder's pictures, or the grab would show an
        // empty title.
        QVERIFY(forms::Pics::Has(QStringLiteral("img_Title")));
        const QString path = QStringLiteral(VLT_ARTIFACTS_DIR "/print_select.png");
        // The artifacts folder may not exist yet.
        QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR));
        QVERIFY(chooser.grab().save(path));
    }
};

QTEST_MAIN(PrintSelectTest)
#include "test_printselect.moc"
