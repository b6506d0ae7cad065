#pragma once
// The drop shadow that dialogs and pickers place as ucShadow1: a soft shadow
// on the right and bottom edges of a borderless form, and the fade of the form
// in when it shows and out on request. The shadow is two click-through
// translucent windows beside the form; the fade is a snapshot of the screen in
// a topmost window that goes from opaque to clear above the form.
//
// Translucent windows need a desktop that composes them. Without one (and on
// the offscreen platform) nothing is drawn, but the fades still take their
// time: FadedIn and FadedOut come when they would have ended, and FadeOut
// still hides the form, so their handlers run everywhere.

#include "core/ui/subclass.h"
#include "platform/component/usercontrol.h"

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <memory>

namespace vlt {

namespace forms {
class FormTimer;
}

// Whether the desktop composes translucent windows.
bool DesktopComposites();
// Tests answer the question instead of the desktop; returns the previous
// answer (an empty function asks the desktop again).
using CompositorProbe = std::function<bool()>;
CompositorProbe SetCompositorProbe(CompositorProbe probe);

// One strip of the shadow, depth D: the right strip (vertical) is D wide and
// fades outward and at both ends; the bottom strip fades downward and in at its
// left end. color is an RGB value; the pixels are premultiplied. The rounded
// corner clears twelve pixels at the right strip's top right, as a rounded
// window corner would. A null image for a width or height of 0 or less.
QImage ShadowStripImage(int width, int height, int depth, bool soft, bool vertical, bool roundedCorner,
                        QRgb color);

// One step, interval ms long, of a fade from alpha at elapsed ms of duration:
// the next alpha, or -1 when the fade ends at this tick (its time is up, or
// the step would take the alpha to 0 or below). The shadow's fades and the
// page cover step this way.
int FadeStepAlpha(int alpha, qint64 elapsed, qint64 duration, int interval);

class ucShadow : public UserControl, private iSubclass, private iWindow
{
    Q_OBJECT
    Q_PROPERTY(uint Color READ Color WRITE SetColor)
    Q_PROPERTY(int Depth READ Depth WRITE SetDepth)
    Q_PROPERTY(bool FadeIn READ FadeIn WRITE SetFadeIn)
    Q_PROPERTY(int FadeTime READ FadeTime WRITE SetFadeTime)
    Q_PROPERTY(bool HideMove READ HideMove WRITE SetHideMove)
    Q_PROPERTY(bool HideSize READ HideSize WRITE SetHideSize)
    Q_PROPERTY(bool SoftShadow READ SoftShadow WRITE SetSoftShadow)
    Q_PROPERTY(int Transparency READ Transparency WRITE SetTransparency)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool IsLayered READ IsLayered)
    Q_PROPERTY(bool isXp READ isXp)
    Q_PROPERTY(bool IsSysFadeEnabled READ IsSysFadeEnabled)
    Q_PROPERTY(bool IsSysShadowEnabled READ IsSysShadowEnabled)

public:
    static constexpr const char *ProgID = "Vorlanta.ucShadow";
    static constexpr int FadeInterval = 20;   // ms between fade steps

    explicit ucShadow(QWidget *parent = nullptr);
    ~ucShadow() override;

    std::uint32_t Color() const { return m_color; }
    void SetColor(std::uint32_t color);
    int Depth() const { return m_depth; }
    void SetDepth(int depth);                 // held to 0..99; the held value counts as the new one
    bool FadeIn() const { return m_fadeIn; }
    void SetFadeIn(bool on);
    int FadeTime() const { return m_fadeTime; }
    void SetFadeTime(int ms);
    bool HideMove() const { return m_hideMove; }
    void SetHideMove(bool on);
    bool HideSize() const { return m_hideSize; }
    void SetHideSize(bool on);
    bool SoftShadow() const { return m_softShadow; }
    void SetSoftShadow(bool on);
    int Transparency() const { return m_transparency; }
    void SetTransparency(int alpha);          // the remainder of a division by 256, 0..255
    bool Visible() const { return m_visible; }
    void SetVisible(bool on);

    bool IsLayered() const { return m_isLayered; }
    // Square window corners here: the right strip keeps its square top.
    bool isXp() const { return false; }
    bool IsSysFadeEnabled() const;
    // The system's shadow setting counts only where isXp is true.
    bool IsSysShadowEnabled() const { return true; }

    // Fades the form out over nTimeMS and hides it; with Block the call
    // returns when the fade has ended (events go on meanwhile).
    Q_INVOKABLE void FadeOut(int nTimeMS = 0, bool Block = false);
    // Ends the shadow for good: its windows go and the form is no longer watched.
    Q_INVOKABLE void StopShadow();
    Q_INVOKABLE void Init() {}

    // What the shadow shows now, for whoever needs to look: the right and the
    // bottom strip's windows and the fade window (nullptr when there is none).
    PrivateWindow *RightShadow() const { return m_right; }
    PrivateWindow *BottomShadow() const { return m_bottom; }
    PrivateWindow *FadeWindow() const { return m_fade; }
    bool IsFading() const { return m_fadeActive; }

    void InitProperties() override;
    void ReadProperties(const PropertyBag &bag) override;
    void WriteProperties(PropertyBag &bag) const override;

signals:
    void FadedIn();
    void FadedOut();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct WindowPos
    {
        int x = 0, y = 0, cx = 0, cy = 0;
        unsigned flags = 0;
    };
    static constexpr unsigned SWP_SHOWWINDOW = 0x40;
    static constexpr unsigned SWP_HIDEWINDOW = 0x80;

    void Before(bool &bHandled, bool &lReturn, QObject *hWnd, QEvent *event) override;
    void After(bool &lReturn, QObject *hWnd, QEvent *event) override;
    void WndProc(bool &bHandled, bool &lReturn, QWidget *hWnd, QEvent *event) override;

    bool UserMode() const;
    // Stores a changed value. The designer's container hears of it; at run
    // time the caller applies it (true).
    template<class T>
    bool Store(T &field, T value, const char *name);
    void Load();
    void WindowPosChanged(unsigned flags);
    void MoveOrSizeStarts(bool wanted);
    void MoveOrSizeEnds();
    void ShowShadows(bool show, bool forced);
    void PositionShadows();
    void RedrawShadows();
    void PaintShadowBitmap(PrivateWindow *window, int x, int y, int w, int h, bool vertical);
    QString ClassSuffix() const;
    void CreateFadeWindow();
    void StartFade(PrivateWindow *window);
    void FadeStep();
    void EndFade();

    // Persisted properties.
    std::uint32_t m_color = 0;
    int m_depth = 10;
    bool m_fadeIn = true;
    int m_fadeTime = 500;
    bool m_hideMove = false;
    bool m_hideSize = false;
    bool m_softShadow = true;
    int m_transparency = 120;
    bool m_visible = true;

    // Run time.
    bool m_loaded = false;
    bool m_isLayered = false;
    QRgb m_rgb = 0;
    QPointer<QWidget> m_host;
    std::unique_ptr<cSubclass> m_subclass;
    std::unique_ptr<cSubclass> m_releaseWatch;
    std::unique_ptr<cWindow> m_shadowWindows;
    std::unique_ptr<cWindow> m_fadeWindows;
    QPointer<PrivateWindow> m_right;
    QPointer<PrivateWindow> m_bottom;
    QPointer<PrivateWindow> m_fade;
    QPointer<forms::FormTimer> m_fadeTimer;
    WindowPos m_pos;
    int m_lastWidth = 0;
    int m_lastHeight = 0;
    bool m_shown = false;
    bool m_movingOrSizing = false;

    quint32 m_fadeStart = 0;
    int m_fadeDuration = 0;
    bool m_fadingOut = false;
    bool m_fadeRunning = false;     // a blocking FadeOut waits for this
    bool m_fadeActive = false;
    quint64 m_fadeSerial = 0;       // counts fade starts, so a replaced fade is told apart
    int m_fadeAlpha = 255;
};

// The form dressing's first step: the form's ucShadow1 takes the fade time.
void ApplyShadowFadeTime(QWidget *form, int fadeTimeMs);

} // namespace vlt
