#pragma once
// The modal windows of a demo's scene, pictured as the user sees them: each
// is shown, grabbed with the window behind it into the picture named last,
// and closed (unloaded) without an answer, so the scene goes on as after
// Cancel. Over a dark backdrop, while it lives. For the demos that link Qt
// Test.

#include "core/ui/screengrab.h"
#include "platform/forms/form.h"

#include <QString>
#include <QTest>
#include <QWidget>

namespace demo {

class ModalGrabs
{
public:
    ModalGrabs()
    {
        // A window that never shows fails the demo.
        m_status = QTest::qWaitForWindowExposed(&m_backdrop) ? 0 : 1;
        vlt::forms::SetModalHandler([this](vlt::forms::Form &form) {
            form.show();
            m_status |= QTest::qWaitForWindowExposed(&form) ? 0 : 1;
            m_status |= GrabAround({behind, &form}, 12, shot) ? 0 : 1;
            form.Unload();
        });
    }
    ~ModalGrabs() { vlt::forms::SetModalHandler(nullptr); }
    ModalGrabs(const ModalGrabs &) = delete;
    ModalGrabs &operator=(const ModalGrabs &) = delete;

    // The window a modal one is grabbed with, and the picture's path.
    QWidget *behind = nullptr;
    QString shot;
    // 0 while every window showed and every picture was written.
    int Status() const { return m_status; }

private:
    Backdrop m_backdrop;
    int m_status = 0;
};

} // namespace demo
