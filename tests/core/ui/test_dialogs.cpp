// The message, question, about and search dialogs, answered through the dialog
// seam: their types, results, keys and the texts they show. With a display
// (QT_QPA_PLATFORM=xcb under Xvfb) the screenshots test also saves pictures of
// them into the artifacts folder.

#include "core/ui/screengrab.h"
#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/dialogs_seam.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QScreen>
#include "platform/base/progpath.h"
#include "platform/db/dberror.h"

#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace vlt;

// Registers DialogAnswer with Qt's meta-type system so that the data columns below can hold it
// through addColumn<DialogAnswer> and QFETCH can read it back.
Q_DECLARE_METATYPE(vlt::DialogAnswer)

namespace {

// QImage equality also compares pixel formats, so both sides are first converted to ARGB32. A
// pixmap loaded from a file and the same picture set on a label then compare equal whenever their
// pixels match.
bool SameImage(const QPixmap &a, const QPixmap &b)
{
    return a.toImage().convertToFormat(QImage::Format_ARGB32) == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// No dialog runs a real modal loop here. Either a DialogSeam or a handler given to
// forms::SetModalHandler receives each form that ShowModal shows. The seam records each request in
// Asked() and answers with what was queued; a handler acts on the form directly.
class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test. The dialog symbols come from the program folder's pictures, so
    // a missing pictures build fails here with a message rather than later as an image mismatch in
    // dialogTypes.
    void initTestCase()
    {
        // The pictures the generator staged in the program folder.
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        // img_Checked only stands for the staged picture set; if it is absent, none of the
        // pictures are there.
        QVERIFY2(forms::Pics::Has(QStringLiteral("img_Checked")), "the pictures target draws them");
    }

    // Runs before each test and before each data row. Unloading all forms makes forms::Get load a
    // fresh form with its design defaults, so no earlier row's text, answer or layout carries
    // over.
    void init()
    {
        forms::UnloadAll();
        // askDialogThroughTheSeam expects this value back as the alpha of the request.
        G().WindowAlpha = 245;
    }

    // Maps frm_Dialog::DialogType to the symbol it shows and the buttons left visible. Type 5 is
    // none of 0, 1 and 2, so the form keeps its design: the information picture with both buttons.
    void dialogTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("information") << 0 << "pic_Information" << QStringList{"btn_OK"};
        QTest::newRow("error") << 1 << "pic_Error" << QStringList{"btn_OK"};
        QTest::newRow("question") << 2 << "pic_Ask" << QStringList{"btn_OK", "btn_Cancel"};
        QTest::newRow("other type keeps the design") << 5 << "pic_Information"
                                                     << QStringList{"btn_OK", "btn_Cancel"};
    }

    void dialogTypes()
    {
        QFETCH(int, type);
        QFETCH(QString, symbol);
        QFETCH(QStringList, buttons);
        // Both positions start at -1; the Asked() count check below fails first if the handler
        // never ran, so two unset -1 values cannot pass the equal-position check by themselves.
        int okLeft = -1, cancelLeft = -1;
        QPixmap shown;
        frm_Dialog::Title = QStringLiteral("Title");
        frm_Dialog::Message = QStringLiteral("Message");
        frm_Dialog::DialogType = type;
        // The seam must exist before the handler is replaced. The init-capture's
        // SetModalHandler(nullptr) runs when the lambda is built, so it hands back the seam's
        // handler as recorder before the outer call installs the lambda.
        DialogSeam seam;
        // Looks at the shown form, then lets the seam record and answer it.
        forms::SetModalHandler([&, recorder = forms::SetModalHandler(nullptr)](forms::Form &form) {
            // Everything is read before recorder(form) answers, because an answer closes and
            // unloads the form, as answers checks.
            auto &dialog = static_cast<frm_Dialog &>(form);
            okLeft = dialog.btn_OK->x();
            cancelLeft = dialog.btn_Cancel->x();
            shown = dialog.pic_Dialog->pixmap();
            recorder(form);
        });
        // forms::Get loads the form, and ShowModal passes it to the installed handler instead of
        // waiting for a user.
        forms::Get<frm_Dialog>().ShowModal();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].buttons, buttons);
        // The shown pixmap is a separate object from the one in the picture store, so only the
        // pixel content is compared.
        QVERIFY(SameImage(shown, forms::Pics::Get(symbol)));
        // Cancel's position is read even when Cancel is hidden, so the one-button rows can check
        // that OK took its place.
        if (buttons.size() == 1)
            QCOMPARE(okLeft, cancelLeft);    // the single button stands where the second would
        else
            QVERIFY(okLeft < cancelLeft);
    }

    // For every type, 6 is the result of accepting and 2 the result of cancelling. In the last row
    // the error type hides Cancel, so the queued Cancel presses nothing and Result keeps the 2
    // that the load set.
    void answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("question, first button") << 2 << DialogAnswer::OK << 6;
        QTest::newRow("question, second button") << 2 << DialogAnswer::Cancel << 2;
        QTest::newRow("question, Enter") << 2 << DialogAnswer::Enter << 6;
        QTest::newRow("question, Esc") << 2 << DialogAnswer::Escape << 2;
        QTest::newRow("information, OK") << 0 << DialogAnswer::OK << 6;
        QTest::newRow("information, Enter") << 0 << DialogAnswer::Enter << 6;
        QTest::newRow("information, Esc") << 0 << DialogAnswer::Escape << 2;
        QTest::newRow("error, Esc") << 1 << DialogAnswer::Escape << 2;
        QTest::newRow("error, hidden cancel cannot be clicked") << 1 << DialogAnswer::Cancel << 2;
    }

    void answers()
    {
        QFETCH(int, type);
        QFETCH(DialogAnswer, answer);
        QFETCH(int, result);
        DialogSeam seam;
        seam.Queue(answer);
        // Result is preset to the other value than the one expected: for an expected 6 a Result
        // left alone fails, and for an expected 2 the reset on load is what makes the row pass.
        frm_Dialog::Result = result == 6 ? 2 : 6;   // every load starts again at 2
        frm_Dialog::Title = QStringLiteral("t");
        frm_Dialog::Message = QStringLiteral("m");
        frm_Dialog::DialogType = type;
        forms::Get<frm_Dialog>().ShowModal();
        QCOMPARE(frm_Dialog::Result, result);
        // Every answer, Escape included, leaves the form unloaded, so nothing of this form carries
        // into the next call of forms::Get.
        QVERIFY(!forms::IsLoaded<frm_Dialog>());
    }

    void askDialogThroughTheSeam_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("yes") << DialogAnswer::OK << 6;
        QTest::newRow("Enter") << DialogAnswer::Enter << 6;
        QTest::newRow("cancel") << DialogAnswer::Cancel << 2;
        QTest::newRow("Esc") << DialogAnswer::Escape << 2;
    }

    // AskDialog returns the form's Result. The request the seam recorded shows what was put on the
    // form: a question type, the title upper-cased, the message as given and the window alpha from
    // the globals.
    void askDialogThroughTheSeam()
    {
        QFETCH(DialogAnswer, answer);
        QFETCH(int, result);
        DialogSeam seam;
        seam.Queue(answer);
        // A shown widget is passed as the owner, so AskDialog is called with a live, visible owner
        // like a form of the program would be.
        QWidget owner;
        owner.show();
        QCOMPARE(AskDialog(QStringLiteral("Beenden"), QStringLiteral("Wirklich beenden?"), &owner), result);
        QCOMPARE(seam.Asked().size(), 1);
        const DialogRequest &asked = seam.Asked()[0];
        QCOMPARE(asked.form, QStringLiteral("frm_Dialog"));
        QCOMPARE(asked.dialogType, 2);
        QCOMPARE(asked.title, QStringLiteral("BEENDEN"));        // shown upper-cased
        QCOMPARE(asked.message, QStringLiteral("Wirklich beenden?"));
        QCOMPARE(asked.alpha, 245);                              // WindowAlpha
    }

    // With the fourth argument true, AskDialog returns the fifth argument, here 7, unchanged. The
    // empty Asked() list proves that no form was shown at all.
    void silentAskReturnsThePresetWithoutAsking()
    {
        DialogSeam seam;
        QCOMPARE(AskDialog(QStringLiteral("t"), QStringLiteral("m"), nullptr, true, 7), 7);
        QVERIFY(seam.Asked().isEmpty());
    }

    void wrappersChooseTheType_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("type");
        QTest::newRow("error") << true << 1;
        QTest::newRow("information") << false << 0;
    }

    // ShowErrorDialog and ShowInfoDialog differ only in the DialogType they set, 1 and 0. The same
    // title and message go through both.
    void wrappersChooseTheType()
    {
        QFETCH(bool, error);
        QFETCH(int, type);
        DialogSeam seam;
        if (error)
            ShowErrorDialog(QStringLiteral("Fehler"), QStringLiteral("<b>Keine</b> Verbindung"));
        else
            ShowInfoDialog(QStringLiteral("Fehler"), QStringLiteral("<b>Keine</b> Verbindung"));
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].dialogType, type);
        QCOMPARE(seam.Asked()[0].message, QStringLiteral("<b>Keine</b> Verbindung"));   // plain text
    }

    // The earlier report handler is taken out and then restored before any comparison, so a
    // failing check cannot leave the dialog reports installed for later tests. The two reports
    // arrive in call order, each as its own request.
    void errorSeamShowsTheDialogs()
    {
        DialogSeam seam;
        const ReportHandler previous = SetReportHandler(nullptr);
        InstallDialogReports();
        ReportError(QStringLiteral("Datenbank"), QStringLiteral("Nicht erreichbar"));
        ReportInfo(QStringLiteral("Hinweis"), QStringLiteral("Gespeichert"));
        SetReportHandler(previous);
        QCOMPARE(seam.Asked().size(), 2);
        QCOMPARE(seam.Asked()[0].dialogType, 1);
        QCOMPARE(seam.Asked()[0].title, QStringLiteral("DATENBANK"));
        QCOMPARE(seam.Asked()[1].dialogType, 0);
        QCOMPARE(seam.Asked()[1].message, QStringLiteral("Gespeichert"));
    }

    // The handler is called again for the nested dialog while it is still handling the outer one.
    // Only on the first call does it report an error, so the recursion stops at two. Each dialog
    // is then closed with OK.
    void reportDuringAQuestionGetsItsOwnWindow()
    {
        const ReportHandler previous = SetReportHandler(nullptr);
        InstallDialogReports();
        QList<forms::Form *> shown;
        QStringList messages;
        forms::SetModalHandler([&](forms::Form &form) {
            shown << &form;
            messages << static_cast<frm_Dialog &>(form).lbl_Message->text();
            if (shown.size() == 1)
                ReportError(QStringLiteral("Fehler"), QStringLiteral("inner"));
            static_cast<frm_Dialog &>(form).btn_OK->PerformClick();
        });
        // The outer answer is read after the inner report was shown and closed; 6 shows that the
        // inner dialog did not turn it into a cancel.
        const int answer = AskDialog(QStringLiteral("Frage"), QStringLiteral("outer"));
        forms::SetModalHandler(nullptr);
        SetReportHandler(previous);
        QCOMPARE(answer, 6);
        QCOMPARE(messages, (QStringList{QStringLiteral("outer"), QStringLiteral("inner")}));
        // Two different form objects prove that the inner report was not shown by reusing the
        // frm_Dialog that was still on screen. The messages comparison runs first, so both indices
        // exist by the time this line is reached.
        QVERIFY(shown[0] != shown[1]);
    }

    // OK and Enter take the typed text as the search string, and Cancel clears it. The
    // searchString column is the value expected afterwards, not the text typed.
    void search_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("searchString");
        QTest::newRow("OK") << DialogAnswer::OK << "Meier" << 6 << "Meier";
        QTest::newRow("Enter") << DialogAnswer::Enter << "Saal 2" << 6 << "Saal 2";
        QTest::newRow("cancel empties") << DialogAnswer::Cancel << "Meier" << 2 << "";
        // Esc touches neither: the earlier search text stays.
        QTest::newRow("Esc keeps the earlier text") << DialogAnswer::Escape << "Meier" << 2 << "earlier";
    }

    void search()
    {
        QFETCH(DialogAnswer, answer);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QString, searchString);
        // A non-empty earlier text is what lets the Esc row show that Escape leaves SearchString
        // alone.
        frm_Search::SearchString = QStringLiteral("earlier");
        frm_Search::Result = 6;
        frm_Search::Title = QStringLiteral("Suche Kunden");
        frm_Search::Message = QStringLiteral("Suchtext eingeben:");
        DialogSeam seam;
        // The queued answer carries the text that is to stand in the search box when the answer is
        // given; the OK and Enter rows expect that text back as SearchString.
        seam.Queue(answer, typed);
        forms::Get<frm_Search>().ShowModal();
        QCOMPARE(frm_Search::Result, result);
        QCOMPARE(frm_Search::SearchString, searchString);
        // The title is upper-cased in the request, as it is for frm_Dialog.
        QCOMPARE(seam.Asked()[0].title, QStringLiteral("SUCHE KUNDEN"));
        QCOMPARE(seam.Asked()[0].buttons, (QStringList{"btn_OK", "btn_Cancel"}));
    }

    // The about box has only OK. Enter changes nothing, so the form stays loaded and Result keeps
    // the 2 that its load set, overriding the 6 preset in about.
    void about_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("closedByAnswer");
        QTest::newRow("OK") << DialogAnswer::OK << 6 << true;
        QTest::newRow("Esc") << DialogAnswer::Escape << 2 << true;
        QTest::newRow("Enter does nothing") << DialogAnswer::Enter << 2 << false;
    }

    void about()
    {
        QFETCH(DialogAnswer, answer);
        QFETCH(int, result);
        QFETCH(bool, closedByAnswer);
        frm_About::Result = 6;
        bool closed = false;
        DialogSeam seam;
        // The answer is queued only once the about box is being shown. After recorder(form)
        // answers, closed records whether that answer unloaded the form.
        forms::SetModalHandler([&, recorder = forms::SetModalHandler(nullptr)](forms::Form &form) {
            seam.Queue(answer);
            recorder(form);
            closed = !form.IsLoaded();
        });
        ShowAboutBox(QStringLiteral("Info"), QStringLiteral("Vorlanta"));
        QCOMPARE(frm_About::Result, result);
        QCOMPARE(closed, closedByAnswer);
        QCOMPARE(seam.Asked()[0].buttons, QStringList{"btn_OK"});
    }

    // Enter and Esc as the user presses them: each dialog shown, active,
    // the keys sent to the widget that has the keyboard focus (for the
    // search, after typing there). Enter is OK; the about box does nothing
    // of its own on Enter, so its focused OK takes it as a press. Esc
    // cancels, leaving the search's earlier text. The
    // error rows include the one the search index's full disk is told in.
    void keysAsPressed_data()
    {
        // type is used only for frm_Dialog rows and is -1 elsewhere, and searchString is compared
        // only for search rows.
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("type");   // frm_Dialog's DialogType
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("searchString");
        const QString dialog = QStringLiteral("frm_Dialog");
        QTest::newRow("information, Enter") << dialog << 0 << int(Qt::Key_Return) << true << 6 << "";
        QTest::newRow("information, Esc") << dialog << 0 << int(Qt::Key_Escape) << true << 2 << "";
        QTest::newRow("error, Enter") << dialog << 1 << int(Qt::Key_Return) << true << 6 << "";
        QTest::newRow("error, Enter of the keypad") << dialog << 1 << int(Qt::Key_Enter) << true << 6 << "";
        QTest::newRow("error, Esc") << dialog << 1 << int(Qt::Key_Escape) << true << 2 << "";
        QTest::newRow("question, Enter") << dialog << 2 << int(Qt::Key_Return) << true << 6 << "";
        QTest::newRow("question, Esc") << dialog << 2 << int(Qt::Key_Escape) << true << 2 << "";
        QTest::newRow("search, Enter") << "frm_Search" << -1 << int(Qt::Key_Return) << true << 6 << "Meier";
        QTest::newRow("search, Esc") << "frm_Search" << -1 << int(Qt::Key_Escape) << true << 2 << "earlier";
        QTest::newRow("about, Enter") << "frm_About" << -1 << int(Qt::Key_Return) << true << 6 << "";
        QTest::newRow("about, Esc") << "frm_About" << -1 << int(Qt::Key_Escape) << true << 2 << "";
    }
    void keysAsPressed()
    {
        QFETCH(QString, form);
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(bool, closed);
        QFETCH(int, result);
        QFETCH(QString, searchString);
        // Every load sets Result to 2 again.
        frm_Dialog::Result = frm_Search::Result = frm_About::Result = 6;
        frm_Search::SearchString = QStringLiteral("earlier");
        bool shown = false;
        bool gone = false;
        // Unlike the seam, this handler sends real key events to the focused widget. A failed
        // QCOMPARE or QVERIFY inside the lambda returns only from the lambda, and the failure is
        // recorded for the test.
        forms::SetModalHandler([&](forms::Form &dialog) {
            shown = true;
            QCOMPARE(dialog.objectName(), form);
            // Activation comes asynchronously from the window system, so QTRY_COMPARE keeps
            // processing events and retrying until the dialog is active or the timeout passes.
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            QWidget *focus = QApplication::focusWidget();
            // The focus must lie inside the dialog, or the keys below would go to some other
            // window.
            QVERIFY(focus && dialog.isAncestorOf(focus));
            if (form == QLatin1String("frm_Search"))
                QTest::keyClicks(focus, QStringLiteral("Meier"));
            QTest::keyClick(focus, Qt::Key(key));
            gone = !dialog.IsLoaded();
        });
        // The guard clears the handler however the test function returns, including an early
        // return from a failed check.
        const auto restore = qScopeGuard([] { forms::SetModalHandler(nullptr); });
        if (form == QLatin1String("frm_Dialog")) {
            frm_Dialog::Title = QStringLiteral("Suchindex: Datenträger voll");
            frm_Dialog::Message = QStringLiteral("Kein Platz");
            frm_Dialog::DialogType = type;
            forms::Get<frm_Dialog>().ShowModal();
        } else if (form == QLatin1String("frm_Search")) {
            frm_Search::Title = QStringLiteral("Suche");
            frm_Search::Message = QStringLiteral("Suchtext:");
            forms::Get<frm_Search>().ShowModal();
        } else {
            ShowAboutBox(QStringLiteral("Info"), QStringLiteral("Vorlanta"));
        }
        QVERIFY(shown);
        QCOMPARE(gone, closed);
        // Each form has its own static Result, so the one belonging to the form this row showed is
        // picked.
        const int answered = form == QLatin1String("frm_Dialog")   ? frm_Dialog::Result
                             : form == QLatin1String("frm_Search") ? frm_Search::Result
                                                                   : frm_About::Result;
        QCOMPARE(answered, result);
        if (form == QLatin1String("frm_Search"))
            QCOMPARE(frm_Search::SearchString, searchString);
    }

    // The question and the search with the focus moved to their second
    // button: Enter is still OK, the form's own key; Space and a click press
    // the focused button.
    void enterIsOKWhereverTheFocus_data()
    {
        // Rows are built for both forms with addRow's printf-style names. Space and a click act on
        // the focused Cancel and give 2, while Return and the keypad Enter still give 6.
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("key");   // 0: a click on the focused button
        QTest::addColumn<int>("result");
        for (const char *form : {"frm_Dialog", "frm_Search"}) {
            QTest::addRow("%s, Return", form) << form << int(Qt::Key_Return) << 6;
            QTest::addRow("%s, Enter of the keypad", form) << form << int(Qt::Key_Enter) << 6;
            QTest::addRow("%s, Space", form) << form << int(Qt::Key_Space) << 2;
            QTest::addRow("%s, click", form) << form << 0 << 2;
        }
    }
    void enterIsOKWhereverTheFocus()
    {
        QFETCH(QString, form);
        QFETCH(int, key);
        QFETCH(int, result);
        frm_Dialog::Result = frm_Search::Result = 0;
        bool gone = false;
        forms::SetModalHandler([&](forms::Form &dialog) {
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            // Both forms name their cancel button btn_Cancel. It has to be visible, since the
            // error type hides it; type 2 is set below so that it shows.
            auto *cancel = dialog.findChild<forms::PushButton *>(QStringLiteral("btn_Cancel"));
            QVERIFY(cancel && cancel->isVisible());
            // The focus is moved as a Tab press would move it. The following comparison makes sure
            // the move took effect before any key is sent.
            cancel->setFocus(Qt::TabFocusReason);
            QCOMPARE(QApplication::focusWidget(), cancel);
            if (key == 0)
                QTest::mouseClick(cancel, Qt::LeftButton);
            else
                QTest::keyClick(cancel, Qt::Key(key));
            // Every input in these rows, including Space and the click, is expected to close the
            // dialog.
            gone = !dialog.IsLoaded();
        });
        const auto restore = qScopeGuard([] { forms::SetModalHandler(nullptr); });
        if (form == QLatin1String("frm_Dialog")) {
            frm_Dialog::Title = QStringLiteral("Frage");
            frm_Dialog::Message = QStringLiteral("Wirklich löschen?");
            frm_Dialog::DialogType = 2;
            forms::Get<frm_Dialog>().ShowModal();
        } else {
            frm_Search::Title = QStringLiteral("Suche");
            frm_Search::Message = QStringLiteral("Suchtext:");
            forms::Get<frm_Search>().ShowModal();
        }
        QVERIFY(gone);
        QCOMPARE(form == QLatin1String("frm_Dialog") ? frm_Dialog::Result : frm_Search::Result, result);
    }

    void dialogGrowsWithItsMessage()
    {
        // The handler is called twice. The ternary stores the first height in shortHeight and,
        // once that is non-zero, the second in longHeight. The long message is 12 times 40 x's
        // plus " word", 540 characters, which wraps onto many lines.
        int shortHeight = 0, longHeight = 0;
        forms::SetModalHandler([&](forms::Form &form) {
            (shortHeight ? longHeight : shortHeight) = form.height();
            auto &dialog = static_cast<frm_Dialog &>(form);
            // The layout keeps OK below the last line of the message and inside the form, whatever
            // the message's height.
            QVERIFY(dialog.btn_OK->geometry().top() > dialog.lbl_Message->geometry().bottom());
            QVERIFY(dialog.btn_OK->geometry().bottom() < form.height());
        });
        ShowInfoDialog(QStringLiteral("t"), QStringLiteral("short"));
        ShowInfoDialog(QStringLiteral("t"), QString(40, QLatin1Char('x')).append(QStringLiteral(" word")).repeated(12));
        forms::SetModalHandler(nullptr);
        QVERIFY(longHeight > shortHeight);
    }

    // The rows cover unbreakable runs, many short words, a long path and a many-line text with
    // non-ASCII characters. Each one stresses wrapping and cutting in a different way.
    void longMessagesFitTheScreen_data()
    {
        QTest::addColumn<QString>("message");
        QTest::newRow("100,000 characters without a blank") << QString(100000, QLatin1Char('x'));
        QTest::newRow("100,000 characters in words") << QStringLiteral("abcdefghi ").repeated(10000);
        QTest::newRow("5,000 words") << QStringLiteral("Wort ").repeated(5000);
        QTest::newRow("a long path") << QStringLiteral("/home/anna/Dokumente/Vorlanta/Sicherungen/") + QString(80, QLatin1Char('s'));
        QTest::newRow("a list of 20 lines")
            << QStringLiteral("Die Daten wurden wiederhergestellt.\n\n")
                   + QStringLiteral("Zeile 123, Tabelle tbl_Clients, Spalte Comments: wiederhergestellt als "
                                    "\"Ã…Â« mit einem längeren Kommentar\", in UTF-8 \"Å« mit einem längeren Kommentar\"\n")
                         .repeated(20);
    }

    void longMessagesFitTheScreen()
    {
        // However long a message, the dialog stays far smaller than a screen
        // and its text within the dialog's width.
        QFETCH(QString, message);
        int height = 0;
        QString shown;
        forms::SetModalHandler([&](forms::Form &form) {
            auto &dialog = static_cast<frm_Dialog &>(form);
            height = form.height();
            shown = dialog.lbl_Message->text();
            // The label must end inside the form.
            QVERIFY(dialog.lbl_Message->geometry().right() < form.width());
            // The wrapped text is measured at the label's width in a rectangle 100000 high, so its
            // height never limits it. A width beyond the label's would mean a run was left without
            // a place to break.
            const QRect wrapped = QFontMetrics(dialog.lbl_Message->font())
                                      .boundingRect(QRect(0, 0, dialog.lbl_Message->width(), 100000),
                                                    Qt::TextWordWrap, shown);
            QVERIFY2(wrapped.width() <= dialog.lbl_Message->width(), qPrintable(QString::number(wrapped.width())));
        });
        ShowInfoDialog(QStringLiteral("t"), message);
        forms::SetModalHandler(nullptr);
        // Even the 100,000-character rows must give a dialog between 1 and 599 pixels high.
        QVERIFY2(height > 0 && height < 600, qPrintable(QString::number(height)));
        QString read = shown;
        // Zero-width spaces (U+200B) are removed before comparing, so break points added to the
        // shown text do not count as changes.
        read.remove(QChar(0x200B));
        // Nothing but the end is cut, and that with "…".
        if (message.size() > kDialogMaxChars) {
            QCOMPARE(read.size(), kDialogMaxChars);
            QVERIFY(read.endsWith(QChar(0x2026)));
            QVERIFY(message.startsWith(read.chopped(1)));
        } else {
            QCOMPARE(read, message);
        }
    }

    // A message taller than the dialog may grow scrolls in a bounded area:
    // the whole of it, from its first line; a short one stands as before.
    void tallMessageScrolls_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("three lines") << 3 << false;
        QTest::newRow("sixty lines") << 60 << true;
        QTest::newRow("three lines after sixty") << 3 << false;
    }

    // For N lines the message is "Zeile 1\n…Zeile N", with the trailing newline chopped so the
    // text shown can be compared with it exactly.
    void tallMessageScrolls()
    {
        QFETCH(int, lines);
        QFETCH(bool, scrolls);
        QString message;
        for (int i = 1; i <= lines; ++i)
            message += QStringLiteral("Zeile %1\n").arg(i);
        message.chop(1);
        bool shownInScroll = false;
        int scrollTop = -1;
        int labelHeight = 0;
        int dialogHeight = 0;
        int okTop = 0;
        QString shown;
        forms::SetModalHandler([&](forms::Form &form) {
            auto &dialog = static_cast<frm_Dialog &>(form);
            const auto *area = dialog.findChild<QScrollArea *>(QStringLiteral("scr_Message"));
            // A scrolling message needs all three: the area named scr_Message exists, it is
            // visible relative to the dialog, and it holds the message label itself. isVisibleTo
            // judges this within the dialog alone.
            shownInScroll = area && area->isVisibleTo(&dialog) && area->widget() == dialog.lbl_Message;
            // -1 marks the case where no scroll area exists.
            scrollTop = area ? area->verticalScrollBar()->value() : -1;
            labelHeight = dialog.lbl_Message->height();
            dialogHeight = form.height();
            okTop = dialog.btn_OK->y();
            shown = dialog.lbl_Message->text();
        });
        ShowInfoDialog(QStringLiteral("t"), message);
        forms::SetModalHandler(nullptr);
        QCOMPARE(shownInScroll, scrolls);
        QCOMPARE(shown, message);
        QVERIFY2(dialogHeight < 600, qPrintable(QString::number(dialogHeight)));
        QVERIFY(okTop + 28 < dialogHeight);
        if (scrolls) {
            // A scrolled message starts at its first line, and its label is taller than the
            // bounded area allows, which is why it scrolls.
            QCOMPARE(scrollTop, 0);
            QVERIFY(labelHeight > kDialogMaxMessageHeight);
        }
    }

    // Texts 1263 and 1264 are set with "@1", which is filled with the limit, 200 characters or 20
    // words. The 5,000-word row is 25,000 characters, so the length limit is reported even though
    // the word limit is also broken. The 30-word row is only 60 characters, so it fails on words.
    void aSearchTooBigSaysWhy_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");   // "" when it may be searched for
        SetText(1263, QStringLiteral("too long, at most @1"));
        SetText(1264, QStringLiteral("too many words, at most @1"));
        QTest::newRow("normal") << "Meier Zürich" << "";
        QTest::newRow("100,000 characters") << QString(100000, QLatin1Char('a')) << "too long, at most 200";
        QTest::newRow("5,000 words") << QStringLiteral("Wort ").repeated(5000) << "too long, at most 200";
        QTest::newRow("30 short words") << QStringLiteral("a ").repeated(30) << "too many words, at most 20";
    }

    void aSearchTooBigSaysWhy()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        SetText(1265, QStringLiteral("Search not possible"));
        DialogSeam seam;
        // AcceptSearchText returns true for an acceptable text and shows nothing. Otherwise it
        // shows one dialog, titled with text 1265 upper-cased, whose message gives the reason.
        QCOMPARE(AcceptSearchText(text), message.isEmpty());
        QCOMPARE(seam.Asked().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) {
            QCOMPARE(seam.Asked().first().title, QStringLiteral("SEARCH NOT POSSIBLE"));
            QCOMPARE(seam.Asked().first().message, message);
        }
    }

    // A database's own description is shown under the language's text, in
    // the error dialog and through the error seam alike.
    void databaseErrorInTheUsersLanguage()
    {
        // The German language file supplies the texts; BuildTextTable must run after it so that
        // GetText returns them.
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/Deutsch.language"));
        BuildTextTable();
        // The database's own message is passed on unchanged by description(), which is what the
        // dialog is expected to embed.
        const db::DbError error(2067, QStringLiteral("UNIQUE constraint failed: tbl_Groups.GroupName"));
        // The expected message is text 1159, then a blank line, then text 1166 with the database's
        // description filled in.
        const QString shown = GetText(1159) + QStringLiteral("\n\n") + GetText(1166, error.description());
        InstallDialogReports();
        for (int path = 0; path < 2; ++path) {
            // Each pass gets a fresh seam constructed with an OK answer, so the two paths are
            // counted apart.
            DialogSeam seam(DialogAnswer::OK);
            if (path == 0)
                ShowErrorDialog(GetText(30), error.description());
            else
                ReportError(GetText(30), error.description());
            QCOMPARE(seam.Asked().size(), 1);
            // frm_Dialog::Title keeps the title as it was given; only the request is upper-cased.
            QCOMPARE(frm_Dialog::Title, QStringLiteral("Fehler"));
            QCOMPARE(frm_Dialog::Message, shown);
        }
        // Removes the dialog reports installed above, so later tests are not handed dialogs by
        // ReportError.
        SetReportHandler(nullptr);
    }

    // A saved file no application opened: the question says where it is.
    void savedFileOffersItsFolder()
    {
        LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/English.language"));
        BuildTextTable();
        InstallDialogReports();
        // Cancel is answered, so the question is shown and closed without the file's folder being
        // acted on.
        DialogSeam seam(DialogAnswer::Cancel);
        OfferSavedFile(QStringLiteral("Word not available"), QStringLiteral("/home/anna/Documents/Vorlanta/Reservation 2026-12-24 Muster Hans.docx"));
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked().first().dialogType, 2);
        QCOMPARE(frm_Dialog::Title, QStringLiteral("Word not available"));
        QVERIFY(frm_Dialog::Message.contains(QStringLiteral("/home/anna/Documents/Vorlanta/Reservation 2026-12-24 Muster Hans.docx")));
        // Both handlers are cleared so the next test starts without them.
        SetReportHandler(nullptr);
        SetSavedFileHandler(nullptr);
    }

    // The question about a saved file comes with the arrow, though the file
    // was made under the hourglass; the hourglass doesn't come back after it.
    void savedFileQuestionWithoutHourglass()
    {
        InstallDialogReports();
        int asked = 0;
        // The flag starts true, so a handler that never ran cannot make the check below pass;
        // asked == 1 checks that as well.
        bool hourglassAtQuestion = true;
        const forms::ModalHandler previous = forms::SetModalHandler([&](forms::Form &form) {
            ++asked;
            // Either a busy cursor still counted as active or any application override cursor
            // counts as the hourglass at the moment of the question.
            hourglassAtQuestion = forms::BusyCursor::Active() || QGuiApplication::overrideCursor();
            // Cancel is pressed only if the form has one, so the handler never clicks through a
            // null pointer.
            if (auto *cancel = form.findChild<forms::PushButton *>(QStringLiteral("btn_Cancel")))
                cancel->PerformClick();
        });
        {
            // The scoped busy cursor stands for the work that made the file; the next line
            // confirms that it did set an override cursor before OfferSavedFile is called.
            const forms::BusyCursor busy;
            QVERIFY(QGuiApplication::overrideCursor());
            OfferSavedFile(QStringLiteral("No application for e-mails"), QStringLiteral("/home/anna/Documents/Vorlanta/E-Mail.eml"));
        }
        forms::SetModalHandler(previous);
        SetReportHandler(nullptr);
        SetSavedFileHandler(nullptr);
        QCOMPARE(asked, 1);
        QVERIFY(!hourglassAtQuestion);
        // Once the busy cursor's scope has ended, no override cursor is left.
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void screenshots()
    {
        // Screenshots need a real X display, so any other platform, offscreen included, skips the
        // test with the command that runs it under Xvfb.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: bash scripts/xvfb-program.sh core_ui_test_dialogs screenshots");
        QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR));
        demo::Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        QString file;
        // Each shown form waits until it is exposed, then 200 ms more for painting. Its frame plus
        // 12 pixels on each side is saved under the current value of file, and the form is
        // unloaded instead of answered.
        forms::SetModalHandler([&](forms::Form &form) {
            QVERIFY(QTest::qWaitForWindowExposed(&form));
            QTest::qWait(200);
            const QRect area = form.frameGeometry().adjusted(-12, -12, 12, 12);
            QVERIFY(demo::SaveScreen(area, QStringLiteral(VLT_ARTIFACTS_DIR "/") + file));
            form.Unload();
        });
        // file is read by reference when the form is shown, so it must be set before each call
        // that shows a dialog.
        file = QStringLiteral("dialog_information.png");
        ShowInfoDialog(QStringLiteral("Reservation gespeichert"),
                       QStringLiteral("Die Reservation wurde gespeichert und die Liste aktualisiert."));
        file = QStringLiteral("dialog_error.png");
        ShowErrorDialog(QStringLiteral("Fehler"),
                        QStringLiteral("Die Datenbank konnte nicht geöffnet werden. Bitte prüfen Sie den Pfad in den Einstellungen."));
        file = QStringLiteral("dialog_question.png");
        AskDialog(QStringLiteral("Programm beenden"), QStringLiteral("Möchten Sie Vorlanta wirklich beenden?"));
        file = QStringLiteral("dialog_search.png");
        frm_Search::Title = QStringLiteral("Suche Kunden");
        frm_Search::Message = QStringLiteral("Geben Sie einen Namen, einen Ort oder eine Nummer ein:");
        // The search box gets a sample text before the form is shown.
        forms::Get<frm_Search>().tbx_Search->SetText(QStringLiteral("Meier Zürich"));
        forms::Get<frm_Search>().ShowModal();

        // A database error and a saved file no application opened, in both languages.
        InstallDialogReports();
        // Both languages run the same sequence; BuildTextTable after each load makes GetText
        // switch to that language.
        for (const char *language : {"Deutsch", "English"}) {
            LoadLanguageLines(QStringLiteral(VLT_SOURCE_DIR "/language/") + QLatin1String(language)
                              + QStringLiteral(".language"));
            BuildTextTable();
            const db::DbError error(2067, QStringLiteral("UNIQUE constraint failed: tbl_Groups.GroupName"));
            file = QStringLiteral("dialog_database_error_%1.png").arg(QLatin1String(language));
            ReportError(GetText(30), error.description());
            file = QStringLiteral("dialog_saved_file_%1.png").arg(QLatin1String(language));
            OfferSavedFile(GetText(31), QStringLiteral("/home/anna/Documents/Vorlanta/%1 2026-12-24 Muster Hans.docx")
                                            .arg(GetText(1154)));
            // Long input: a search too big to run, and one that found nothing
            // echoed shortened.
            file = QStringLiteral("dialog_search_too_long_%1.png").arg(QLatin1String(language));
            // 5,000 times "Meier " is 30,000 characters, over the length limit.
            AcceptSearchText(QStringLiteral("Meier ").repeated(5000));
            file = QStringLiteral("dialog_search_too_many_words_%1.png").arg(QLatin1String(language));
            // 23 one-letter words make 45 characters, within the length limit but over 20 words.
            AcceptSearchText(QStringLiteral("a b c d e f g h i j k l m n o p q r s t u v w"));
            file = QStringLiteral("dialog_nothing_found_long_%1.png").arg(QLatin1String(language));
            ShowInfoDialog(GetText(70), GetText(71, EchoText(QString(100000, QLatin1Char('x')))));
            // Another workstation changed the record: the save's question and
            // the list delete's notice.
            file = QStringLiteral("dialog_conflict_question_%1.png").arg(QLatin1String(language));
            AskDialog(GetText(1200), GetText(1201));
            file = QStringLiteral("dialog_conflict_delete_%1.png").arg(QLatin1String(language));
            ShowInfoDialog(GetText(1200), GetText(1260));
        }
        // The handlers installed for the screenshots are all cleared, so none of them is left for
        // a later test.
        SetReportHandler(nullptr);
        SetSavedFileHandler(nullptr);
        forms::SetModalHandler(nullptr);
    }
};

// QTEST_MAIN builds the application object and runs every private slot in order. The .moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(DialogsTest)
#include "test_dialogs.moc"
