// The text box: maximum length over one and several lines, the program's text
// kept whole, the focus events that ignore window switches and popups, select
// on focus and the password mask.

#include "platform/forms/textbox.h"

#include "platform/base/seamfixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

using namespace vlt::forms;

// Qt Test runs each slot as a test; a slot with a `_data` twin runs once per row of that table,
// and each QFETCH reads that row's column of the same name.
class TextBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void maxLengthLimitsTyping_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line, fits") << false << 5 << "abc" << "abc";
        QTest::newRow("one line, cut") << false << 3 << "abcdef" << "abc";
        // A maximum length of 0 means no limit, so every typed character is kept.
        QTest::newRow("one line, no limit") << false << 0 << "abcdef" << "abcdef";
        QTest::newRow("lines, cut") << true << 4 << "abcdef" << "abcd";
        // A line break is stored as CR LF and counts twice: "ab" CR LF "c" is 5.
        QTest::newRow("lines, break counts two") << true << 5 << "ab\ncdef" << "ab\r\nc";
        // With a limit of 3, "ab" plus a break would weigh 4, so Return is refused; "c" then fills
        // the third place and "d" is refused.
        QTest::newRow("lines, break does not fit") << true << 3 << "ab\ncd" << "abc";
    }

    void maxLengthLimitsTyping()
    {
        QFETCH(bool, multiLine);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        TextBox box(nullptr, multiLine);
        box.SetMaxLength(maxLength);
        box.show();
        // A newline in the row is sent as Return; any other character is sent through its Latin-1
        // code, which is enough because the rows hold only ASCII.
        for (const QChar c : typed) {
            if (c == u'\n')
                QTest::keyClick(box.Editor(), Qt::Key_Return);
            else
                QTest::keyClick(box.Editor(), c.toLatin1());
        }
        // Text() gives line breaks back as CR LF, which is why the expected texts spell them that
        // way.
        QCOMPARE(box.Text(), text);
    }

    // A paste after "ab" cut to what fits: a line break weighs two, and a cut
    // never splits a surrogate pair or a letter from its combining mark.
    void maxLengthCutsAPasteToWhatFits_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        // "ab" leaves room for 4 of the 10 pasted digits under a limit of 6, so "1234" is kept.
        QTest::newRow("one line") << false << 6 << "1234567890" << "ab1234";
        QTest::newRow("several lines") << true << 6 << "1234567890" << "ab1234";
        // "ab" plus "1" weighs 3, the break brings it to 5 and "2" to 6; the next break would make
        // 8, so the paste stops there.
        QTest::newRow("line breaks weigh two") << true << 6 << "1\n2\n3" << "ab1\r\n2";
        // The emoji is two UTF-16 units, and only one place is left under the limit of 3, so
        // nothing of it is pasted.
        QTest::newRow("emoji, one line") << false << 3 << QStringLiteral(u"\U0001F600") << "ab";
        // "abx" weighs 3 and the first emoji brings it to exactly 5; the second emoji would need 2
        // more.
        QTest::newRow("emoji, several lines") << true << 5 << QStringLiteral(u"x\U0001F600\U0001F600")
                                              << QStringLiteral(u"abx\U0001F600");
        QTest::newRow("combining mark") << false << 3 << QStringLiteral(u"e\u0301") << "ab";
        // "abc" weighs 3, and "e" with its accent needs 2, so neither is kept when only one place
        // remains.
        QTest::newRow("combining mark, several lines") << true << 4 << QStringLiteral(u"ce\u0301")
                                                       << "abc";
    }

    void maxLengthCutsAPasteToWhatFits()
    {
        QFETCH(bool, multiLine);
        QFETCH(int, maxLength);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        TextBox box(nullptr, multiLine);
        box.SetMaxLength(maxLength);
        // SetText fills the box before the paste; the cursor is then moved to the end so the
        // clipboard text is appended after "ab".
        box.SetText(QStringLiteral("ab"));
        QGuiApplication::clipboard()->setText(pasted);
        if (multiLine) {
            // Editor() is a QPlainTextEdit when the box has several lines and a QLineEdit
            // otherwise; switchingToSeveralLinesKeepsTheText checks the first case.
            auto *edit = static_cast<QPlainTextEdit *>(box.Editor());
            edit->moveCursor(QTextCursor::End);
            edit->paste();
        } else {
            auto *edit = static_cast<QLineEdit *>(box.Editor());
            // Passing false moves the cursor to the end without selecting, so the paste appends
            // rather than replaces.
            edit->end(false);
            edit->paste();
        }
        QCOMPARE(box.Text(), expected);
    }

    void aFullBoxSaysSo_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("hint");   // "" for none
        const QString fifty = QString(50, QLatin1Char('x'));
        // "Wort " repeated 5,000 times is 25,000 characters; only its first 50 fit.
        const QString words = QStringLiteral("Wort ").repeated(5000);
        QTest::newRow("normal") << false << "Anna" << false << "Anna" << "";
        QTest::newRow("at the limit") << false << fifty << false << fifty << "";
        // 52 characters are typed, the last two are refused, and the box reports that it is full.
        QTest::newRow("over the limit") << false << fifty + "yz" << false << fifty << "full 50/50";
        QTest::newRow("100,000 characters pasted")
            << false << QString(100000, QLatin1Char('a')) << true << QString(50, QLatin1Char('a')) << "full 50/50";
        QTest::newRow("5,000 words pasted") << false << words << true << words.left(50) << "full 50/50";
        QTest::newRow("several lines, 5,000 words pasted") << true << words << true << words.left(50) << "full 50/50";
    }

    void aFullBoxSaysSo()
    {
        QFETCH(bool, multiLine);
        QFETCH(QString, input);
        QFETCH(bool, pasted);
        QFETCH(QString, text);
        QFETCH(QString, hint);
        // The hint is built from this template; the rows expect "full 50/50", both placeholders
        // filled with 50 for a limit of 50.
        const fixture::Texts texts({{1262, QStringLiteral("full @1/@2")}});
        TextBox box(nullptr, multiLine);
        box.SetMaxLength(50);
        // A known width of 300 is what lets the hint's position be checked against the right edge
        // below.
        box.resize(300, multiLine ? 80 : 24);
        box.show();
        QSignalSpy full(&box, &TextBox::Full);
        if (pasted) {
            QGuiApplication::clipboard()->setText(input);
            QTest::keyClick(box.Editor(), Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(box.Editor(), input);
        }
        QCOMPARE(box.Text(), text);
        // Full is raised in exactly the rows that expect a hint.
        QCOMPARE(full.isEmpty(), hint.isEmpty());
        if (hint.isEmpty()) {
            // FullHint() may be null while no hint has been shown yet.
            QVERIFY(!box.FullHint() || !box.FullHint()->isVisible());
            return;
        }
        QVERIFY(box.FullHint()->isVisible());
        QCOMPARE(box.FullHint()->text(), hint);
        // Inside the box, at its right edge.
        QVERIFY(box.rect().contains(box.FullHint()->geometry()));
        // With a width of 300, the hint's right edge must lie past x = 270.
        QVERIFY(box.FullHint()->geometry().right() > box.width() - 30);
        // Room again: the hint goes.
        QTest::keyClick(box.Editor(), Qt::Key_Backspace);
        QVERIFY(!box.FullHint()->isVisible());
        // Full again, then the program shows another record's text: the
        // hint goes with the input it spoke of.
        QTest::keyClicks(box.Editor(), QStringLiteral("yz"));
        QVERIFY(box.FullHint()->isVisible());
        box.SetText(QStringLiteral("Anna"));
        QVERIFY(!box.FullHint()->isVisible());
    }

    void programTextIsKeptWhole()
    {
        TextBox box;
        box.SetMaxLength(3);
        QSignalSpy change(&box, &TextBox::Change);
        // Text set by the program is kept whole even beyond the limit of 3, and raises Change
        // exactly once.
        box.SetText(QStringLiteral("longer than three"));
        QCOMPARE(box.Text(), QStringLiteral("longer than three"));
        QCOMPARE(change.size(), 1);
        box.show();
        // End puts the caret after the text, so the next key appends to it.
        QTest::keyClick(box.Editor(), Qt::Key_End);
        QTest::keyClick(box.Editor(), 'x');          // still over the limit: refused
        QCOMPARE(box.Text(), QStringLiteral("longer than three"));
        QTest::keyClick(box.Editor(), Qt::Key_Backspace);   // shortening is allowed
        QCOMPARE(box.Text(), QStringLiteral("longer than thre"));
    }

    void severalLinesReadWithCrLf()
    {
        TextBox box(nullptr, true);
        box.SetText(QStringLiteral("Street 1\r\nCity"));
        // SetText stores a CR LF break as a line of its own, and Text() returns it as CR LF again.
        QCOMPARE(box.Text(), QStringLiteral("Street 1\r\nCity"));
        QCOMPARE(static_cast<QPlainTextEdit *>(box.Editor())->blockCount(), 2);
    }

    void focusEventsIgnoreWindowSwitchesAndPopups_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<int>("lost");
        QTest::addColumn<int>("got");
        // The first FocusIn in the slot makes one GotFocus; a reason that counts adds one
        // LostFocus and a second GotFocus.
        QTest::newRow("tab") << int(Qt::TabFocusReason) << 1 << 2;
        QTest::newRow("back tab") << int(Qt::BacktabFocusReason) << 1 << 2;
        QTest::newRow("mouse") << int(Qt::MouseFocusReason) << 1 << 2;
        QTest::newRow("program") << int(Qt::OtherFocusReason) << 1 << 2;
        // Window switches and popups raise neither event, so the counts stay at the single
        // GotFocus from the first FocusIn.
        QTest::newRow("window switch") << int(Qt::ActiveWindowFocusReason) << 0 << 1;
        QTest::newRow("popup") << int(Qt::PopupFocusReason) << 0 << 1;
    }

    void focusEventsIgnoreWindowSwitchesAndPopups()
    {
        QFETCH(int, reason);
        QFETCH(int, lost);
        QFETCH(int, got);
        TextBox box;
        QSignalSpy lostSpy(&box, &TextBox::LostFocus), gotSpy(&box, &TextBox::GotFocus);
        QFocusEvent first(QEvent::FocusIn, Qt::TabFocusReason);
        // The events go straight to the editor, so the box need not be shown.
        QApplication::sendEvent(box.Editor(), &first);
        // The focus goes away for that reason and comes back the same way.
        QFocusEvent out(QEvent::FocusOut, Qt::FocusReason(reason));
        QApplication::sendEvent(box.Editor(), &out);
        QFocusEvent back(QEvent::FocusIn, Qt::FocusReason(reason));
        QApplication::sendEvent(box.Editor(), &back);
        QCOMPARE(lostSpy.size(), lost);
        QCOMPARE(gotSpy.size(), got);
    }

    void firstFocusOfAShownWindowCounts()
    {
        QWidget window;
        auto *box = new TextBox(&window);
        QSignalSpy got(box, &TextBox::GotFocus);
        window.show();
        QApplication::setActiveWindow(&window);   // the window hands its first control the focus
        QVERIFY(box->Editor()->hasFocus());
        // The first focus after activation counts, although a switch back to a window does not
        // (see the test above).
        QCOMPARE(got.size(), 1);
    }

    void lostFocusWhenAnotherControlTakesIt()
    {
        QWidget window;
        auto *a = new TextBox(&window);
        auto *b = new TextBox(&window);
        b->move(0, 30);
        window.show();
        QApplication::setActiveWindow(&window);
        a->setFocus(Qt::TabFocusReason);
        // The spy starts only after `a` has the focus, so only `b` taking it is counted.
        QSignalSpy lost(a, &TextBox::LostFocus);
        b->setFocus(Qt::TabFocusReason);
        QCOMPARE(lost.size(), 1);
    }

    void selectOnFocus_data()
    {
        QTest::addColumn<bool>("multiLine");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("selected");
        QTest::newRow("selects") << false << true << "12:30";
        // SelectedText() returns the break as a lone "\n", while Text() returns CR LF.
        QTest::newRow("selects lines") << true << true << "a\nb";
        QTest::newRow("off") << false << false << "";
    }

    void selectOnFocus()
    {
        QFETCH(bool, multiLine);
        QFETCH(bool, select);
        QFETCH(QString, selected);
        QWidget window;
        // `other` is created first, so it takes the focus on activation; the focus moving to `box`
        // is then a real change.
        auto *other = new TextBox(&window);
        auto *box = new TextBox(&window, multiLine);
        box->move(0, 40);
        box->SetText(multiLine ? QStringLiteral("a\r\nb") : QStringLiteral("12:30"));
        box->SetSelectOnFocus(select);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(other->Editor()->hasFocus());
        box->setFocus(Qt::OtherFocusReason);
        QVERIFY(box->Editor()->hasFocus());
        QCOMPARE(box->SelectedText(), selected);
    }

    void passwordMask()
    {
        TextBox box;
        auto *edit = static_cast<QLineEdit *>(box.Editor());
        // setProperty returns true only for a declared property, so this also checks that
        // PasswordChar is one.
        QVERIFY(box.setProperty("PasswordChar", QStringLiteral("*")));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        box.SetText(QStringLiteral("Secret"));
        QCOMPARE(box.Text(), QStringLiteral("Secret"));   // the text reads unmasked
        // An empty mask character turns the masking off.
        box.SetPasswordChar(QString());
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
    }

    void switchingToSeveralLinesKeepsTheText()
    {
        TextBox box;
        box.SetText(QStringLiteral("kept"));
        box.SetMaxLength(10);
        box.SetMultiLine(true);
        QCOMPARE(box.Text(), QStringLiteral("kept"));
        // qobject_cast returns null unless SetMultiLine replaced the editor with a QPlainTextEdit;
        // the text and limit survive the swap.
        QVERIFY(qobject_cast<QPlainTextEdit *>(box.Editor()));
    }
};

// QTEST_MAIN creates the application and runs the slots; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TextBoxTest)
#include "test_textbox.moc"
