// The window of a start's step of many seconds: shown with the first report,
// in the language of the settings and with the words of its work (the
// search index built, or caught up), brought up to date by every later one
// (its words, its text and its bar), never closed but by the start, and
// asking nothing of the user.

#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/startprogress.h"
#include "platform/base/progpath.h"
#include "platform/base/vlocale.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"

#include <QCloseEvent>
#include <QImage>
#include <QTest>

using namespace vlt;

Q_DECLARE_METATYPE(vlt::SearchIndexWork)

namespace {

// The share of the bar's row drawn in the accent colour, 0 to 1.
double FilledShare(frm_StartProgress &window)
{
    const QImage picture = window.grab().toImage();
    const QLabel *text = window.findChild<QLabel *>(QStringLiteral("lbl_Progress"));
    // The bar stands just above the progress line, as wide as it.
    const int y = text->geometry().top() - 6 - 5;
    const QColor accent(0xDD, 0xCA, 0xA2);
    int filled = 0;
    const int left = text->geometry().left();
    const int width = text->geometry().width();
    for (int x = left; x < left + width; ++x) {
        const QColor c = picture.pixelColor(x, y);
        if (qAbs(c.red() - accent.red()) < 24 && qAbs(c.green() - accent.green()) < 24
            && qAbs(c.blue() - accent.blue()) < 24)
            ++filled;
    }
    return double(filled) / width;
}

} // namespace

class StartProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        G().DbPath = QStringLiteral("/srv/vorlanta/Data/data.mdb");
        G().WindowAlpha = 245;
    }

    void cleanup() { frm_StartProgress::Close(); }

    void showsHowFar_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<SearchIndexWork>("work");
        QTest::addColumn<int>("title");      // its words' texts: the title, the message after it
        QTest::addColumn<QString>("line");   // after 250,000 of 1,000,000
        QTest::newRow("German, built") << "Deutsch" << "de_DE" << SearchIndexWork::Build << 1584
                                       << "250.000 von 1.000.000 Reservationen (25 %)";
        QTest::newRow("English, built") << "English" << "en_US" << SearchIndexWork::Build << 1584
                                        << "250,000 of 1,000,000 reservations (25 %)";
        QTest::newRow("German, caught up") << "Deutsch" << "de_DE" << SearchIndexWork::CatchUp << 1587
                                           << "250.000 von 1.000.000 Reservationen (25 %)";
        QTest::newRow("English, caught up") << "English" << "en_US" << SearchIndexWork::CatchUp << 1587
                                            << "250,000 of 1,000,000 reservations (25 %)";
    }
    void showsHowFar()
    {
        QFETCH(QString, language);
        QFETCH(QString, locale);
        QFETCH(SearchIndexWork, work);
        QFETCH(int, title);
        QFETCH(QString, line);
        VLocale::Pin(locale);
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + language + QStringLiteral(".language"));
        BuildTextTable();

        // Shown before the reservations are counted: no number yet.
        frm_StartProgress::Report(work, 0, -1);
        auto *window = forms::Loaded<frm_StartProgress>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lbl_Progress"))->text(), QString());
        QCOMPARE(FilledShare(*window), 0.0);

        frm_StartProgress::Report(work, 0, 1000000);
        QCOMPARE(forms::Loaded<frm_StartProgress>(), window);
        QCOMPARE(window->lbl_Title->text(), GetText(title).toUpper());
        QVERIFY2(window->lbl_Message->text().startsWith(GetText(title + 1, QStringLiteral("/srv/vorlanta/Data/data.mdb"))
                                                            .left(20)),
                 qPrintable(window->lbl_Message->text()));
        QVERIFY(window->lbl_Message->text().contains(QStringLiteral("/srv/vorlanta/Data/data.mdb")));
        QVERIFY(!window->btn_OK->isVisible() && !window->btn_Cancel->isVisible());
        QCOMPARE(FilledShare(*window), 0.0);

        frm_StartProgress::Report(work, 250000, 1000000);
        QCOMPARE(forms::Loaded<frm_StartProgress>(), window);
        QCOMPARE(window->ProgressText(), line);
        QCOMPARE(window->findChild<QLabel *>(QStringLiteral("lbl_Progress"))->text(), line);
        const double quarter = FilledShare(*window);
        QVERIFY2(quarter > 0.2 && quarter < 0.3, qPrintable(QString::number(quarter)));

        frm_StartProgress::Report(work, 1000000, 1000000);
        QVERIFY(FilledShare(*window) > 0.95);
        VLocale::Pin(QString());
    }

    // A build followed by a long catch-up: the window takes the catch-up's
    // words, its message whole within it, and starts its bar anew.
    void wordsFollowTheWork()
    {
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        frm_StartProgress::Report(SearchIndexWork::Build, 1000, 1000);
        auto *window = forms::Loaded<frm_StartProgress>();
        QVERIFY(window);
        frm_StartProgress::Report(SearchIndexWork::CatchUp, 0, 500000);
        QCOMPARE(forms::Loaded<frm_StartProgress>(), window);
        QCOMPARE(window->Work(), SearchIndexWork::CatchUp);
        QCOMPARE(window->lbl_Title->text(), GetText(1587).toUpper());
        QVERIFY(window->lbl_Message->text().contains(QStringLiteral("/srv/vorlanta/Data/data.mdb")));
        const QRect line = window->findChild<QLabel *>(QStringLiteral("lbl_Progress"))->geometry();
        const QRect message = window->lbl_Message->geometry();
        QVERIFY(message.height() >= QFontMetrics(window->lbl_Message->font())
                                        .boundingRect(QRect(0, 0, message.width(), 4000), Qt::TextWordWrap,
                                                      window->lbl_Message->text())
                                        .height());
        QVERIFY(message.bottom() < line.top() && line.bottom() < window->height());
        QCOMPARE(FilledShare(*window), 0.0);
    }

    // Only the start closes it: a close from the desktop leaves it standing.
    void closedByTheStartOnly()
    {
        frm_StartProgress::Report(SearchIndexWork::Build, 10, 100);
        auto *window = forms::Loaded<frm_StartProgress>();
        QVERIFY(window);
        window->close();
        QVERIFY(window->isVisible());
        QCOMPARE(forms::Loaded<frm_StartProgress>(), window);
        frm_StartProgress::Close();
        QVERIFY(!forms::Loaded<frm_StartProgress>());
        // Nothing to close is no fault.
        frm_StartProgress::Close();
    }
};

QTEST_MAIN(StartProgressTest)
#include "test_startprogress.moc"
