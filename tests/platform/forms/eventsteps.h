#pragma once
// Steps of a scene that runs through the program's own modal loops (a picker
// shown modally, a message over it): each step runs from whatever event loop
// is running once the state it waits for has come, never after a time. The
// steps note what they see; the caller checks it after the outermost show
// has returned.
//
//   vlt::test::EventSteps steps({
//       {"the picker active", [] { ... }, [] { ... click ... }},
//       {"the message shown", [] { ... }, [] { ... close it ... }},
//   });
//   picker.ShowModal(owner);
//   QVERIFY2(steps.Done(), qPrintable(steps.Waiting()));

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <utility>

namespace vlt::test {

class EventSteps : public QObject
{
public:
    struct Step
    {
        const char *waitsFor;
        std::function<bool()> ready;
        std::function<void()> act;
    };

    explicit EventSteps(QList<Step> steps) : m_steps(std::move(steps))
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { Poll(); });
        m_poll.start(10);
    }

    bool Done() const { return m_next == m_steps.size(); }
    // The state the steps still wait for; empty when all have run.
    QString Waiting() const { return Done() ? QString() : QString::fromLatin1(m_steps[m_next].waitsFor); }

private:
    void Poll()
    {
        // A step that runs an event loop of its own is not entered again.
        if (m_acting || Done() || !m_steps[m_next].ready())
            return;
        m_acting = true;
        const std::function<void()> act = m_steps[m_next++].act;
        act();
        m_acting = false;
    }

    QList<Step> m_steps;
    qsizetype m_next = 0;
    bool m_acting = false;
    QTimer m_poll;
};

} // namespace vlt::test
