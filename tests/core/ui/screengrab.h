#pragma once
// Pictures of windows taken from the screen, as a user sees them, for the
// demo programs and the screen tours (run under Xvfb, never by CTest).

#include <QEventLoop>
#include <QGuiApplication>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <initializer_list>

namespace demo {

// Runs the event loop for a while, so that what is pending (drawing, fades,
// timers) is done.
inline void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The screen's pixels over an area (window frames and popups included),
// kept to the screen, into a PNG.
inline bool SaveScreen(QRect area, const QString &path)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    area = area.intersected(screen->geometry());
    return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
}

// Says which picture was written, or that it could not be.
inline bool Told(bool ok, const QString &path)
{
    std::printf("%s %s\n", ok ? "screenshot:" : "could not write", qPrintable(path));
    std::fflush(stdout);
    return ok;
}

// A window without its frame, once its pending drawing is done.
inline bool Grab(QWidget &window, const QString &path)
{
    Wait(400);
    QScreen *screen = window.screen();
    return Told((screen ? screen->grabWindow(window.winId()) : window.grab()).save(path), path);
}

// The area around windows, frames and a margin included.
inline bool GrabAround(std::initializer_list<const QWidget *> windows, int margin, const QString &path)
{
    Wait(400);
    QRect area;
    for (const QWidget *w : windows)
        area = area.united(w->frameGeometry());
    return Told(SaveScreen(area.adjusted(-margin, -margin, margin, margin), path), path);
}

// A dark backdrop over the whole screen, shown, so that the windows pictured
// in front of it stand out as on a desktop.
class Backdrop : public QWidget
{
public:
    Backdrop()
    {
        setStyleSheet(QStringLiteral("background: rgb(51, 42, 41);"));
        setGeometry(QGuiApplication::primaryScreen()->geometry());
        show();
    }
};

} // namespace demo
