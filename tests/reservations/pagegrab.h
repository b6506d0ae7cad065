#pragma once
// What the demo programs of the work pages share: a page grabbed from the
// screen into a PNG once its pending drawing is done.

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QThread>
#include <QWidget>

#include <cstdio>

namespace demo {

inline void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

inline bool Grab(QWidget &page, const QString &path)
{
    Settle();
    const QPixmap shot = page.screen()->grabWindow(page.winId());
    const bool ok = shot.save(path);
    std::printf("%s: %s\n", ok ? "screenshot" : "failed", qPrintable(path));
    return ok;
}

} // namespace demo
