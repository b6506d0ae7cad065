#pragma once
// kv_Command made directly (not by ProgID) on a form of its own, with the
// focus, beside a control the focus can go to: a held Space's tests log its
// KeyDown and KeyUp beside its clicks and states.

#include "controls/command/kv_command.h"
#include "platform/component/container.h"
#include "platform/keys/heldwindow.h"

namespace vlt::test {

class HeldCommand : public HeldOnWindow
{
public:
    HeldCommand() : m_container(&window)
    {
        button = new kv_Command(&window);
        QString error;
        ControlSite *site = m_container.Place(QStringLiteral("btn"), button, &error);
        QVERIFY2(site, qPrintable(error));
        site->Move(10, 10, 120, 30);
        QObject::connect(button, &kv_Command::Click, &window, [this] { Clicked(); });
        QObject::connect(button, &kv_Command::KeyDown, &window,
                         [this](short &code, short &) { log << QStringLiteral("KeyDown%1").arg(code); });
        QObject::connect(button, &kv_Command::KeyUp, &window,
                         [this](short &code, short &) { log << QStringLiteral("KeyUp%1").arg(code); });
        down = [this] { return button->State() == kv_Command::Down; };
        disable = [this] { button->SetEnabled(false); };
        Show(button);
    }
    kv_Command *button = nullptr;

private:
    ControlContainer m_container;
};

// The log without the entries of the given kind ("KeyDown").
inline QString Without(const QString &log, const QString &kind)
{
    QStringList kept = log.split(QLatin1Char(' '));
    kept.removeIf([&kind](const QString &entry) { return entry.startsWith(kind); });
    return kept.join(QLatin1Char(' '));
}

} // namespace vlt::test
