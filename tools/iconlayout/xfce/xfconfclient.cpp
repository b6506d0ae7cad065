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

bool XfconfClient::reachable()
{
    if (!m_bus.isConnected()) {
        m_error = QStringLiteral("no session bus");
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("ListChannels"));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
        return false;
    }
    m_error.clear();
    return true;
}

std::optional<QVariant> XfconfClient::property(const QString &channel, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("GetProperty"));
    call << channel << name;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        m_error = reply.errorName() == kPropertyNotFound ? QString()
                                                         : (reply.errorName() + QLatin1Char(' ') + reply.errorMessage());
        return std::nullopt;
    }
    m_error.clear();
    QVariant value = reply.arguments().first();
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

bool XfconfClient::setProperty(const QString &channel, const QString &name, const QVariant &value)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("SetProperty"));
    call << channel << name << QVariant::fromValue(QDBusVariant(value));
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        return false;
    }
    m_error.clear();
    return true;
}

bool XfconfClient::resetProperty(const QString &channel, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                       QStringLiteral("ResetProperty"));
    call << channel << name << false;
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        return false;
    }
    m_error.clear();
    return true;
}

} // namespace layvault::xfce
