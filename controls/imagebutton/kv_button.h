/*
 * Exposes the button to a host in three ways: Q_PROPERTY entries pair each getter with a setter,
 * signals pass their arguments by reference so handlers can write back, and invokable methods
 * cover refresh and drag. Per-state data sits in four-element arrays indexed by Store, while
 * m_State takes StateValue, which adds StReleased beyond the stores. Read-only accessors let a
 * host or a test inspect the composed surface, the state pictures and the child controls. Drawing
 * and input are declared here next to the property plumbing, and they share the private fields
 * below.
 */
#pragma once
// kvButton, the image button: its face is composed from a picture or the
// current frame of an animated GIF per state (normal, down, over, disabled),
// with transparency, smoothing and rotation; captions and small pictures are
// laid over it as elements. Every setting persists in the host's property bag.

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRegion>
#include <QVariant>
#include <memory>
#include <vector>

#include "controls/imagebutton/elements.h"
#include "controls/imagebutton/anigif.h"
#include "controls/imagebutton/gifcanvas.h"
#include "platform/component/usercontrol.h"
#include "platform/keys/heldkey.h"

class QLabel;
class QMimeData;
class QTimer;
class QDragMoveEvent;

namespace vlt {

class cMouseTrack;
namespace imagebutton { class cDIBSection; }

// Input arrives through the overridden Qt handlers and the event filter, and leaves through the
// signals. Every setter announces its property through Changed, so the host can save the bag.
class kvButton : public UserControl
{
    Q_OBJECT
    // The dispatch interface, in its order. Colours are OLE colours, pictures
    // the paths the bags hold, sizes in pixels.
    Q_PROPERTY(QObject *Elements READ ElementsObject WRITE SetElementsObject)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool AutoRedraw READ AutoRedraw WRITE SetAutoRedraw)
    Q_PROPERTY(int MousePointer READ MousePointer WRITE SetMousePointer)
    Q_PROPERTY(uint MaskColor READ MaskColor WRITE SetMaskColor)
    Q_PROPERTY(QString MouseIcon READ MouseIcon WRITE SetMouseIcon)
    Q_PROPERTY(QString PictureDown READ PictureDown WRITE SetPictureDown)
    Q_PROPERTY(QString PictureOver READ PictureOver WRITE SetPictureOver)
    Q_PROPERTY(QString PictureDisabled READ PictureDisabled WRITE SetPictureDisabled)
    Q_PROPERTY(QString Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(int hWnd READ hWnd)
    Q_PROPERTY(int hDC READ hDC)
    Q_PROPERTY(uint TransparentColor READ TransparentColor WRITE SetTransparentColor)
    Q_PROPERTY(bool TransColorTopLeft READ TransColorTopLeft WRITE SetTransColorTopLeft)
    Q_PROPERTY(bool UseShadow READ UseShadow WRITE SetUseShadow)
    Q_PROPERTY(uint ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(int ShadowDistance READ ShadowDistance WRITE SetShadowDistance)
    Q_PROPERTY(bool ShowSmooth READ ShowSmooth WRITE SetShowSmooth)
    Q_PROPERTY(bool UseTransparency READ UseTransparency WRITE SetUseTransparency)
    Q_PROPERTY(bool ShowFocusRect READ ShowFocusRect WRITE SetShowFocusRect)
    Q_PROPERTY(int OLEDropMode READ OLEDropMode WRITE SetOLEDropMode)
    Q_PROPERTY(int OLEDragMode READ OLEDragMode WRITE SetOLEDragMode)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(int FillStyle READ FillStyle WRITE SetFillStyle)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE SetBackStyle)
    Q_PROPERTY(uint BackColor READ BackColor WRITE SetBackColor)
    Q_PROPERTY(bool UseRotation READ UseRotation WRITE SetUseRotation)
    Q_PROPERTY(float Rotation READ Rotation WRITE SetRotation)
    Q_PROPERTY(bool UseXPBalloonTips READ UseXPBalloonTips WRITE SetUseXPBalloonTips)
    Q_PROPERTY(int RepeatDelay READ RepeatDelay WRITE SetRepeatDelay)
    Q_PROPERTY(int RepeatIntervall READ RepeatIntervall WRITE SetRepeatIntervall)
    Q_PROPERTY(QString AniPicture READ AniPicture WRITE SetAniPicture)
    Q_PROPERTY(QString AniPictureDown READ AniPictureDown WRITE SetAniPictureDown)
    Q_PROPERTY(QString AniPictureOver READ AniPictureOver WRITE SetAniPictureOver)
    Q_PROPERTY(QString AniPictureDisabled READ AniPictureDisabled WRITE SetAniPictureDisabled)
    Q_PROPERTY(bool UseDirectX READ UseDirectX WRITE SetUseDirectX)
    Q_PROPERTY(bool ShowBorder READ ShowBorder WRITE SetShowBorder)
    Q_PROPERTY(uint BorderColor READ BorderColor WRITE SetBorderColor)
    // The button's state as a host or test sees it.
    Q_PROPERTY(int State READ State)
    Q_PROPERTY(int Frame READ Frame)
    Q_PROPERTY(int AniFrames READ AniFrames)
    Q_PROPERTY(int AniFramesDown READ AniFramesDown)
    Q_PROPERTY(int AniFramesOver READ AniFramesOver)
    Q_PROPERTY(int AniFramesDisabled READ AniFramesDisabled)
    Q_PROPERTY(bool HasMouseTracker READ HasMouseTracker)
    Q_PROPERTY(uint BorderShapeColor READ BorderShapeColor)

public:
    // The first four values equal the Store indexes of their pictures; StReleased has no store of
    // its own.
    enum StateValue { StNormal = 0, StDown = 1, StOver = 2, StDisabled = 3, StReleased = 4 };
    // The state stores of the pictures and frames, in the order normal, down, over, disabled.
    enum Store { Up = 0, Down = 1, Over = 2, Disabled = 3 };

    explicit kvButton(QWidget *parent = nullptr);
    ~kvButton() override;

    void InitProperties() override;
    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

    // The same collection is returned typed for C++ callers and as QObject for the Elements
    // property; both can be null.
    cElements *Elements() const { return m_elements; }
    QObject *ElementsObject() const { return m_elements; }
    void SetElementsObject(QObject *elements);

    bool Enabled() const { return m_enabled; }
    void SetEnabled(bool v);
    bool AutoRedraw() const { return m_autoRedraw; }
    void SetAutoRedraw(bool v);
    int MousePointer() const { return m_mousePointer; }
    void SetMousePointer(int v);
    uint MaskColor() const { return m_maskColor; }
    void SetMaskColor(uint v);
    QString MouseIcon() const { return m_mouseIconPath; }
    void SetMouseIcon(const QString &v);
    // Each state's picture pair forwards to SetStatePicture with its store, and each animation
    // pair further down forwards to SetAniStore.
    QString Picture() const { return m_picPath[Up]; }
    void SetPicture(const QString &v) { SetStatePicture(Up, v); }
    QString PictureDown() const { return m_picPath[Down]; }
    void SetPictureDown(const QString &v) { SetStatePicture(Down, v); }
    QString PictureOver() const { return m_picPath[Over]; }
    void SetPictureOver(const QString &v) { SetStatePicture(Over, v); }
    QString PictureDisabled() const { return m_picPath[Disabled]; }
    void SetPictureDisabled(const QString &v) { SetStatePicture(Disabled, v); }
    int hWnd() const;
    int hDC() const { return 0; }   // no device context outlives a paint here
    uint TransparentColor() const { return m_transparentColor; }
    void SetTransparentColor(uint v);
    bool TransColorTopLeft() const { return m_transColorTopLeft; }
    void SetTransColorTopLeft(bool v);
    bool UseShadow() const { return m_useShadow; }
    void SetUseShadow(bool v);
    uint ShadowColor() const { return m_shadowColor; }
    void SetShadowColor(uint v);
    int ShadowDistance() const { return m_shadowDistance; }
    void SetShadowDistance(int v);
    bool ShowSmooth() const { return m_showSmooth; }
    void SetShowSmooth(bool v);
    bool UseTransparency() const { return m_useTransparency; }
    void SetUseTransparency(bool v);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void SetShowFocusRect(bool v);
    int OLEDropMode() const { return m_oleDropMode; }
    void SetOLEDropMode(int v);
    int OLEDragMode() const { return m_oleDragMode; }
    void SetOLEDragMode(int v);
    int BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(int v);
    int FillStyle() const { return m_fillStyle; }
    void SetFillStyle(int v);
    int BackStyle() const { return m_backStyle; }
    void SetBackStyle(int v);
    uint BackColor() const { return m_backColor; }
    void SetBackColor(uint v);
    bool UseRotation() const { return m_useRotation; }
    void SetUseRotation(bool v);
    float Rotation() const { return m_rotation; }
    void SetRotation(float v);
    bool UseXPBalloonTips() const { return m_useXPBalloonTips; }
    void SetUseXPBalloonTips(bool v);
    int RepeatDelay() const { return m_repeatDelay; }
    void SetRepeatDelay(int v);
    int RepeatIntervall() const { return m_repeatIntervall; }
    void SetRepeatIntervall(int v);
    QString AniPicture() const { return m_aniName[Up]; }
    void SetAniPicture(const QString &v) { SetAniStore(Up, v); }
    QString AniPictureDown() const { return m_aniName[Down]; }
    void SetAniPictureDown(const QString &v) { SetAniStore(Down, v); }
    QString AniPictureOver() const { return m_aniName[Over]; }
    void SetAniPictureOver(const QString &v) { SetAniStore(Over, v); }
    QString AniPictureDisabled() const { return m_aniName[Disabled]; }
    void SetAniPictureDisabled(const QString &v) { SetAniStore(Disabled, v); }
    bool UseDirectX() const { return m_useDirectX; }
    void SetUseDirectX(bool v);
    bool ShowBorder() const { return m_showBorder; }
    void SetShowBorder(bool v);
    uint BorderColor() const { return m_borderColor; }
    void SetBorderColor(uint v);

    // State holds a StateValue and Frame holds the frame index the drawing last used; both are
    // read-only.
    int State() const { return m_State; }
    int Frame() const { return m_Frame; }
    // 0 for a store with no animation, including one whose file held a single picture.
    int AniFrames() const { return m_aniCount[Up]; }
    int AniFramesDown() const { return m_aniCount[Down]; }
    int AniFramesOver() const { return m_aniCount[Over]; }
    int AniFramesDisabled() const { return m_aniCount[Disabled]; }
    // True while a tracker object exists; the QPointer reads null once that object is destroyed.
    bool HasMouseTracker() const { return !m_cPTM.isNull(); }
    uint BorderShapeColor() const { return m_borderShapeColor; }

    Q_INVOKABLE void Refresh();
    Q_INVOKABLE QVariant RefreshElements();
    Q_INVOKABLE void OLEDrag();
    // A desktop-wide repaint lock has no counterpart here and must never be
    // left on, so both do nothing.
    Q_INVOKABLE void FreezeDesktop() {}
    Q_INVOKABLE void DefrostDesktop() {}
    Q_INVOKABLE bool IsAnimatedGIF(const QString &vstrGIFFile) const;
    Q_INVOKABLE void myMouseDown(short Button, short Shift, float x, float y, const QString &Element);
    Q_INVOKABLE void myMouseUp(short Button, short Shift, float x, float y, const QString &Element);

    // What the drawing left on the surface: the face picture and the mask
    // picture (null for none), and the work surface of the last face.
    const QImage &FacePicture() const { return m_surfacePicture; }
    const QImage &MaskPicture() const { return m_surfaceMask; }
    const QImage &WorkSurface() const { return m_picFinal; }
    // The state picture of a store as the host assigned it.
    const QImage &StatePicture(Store s) const { return m_pic[s]; }
    // The element controls: member 0 exists from the start and is never used.
    const std::vector<QLabel *> &CaptionControls() const { return m_lblButton; }
    const std::vector<QLabel *> &PictureControls() const { return m_imgButton; }
    QWidget *FaceImage() const { return m_imgStandard; }
    QWidget *FocusShape() const { return m_shpFocus; }
    QWidget *BorderShape() const { return m_shBorder; }

signals:
    // 16-bit arguments are short; every argument is a reference a handler may change.
    void OLEStartDrag(QMimeData *Data, int &AllowedEffects);
    void OLESetData(QMimeData *Data, short &DataFormat);
    void OLEGiveFeedback(int &Effect, bool &DefaultCursors);
    void OLEDragOver(QMimeData *Data, int &Effect, short &Button, short &Shift, float &x, float &y, short &State);
    void OLEDragDrop(QMimeData *Data, int &Effect, short &Button, short &Shift, float &x, float &y);
    void OLECompleteDrag(int &Effect);
    void Click(QString &ClickedElement);
    void DblClick(QString &ClickedElement);
    void KeyDown(short &KeyCode, short &Shift);
    void KeyPress(short &KeyAscii);
    void KeyUp(short &KeyCode, short &Shift);
    void MouseDown(short &Button, short &Shift, float &x, float &y, QString &Element);
    void MouseUp(short &Button, short &Shift, float &x, float &y, QString &Element);
    void MouseMove(short &Button, short &Shift, float &x, float &y, QString &Element);
    void MouseLeave();
    void ClickRepeat(QString &ClickedElement);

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
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a mouse notification came from: the surface (or the face image
    // passing its own on), a picture element or a caption element.
    enum Source { FromSurface = 0, FromPicture = 1, FromCaption = 2 };
    // The arguments of one mouse notification, kept for later use: the last press, the last
    // release, and three recent moves, as many as there are Source values.
    struct MouseRecord
    {
        short button = 0;
        short shift = 0;
        float x = 0;
        float y = 0;
        QString element;
    };

    void SetStatePicture(Store s, const QString &path);
    void SetAniStore(Store s, const QString &name);
    QImage LoadPictureFile(const QString &path) const;
    QString FileOf(const QString &name) const;
    void RedrawIfAllowed();
    // Announces the named property to the host through PropertyChanged; the name must be Latin-1.
    void Changed(const char *name) { PropertyChanged(QLatin1String(name)); }
    void MakeTracker();
    void ReleaseTracker();
    void ApplyMousePointer();
    void PlaceBorder();
    bool ExtenderVisible() const;
    // Static, because it touches only the timer it is given; 0 or less stops the timer.
    static void SetTimer(QTimer *timer, int ms);
    void SpaceReleased(Qt::KeyboardModifiers modifiers);
    void SpaceClick(short shift);

    // Input (the input file).
    void SurfacePress(short button, short shift, float x, float y);
    void SurfaceMove(short button, short shift, float x, float y);
    void SurfaceRelease(short button, short shift, float x, float y);
    void SurfaceClick();
    void SurfaceDblClick();
    void ElementPress(const QString &tag, short button, short shift, float x, float y);
    void ElementMove(Source source, const QString &tag, short button, short shift, float x, float y);
    void ElementRelease(const QString &tag, short button, short shift, float x, float y);
    void OnMouseUpTimer();
    void OnRepeatTimer();
    void OnRotatorTimer();
    void OnTrackerLeave();
    void EnterOver();
    void DragOver(QDragMoveEvent *event, short state);
    bool ElementEvent(QWidget *control, QEvent *event);
    bool FaceImageEvent(QEvent *event);

    // Drawing (the drawing file).
    void DrawButton(bool bDrawFace, bool bNextFrame);
    bool ComposeFace(int &s, bool bNextFrame);
    void LayoutElements(int s);
    int GetFreeElementIndex(std::vector<QLabel *> &ctlArray, bool caption);
    void NudgeCursor(bool flag);
    void UpdateSurfaceMask();
    QWidget *NewFaceImage();

    // Fields behind the properties.
    QPointer<cElements> m_elements;
    bool m_enabled = true;
    bool m_autoRedraw = true;
    int m_mousePointer = 0;
    // The member defaults equal the constants ReadProperties uses, so a new control and a bag that
    // lacks a key agree.
    uint m_maskColor = 0x8000000F;
    QString m_mouseIconPath;
    QPixmap m_mouseIcon;
    // Paths as the host gave them, and the RGB32 images LoadPictureFile made from them, both
    // indexed by Store.
    QString m_picPath[4];
    QImage m_pic[4];                  // picUp, picDown, picOver, picDisabled
    uint m_transparentColor = 0;
    bool m_transColorTopLeft = false;
    bool m_useShadow = false;
    uint m_shadowColor = 0x444444;
    int m_shadowDistance = 1;
    bool m_showSmooth = false;
    bool m_useTransparency = true;
    bool m_showFocusRect = false;
    int m_oleDropMode = 0;
    int m_oleDragMode = 0;
    int m_borderStyle = 0;
    int m_fillStyle = 0;
    int m_backStyle = 0;
    uint m_backColor = 0x8000000D;
    bool m_useRotation = false;
    float m_rotation = 0;
    bool m_useXPBalloonTips = false;
    int m_repeatDelay = 500;
    int m_repeatIntervall = 100;
    QString m_aniName[4];
    bool m_useDirectX = false;
    bool m_showBorder = false;
    uint m_borderColor = 0;
    // The colour the border shape paints with, through the pointer it keeps; it can differ from
    // m_borderColor after a read.
    uint m_borderShapeColor = 0x80000001;

    // Private state.
    int m_State = StNormal;
    // Private state of the input and drawing code, shared by the handlers and timers declared
    // above.
    bool m_Pressed = false;
    bool m_WasHidden = false;
    bool m_SkipNextMove = false;
    QString m_Element;
    QString m_ClickElement;
    MouseRecord m_down;
    MouseRecord m_up;
    MouseRecord m_lastMove[3];
    bool m_leftPressInside = false;
    bool m_dblClickRelease = false;
    bool m_nudged = false;
    QPointer<cMouseTrack> m_cPTM;
    // Owned by this control as Qt children and connected in the constructor to OnRepeatTimer,
    // OnRotatorTimer and OnMouseUpTimer.
    QTimer *ctmrRepeat = nullptr;
    QTimer *ctmrRotator = nullptr;
    QTimer *ctmrMouseUp = nullptr;
    // A held Space: one press and one release, whatever the window
    // system's repeats (its wait is the timer ctmrSpaceUp).
    keys::HeldKey m_space{this, Qt::Key_Space, "ctmrSpaceUp",
                          [this](Qt::KeyboardModifiers modifiers) { SpaceReleased(modifiers); }};
    // Frames loaded per store; UnloadAniGif frees them when a load fails or turns out to be a
    // still picture.
    imagebutton::GifFrames m_ani[4]; // img_Ani, img_AniDown, img_AniOver, img_AniDisabled
    int m_aniCount[4] = {0, 0, 0, 0};
    // SetAniStore raises a store's count at each load and compares it between frames to tell
    // whether its load is still current.
    unsigned m_aniLoad[4] = {0, 0, 0, 0}; // counts the loads of each store
    QImage m_aniFace[4];              // the composed frame of each animated state
    imagebutton::GifCanvas m_aniCanvas[4]; // the frames of each put together up to the one shown
    int m_Frame = 0;
    // A unique_ptr to a type only declared here; the destructor is defined in kv_button.cpp, where
    // dibsection.h makes the type complete.
    std::unique_ptr<imagebutton::cDIBSection> m_Dib;

    // The surface and its constituent controls.
    QImage m_surfacePicture;          // the surface's Picture
    QImage m_surfaceMask;             // its MaskPicture
    QRegion m_faceRegion;             // the mask picture's pixels unequal to MaskColor
    // m_picFinal is the work surface WorkSurface returns; m_picSmooth sits beside it for the
    // smoothed face.
    QImage m_picFinal;
    QImage m_picSmooth;
    QWidget *m_picFinalBox = nullptr; // holds the captions drawn with UseDirectX
    // The face image widget, whose events the constructor routes through this control's event
    // filter.
    QWidget *m_imgStandard = nullptr;
    QImage m_imgStandardPicture;
    QWidget *m_shBorder = nullptr;
    QWidget *m_shpFocus = nullptr;
    // Caption and picture element controls, indexed from 1, since member 0 is made in the
    // constructor and never used.
    std::vector<QLabel *> m_lblButton;
    std::vector<QLabel *> m_imgButton;

    // FaceImage can reach the private members that serve the face image.
    friend class FaceImage;
};

} // namespace vlt
