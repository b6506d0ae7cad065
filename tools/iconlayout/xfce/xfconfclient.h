#pragma once
// A small client of the Xfce settings daemon (xfconfd) on the session bus.

#include <QDBusConnection>
#include <QString>
#include <QVariant>

namespace layvault::xfce {

class XfconfClient {
public:
    explicit XfconfClient(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Whether a daemon answers (it is started on demand by the bus).
    bool reachable();

    // The last failed call's D-Bus error text; empty after a success.
    QString error() const { return m_error; }

private:
    bool call(const QString &method, const QVariantList &arguments, QVariant *result);

    QDBusConnection m_bus;
    QString m_error;
};

} // namespace layvault::xfce
