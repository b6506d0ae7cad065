#pragma once
// The lock: a translucent backdrop over the main window with the login dialog
// above it. While the backdrop is loaded, the main window and every window it
// owns take no input; only a correct login (LoginOkay) frees them again, and
// a cancelled login (LoginCancel) ends the program.

#include "platform/forms/form.h"

class QWidget;

namespace vlt {

class ucShadow;

class frm_LockBack : public forms::Form
{
    Q_OBJECT
public:
    // The backdrop's opacity, 0..255.
    static constexpr int kAlpha = 230;
    static constexpr int kFadeTime = 500;   // ms

    ucShadow *ucShadow1;

    frm_LockBack();

    // The login was accepted: the backdrop goes, the main window is free.
    static void LoginOkay();
    // The login was cancelled: the backdrop goes and the program ends through
    // the main window's shutdown.
    static void LoginCancel();

protected:
    void Form_Load() override;
    void Form_Unload() override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The window manager may not move, resize or minimise the backdrop off
    // the main window; a click on it brings the login to the front.
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void CoverLockedWindow();
};

// The lock's windows give the window manager no minimise, maximise or close
// function; a window it minimised all the same comes back at once (true
// then), with the login in front.
void PinLockWindow(QWidget *window);
bool RestoreIfMinimised(QWidget *window, QEvent *event);

// The main window's lock button: the login in its OK-only mode over the
// backdrop, both modeless, the backdrop owned by owner (the main window).
void LockProgram(QWidget *owner);

} // namespace vlt
