// Window subclassing and private windows: the message tables' add and remove
// rules, the before and after stages around the window's own handling, owners
// that go away, and the life of private windows and their classes.

#include "core/ui/subclass.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <functional>

using namespace vlt;

namespace {

// A custom event type registered once per run, so no Qt event can be mistaken for the probe.
const QEvent::Type kProbe = QEvent::Type(QEvent::registerEventType());

// A window that writes down its own handling of events.
class LoggingWidget : public QWidget
{
public:
    // The widget and its owner both point at one shared list, so the order of the window, before
    // and after entries can be compared.
    QStringList *log = nullptr;
    // Decides whether a close is accepted, which is what QWidget::close returns to its caller.
    bool acceptClose = true;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == kProbe) {
            *log << QStringLiteral("window");
            // Accepting and returning true marks the probe as handled by the window itself.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
    void closeEvent(QCloseEvent *e) override
    {
        *log << QStringLiteral("window");
        e->setAccepted(acceptClose);
    }
};

class SubclassOwner : public QObject, public iSubclass
{
public:
    QStringList *log = nullptr;
    bool handle = false;
    bool handledResult = false;
    bool afterSaw = false;
    std::function<void()> onBefore;

    // Probe and close events log a plain "before"; any other type logs its number, so tests with
    // every message on can tell which event passed.
    void Before(bool &bHandled, bool &lReturn, QObject *, QEvent *e) override
    {
        if (e->type() == kProbe || e->type() == QEvent::Close)
            *log << QStringLiteral("before");
        else
            *log << QStringLiteral("before:%1").arg(int(e->type()));
        // Lets a test act from inside the report, for example by ending the cSubclass.
        if (onBefore)
            onBefore();
        // With handle set, the owner claims the event and chooses its result; the tests expect
        // this to skip both the window and the after stage.
        if (handle) {
            bHandled = true;
            lReturn = handledResult;
        }
    }
    void After(bool &lReturn, QObject *, QEvent *) override
    {
        *log << QStringLiteral("after");
        // Keeps the result the after stage received, so a test can check that it matches the
        // window's own.
        afterSaw = lReturn;
    }
};

class WindowOwner : public QObject, public iWindow
{
public:
    // Every reported event with the widget it came for, in order of arrival.
    QList<QPair<QWidget *, int>> seen;
    // Stays -1 until a WindowCreateEvent arrives; its lParam is the last argument given to
    // WindowCreate.
    qintptr createParam = -1;
    bool handle = false;
    bool handledResult = false;
    std::function<void(QWidget *)> onEvent;

    void WndProc(bool &bHandled, bool &lReturn, QWidget *hWnd, QEvent *e) override
    {
        seen << qMakePair(hWnd, int(e->type()));
        if (e->type() == WindowCreateEvent::EventType())
            createParam = static_cast<WindowCreateEvent *>(e)->lParam();
        if (onEvent)
            onEvent(hWnd);
        if (handle) {
            bHandled = true;
            lReturn = handledResult;
        }
    }
    // Counts the reports of one event type; types are compared as ints so that custom types count
    // too.
    int Count(int type) const
    {
        int n = 0;
        for (const auto &s : seen)
            n += s.second == type;
        return n;
    }
};

// A logging window watched by a recording owner for the given messages.
struct Watched
{
    // log is declared first and sub last: members are destroyed in reverse order, so sub goes
    // while the window and the owner still exist.
    QStringList log;
    LoggingWidget window;
    SubclassOwner owner;
    cSubclass sub;

    explicit Watched(std::initializer_list<std::pair<int, int>> messages)
    {
        window.log = &log;
        owner.log = &log;
        // Each pair is a message and the stage, MSG_BEFORE or MSG_AFTER, at which it is reported;
        // the tables are filled before the window is subclassed.
        for (const auto &[msg, when] : messages)
            sub.AddMsg(msg, when);
        sub.Subclass(&window, &owner);
    }
};

// Runs "+5 +5 -5 +-1 --1" on a table: + adds, - removes.
MessageTable Run(const QString &ops)
{
    MessageTable table;
    // Ops are split on spaces and the number after the sign is parsed, so "+-1" adds -1 and "--1"
    // removes it; any op not starting with '+' removes.
    for (const QString &op : ops.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int msg = op.mid(1).toInt();
        if (op.startsWith(QLatin1Char('+')))
            table.Add(msg);
        else
            table.Del(msg);
    }
    return table;
}

} // namespace

class SubclassTest : public QObject
{
    Q_OBJECT

private slots:
    void tableRules_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expectedSlots");
        // Slots lists the table in order, with -1 marking a freed slot; Count is the number of
        // slots, freed ones included, or -1 once every message is reported.
        QTest::newRow("empty reports nothing") << "" << 0 << QList<int>{};
        QTest::newRow("added twice keeps one") << "+5 +5" << 1 << QList<int>{5};
        QTest::newRow("removal leaves a free slot") << "+5 +6 -5" << 2 << QList<int>{-1, 6};
        QTest::newRow("next add takes the free slot") << "+5 +6 -5 +7" << 2 << QList<int>{7, 6};
        // +4 takes the first free slot, the one 1 left, while the slot 3 left stays free.
        QTest::newRow("first free slot of several") << "+1 +2 +3 -1 -3 +4" << 3 << QList<int>{4, 2, -1};
        QTest::newRow("removing an absent message") << "+5 -9" << 1 << QList<int>{5};
        QTest::newRow("removing twice") << "+5 +6 -5 -5" << 2 << QList<int>{-1, 6};
        QTest::newRow("a message after a free slot already there") << "+5 +6 -5 +6" << 2 << QList<int>{6, 6};
        // Adding -1 switches the table to all messages, with Count -1 and no slots; adding or
        // removing a single message afterwards changes nothing, and only removing -1 clears it.
        QTest::newRow("all") << "+5 +-1" << -1 << QList<int>{};
        QTest::newRow("all then one stays all") << "+-1 +5" << -1 << QList<int>{};
        QTest::newRow("remove one while all stays all") << "+-1 -5" << -1 << QList<int>{};
        QTest::newRow("remove all") << "+5 +6 --1" << 0 << QList<int>{};
        // After removing -1 the table starts empty again, so 7 takes the first slot.
        QTest::newRow("remove all then add starts over") << "+5 +6 --1 +7" << 1 << QList<int>{7};
    }

    void tableRules()
    {
        QFETCH(QString, ops);
        QFETCH(int, count);
        QFETCH(QList<int>, expectedSlots);
        const MessageTable table = Run(ops);
        QCOMPARE(table.Count(), count);
        QCOMPARE(table.Slots(), expectedSlots);
        // 5, 6 and 7 appear in the rows, 9 is only ever removed and 123 never appears; each must
        // be reported only when all messages are on or when it holds a slot.
        for (int msg : {5, 6, 7, 9, 123}) {
            const bool expected = count == -1 || expectedSlots.contains(msg);
            QCOMPARE(table.Reports(msg), expected);
        }
    }

    void beforeAndAfterSurroundTheWindow_data()
    {
        QTest::addColumn<bool>("windowAccepts");
        QTest::newRow("window accepts") << true;
        QTest::newRow("window refuses") << false;
    }

    void beforeAndAfterSurroundTheWindow()
    {
        QFETCH(bool, windowAccepts);
        // Close is listed for both stages so the log shows the whole order.
        Watched w({{QEvent::Close, MSG_BEFORE}, {QEvent::Close, MSG_AFTER}});
        w.window.acceptClose = windowAccepts;
        w.window.show();
        // In both rows close returns the window's own accept.
        QCOMPARE(w.window.close(), windowAccepts);
        QCOMPARE(w.log, (QStringList{"before", "window", "after"}));
        // The after stage gets the window's own result.
        QCOMPARE(w.owner.afterSaw, windowAccepts);
    }

    void handledBeforeSkipsTheWindowAndTheAfterStage_data()
    {
        QTest::addColumn<bool>("result");
        QTest::newRow("handled, accepted") << true;
        QTest::newRow("handled, refused") << false;
    }

    void handledBeforeSkipsTheWindowAndTheAfterStage()
    {
        QFETCH(bool, result);
        Watched w({{QEvent::Close, MSG_BEFORE}, {QEvent::Close, MSG_AFTER}});
        // The owner claims the close in the before stage and supplies the result itself.
        w.owner.handle = true;
        w.owner.handledResult = result;
        w.window.show();
        // The sender sees the owner's result: a refused close leaves the window open.
        QCOMPARE(w.window.close(), result);
        // Only "before": neither the window's closeEvent nor the after stage runs.
        QCOMPARE(w.log, QStringList{"before"});
    }

    void allMessagesOnAndOff()
    {
        // No messages are listed, so the probe goes straight to the window.
        Watched w({});
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(&w.window, &probe);
        QCOMPARE(w.log, QStringList{"window"});

        // kAllMessages in the before table reports every event type, even one that was never
        // listed.
        w.sub.AddMsg(kAllMessages, MSG_BEFORE);
        w.log.clear();
        QEvent other(QEvent::Type(QEvent::User + 7));
        QCoreApplication::sendEvent(&w.window, &other);
        QCoreApplication::sendEvent(&w.window, &probe);
        // User + 7 is logged with its number, the probe as a plain "before", and then the window
        // handles the probe.
        QCOMPARE(w.log, (QStringList{QStringLiteral("before:%1").arg(QEvent::User + 7), "before", "window"}));

        // Removing kAllMessages brings back the empty table.
        w.sub.DelMsg(kAllMessages, MSG_BEFORE);
        w.log.clear();
        QCoreApplication::sendEvent(&w.window, &probe);
        QCOMPARE(w.log, QStringList{"window"});
    }

    void ownerGoneGivesTheWindowBack()
    {
        QStringList log;
        LoggingWidget window;
        window.log = &log;
        auto *owner = new SubclassOwner;
        owner->log = &log;
        owner->handle = true;
        cSubclass sub;
        sub.AddMsg(kProbe, MSG_BEFORE);
        sub.Subclass(&window, owner);
        // The owner is deleted while the window is still subclassed; the next event finds it gone.
        delete owner;
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(&window, &probe);
        // The window handles the event itself and is no longer watched.
        QCOMPARE(log, QStringList{"window"});
        QCOMPARE(sub.Window(), nullptr);
        // Subclass accepts a window again once the old one is released, here with no owner.
        QVERIFY(sub.Subclass(&window, nullptr));   // free for a new window
    }

    void unsubclassStopsReportsAndEmptiesTheTables()
    {
        Watched w({{kProbe, MSG_BEFORE}, {kProbe, MSG_AFTER}});
        QVERIFY(!w.sub.Subclass(&w.window, &w.owner));   // one window per object
        w.sub.UnSubclass();
        // UnSubclass empties both tables as well as releasing the window.
        QCOMPARE(w.sub.BeforeTable().Count(), 0);
        QCOMPARE(w.sub.AfterTable().Count(), 0);
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(&w.window, &probe);
        QCOMPARE(w.log, QStringList{"window"});
        // With no window held, CallOrigWndProc returns false and runs nothing.
        QVERIFY(!w.sub.CallOrigWndProc(&probe));
    }

    void callOrigWndProcRunsTheWindowPastTheFilter()
    {
        Watched w({{kProbe, MSG_BEFORE}});
        w.owner.handle = true;
        QEvent probe(kProbe);
        // The probe is ignored first, so a true result can only come from the window accepting it.
        probe.ignore();
        // CallOrigWndProc goes straight to the window's handling: the owner, though set to claim
        // the event, is not asked and logs nothing.
        QVERIFY(w.sub.CallOrigWndProc(&probe));
        QCOMPARE(w.log, QStringList{"window"});
    }

    void endingInsideItsOwnReportIsSafe()
    {
        QStringList log;
        LoggingWidget window;
        window.log = &log;
        SubclassOwner owner;
        owner.log = &log;
        auto sub = std::make_unique<cSubclass>();
        sub->AddMsg(kProbe, MSG_BEFORE);
        sub->AddMsg(kProbe, MSG_AFTER);
        sub->Subclass(&window, &owner);
        // Ends the cSubclass from inside its own before report: the log shows that the window
        // still handles the event and that the after stage is dropped.
        owner.onBefore = [&] { sub.reset(); };
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(&window, &probe);
        QCOMPARE(log, (QStringList{"before", "window"}));
        // Deferred deletes are run so that any cleanup left for later is done before the second
        // event; after that the window is no longer watched.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        log.clear();
        QCoreApplication::sendEvent(&window, &probe);
        QCOMPARE(log, QStringList{"window"});
    }

    void privateWindowsReportToTheirOwner()
    {
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        QVERIFY(windows.WindowClassRegister(QStringLiteral("ProbeCls")));
        // Both the creation event and the probe must be listed to be reported.
        windows.AddMsg(WindowCreateEvent::EventType());
        windows.AddMsg(kProbe);
        // The arguments are extended style, style, kind, x, y, width, height, text, parent and a
        // parameter that arrives as the creation event's lParam; kind 0 makes a window of the
        // registered class.
        QWidget *w = windows.WindowCreate(0, WS_POPUP, 0, 10, 20, 30, 40, QString(), nullptr, 77);
        QVERIFY(w);
        // Its creation is reported before WindowCreate returns.
        QCOMPARE(owner.Count(WindowCreateEvent::EventType()), 1);
        QCOMPARE(owner.createParam, qintptr(77));
        QCOMPARE(owner.seen.first().first, w);
        QCOMPARE(w->geometry(), QRect(10, 20, 30, 40));
        // The window carries the registered class name.
        QCOMPARE(qobject_cast<PrivateWindow *>(w)->ClassName(), QStringLiteral("ProbeCls"));

        QEvent probe(kProbe);
        QCoreApplication::sendEvent(w, &probe);
        QEvent other(QEvent::Type(QEvent::User + 9));
        QCoreApplication::sendEvent(w, &other);
        QCOMPARE(owner.Count(kProbe), 1);
        // User + 9 is not listed, so the owner never sees it.
        QCOMPARE(owner.Count(QEvent::User + 9), 0);

        windows.DelMsg(kProbe);
        QCoreApplication::sendEvent(w, &probe);
        // After DelMsg the probe reaches the window without a report, so the count stays 1.
        QCOMPARE(owner.Count(kProbe), 1);
    }

    void handledSkipsTheDefaultHandling()
    {
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        windows.WindowClassRegister(QStringLiteral("HandledCls"));
        windows.AddMsg(QEvent::Close);
        QWidget *w = windows.WindowCreate(0, WS_POPUP);
        w->show();
        owner.handle = true;
        QVERIFY(!w->close());      // handled with the result false: the close is refused
        QVERIFY(w->isVisible());
        owner.handle = false;
        // Without the claim, the window's default handling accepts the close.
        QVERIFY(w->close());
    }

    void endOfObjectDestroysWindowsAndFreesTheClass()
    {
        WindowOwner owner;
        QStringList destroyed;
        QPointer<QWidget> first, second;
        {
            cWindow windows;
            windows.SetOwner(&owner);
            QVERIFY(windows.WindowClassRegister(QStringLiteral("SharedCls")));
            first = windows.WindowCreate(0, WS_POPUP);
            second = windows.WindowCreate(0, WS_POPUP);
            // The destroyed handlers record the order in which the windows go.
            connect(first, &QObject::destroyed, this, [&] { destroyed << QStringLiteral("first"); });
            connect(second, &QObject::destroyed, this, [&] { destroyed << QStringLiteral("second"); });
            cWindow rival;
            QVERIFY(!rival.WindowClassRegister(QStringLiteral("sharedcls")));   // letter case ignored
            // Class still returns the name the rival asked for, although registering it failed.
            QCOMPARE(rival.Class(), QStringLiteral("sharedcls"));
            // A cWindow whose registration failed creates no windows.
            QCOMPARE(rival.WindowCreate(0, WS_POPUP), nullptr);
        }
        QVERIFY(first.isNull() && second.isNull());
        // Leaving the scope destroyed both windows, the later one first, and freed the class, so a
        // new object can register the name again.
        QCOMPARE(destroyed, (QStringList{"second", "first"}));
        cWindow again;
        QVERIFY(again.WindowClassRegister(QStringLiteral("SharedCls")));
    }

    void windowDestroyOnlyForItsOwnWindows()
    {
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        windows.WindowClassRegister(QStringLiteral("DestroyCls"));
        QPointer<QWidget> own = windows.WindowCreate(0, WS_POPUP);
        QWidget foreign;
        // A widget this object did not make is refused and left alone.
        QVERIFY(!windows.WindowDestroy(&foreign));
        QVERIFY(windows.WindowDestroy(own));
        QVERIFY(own.isNull());
        // The null pointer left by the deleted window is refused too, and no windows remain in the
        // list.
        QVERIFY(!windows.WindowDestroy(own));
        QVERIFY(windows.Windows().isEmpty());
    }

    void ownerGoneDestroysTheWindowAtItsNextEvent()
    {
        auto *owner = new WindowOwner;
        cWindow windows;
        windows.SetOwner(owner);
        windows.WindowClassRegister(QStringLiteral("OrphanCls"));
        QPointer<QWidget> w = windows.WindowCreate(0, WS_POPUP);
        // With its owner gone, the window destroys itself at its next event through a deferred
        // delete.
        delete owner;
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(w, &probe);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
    }

    void ownerMayEndTheObjectFromInsideAnEvent()
    {
        // As the fade does at its last tick.
        WindowOwner owner;
        auto windows = std::make_unique<cWindow>();
        windows->SetOwner(&owner);
        windows->WindowClassRegister(QStringLiteral("SelfEndCls"));
        windows->AddMsg(kProbe);
        QPointer<QWidget> w = windows->WindowCreate(0, WS_POPUP);
        // The owner ends the cWindow while its window's event is still being handled.
        owner.onEvent = [&](QWidget *) { windows.reset(); };
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(w, &probe);
        QVERIFY(!windows);
        // The window outlives the call, hidden, and is deleted only when deferred deletes run; the
        // class is freed, so the name can be registered again.
        QVERIFY(w && w->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());
        cWindow again;
        QVERIFY(again.WindowClassRegister(QStringLiteral("SelfEndCls")));
    }

    void systemClasses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("className");
        // Kinds 1 to 9 map to standard Qt widgets, with 6 and 7 both giving QTextEdit; 10 and 0,
        // which have no registered class, create nothing.
        QTest::newRow("1 button") << 1 << "QPushButton";
        QTest::newRow("2 combo box") << 2 << "QComboBox";
        QTest::newRow("3 edit") << 3 << "QLineEdit";
        QTest::newRow("4 list box") << 4 << "QListWidget";
        QTest::newRow("5 MDI area") << 5 << "QMdiArea";
        QTest::newRow("6 rich text") << 6 << "QTextEdit";
        QTest::newRow("7 rich text") << 7 << "QTextEdit";
        QTest::newRow("8 scroll bar") << 8 << "QScrollBar";
        QTest::newRow("9 static") << 9 << "QLabel";
        QTest::newRow("10 none") << 10 << "";
        QTest::newRow("0 without a class") << 0 << "";
    }

    void systemClasses()
    {
        QFETCH(int, kind);
        QFETCH(QString, className);
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        // Every message is listed, yet the owner sees none from a standard widget.
        windows.AddMsg(kAllMessages);
        QWidget parent;
        QWidget *w =
            windows.WindowCreate(0, WS_CHILD | WS_VISIBLE, kind, 1, 2, 50, 20, QStringLiteral("Text"), &parent);
        if (className.isEmpty()) {
            QCOMPARE(w, nullptr);
            return;
        }
        QVERIFY(w);
        QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
        QCOMPARE(w->parentWidget(), &parent);
        QVERIFY(!w->isWindow());
        // Windows of the standard kinds keep their own handling.
        QCOMPARE(owner.seen.size(), 0);
        if (auto *button = qobject_cast<QPushButton *>(w))
            QCOMPARE(button->text(), QStringLiteral("Text"));
        // Standard widgets are still destroyed through the object that made them.
        QVERIFY(windows.WindowDestroy(w));
    }

    void stylesMakeTheWindow()
    {
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        // The colour 0x0000FF is read low byte first as red, so the class background checked below
        // is QColor(255, 0, 0).
        windows.WindowClassRegister(QStringLiteral("StyleCls"), 0x0000FF);
        QWidget form;
        // A layered, click-through popup with a parent becomes a Tool window owned by the form,
        // translucent and shown without activating; without WS_VISIBLE it stays hidden.
        QWidget *shadow = windows.WindowCreate(WS_EX_LAYERED | WS_EX_TRANSPARENT, WS_POPUP, 0, 0, 0, 5, 5,
                                               QString(), &form);
        QVERIFY(shadow->isWindow());
        QCOMPARE(shadow->parentWidget(), &form);   // owned by the form, no task bar entry
        QCOMPARE(shadow->windowType(), Qt::Tool);
        QVERIFY(shadow->windowFlags() & Qt::WindowTransparentForInput);
        QVERIFY(shadow->testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(shadow->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!shadow->isVisible());

        // No parent here: TOPMOST adds the stay-on-top hint, TOOLWINDOW makes it a Tool window and
        // WS_VISIBLE shows it at once.
        QWidget *top = windows.WindowCreate(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_POPUP | WS_VISIBLE);
        QVERIFY(top->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(top->windowType(), Qt::Tool);
        QVERIFY(top->isVisible());
        QCOMPARE(top->palette().color(QPalette::Window), QColor(255, 0, 0));

        QCOMPARE(windows.WindowCreate(0, WS_CHILD), nullptr);   // a child needs its parent
    }

    void windowsWithoutAnOwnerGetTheDefaultHandling()
    {
        cWindow windows;
        windows.WindowClassRegister(QStringLiteral("NoOwnerCls"));
        // Even with every message listed, a window without an owner gets the default handling and
        // survives the probe, unlike a window whose owner was deleted.
        windows.AddMsg(kAllMessages);
        QPointer<QWidget> w = windows.WindowCreate(0, WS_POPUP | WS_VISIBLE);
        QVERIFY(w && w->isVisible());
        QEvent probe(kProbe);
        QCoreApplication::sendEvent(w, &probe);
        QVERIFY(w);
    }

    void layeredContents()
    {
        WindowOwner owner;
        cWindow windows;
        windows.SetOwner(&owner);
        windows.WindowClassRegister(QStringLiteral("LayerCls"));
        auto *w = qobject_cast<PrivateWindow *>(windows.WindowCreate(WS_EX_LAYERED, WS_POPUP));
        QImage image(7, 3, QImage::Format_ARGB32_Premultiplied);
        image.fill(qRgba(0, 0, 0, 128));
        // UpdateLayered places the window at the given point with the image's size, here 7 x 3 at
        // (40, 50).
        w->UpdateLayered(QPoint(40, 50), image, 120);
        QCOMPARE(w->geometry(), QRect(40, 50, 7, 3));
        QCOMPARE(w->LayeredAlpha(), 120);
        QCOMPARE(w->LayeredImage(), image);
        // The window alpha is clamped, so 300 becomes 255, unlike the shadow's Transparency
        // setter, which keeps only the low byte.
        w->UpdateLayeredAlpha(300);
        QCOMPARE(w->LayeredAlpha(), 255);
    }
};

QTEST_MAIN(SubclassTest)
#include "test_subclass.moc"
