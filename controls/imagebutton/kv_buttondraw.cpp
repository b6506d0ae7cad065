// kvButton's drawing: the face of the current state composed at the control's
// size (transparency, smoothing, rotation or the plain opaque image), the
// element controls laid over it, and the surface's mask.
#include "controls/imagebutton/kv_button.h"

#include "controls/command/mousetrack/mousetrack.h"
#include "controls/imagebutton/cursorservice.h"
#include "controls/imagebutton/dibsection.h"
#include "controls/imagebutton/rotation.h"
#include "controls/imagebutton/stretchblit.h"
#include "platform/draw/drawkit.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <cmath>

namespace vlt {

namespace {

constexpr uint kButtonFace = 0x8000000F;
constexpr std::uint32_t kFrameKey = 0xFF00FF;   // magenta, the frames' transparent pixels

// Pixel values passed to drawing calls: nearest, halves to even.
int Px(double v)
{
    // For example 10.5 becomes 10 and 11.5 becomes 12, so two edges that both land on a half pixel
    // do not always round the same way.
    return int(std::nearbyint(v));
}

QImage Cleared(int w, int h)
{
    // A zero or negative size still gives a 1 by 1 image, so the blits and painters that follow
    // always get a valid target.
    QImage img(qMax(w, 1), qMax(h, 1), QImage::Format_RGB32);
    // Every pixel starts as draw::ColorOrBlack(kButtonFace); pixels that a keyed or partial blit
    // leaves untouched keep this colour.
    img.fill(QColor(draw::ColorOrBlack(kButtonFace)));
    return img;
}

// A colour as the key of a blit: a plain RGB value, a system colour not translated.
std::uint32_t KeyOf(std::uint32_t color)
{
    // Only the low 24 bits are kept, so a value with its top byte set, such as 0x12FF00FF, keys as
    // 0xFF00FF and is not looked up.
    return color & 0xFFFFFF;
}

std::uint32_t CornerKey(const QImage &img)
{
    // The top-left pixel, converted with draw::RgbToOle, serves as the transparent key when
    // m_transColorTopLeft is set.
    return draw::RgbToOle(img.pixel(0, 0));
}

} // namespace

// The face image of the plain opaque path: the state picture stretched to the
// control, nearest pixel.
class FaceImage : public QWidget
{
public:
    // The widget starts hidden with mouse tracking on, so moves without a pressed button reach it.
    // ComposeFace shows it only on the plain opaque path.
    explicit FaceImage(kvButton *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("imgStandard"));
        setMouseTracking(true);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // A non-owning back pointer that is also the Qt parent. The paint reads the owner's
    // m_imgStandardPicture, which ComposeFace sets.
    kvButton *m_owner;
};

QWidget *kvButton::NewFaceImage()
{
    return new vlt::FaceImage(this);
}

void FaceImage::paintEvent(QPaintEvent *)
{
    const QImage &pic = m_owner->m_imgStandardPicture;
    // A null picture or an empty widget paints nothing at all.
    if (pic.isNull() || width() < 1 || height() < 1)
        return;
    // The picture is stretched onto a cleared buffer of the widget's size first, then that buffer
    // is drawn in one call.
    QImage stretched = Cleared(width(), height());
    imagebutton::StretchBlitNearest(stretched, 0, 0, width(), height(), pic, 0, 0, pic.width(), pic.height());
    QPainter p(this);
    p.drawImage(0, 0, stretched);
}

void kvButton::NudgeCursor(bool flag)
{
    // Only a change moves the pointer. Two presses in a row move it once by (1, 1), and a release
    // moves it back by (-1, -1) only after such a press.
    if (flag == m_nudged)
        return;
    m_nudged = flag;
    const int d = flag ? 1 : -1;
    imagebutton::MovePointerBy(d, d);
}

void kvButton::DrawButton(bool bDrawFace, bool bNextFrame)
{
    // A disabled button draws the disabled face while m_State stays as it is. s goes to
    // ComposeFace by reference, and ComposeFace may lower it to StNormal.
    int s = m_enabled ? m_State : int(StDisabled);
    // This starts true, so a call that draws no face still lays out the elements for the state.
    bool faceDone = true;
    if (bDrawFace) {
        try {
            faceDone = ComposeFace(s, bNextFrame);
        } catch (...) {
            faceDone = false;   // errors of the drawing never reach the caller
        }
    }
    // Elements are placed only when the face succeeded and the call is not an animation step. The
    // over state keeps the layout of the state before it.
    if (faceDone && !bNextFrame && s != StOver)
        LayoutElements(s);
    // The mask is rebuilt on every call, because layout, face and focus shapes all feed into it.
    UpdateSurfaceMask();
    if (bDrawFace) {
        update();
        m_imgStandard->update();
    }
    // After the normal face is drawn, SurfaceMove or ElementMove drops the next move event once.
    if (s == StNormal)
        m_SkipNextMove = true;
}

bool kvButton::ComposeFace(int &s, bool bNextFrame)
{
    // A state has a face when it has either a still picture or animation frames.
    const bool hasDown = !m_pic[Down].isNull() || m_aniCount[Down] != 0;
    const bool hasOver = !m_pic[Over].isNull() || m_aniCount[Over] != 0;
    switch (m_State) {
    case StDown:
        if (!hasDown)
            s = StNormal;
        else
            NudgeCursor(true);
        break;
    case StOver:
        if (!hasOver)
            s = StNormal;
        break;
    case StReleased:
        // Without a tracker the over face could never be left again.
        if (!hasOver || !m_cPTM)
            s = StNormal;
        if (hasDown)
            NudgeCursor(false);
        break;
    default:
        break;
    }

    const int W = width();
    const int H = height();
    // m_picFinal restarts at the control's size on every compose.
    m_picFinal = Cleared(W, H);

    // The released state draws from the over store. Every other state is cast to its store index,
    // so those state values must equal their Store values.
    const Store st = s == StReleased ? Over : Store(s);
    const int n = m_aniCount[st];
    QImage B = m_pic[st];
    if (n > 0) {
        // An out-of-range frame wraps to the first one: with 4 frames, an m_Frame of 4 becomes 0.
        if (m_Frame >= n)
            m_Frame = 0;
        const imagebutton::GifFrame &F = m_ani[st].Members[std::size_t(m_Frame)];
        const imagebutton::GifFrame &C = m_ani[st].Members[0];
        // Without a picture for the first frame and for the current one, the face counts as not
        // done, and DrawButton then skips the element layout.
        if (C.Picture.isNull() || F.Picture.isNull())
            return false;
        // A frame of a GIF file is mostly what changed since the one before:
        // the canvas puts it together with those before it.
        if (!imagebutton::ComposeGifFrame(m_ani[st], m_Frame, m_aniCanvas[st]))
            return false;
        const QImage &canvas = m_aniCanvas[st].Picture;
        // Pixels of the canvas equal to kFrameKey are skipped, so they keep the cleared colour.
        imagebutton::StretchBlitNearest(m_picFinal, 0, 0, W, H, canvas, 0, 0, canvas.width(), canvas.height(),
                                        kFrameKey);
        // The composed frame goes to a surface of its own: the state picture
        // the host assigned stays as it was.
        m_aniFace[st] = m_picFinal;
        B = m_aniFace[st];
        // The stretched frame is now the source B for the paths below, so m_picFinal is cleared
        // again to receive it.
        m_picFinal = Cleared(W, H);
        // The frame's delay arms the rotator timer. OnRotatorTimer then calls DrawButton with
        // bNextFrame set.
        SetTimer(ctmrRotator, F.Delay);
        if (bNextFrame)
            ++m_Frame;
    } else {
        // A still picture stops the animation timer.
        SetTimer(ctmrRotator, 0);
    }

    if (B.isNull()) {
        // With no picture, the surface picture and mask are emptied and the face image is hidden.
        // UpdateSurfaceMask then adds no face pixels.
        m_surfaceMask = QImage();
        m_surfacePicture = QImage();
        m_imgStandard->hide();
        return true;
    }
    const std::uint32_t k = m_transColorTopLeft ? CornerKey(B) : m_transparentColor;

    // The blit of picSmooth onto picFinal in the rotating and smoothing paths.
    auto blitSmooth = [&](std::uint32_t key) {
        // With transparency off the key stays empty, so the blit copies every pixel.
        std::optional<std::uint32_t> keyed;
        if (m_useTransparency)
            keyed = KeyOf(key);
        imagebutton::StretchBlitNearest(m_picFinal, 0, 0, W, H, m_picSmooth, 0, 0, m_picSmooth.width(),
                                        m_picSmooth.height(), keyed);
    };
    // A picture put into picSmooth, which is sized to the control.
    auto intoSmooth = [&](const QImage &picture) {
        // Any part of the picture beyond W by H is cut off, and any part it does not cover keeps
        // the cleared colour.
        m_picSmooth = Cleared(W, H);
        if (!picture.isNull()) {
            QPainter p(&m_picSmooth);
            p.drawImage(0, 0, picture);
        }
    };

    if (m_useRotation) {
        // These zoom factors fit the rotated picture to the control: a 32 by 16 picture on a 64 by
        // 64 control gives zx 2 and zy 4.
        const double zx = double(W) / B.width();
        const double zy = double(H) / B.height();
        const double angle = double(m_rotation);
        if (m_showSmooth) {
            QImage P1, P2;
            // P1 becomes the surface picture, and P2 is drawn into picSmooth to build the mask.
            // The two calls differ only in two of their flag arguments.
            imagebutton::RotatePicture(B, P1, angle, zx, zy, true, false, true, 0.5, false, k, false, false, 0, -1,
                                       0, -1);
            imagebutton::RotatePicture(B, P2, angle, zx, zy, true, false, false, 0.5, false, k, false, true, 0, -1,
                                       0, -1);
            intoSmooth(P2);
            // The key is taken again from the rotated image's corner, since rotation can put a
            // different colour there.
            const std::uint32_t k2 = m_transColorTopLeft ? CornerKey(m_picSmooth) : m_transparentColor;
            blitSmooth(k2);
            m_surfaceMask = m_picFinal;
            m_surfacePicture = P1;
        } else {
            QImage P1;
            imagebutton::RotatePicture(B, P1, angle, zx, zy, true, false, false, 0.5, m_useTransparency, k, false,
                                       true, 0, -1, 0, -1);
            intoSmooth(P1);
            const std::uint32_t k2 = m_transColorTopLeft ? CornerKey(m_picSmooth) : m_transparentColor;
            blitSmooth(k2);
            m_surfaceMask = m_picFinal;
            m_surfacePicture = m_picFinal;
        }
        m_imgStandard->hide();
    } else if (m_showSmooth) {
        // The section is created on first use and kept for later draws.
        if (!m_Dib)
            m_Dib = std::make_unique<imagebutton::cDIBSection>();
        m_Dib->CreateFromPicture(B);
        std::unique_ptr<imagebutton::cDIBSection> R = m_Dib->Resample(H, W);
        m_picSmooth = Cleared(W, H);
        m_Dib->ClearUp();
        // If resampling returns nothing, picSmooth stays at the cleared colour and the keyed blit
        // below still runs.
        if (R) {
            R->PaintPicture(m_picSmooth, 0, 0, -1, -1, 0, 0, imagebutton::SRCCOPY);
            R->ClearUp();
        }
        blitSmooth(k);
        m_surfaceMask = m_picFinal;
        m_surfacePicture = m_picSmooth;
        m_imgStandard->hide();
    } else if (m_useTransparency) {
        // Transparency without smoothing or rotation is a single keyed stretch of B.
        imagebutton::StretchBlitNearest(m_picFinal, 0, 0, W, H, B, 0, 0, B.width(), B.height(), KeyOf(k));
        m_surfaceMask = m_picFinal;
        m_surfacePicture = m_picFinal;
        m_imgStandard->hide();
    } else {
        // The plain opaque path shows the picture through the face image. The
        // surface's old picture and mask go, so a stale mask cannot clip it.
        m_imgStandardPicture = B;
        // The face image covers the whole control, and lower() puts it beneath the element
        // controls and the shapes.
        m_imgStandard->setGeometry(0, 0, W, H);
        m_imgStandard->show();
        m_imgStandard->lower();
        m_surfaceMask = QImage();
        m_surfacePicture = QImage();
        // m_picFinal is emptied as well, since this path draws through the face image and not from
        // it.
        m_picFinal = QImage();
    }
    return true;
}

int kvButton::GetFreeElementIndex(std::vector<QLabel *> &ctlArray, bool caption)
{
    // Index 0 is not reused here; the first hidden control from 1 up is returned. LayoutElements
    // hides them all before each layout, so the arrays grow only when one layout needs more
    // controls than any layout before it.
    for (std::size_t i = 1; i < ctlArray.size(); ++i)
        if (ctlArray[i]->isHidden())
            return int(i);
    const int index = int(ctlArray.size());
    auto *control = new QLabel(this);
    control->setObjectName(QStringLiteral("%1(%2)").arg(caption ? QStringLiteral("lbl_Button")
                                                                : QStringLiteral("img_Button"))
                               .arg(index));
    control->setProperty("Index", index);
    control->hide();
    // A control at index 0 gets none of the element properties or the filter. Controls above 0 are
    // recognised by eventFilter through vlt_element, and their mouse events go to ElementEvent.
    if (index > 0) {
        control->setProperty("vlt_element", true);
        control->setProperty("vlt_caption", caption);
        control->setMouseTracking(true);
        control->installEventFilter(this);
        if (caption) {
            // Captions wrap and show their text literally, never as rich text.
            control->setWordWrap(true);
            control->setTextFormat(Qt::PlainText);
        }
    }
    ctlArray.push_back(control);
    return index;
}

void kvButton::LayoutElements(int s)
{
    // In the down state every element shifts by the shadow distance: with a distance of 2, a
    // caption at (10, 5) moves to (12, 7).
    const int d = s == StDown ? m_shadowDistance : 0;
    for (std::size_t i = 1; i < m_lblButton.size(); ++i)
        m_lblButton[i]->hide();
    for (std::size_t i = 1; i < m_imgButton.size(); ++i)
        m_imgButton[i]->hide();
    // With no element collection, every element control stays hidden.
    if (!m_elements)
        return;
    QString toolTip;
    if (QObject *extender = Extender())
        toolTip = extender->property("ToolTipText").toString();
    // Captions drawn with UseDirectX live on the work surface, which is never shown.
    QWidget *captionParent = m_useDirectX ? m_picFinalBox : static_cast<QWidget *>(this);
    const int W = width();

    auto dressCaption = [&](QLabel *L, const cElement *e, uint color) {
        L->setFont(e->Font());
        L->setText(e->Caption());
        Qt::Alignment align = Qt::AlignLeft;
        if (e->Align() == cElement::AlignRight)
            align = Qt::AlignRight;
        else if (e->Align() == cElement::AlignCenter)
            align = Qt::AlignHCenter;
        L->setAlignment(align | Qt::AlignTop);
        QPalette pal = L->palette();
        const QColor fore(draw::ColorOrBlack(color));
        pal.setColor(QPalette::Active, QPalette::WindowText, fore);
        pal.setColor(QPalette::Inactive, QPalette::WindowText, fore);
        L->setPalette(pal);
        L->setProperty("Tag", e->Key());
        L->setEnabled(m_enabled);
        // A caption is reparented only when m_useDirectX has changed since it was last placed.
        if (L->parentWidget() != captionParent)
            L->setParent(captionParent);
        L->show();
        L->setToolTip(toolTip);
    };

    for (const cElement *e : m_elements->Items()) {
        if (!e->Visible())
            continue;
        if (e->IsLabel()) {
            const int i = GetFreeElementIndex(m_lblButton, true);
            QLabel *L = m_lblButton[std::size_t(i)];
            dressCaption(L, e, e->ForeColor());
            // The width reaches from x to the right edge less X_Minus: W 100, x 10 and X_Minus 5
            // give 85.
            L->setGeometry(Px(e->x() + d), Px(e->y() + d), Px(W - e->x() - e->X_Minus()), Px(e->Height()));
            if (m_useShadow && m_enabled) {
                // All controls were hidden at the start and fill in order, so j - 1 is the caption
                // just placed, and the shadow takes that caption's width.
                const int j = GetFreeElementIndex(m_lblButton, true);
                QLabel *S = m_lblButton[std::size_t(j)];
                dressCaption(S, e, m_shadowColor);
                S->setGeometry(Px(e->x() + m_shadowDistance + d), Px(e->y() + m_shadowDistance + d),
                               m_lblButton[std::size_t(j - 1)]->width(), Px(e->Height()));
                // The shadow is raised first and the caption after it, so the caption sits on top
                // of its shadow.
                S->raise();
                m_lblButton[std::size_t(j - 1)]->raise();
            } else {
                L->raise();
            }
        } else {
            const int i = GetFreeElementIndex(m_imgButton, false);
            QLabel *P = m_imgButton[std::size_t(i)];
            P->setPixmap(e->Picture());
            // An image control takes the size of its picture.
            P->resize(e->Picture().size());
            const double x = e->x();
            switch (e->Align()) {
            case cElement::AlignLeft:
                P->move(Px(x + d), P->y());
                break;
            case cElement::AlignRight:
                P->move(Px(W - x - P->width() + d), P->y());
                break;
            case cElement::AlignCenter:
                // Centered: W 100, a picture 20 wide and x 0 give 40.
                P->move(Px(W / 2.0 - P->width() / 2.0 + x + d), P->y());
                break;
            default:
                break;
            }
            // A value of Align outside the three cases keeps the control's previous x, but y is
            // always set here.
            P->move(P->x(), Px(e->y() + d));
            P->setProperty("Tag", e->Key());
            P->setEnabled(m_enabled);
            P->show();
            P->setToolTip(toolTip);
            P->raise();
        }
    }
    // The shapes stay on top of the elements.
    m_shBorder->raise();
    m_shpFocus->raise();
}

void kvButton::UpdateSurfaceMask()
{
    if (m_backStyle != 0) {
        // Any back style other than 0 leaves the surface unmasked and open to the mouse.
        clearMask();
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        return;
    }
    // Transparent: the face pixels unequal to the mask colour, the face image
    // while it shows, the visible shapes and the shown elements.
    QRegion region;
    m_faceRegion = QRegion();
    if (!m_surfaceMask.isNull()) {
        const QRgb key = draw::ColorOrBlack(m_maskColor) & 0xFFFFFF;
        const QImage mask = m_surfaceMask.convertToFormat(QImage::Format_RGB32);
        // Each row is scanned in runs: pixels equal to the key are skipped, and each run of other
        // pixels adds a rectangle one pixel high. The row key, A, A, key, B gives x 1 width 2 and
        // x 4 width 1.
        for (int y = 0; y < mask.height(); ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
            int x = 0;
            while (x < mask.width()) {
                while (x < mask.width() && (line[x] & 0xFFFFFF) == key)
                    ++x;
                const int start = x;
                while (x < mask.width() && (line[x] & 0xFFFFFF) != key)
                    ++x;
                if (x > start)
                    region += QRect(start, y, x - start, 1);
            }
        }
        // m_faceRegion keeps the face pixels alone, without the controls and shapes added below.
        m_faceRegion = region;
    }
    auto addShown = [&](QWidget *w) {
        // A caption reparented to the work surface no longer counts, because it is not a child of
        // this widget.
        if (w->parentWidget() == this && !w->isHidden())
            region += w->geometry();
    };
    addShown(m_imgStandard);
    for (QWidget *shape : {m_shBorder, m_shpFocus}) {
        if (shape->isHidden())
            continue;
        const QRect r = shape->geometry();
        // A shape adds only its one-pixel outline, the rectangle less its inset, so the area
        // inside it stays see-through.
        region += QRegion(r).subtracted(QRegion(r.adjusted(1, 1, -1, -1)));
    }
    for (std::size_t i = 1; i < m_lblButton.size(); ++i)
        addShown(m_lblButton[i]);
    for (std::size_t i = 1; i < m_imgButton.size(); ++i)
        addShown(m_imgButton[i]);
    // The region is clipped to the control, so shapes or elements that stick out do not widen the
    // mask.
    region &= QRegion(rect());
    if (region.isEmpty()) {
        // Qt takes an empty mask for none: nothing is painted and the mouse
        // goes through instead.
        clearMask();
        setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        setMask(region);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
}

} // namespace vlt
