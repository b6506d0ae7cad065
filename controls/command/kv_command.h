/*
 * Declares kv_Command, which keeps every property's value in one QVariant array indexed by the
 * Prop enum. Getters and setters generated by macros read that array through typed readers and
 * write it through SetProp. Bag reading and writing, the Qt event overrides and signals with
 * reference arguments make up the rest of the interface. m_state, the focus and pointer flags and
 * the m_space helper record what input has done so far. The face is painted into m_face and
 * exposed read-only through Face.
 */
#pragma once
// kv_Command, the glass command button: four states (Normal, Over, Down,
// Disabled) with their own gradient, caption colour, font and picture, painted
// into a back buffer; every setting persists in the container's property bag.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QVariant>

#include "platform/component/usercontrol.h"
#include "platform/keys/heldkey.h"

class QMimeData;
class QShortcut;
class QTimer;

namespace vlt {

class cMouseTrack;

class kv_Command : public UserControl
{
    Q_OBJECT
    // The dispatch interface, in its order. Colours are OLE colours, pictures
    // paths as the property bags hold them, positions in twips, sizes and the
    // margin in pixels.
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE SetBackStyle)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(uint BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(uint CornerColor READ CornerColor WRITE SetCornerColor)
    Q_PROPERTY(uint GradientFrom READ GradientFrom WRITE SetGradientFrom)
    Q_PROPERTY(uint GradientTo READ GradientTo WRITE SetGradientTo)
    Q_PROPERTY(uint GradientOverFrom READ GradientOverFrom WRITE SetGradientOverFrom)
    Q_PROPERTY(uint GradientDownFrom READ GradientDownFrom WRITE SetGradientDownFrom)
    Q_PROPERTY(uint GradientDisFrom READ GradientDisFrom WRITE SetGradientDisFrom)
    Q_PROPERTY(uint GradientOverTo READ GradientOverTo WRITE SetGradientOverTo)
    Q_PROPERTY(uint GradientDownTo READ GradientDownTo WRITE SetGradientDownTo)
    Q_PROPERTY(uint GradientDisTo READ GradientDisTo WRITE SetGradientDisTo)
    Q_PROPERTY(bool UseGradient READ UseGradient WRITE SetUseGradient)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(uint ForeColorOver READ ForeColorOver WRITE SetForeColorOver)
    Q_PROPERTY(uint ForeColorDown READ ForeColorDown WRITE SetForeColorDown)
    Q_PROPERTY(uint ForeColorDis READ ForeColorDis WRITE SetForeColorDis)
    Q_PROPERTY(QFont FontOver READ FontOver WRITE SetFontOver)
    Q_PROPERTY(QFont FontDown READ FontDown WRITE SetFontDown)
    Q_PROPERTY(QFont FontDis READ FontDis WRITE SetFontDis)
    Q_PROPERTY(bool AllFontsSame READ AllFontsSame WRITE SetAllFontsSame)
    Q_PROPERTY(QString PictureOver READ PictureOver WRITE SetPictureOver)
    Q_PROPERTY(QString PictureDown READ PictureDown WRITE SetPictureDown)
    Q_PROPERTY(QString PictureDis READ PictureDis WRITE SetPictureDis)
    Q_PROPERTY(bool AllPicturesSame READ AllPicturesSame WRITE SetAllPicturesSame)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(int hwnd READ hwnd)
    Q_PROPERTY(int PictureAlign READ PictureAlign WRITE SetPictureAlign)
    Q_PROPERTY(int PictureTop READ PictureTop WRITE SetPictureTop)
    Q_PROPERTY(int PictureWidth READ PictureWidth WRITE SetPictureWidth)
    Q_PROPERTY(int PictureHeight READ PictureHeight WRITE SetPictureHeight)
    Q_PROPERTY(int PictureLeft READ PictureLeft WRITE SetPictureLeft)
    Q_PROPERTY(bool PictureInFront READ PictureInFront WRITE SetPictureInFront)
    Q_PROPERTY(int CaptionAlign READ CaptionAlign WRITE SetCaptionAlign)
    Q_PROPERTY(int CaptionLeft READ CaptionLeft WRITE SetCaptionLeft)
    Q_PROPERTY(int CaptionTop READ CaptionTop WRITE SetCaptionTop)
    Q_PROPERTY(bool PictureShow READ PictureShow WRITE SetPictureShow)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE SetShowFocusRect)
    Q_PROPERTY(int ButtonMargin READ ButtonMargin WRITE SetButtonMargin)
    Q_PROPERTY(bool ShowBorder READ ShowBorder WRITE SetShowBorder)
    Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE SetOLEDropMode)
    Q_PROPERTY(bool UseGlassEffect READ UseGlassEffect WRITE SetUseGlassEffect)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(QString MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(bool RoundedCorner READ RoundedCorner WRITE SetRoundedCorner)
    Q_PROPERTY(bool UseMaskColor READ UseMaskColor WRITE SetUseMaskColor)
    Q_PROPERTY(bool UseCoolToolTip READ UseCoolToolTip WRITE SetUseCoolToolTip)
    Q_PROPERTY(int ColorStyle READ ColorStyle WRITE SetColorStyle)
    Q_PROPERTY(int FocusRect READ FocusRect WRITE SetFocusRect)
    Q_PROPERTY(int HoverRect READ HoverRect WRITE SetHoverRect)
    Q_PROPERTY(QString ToolTipText READ ToolTipText WRITE SetToolTipText)
    // The surface's state as a host or test sees it.
    Q_PROPERTY(int State READ State)
    Q_PROPERTY(QString AccessKeys READ AccessKeys)

public:
    // m_state holds one of these, and the State property reports it as an int.
    enum ButtonState { Normal = 0, Over = 1, Down = 2, Disabled = 3 };
    Q_ENUM(ButtonState)
    enum cAlign {
        cLinks_Oben = 0, cMitte_Oben = 1, cRechts_Oben = 2,
        cLinks_Mitte = 3, cMitte_Mitte = 4, cRechts_Mitte = 5,
        cLinks_Unten = 6, cMitte_Unten = 7, cRechts_Unten = 8,
        cBenutzerdefiniert = 99,
    };
    Q_ENUM(cAlign)

    // The properties' places in the bag's order (RoundedCorner after HoverRect).
    enum Prop {
        P_Font, P_Picture, P_BackColor, P_BackStyle, P_Caption, P_BorderColor, P_CornerColor,
        P_GradientFrom, P_GradientTo, P_GradientOverFrom, P_GradientDownFrom, P_GradientDisFrom,
        P_GradientOverTo, P_GradientDownTo, P_GradientDisTo, P_UseGradient,
        P_ForeColor, P_ForeColorOver, P_ForeColorDown, P_ForeColorDis,
        P_FontOver, P_FontDown, P_FontDis, P_AllFontsSame,
        P_PictureOver, P_PictureDown, P_PictureDis, P_AllPicturesSame, P_Enabled,
        P_PictureAlign, P_PictureTop, P_PictureWidth, P_PictureHeight, P_PictureLeft, P_PictureInFront,
        P_CaptionAlign, P_CaptionLeft, P_CaptionTop, P_PictureShow, P_ShowFocusRect, P_ButtonMargin,
        P_ShowBorder, P_OLEDropMode, P_UseGlassEffect, P_MousePointer, P_MouseIcon,
        P_UseMaskColor, P_UseCoolToolTip, P_ColorStyle, P_FocusRect, P_HoverRect, P_RoundedCorner,
        P_ToolTipText,
        // PropCount sizes m_values and the property table in the implementation. A new property
        // needs an enum entry, a table entry at the same place, an accessor pair and a Q_PROPERTY.
        PropCount
    };

    explicit kv_Command(QWidget *parent = nullptr);
    ~kv_Command() override;

    // Called for a control placed new; resets every property and may attach hover tracking.
    void InitProperties() override;
    // Restores every property from the bag, then attaches tracking when the control is enabled in
    // user mode.
    void ReadProperties(const PropertyBag &bag) override;
    // Saves every property, each with its default.
    void WriteProperties(PropertyBag &bag) const override;
    void AmbientChanged(const QString &name) override;

// Each macro makes a getter that reads m_values through a typed reader and a setter that sends the
// value through SetProp; KV_INT(PictureTop), for instance, gives PictureTop() and
// SetPictureTop(int). The Q_PROPERTY lines above name these pairs, so each listed property needs
// its macro line below.
#define KV_COLOR(N) uint N() const { return Color(P_##N); } void Set##N(uint v) { SetProp(P_##N, QVariant(v)); }
#define KV_BOOL(N) bool N() const { return Bool(P_##N); } void Set##N(bool v) { SetProp(P_##N, QVariant(v)); }
#define KV_INT(N) int N() const { return Int(P_##N); } void Set##N(int v) { SetProp(P_##N, QVariant(v)); }
#define KV_TEXT(N) QString N() const { return Text(P_##N); } void Set##N(const QString &v) { SetProp(P_##N, QVariant(v)); }
#define KV_FONT(N) QFont N() const { return FontOf(P_##N); } void Set##N(const QFont &v) { SetProp(P_##N, QVariant(v)); }
    KV_FONT(Font) KV_FONT(FontOver) KV_FONT(FontDown) KV_FONT(FontDis)
    KV_TEXT(Picture) KV_TEXT(PictureOver) KV_TEXT(PictureDown) KV_TEXT(PictureDis) KV_TEXT(MouseIcon)
    KV_TEXT(Caption) KV_TEXT(ToolTipText)
    KV_COLOR(BackColor) KV_COLOR(BorderColor) KV_COLOR(CornerColor)
    KV_COLOR(GradientFrom) KV_COLOR(GradientTo) KV_COLOR(GradientOverFrom) KV_COLOR(GradientDownFrom)
    KV_COLOR(GradientDisFrom) KV_COLOR(GradientOverTo) KV_COLOR(GradientDownTo) KV_COLOR(GradientDisTo)
    KV_COLOR(ForeColor) KV_COLOR(ForeColorOver) KV_COLOR(ForeColorDown) KV_COLOR(ForeColorDis)
    KV_BOOL(UseGradient) KV_BOOL(AllFontsSame) KV_BOOL(AllPicturesSame) KV_BOOL(PictureInFront)
    KV_BOOL(PictureShow) KV_BOOL(ShowFocusRect) KV_BOOL(ShowBorder) KV_BOOL(UseGlassEffect)
    KV_BOOL(RoundedCorner) KV_BOOL(UseMaskColor) KV_BOOL(UseCoolToolTip) KV_BOOL(Enabled)
    KV_INT(BackStyle) KV_INT(PictureAlign) KV_INT(PictureTop) KV_INT(PictureWidth) KV_INT(PictureHeight)
    KV_INT(PictureLeft) KV_INT(CaptionAlign) KV_INT(CaptionLeft) KV_INT(CaptionTop) KV_INT(ButtonMargin)
    KV_INT(OLEDropMode) KV_INT(MousePointer) KV_INT(ColorStyle) KV_INT(FocusRect) KV_INT(HoverRect)
#undef KV_COLOR
#undef KV_BOOL
#undef KV_INT
#undef KV_TEXT
#undef KV_FONT

    int hwnd() const;
    int State() const { return m_state; }
    QString AccessKeys() const { return m_accessKeys; }

    // Repaints the face without changing any state.
    Q_INVOKABLE void Refresh();
    // Runs a drag with this control as its source, raising OLEStartDrag, OLEGiveFeedback and
    // OLECompleteDrag in turn.
    Q_INVOKABLE void OLEDrag();

    // The face as last painted.
    const QImage &Face() const { return m_face; }

    // The access key of a caption: the character after the first single "&"
    // (after one doubled pair at most), in lower case; "" for none.
    static QString AccessKeyOf(const QString &caption);

signals:
    // 16-bit arguments are short; every argument is a reference a handler may change.
    void OLECompleteDrag(int &Effect);
    void OLEDragDrop(QMimeData *Data, int &Effect, short &Button, short &Shift, float &x, float &y);
    // State is 0 when a drag enters, 2 while it moves and 1 when it leaves; a leave passes a null
    // Data and a zero position.
    void OLEDragOver(QMimeData *Data, int &Effect, short &Button, short &Shift, float &x, float &y, short &State);
    void OLEGiveFeedback(int &Effect, bool &DefaultCursors);
    void OLESetData(QMimeData *Data, short &DataFormat);
    void OLEStartDrag(QMimeData *Data, int &AllowedEffects);
    // Raised when the mouse tracker reports that the pointer left; MouseEnter came with the first
    // free move inside.
    void MouseLeave();
    void MouseEnter();
    // Raised by a left release inside after a left press there, by Enter through KeyPress, by the
    // end of a Space hold while enabled, and by the access key while enabled.
    void Click();
    // Raised on the second press of a left double click, whose release then gives no Click.
    void DblClick();
    void KeyDown(short &KeyCode, short &Shift);
    // A handler that sets KeyAscii to 13 makes the press click; one that sets it to anything else
    // cancels Enter's Click.
    void KeyPress(short &KeyAscii);
    void KeyUp(short &KeyCode, short &Shift);
    // A handler that changes Button away from the left button keeps the button from turning Down.
    void MouseDown(short &Button, short &Shift, float &x, float &y);
    void MouseMove(short &Button, short &Shift, float &x, float &y);
    void MouseUp(short &Button, short &Shift, float &x, float &y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // Typed reads of m_values through QVariant's conversions, so a stored value of another type is
    // converted rather than refused.
    uint Color(Prop p) const { return m_values[p].toUInt(); }
    bool Bool(Prop p) const { return m_values[p].toBool(); }
    int Int(Prop p) const { return m_values[p].toInt(); }
    QString Text(Prop p) const { return m_values[p].toString(); }
    QFont FontOf(Prop p) const;

    // A write through the interface: store, apply to the surface, report, repaint.
    void SetProp(Prop p, const QVariant &value);
    // Passes a stored value on to the surface where it has a part there.
    void Apply(Prop p);
    // Loads the path of one of the four picture properties, or of the mouse icon, into its pixmap
    // slot.
    void LoadPicture(Prop p);
    // Replaces the tracker; with attach true, tracking starts right away.
    void MakeTracker(bool attach);
    void ReleaseTracker();
    // Slot for the tracker's MouseLeave.
    void OnTrackerLeave();
    // Slot for the window-wide access shortcut.
    void OnAccessKey();
    // Runs once after each focus change and repaints if the painted focus is out of date.
    void OnLeaveTimer();
    // The end of a Space hold: KeyUp, then Click.
    void SpaceReleased(Qt::KeyboardModifiers modifiers);
    // OLEDragOver for a drag entering (state 0) or moving over (2) the surface.
    void DragOver(QDragMoveEvent *event, short state);
    // Stores a ButtonState and repaints.
    void SetState(int state);
    // Raises a mouse event; returns the button as the handlers left it.
    short Raise(QMouseEvent *event, void (kv_Command::*signal)(short &, short &, float &, float &));

    // Painting (the drawing file).
    void RedrawButton();
    void UpdateAccessKeys();

    // One value per Prop: colours as uint, bools, ints, texts as QString, fonts as FontDesc.
    QVariant m_values[PropCount];
    QPixmap m_pictures[4];          // Picture, PictureOver, PictureDown, PictureDis
    // Custom pointer image, used when MousePointer is non-zero.
    QPixmap m_mouseIcon;
    // Current ButtonState: Over on hover and on release, Down on a left press or Space, Normal on
    // leave and on enabling.
    int m_state = Normal;
    // Focus as the focus events last reported it. m_focusSeen is the focus the face was last
    // repainted for, and OnLeaveTimer brings the two together.
    bool m_focus = false;
    bool m_focusSeen = false;
    // Set by the first free move inside and cleared by OnTrackerLeave; it decides MouseEnter and
    // the look after a Space release.
    bool m_mouseInside = false;
    // Set by a left double click so that its release gives no second Click; cleared by the next
    // left release.
    bool m_dblClickRelease = false;
    // Set by a left press or double click; a left release clicks only while it is set.
    bool m_leftPressInside = false;
    QString m_accessKeys;
    // Window-wide shortcut whose activation reaches OnAccessKey.
    QShortcut *m_accessShortcut = nullptr;
    // Repeating timer armed at 10 ms by focus changes and stopped by its own first tick, by hiding
    // and by the destructor.
    QTimer *tmrLeave = nullptr;
    // Guarded pointer that reads null once the tracker is destroyed, which the checks before each
    // use rely on.
    QPointer<cMouseTrack> m_cPTM;
    // Back buffer that paintEvent copies at the origin.
    QImage m_face;
    // A held Space: its repeats raise KeyDown and KeyPress, its one release
    // KeyUp and Click, whatever the window system's repeats.
    keys::HeldKey m_space{this, Qt::Key_Space, "tmrSpaceUp",
                          [this](Qt::KeyboardModifiers modifiers) { SpaceReleased(modifiers); }};
};

} // namespace vlt
