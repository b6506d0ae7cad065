// Texts, placeholders, time stamps and the boxes of switch mode.
#include "layvaultfixture.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

using namespace layvault;
using namespace layvault_test;

class TestCommon : public QObject {
    Q_OBJECT
private slots:
    void init() { FreshStart(); }
    // Clearing the answerer after each test drops the lambda set in
    // switchModeAnswersYesUnlessDialogsShown, whose captures refer to that test's locals by
    // reference and would dangle once the test returns.
    void cleanup() { SetBoxAnswerer({}); }

    void textsById_data()
    {
        // The rows use 0 for German and 1 for English, and the value is stored into the byte-sized
        // Options().Language.
        QTest::addColumn<int>("language");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("de 3008") << 0 << 3008 << QStringLiteral("Alle Backups &löschen");
        QTest::newRow("en 3008") << 1 << 3008 << QStringLiteral("&Delete all Backups");
        QTest::newRow("de 2") << 0 << 2 << QStringLiteral("Abbrechen");
        QTest::newRow("en 1007") << 1 << 1007 << QStringLiteral("Turn %s Shell &Extension");
        // An id with no text yields a null QString rather than a fallback or an error.
        QTest::newRow("unknown id") << 1 << 4711 << QString();
        // Any language byte but 0 reads as English.
        QTest::newRow("language 2") << 2 << 3004 << QStringLiteral("E&xit Layvault");
        QTest::newRow("language 255") << 255 << 3000 << QStringLiteral("&Save Layout");
    }
    void textsById()
    {
        QFETCH(int, language);
        QFETCH(int, id);
        QFETCH(QString, text);
        // The cast to quint8 keeps 255 as 255, so the last row really reaches LangTextById with
        // the highest byte value.
        Options().Language = quint8(language);
        QCOMPARE(LangTextById(id), text);
    }

    void placeholdersAndMenuTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("replaced");
        QTest::addColumn<QString>("stripped");
        // ReplacePlaceholder fills only the first %s, so the second one in row "two" stays.
        // StripMenuText drops the & accelerator and a trailing "..." but leaves %s alone, as row
        // "none" turns "E&xport..." into "Export".
        QTest::newRow("one") << QStringLiteral("Turn %s Shell &Extension") << QStringLiteral("on")
                             << QStringLiteral("Turn on Shell &Extension") << QStringLiteral("Turn %s Shell Extension");
        QTest::newRow("two") << QStringLiteral("%s and %s") << QStringLiteral("x")
                             << QStringLiteral("x and %s") << QStringLiteral("%s and %s");
        QTest::newRow("none") << QStringLiteral("E&xport...") << QStringLiteral("x")
                              << QStringLiteral("E&xport...") << QStringLiteral("Export");
        // Because the inserted value is itself "%s", the replaced text equals the input.
        QTest::newRow("value with %s") << QStringLiteral("a %s b") << QStringLiteral("%s")
                                       << QStringLiteral("a %s b") << QStringLiteral("a %s b");
    }
    void placeholdersAndMenuTexts()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QFETCH(QString, replaced);
        QFETCH(QString, stripped);
        QCOMPARE(ReplacePlaceholder(text, value), replaced);
        QCOMPARE(StripMenuText(text), stripped);
    }

    void captions()
    {
        Options().Language = 1;
        // The caption is "Layvault - " followed by the command's text with its & removed, so
        // 3008's "&Delete all Backups" becomes "Layvault - Delete all Backups".
        QCOMPARE(CommandCaption(3008), QStringLiteral("Layvault - Delete all Backups"));
        Options().Language = 0;
        QCOMPARE(CommandCaption(3004), QStringLiteral("Layvault - Layvault beenden"));
    }

    void timeStamp_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("stamp");
        // The stamp is year, month, day, hour, minute and second in that order: 14 digits.
        QTest::newRow("christmas") << QDateTime(QDate(2012, 12, 24), QTime(18, 30, 0)) << QStringLiteral("20121224183000");
        // Every field is zero-padded to its width, so 3:04:05 gives the tail "030405".
        QTest::newRow("padded") << QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)) << QStringLiteral("20260102030405");
    }
    void timeStamp()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, stamp);
        // A fixed clock makes MakeTimeStamp's result predictable for each row.
        SetClock([now] { return now; });
        QCOMPARE(MakeTimeStamp(), stamp);
    }

    void switchModeAnswersYesUnlessDialogsShown_data()
    {
        QTest::addColumn<bool>("switchMode");
        QTest::addColumn<bool>("showDialogs");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("shown");
        // In switch mode without /D every box returns IdYes without being shown, even an OK box
        // with a stop icon. With dialogs shown, in or out of switch mode, the box is shown once
        // and the answerer's IdNo is returned.
        QTest::newRow("switch, OK box") << true << false << int(BoxOK | BoxIconStop) << int(IdYes) << 0;
        QTest::newRow("switch, question") << true << false << int(BoxYesNo) << int(IdYes) << 0;
        QTest::newRow("switch with /D") << true << true << int(BoxYesNo) << int(IdNo) << 1;
        QTest::newRow("tray") << false << true << int(BoxYesNo) << int(IdNo) << 1;
    }
    void switchModeAnswersYesUnlessDialogsShown()
    {
        QFETCH(bool, switchMode);
        QFETCH(bool, showDialogs);
        QFETCH(int, flags);
        QFETCH(int, result);
        QFETCH(int, shown);
        State().SwitchMode = switchMode;
        State().ShowDialogs = showDialogs;
        BoxScript boxes;
        boxes.answers = {IdNo};
        boxes.install();
        // -1 stays only if the answerer is never called.
        int busyInside = -1;
        SetBoxAnswerer([&](const BoxRecord &box) {
            // Recording BusyCount while the box is up shows that LangMessageBox raises it to 1
            // around a shown box. The check after the call shows that it is lowered back to 0.
            busyInside = State().BusyCount;
            boxes.shown << box;
            return int(IdNo);
        });
        QCOMPARE(LangMessageBox(0, QStringLiteral("t"), QStringLiteral("c"), flags), result);
        QCOMPARE(int(boxes.shown.size()), shown);
        if (shown)
            QCOMPARE(busyInside, 1);
        QCOMPARE(State().BusyCount, 0);
    }

    // The real box: its buttons carry the tool's language, and the one
    // pressed is the result.
    void realBoxSpeaksTheToolsLanguage_data()
    {
        QTest::addColumn<int>("language");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("German") << 0 << QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein"), QStringLiteral("Abbrechen")};
        QTest::newRow("English") << 1 << QStringList{QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("Cancel")};
    }
    void realBoxSpeaksTheToolsLanguage()
    {
        QFETCH(int, language);
        QFETCH(QStringList, buttons);
        Options().Language = quint8(language);
        QStringList seen;
        QString text;
        // The timer fires once the modal box is running. buttons is sorted only after
        // LangMessageBox returns, so buttons[1] is still the "No" entry when the click happens.
        QTimer::singleShot(100, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            for (QAbstractButton *b : box->buttons())
                seen << b->text();
            for (QAbstractButton *b : box->buttons()) {
                if (b->text() == buttons[1])
                    b->click();
            }
        });
        const int result = LangMessageBox(0, QStringLiteral("one\r\ntwo"), QStringLiteral("Layvault - x"), BoxYesNoCancel | BoxIconQuestion);
        // The order of the buttons depends on the platform style, so both lists are sorted before
        // they are compared.
        seen.sort();
        buttons.sort();
        QCOMPARE(seen, buttons);
        // The CR LF in the text reaches the box as a single LF.
        QCOMPARE(text, QStringLiteral("one\ntwo"));
        QCOMPARE(result, int(IdNo));
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestCommon>(argc, argv);
}

#include "test_common.moc"
