// The global forms: load on first touch, unload and reload with the kept
// properties, modal shows answered without blocking, keys, title drag, and
// handlers whose exceptions are reported instead of crashing.

#include "platform/base/seamfixture.h"
#include "platform/forms/events.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <stdexcept>

using namespace vlt::forms;

// A test form whose static members count loads and unloads and hold values that survive an unload,
// while its instance members start afresh with each new window; OK, Return (13) and Escape (27)
// each record a result and unload.
class frm_Probe : public Form
{
public:
    static inline int Loads = 0;
    static inline int Unloads = 0;
    static inline QString Title;     // kept across unloads
    static inline int Result = 0;
    int windowState = 0;             // lives and dies with the window
    // The key codes Form_KeyDown received, in order.
    QList<int> keys;

    // The children must exist before Form_Load, which puts Title into the label; Border::None
    // gives the form no frame.
    frm_Probe() : Form(Border::None)
    {
        resize(200, 120);
        button = new PushButton(this, QStringLiteral("OK"));
        button->setObjectName(QStringLiteral("btn_OK"));
        button->setGeometry(10, 80, 80, 24);
        title = new Label(this);
        title->setObjectName(QStringLiteral("lbl_Title"));
        title->setGeometry(0, 0, 200, 20);
        // Result 6 marks an OK answer; Unload ends the form, and with it any modal show.
        QObject::connect(button, &PushButton::Click, this, [this] {
            Result = 6;
            Unload();
        });
    }
    PushButton *button;
    Label *title;

protected:
    void Form_Load() override
    {
        ++Loads;
        title->setText(Title);
    }
    void Form_Unload() override { ++Unloads; }
    // keyCode is passed by reference: setting it to 0 after Return or Escape consumes the key,
    // while any other key returns unchanged so the focused control still gets it.
    void Form_KeyDown(int &keyCode, int) override
    {
        keys << keyCode;
        // Both Qt::Key_Return and Qt::Key_Enter must arrive here as 13, as the modalAnswered rows
        // check.
        if (keyCode == 13) {
            Result = 6;
            Unload();
        } else if (keyCode == 27) {
            Result = 2;
            Unload();
        } else {
            return;
        }
        keyCode = 0;
    }
};

// A form whose Form_Load throws, used to check that the exception is reported and does not escape
// from Get.
class frm_Broken : public Form
{
protected:
    void Form_Load() override { throw std::runtime_error("load failed"); }
};

class RegistryTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test: the registry and the probe's static members are shared by all tests,
    // so forms are unloaded, the modal handler removed and the statics cleared.
    void init()
    {
        UnloadAll();
        SetModalHandler(nullptr);
        frm_Probe::Loads = frm_Probe::Unloads = frm_Probe::Result = 0;
        frm_Probe::Title.clear();
    }

    void touchLoadsOnceUnloadReloads()
    {
        // IsLoaded only asks; setting a static member loads nothing, and only Get creates and
        // loads the form.
        QVERIFY(!IsLoaded<frm_Probe>());
        frm_Probe::Title = QStringLiteral("Kept");   // a kept property loads nothing
        QVERIFY(!IsLoaded<frm_Probe>());

        frm_Probe &first = Get<frm_Probe>();
        QCOMPARE(frm_Probe::Loads, 1);
        QCOMPARE(&Get<frm_Probe>(), &first);          // the same instance, no second load
        QCOMPARE(frm_Probe::Loads, 1);
        first.windowState = 42;
        QPointer<frm_Probe> old(&first);

        first.Unload();
        QVERIFY(!IsLoaded<frm_Probe>());
        QCOMPARE(frm_Probe::Unloads, 1);
        // Unload only schedules the window's deletion; flushing the DeferredDelete events makes it
        // actually go, so the QPointer can prove it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());                          // the window is gone

        frm_Probe &second = Get<frm_Probe>();
        QCOMPARE(frm_Probe::Loads, 2);
        // windowState belongs to the instance and starts at 0 again, while the static Title
        // reloads into the label through Form_Load.
        QCOMPARE(second.windowState, 0);                // window state starts afresh
        QCOMPARE(second.title->text(), QStringLiteral("Kept"));   // kept property survived
    }

    void unloadAllSparesTheException()
    {
        frm_Probe &probe = Get<frm_Probe>();
        // A local Form subclass is enough: the registry keeps one instance per type, apart from
        // frm_Probe.
        class frm_Other : public Form {};
        Get<frm_Other>();
        QCOMPARE(LoadedForms().size(), 2);
        // The argument to UnloadAll names the one form to keep loaded.
        UnloadAll(&probe);
        QVERIFY(IsLoaded<frm_Probe>());
        QVERIFY(!IsLoaded<frm_Other>());
    }

    void modalAnswered_data()
    {
        QTest::addColumn<int>("key");       // 0: click the button
        QTest::addColumn<int>("result");
        QTest::newRow("button") << 0 << 6;
        QTest::newRow("enter") << int(Qt::Key_Return) << 6;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 6;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 2;
        QTest::newRow("other key") << int(Qt::Key_A) << 0;
    }

    // The modal handler stands in for the user while ShowModal shows the form; ShowModal must
    // return only with the form unloaded, even for a key the form ignores, which leaves Result at
    // 0.
    void modalAnswered()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        bool wasModal = false;
        SetModalHandler([&](Form &form) {
            wasModal = form.IsShownModal() && form.isVisible() && form.isModal();
            auto &probe = static_cast<frm_Probe &>(form);
            if (key == 0)
                QTest::mouseClick(probe.button, Qt::LeftButton);
            else
                QTest::keyClick(probe.button, Qt::Key(key));   // previewed by the form
        });
        // Key preview makes Form_KeyDown see keys sent to the form's button.
        Get<frm_Probe>().SetKeyPreview(true);
        Get<frm_Probe>().ShowModal();
        QVERIFY(wasModal);
        QCOMPARE(frm_Probe::Result, result);
        QVERIFY(!IsLoaded<frm_Probe>());   // returned only after the unload
    }

    // Form_KeyDown gets the form's own key codes, not Qt's: A arrives as 65 and F3 as 114, each
    // exactly once.
    void previewSeesEachKeyOnceAndPassesTheRest()
    {
        frm_Probe &probe = Get<frm_Probe>();
        probe.SetKeyPreview(true);
        auto *box = new TextBox(&probe);
        probe.show();
        QTest::keyClick(box->Editor(), Qt::Key_A);
        QTest::keyClick(probe.button, Qt::Key_F3);    // ignored by the button, travels up to the form
        QCOMPARE(probe.keys, (QList<int>{65, 114}));
        QCOMPARE(box->Text(), QStringLiteral("a"));   // not consumed: the control still gets it
    }

    void realModalLoopEndsWithTheForm_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::newRow("unload") << false;
        QTest::newRow("hide") << true;
    }

    // Clearing VLT_TEST_MODE makes ShowModal run its real loop, and the variable is put back
    // afterwards; Defer queues the close to run inside that loop, and returned stays false until
    // ShowModal hands back control.
    void realModalLoopEndsWithTheForm()
    {
        QFETCH(bool, hide);
        // The real loop, as the program runs it: the form closes itself from a
        // queued call, so nothing waits on the clock.
        const QByteArray mode = qgetenv("VLT_TEST_MODE");
        qunsetenv("VLT_TEST_MODE");
        frm_Probe &probe = Get<frm_Probe>();
        bool returned = false;
        Defer(&probe, [&] {
            QVERIFY(probe.IsShownModal());
            QVERIFY(!returned);
            hide ? probe.hide() : probe.Unload();
        });
        probe.ShowModal();
        returned = true;
        qputenv("VLT_TEST_MODE", mode);
        // Unloading ends both the show and the form; hiding ends only the show, so the form stays
        // loaded but no longer counts as shown modal.
        QCOMPARE(IsLoaded<frm_Probe>(), hide);   // hiding ends the show, not the form
        if (hide)
            QVERIFY(!Get<frm_Probe>().IsShownModal());
    }

    void ownerOnItsWayOutOwnsNothing_data()
    {
        QTest::addColumn<bool>("active");
        QTest::newRow("given as the owner") << false;
        QTest::newRow("still the active window") << true;
    }

    void ownerOnItsWayOutOwnsNothing()
    {
        QFETCH(bool, active);
        // A question answered and unloaded, then at once a message: the
        // message must outlive the question's deletion, as a window of the
        // question's own owner.
        QWidget main;
        main.show();
        SetMainWindow(&main);
        auto *question = new frm_Probe;
        // Passing the form's own window flags keeps it a top-level window owned by main; setParent
        // without them would turn it into a child widget.
        question->setParent(&main, question->windowFlags());
        question->show();
        question->Unload();
        // On X the window manager's word that another window is active comes
        // later: until then the question is still the active one.
        if (active) {
            QApplication::setActiveWindow(question);
            QCOMPARE(QApplication::activeWindow(), question);
        }
        QPointer<QWidget> asked(question);
        QPointer<frm_Probe> message;
        // The handler flushes deferred deletes first, so the question is already gone while the
        // message shows; the message must then belong to main, the question's owner, not to the
        // dying question.
        SetModalHandler([&](Form &form) {
            message = dynamic_cast<frm_Probe *>(&form);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!asked);
            QVERIFY(message);
            QCOMPARE(message->parentWidget(), &main);
        });
        // In the first row the question is passed as owner; in the second the owner comes from the
        // active window, which is still the question.
        Get<frm_Probe>().ShowModal(active ? nullptr : question);
        QVERIFY(message.isNull() || !message->IsLoaded());
        QVERIFY(!asked);
        SetModalHandler(nullptr);
        SetMainWindow(nullptr);
    }

    // In test mode a modal show with no handler must warn and return at once with the form
    // unloaded, without waiting for input.
    void modalWithoutAnswerDoesNotBlockInTests()
    {
        QVERIFY(!qEnvironmentVariableIsEmpty("VLT_TEST_MODE"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("without an answer")));
        Get<frm_Probe>().ShowModal();
        QVERIFY(!IsLoaded<frm_Probe>());
    }

    // A modeless form is owned by the main window yet stays a separate, non-modal top-level
    // window.
    void modelessOwnedByMainWindow()
    {
        QWidget main;
        main.show();
        SetMainWindow(&main);
        Get<frm_Probe>().ShowModeless();
        QCOMPARE(Get<frm_Probe>().parentWidget(), &main);
        QVERIFY(Get<frm_Probe>().isWindow());
        QVERIFY(!Get<frm_Probe>().isModal());
        Get<frm_Probe>().Unload();
        SetMainWindow(nullptr);
    }

    // A load that throws still leaves the form loaded and gives one error report naming the
    // exception; a throwing Click handler later adds a second report instead of ending the test.
    void exceptionsStopAtTheBoundary()
    {
        fixture::Reports log;
        frm_Broken &broken = Get<frm_Broken>();       // the throwing load is reported
        QVERIFY(IsLoaded<frm_Broken>());
        QCOMPARE(log.Errors().size(), 1);
        QVERIFY(log.Errors()[0].contains(QStringLiteral("load failed")));
        broken.Unload();

        frm_Probe &probe = Get<frm_Probe>();
        QObject::connect(probe.button, &PushButton::Click, &probe, [] { throw std::logic_error("click failed"); });
        probe.show();
        QTest::mouseClick(probe.button, Qt::LeftButton);
        QCOMPARE(log.Errors().size(), 2);
        QVERIFY(log.Errors()[1].contains(QStringLiteral("click failed")));
    }

    // EnableTitleDrag makes a press and move on the label drag the whole window: a move of (30,
    // 12) in global coordinates must move the form by the same amount.
    void titleDragMovesTheWindow()
    {
        frm_Probe &probe = Get<frm_Probe>();
        probe.EnableTitleDrag(probe.title);
        probe.move(100, 100);
        probe.show();
        const QPoint start = probe.pos();
        const QPointF local(5, 5);
        const QPointF global = probe.title->mapToGlobal(local);
        QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(probe.title, &press);
        QMouseEvent move(QEvent::MouseMove, local + QPointF(30, 12), global + QPointF(30, 12), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(probe.title, &move);
        // The release keeps the press's local position; the form must stay where the last move put
        // it.
        QMouseEvent release(QEvent::MouseButtonRelease, local, global + QPointF(30, 12), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(probe.title, &release);
        QCOMPARE(probe.pos(), start + QPoint(30, 12));

        // A move without the button down after the release leaves it.
        QMouseEvent loose(QEvent::MouseMove, local, global + QPointF(90, 90), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(probe.title, &loose);
        QCOMPARE(probe.pos(), start + QPoint(30, 12));
    }

    // The label must use plain text, so the tags in Title show as typed instead of rendering as
    // bold.
    void labelsArePlainText()
    {
        frm_Probe::Title = QStringLiteral("<b>bold</b>");
        frm_Probe &probe = Get<frm_Probe>();
        QCOMPARE(probe.title->textFormat(), Qt::PlainText);
        QCOMPARE(probe.title->text(), QStringLiteral("<b>bold</b>"));
    }
};

QTEST_MAIN(RegistryTest)
#include "test_registry.moc"
