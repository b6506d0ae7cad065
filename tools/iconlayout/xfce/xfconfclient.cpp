#include "tools/iconlayout/xfce/xfconfclient.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace layvault::xfce {

namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kPath = QStringLiteral("/org/xfce/Xfconf");
const QString kInterface = QStringLiteral("org.xfce.Xfconf");
// The daemon's answer for a property that isn't set.
const QString kPropertyNotFound = QStringLiteral("org.xfce.Xfconf.Error.PropertyNotFound");
constexpr int kTimeoutMs = 5000;

} // namespace

XfconfClient::XfconfClient(const QDBusConnection &bus) : m_bus(bus) {}

bool XfconfClient::call(const QString &method, const QVariantList &arguments, QVariant *result)
{
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no session bus");
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // A property that isn't set is no failure.
        m_error = reply.errorName() == kPropertyNotFound ? QString()
                                                         : reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        return false;
    }
    m_error.clear();
    if (result)
        *result = reply.arguments().value(0);
    return true;
}

bool XfconfClient::reachable()
{
    return call(QStringLiteral("ListChannels"), {}, nullptr);
}

std::optional<QVariant> XfconfClient::property(const QString &channel, const QString &name)
{
    QVariant value;
    if (!call(QStringLiteral("GetProperty"), {channel, name}, &value))
        return std::nullopt;
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool XfconfClient::setProperty(const QString &channel, const QString &name, const QVariant &value)
{
    return call(QStringLiteral("SetProperty"), {channel, name, QVariant::fromValue(QDBusVariant(value))}, nullptr);
}

bool XfconfClient::resetProperty(const QString &channel, const QString &name)
{
    return call(QStringLiteral("ResetProperty"), {channel, name, false}, nullptr);
}

} // namespace layvault::xfce
