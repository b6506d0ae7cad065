#pragma once
// The cover of a page change: a borderless window over the main window that
// shows a picture of it as it was before the change and fades out, so the
// change is never seen half drawn.

#include "platform/forms/form.h"

#include <QPixmap>
#include <QtGlobal>

namespace vlt {

namespace forms {
class FormTimer;
}

// A cover is loaded (set by its load, cleared by its unload).
inline bool CoverActive = false;
// The fade time of the cover being shown, in ms.
inline int CoverFadeTime = 0;

class frm_Cover : public forms::Form
{
    Q_OBJECT
public:
    static constexpr int FadeInterval = 10;   // ms between fade steps

    frm_Cover();

    forms::FormTimer *tmr_Fader;
    quint32 StartTick = 0;     // tick count when the fade started
    int FadeMs = 0;            // the fade's duration
    int CurrentAlpha = 255;    // the cover's opacity now

    // The picture it shows.
    void SetPicture(const QPixmap &picture);
    QPixmap Picture() const { return m_picture; }

    // Starts the fade-out, or starts it again at full opacity.
    void UnloadCover();
    // One tick of tmr_Fader: each step takes what is left of the alpha over
    // the ticks left, so the fade ends on time however late the ticks come;
    // the cover unloads when the time is up or the alpha would reach 0.
    void FadeStep();

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};

// Captures the main window's contents into the cover and shows it over the
// window; nothing when a cover is still there, or the main window is not
// shown or minimised. A cover that can't be prepared is unloaded again.
void ShowTransitionCover(int fadeMs);
// Starts the cover's fade-out when a cover is there.
void FadeOutTransitionCover();

} // namespace vlt
