// The series question: every way a showing can end and the answer it gives
// (the three buttons, Esc, the window closed, no answer at all), the texts it
// shows and the look of its answer buttons, and two questions in a row.

#include "pickerfixture.h"

#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dialogserie.h"

using namespace vlt;

namespace {

// Asks the question; answer acts on the shown form.
int Ask(const QString &title, const QString &message, const std::function<void(frm_DialogSerie &)> &answer)
{
    // The question reads its title and message from these statics, so they are set before the form
    // is fetched and shown. The answer is read back from Result once the modal showing has ended.
    frm_DialogSerie::Title = title;
    frm_DialogSerie::Message = message;
    // ShowModal calls answer with the shown form, and the answer decides how this showing ends.
    // Ask returns only after that.
    pickers::ShowModal(forms::Get<frm_DialogSerie>(), answer);
    return frm_DialogSerie::Result;
}

} // namespace

// Each test here shows the question through Ask and checks what Result holds once the showing is
// over.
class DialogSerieTest : public QObject
{
    Q_OBJECT

private slots:
    // The picker texts are set once, before the first test.
    void initTestCase() { pickers::SetPickerTexts(); }
    // Every test starts and ends with no form loaded, so each question is a fresh load of the
    // form.
    void init() { forms::UnloadAll(); }
    void cleanup() { forms::UnloadAll(); }

    // Each way of ending maps to one answer: 1 for the whole series, 2 for this occurrence, and 0
    // for every way that gives no choice, including an unload from code.
    void outcomes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("result");
        QTest::newRow("whole series") << "btn_SelectSerie" << 1;
        QTest::newRow("this occurrence") << "btn_SelectElement" << 2;
        QTest::newRow("cancel") << "btn_Cancel" << 0;
        QTest::newRow("Esc") << "Esc" << 0;
        QTest::newRow("window closed") << "close" << 0;
        QTest::newRow("unloaded without an answer") << "unload" << 0;
    }

    void outcomes()
    {
        QFETCH(QString, action);
        QFETCH(int, result);
        // whileShown starts at -1, so the check after the showing fails if the callback never ran.
        int whileShown = -1;
        const int answer = Ask(QStringLiteral("Serientermin löschen"), QStringLiteral("Was soll gelöscht werden?"),
                               [&](frm_DialogSerie &dialog) {
                                   // Until an answer, the load's value.
                                   whileShown = frm_DialogSerie::Result;
                                   // Any action other than the three special words is taken as the
                                   // objectName of a button and clicked.
                                   if (action == QLatin1String("Esc"))
                                       QTest::keyClick(&dialog, Qt::Key_Escape);
                                   else if (action == QLatin1String("close"))
                                       dialog.close();
                                   else if (action == QLatin1String("unload"))
                                       dialog.Unload();
                                   else
                                       dialog.findChild<forms::PushButton *>(action)->PerformClick();
                               });
        // While shown, Result already holds 2, the same value as the "this occurrence" answer. A
        // read before the showing ends cannot tell that choice from no answer yet.
        QCOMPARE(whileShown, 2);
        QCOMPARE(answer, result);
        // Every way of ending leaves the form unloaded, not just hidden.
        QVERIFY(!forms::IsLoaded<frm_DialogSerie>());
    }

    // Keys reach the button that has the focus, as the keyboard sends them:
    // on the question as it opens (Cancel) and after Tab to each answer.
    // Return and the keypad's Enter press no button here, as the form keeps
    // them; Space presses the focused one.
    void keysOtherThanEscAnswerNothing_data()
    {
        // A result of -1 means the key pressed nothing and the form stayed loaded. A result of 0
        // or 1 is the answer of the button that was pressed.
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("result");
        // Four keys on each of three buttons make twelve rows that must answer nothing. The two
        // Space rows below must press the focused button.
        for (const char *focus : {"btn_Cancel", "btn_SelectSerie", "btn_SelectElement"}) {
            QTest::addRow("Enter on %s", focus) << int(Qt::Key_Return) << focus << -1;
            QTest::addRow("keypad Enter on %s", focus) << int(Qt::Key_Enter) << focus << -1;
            QTest::addRow("1 on %s", focus) << int(Qt::Key_1) << focus << -1;
            QTest::addRow("2 on %s", focus) << int(Qt::Key_2) << focus << -1;
        }
        QTest::newRow("Space on btn_SelectSerie") << int(Qt::Key_Space) << "btn_SelectSerie" << 1;
        QTest::newRow("Space on btn_Cancel") << int(Qt::Key_Space) << "btn_Cancel" << 0;
    }

    void keysOtherThanEscAnswerNothing()
    {
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(int, result);
        // When the key leaves the form loaded, the callback unloads it itself so that ShowModal
        // can return.
        bool stillShown = false;
        QString focused;
        const int answer = Ask(QStringLiteral("T"), QStringLiteral("M"), [&](frm_DialogSerie &dialog) {
            // The focus is read before the test moves it, so this checks the question as it opens.
            focused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
            auto *button = dialog.findChild<forms::PushButton *>(focus);
            // TabFocusReason gives the same focus change as reaching the button with Tab.
            button->setFocus(Qt::TabFocusReason);
            QTest::keyClick(button, Qt::Key(key));
            stillShown = forms::IsLoaded<frm_DialogSerie>();
            if (stillShown)
                dialog.Unload();
        });
        QCOMPARE(focused, QStringLiteral("btn_Cancel"));
        // The form still stands exactly in the rows whose result is -1.
        QCOMPARE(stillShown, result < 0);
        // After a forced unload the answer is not the key's doing, so it is compared only when a
        // button was pressed.
        if (result >= 0)
            QCOMPARE(answer, result);
    }

    void textsAndLook()
    {
        const QString message = QStringLiteral("Diese Reservation gehört zu einer Serie.\nGanze Serie oder nur diesen Termin?");
        Ask(QStringLiteral("Serientermin bearbeiten"), message, [&](frm_DialogSerie &dialog) {
            // The title is shown in upper case. The message is shown as given, line break
            // included.
            QCOMPARE(dialog.lbl_Title->text(), QStringLiteral("SERIENTERMIN BEARBEITEN"));
            QCOMPARE(dialog.lbl_Message->text(), message);
            QCOMPARE(dialog.btn_SelectSerie->Caption(), QStringLiteral("Ganze Serie"));
            QCOMPARE(dialog.btn_SelectElement->Caption(), QStringLiteral("Nur dieser Termin"));
            // Only the two answer buttons are checked for this look. Cancel is not checked here.
            for (const forms::PushButton *button : {dialog.btn_SelectSerie, dialog.btn_SelectElement}) {
                QCOMPARE(button->MarginText(), QStringLiteral("6;6;6;12"));
                QCOMPARE(button->CaptionFontHover().pixelSize(), 19);
                QCOMPARE(button->ForeColor(), 0x00292A33u);
                QCOMPARE(button->ForeColorHover(), 0x00EBEFF7u);
                QCOMPARE(button->ForeColorDown(), 0x00292A33u);
            }
            // The answers stand below the whole message, inside the form.
            QVERIFY(dialog.btn_SelectSerie->y() > dialog.lbl_Message->geometry().bottom());
            QVERIFY(dialog.btn_Cancel->geometry().bottom() < dialog.height());
            QCOMPARE(dialog.MyBorder->geometry(), dialog.rect());
            // Clicking Cancel ends the showing so that Ask can return.
            dialog.btn_Cancel->PerformClick();
        });
    }

    void secondQuestionShowsItsOwnTextsAndAnswer()
    {
        QCOMPARE(Ask(QStringLiteral("erste"), QStringLiteral("eins"),
                     [](frm_DialogSerie &dialog) { dialog.btn_SelectSerie->PerformClick(); }),
                 1);
        QString shownTitle, shownMessage;
        // The second question brings new texts and ends by closing the window. Its 0 shows that
        // the first answer, 1, does not stay in Result.
        const int second = Ask(QStringLiteral("zweite"), QStringLiteral("zwei"), [&](frm_DialogSerie &dialog) {
            shownTitle = dialog.lbl_Title->text();
            shownMessage = dialog.lbl_Message->text();
            dialog.close();
        });
        QCOMPARE(shownTitle, QStringLiteral("ZWEITE"));
        QCOMPARE(shownMessage, QStringLiteral("zwei"));
        QCOMPARE(second, 0);
    }
};

// QTEST_MAIN builds the application and runs every private slot as a test.
QTEST_MAIN(DialogSerieTest)
#include "test_dialogserie.moc"
