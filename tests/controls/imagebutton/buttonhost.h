/*
 * DirectHost builds a 300 by 200 form with a ControlContainer, places one kvButton on it under the
 * name "btn" at (10, 10) with the given size, then shows and activates the form. Tests then reach
 * the button's named child timers through Timer and Fire, send it mouse events through Mouse, and
 * list the element labels now visible through Shown.
 */
#pragma once
// A form holding one kvButton made directly (not by ProgID), so that tests
// reach its face, mask and element controls.

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QtTest>

#include "controls/imagebutton/kv_button.h"
#include "platform/component/container.h"

namespace vlt::test {

struct DirectHost
{
    QWidget form;
    ControlContainer container;
    kvButton *button = nullptr;
    ControlSite *site = nullptr;

    explicit DirectHost(QSize size = QSize(100, 40), const QString &folder = QString()) : container(&form)
    {
        form.resize(300, 200);
        // The folder is set only when one is given, and before the button is placed.
        if (!folder.isEmpty())
            container.SetFolder(folder);
        button = new kvButton(&form);
        QString error;
        site = container.Place(QStringLiteral("btn"), button, &error);
        // A failed Place fails the running test with the container's error text.
        QVERIFY2(site, qPrintable(error));
        site->Move(10, 10, size.width(), size.height());
        form.show();
        QApplication::setActiveWindow(&form);
        QCoreApplication::processEvents();
    }
    QTimer *Timer(const char *name) const { return button->findChild<QTimer *>(QLatin1String(name)); }
    // Emits the named timer's timeout signal at once, without waiting for its interval.
    void Fire(const char *name) { QMetaObject::invokeMethod(Timer(name), "timeout"); }
    void Mouse(QWidget *target, QEvent::Type type, QPoint pos, Qt::MouseButton b, Qt::MouseButtons held)
    {
        QMouseEvent e(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), b, held, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &e);
    }
    // The element controls shown now, by their array.
    static QList<QLabel *> Shown(const std::vector<QLabel *> &array)
    {
        QList<QLabel *> shown;
        // The loop starts at 1, so the array's first entry is never listed; an array of zero or
        // one entries gives an empty list.
        for (std::size_t i = 1; i < array.size(); ++i)
            if (!array[i]->isHidden())
                shown << array[i];
        return shown;
    }
};

} // namespace vlt::test
