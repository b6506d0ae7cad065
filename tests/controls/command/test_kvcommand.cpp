// kv_Command as a host sees it: created by ProgID from the program folder's
// registry, its properties and bag, its states and events, and its face.
#include <QApplication>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "platform/component/container.h"
#include "platform/component/controlloader.h"
#include "platform/draw/drawkit.h"

using namespace vlt;

namespace {

// The ProgID every Host places; the same string goes into DesignControl.ProgID when a bag is built
// by hand, so placed and loaded controls are of one kind.
const QString kProgID = QStringLiteral("kvCommand.kv_Command");
// The value the tables expect for BackColor, GradientDisFrom, GradientDisTo and the bag's
// CornerColor default, and the value the screenshot sets as CornerColor.
constexpr uint kButtonFace = 0x8000000F;

// Packs a colour with red in the low byte, green in the next and blue above it: Ole(1, 2, 3) is
// 0x030201 and Ole(255, 0, 0) is 0xFF.
constexpr uint Ole(int r, int g, int b) { return uint(r | (g << 8) | (b << 16)); }

// Records the control's events by name, with the arguments that matter.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // One entry per event in firing order, with the button or key code appended, e.g. "MouseDown1"
    // or "KeyPress32"; tests compare the whole list, so an extra or missing event fails.
    QStringList log;
    // Only the MouseDown handler (button to 2) and the KeyPress handler (key to 0) act on it.
    bool meddle = false;   // handlers change the values they are given
    // Connects by signature strings because several signals carry reference arguments. Every
    // connection is direct, so each handler runs inside the emit and any change it makes to a
    // reference is what the control reads back. A failed connect ends Attach at that QVERIFY and
    // fails the current test.
    void Attach(QObject *c)
    {
        // The four events without arguments, paired by index with the slots on the next line; the
        // loop count 4 must match both arrays.
        const char *plain[] = {SIGNAL(MouseLeave()), SIGNAL(MouseEnter()), SIGNAL(Click()), SIGNAL(DblClick())};
        const char *handlers[] = {SLOT(MouseLeave()), SLOT(MouseEnter()), SLOT(Click()), SLOT(DblClick())};
        for (int i = 0; i < 4; ++i)
            QVERIFY(connect(c, plain[i], this, handlers[i], Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseDown(short &, short &, float &, float &)), this,
                        SLOT(MouseDown(short &, short &, float &, float &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseUp(short &, short &, float &, float &)), this,
                        SLOT(MouseUp(short &, short &, float &, float &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(MouseMove(short &, short &, float &, float &)), this,
                        SLOT(MouseMove(short &, short &, float &, float &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyDown(short &, short &)), this, SLOT(KeyDown(short &, short &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyUp(short &, short &)), this, SLOT(KeyUp(short &, short &)), Qt::DirectConnection));
        QVERIFY(connect(c, SIGNAL(KeyPress(short &)), this, SLOT(KeyPress(short &)), Qt::DirectConnection));
    }
public slots:
    void MouseLeave() { log << QStringLiteral("MouseLeave"); }
    void MouseEnter() { log << QStringLiteral("MouseEnter"); }
    void Click() { log << QStringLiteral("Click"); }
    void DblClick() { log << QStringLiteral("DblClick"); }
    // Logs the button the control passed, then, when meddling, rewrites it to 2 so handlerDecides
    // can see the control act on the changed value.
    void MouseDown(short &b, short &, float &, float &)
    {
        log << QStringLiteral("MouseDown%1").arg(b);
        if (meddle)
            b = 2;
    }
    void MouseUp(short &b, short &, float &, float &) { log << QStringLiteral("MouseUp%1").arg(b); }
    void MouseMove(short &b, short &, float &, float &) { log << QStringLiteral("MouseMove%1").arg(b); }
    void KeyDown(short &k, short &) { log << QStringLiteral("KeyDown%1").arg(k); }
    void KeyUp(short &k, short &) { log << QStringLiteral("KeyUp%1").arg(k); }
    // Logs the key, then, when meddling, clears it to 0; handlerDecides relies on a cleared Enter
    // giving no Click.
    void KeyPress(short &k)
    {
        log << QStringLiteral("KeyPress%1").arg(k);
        if (meddle)
            k = 0;
    }
};

// A form holding one placed kv_Command.
struct Host
{
    // Parent of the container; it is shown and made the active window so the control can take
    // focus and receive key clicks.
    QWidget form;
    ControlContainer container;
    // Set by PlaceByProgID; if placement fails it stays null, the QVERIFY2 in the constructor
    // returns early and control stays null as well.
    ControlSite *site = nullptr;
    QWidget *control = nullptr;

    // Places a control named "btn" from the design: an empty design places it new, while a design
    // that already holds "btn" loads it from that bag.
    explicit Host(const DesignData &design = DesignData(), QSize size = QSize(120, 45)) : container(&form, design)
    {
        form.resize(400, 200);
        // VLT_DIST_DIR is the program folder whose registry resolves the ProgID; UsePicture later
        // points the folder elsewhere.
        container.SetFolder(QStringLiteral(VLT_DIST_DIR));
        AmbientProperties ambient;
        // The ambient font the bag test expects wherever a font property has no value of its own.
        ambient.Font.Name = QStringLiteral("DejaVu Sans");
        ambient.Font.Size = 9;
        container.SetAmbient(ambient);
        QString error;
        site = container.PlaceByProgID(QStringLiteral("btn"), kProgID, &error);
        QVERIFY2(site, qPrintable(error));
        control = site->Control();
        // A control loaded from a bag keeps the size the bag gives; only a control new to the
        // design gets 120 x 45 at (10, 10) by default.
        if (!design.Control(QStringLiteral("btn")))
            site->Move(10, 10, size.width(), size.height());
        form.show();
        QApplication::setActiveWindow(&form);
        // Lets the show and the activation be processed before the test grabs the face or sends
        // events.
        QCoreApplication::processEvents();
    }
    QVariant Get(const char *name) const { return control->property(name); }
    // Fails the test with the property's name when setProperty returns false, as for an unknown or
    // read-only property.
    void Set(const char *name, const QVariant &v) { QVERIFY2(control->setProperty(name, v), name); }
    // In these tests 0 is normal, 1 the pointer over, 2 pressed and 3 disabled, as events,
    // glassColours and the screenshot drive them.
    int State() const { return Get("State").toInt(); }
    // Renders the control to a 32-bit RGB image so single pixels can be masked with 0xFFFFFF and
    // compared.
    QImage Face() const { return control->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // pos is in the control's coordinates and the global position is derived from it; sendEvent
    // delivers at once, so the control's state and events are settled when Mouse returns.
    void Mouse(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(control->mapToGlobal(pos)), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &e);
    }
    // For events without data, such as Leave.
    void Send(QEvent::Type type)
    {
        QEvent e(type);
        QCoreApplication::sendEvent(control, &e);
    }
    // The control's child timer named tmrLeave, or null if it has none; focusRepaintsThroughTimer
    // drives it by hand.
    QTimer *LeaveTimer() const { return control->findChild<QTimer *>(QStringLiteral("tmrLeave")); }
};

// A bag from design data: place the control new, change it, save it, and load
// the saved bag into a second control.
DesignData Saved(Host &host)
{
    QString error;
    // A failed save is only logged; the design is returned as it stands, so the later checks on
    // its keys fail instead.
    if (!host.container.SaveControl(QStringLiteral("btn"), &error))
        qWarning() << error;
    return host.container.Design();
}

// True when every channel is within 1 of the target, which absorbs rounding in blended colours:
// 245, 244, 246 is near 245, 245, 245.
bool Near(QRgb c, int r, int g, int b)
{
    return qAbs(qRed(c) - r) <= 1 && qAbs(qGreen(c) - g) <= 1 && qAbs(qBlue(c) - b) <= 1;
}

// The box of the pure red picture on the face.
QRect RedBox(const QImage &img)
{
    // Uniting a 1 x 1 rect into an empty QRect yields that rect, so the box grows from the first
    // exact red pixel; with none it stays empty.
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The box of dark caption pixels.
QRect TextBox(const QImage &img)
{
    // Starts and stops 2 pixels in from every edge so the border and side strips are not counted;
    // dark means red and blue both under 100, green unchecked, so a grey caption leaves the box
    // empty.
    QRect box;
    for (int y = 2; y < img.height() - 2; ++y)
        for (int x = 2; x < img.width() - 2; ++x)
            if (qRed(img.pixel(x, y)) < 100 && qBlue(img.pixel(x, y)) < 100)
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace

// Lets DesignData be held in a QVariant and used through Qt's meta-type system.
Q_DECLARE_METATYPE(DesignData)

class TestKvCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pictures;

    // Points the container's folder at the temporary directory before naming red.png; the tests
    // rely on the picture name being found through that folder, and the Host keeps this folder
    // from then on.
    void UsePicture(Host &h, const char *property = "Picture")
    {
        h.container.SetFolder(m_pictures.path());
        h.Set(property, QStringLiteral("red.png"));
    }

private slots:
    // Runs once before every other test.
    void initTestCase()
    {
        // A font id of 0 or more means success; caption pixel checks depend on this face being the
        // one drawn.
        QVERIFY(QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) >= 0);
        // 16 x 16 matches the PictureWidth and PictureHeight defaults, so RedBox expects 16 x 16
        // boxes; pure red is exactly what RedBox scans for.
        QImage red(16, 16, QImage::Format_RGB32);
        red.fill(QColor(255, 0, 0));
        QVERIFY(red.save(m_pictures.filePath(QStringLiteral("red.png"))));
    }

    // A placed control is a control and starts with its default caption; an unknown ProgID returns
    // null and fills the error.
    void createdByProgID()
    {
        Host h;
        QVERIFY(AsControl(h.control));
        QCOMPARE(h.Get("Caption").toString(), QStringLiteral("kv_Command"));
        QString error;
        QVERIFY(!CreateControlByProgID(QStringLiteral("kvCommand.kv_Nothing"), &h.form, QStringLiteral(VLT_DIST_DIR), &error));
        QVERIFY(!error.isEmpty());
    }

    // Every persisted property: the value of a new control, the bag's default,
    // and another value that must survive the bag.
    void bag_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("fresh");
        QTest::addColumn<QVariant>("bagDefault");
        QTest::addColumn<QVariant>("other");
        // Each row is named after its property, and the name column repeats it for QFETCH.
        auto row = [](const char *n, QVariant f, QVariant b, QVariant o) {
            QTest::newRow(n) << QString::fromLatin1(n) << f << b << o;
        };
        // An invalid QVariant marks a font row that has no font of its own; the bag test's expect
        // lambda turns it into the ambient DejaVu Sans 9.
        const QVariant ambient;   // the container's font
        const QFont big(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
        const QVariant none = QString();
        const QVariant pic = QStringLiteral("red.png");
        row("Font", ambient, ambient, big);
        row("Picture", none, none, pic);
        row("BackColor", kButtonFace, kButtonFace, Ole(1, 2, 3));
        row("BackStyle", 1, 1, 0);
        row("Caption", QStringLiteral("kv_Command"), QStringLiteral("kv_Command"), QStringLiteral("&Öffnen"));
        row("BorderColor", 0u, 0u, Ole(9, 9, 9));
        // The one row where a new control and an empty bag differ, 0 placed and button face
        // loaded, which is why a freshly placed control saves just this key.
        row("CornerColor", 0u, kButtonFace, Ole(255, 0, 0));
        row("GradientFrom", Ole(244, 244, 244), Ole(244, 244, 244), Ole(1, 1, 1));
        row("GradientTo", Ole(192, 192, 192), Ole(192, 192, 192), Ole(2, 2, 2));
        row("GradientOverFrom", Ole(196, 196, 255), Ole(196, 196, 255), Ole(3, 3, 3));
        row("GradientDownFrom", Ole(224, 224, 224), Ole(224, 224, 224), Ole(4, 4, 4));
        row("GradientDisFrom", kButtonFace, kButtonFace, Ole(5, 5, 5));
        row("GradientOverTo", Ole(95, 131, 207), Ole(95, 131, 207), Ole(6, 6, 6));
        row("GradientDownTo", Ole(224, 224, 224), Ole(224, 224, 224), Ole(7, 7, 7));
        row("GradientDisTo", kButtonFace, kButtonFace, Ole(8, 8, 8));
        row("UseGradient", true, true, false);
        row("ForeColor", 0x80000012u, 0x80000012u, Ole(0, 0, 255));
        row("ForeColorOver", 0x80000012u, 0x80000012u, Ole(0, 0, 254));
        row("ForeColorDown", 0x80000012u, 0x80000012u, Ole(0, 0, 253));
        row("ForeColorDis", 0x80000011u, 0x80000011u, Ole(0, 0, 252));
        row("FontOver", ambient, ambient, big);
        row("FontDown", ambient, ambient, big);
        row("FontDis", ambient, ambient, big);
        row("AllFontsSame", true, true, false);
        row("PictureOver", none, none, pic);
        row("PictureDown", none, none, pic);
        row("PictureDis", none, none, pic);
        row("AllPicturesSame", true, true, false);
        row("Enabled", true, true, false);
        // 99 is the placement that PictureLeft and PictureTop drive, as picturePlaces shows.
        row("PictureAlign", 3, 3, 99);
        row("PictureTop", 0, 0, 75);
        row("PictureWidth", 16, 16, 32);
        row("PictureHeight", 16, 16, 24);
        row("PictureLeft", 0, 0, 150);
        row("PictureInFront", false, false, true);
        row("CaptionAlign", 4, 4, 7);
        row("CaptionLeft", 0, 0, 30);
        row("CaptionTop", 0, 0, 45);
        row("PictureShow", true, true, false);
        row("ShowFocusRect", false, false, true);
        row("ButtonMargin", 2, 2, 5);
        row("ShowBorder", true, true, false);
        row("OLEDropMode", 0, 0, 1);
        row("UseGlassEffect", true, true, false);
        row("MousePointer", 0, 0, 11);
        row("MouseIcon", none, none, pic);
        row("UseMaskColor", false, false, true);
        row("UseCoolToolTip", false, false, true);
        row("ColorStyle", 0, 0, 2);
        row("FocusRect", 0, 0, 1);
        row("HoverRect", 0, 0, 1);
        row("RoundedCorner", false, false, true);
        row("ToolTipText", none, none, QStringLiteral("Durchsuchen"));
    }
    // Each row runs three checks: a control placed new, one loaded from a bag with no keys, and
    // one written, saved and loaded again.
    void bag()
    {
        QFETCH(QString, name);
        QFETCH(QVariant, fresh);
        QFETCH(QVariant, bagDefault);
        QFETCH(QVariant, other);
        const QByteArray n = name.toLatin1();
        // Fonts match on family, point size and boldness only; other values match when equal or
        // when their strings match, so an int row can match a uint or string property.
        auto same = [](const QVariant &got, const QVariant &want) {
            if (want.metaType() == QMetaType::fromType<QFont>()) {
                const QFont a = got.value<QFont>(), b = want.value<QFont>();
                return a.family() == b.family() && a.pointSizeF() == b.pointSizeF() && a.bold() == b.bold();
            }
            return got == want || got.toString() == want.toString();
        };
        // Must equal the ambient font Host sets.
        const QFont ambientFont(QStringLiteral("DejaVu Sans"), 9);
        auto expect = [&](const QVariant &v) { return v.isValid() ? v : QVariant(ambientFont); };

        // Placed new: the New column; nothing but CornerColor differs from the bag's defaults.
        Host placed;
        QVERIFY2(same(placed.Get(n), expect(fresh)), qPrintable(placed.Get(n).toString()));
        const DesignData fresh0 = Saved(placed);
        // Saving writes only values that differ from the bag's defaults, and a new control differs
        // in CornerColor alone.
        QCOMPARE(fresh0.Control(QStringLiteral("btn"))->Properties.Keys(), QStringList{QStringLiteral("CornerColor")});

        // Loaded from a bag without keys: the Bag column.
        DesignData empty;
        // A bag holding only the name and ProgID, so every property falls back to its bag default;
        // since the design holds "btn", Host leaves its size alone.
        DesignControl c;
        c.Name = QStringLiteral("btn");
        c.ProgID = kProgID;
        empty.SetControl(c);
        Host loaded(empty);
        QVERIFY2(same(loaded.Get(n), expect(bagDefault)), qPrintable(loaded.Get(n).toString()));

        // A write reports the change under the property's name, and the value
        // survives a save and a load.
        Host changed;
        // PropertyChanged carries the control's name and the property's name.
        QSignalSpy spy(&changed.container, &ControlContainer::PropertyChanged);
        changed.Set(n, other);
        QVERIFY(spy.contains(QVariantList{QStringLiteral("btn"), name}));
        QVERIFY(changed.site->IsDirty());
        const DesignData saved = Saved(changed);
        QVERIFY(saved.Control(QStringLiteral("btn"))->Properties.Contains(name));
        Host again(saved);
        QVERIFY2(same(again.Get(n), other), qPrintable(again.Get(n).toString()));
    }

    void bagKeysInOrder()
    {
        // Everything changed: 53 keys, RoundedCorner after HoverRect.
        Host h;
        const QMetaObject *mo = h.control->metaObject();
        QStringList names;
        // Starts at propertyOffset so only the control's own properties are changed, not those of
        // its widget base classes.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i)
            names << QString::fromLatin1(mo->property(i).name());
        const QFont big(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
        for (const QString &n : names) {
            const QMetaProperty p = mo->property(mo->indexOfProperty(n.toLatin1()));
            // Read-only properties cannot be written and are skipped.
            if (!p.isWritable())
                continue;
            const QVariant v = h.Get(n.toLatin1());
            QVariant other;
            // Picks a value sure to differ by type: the flipped bool, 0x123456 for colours, the
            // int plus 7, the 14 point bold font; anything else is taken as a string and gets
            // red.png.
            switch (v.typeId()) {
            case QMetaType::Bool: other = !v.toBool(); break;
            case QMetaType::UInt: other = uint(0x123456); break;
            case QMetaType::Int: other = v.toInt() + 7; break;
            case QMetaType::QFont: other = big; break;
            default: other = QStringLiteral("red.png"); break;
            }
            h.Set(n.toLatin1(), other);
        }
        const QStringList keys = Saved(h).Control(QStringLiteral("btn"))->Properties.Keys();
        // 53 is the count of rows in bag_data, and the saved order follows that table: Font first,
        // RoundedCorner right after HoverRect, ToolTipText last.
        QCOMPARE(keys.size(), 53);
        QCOMPARE(keys.first(), QStringLiteral("Font"));
        QCOMPARE(keys.indexOf(QStringLiteral("RoundedCorner")), keys.indexOf(QStringLiteral("HoverRect")) + 1);
        QCOMPARE(keys.last(), QStringLiteral("ToolTipText"));
        QVERIFY(!keys.contains(QStringLiteral("hwnd")));
    }

    // Writes that repaint at once and writes that wait for the next repaint; each
    // in a set-up where the change shows.
    void redraw_data()
    {
        QTest::addColumn<QString>("setup");   // "over": the pointer is over the button
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("repaints");
        // repaints tells whether the face changes the moment the write lands.
        QTest::newRow("GradientFrom") << "" << "GradientFrom" << QVariant(Ole(0, 128, 0)) << true;
        QTest::newRow("GradientOverFrom") << "over" << "GradientOverFrom" << QVariant(Ole(0, 128, 0)) << true;
        QTest::newRow("GradientOverTo") << "over" << "GradientOverTo" << QVariant(Ole(0, 128, 0)) << false;
        QTest::newRow("FontOver") << "over" << "FontOver" << QVariant(QFont(QStringLiteral("DejaVu Sans"), 16)) << false;
        QTest::newRow("Font") << "" << "Font" << QVariant(QFont(QStringLiteral("DejaVu Sans"), 16)) << true;
        QTest::newRow("RoundedCorner") << "" << "RoundedCorner" << QVariant(true) << false;
        QTest::newRow("ShowBorder") << "" << "ShowBorder" << QVariant(false) << true;
        QTest::newRow("Caption") << "" << "Caption" << QVariant(QStringLiteral("Neu")) << true;
        QTest::newRow("UseGlassEffect") << "" << "UseGlassEffect" << QVariant(false) << true;
    }
    void redraw()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(QVariant, value);
        QFETCH(bool, repaints);
        // These two writes come before the image to compare against; with AllFontsSame cleared and
        // CornerColor red, the FontOver and RoundedCorner rows have a visible change to make.
        Host h;
        h.Set("AllFontsSame", false);
        h.Set("CornerColor", Ole(255, 0, 0));
        if (setup == QLatin1String("over"))
            h.Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
        const QImage before = h.Face();
        h.Set(name.toLatin1(), value);
        // A row marked false must leave the face untouched until the next repaint.
        QCOMPARE(h.Face() != before, repaints);
        // Refresh must show every row's change, whether or not the write repainted.
        QMetaObject::invokeMethod(h.control, "Refresh");
        QVERIFY(h.Face() != before);
    }

    // The state machine and the order of events. Steps: move (no button), mdL/muL
    // (left down/up inside), muLo (left up outside), mdR/muR, dbl (second press of
    // a double click), leave, spD/spU (space), ret (Enter), alt (the access key),
    // dis/en (Enabled False/True).
    void events_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("state");
        auto row = [](const char *n, QStringList s, QStringList e, int st) { QTest::newRow(n) << s << e << st; };
        // Each row: the steps in order, the events logged, and State at the end.
        row("enter", {"move"}, {"MouseMove0", "MouseEnter"}, 1);
        row("moving on enters once", {"move", "move"}, {"MouseMove0", "MouseEnter", "MouseMove0"}, 1);
        row("press", {"move", "mdL"}, {"MouseMove0", "MouseEnter", "MouseDown1"}, 2);
        row("click", {"move", "mdL", "muL"}, {"MouseMove0", "MouseEnter", "MouseDown1", "MouseUp1", "Click"}, 1);
        // Releasing outside still reports MouseUp but no Click, and the state returns to 1.
        row("release outside", {"move", "mdL", "muLo"}, {"MouseMove0", "MouseEnter", "MouseDown1", "MouseUp1"}, 1);
        // A press with no earlier move gives no MouseEnter; moving outside with the button held
        // reports button 1 and keeps state 2.
        row("drag with button held", {"mdL", "moveL"}, {"MouseDown1", "MouseMove1"}, 2);
        row("right button", {"move", "mdR", "muR"}, {"MouseMove0", "MouseEnter", "MouseDown2", "MouseUp2"}, 1);
        // The dbl step reports DblClick in place of a MouseDown, and its release gives MouseUp but
        // no second Click.
        row("double click", {"move", "mdL", "muL", "dbl", "muL"},
            {"MouseMove0", "MouseEnter", "MouseDown1", "MouseUp1", "Click", "DblClick", "MouseUp1"}, 1);
        row("leave", {"move", "leave"}, {"MouseMove0", "MouseEnter", "MouseLeave"}, 0);
        row("enter after leave", {"move", "leave", "move"},
            {"MouseMove0", "MouseEnter", "MouseLeave", "MouseMove0", "MouseEnter"}, 1);
        // A Leave with the pointer never entered is not reported.
        row("leave without a move", {"leave"}, {}, 0);
        row("space held", {"spD"}, {"KeyDown32", "KeyPress32"}, 2);
        // Releasing space clicks; the end state is 0 or 1 depending on whether the pointer is
        // inside, as the next row shows.
        row("space released", {"spD", "spU"}, {"KeyDown32", "KeyPress32", "KeyUp32", "Click"}, 0);
        row("space released with the pointer inside", {"move", "spD", "spU"},
            {"MouseMove0", "MouseEnter", "KeyDown32", "KeyPress32", "KeyUp32", "Click"}, 1);
        // Enter clicks on the press itself; no release is sent, hence no KeyUp.
        row("enter key", {"ret"}, {"KeyDown13", "KeyPress13", "Click"}, 0);
        // Alt+O goes to the form and reaches the control through the caption's access key; only
        // Click is logged.
        row("access key", {"alt"}, {"Click"}, 0);
        // While disabled nothing at all is logged, not even the leave, and the state stays 3.
        row("disabled is silent", {"dis", "move", "mdL", "muL", "spD", "spU", "ret", "alt", "leave"}, {}, 3);
        row("enabled again", {"dis", "en"}, {}, 0);
        row("enabled again reacts", {"dis", "en", "move", "mdL", "muL"},
            {"MouseMove0", "MouseEnter", "MouseDown1", "MouseUp1", "Click"}, 1);
    }
    void events()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, events);
        QFETCH(int, state);
        Host h;
        // Gives the control the access key O for the alt step; it is written before the recorder
        // is attached, so it logs nothing.
        h.Set("Caption", QStringLiteral("&Open"));
        h.control->setFocus();
        Recorder r;
        r.Attach(h.control);
        // out lies beyond the 120 x 45 control.
        const QPoint in(20, 20), out(300, 150);
        // Step names not listed below are ignored.
        for (const QString &s : steps) {
            if (s == QLatin1String("move"))
                h.Mouse(QEvent::MouseMove, in, Qt::NoButton, Qt::NoButton);
            else if (s == QLatin1String("moveL"))
                h.Mouse(QEvent::MouseMove, out, Qt::NoButton, Qt::LeftButton);
            else if (s == QLatin1String("mdL"))
                h.Mouse(QEvent::MouseButtonPress, in, Qt::LeftButton, Qt::LeftButton);
            else if (s == QLatin1String("muL"))
                h.Mouse(QEvent::MouseButtonRelease, in, Qt::LeftButton, Qt::NoButton);
            else if (s == QLatin1String("muLo"))
                h.Mouse(QEvent::MouseButtonRelease, out, Qt::LeftButton, Qt::NoButton);
            else if (s == QLatin1String("mdR"))
                h.Mouse(QEvent::MouseButtonPress, in, Qt::RightButton, Qt::RightButton);
            else if (s == QLatin1String("muR"))
                h.Mouse(QEvent::MouseButtonRelease, in, Qt::RightButton, Qt::NoButton);
            else if (s == QLatin1String("dbl"))
                h.Mouse(QEvent::MouseButtonDblClick, in, Qt::LeftButton, Qt::LeftButton);
            else if (s == QLatin1String("leave"))
                h.Send(QEvent::Leave);
            else if (s == QLatin1String("spD"))
                QTest::keyPress(h.control, Qt::Key_Space);
            else if (s == QLatin1String("spU"))
                QTest::keyRelease(h.control, Qt::Key_Space);
            else if (s == QLatin1String("ret"))
                QTest::keyPress(h.control, Qt::Key_Return);
            else if (s == QLatin1String("alt"))
                QTest::keyClick(&h.form, Qt::Key_O, Qt::AltModifier);
            else if (s == QLatin1String("dis"))
                h.Set("Enabled", false);
            else if (s == QLatin1String("en"))
                h.Set("Enabled", true);
        }
        QCOMPARE(r.log, events);
        QCOMPARE(h.State(), state);
    }

    void handlerDecides()
    {
        // The control acts on the values as the handlers left them: a KeyPress
        // handler that clears Enter stops the Click, a MouseDown handler that
        // turns the left button into the right one stops the Down state.
        Host h;
        Recorder r;
        r.Attach(h.control);
        r.meddle = true;
        // The KeyPress handler zeroes 13 before the control decides, so no Click follows.
        QTest::keyPress(h.control, Qt::Key_Return);
        h.Mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
        // The log holds the values as the control sent them, before the handlers changed them.
        QCOMPARE(r.log, (QStringList{"KeyDown13", "KeyPress13", "MouseDown1"}));
        // The MouseDown handler made the button 2, so the control never entered state 2.
        QCOMPARE(h.State(), 0);
    }

    void accessKeys_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("key");
        // A doubled && is a literal ampersand and marks nothing; the key is the character after a
        // lone &, reported in lower case; an & with nothing after it marks nothing.
        QTest::newRow("one doubled pair") << "Drag && Drop" << "";
        QTest::newRow("ampersand first") << "&Open" << "o";
        QTest::newRow("after a doubled pair") << "A&&B&c" << "c";
        QTest::newRow("upper case") << "Save &As" << "a";
        QTest::newRow("one character") << "&" << "";
        QTest::newRow("ampersand last") << "Open&" << "";
        // Pairs are taken from the left: "&&&x" leaves "&x" and gives x, while "&&&&x" leaves no
        // lone & and gives nothing.
        QTest::newRow("three in a row") << "&&&x" << "x";
        QTest::newRow("two doubled pairs") << "&&&&x" << "";
        QTest::newRow("none") << "Open" << "";
    }
    void accessKeys()
    {
        QFETCH(QString, caption);
        QFETCH(QString, key);
        Host h;
        h.Set("Caption", caption);
        QCOMPARE(h.Get("AccessKeys").toString(), key);
    }

    void focusRepaintsThroughTimer()
    {
        Host h;
        h.Set("ShowFocusRect", true);
        QTimer *timer = h.LeaveTimer();
        QVERIFY(timer);
        // Start unfocused, with the timer's repaints done (placing gave the focus).
        h.control->setFocus();
        // Invoking timeout runs the timer's slot at once, flushing the repaints that each focus
        // change scheduled.
        QMetaObject::invokeMethod(timer, "timeout");
        h.control->clearFocus();
        QMetaObject::invokeMethod(timer, "timeout");
        const QImage before = h.Face();
        // Gaining focus starts the 10 ms timer instead of repainting straight away.
        h.control->setFocus();
        QVERIFY(h.control->hasFocus());
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 10);
        QCOMPARE(h.Face(), before);              // not before the timer fires
        QMetaObject::invokeMethod(timer, "timeout");
        QVERIFY(!timer->isActive());
        const QImage focused = h.Face();
        QVERIFY(focused != before);
        // The dotted frame inverts every other pixel of (2, 2)-(W-2, H-2).
        QVERIFY(focused.pixel(2, 2) != before.pixel(2, 2));
        // Pixel (3, 2) is a gap in the dotted frame and keeps its colour.
        QCOMPARE(focused.pixel(3, 2), before.pixel(3, 2));
        // Losing the focus and hiding: the timer stops with the hide.
        h.form.setFocus();
        // Moving focus to the form restarts the timer for the lost-focus repaint.
        QVERIFY(timer->isActive());
        h.control->hide();
        QVERIFY(!timer->isActive());
    }

    void toolTipReachesExtender()
    {
        Host h;
        h.Set("ToolTipText", QStringLiteral("Durchsuchen"));
        // The site reports the control's ToolTipText.
        QCOMPARE(h.site->ToolTipText(), QStringLiteral("Durchsuchen"));
    }

    // The glass bands: corners of the upper and lower band and the side strips.
    void glassColours_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("rgb");   // 8 corners x 3 channels, then the strip end
        // Normal: 251, 250, 232, 230 / 218, 220, 173, 166; strip 244 -> 201.
        QTest::newRow("Normal") << 0 << QList<int>{251, 251, 251, 250, 250, 250, 232, 232, 232, 230, 230, 230,
                                                  218, 218, 218, 220, 220, 220, 173, 173, 173, 166, 166, 166,
                                                  244, 244, 244, 201, 201, 201};
        // Same layout as Normal; each strip's top matches a default gradient start, 196, 196, 255
        // here as Normal's 244 matches GradientFrom.
        QTest::newRow("Over") << 1 << QList<int>{236, 236, 255, 229, 229, 255, 172, 181, 244, 168, 178, 242,
                                                146, 164, 231, 150, 166, 233, 86, 118, 187, 82, 113, 179,
                                                196, 196, 255, 113, 142, 215};
    }
    void glassColours()
    {
        QFETCH(int, state);
        QFETCH(QList<int>, rgb);
        // 200 wide; with no border and no caption only the glass gradient is left to sample.
        Host h(DesignData(), QSize(200, 45));
        h.Set("ShowBorder", false);
        h.Set("Caption", QString());
        if (state == 1)
            h.Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
        QCOMPARE(h.State(), state);
        const QImage f = h.Face();
        // third is H / 3 = 15, so rows 0 to 14 form the upper band and 15 to 44 the lower.
        const int W = 200, H = 45, third = 15;
        // Just inside the side strips (columns 0-1 and W-2..W-1).
        const QPoint points[8] = {{2, 0}, {W - 3, 0}, {2, third - 1}, {W - 3, third - 1},
                                  {2, third}, {W - 3, third}, {2, H - 1}, {W - 3, H - 1}};
        for (int i = 0; i < 8; ++i)
            QVERIFY2(Near(f.pixel(points[i]), rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]),
                     qPrintable(QStringLiteral("corner %1: %2").arg(i).arg(f.pixel(points[i]), 0, 16)));
        // In the strip columns the top row shows the strip's first colour and the bottom row its
        // last.
        for (int x : {0, 1, W - 2, W - 1}) {
            QVERIFY(Near(f.pixel(x, 0), rgb[24], rgb[25], rgb[26]));
            QVERIFY(Near(f.pixel(x, H - 1), rgb[27], rgb[28], rgb[29]));
        }
    }

    void downAndDisabledLooks()
    {
        Host h;
        h.Set("Caption", QStringLiteral("Ok"));
        // A fixed alignment so the caption's box can be compared between states.
        h.Set("CaptionAlign", 0);
        h.Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
        const QRect over = TextBox(h.Face());
        h.Mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(h.State(), 2);
        const QImage down = h.Face();
        // Pressed, the caption is drawn one pixel right and one down.
        QCOMPARE(TextBox(down), over.translated(1, 1));
        // Down's gradient is flat 224: the upper band starts at Blend(224, white, 84).
        QVERIFY(Near(down.pixel(2, 1), 245, 245, 245));

        // Disabling while pressed goes straight to state 3.
        h.Set("Enabled", false);
        QCOMPARE(h.State(), 3);
        const QImage dis = h.Face();
        QCOMPARE(dis.pixel(0, 20) & 0xFFFFFF, 0x808080u);       // grey-text border
        QCOMPARE(dis.pixel(1, 20) & 0xFFFFFF, 0xD4D0C8u);       // button-face strip
        QCOMPARE(TextBox(dis), QRect());                        // grey caption, no dark ink
    }

    void corners_data()
    {
        QTest::addColumn<bool>("border");
        QTest::addColumn<bool>("rounded");
        QTest::addColumn<uint>("corner");     // the four corner pixels
        QTest::addColumn<uint>("inner");      // the pixel (1, 1)
        QTest::addColumn<uint>("cornerColor");
        // Square: black border at the corners and the upper band's 244 grey at (1, 1).
        QTest::newRow("square") << true << false << 0x000000u << 0xF4F4F4u << Ole(255, 0, 0);
        // Rounded with a border: the corner pixels take CornerColor and (1, 1) turns black as the
        // border cuts the corner.
        QTest::newRow("rounded") << true << true << 0xFF0000u << 0x000000u << Ole(255, 0, 0);
        QTest::newRow("rounded without border") << false << true << 0u << 0xF4F4F4u << Ole(255, 0, 0);
        // A system colour the table lacks: its pixels stay as the border left them.
        QTest::newRow("untranslatable corner colour") << true << true << 0x000000u << 0x000000u << 0x80000063u;
    }
    void corners()
    {
        QFETCH(bool, border);
        QFETCH(bool, rounded);
        QFETCH(uint, corner);
        QFETCH(uint, inner);
        QFETCH(uint, cornerColor);
        Host h;
        h.Set("CornerColor", cornerColor);
        h.Set("ShowBorder", border);
        h.Set("RoundedCorner", rounded);
        // Refresh makes the RoundedCorner write show.
        QMetaObject::invokeMethod(h.control, "Refresh");
        const QImage f = h.Face();
        if (border) {
            // 119 and 44 are W - 1 and H - 1 for the default 120 x 45.
            for (QPoint p : {QPoint(0, 0), QPoint(119, 0), QPoint(119, 44), QPoint(0, 44)})
                QCOMPARE(f.pixel(p) & 0xFFFFFF, corner);
        } else {
            // No corner pixels: the side strip's own colours.
            QCOMPARE(f.pixel(0, 0) & 0xFFFFFF, 0xF4F4F4u);
            QCOMPARE(f.pixel(0, 44) & 0xFFFFFF, 0xC9C9C9u);
        }
        const QRgb in = 0xFF000000u | inner;
        QVERIFY(Near(f.pixel(1, 1), qRed(in), qGreen(in), qBlue(in)));
        // (118, 43) mirrors (1, 1) at the lower right: black inside a rounded border, otherwise
        // 201 grey.
        QVERIFY(Near(f.pixel(118, 43), rounded && border ? 0 : 201, rounded && border ? 0 : 201,
                     rounded && border ? 0 : 201));
    }

    void bagCornerColour()
    {
        // Loaded without a CornerColor key: button face at the corners.
        DesignData d;
        DesignControl c;
        c.Name = QStringLiteral("btn");
        c.ProgID = kProgID;
        c.Properties.WriteProperty(QStringLiteral("RoundedCorner"), true);
        // The extender's Width and Height set the size, since Host moves only a control new to the
        // design.
        c.Extender.WriteProperty(QStringLiteral("Width"), 120);
        c.Extender.WriteProperty(QStringLiteral("Height"), 45);
        d.SetControl(c);
        Host h(d);
        // Without the key the bag default applies: button face, the same D4D0C8 the disabled strip
        // shows.
        QCOMPARE(h.Face().pixel(0, 0) & 0xFFFFFF, 0xD4D0C8u);
        QCOMPARE(h.Face().pixel(1, 1) & 0xFFFFFF, 0x000000u);
    }

    void picturePlaces_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<QPoint>("at");
        // W 120, H 45, margin 2, picture 16 x 16; H/2 - 8 = 14.5 goes to 14.
        QTest::newRow("0 top left") << 0 << QPoint(3, 2);
        // Left x is margin + 1 = 3, centre x is (120 - 16) / 2 = 52, right x is 120 - 16 - 3 =
        // 101; top y is the margin 2, bottom y is 45 - 16 - 2 = 27.
        QTest::newRow("1 top centre") << 1 << QPoint(52, 2);
        QTest::newRow("2 top right") << 2 << QPoint(101, 2);
        QTest::newRow("3 middle left") << 3 << QPoint(3, 14);
        QTest::newRow("4 centre") << 4 << QPoint(52, 14);
        QTest::newRow("5 middle right") << 5 << QPoint(101, 14);
        QTest::newRow("6 bottom left") << 6 << QPoint(3, 27);
        QTest::newRow("7 bottom centre") << 7 << QPoint(52, 27);
        QTest::newRow("8 bottom right") << 8 << QPoint(101, 27);
        // PictureLeft 150 and PictureTop 75 become (10, 5): 15 units to the pixel.
        QTest::newRow("99 user") << 99 << QPoint(10, 5);
        // Any other alignment draws the picture at (0, 0).
        QTest::newRow("other") << 42 << QPoint(0, 0);
    }
    void picturePlaces()
    {
        QFETCH(int, align);
        QFETCH(QPoint, at);
        Host h;
        // No caption, no border and the default corner colour leave the picture as the only pure
        // red.
        h.Set("Caption", QString());
        h.Set("ShowBorder", false);
        // Written for every row, but only the 99 row places the picture by them.
        h.Set("PictureLeft", 150);
        h.Set("PictureTop", 75);
        UsePicture(h);
        h.Set("PictureAlign", align);
        QCOMPARE(RedBox(h.Face()), QRect(at, QSize(16, 16)));
        // Pressing moves the picture one pixel right and down, as it does the caption.
        h.Mouse(QEvent::MouseButtonPress, QPoint(60, 20), Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(RedBox(h.Face()), QRect(at + QPoint(1, 1), QSize(16, 16)));
        h.Set("PictureShow", false);
        QCOMPARE(RedBox(h.Face()), QRect());
    }

    void pictureMakesRoomForCaption()
    {
        Host h;
        h.Set("Caption", QStringLiteral("Ok"));
        h.Set("CaptionAlign", 3);
        UsePicture(h);
        h.Set("PictureAlign", 3);
        // Middle left: the caption starts right of the picture and margin.
        QVERIFY(TextBox(h.Face()).left() >= 16 + 2 + 2);
        h.Set("CaptionAlign", 99);
        h.Set("CaptionLeft", 900);   // 60 pixels
        QVERIFY(TextBox(h.Face()).left() >= 60 + 2);
    }

    void screenshotOfTheStates()
    {
        // Four cells of 130 pixels plus 10 spare; each 120-wide face is drawn at x = 10 + 130 s, y
        // = 8.
        QImage sheet(4 * 130 + 10, 60, QImage::Format_RGB32);
        sheet.fill(QColor(0xD4, 0xD0, 0xC8));
        for (int s = 0; s < 4; ++s) {
            Host h;
            h.Set("Caption", QStringLiteral("&Öffnen"));
            h.Set("RoundedCorner", true);
            h.Set("CornerColor", kButtonFace);
            UsePicture(h);
            // s picks the state: 1 after a move, 2 after a press as well, 3 after disabling.
            if (s >= 1)
                h.Mouse(QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
            if (s == 2)
                h.Mouse(QEvent::MouseButtonPress, QPoint(20, 20), Qt::LeftButton, Qt::LeftButton);
            if (s == 3)
                h.Set("Enabled", false);
            QCOMPARE(h.State(), s);
            // Each Host is destroyed at the end of its pass, after its face has been copied into
            // the sheet.
            QPainter(&sheet).drawImage(10 + 130 * s, 8, h.Face());
        }
        // Written under VLT_ARTIFACTS_DIR for inspection; only a failed save fails the test.
        const QString file = QStringLiteral(VLT_ARTIFACTS_DIR "/kv_command_states.png");
        QVERIFY(sheet.save(file));
    }
};

QTEST_MAIN(TestKvCommand)
#include "test_kvcommand.moc"
