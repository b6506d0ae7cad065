// kv_Button as a host sees it: created by ProgID from the program folder's
// registry, its properties and bag, the animations it is given, and the order
// of its events with its timers fired by hand.
#include <QApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "controls/imagebutton/buttonfixture.h"
#include "platform/component/container.h"
#include "platform/component/controlloader.h"

using namespace vlt;
using vlt::test::GifPicture;

namespace {

const QString kProgID = QStringLiteral("kv_Button.kvButton");

constexpr uint Ole(int r, int g, int b) { return uint(r | (g << 8) | (b << 16)); }

// Records the control's events by name, with the arguments that matter.
class Recorder : public QObject
{
    Q_OBJECT
public:
    QStringList log;
    bool cancelKey = false;   // the KeyDown handler sets KeyCode to 0
    // Old-style SIGNAL/SLOT strings are matched only at run time, so each connect is checked. A
    // failed QVERIFY returns from Attach alone: the failure is recorded, but the later signals
    // stay unconnected. DirectConnection runs every slot inside the control's emit, so a slot can
    // change a reference argument before the control reads it back.
    void Attach(QObject *c)
    {
        QVERIFY(connect(c, SIGNAL(Click(QString &)), this, SLOT(Click(QString &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(DblClick(QString &)), this, SLOT(DblClick(QString &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(ClickRepeat(QString &)), this, SLOT(ClickRepeat(QString &)),
                        Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseLeave()), this, SLOT(MouseLeave()), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseDown(short &, short &, float &, float &, QString &)), this,
                        SLOT(MouseDown(short &, short &, float &, float &, QString &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseUp(short &, short &, float &, float &, QString &)), this,
                        SLOT(MouseUp(short &, short &, float &, float &, QString &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseMove(short &, short &, float &, float &, QString &)), this,
                        SLOT(MouseMove(short &, short &, float &, float &, QString &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyDown(short &, short &)), this, SLOT(KeyDown(short &, short &)),
                        Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyUp(short &, short &)), this, SLOT(KeyUp(short &, short &)),
                        Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyPress(short &)), this, SLOT(KeyPress(short &)), Qt::DirectConnection));
    }
public slots:
    // Element names are appended as they arrive, so a click on the surface logs "Click:Control".
    void Click(QString &e) { log << QStringLiteral("Click:") + e; }
    void DblClick(QString &e) { log << QStringLiteral("DblClick:") + e; }
    void ClickRepeat(QString &e) { log << QStringLiteral("ClickRepeat:") + e; }
    void MouseLeave() { log << QStringLiteral("MouseLeave"); }
    // The second short is not logged. Button 1 at x 5, y 6 on the surface logs
    // "MouseDown1@5,6:Control"; the events rows compare against exactly this text.
    void MouseDown(short &b, short &, float &x, float &y, QString &e)
    {
        log << QStringLiteral("MouseDown%1@%2,%3:%4").arg(b).arg(x).arg(y).arg(e);
    }
    void MouseUp(short &b, short &, float &x, float &y, QString &e)
    {
        log << QStringLiteral("MouseUp%1@%2,%3:%4").arg(b).arg(x).arg(y).arg(e);
    }
    void MouseMove(short &b, short &, float &x, float &y, QString &e)
    {
        log << QStringLiteral("MouseMove%1@%2,%3:%4").arg(b).arg(x).arg(y).arg(e);
    }
    // The code is written back through the reference, so with cancelKey set the control reads 0
    // after its emit returns; the "space cancelled" row then sees no press (S0 R-).
    void KeyDown(short &k, short &)
    {
        log << QStringLiteral("KeyDown%1").arg(k);
        if (cancelKey)
            k = 0;
    }
    void KeyUp(short &k, short &) { log << QStringLiteral("KeyUp%1").arg(k); }
    void KeyPress(short &k) { log << QStringLiteral("KeyPress%1").arg(k); }
};

// Receives the OLE drag signals in dropsReachTheHost. Each line records the effect, the position,
// the state (for DragOver) and the mime text, so a copy-drag entering at 3,4 with text "x" logs
// "over 1 3,4 state 0 x".
class DropRecorder : public QObject
{
    Q_OBJECT
public:
    QStringList log;
public slots:
    void DragOver(QMimeData *d, int &effect, short &, short &, float &x, float &y, short &state)
    {
        log << QStringLiteral("over %1 %2,%3 state %4 %5").arg(effect).arg(x).arg(y).arg(state).arg(d->text());
    }
    void DragDrop(QMimeData *d, int &effect, short &, short &, float &x, float &y)
    {
        log << QStringLiteral("drop %1 %2,%3 %4").arg(effect).arg(x).arg(y).arg(d->text());
    }
};

// A form holding one placed kv_Button.
struct Host
{
    QWidget form;
    // The container is built on the form, so the form, declared first, must already exist. Every
    // control the container places becomes a child of that form.
    ControlContainer container;
    ControlSite *site = nullptr;
    QWidget *control = nullptr;

    // The folder defaults to the staged program folder, where the ProgID registry lives. If
    // placing fails, QVERIFY2 returns from the constructor and leaves control null.
    explicit Host(const DesignData &design = DesignData(), const QString &folder = QString())
        : container(&form, design)
    {
        form.resize(300, 200);
        container.SetFolder(folder.isEmpty() ? QStringLiteral(VLT_DIST_DIR) : folder);
        QString error;
        site = container.PlaceByProgID(QStringLiteral("btn"), kProgID, &error);
        QVERIFY2(site, qPrintable(error));
        control = site->Control();
        // Only a design with no entry for "btn" gets the 60×40 placement at 10,10; a loaded design
        // keeps whatever its entry gives. borderAndFocusShapes relies on this 60×40 size.
        if (!design.Control(QStringLiteral("btn")))
            site->Move(10, 10, 60, 40);
        form.show();
        // Focus only moves within the active window, so without this the focus steps in events
        // could not change the control's focus.
        QApplication::setActiveWindow(&form);
        // Delivers the show and activation events before a test starts sending its own.
        QCoreApplication::processEvents();
    }
    QVariant Get(const char *name) const { return control->property(name); }
    // setProperty returns false for a name that is not a declared property (it would create a
    // dynamic one instead), so a misspelt name fails the test. A declared property whose setter
    // refuses the value still returns true; refusedValues checks the value instead.
    void Set(const char *name, const QVariant &v) { QVERIFY2(control->setProperty(name, v), name); }
    // The events rows show 0 at rest, 1 while pressed, 2 over a button with an over picture, and 4
    // after a release.
    int State() const { return Get("State").toInt(); }
    QTimer *Timer(const char *name) const { return control->findChild<QTimer *>(QLatin1String(name)); }
    // Emits the named timer's timeout at once through the meta-object system, so its slot runs
    // without waiting. The timer's own active state is left as it was; whether it stops is up to
    // the control's handler.
    void Fire(const char *name) { QMetaObject::invokeMethod(Timer(name), "timeout"); }
    // sendEvent delivers straight to the control, with no hit-testing and no enter or leave
    // events. The held buttons are given apart from the button that changed, so a release passes
    // NoButton as held.
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(control->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &e);
    }
    // Always the space bar, with text " ". The time stamp lets the unmarked-repeat rows make a
    // release and a press carry the same stamp.
    void Key(QEvent::Type type, bool autoRepeat = false, ulong timestamp = 0)
    {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), autoRepeat);
        e.setTimestamp(timestamp);
        QCoreApplication::sendEvent(control, &e);
    }
};

// SaveControl writes the control's current properties into the container's design; a copy of that
// design is returned. On failure it still returns, after a warning, so the caller's checks catch
// it.
DesignData Saved(Host &host)
{
    QString error;
    if (!host.container.SaveControl(QStringLiteral("btn"), &error))
        qWarning() << error;
    return host.container.Design();
}

// A design entry with only a name and a ProgID, so a Host loading it reads every property from an
// empty bag. Because the entry exists, Host does not move the control.
DesignData EmptyBag()
{
    DesignData empty;
    DesignControl c;
    c.Name = QStringLiteral("btn");
    c.ProgID = kProgID;
    empty.SetControl(c);
    return empty;
}

} // namespace

class TestKvButton : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_dir lives for the whole test run, so every data row and every Host can resolve its
    // pictures and registry there.
    QString Path(const char *name) const { return m_dir.filePath(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // The temporary folder is a program folder of its own: the registry
        // and the libraries of the staged one, and the test's pictures.
        const QString dist = QStringLiteral(VLT_DIST_DIR);
        // The registry is copied so that a ProgID lookup from m_dir finds the control; the
        // libraries are reached through a link rather than copied.
        QVERIFY(QFile::copy(dist + QStringLiteral("/controls.json"), Path("controls.json")));
        QVERIFY(QFile::link(dist + QStringLiteral("/Controls"), Path("Controls")));
        // red.png is the picture used for the picture and icon properties, blue.bmp the non-GIF
        // still.
        QVERIFY(test::Filled(8, 8, Qt::red).save(Path("red.png")));
        QVERIFY(test::Filled(8, 8, Qt::blue).save(Path("blue.bmp")));
        const QImage a = test::Filled(4, 4, Qt::red), b = test::Filled(4, 4, Qt::green),
                     c = test::Filled(4, 4, Qt::blue);
        // GIFs with one, two and three frames (delays 10, 20, 30) drive the aniPicture rows; the
        // first frame's delay of 10 appears there as a 100 ms rotator interval.
        QVERIFY(test::WriteFile(Path("one.gif"), test::MakeGif(4, 4, {GifPicture{a, 10}})));
        QVERIFY(test::WriteFile(Path("two.gif"), test::MakeGif(4, 4, {GifPicture{a, 10}, GifPicture{b, 20}})));
        QVERIFY(test::WriteFile(Path("three.gif"), test::MakeGif(4, 4, {GifPicture{a, 10}, GifPicture{b, 20},
                                                                        GifPicture{c, 30}})));
    }

    void createdByProgID()
    {
        Host h;
        QVERIFY(AsControl(h.control));
        // 500 is the same value the bag rows give for a new control.
        QCOMPARE(h.Get("RepeatDelay").toInt(), 500);
        QString error;
        // An unknown class under the same library prefix must fail and fill error, not return a
        // control.
        QVERIFY(!CreateControlByProgID(QStringLiteral("kv_Button.kvNothing"), &h.form,
                                       QStringLiteral(VLT_DIST_DIR), &error));
        QVERIFY(!error.isEmpty());
        // The three timers exist from the start, stopped.
        for (const char *t : {"ctmrRepeat", "ctmrRotator", "ctmrMouseUp"}) {
            QVERIFY2(h.Timer(t), t);
            QVERIFY(!h.Timer(t)->isActive());
        }
    }

    // Every persisted property: the value of a new control, the value read
    // from a bag without the key, and another value that must survive the bag.
    void bag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("fresh");
        QTest::addColumn<QVariant>("bagDefault");
        QTest::addColumn<QVariant>("other");
        // The row name serves both as the data tag and as the property name read in bag().
        auto row = [](const char *n, QVariant f, QVariant b, QVariant o) {
            QTest::newRow(n) << QString::fromLatin1(n) << f << b << o;
        };
        // An empty QString, not an invalid QVariant, so that `same` can compare it against a
        // picture property by its string.
        const QVariant none = QString();
        const QVariant pic = QStringLiteral("red.png");
        row("Enabled", true, true, false);
        row("AutoRedraw", true, true, false);
        row("MousePointer", 0, 0, 11);
        // Colours are given as uint, so that a uint property compares equal without needing a
        // string fallback.
        row("MaskColor", 0x8000000Fu, 0x8000000Fu, Ole(1, 2, 3));
        row("MouseIcon", none, none, pic);
        row("Picture", none, none, pic);
        row("PictureDown", none, none, pic);
        row("PictureOver", none, none, pic);
        row("PictureDisabled", none, none, pic);
        row("TransparentColor", 0u, 0u, Ole(255, 0, 255));
        row("TransColorTopLeft", false, false, true);
        row("UseShadow", false, false, true);
        row("ShadowColor", 0x444444u, 0x444444u, Ole(9, 8, 7));
        row("ShadowDistance", 1, 1, 3);
        row("ShowSmooth", false, false, true);
        row("UseTransparency", true, true, false);
        row("ShowFocusRect", false, false, true);
        row("OLEDropMode", 0, 0, 1);
        row("OLEDragMode", 0, 0, 1);
        row("BorderStyle", 0, 0, 1);
        row("FillStyle", 0, 0, 5);
        row("BackStyle", 0, 0, 1);
        row("BackColor", 0x8000000Du, 0x8000000Du, Ole(9, 9, 9));
        row("UseRotation", false, false, true);
        // A float, so the QVariant matches a float property directly; 45.5 also checks that the
        // fraction survives the bag.
        row("Rotation", 0.0f, 0.0f, 45.5f);
        row("UseXPBalloonTips", false, false, true);
        row("RepeatDelay", 500, 500, 250);
        row("RepeatIntervall", 100, 100, 40);
        row("UseDirectX", false, false, true);
        row("ShowBorder", false, false, true);
        row("BorderColor", 0u, 0u, Ole(0, 0, 255));
    }
    void bag()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, fresh);
        QFETCH(QVariant, bagDefault);
        QFETCH(QVariant, other);
        const QByteArray n = name.toLatin1();
        // Falls back to comparing strings, because the stored type can differ from the row's, for
        // example an int property against an unsigned row value, or an empty picture name.
        auto same = [](const QVariant &got, const QVariant &want) {
            return got == want || got.toString() == want.toString();
        };

        // Placed new: the initial values, and a save writes no key at all.
        Host placed(DesignData(), m_dir.path());
        QVERIFY2(same(placed.Get(n), fresh), qPrintable(placed.Get(n).toString()));
        // Untouched properties write nothing, so an empty key list proves that no property is
        // saved at its default.
        QCOMPARE(Saved(placed).Control(QStringLiteral("btn"))->Properties.Keys(), QStringList());

        // Loaded from a bag without keys: the defaults.
        Host loaded(EmptyBag(), m_dir.path());
        QVERIFY2(same(loaded.Get(n), bagDefault), qPrintable(loaded.Get(n).toString()));

        // A write reports the change under the property's name, and the value
        // survives a save and a load.
        Host changed(DesignData(), m_dir.path());
        // Each entry records the control's name and the property's name, in that order, which the
        // contains check below matches.
        QSignalSpy spy(&changed.container, &ControlContainer::PropertyChanged);
        changed.Set(n, other);
        QVERIFY(spy.contains(QVariantList{QStringLiteral("btn"), name}));
        const DesignData saved = Saved(changed);
        QVERIFY(saved.Control(QStringLiteral("btn"))->Properties.Contains(name));
        // The saved design has an entry for "btn", so this Host loads the bag instead of placing
        // the control new.
        Host again(saved, m_dir.path());
        QVERIFY2(same(again.Get(n), other), qPrintable(again.Get(n).toString()));
    }

    void borderColorKeyCarriesBoth()
    {
        // Never assigned: no key; restored with the property 0 and the shape
        // in the desktop colour.
        Host h(DesignData(), m_dir.path());
        QVERIFY(!Saved(h).Control(QStringLiteral("btn"))->Properties.Contains(QStringLiteral("BorderColor")));
        Host fresh(EmptyBag(), m_dir.path());
        QCOMPARE(fresh.Get("BorderColor").toUInt(), 0u);
        // The shape colour differs from the property when no key was saved; the assigned case
        // below shows that an explicit 0 carries over to both.
        QCOMPARE(fresh.Get("BorderShapeColor").toUInt(), 0x80000001u);
        // Assigned black: saved and restored as 0 for both.
        Host black(DesignData(), m_dir.path());
        black.Set("BorderColor", 0u);
        const DesignData saved = Saved(black);
        // Find returns null when no key exists; here the key must exist even though its value
        // equals the fresh value 0.
        const PropertyValue *v = saved.Control(QStringLiteral("btn"))->Properties.Find(QStringLiteral("BorderColor"));
        QVERIFY(v);
        QCOMPARE(v->color(), 0u);
        Host again(saved, m_dir.path());
        QCOMPARE(again.Get("BorderColor").toUInt(), 0u);
        QCOMPARE(again.Get("BorderShapeColor").toUInt(), 0u);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("taken");
        // The rows bracket the edges of each accepted range: MousePointer takes 15 and 99 but
        // refuses 16, 98 and -1; BorderStyle and BackStyle take 1 and refuse 2; FillStyle takes 7
        // and refuses 8.
        QTest::newRow("MousePointer 15") << "MousePointer" << 15 << true;
        QTest::newRow("MousePointer 99") << "MousePointer" << 99 << true;
        QTest::newRow("MousePointer 16") << "MousePointer" << 16 << false;
        QTest::newRow("MousePointer 98") << "MousePointer" << 98 << false;
        QTest::newRow("MousePointer -1") << "MousePointer" << -1 << false;
        QTest::newRow("BorderStyle 1") << "BorderStyle" << 1 << true;
        QTest::newRow("BorderStyle 2") << "BorderStyle" << 2 << false;
        QTest::newRow("BackStyle 1") << "BackStyle" << 1 << true;
        QTest::newRow("BackStyle 2") << "BackStyle" << 2 << false;
        QTest::newRow("BackStyle -1") << "BackStyle" << -1 << false;
        QTest::newRow("FillStyle 7") << "FillStyle" << 7 << true;
        QTest::newRow("FillStyle 8") << "FillStyle" << 8 << false;
        QTest::newRow("FillStyle -1") << "FillStyle" << -1 << false;
    }
    void refusedValues()
    {
        QFETCH(QString, name);
        QFETCH(int, value);
        QFETCH(bool, taken);
        Host h;
        const QByteArray n = name.toLatin1();
        QSignalSpy spy(&h.container, &ControlContainer::PropertyChanged);
        h.Set(n, value);
        // A refused value leaves the property at 0, its fresh value, and reports nothing; an
        // accepted one is read back and reported exactly once.
        QCOMPARE(h.Get(n).toInt(), taken ? value : 0);
        QCOMPARE(spy.size(), taken ? 1 : 0);
    }

    // The animation names: frames for two or more, the still picture otherwise.
    void aniPicture_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("ani");        // AniPicture afterwards ("=" the file)
        QTest::addColumn<QString>("picture");    // Picture afterwards
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("animated");      // IsAnimatedGIF
        QTest::addColumn<QStringList>("changed");
        const QStringList still{QStringLiteral("Picture"), QStringLiteral("AniPicture")};
        const QStringList ani{QStringLiteral("AniPicture")};
        // A single frame is treated like a still: AniPicture stays empty, Picture takes the path,
        // and both changes are reported, Picture first.
        QTest::newRow("one-frame GIF") << "one.gif" << "" << "=" << 0 << false << still;
        QTest::newRow("BMP") << "blue.bmp" << "" << "=" << 0 << false << still;
        // Two frames load as an animation, yet IsAnimatedGIF is false; among these rows only the
        // three-frame file makes it true.
        QTest::newRow("two frames") << "two.gif" << "=" << "" << 2 << false << ani;
        QTest::newRow("three frames") << "three.gif" << "=" << "" << 3 << true << ani;
        // Nothing loads, but the write is still reported under AniPicture, and both names come
        // back empty.
        QTest::newRow("missing file") << "missing.gif" << "" << "" << 0 << false << ani;
    }
    void aniPicture()
    {
        QFETCH(QString, file);
        QFETCH(QString, ani);
        QFETCH(QString, picture);
        QFETCH(int, frames);
        QFETCH(bool, animated);
        QFETCH(QStringList, changed);
        Host h;
        const QString path = m_dir.filePath(file);
        QSignalSpy spy(&h.container, &ControlContainer::PropertyChanged);
        h.Set("AniPicture", path);
        QCOMPARE(h.Get("AniPicture").toString(), ani == QLatin1String("=") ? path : ani);
        QCOMPARE(h.Get("Picture").toString(), picture == QLatin1String("=") ? path : picture);
        QCOMPARE(h.Get("AniFrames").toInt(), frames);
        // Starts at the opposite of the expected answer, so a call that never writes its return
        // value fails the compare.
        bool result = !animated;
        QVERIFY(QMetaObject::invokeMethod(h.control, "IsAnimatedGIF", Q_RETURN_ARG(bool, result),
                                          Q_ARG(QString, path)));
        QCOMPARE(result, animated);
        QStringList names;
        // Each spy entry is the argument list; index 1 is the property name, giving the order of
        // the reported changes.
        for (const QVariantList &args : spy)
            names << args.at(1).toString();
        QCOMPARE(names, changed);
        // An animation runs at once with its first frame's delay.
        QCOMPARE(h.Timer("ctmrRotator")->isActive(), frames > 0);
        // The first frame's delay of 10 becomes a 100 ms interval.
        if (frames > 0)
            QCOMPARE(h.Timer("ctmrRotator")->interval(), 100);
    }

    void aniPictureRestoredByNameOnly()
    {
        Host h(DesignData(), m_dir.path());
        h.Set("AniPicture", Path("three.gif"));
        // The restored control has the file name but no frames and a stopped rotator, so loading
        // restores the name without reloading the animation.
        Host again(Saved(h), m_dir.path());
        QCOMPARE(again.Get("AniPicture").toString(), Path("three.gif"));
        QCOMPARE(again.Get("AniFrames").toInt(), 0);
        QVERIFY(!again.Timer("ctmrRotator")->isActive());
    }

    // The events of one input script. Steps: press/release/releaseOut (left
    // button at 5,6 or outside), dbl, move:x (at x,6, no button), leave (the
    // pointer leaves the window), focusIn/focusOut, space/spaceRepeat/spaceUp/
    // spaceUpRepeat (space@t/spaceUp@t: with the time stamp t), hide,
    // ret (Return pressed and let go), repeat/up/spaceWait (fire
    // ctmrRepeat/ctmrMouseUp/ctmrSpaceUp), and the
    // markers S (state), R (repeat timer: interval or -), U (mouse-up timer),
    // F (focus rectangle shown).
    void events_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("expected");
        // Press: state 1, with the repeat timer at RepeatDelay 500. Release: Click at once, state
        // 4, the repeat timer stopped, and the mouse-up timer at 10 ms. MouseUp comes only when
        // that timer fires, which also stops it.
        QTest::newRow("click") << "" << "press S R release S R U up U"
            << "MouseDown1@5,6:Control S1 R500 Click:Control S4 R- U10 MouseUp1@5,6:Control U-";
        // The first repeat fires ClickRepeat and resets the interval to RepeatIntervall 100; the
        // release still clicks once.
        QTest::newRow("held with repeats") << "" << "press repeat R repeat release up"
            << "MouseDown1@5,6:Control ClickRepeat:Control R100 ClickRepeat:Control Click:Control "
               "MouseUp1@5,6:Control";
        // A release at 500,6 lies outside the 60-pixel control: no Click, but state 4, and MouseUp
        // carries the outside position.
        QTest::newRow("released outside") << "" << "press releaseOut S up"
            << "MouseDown1@5,6:Control S4 MouseUp1@500,6:Control";
        // The double-click gives DblClick after the first Click; its release gives no second
        // Click, and only one MouseUp arrives.
        QTest::newRow("double click") << "" << "press release dbl release up"
            << "MouseDown1@5,6:Control Click:Control DblClick:Control MouseUp1@5,6:Control";
        // The first move after entering is swallowed; the second (at 6) enters state 2. A move to
        // the same spot again is not reported. After a leave, the next first move (7) is swallowed
        // again and only 8 is reported.
        QTest::newRow("enter and leave") << "over" << "move:5 move:6 S move:6 leave S move:7 move:8 S"
            << "MouseMove0@6,6:Control S2 MouseLeave S0 MouseMove0@8,6:Control S2";
        // Without an over picture the move at 6 is reported but the state stays 0, and leaving
        // emits no MouseLeave.
        QTest::newRow("no over picture") << "" << "move:5 move:6 S leave S"
            << "MouseMove0@6,6:Control S0 S0";
        // Leaving while the button is held drops the press: state 0 and the repeat timer stopped,
        // with no release.
        QTest::newRow("leave while held") << "over" << "move:5 move:6 press leave S R"
            << "MouseMove0@6,6:Control MouseDown1@5,6:Control MouseLeave S0 R-";
        // F reads the focus shape. Losing the focus while pressed hides it and returns the state
        // to 0, with no Click.
        QTest::newRow("focus") << "focusrect" << "focusIn F press focusOut F S"
            << "F1 MouseDown1@5,6:Control F0 S0";
        // An auto-repeated press logs its key events but leaves the repeat timer at 500. An
        // auto-repeated release logs nothing and keeps state 1. The real release clicks and
        // returns to 0; the later MouseUp carries button 0 at 0,0.
        QTest::newRow("space") << "" << "space S R spaceRepeat R repeat spaceUpRepeat S spaceUp S up"
            << "KeyDown32 KeyPress32 S1 R500 KeyDown32 KeyPress32 R500 ClickRepeat:Control S1 "
               "KeyUp32 Click:Control S0 MouseUp0@0,0:Control";
        // Auto-repeat the window system could not mark: a release and a press
        // of one time stamp are a repeat; the real release clicks once.
        QTest::newRow("space, unmarked repeats") << ""
            << "space@100 spaceUp@600 space@600 S R repeat spaceUp@700 space@700 S spaceUp@900 S spaceWait S"
            << "KeyDown32 KeyPress32 KeyDown32 KeyPress32 S1 R500 ClickRepeat:Control KeyDown32 KeyPress32 S1 "
               "S1 KeyUp32 Click:Control S0";
        // The pending release of 200 is delivered (KeyUp, Click) when the press at 300, with
        // another stamp, arrives, before that press's own events. The release at 400 waits for the
        // timer.
        QTest::newRow("space, pressed again") << ""
            << "space@100 spaceUp@200 space@300 S spaceUp@400 spaceWait"
            << "KeyDown32 KeyPress32 KeyUp32 Click:Control KeyDown32 KeyPress32 S1 KeyUp32 Click:Control";
        // Return is a key like any other here: no press of the button, no
        // click (only the glass command button clicks on Enter).
        QTest::newRow("Return") << "" << "ret S R" << "KeyDown13 KeyPress13 KeyUp13 S0 R-";
        // The handler cancels the press; the release still clicks.
        QTest::newRow("space cancelled") << "cancel" << "space S R spaceUp S"
            << "KeyDown32 KeyPress32 S0 R- KeyUp32 Click:Control S0";
        // A disabled button ignores the mouse entirely, yet the key events are still emitted; it
        // never presses, clicks or starts a timer.
        QTest::newRow("disabled") << "disabled" << "press release move:5 move:6 space spaceUp S R U"
            << "KeyDown32 KeyPress32 KeyUp32 S0 R- U-";
        // Hiding during the second press resets the state and stops both timers, so the first
        // release's MouseUp is never emitted.
        QTest::newRow("hidden while held") << "" << "press release press hide S R U"
            << "MouseDown1@5,6:Control Click:Control MouseDown1@5,6:Control S0 R- U-";
        // Shown again after a hiding, a move where the last one was still
        // enters the over state.
        QTest::newRow("shown again under the pointer") << "over" << "move:5 move:6 S hide S show move:6 S"
            << "MouseMove0@6,6:Control S2 S0 MouseMove0@6,6:Control S2";
        // A delay of 0 starts no repeat timer at all on the press.
        QTest::newRow("no repeat delay") << "delay0" << "press R" << "MouseDown1@5,6:Control R-";
        // With an interval of 0, the first repeat still emits ClickRepeat and then stops the
        // timer.
        QTest::newRow("repeat interval 0") << "interval0" << "press repeat R"
            << "MouseDown1@5,6:Control ClickRepeat:Control R-";
    }
    void events()
    {
        QFETCH(QString, setup);
        QFETCH(QString, steps);
        QFETCH(QString, expected);
        Host h(DesignData(), m_dir.path());
        Recorder rec;
        rec.Attach(h.control);
        if (setup == QLatin1String("over"))
            h.Set("PictureOver", QStringLiteral("red.png"));
        if (setup == QLatin1String("focusrect"))
            h.Set("ShowFocusRect", true);
        if (setup == QLatin1String("disabled"))
            h.Set("Enabled", false);
        if (setup == QLatin1String("delay0"))
            h.Set("RepeatDelay", 0);
        if (setup == QLatin1String("interval0"))
            h.Set("RepeatIntervall", 0);
        rec.cancelKey = setup == QLatin1String("cancel");
        // The form takes the focus first, so that focusIn is a real change for the control.
        h.form.setFocus();
        QCoreApplication::processEvents();
        // Drops anything emitted during setup, so the log holds only the script's events.
        rec.log.clear();
        QWidget *focusShape = h.control->findChild<QWidget *>(QStringLiteral("shpFocus"));
        QVERIFY(focusShape);
        // The steps run in order. The prefixed "space@" and "spaceUp@" forms are tested before the
        // exact "space" names; any unknown step fails the row.
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            if (step == QLatin1String("press"))
                h.Mouse(QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
            else if (step == QLatin1String("release"))
                h.Mouse(QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton, Qt::NoButton);
            else if (step == QLatin1String("releaseOut"))
                h.Mouse(QEvent::MouseButtonRelease, {500, 6}, Qt::LeftButton, Qt::NoButton);
            else if (step == QLatin1String("dbl"))
                h.Mouse(QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton, Qt::LeftButton);
            else if (step.startsWith(QLatin1String("move:")))
                h.Mouse(QEvent::MouseMove, {step.mid(5).toInt(), 6}, Qt::NoButton, Qt::NoButton);
            else if (step == QLatin1String("leave")) {
                QEvent e(QEvent::Leave);
                QCoreApplication::sendEvent(h.control, &e);
                // Objects the Leave handler scheduled with deleteLater are deleted before the next
                // step runs.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else if (step == QLatin1String("focusIn"))
                h.control->setFocus();
            else if (step == QLatin1String("focusOut"))
                h.form.setFocus();
            else if (step.startsWith(QLatin1String("space@")))
                h.Key(QEvent::KeyPress, false, step.mid(6).toULong());
            else if (step.startsWith(QLatin1String("spaceUp@")))
                h.Key(QEvent::KeyRelease, false, step.mid(8).toULong());
            else if (step == QLatin1String("spaceWait"))
                h.Fire("ctmrSpaceUp");
            else if (step == QLatin1String("ret")) {
                // A press and a release of Return; the control logs them as code 13.
                for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
                    QKeyEvent e(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
                    QCoreApplication::sendEvent(h.control, &e);
                }
            }
            else if (step == QLatin1String("space"))
                h.Key(QEvent::KeyPress);
            else if (step == QLatin1String("spaceRepeat"))
                h.Key(QEvent::KeyPress, true);
            else if (step == QLatin1String("spaceUp"))
                h.Key(QEvent::KeyRelease);
            else if (step == QLatin1String("spaceUpRepeat"))
                h.Key(QEvent::KeyRelease, true);
            else if (step == QLatin1String("hide"))
                h.site->SetVisible(false);
            else if (step == QLatin1String("show"))
                h.site->SetVisible(true);
            else if (step == QLatin1String("repeat"))
                h.Fire("ctmrRepeat");
            else if (step == QLatin1String("up"))
                h.Fire("ctmrMouseUp");
            else if (step == QLatin1String("S"))
                rec.log << QStringLiteral("S%1").arg(h.State());
            else if (step == QLatin1String("R") || step == QLatin1String("U")) {
                QTimer *t = h.Timer(step == QLatin1String("R") ? "ctmrRepeat" : "ctmrMouseUp");
                rec.log << step + (t->isActive() ? QString::number(t->interval()) : QStringLiteral("-"));
            } else if (step == QLatin1String("F"))
                rec.log << QStringLiteral("F%1").arg(focusShape->isHidden() ? 0 : 1);
            else
                QFAIL(qPrintable(step));
        }
        QCOMPARE(rec.log.join(QLatin1Char(' ')), expected);
    }

    void myMouseDownOnDisabledButton()
    {
        Host h;
        Recorder rec;
        rec.Attach(h.control);
        h.Set("Enabled", false);
        QVERIFY(QMetaObject::invokeMethod(h.control, "myMouseDown", Q_ARG(short, 2), Q_ARG(short, 1),
                                          Q_ARG(float, 3), Q_ARG(float, 4), Q_ARG(QString, QStringLiteral("x"))));
        // Called directly, myMouseDown re-emits its arguments unchanged even on a disabled button,
        // and the state stays 0.
        QCOMPARE(rec.log, QStringList{QStringLiteral("MouseDown2@3,4:x")});
        QCOMPARE(h.State(), 0);
        // Two myMouseUp before the timer: one MouseUp with the later record.
        QVERIFY(QMetaObject::invokeMethod(h.control, "myMouseUp", Q_ARG(short, 1), Q_ARG(short, 0),
                                          Q_ARG(float, 1), Q_ARG(float, 1), Q_ARG(QString, QStringLiteral("a"))));
        QVERIFY(QMetaObject::invokeMethod(h.control, "myMouseUp", Q_ARG(short, 4), Q_ARG(short, 0),
                                          Q_ARG(float, 2), Q_ARG(float, 2), Q_ARG(QString, QStringLiteral("b"))));
        h.Fire("ctmrMouseUp");
        QVERIFY(!h.Timer("ctmrMouseUp")->isActive());
        // mid(1) skips the MouseDown entry. Only the later call's values (button 4, 2,2, "b") are
        // emitted, once, and the timer is stopped.
        QCOMPARE(rec.log.mid(1), QStringList{QStringLiteral("MouseUp4@2,2:b")});
    }

    void trackerOnlyAtRunTimeWhileEnabled()
    {
        Host h(DesignData(), m_dir.path());
        QVERIFY(!h.Get("HasMouseTracker").toBool());
        h.Set("PictureOver", QStringLiteral("red.png"));
        // Setting an over picture while enabled creates the tracker.
        QVERIFY(h.Get("HasMouseTracker").toBool());
        h.Set("Enabled", false);
        // Setting it again while disabled leaves no tracker.
        h.Set("PictureOver", QStringLiteral("red.png"));
        QVERIFY(!h.Get("HasMouseTracker").toBool());
        // Enabled again but without a tracker: the over face could never be
        // left, so moves never enter it.
        h.Set("Enabled", true);
        for (int x : {5, 6, 7})
            h.Mouse(QEvent::MouseMove, {x, 6}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(h.State(), 0);
        // A restored control gets one whenever it is enabled.
        Host restored(EmptyBag(), m_dir.path());
        QVERIFY(restored.Get("HasMouseTracker").toBool());
    }

    void dropsReachTheHost()
    {
        Host h;
        DropRecorder rec;
        QVERIFY(connect(h.control, SIGNAL(OLEDragOver(QMimeData *, int &, short &, short &, float &, float &, short &)),
                        &rec, SLOT(DragOver(QMimeData *, int &, short &, short &, float &, float &, short &)),
                        Qt::DirectConnection));
        QVERIFY(connect(h.control, SIGNAL(OLEDragDrop(QMimeData *, int &, short &, short &, float &, float &)),
                        &rec, SLOT(DragDrop(QMimeData *, int &, short &, short &, float &, float &)),
                        Qt::DirectConnection));
        // Drops are off until OLEDropMode is 1, which turns on acceptDrops.
        QVERIFY(!h.control->acceptDrops());
        h.Set("OLEDropMode", 1);
        QVERIFY(h.control->acceptDrops());
        QMimeData data;
        data.setText(QStringLiteral("x"));
        // The entry at 3,4 must be accepted and is reported as OLEDragOver with effect 1 and state
        // 0; the drop at 5,6 then gives OLEDragDrop.
        QDragEnterEvent enter(QPoint(3, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h.control, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(5, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(h.control, &drop);
        QCOMPARE(rec.log, (QStringList{QStringLiteral("over 1 3,4 state 0 x"), QStringLiteral("drop 1 5,6 x")}));
    }

    void borderAndFocusShapes()
    {
        Host h;
        QWidget *border = h.control->findChild<QWidget *>(QStringLiteral("shBorder"));
        QVERIFY(border && border->isHidden());
        h.Set("ShowBorder", true);
        QVERIFY(!border->isHidden());
        // The border fills the control: 60×40 from Host's placement.
        QCOMPARE(border->geometry(), QRect(0, 0, 60, 40));
        h.site->Move(10, 10, 80, 50);
        // While shown, the border follows a resize.
        QCOMPARE(border->geometry(), QRect(0, 0, 80, 50));
        h.Set("ShowBorder", false);
        QVERIFY(border->isHidden());
        h.site->Move(10, 10, 30, 20);
        QCOMPARE(border->geometry(), QRect(0, 0, 80, 50));   // keeps its last place
    }
};

QTEST_MAIN(TestKvButton)
#include "test_kvbutton.moc"
