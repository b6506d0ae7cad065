#pragma once
// kv_Command made directly (not by ProgID) on a form of its own, with the
// focus, beside a control the focus can go to: a held Space's tests log its
// KeyDown and KeyUp beside its clicks and states.

#include "controls/command/kv_command.h"
#include "platform/component/container.h"
#include "platform/keys/keyholdrows.h"

#include <QApplication>

namespace vlt::test {

class HeldCommand : public HeldControl
{
public:
    HeldCommand() : m_container(&m_form)
    {
        m_form.resize(240, 80);
        auto *other = new QWidget(&m_form);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(140, 10, 80, 30);
        button = new kv_Command(&m_form);
        QString error;
        ControlSite *site = m_container.Place(QStringLiteral("btn"), button, &error);
        QVERIFY2(site, qPrintable(error));
        site->Move(10, 10, 120, 30);
        QObject::connect(button, &kv_Command::Click, &m_form, [this] { Clicked(); });
        QObject::connect(button, &kv_Command::KeyDown, &m_form,
                         [this](short &code, short &) { log << QStringLiteral("KeyDown%1").arg(code); });
        QObject::connect(button, &kv_Command::KeyUp, &m_form,
                         [this](short &code, short &) { log << QStringLiteral("KeyUp%1").arg(code); });
        control = button;
        down = [this] { return button->State() == kv_Command::Down; };
        away = [other] { other->setFocus(Qt::TabFocusReason); };
        disable = [this] { button->SetEnabled(false); };
        m_form.show();
        QApplication::setActiveWindow(&m_form);
        button->setFocus(Qt::TabFocusReason);
    }
    QWidget &Form() { return m_form; }
    kv_Command *button = nullptr;

private:
    QWidget m_form;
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
