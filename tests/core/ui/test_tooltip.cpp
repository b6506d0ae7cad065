// Balloon tool tips: the tool list (add, replace, remove, header, width,
// delay), the balloon showing and going on the test clock, and the form
// dressing's step that hands a form's tool-tip texts over.

#include "core/ui/screengrab.h"
#include "core/lib/globals.h"
#include "core/ui/formstyle.h"
#include "core/ui/tooltip.h"
#include "platform/codes/olecolor.h"
#include "platform/component/container.h"
#include "platform/component/usercontrol.h"
#include "platform/forms/clock.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QDir>
#include <QEnterEvent>
#include <QScreen>
#include <QStyleHints>
#include <QTest>

using namespace vlt;
using forms::Clock;

namespace {

// The no-break space the tool list reads as a line break when a tool is added: AddTool turns it
// into "\r\n", while SetToolText keeps it as it stands.
constexpr QChar kNoBreakSpace(0xA0);

// A placed control of the program's own: its tool-tip text is its extender's.
class PlacedProbe : public UserControl
{
public:
    using UserControl::UserControl;
    // The three property overrides are empty; the probe only has to be something a container can
    // place, and it carries no properties of its own.
    void InitProperties() override {}
    void ReadProperties(const PropertyBag &) override {}
    void WriteProperties(PropertyBag &) const override {}
};

// A form whose controls cover the tool-tip cases: two buttons with texts of their own, one button
// without, a label and a text box with texts, and a placed control whose text sits on its site
// rather than on the control.
class frm_TipProbe : public forms::Form
{
public:
    // Borderless, so that its geometry places the controls at known points of the screen for the
    // balloon-position tests.
    frm_TipProbe() : Form(Border::None)
    {
        setObjectName(QStringLiteral("frm_TipProbe"));
        setGeometry(100, 100, 400, 200);
        btn_Save = new forms::PushButton(this, QStringLiteral("Speichern"));
        btn_Save->setGeometry(20, 20, 100, 30);
        btn_Save->SetToolTipText(QStringLiteral("Speichert die Reservation"));
        btn_Close = new forms::PushButton(this, QStringLiteral("Schliessen"));
        btn_Close->setGeometry(140, 20, 100, 30);
        btn_Close->SetToolTipText(QStringLiteral("Schliesst das Fenster"));
        btn_Plain = new forms::PushButton(this, QStringLiteral("Ohne"));
        btn_Plain->setGeometry(260, 20, 100, 30);
        lbl_Date = new forms::Label(this, QStringLiteral("Datum"));
        lbl_Date->setGeometry(20, 70, 100, 20);
        lbl_Date->SetToolTipText(QStringLiteral("Das gewählte Datum"));
        tbx_Name = new forms::TextBox(this);
        tbx_Name->setGeometry(140, 70, 100, 24);
        tbx_Name->SetToolTipText(QStringLiteral("Name & Vorname"));
        // The container is given this form twice, and the placed control gets its tool-tip text
        // through the site that Place hands back, which is where ApplyToolTips later finds and
        // clears it.
        controls = new ControlContainer(this, DesignData(), this);
        placed = new PlacedProbe(this);
        QString error;
        ControlSite *site = controls->Place(QStringLiteral("ucPlaced"), placed, &error);
        site->SetToolTipText(QStringLiteral("Eigenes Steuerelement"));
    }

    // The fields are plain pointers into the form's child tree; the form's destruction deletes
    // them, and aControlThatGoesTakesItsTool deletes btn_Save early, leaving this pointer
    // dangling.
    forms::PushButton *btn_Save;
    forms::PushButton *btn_Close;
    forms::PushButton *btn_Plain;
    forms::Label *lbl_Date;
    forms::TextBox *tbx_Name;
    ControlContainer *controls;
    PlacedProbe *placed;
};

// The mouse comes to rest on the control at a point of the screen.
void Enter(QWidget *control, const QPoint &global)
{
    // The enter event is built by hand, with the local point given as both its local and window
    // position, so the tip sees the mouse come to rest without any real pointer moving.
    const QPointF local = control->mapFromGlobal(global);
    QEnterEvent enter(local, local, global);
    QCoreApplication::sendEvent(control, &enter);
}

void Leave(QWidget *control)
{
    // A bare Leave event, as the tip would get when the mouse goes off the control.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);
}

QPoint CentreOf(const QWidget *w)
{
    // The control's centre in screen coordinates, used as the resting point of the mouse.
    return w->mapToGlobal(w->rect().center());
}

std::uint32_t ColorRefOf(std::uint32_t oleSystemColor)
{
    // The OLE colour is first turned into an RGB value, then packed with red in the low byte,
    // green in the next and blue in the third; this is the form BackColor and ForeColor report, so
    // 0xA2CADD reads back as red 0xDD, green 0xCA, blue 0xA2.
    const QRgb rgb = OleColorToRGB(oleSystemColor);
    return std::uint32_t(qRed(rgb)) | (std::uint32_t(qGreen(rgb)) << 8) | (std::uint32_t(qBlue(rgb)) << 16);
}

int DoubleClick()
{
    // The default delays all derive from this interval d: initial d, auto-pop 10·d and reshow d/5,
    // as the delayTime rows expect.
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// A shown form with balloon tips at the given initial delay.
struct ShownTips
{
    // Declared before tip, so the tip is destroyed first while the form that owns its window still
    // exists.
    frm_TipProbe form;
    clsToolTip tip;

    explicit ShownTips(int delay)
    {
        // The form is shown before the tip is made, so balloons can appear; hiding it later must
        // take a shown balloon away.
        form.show();
        tip.Create(&form);
        // The automatic type sets all three delays from one value: 400 gives initial 400, auto-pop
        // 4000 and reshow 80, and a negative value picks the double-click defaults.
        tip.SetDelayTime(TTDT_AUTOMATIC, delay);
    }
    BalloonTipWindow *Balloon() const { return tip.Balloon(); }
};

} // namespace

// Each test slot builds its own form and tip, except the ApplyToolTips tests, which share the
// global AppToolTip and the G() flags across rows.
class ToolTipTest : public QObject
{
    Q_OBJECT

private slots:
    // The manual clock starts at 0 for every test, so Clock::Advance alone fires the balloon's
    // timers and the delays can be checked to the millisecond.
    void init() { Clock::UseManual(0); }
    void cleanup() { Clock::UseReal(); }

    // Before Create there is no window: every read gives zero or empty, setters are dropped, and
    // AddTool fails without touching the control's own text.
    void withoutWindowEverythingReadsEmpty()
    {
        frm_TipProbe form;
        clsToolTip tip;
        QVERIFY(!tip.ToolTipHeaderShow());
        QVERIFY(!tip.AddTool(form.btn_Save, QStringLiteral("x")));
        QCOMPARE(form.btn_Save->ToolTipText(), QStringLiteral("Speichert die Reservation"));
        // These settings are lost rather than kept for later, as the zero reads just below show.
        tip.SetBackColor(0x123456);
        tip.SetMaxTipWidth(240);
        QCOMPARE(tip.BackColor(), 0u);
        QCOMPARE(tip.ForeColor(), 0u);
        QCOMPARE(tip.DelayTime(TTDT_INITIAL), 0);
        QCOMPARE(tip.MaxTipWidth(), 0);
        QCOMPARE(tip.Margin(0), 0);
        QCOMPARE(tip.ToolCount(), 0);
        QCOMPARE(tip.ToolText(form.btn_Save), QString());
        QVERIFY(!tip.RemoveTool(form.btn_Save));
        QCOMPARE(tip.hWnd(), nullptr);
        QCOMPARE(tip.ToolTipHandle(), nullptr);
        // The header needs no window.
        tip.SetToolTipHeader(QStringLiteral("Kunden"));
        QVERIFY(tip.ToolTipHeaderShow());
        QCOMPARE(tip.ToolTipHeader(), QStringLiteral("Kunden"));
    }

    // Create fails on a null form. The first successful Create makes a top-level window owned by
    // that form; a later Create on another form still returns true but keeps the first window.
    void createsItsWindowOnce()
    {
        frm_TipProbe form, other;
        clsToolTip tip;
        QVERIFY(!tip.Create(nullptr));
        QVERIFY(tip.Create(&form));
        QWidget *window = tip.hWnd();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), &form);     // owned by the form
        QVERIFY(window->isWindow());
        QVERIFY(tip.Create(&other));
        QCOMPARE(tip.hWnd(), window);
        QCOMPARE(tip.ToolTipHandle(), window);
    }

    // The QPointer becomes null once its widget is deleted, so this shows that the tip's end
    // deletes its window even though the owning form lives on.
    void endOfObjectDestroysItsWindow()
    {
        frm_TipProbe form;
        QPointer<QWidget> window;
        {
            clsToolTip tip;
            tip.Create(&form);
            window = tip.hWnd();
        }
        QVERIFY(window.isNull());
    }

    // control picks the target, text goes to AddTool, own is the target's text beforehand, added
    // and toolText are what the tool list should report, and ownAfter is the control's text
    // afterwards: taken over and cleared on success, left alone on failure.
    void addTool_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("toolText");
        QTest::addColumn<QString>("ownAfter");
        const QString nbsp(kNoBreakSpace);
        // An empty given text makes the tool take the control's own text, with each "&" turned
        // into "+"; a given text is used as passed.
        QTest::newRow("own text, ampersands become plus")
            << "button" << "" << "Speichern & schliessen" << "" << true << "Speichern + schliessen" << "";
        QTest::newRow("given text keeps its ampersands") << "button" << "A & B" << "x" << "" << true << "A & B" << "";
        QTest::newRow("header line in front") << "button" << "Neu" << "" << "Kunden" << true << "Kunden\r\nNeu" << "";
        QTest::newRow("no-break space starts a line")
            << "button" << "Zeile 1" + nbsp + "Zeile 2" << "" << "" << true << "Zeile 1\r\nZeile 2" << "";
        // With both texts empty the tool is still added but stays silent, and the header is not
        // put in front of nothing.
        QTest::newRow("empty text: a silent tool, no header") << "button" << "" << "" << "Kunden" << true << "" << "";
        QTest::newRow("text box") << "textbox" << "" << "Name" << "" << true << "Name" << "";
        // A label cannot take a tool, and neither can a button that sits on no form; both keep
        // their own text.
        QTest::newRow("a label has no window") << "label" << "Tipp" << "Tipp" << "" << false << "" << "Tipp";
        QTest::newRow("a control without a container") << "orphan" << "Tipp" << "Tipp" << "" << false << "" << "Tipp";
    }

    void addTool()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, own);
        QFETCH(QString, header);
        QFETCH(bool, added);
        QFETCH(QString, toolText);
        QFETCH(QString, ownAfter);
        frm_TipProbe form;
        forms::PushButton orphan;
        // Picks the target named by the row; anything unnamed falls to the save button. The orphan
        // button has no parent at all.
        QWidget *target = control == QLatin1String("label") ? static_cast<QWidget *>(form.lbl_Date)
                          : control == QLatin1String("textbox") ? static_cast<QWidget *>(form.tbx_Name)
                          : control == QLatin1String("orphan") ? static_cast<QWidget *>(&orphan)
                                                               : form.btn_Save;
        // The own text is set through Qt's dynamic property of that name, the same property read
        // back in the final comparisons.
        target->setProperty("ToolTipText", own);
        clsToolTip tip;
        tip.Create(&form);
        if (!header.isEmpty())
            tip.SetToolTipHeader(header);
        QCOMPARE(tip.AddTool(target, text), added);
        QCOMPARE(tip.HasToolTip(target), added);
        QCOMPARE(tip.ToolCount(), added ? 1 : 0);
        QCOMPARE(tip.ToolText(target), toolText);
        QCOMPARE(target->property("ToolTipText").toString(), ownAfter);
        // fIsWindow is false only for the label; the orphan counts as a window, so its failure
        // comes from having no form rather than from being windowless.
        QCOMPARE(tip.fIsWindow(target), control != QLatin1String("label"));
    }

    // A second AddTool for a control that already has a tool returns false, neither takes nor
    // clears the control's new text, and the tool keeps its first text.
    void secondAddLeavesTheControlAlone()
    {
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        QVERIFY(tip.AddTool(form.btn_Save, QStringLiteral("Erster")));
        form.btn_Save->SetToolTipText(QStringLiteral("Zweiter"));
        QVERIFY(!tip.AddTool(form.btn_Save, QStringLiteral("Zweiter")));
        QCOMPARE(form.btn_Save->ToolTipText(), QStringLiteral("Zweiter"));
        QCOMPARE(tip.ToolText(form.btn_Save), QStringLiteral("Erster"));
        QCOMPARE(tip.ToolCount(), 1);
    }

    // SetToolText replaces a tool's text, does nothing for a control without a tool, and removes
    // the tool when the text is empty.
    void replaceAndRemove()
    {
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        tip.AddTool(form.btn_Save, QStringLiteral("Alt"));
        tip.AddTool(form.btn_Close, QStringLiteral("Zu"));
        tip.SetToolTipHeader(QStringLiteral("Kopf"));
        const QString nbsp(kNoBreakSpace);
        // Replacing puts the header in front but keeps a no-break space.
        tip.SetToolText(form.btn_Save, "Neu" + nbsp + "Text");
        QCOMPARE(tip.ToolText(form.btn_Save), "Kopf\r\nNeu" + nbsp + "Text");
        tip.SetToolTipHeaderShow(false);
        // With the header switched off nothing is put in front, and the text is cut at the
        // embedded NUL, leaving only "Vor".
        tip.SetToolText(form.btn_Save, QStringLiteral("Vor") + QChar(0) + QStringLiteral("Nach"));
        QCOMPARE(tip.ToolText(form.btn_Save), QStringLiteral("Vor"));
        // A control without a tool gets none.
        tip.SetToolText(form.btn_Plain, QStringLiteral("Neu"));
        QVERIFY(!tip.HasToolTip(form.btn_Plain));
        QCOMPARE(tip.ToolCount(), 2);
        // An empty text removes the tool.
        tip.SetToolText(form.btn_Save, QString());
        QVERIFY(!tip.HasToolTip(form.btn_Save));
        QCOMPARE(tip.ToolCount(), 1);
        // The tool was already removed by the empty text, so RemoveTool reports false here.
        QVERIFY(!tip.RemoveTool(form.btn_Save));
        QVERIFY(tip.RemoveTool(form.btn_Close));
        QCOMPARE(tip.ToolCount(), 0);
        // A removed control can be added again.
        QVERIFY(tip.AddTool(form.btn_Close, QStringLiteral("Wieder")));
    }

    // Deleting a control removes its tool by itself, taking the count from 2 to 1; a fresh button,
    // even one at the same address, starts without a tool.
    void aControlThatGoesTakesItsTool()
    {
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        tip.AddTool(form.btn_Save, QStringLiteral("a"));
        tip.AddTool(form.btn_Close, QStringLiteral("b"));
        delete form.btn_Save;
        QCOMPARE(tip.ToolCount(), 1);
        auto *fresh = new forms::PushButton(&form);
        QVERIFY(!tip.HasToolTip(fresh));
        QVERIFY(tip.AddTool(fresh, QStringLiteral("c")));
    }

    void maxTipWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("read");
        // Zero and negative widths both mean no limit and read back as 65535; larger widths keep
        // only their low 16 bits, so 70000 − 65536 gives 4464.
        QTest::newRow("0 is no limit") << 0 << 65535;
        QTest::newRow("negative is no limit") << -5 << 65535;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("240") << 240 << 240;
        QTest::newRow("low 16 bits") << 70000 << 4464;
    }

    void maxTipWidth()
    {
        QFETCH(int, width);
        QFETCH(int, read);
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        QCOMPARE(tip.MaxTipWidth(), 65535);    // no limit at first
        tip.SetMaxTipWidth(width);
        QCOMPARE(tip.MaxTipWidth(), read);
    }

    // With d the double-click interval, setting one type leaves the other two at their defaults;
    // only the automatic type sets all three at once.
    void delayTime_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("initial");
        QTest::addColumn<int>("autoPop");
        QTest::addColumn<int>("reshow");
        const int d = DoubleClick();
        QTest::newRow("automatic sets all three") << TTDT_AUTOMATIC << 400 << 400 << 4000 << 80;
        QTest::newRow("automatic, negative: defaults") << TTDT_AUTOMATIC << -1 << d << 10 * d << d / 5;
        QTest::newRow("initial alone") << TTDT_INITIAL << 250 << 250 << 10 * d << d / 5;
        QTest::newRow("auto-pop alone") << TTDT_AUTOPOP << 7000 << d << 7000 << d / 5;
        QTest::newRow("reshow alone") << TTDT_RESHOW << 30 << d << 10 * d << 30;
        // The type is masked, so 4 acts as automatic and 7 as initial: automatic 300 gives
        // auto-pop 3000 and reshow 60.
        QTest::newRow("type masked: 4 is automatic") << 4 << 300 << 300 << 3000 << 60;
        QTest::newRow("type masked: 7 is initial") << 7 << 90 << 90 << 10 * d << d / 5;
    }

    void delayTime()
    {
        QFETCH(int, type);
        QFETCH(int, ms);
        QFETCH(int, initial);
        QFETCH(int, autoPop);
        QFETCH(int, reshow);
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        // Moving away with 1234 and back with -1 makes each row start from the defaults, and
        // proves -1 restores them instead of being ignored.
        tip.SetDelayTime(TTDT_AUTOMATIC, 1234);   // away from the defaults first
        tip.SetDelayTime(TTDT_AUTOMATIC, -1);
        tip.SetDelayTime(type, ms);
        QCOMPARE(tip.DelayTime(TTDT_INITIAL), initial);
        // Reading the automatic type gives the initial delay.
        QCOMPARE(tip.DelayTime(TTDT_AUTOMATIC), initial);
        QCOMPARE(tip.DelayTime(TTDT_AUTOPOP), autoPop);
        QCOMPARE(tip.DelayTime(TTDT_RESHOW), reshow);
    }

    // A margin side that has never been set reads 0, and a side index outside the known sides is
    // ignored on write and reads 0.
    void marginsAndColours()
    {
        frm_TipProbe form;
        clsToolTip tip;
        tip.Create(&form);
        tip.SetMargin(1, 5);
        tip.SetMargin(4, 9);       // no such side
        QCOMPARE(tip.Margin(0), 0);
        QCOMPARE(tip.Margin(1), 5);
        QCOMPARE(tip.Margin(4), 0);
        // The desktop's tool-tip colours until the main window sets its own.
        QCOMPARE(tip.BackColor(), ColorRefOf(0x80000018));
        QCOMPARE(tip.ForeColor(), ColorRefOf(0x80000017));
        tip.SetBackColor(0xA2CADD);
        tip.SetForeColor(0x292A33);
        QCOMPARE(tip.BackColor(), 0xA2CADDu);
        QCOMPARE(tip.ForeColor(), 0x292A33u);
    }

    // The balloon appears exactly when the 400 ms initial delay has passed, not a millisecond
    // before, and pops exactly 4000 ms later, the auto-pop delay that 400 implies.
    void balloonShowsAfterRestingAndPops()
    {
        ShownTips t(400);
        t.tip.AddTool(t.form.btn_Save, QStringLiteral("Speichern"));
        BalloonTipWindow *balloon = t.Balloon();
        const QPoint mouse = CentreOf(t.form.btn_Save);
        Enter(t.form.btn_Save, mouse);
        Clock::Advance(399);
        QVERIFY(!balloon->isVisible());
        Clock::Advance(1);
        QVERIFY(balloon->isVisible());
        QCOMPARE(balloon->ShownTool(), t.form.btn_Save);
        QCOMPARE(balloon->ShownText(), QStringLiteral("Speichern"));
        // The stem points just below the mouse; the body hangs below it.
        QCOMPARE(balloon->geometry().top(), mouse.y() + 2);
        QVERIFY(balloon->geometry().left() < mouse.x());
        Clock::Advance(3999);
        QVERIFY(balloon->isVisible());
        Clock::Advance(1);
        QVERIFY(!balloon->isVisible());
    }

    void balloonGoes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse leaves") << "leave";
        QTest::newRow("click") << "press";
        QTest::newRow("tool removed") << "remove";
        QTest::newRow("form hidden") << "hide";
    }

    // Each way of ending takes the balloon away at once, and advancing 5000 ms, past the auto-pop
    // of 1000, checks that no timer left running brings it back.
    void balloonGoes()
    {
        QFETCH(QString, how);
        ShownTips t(100);
        frm_TipProbe &form = t.form;
        clsToolTip &tip = t.tip;
        tip.AddTool(form.btn_Save, QStringLiteral("Speichern"));
        Enter(form.btn_Save, CentreOf(form.btn_Save));
        Clock::Advance(100);
        QVERIFY(tip.Balloon()->isVisible());
        if (how == QLatin1String("leave")) {
            Leave(form.btn_Save);
        } else if (how == QLatin1String("press")) {
            QTest::mousePress(form.btn_Save, Qt::LeftButton);
        } else if (how == QLatin1String("remove")) {
            tip.RemoveTool(form.btn_Save);
        } else {
            form.hide();
        }
        QVERIFY(!tip.Balloon()->isVisible());
        Clock::Advance(5000);
        QVERIFY(!tip.Balloon()->isVisible());
    }

    // An initial delay of 500 gives a reshow delay of 100.
    void nextToolShowsAfterTheReshowDelay()
    {
        ShownTips t(500);   // reshow 100
        frm_TipProbe &form = t.form;
        clsToolTip &tip = t.tip;
        tip.AddTool(form.btn_Save, QStringLiteral("Speichern"));
        tip.AddTool(form.btn_Close, QStringLiteral("Schliessen"));
        Enter(form.btn_Save, CentreOf(form.btn_Save));
        Clock::Advance(500);
        // The Leave hides the first balloon, so entering the next tool waits the full initial
        // delay: nothing at 499 ms, the new text at 500.
        Leave(form.btn_Save);
        Enter(form.btn_Close, CentreOf(form.btn_Close));
        // The first balloon went with the mouse; the next one comes after the initial delay.
        Clock::Advance(499);
        QVERIFY(!tip.Balloon()->isVisible());
        Clock::Advance(1);
        QCOMPARE(tip.Balloon()->ShownText(), QStringLiteral("Schliessen"));

        // Straight from a shown balloon to the next tool: the reshow delay.
        Enter(form.btn_Save, CentreOf(form.btn_Save));
        QVERIFY(!tip.Balloon()->isVisible());
        Clock::Advance(100);
        QCOMPARE(tip.Balloon()->ShownText(), QStringLiteral("Speichern"));
    }

    // With default delays, 10000 ms is well past the initial delay, so the absence of a balloon
    // comes from the disabled button, not from timing.
    void disabledControlsShowNoBalloon()
    {
        ShownTips t(-1);
        t.tip.AddTool(t.form.btn_Save, QStringLiteral("Speichern"));
        t.form.btn_Save->setEnabled(false);
        Enter(t.form.btn_Save, CentreOf(t.form.btn_Save));
        Clock::Advance(10000);
        QVERIFY(!t.Balloon()->isVisible());
    }

    void widthAndLines()
    {
        ShownTips t(10);
        frm_TipProbe &form = t.form;
        clsToolTip &tip = t.tip;
        const QString longText =
            QStringLiteral("Diese Reservation überschneidet sich mit einer anderen Reservation desselben Objekts");
        // Since a second AddTool is refused, the text is changed by removing and re-adding the
        // tool; Leave then Enter restarts the wait, and 10 ms is the initial delay, so the balloon
        // is up when its size is read.
        auto balloonSize = [&](const QString &text) {
            tip.RemoveTool(form.btn_Save);
            tip.AddTool(form.btn_Save, text);
            Leave(form.btn_Save);
            Enter(form.btn_Save, QPoint(150, 130));
            Clock::Advance(10);
            return tip.Balloon()->size();
        };
        const QSize oneLine = balloonSize(QStringLiteral("Zeile"));
        const QSize unlimited = balloonSize(longText);
        // Without a width limit even the long text stays on one line.
        QCOMPARE(unlimited.height(), oneLine.height());
        QVERIFY(unlimited.width() > 400);
        tip.SetMaxTipWidth(240);
        const QSize wrapped = balloonSize(longText);
        QVERIFY(wrapped.height() > oneLine.height());
        QVERIFY(wrapped.width() <= 240 + 2 * 8 + 2 * 16);   // text, padding and stem room
        // Back to no limit, so the extra height of the two-line text comes from the no-break
        // space's line break, not from wrapping.
        tip.SetMaxTipWidth(0);
        const QSize twoLines = balloonSize(QStringLiteral("Zeile") + kNoBreakSpace + QStringLiteral("Zeile"));
        QVERIFY(twoLines.height() > oneLine.height());
    }

    void balloonAboveTheMouseAtTheScreensFoot()
    {
        ShownTips t(10);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The form is moved so that the button sits near the foot of the available area, leaving
        // no room for a balloon hanging below the mouse.
        t.form.move(screen.left() + 50, screen.bottom() - 60);
        t.tip.AddTool(t.form.btn_Save, QStringLiteral("Unten"));
        const QPoint mouse = CentreOf(t.form.btn_Save);
        Enter(t.form.btn_Save, mouse);
        Clock::Advance(10);
        QVERIFY(t.Balloon()->isVisible());
        // Here the balloon flips above the mouse and still fits inside the available area.
        QVERIFY(t.Balloon()->geometry().bottom() < mouse.y());
        QVERIFY(screen.contains(t.Balloon()->geometry()));
    }

    // The packed colours paint with red taken from the low byte: back 0xA2CADD shows as rgb(221,
    // 202, 162) and fore 0x292A33 as rgb(51, 42, 41).
    void balloonPaintsInItsColours()
    {
        ShownTips t(10);
        frm_TipProbe &form = t.form;
        clsToolTip &tip = t.tip;
        tip.SetBackColor(0xA2CADD);
        tip.SetForeColor(0x292A33);
        tip.AddTool(form.btn_Save, QStringLiteral("Speichern"));
        Enter(form.btn_Save, CentreOf(form.btn_Save));
        Clock::Advance(10);
        const QImage image = tip.Balloon()->grab().toImage();
        // Four pixels from the right and ten from the foot lie in the body's background; the row
        // fourteen pixels from the foot is scanned until one pixel shows the text colour.
        const QPoint inside(image.width() - 4, image.height() - 10);
        QCOMPARE(QColor(image.pixel(inside)), QColor(221, 202, 162));
        bool textInk = false;
        for (int x = 0; x < image.width() && !textInk; ++x)
            textInk = QColor(image.pixel(x, image.height() - 14)) == QColor(51, 42, 41);
        QVERIFY(textInk);
    }

    void applyToolTips_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("tool tips on") << true;
        QTest::newRow("tool tips off") << false;
    }

    // AppToolTip and G() are globals shared with other tests, so the count is taken before and the
    // flag is put back to false at the end.
    void applyToolTips()
    {
        QFETCH(bool, on);
        frm_TipProbe main;
        QVERIFY(AppToolTip().Create(&main));
        G().ToolTips = on;
        frm_TipProbe form;
        const int before = AppToolTip().ToolCount();
        // With the flag on, four tools come from the two buttons with texts, the text box and the
        // placed control; the plain button and the label get none.
        ApplyToolTips(&form);
        QCOMPARE(AppToolTip().HasToolTip(form.btn_Save), on);
        QCOMPARE(AppToolTip().HasToolTip(form.btn_Close), on);
        QCOMPARE(AppToolTip().HasToolTip(form.tbx_Name), on);
        QCOMPARE(AppToolTip().HasToolTip(form.placed), on);
        QVERIFY(!AppToolTip().HasToolTip(form.btn_Plain));
        QVERIFY(!AppToolTip().HasToolTip(form.lbl_Date));
        QCOMPARE(AppToolTip().ToolCount(), before + (on ? 4 : 0));
        // Passed as they are: the ampersand stays.
        if (on)
            QCOMPARE(AppToolTip().ToolText(form.tbx_Name), QStringLiteral("Name & Vorname"));
        // The own texts are cleared whether or not balloons are on, the placed control's on its
        // site.
        QCOMPARE(form.btn_Save->ToolTipText(), QString());
        QCOMPARE(form.tbx_Name->ToolTipText(), QString());
        QCOMPARE(form.controls->Site(QStringLiteral("ucPlaced"))->ToolTipText(), QString());
        // A label keeps its plain tool tip while balloons are on.
        QCOMPARE(form.lbl_Date->ToolTipText(), on ? QStringLiteral("Das gewählte Datum") : QString());
        // Nothing more the second time.
        ApplyToolTips(&form);
        QCOMPARE(AppToolTip().ToolCount(), before + (on ? 4 : 0));
        G().ToolTips = false;
    }

    // The form dressing includes the ApplyToolTips step, so a styled form's buttons end up in the
    // global tool list.
    void formDressingAppliesToolTips()
    {
        frm_TipProbe main;
        AppToolTip().Create(&main);
        G().ToolTips = true;
        frm_TipProbe form;
        ApplyFormStyle(&form);
        QVERIFY(AppToolTip().HasToolTip(form.btn_Close));
        G().ToolTips = false;
    }

    void screenshot()
    {
        // Runs only under the xcb platform, since it grabs real screen pixels.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: bash scripts/xvfb-program.sh core_ui_test_tooltip screenshot");
        demo::Backdrop backdrop;
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        frm_TipProbe form;
        form.setStyleSheet(QStringLiteral("background: rgb(70, 60, 58);"));
        form.move(200, 150);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // As the main window sets it up.
        clsToolTip tip;
        tip.Create(&form);
        tip.SetMaxTipWidth(240);
        tip.SetDelayTime(TTDT_AUTOMATIC, 300);
        tip.SetBackColor(0xA2CADD);
        tip.SetForeColor(0x292A33);
        tip.SetToolTipHeader(QStringLiteral("Reservation"));
        tip.AddTool(form.btn_Save, QStringLiteral("Speichert die Reservation mit allen gewählten Objekten")
                                       + kNoBreakSpace + QStringLiteral("Taste: F2"));
        Enter(form.btn_Save, CentreOf(form.btn_Save));
        Clock::Advance(300);
        // Advancing the manual clock shows the balloon, but it still has to be exposed, and the
        // short wait lets it paint before the grab.
        QVERIFY(QTest::qWaitForWindowExposed(tip.Balloon()));
        QTest::qWait(100);
        // The balloon and the button's screen rectangle, joined and widened by 20 pixels on each
        // side, make the saved picture.
        const QRect area = tip.Balloon()->geometry().united(form.btn_Save->rect().translated(
                                                                 form.btn_Save->mapToGlobal(QPoint(0, 0))))
                               .adjusted(-20, -20, 20, 20);
        QDir().mkpath(QStringLiteral(VLT_ARTIFACTS_DIR));
        QVERIFY(demo::SaveScreen(area, QStringLiteral(VLT_ARTIFACTS_DIR "/balloon_tooltip.png")));
    }
};

// The test's own main with an application object; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(ToolTipTest)
#include "test_tooltip.moc"
