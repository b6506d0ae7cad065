/*
 * Builds the image button, moves every setting between its fields and the host's property bag, and
 * implements the setters and the loading of state pictures and animated GIFs. Most setters store
 * the value, announce it through Changed, and end in RedrawIfAllowed, which calls DrawButton(true,
 * false) only outside user mode or while AutoRedraw is on. DrawButton fills m_surfacePicture,
 * m_faceRegion and the mask, and paintEvent only shows them, adding the back colour and the frame.
 * The hover tracker, the border shape and the focus shape are child objects that the setters and
 * ReadProperties create, place or show.
 */
#include "controls/imagebutton/kv_button.h"

#include "controls/command/mousetrack/mousetrack.h"
#include "controls/imagebutton/dibsection.h"
#include "platform/codes/inputcodes.h"
#include "platform/draw/drawkit.h"

#include <QCoreApplication>
#include <QDrag>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace vlt {

namespace {

// Default colours in the OLE form the header describes. ReadProperties, WriteProperties and
// LoadPictureFile use them, and they pass through draw::ColorOrBlack before anything is painted
// with them.
constexpr uint kButtonFace = 0x8000000F;
constexpr uint kHighlight = 0x8000000D;
constexpr uint kDesktop = 0x80000001;

// Bag keys of the four state pictures and animations, indexed by Store, so kPictureNames[s] is the
// key of store s; Changed also uses them as property names.
const char *const kPictureNames[4] = {"Picture", "PictureDown", "PictureOver", "PictureDisabled"};
const char *const kAniNames[4] = {"AniPicture", "AniPictureDown", "AniPictureOver", "AniPictureDisabled"};

// The rectangle shapes of the surface: the border and the focus rectangle.
// They draw a one-pixel outline and take no mouse input.
class ShapeBox : public QWidget
{
public:
    // The shape keeps a pointer to its colour and not a copy, so a later change of that value
    // appears on the next repaint without telling the shape. It starts hidden; its owner places
    // and shows it.
    ShapeBox(QWidget *parent, const QString &name, Qt::PenStyle style, const uint *color)
        : QWidget(parent), m_style(style), m_color(color)
    {
        setObjectName(name);
        // Mouse input falls through to the button beneath, so the outline never takes hover or
        // clicks from it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(QColor(draw::ColorOrBlack(*m_color)));
        pen.setStyle(m_style);
        // A width of 0 gives a one-pixel cosmetic pen. The rectangle is drawn one pixel short, so
        // on a 100x40 widget it spans 0..99 by 0..39 and the right and bottom edges stay inside.
        pen.setWidth(0);
        p.setPen(pen);
        p.drawRect(0, 0, width() - 1, height() - 1);
    }

private:
    Qt::PenStyle m_style;
    const uint *m_color;
};

// A namespace-scope object, so the pointer the focus shape keeps stays valid for as long as any
// button lives.
const uint kFocusColor = 0;   // the focus rectangle is drawn in black

} // namespace

kvButton::kvButton(QWidget *parent) : UserControl(parent)
{
    setObjectName(QStringLiteral("kvButton"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Initialize: the collection, then the three timers, all stopped.
    m_elements = new cElements(this);
    m_elements->setObjectName(QStringLiteral("Elements"));
    // Each timer starts stopped with interval 0. SetTimer later gives it an interval and starts
    // it, and the timeouts go to the three handlers connected below.
    auto makeTimer = [this](const char *name) {
        auto *t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(0);
        return t;
    };
    ctmrRepeat = makeTimer("ctmrRepeat");
    ctmrRotator = makeTimer("ctmrRotator");
    ctmrMouseUp = makeTimer("ctmrMouseUp");
    connect(ctmrRepeat, &QTimer::timeout, this, &kvButton::OnRepeatTimer);
    connect(ctmrRotator, &QTimer::timeout, this, &kvButton::OnRotatorTimer);
    connect(ctmrMouseUp, &QTimer::timeout, this, &kvButton::OnMouseUpTimer);

    // The constituent controls, none visible at first.
    m_picFinalBox = new QWidget(this);
    m_picFinalBox->setObjectName(QStringLiteral("picFinal"));
    m_picFinalBox->hide();
    // With the filter installed, this control's eventFilter receives the face image's events
    // before the face image does.
    m_imgStandard = NewFaceImage();
    m_imgStandard->installEventFilter(this);
    // The border shape paints with m_borderShapeColor through its pointer, so SetBorderColor only
    // needs to repaint the shape.
    m_shBorder = new ShapeBox(this, QStringLiteral("shBorder"), Qt::SolidLine, &m_borderShapeColor);
    m_shpFocus = new ShapeBox(this, QStringLiteral("shpFocus"), Qt::DotLine, &kFocusColor);
    // Creates member 0 of the caption and picture element arrays, the member the header notes is
    // never used, so later indexes start at 1.
    GetFreeElementIndex(m_lblButton, true);
    GetFreeElementIndex(m_imgButton, false);
}

kvButton::~kvButton()
{
    // Terminate: the tracker detaches and goes, then the timers stop.
    if (m_cPTM)
        m_cPTM->DetachMouseTracking();
    ReleaseTracker();
    // The timers are children of this control; stopping them here means none fires while the
    // control is being torn down.
    for (QTimer *t : {ctmrRepeat, ctmrRotator, ctmrMouseUp})
        t->stop();
}

// Resets only the fields listed. MousePointer, MaskColor, the pictures, OLEDropMode, BorderStyle,
// FillStyle, BackStyle, BackColor and BorderShapeColor keep whatever they hold.
void kvButton::InitProperties()
{
    m_enabled = true;
    m_autoRedraw = true;
    m_transparentColor = 0;
    m_transColorTopLeft = false;
    m_useShadow = false;
    m_shadowColor = 0x444444;
    m_shadowDistance = 1;
    m_showSmooth = false;
    m_useTransparency = true;
    m_showFocusRect = false;
    m_oleDragMode = 0;
    m_useRotation = false;
    m_rotation = 0;
    m_useXPBalloonTips = false;
    m_repeatDelay = 500;
    m_repeatIntervall = 100;
    for (QString &name : m_aniName)
        name.clear();
    m_useDirectX = false;
    m_showBorder = false;
    m_borderColor = 0;
}

void kvButton::ReadProperties(const PropertyBag &bag)
{
    // Each reader takes the same default that WriteProperties passes, so a value equal to its
    // default round-trips even though it may be left out of the bag.
    auto flag = [&](const char *key, bool def) { return bag.ReadProperty(QLatin1String(key), def).toBool(); };
    auto number = [&](const char *key, int def) {
        return int(bag.ReadProperty(QLatin1String(key), def).toInteger());
    };
    auto color = [&](const char *key, uint def) { return uint(bag.ReadColor(QLatin1String(key), def)); };

    m_enabled = flag("Enabled", true);
    m_autoRedraw = flag("AutoRedraw", true);
    const int pointer = number("MousePointer", 0);
    // Only 0..15 and 99 are accepted, the same set SetMousePointer allows. Any other stored
    // number, such as 20, reads as 0.
    m_mousePointer = (pointer >= 0 && pointer <= 15) || pointer == 99 ? pointer : 0;
    m_maskColor = color("MaskColor", kButtonFace);
    // SetMouseIcon and SetStatePicture announce a change and may redraw while the fields read
    // after them still hold their old values.
    SetMouseIcon(bag.ReadPicture(QStringLiteral("MouseIcon")));
    for (int s = Up; s <= Disabled; ++s)
        SetStatePicture(Store(s), bag.ReadPicture(QLatin1String(kPictureNames[s])));
    m_transparentColor = color("TransparentColor", 0);
    m_transColorTopLeft = flag("TransColorTopLeft", false);
    m_useShadow = flag("UseShadow", false);
    m_shadowColor = color("ShadowColor", 0x444444);
    m_shadowDistance = number("ShadowDistance", 1);
    m_showSmooth = flag("ShowSmooth", false);
    m_useTransparency = flag("UseTransparency", true);
    m_showFocusRect = flag("ShowFocusRect", false);
    // Only 1 turns drops on. Any other stored number reads as 0, and acceptDrops follows at once.
    m_oleDropMode = number("OLEDropMode", 0) == 1 ? 1 : 0;
    setAcceptDrops(m_oleDropMode == 1);
    m_oleDragMode = number("OLEDragMode", 0);
    const int border = number("BorderStyle", 0);
    m_borderStyle = border == 1 ? 1 : 0;
    const int fill = number("FillStyle", 0);
    // FillStyle outside 0..7 reads as 0; BorderStyle and BackStyle accept only 1 and otherwise
    // read as 0.
    m_fillStyle = fill >= 0 && fill <= 7 ? fill : 0;
    const int back = number("BackStyle", 0);
    m_backStyle = back == 1 ? 1 : 0;
    m_backColor = color("BackColor", kHighlight);
    m_useRotation = flag("UseRotation", false);
    // Read as a double and narrowed to float, the type of the Rotation property.
    m_rotation = float(bag.ReadProperty(QStringLiteral("Rotation"), 0.0).toDouble());
    m_useXPBalloonTips = flag("UseXPBalloonTips", false);
    m_repeatDelay = number("RepeatDelay", 500);
    m_repeatIntervall = number("RepeatIntervall", 100);
    // The animation names only: the frames come with the next assignment.
    for (int s = Up; s <= Disabled; ++s)
        m_aniName[s] = bag.ReadProperty(QLatin1String(kAniNames[s]), QString()).toText();
    m_useDirectX = flag("UseDirectX", false);
    m_borderShapeColor = color("BorderColor", kDesktop);
    m_showBorder = flag("ShowBorder", false);
    // A tracker is made whenever the control reads as enabled in user mode, whether or not an Over
    // picture is set.
    if (m_enabled && Ambient().UserMode)
        MakeTracker();
    // The border is sized to the control before it is shown, so it covers the current size.
    if (m_showBorder)
        PlaceBorder();
    m_shBorder->setVisible(m_showBorder);
    // The same key is read a second time with default 0. When the bag holds BorderColor, both
    // fields get its value; when it does not, the shape gets kDesktop and the property gets 0.
    m_borderColor = color("BorderColor", 0);
    // The pointer is applied only after both MousePointer and MouseIcon have been read. The mask
    // is then rebuilt for the BackStyle and ShowBorder just read.
    ApplyMousePointer();
    UpdateSurfaceMask();
    update();
}

void kvButton::WriteProperties(PropertyBag &bag) const
{
    auto flag = [&](const char *key, bool v, bool def) { bag.WriteProperty(QLatin1String(key), v, def); };
    auto number = [&](const char *key, int v, int def) { bag.WriteProperty(QLatin1String(key), v, def); };
    auto color = [&](const char *key, uint v, uint def) { bag.WriteColor(QLatin1String(key), v, def); };

    flag("Enabled", m_enabled, true);
    flag("AutoRedraw", m_autoRedraw, true);
    number("MousePointer", m_mousePointer, 0);
    color("MaskColor", m_maskColor, kButtonFace);
    // Pictures are written as the paths the control holds, not as image data, so a reload runs
    // them through FileOf again.
    bag.WritePicture(QStringLiteral("MouseIcon"), m_mouseIconPath);
    bag.WritePicture(QStringLiteral("Picture"), m_picPath[Up]);
    bag.WritePicture(QStringLiteral("PictureDown"), m_picPath[Down]);
    bag.WritePicture(QStringLiteral("PictureOver"), m_picPath[Over]);
    bag.WritePicture(QStringLiteral("PictureDisabled"), m_picPath[Disabled]);
    color("TransparentColor", m_transparentColor, 0);
    flag("TransColorTopLeft", m_transColorTopLeft, false);
    flag("UseShadow", m_useShadow, false);
    color("ShadowColor", m_shadowColor, 0x444444);
    number("ShadowDistance", m_shadowDistance, 1);
    flag("ShowSmooth", m_showSmooth, false);
    flag("UseTransparency", m_useTransparency, true);
    flag("ShowFocusRect", m_showFocusRect, false);
    number("OLEDropMode", m_oleDropMode, 0);
    number("OLEDragMode", m_oleDragMode, 0);
    number("BorderStyle", m_borderStyle, 0);
    number("FillStyle", m_fillStyle, 0);
    number("BackStyle", m_backStyle, 0);
    color("BackColor", m_backColor, kHighlight);
    flag("UseRotation", m_useRotation, false);
    bag.WriteProperty(QStringLiteral("Rotation"), double(m_rotation), 0.0);
    flag("UseXPBalloonTips", m_useXPBalloonTips, false);
    number("RepeatDelay", m_repeatDelay, 500);
    number("RepeatIntervall", m_repeatIntervall, 100);
    for (int s = Up; s <= Disabled; ++s)
        bag.WriteProperty(QLatin1String(kAniNames[s]), m_aniName[s], QString());
    flag("UseDirectX", m_useDirectX, false);
    // "BorderColor" carries the border shape's colour, then the property.
    color("BorderColor", m_borderShapeColor, kDesktop);
    flag("ShowBorder", m_showBorder, false);
    color("BorderColor", m_borderColor, 0);
}

void kvButton::SetElementsObject(QObject *elements)
{
    // Anything that is not a cElements is ignored, and the current collection stays.
    if (auto *e = qobject_cast<cElements *>(elements))
        m_elements = e;
}

void kvButton::SetEnabled(bool v)
{
    // Draws at once whatever AutoRedraw says. The state returns to StNormal on both enabling and
    // disabling, and the tracker is left as it is.
    m_enabled = v;
    Changed("Enabled");
    m_State = StNormal;
    DrawButton(true, false);
}

void kvButton::SetAutoRedraw(bool v)
{
    m_autoRedraw = v;
    Changed("AutoRedraw");
    RedrawIfAllowed();
}

void kvButton::SetMousePointer(int v)
{
    // The platform refuses pointers it does not know; the value stays.
    if (!((v >= 0 && v <= 15) || v == 99))
        return;
    m_mousePointer = v;
    ApplyMousePointer();
    Changed("MousePointer");
    RedrawIfAllowed();
}

void kvButton::ApplyMousePointer()
{
    // 0 leaves the widget with its inherited cursor. Any other value goes to PointerCursor
    // together with the loaded icon.
    if (m_mousePointer == 0)
        unsetCursor();
    else
        setCursor(PointerCursor(m_mousePointer, m_mouseIcon));
}

void kvButton::SetMaskColor(uint v)
{
    m_maskColor = v;
    Changed("MaskColor");
    RedrawIfAllowed();
}

void kvButton::SetMouseIcon(const QString &v)
{
    // The path is kept even when no file is found for it; the icon is then a null pixmap.
    m_mouseIconPath = v;
    const QString file = FileOf(v);
    m_mouseIcon = file.isEmpty() ? QPixmap() : QPixmap(file);
    ApplyMousePointer();
    Changed("MouseIcon");
    RedrawIfAllowed();
}

QString kvButton::FileOf(const QString &name) const
{
    // Resolution order: names the host knows as picture paths resolve through PicturePath first,
    // then an absolute path is used as it is. A relative name that is not a known picture path
    // gives an empty string, and the callers treat that as no picture.
    if (name.isEmpty())
        return QString();
    if (IsPicturePath(name)) {
        const QString file = PicturePath(name);
        if (!file.isEmpty())
            return file;
    }
    // A file the host names with its full path (an animation it chose at run time).
    return QFileInfo(name).isAbsolute() ? name : QString();
}

QImage kvButton::LoadPictureFile(const QString &path) const
{
    const QString file = FileOf(path);
    if (file.isEmpty())
        return QImage();
    QImage image(file);
    // The result is null or RGB32, so drawing code never sees an alpha channel from a state
    // picture.
    if (image.isNull())
        return image;
    if (image.hasAlphaChannel()) {
        // A picture box shows transparent parts in its background colour.
        QImage flat(image.size(), QImage::Format_RGB32);
        flat.fill(QColor(draw::ColorOrBlack(kButtonFace)));
        QPainter p(&flat);
        p.drawImage(0, 0, image);
        return flat;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void kvButton::SetStatePicture(Store s, const QString &path)
{
    m_picPath[s] = path;
    m_pic[s] = LoadPictureFile(path);
    // Down, Up and Disabled only redraw. The Over picture also decides whether hover tracking
    // runs.
    if (s != Over) {
        Changed(kPictureNames[s]);
        RedrawIfAllowed();
        return;
    }
    // A tracker is kept only while an Over picture exists on an enabled control in user mode;
    // otherwise any tracker is released, which also clears an Over state that could never be
    // shown.
    if (!m_pic[Over].isNull() && m_enabled && Ambient().UserMode)
        MakeTracker();
    else
        ReleaseTracker();
    RedrawIfAllowed();
    Changed("PictureOver");
}

void kvButton::SetAniStore(Store s, const QString &name)
{
    m_aniName[s] = name;
    // The composed frame and its canvas are cleared first, so a redraw during the load shows no
    // frame from the previous animation.
    m_aniFace[s] = QImage();
    m_aniCanvas[s] = imagebutton::GifCanvas();
    QString file = FileOf(name);
    if (file.isEmpty())
        file = name;
    // Between frames the host's events run: a load or unload of this store
    // started meanwhile (or the control's end) ends this load at once.
    const unsigned load = ++m_aniLoad[s];
    m_aniCount[s] = 0;
    const QPointer<kvButton> self(this);
    // The callback runs between frames; returning false stops the load. The QPointer turns null if
    // the control is deleted during processEvents.
    const bool loaded = imagebutton::LoadAniGif(file, m_ani[s], [&] {
        QCoreApplication::processEvents();
        return self && m_aniLoad[s] == load;
    });
    // A superseded or deleted load returns without touching the store, because the newer call or
    // the destructor now owns it, and after deletion the members no longer exist.
    if (!self || m_aniLoad[s] != load)
        return;
    if (!loaded) {
        // A failed load clears the name, so the property reads empty, and frees whatever frames
        // were filled.
        m_aniName[s].clear();
        m_aniCount[s] = 0;
        imagebutton::UnloadAniGif(m_ani[s]);
    } else {
        // The members the load filled: an unloaded last marker counts no frame.
        m_aniCount[s] = m_ani[s].Filled;
        // Fewer than two filled frames is a still picture. With Filled = 1, for example, the file
        // becomes the state's picture, the name clears, and AniFrames reads 0.
        if (m_aniCount[s] < 2) {
            // A still picture: it becomes the state's picture.
            m_picPath[s] = name;
            m_pic[s] = LoadPictureFile(name);
            m_aniName[s].clear();
            m_aniCount[s] = 0;
            imagebutton::UnloadAniGif(m_ani[s]);
            Changed(kPictureNames[s]);
        }
    }
    Changed(kAniNames[s]);
    RedrawIfAllowed();
}

int kvButton::hWnd() const
{
    // The native window id, narrowed to int; effectiveWinId creates the native window if none
    // exists yet.
    return int(effectiveWinId());
}

void kvButton::SetTransparentColor(uint v)
{
    m_transparentColor = v;
    Changed("TransparentColor");
    RedrawIfAllowed();
}

void kvButton::SetTransColorTopLeft(bool v)
{
    m_transColorTopLeft = v;
    // Takes the Up picture's top-left pixel as an OLE colour. SetTransparentColor redraws as well,
    // so one call can draw twice. With no Up picture only the flag changes.
    if (v && !m_pic[Up].isNull())
        SetTransparentColor(draw::RgbToOle(m_pic[Up].pixel(0, 0)));
    Changed("TransColorTopLeft");
    RedrawIfAllowed();
}

// Setters that store without any check; each announces the change and redraws under the AutoRedraw
// rule.
#define KV_SIMPLE(Setter, Type, field, Name) \
    void kvButton::Setter(Type v) \
    { \
        field = v; \
        Changed(Name); \
        RedrawIfAllowed(); \
    }
KV_SIMPLE(SetUseShadow, bool, m_useShadow, "UseShadow")
KV_SIMPLE(SetShadowColor, uint, m_shadowColor, "ShadowColor")
KV_SIMPLE(SetShadowDistance, int, m_shadowDistance, "ShadowDistance")
KV_SIMPLE(SetShowSmooth, bool, m_showSmooth, "ShowSmooth")
KV_SIMPLE(SetUseTransparency, bool, m_useTransparency, "UseTransparency")
KV_SIMPLE(SetUseRotation, bool, m_useRotation, "UseRotation")
KV_SIMPLE(SetRotation, float, m_rotation, "Rotation")
#undef KV_SIMPLE

void kvButton::SetShowFocusRect(bool v)
{
    m_showFocusRect = v;
    // The focus shape is placed only when the flag turns on, inset by 2 on each side: a 100x40
    // control gives 2,2 96x36. Neither its visibility nor the face changes here.
    if (v)
        m_shpFocus->setGeometry(2, 2, width() - 4, height() - 4);
    Changed("ShowFocusRect");
}

void kvButton::SetOLEDropMode(int v)
{
    // Values other than 0 and 1 are ignored, but the change is still announced.
    if (v == 0 || v == 1) {
        m_oleDropMode = v;
        setAcceptDrops(v == 1);
    }
    Changed("OLEDropMode");
}

void kvButton::SetOLEDragMode(int v)
{
    m_oleDragMode = v;
    Changed("OLEDragMode");
}

void kvButton::SetBorderStyle(int v)
{
    if (v != 0 && v != 1)
        return;
    m_borderStyle = v;
    Changed("BorderStyle");
    // A plain repaint is enough, because paintEvent draws the frame of BorderStyle 1 itself.
    update();
}

void kvButton::SetFillStyle(int v)
{
    if (v < 0 || v > 7)
        return;
    // The value is stored only; nothing is redrawn.
    m_fillStyle = v;
    Changed("FillStyle");
}

void kvButton::SetBackStyle(int v)
{
    if (v != 0 && v != 1)
        return;
    m_backStyle = v;
    Changed("BackStyle");
    // BackStyle decides whether the whole rectangle or only the face is opaque, so the mask is
    // rebuilt before the repaint.
    UpdateSurfaceMask();
    update();
}

void kvButton::SetBackColor(uint v)
{
    m_backColor = v;
    Changed("BackColor");
    update();
}

void kvButton::SetUseXPBalloonTips(bool v)
{
    m_useXPBalloonTips = v;
    Changed("UseXPBalloonTips");
}

void kvButton::SetRepeatDelay(int v)
{
    m_repeatDelay = v;
    Changed("RepeatDelay");
}

void kvButton::SetRepeatIntervall(int v)
{
    m_repeatIntervall = v;
    Changed("RepeatIntervall");
}

void kvButton::SetUseDirectX(bool v)
{
    m_useDirectX = v;
    Changed("UseDirectX");
}

void kvButton::SetShowBorder(bool v)
{
    m_showBorder = v;
    if (v)
        PlaceBorder();
    m_shBorder->setVisible(v);
    UpdateSurfaceMask();
    Changed("ShowBorder");
}

void kvButton::SetBorderColor(uint v)
{
    // Setting the property colours the shape as well; only ReadProperties can give the two fields
    // different values.
    m_borderColor = v;
    m_borderShapeColor = v;
    m_shBorder->update();
    Changed("BorderColor");
}

void kvButton::PlaceBorder()
{
    m_shBorder->setGeometry(0, 0, width(), height());
}

void kvButton::Refresh()
{
    // Refresh draws the face and RefreshElements does not; both draw whatever AutoRedraw says.
    DrawButton(true, false);
}

QVariant kvButton::RefreshElements()
{
    DrawButton(false, false);
    return QVariant();
}

bool kvButton::IsAnimatedGIF(const QString &vstrGIFFile) const
{
    QString file = FileOf(vstrGIFFile);
    if (file.isEmpty())
        file = vstrGIFFile;
    // More than two frames counts as animated, so a count of 2 or fewer returns false.
    return imagebutton::CountGifFrames(file) > 2;
}

void kvButton::RedrawIfAllowed()
{
    // Outside user mode, at design time, every change draws; in user mode only while AutoRedraw is
    // on.
    if (!Ambient().UserMode || m_autoRedraw)
        DrawButton(true, false);
}

void kvButton::MakeTracker()
{
    // Releasing first keeps at most one tracker alive; its leave notice goes to OnTrackerLeave.
    ReleaseTracker();
    m_cPTM = new cMouseTrack(this);
    connect(m_cPTM, &cMouseTrack::MouseLeave, this, &kvButton::OnTrackerLeave);
    m_cPTM->AttachMouseTracking(this, cMouseTrack::MethodTrackMouseEvent);
}

void kvButton::ReleaseTracker()
{
    ReleaseMouseTrack(m_cPTM, this);
}

bool kvButton::ExtenderVisible() const
{
    // When the host supplies an extender, its Visible property decides; otherwise the widget's own
    // hidden flag decides.
    if (QObject *extender = Extender())
        return extender->property("Visible").toBool();
    return !isHidden();
}

void kvButton::SetTimer(QTimer *timer, int ms)
{
    // An interval of 0 stops the timer.
    timer->setInterval(ms > 0 ? ms : 0);
    if (ms > 0)
        timer->start();
    else
        timer->stop();
}

void kvButton::resizeEvent(QResizeEvent *event)
{
    UserControl::resizeEvent(event);
    // The border follows the new size before the face is redrawn for it.
    if (m_showBorder)
        PlaceBorder();
    RedrawIfAllowed();
}

void kvButton::paintEvent(QPaintEvent *)
{
    if (testAttribute(Qt::WA_TransparentForMouseEvents) && m_backStyle == 0)
        return;   // an empty mask: nothing of the button is there
    QPainter p(this);
    if (m_backStyle == 1)
        p.fillRect(rect(), QColor(draw::ColorOrBlack(m_backColor)));
    // m_surfacePicture and m_faceRegion come from DrawButton; a null picture leaves only the back
    // colour and the frame.
    if (!m_surfacePicture.isNull()) {
        // Where only an element or a shape opens the mask, the form shows
        // through behind it rather than the face's background colour.
        if (m_backStyle == 0)
            p.setClipRegion(m_faceRegion);
        p.drawImage(0, 0, m_surfacePicture);
        p.setClipping(false);
    }
    if (m_borderStyle == 1) {
        p.setPen(QColor(draw::ColorOrBlack(0x80000006)));   // window frame
        p.drawRect(0, 0, width() - 1, height() - 1);
    }
}

void kvButton::OLEDrag()
{
    // The first callback lets handlers fill the data and the allowed effects before the drag
    // starts. The second reports each change of effect. The final effect goes to OLECompleteDrag.
    int effect = RunOleDrag(
        this, [this](QMimeData *data, int &allowed) { emit OLEStartDrag(data, allowed); },
        [this](int changed) {
            bool defaultCursors = true;
            emit OLEGiveFeedback(changed, defaultCursors);
        });
    emit OLECompleteDrag(effect);
}

} // namespace vlt
