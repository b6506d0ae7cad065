/*
 * Covers the main window with a captured picture of it during a page change, then fades the
 * picture away. ShowTransitionCover grabs the main window, places the cover exactly over it and
 * shows it fully opaque. The load and unload set and clear the shared CoverActive flag, which
 * stops a second cover from being started. FadeOutTransitionCover calls UnloadCover, which records
 * the start tick and starts tmr_Fader; each FadeStep asks FadeStepAlpha for the next alpha and
 * unloads the cover once the answer is negative. A click on the cover unloads it at once.
 */
#include "core/ui/cover.h"

#include "core/ui/shadow.h"
#include "platform/forms/clock.h"
#include "platform/forms/opacity.h"

#include <QMouseEvent>
#include <QPainter>

#include <stdexcept>

namespace vlt {

frm_Cover::frm_Cover() : Form(Border::None)
{
    setObjectName(QStringLiteral("frm_Cover"));
    // A cover never takes the focus from the window below it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    SetCenterOnShow(false);
    tmr_Fader = new forms::FormTimer(this, FadeInterval);
    connect(tmr_Fader, &forms::FormTimer::Timer, this, &frm_Cover::FadeStep);
}

void frm_Cover::SetPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void frm_Cover::Form_Load()
{
    CoverActive = true;
}

void frm_Cover::Form_Unload()
{
    tmr_Fader->SetEnabled(false);
    CoverActive = false;
}

void frm_Cover::UnloadCover()
{
    // Calling it again restarts from full opacity with a new start tick.
    StartTick = forms::Clock::TickCount();
    CurrentAlpha = 255;
    FadeMs = CoverFadeTime;
    tmr_Fader->SetEnabled(true);
}

void frm_Cover::FadeStep()
{
    // Unsigned difference: right across a wrap of the tick counter.
    const quint32 elapsed = forms::Clock::TickCount() - StartTick;
    // A negative result ends the fade. The timer is stopped before Unload, so no further step runs
    // on an unloaded cover.
    const int next = FadeStepAlpha(CurrentAlpha, qint64(elapsed), FadeMs, tmr_Fader->Interval());
    if (next >= 0) {
        CurrentAlpha = next;
        SetWindowAlpha(this, CurrentAlpha);
        update();
        return;
    }
    tmr_Fader->SetEnabled(false);
    Unload();
}

void frm_Cover::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void frm_Cover::mousePressEvent(QMouseEvent *event)
{
    // The press is accepted, so it goes no further, and the cover unloads at once without fading.
    event->accept();
    Unload();
}

void ShowTransitionCover(int fadeMs)
{
    if (CoverActive)
        return;
    CoverFadeTime = fadeMs;
    QWidget *main = forms::MainWindow();
    if (!main || !main->isVisible() || main->isMinimized())
        return;
    frm_Cover *cover = nullptr;
    try {
        cover = &forms::Get<frm_Cover>();
        const QPixmap picture = main->grab();
        if (picture.isNull())
            throw std::runtime_error("the main window can't be captured");
        // The cover is parented to the main window but keeps its own window flags, so it stays a
        // separate frameless window. Its geometry is therefore set in global screen coordinates.
        cover->setParent(main, cover->windowFlags());
        cover->setGeometry(QRect(main->mapToGlobal(QPoint(0, 0)), main->size()));
        cover->SetPicture(picture);
        SetWindowAlpha(cover, 255);
        cover->show();
        cover->raise();
        cover->repaint();
    } catch (const std::exception &e) {
        qWarning("The page cover can't be shown: %s", e.what());
        if (cover)
            cover->Unload();
    }
}

void FadeOutTransitionCover()
{
    if (!CoverActive)
        return;
    if (frm_Cover *cover = forms::Loaded<frm_Cover>())
        cover->UnloadCover();
}

} // namespace vlt
