/*
 * Implements kv_Command's behaviour over one array, m_values, driven by a table of property
 * descriptions kept in the Prop enum's order. That table supplies the starting values, the bag
 * reads and writes, and the generic handling of a write. SetProp and ReadProperties both pass
 * values through Apply, which pushes the few properties with a widget counterpart (pictures,
 * cursor, drops, enabled, translucency) onto the QWidget. Mouse, keyboard, focus and drag events
 * become the control's signals with reference arguments, and what some handlers leave in those
 * arguments steers what happens next. Every state or look change ends in RedrawButton, and
 * paintEvent only copies the resulting m_face.
 */
#include "controls/command/kv_command.h"

#include "controls/command/mousetrack/mousetrack.h"
#include "platform/codes/inputcodes.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <QTimer>

namespace vlt {

namespace {

// OLE system colours for the button face, button text and greyed text, used as defaults in the
// table below and stored there unchanged as uint.
constexpr std::uint32_t kButtonFace = 0x8000000F;
constexpr std::uint32_t kButtonText = 0x80000012;
constexpr std::uint32_t kGreyText = 0x80000011;

// Packs an OLE colour with red in the low byte, then green, then blue: Rgb(95, 131, 207) is 0x5F |
// 0x8300 | 0xCF0000 = 0xCF835F.
constexpr uint Rgb(int r, int g, int b) { return uint(r | (g << 8) | (b << 16)); }

// Picks the bag read and write that ReadProperties and WriteProperties use for a property; Font
// also makes SetProp turn a QFont into a FontDesc and makes InitProperties start from the ambient
// font.
enum class Kind { Color, Bool, Int, Text, Font, Picture };

// One property: its key, kind, the value of a control placed new, the bag's
// default, and whether a write repaints. A null default of a font means the
// container's ambient font.
struct PropInfo
{
    const char *name;
    Kind kind;
    // Value the constructor and InitProperties start from; font entries are overwritten with the
    // ambient font in both.
    QVariant fresh;
    // Default handed to the bag's reads and writes. It may differ from fresh: CornerColor starts
    // at 0 on a new control, while its bag default is the button face.
    QVariant bag;
    // Only SetProp consults this flag, so ReadProperties and InitProperties store and apply
    // without repainting per property.
    bool redraw;
};

// Returns the one static table, built on first call. Every lookup indexes it by Prop, so its
// entries must stand in the enum's order.
const PropInfo *Props()
{
    using K = Kind;
    static const PropInfo table[kv_Command::PropCount] = {
        {"Font", K::Font, {}, {}, true},
        {"Picture", K::Picture, QString(), QString(), true},
        {"BackColor", K::Color, uint(kButtonFace), uint(kButtonFace), true},
        {"BackStyle", K::Int, 1, 1, true},
        {"Caption", K::Text, QStringLiteral("kv_Command"), QStringLiteral("kv_Command"), true},
        {"BorderColor", K::Color, 0u, 0u, true},
        {"CornerColor", K::Color, 0u, uint(kButtonFace), true},
        {"GradientFrom", K::Color, Rgb(244, 244, 244), Rgb(244, 244, 244), true},
        {"GradientTo", K::Color, Rgb(192, 192, 192), Rgb(192, 192, 192), true},
        {"GradientOverFrom", K::Color, Rgb(196, 196, 255), Rgb(196, 196, 255), true},
        {"GradientDownFrom", K::Color, Rgb(224, 224, 224), Rgb(224, 224, 224), true},
        {"GradientDisFrom", K::Color, uint(kButtonFace), uint(kButtonFace), true},
        {"GradientOverTo", K::Color, Rgb(95, 131, 207), Rgb(95, 131, 207), false},
        {"GradientDownTo", K::Color, Rgb(224, 224, 224), Rgb(224, 224, 224), true},
        {"GradientDisTo", K::Color, uint(kButtonFace), uint(kButtonFace), true},
        {"UseGradient", K::Bool, true, true, true},
        {"ForeColor", K::Color, uint(kButtonText), uint(kButtonText), true},
        {"ForeColorOver", K::Color, uint(kButtonText), uint(kButtonText), true},
        {"ForeColorDown", K::Color, uint(kButtonText), uint(kButtonText), true},
        {"ForeColorDis", K::Color, uint(kGreyText), uint(kGreyText), true},
        {"FontOver", K::Font, {}, {}, false},
        {"FontDown", K::Font, {}, {}, false},
        {"FontDis", K::Font, {}, {}, true},
        {"AllFontsSame", K::Bool, true, true, true},
        {"PictureOver", K::Picture, QString(), QString(), false},
        {"PictureDown", K::Picture, QString(), QString(), false},
        {"PictureDis", K::Picture, QString(), QString(), true},
        {"AllPicturesSame", K::Bool, true, true, true},
        {"Enabled", K::Bool, true, true, true},
        {"PictureAlign", K::Int, 3, 3, true},
        {"PictureTop", K::Int, 0, 0, true},
        {"PictureWidth", K::Int, 16, 16, true},
        {"PictureHeight", K::Int, 16, 16, true},
        {"PictureLeft", K::Int, 0, 0, true},
        {"PictureInFront", K::Bool, false, false, true},
        {"CaptionAlign", K::Int, 4, 4, true},
        {"CaptionLeft", K::Int, 0, 0, true},
        {"CaptionTop", K::Int, 0, 0, true},
        {"PictureShow", K::Bool, true, true, true},
        {"ShowFocusRect", K::Bool, false, false, true},
        {"ButtonMargin", K::Int, 2, 2, true},
        {"ShowBorder", K::Bool, true, true, true},
        {"OLEDropMode", K::Int, 0, 0, false},
        {"UseGlassEffect", K::Bool, true, true, true},
        {"MousePointer", K::Int, 0, 0, false},
        {"MouseIcon", K::Picture, QString(), QString(), false},
        {"UseMaskColor", K::Bool, false, false, false},
        {"UseCoolToolTip", K::Bool, false, false, false},
        {"ColorStyle", K::Int, 0, 0, false},
        {"FocusRect", K::Int, 0, 0, false},
        {"HoverRect", K::Int, 0, 0, false},
        {"RoundedCorner", K::Bool, false, false, false},
        {"ToolTipText", K::Text, QString(), QString(), false},
    };
    return table;
}

} // namespace

// Fills every property with its fresh value, then replaces the four null font entries with the
// container's ambient font so FontOf finds a FontDesc. The leave timer is set to repeat, but
// OnLeaveTimer stops it on its first tick. The access shortcut reacts anywhere in the window.
kv_Command::kv_Command(QWidget *parent) : UserControl(parent)
{
    setObjectName(QStringLiteral("kv_Command"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    tmrLeave = new QTimer(this);
    tmrLeave->setObjectName(QStringLiteral("tmrLeave"));
    tmrLeave->setSingleShot(false);
    connect(tmrLeave, &QTimer::timeout, this, &kv_Command::OnLeaveTimer);
    m_accessShortcut = new QShortcut(this);
    m_accessShortcut->setContext(Qt::WindowShortcut);
    connect(m_accessShortcut, &QShortcut::activated, this, &kv_Command::OnAccessKey);
    for (int p = 0; p < PropCount; ++p)
        m_values[p] = Props()[p].fresh;
    const QVariant ambient = QVariant::fromValue(Ambient().Font);
    for (Prop p : {P_Font, P_FontOver, P_FontDown, P_FontDis})
        m_values[p] = ambient;
}

kv_Command::~kv_Command()
{
    // Ending: the tracker detaches as it goes, the timer stops.
    ReleaseTracker();
    tmrLeave->stop();
}

// Fonts are held as FontDesc, and each read builds a new QFont from it.
QFont kv_Command::FontOf(Prop p) const
{
    return m_values[p].value<FontDesc>().ToQFont();
}

// Resets a newly placed control: fonts go to the ambient font, everything else to its fresh value,
// and each is then pushed onto the widget. A tracker is made and attached at once only when the
// control is enabled in user mode, so design time gets no hover tracking.
void kv_Command::InitProperties()
{
    const QVariant ambient = QVariant::fromValue(Ambient().Font);
    for (int p = 0; p < PropCount; ++p)
        m_values[p] = Props()[p].kind == Kind::Font ? ambient : Props()[p].fresh;
    for (int p = 0; p < PropCount; ++p)
        Apply(Prop(p));
    if (Enabled() && Ambient().UserMode)
        MakeTracker(true);
}

// Reads every property in table order, falling back to its bag default (fonts to the ambient
// font), and applies each. MousePointer is applied before MouseIcon is loaded, which is why
// MouseIcon's Apply reapplies the pointer with the new icon.
void kv_Command::ReadProperties(const PropertyBag &bag)
{
    const FontDesc ambient = Ambient().Font;
    for (int i = 0; i < PropCount; ++i) {
        const PropInfo &info = Props()[i];
        const QString key = QLatin1String(info.name);
        QVariant v;
        switch (info.kind) {
        case Kind::Color: v = uint(bag.ReadColor(key, info.bag.toUInt())); break;
        case Kind::Bool: v = bag.ReadProperty(key, info.bag.toBool()).toBool(); break;
        case Kind::Int: v = int(bag.ReadProperty(key, info.bag.toInt()).toInteger()); break;
        case Kind::Text: v = bag.ReadProperty(key, info.bag.toString()).toText(); break;
        case Kind::Font: v = QVariant::fromValue(bag.ReadFont(key, ambient)); break;
        case Kind::Picture: v = bag.ReadPicture(key); break;
        }
        if (i == P_MouseIcon) {
            // The custom pointer goes through its set operation, which reports it.
            SetProp(P_MouseIcon, v);
            continue;
        }
        m_values[i] = v;
        Apply(Prop(i));
    }
    if (Enabled() && Ambient().UserMode)
        MakeTracker(true);
}

// Writes each property with its bag default beside it; fonts are written against the current
// ambient font, pictures with no default.
void kv_Command::WriteProperties(PropertyBag &bag) const
{
    const FontDesc ambient = Ambient().Font;
    for (int i = 0; i < PropCount; ++i) {
        const PropInfo &info = Props()[i];
        const QString key = QLatin1String(info.name);
        const QVariant &v = m_values[i];
        switch (info.kind) {
        case Kind::Color: bag.WriteColor(key, v.toUInt(), info.bag.toUInt()); break;
        case Kind::Bool: bag.WriteProperty(key, v.toBool(), info.bag.toBool()); break;
        case Kind::Int: bag.WriteProperty(key, v.toInt(), info.bag.toInt()); break;
        case Kind::Text: bag.WriteProperty(key, v.toString(), info.bag.toString()); break;
        case Kind::Font: bag.WriteFont(key, v.value<FontDesc>(), ambient); break;
        case Kind::Picture: bag.WritePicture(key, v.toString()); break;
        }
    }
}

void kv_Command::AmbientChanged(const QString &name)
{
    Q_UNUSED(name)
}

// Font writes that arrive as QFont, as the Q_PROPERTY setters send them, become FontDesc, so
// m_values keeps one type for fonts. Enabled takes its own path: it reports and repaints whatever
// its table entry says, and it skips the tooltip step.
void kv_Command::SetProp(Prop p, const QVariant &value)
{
    const PropInfo &info = Props()[p];
    QVariant v = value;
    if (info.kind == Kind::Font && value.metaType() == QMetaType::fromType<QFont>())
        v = QVariant::fromValue(FontDesc::FromQFont(value.value<QFont>()));
    m_values[p] = v;
    Apply(p);
    if (p == P_Enabled) {
        // On enabling, the new tracker is left unattached; the next free mouse move attaches and
        // starts it.
        if (Enabled()) {
            // A fresh tracker replaces the old one, which detaches as it ends.
            MakeTracker(false);
            m_state = Normal;
        } else {
            ReleaseTracker();
        }
        RedrawButton();
        PropertyChanged(QLatin1String(info.name));
        return;
    }
    // The tooltip text also goes to the extender object as a dynamic property, when the container
    // supplies one.
    if (p == P_ToolTipText) {
        if (QObject *extender = Extender())
            extender->setProperty("ToolTipText", v.toString());
    }
    PropertyChanged(QLatin1String(info.name));
    // A write to GradientOverTo or ToolTipText, for example, is reported but does not repaint,
    // because their table entries have redraw false.
    if (info.redraw)
        RedrawButton();
}

// Only the listed properties have a widget counterpart; every other one falls through and changes
// nothing here.
void kv_Command::Apply(Prop p)
{
    switch (p) {
    // Loading the mouse icon also reapplies the pointer, because a custom pointer is built from
    // m_mouseIcon.
    case P_Picture: case P_PictureOver: case P_PictureDown: case P_PictureDis: case P_MouseIcon:
        LoadPicture(p);
        if (p == P_MouseIcon)
            Apply(P_MousePointer);
        break;
    case P_Enabled:
        setEnabled(Enabled());
        break;
    case P_OLEDropMode:
        // Only mode 1 accepts drops; 0 or any other value turns them off.
        setAcceptDrops(OLEDropMode() == 1);
        break;
    case P_MousePointer:
        // Pointer 0 goes back to the inherited cursor; any other value goes to PointerCursor
        // together with the current icon.
        if (MousePointer() == 0)
            unsetCursor();
        else
            setCursor(PointerCursor(MousePointer(), m_mouseIcon));
        break;
    case P_BackStyle:
        // BackStyle 0 makes the background translucent, any other value opaque.
        setAttribute(Qt::WA_TranslucentBackground, BackStyle() == 0);
        break;
    default:
        break;
    }
}

// An empty path, or one that PicturePath resolves to an empty file name, leaves a null pixmap, so
// clearing a picture property clears its image. The four picture properties fill m_pictures in
// state order, and any other property lands in m_mouseIcon.
void kv_Command::LoadPicture(Prop p)
{
    const QString path = Text(p);
    QPixmap pixmap;
    if (!path.isEmpty()) {
        const QString file = PicturePath(path);
        if (!file.isEmpty())
            pixmap.load(file);
    }
    switch (p) {
    case P_Picture: m_pictures[0] = pixmap; break;
    case P_PictureOver: m_pictures[1] = pixmap; break;
    case P_PictureDown: m_pictures[2] = pixmap; break;
    case P_PictureDis: m_pictures[3] = pixmap; break;
    default: m_mouseIcon = pixmap; break;
    }
}

// Native window id of this widget or of its nearest native ancestor, narrowed to int.
int kv_Command::hwnd() const
{
    return int(effectiveWinId());
}

void kv_Command::Refresh()
{
    RedrawButton();
}

// Releases any existing tracker first, so at most one is connected; m_cPTM is a QPointer and reads
// null once a tracker is gone. With attach false, tracking starts at the next free mouse move.
void kv_Command::MakeTracker(bool attach)
{
    ReleaseTracker();
    m_cPTM = new cMouseTrack(this);
    connect(m_cPTM, &cMouseTrack::MouseLeave, this, &kv_Command::OnTrackerLeave);
    if (attach)
        m_cPTM->AttachMouseTracking(this, cMouseTrack::MethodTrackMouseEvent);
}

void kv_Command::ReleaseTracker()
{
    ReleaseMouseTrack(m_cPTM, this);
}

// Every call repaints, even when the state does not change.
void kv_Command::SetState(int state)
{
    m_state = state;
    RedrawButton();
}

// Moves report every held button, presses and releases only the one that changed. Handlers get
// references and may rewrite the values, and the button returned is the handler's, so
// mousePressEvent enters Down only if the handler left the left button there.
short kv_Command::Raise(QMouseEvent *event, void (kv_Command::*signal)(short &, short &, float &, float &))
{
    short button = short(ButtonFromQt(event->type() == QEvent::MouseMove ? event->buttons() : event->button()));
    short shift = short(ShiftFromQt(event->modifiers()));
    float x = float(event->position().x());
    float y = float(event->position().y());
    (this->*signal)(button, shift, x, y);
    return button;
}

void kv_Command::mouseMoveEvent(QMouseEvent *event)
{
    Raise(event, &kv_Command::MouseMove);
    // With a button held, only MouseMove is raised and the hover handling is skipped, so a pressed
    // button keeps its Down look while the mouse drags.
    if (event->buttons() != Qt::NoButton)
        return;
    // Tracking is attached and restarted on every free move; the tracker's MouseLeave then reaches
    // OnTrackerLeave.
    if (m_cPTM) {
        m_cPTM->AttachMouseTracking(this, cMouseTrack::MethodTrackMouseEvent);
        m_cPTM->StartMouseTracking();
    }
    // MouseEnter is raised only for the first move since the last leave.
    if (!m_mouseInside)
        emit MouseEnter();
    m_mouseInside = true;
    SetState(Over);
}

// MouseLeave goes out before the state drops to Normal, and m_mouseInside is cleared last, so a
// handler still sees the pointer counted as inside.
void kv_Command::OnTrackerLeave()
{
    emit MouseLeave();
    if (m_cPTM)
        m_cPTM->DetachMouseTracking();
    SetState(Normal);
    m_mouseInside = false;
}

void kv_Command::mousePressEvent(QMouseEvent *event)
{
    if (Raise(event, &kv_Command::MouseDown) == LeftButton) {
        m_leftPressInside = true;
        SetState(Down);
    }
}

// MouseUp goes out and the state returns to Over before Click is decided, so Click handlers see
// the hover look.
void kv_Command::mouseReleaseEvent(QMouseEvent *event)
{
    Raise(event, &kv_Command::MouseUp);
    SetState(Over);
    // The surface's click: the left button released over it after pressing it there.
    const bool click = event->button() == Qt::LeftButton && m_leftPressInside && !m_dblClickRelease
        && rect().contains(event->position().toPoint());
    // Only a left release clears the press flags. A right release during a left press leaves them
    // set, and the later left release can still click.
    if (event->button() == Qt::LeftButton) {
        m_leftPressInside = false;
        m_dblClickRelease = false;
    }
    if (click)
        emit Click();
}

void kv_Command::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click with any other button counts as an ordinary press.
    if (event->button() != Qt::LeftButton) {
        mousePressEvent(event);
        return;
    }
    // The second press of a double click gives DblClick instead of MouseDown,
    // and its release no second Click.
    m_dblClickRelease = true;
    m_leftPressInside = true;
    emit DblClick();
}

void kv_Command::keyPressEvent(QKeyEvent *event)
{
    // A press that came after its hold had ended raises nothing: that hold's
    // KeyUp and Click are out.
    const keys::HeldKey::Press press = m_space.TakePress(*event);
    if (press == keys::HeldKey::Press::Late)
        return;
    short code = short(KeyCodeFromQt(event->key()));
    short shift = short(ShiftFromQt(event->modifiers()));
    emit KeyDown(code, shift);
    // Space shows the pressed look; its release goes through m_space to SpaceReleased.
    if (code == KeySpace)
        SetState(Down);
    // A key that gives a character also raises KeyPress with it; Enter is 13.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = event->text();
    // Text that starts with a nul character does not count. Handlers may change the code: if one
    // sets it to 0, Enter gives no Click, and any key a handler turns into 13 clicks.
    if (enter || (!text.isEmpty() && text.at(0).unicode() > 0)) {
        short ascii = short(enter ? 13 : text.at(0).unicode());
        emit KeyPress(ascii);
        if (ascii == 13)
            emit Click();
    }
}

void kv_Command::keyReleaseEvent(QKeyEvent *event)
{
    // Space's release waits until it is clear that it ends the hold.
    if (event->isAutoRepeat() || m_space.TakeRelease(*event))
        return;
    short code = short(KeyCodeFromQt(event->key()));
    short shift = short(ShiftFromQt(event->modifiers()));
    emit KeyUp(code, shift);
}

void kv_Command::SpaceReleased(Qt::KeyboardModifiers modifiers)
{
    // The end may come after the button was disabled.
    if (!Enabled())
        return;
    short code = short(KeySpace);
    short shift = short(ShiftFromQt(modifiers));
    emit KeyUp(code, shift);
    if (code == KeySpace) {
        emit Click();
        // The look returns to Over if the pointer is still inside, otherwise to Normal.
        SetState(m_mouseInside ? Over : Normal);
    }
}

void kv_Command::OnAccessKey()
{
    // A disabled button stays silent, also through its access key.
    if (Enabled())
        emit Click();
}

// A focus change only records the new focus and arms the 10 ms timer; the repaint waits for
// OnLeaveTimer.
void kv_Command::focusInEvent(QFocusEvent *event)
{
    UserControl::focusInEvent(event);
    tmrLeave->start(10);
    m_focus = true;
}

void kv_Command::focusOutEvent(QFocusEvent *event)
{
    // (A Space released here has clicked already: m_space settles first.)
    UserControl::focusOutEvent(event);
    tmrLeave->start(10);
    m_focus = false;
}

// Repaints only when the focus differs from the one last painted. Losing and regaining focus
// within 10 ms ends equal, so no repaint happens.
void kv_Command::OnLeaveTimer()
{
    tmrLeave->stop();
    if (m_focus != m_focusSeen) {
        m_focusSeen = m_focus;
        RedrawButton();
    }
}

void kv_Command::showEvent(QShowEvent *event)
{
    UserControl::showEvent(event);
    RedrawButton();
}

// Hiding drops a pending focus check, and m_focusSeen keeps its old value until the next focus
// event.
void kv_Command::hideEvent(QHideEvent *event)
{
    UserControl::hideEvent(event);
    tmrLeave->stop();
}

void kv_Command::resizeEvent(QResizeEvent *event)
{
    UserControl::resizeEvent(event);
    RedrawButton();
}

void kv_Command::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    // The face as last painted; painting itself runs only on the control's requests.
    QPainter p(this);
    p.drawImage(0, 0, m_face);
}

// OLEStartDrag handlers fill in the data and the allowed effects, and OLEGiveFeedback is raised
// whenever RunOleDrag calls back. The effect RunOleDrag returns goes to OLECompleteDrag.
void kv_Command::OLEDrag()
{
    int effect = RunOleDrag(
        this, [this](QMimeData *data, int &allowed) { emit OLEStartDrag(data, allowed); },
        [this](int changed) {
            bool defaultCursors = true;
            emit OLEGiveFeedback(changed, defaultCursors);
        });
    emit OLECompleteDrag(effect);
}

// Handlers may change the effect, and AnswerOleDrop answers the event with the value they leave.
void kv_Command::DragOver(QDragMoveEvent *event, short state)
{
    OleDrop d = OleDropOf(event);
    emit OLEDragOver(d.data, d.effect, d.button, d.shift, d.x, d.y, state);
    AnswerOleDrop(event, d.effect, true);
}

void kv_Command::dragEnterEvent(QDragEnterEvent *event)
{
    DragOver(event, 0);
}

void kv_Command::dragMoveEvent(QDragMoveEvent *event)
{
    DragOver(event, 2);
}

// A leave carries no data and no position, so handlers get nullptr, zeros and state 1.
void kv_Command::dragLeaveEvent(QDragLeaveEvent *event)
{
    Q_UNUSED(event)
    int effect = 0;
    short button = 0, shift = 0, state = 1;
    float x = 0, y = 0;
    emit OLEDragOver(nullptr, effect, button, shift, x, y, state);
}

// As with DragOver, the effect the handlers leave is the one AnswerOleDrop answers with.
void kv_Command::dropEvent(QDropEvent *event)
{
    OleDrop d = OleDropOf(event);
    emit OLEDragDrop(d.data, d.effect, d.button, d.shift, d.x, d.y);
    AnswerOleDrop(event, d.effect, false);
}

} // namespace vlt
