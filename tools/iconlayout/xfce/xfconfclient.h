#pragma once
// A small client of the Xfce settings daemon (xfconfd) on the session bus.

#include <QDBusConnection>
#include <QString>
#include <QVariant>

#include <optional>

namespace layvault::xfce {

class XfconfClient {
public:
    explicit XfconfClient(const QDBusConnection &bus = QDBusConnection::sessionBus());

    // Whether a daemon answers (it is started on demand by the bus).
    bool reachable();
    // The property's value; no value when it is not set. error() tells
    // whether it was missing ("") or the call failed.
    std::optional<QVariant> property(const QString &channel, const QString &name);
    // Sets the property to value (its D-Bus type is taken from the variant).
    bool setProperty(const QString &channel, const QString &name, const QVariant &value);
    // Removes the property, so the program falls back to its default.
    bool resetProperty(const QString &channel, const QString &name);

    // The last failed call's D-Bus error text; empty after a success and for
    // a property that merely isn't set.
    QString error() const { return m_error; }

private:
    bool call(const QString &method, const QVariantList &arguments, QVariant *result);

    QDBusConnection m_bus;
    QString m_error;
};

} // namespace layvault::xfce
