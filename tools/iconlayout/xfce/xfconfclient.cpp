/*
 * Sends blocking calls to xfconfd's fixed service, path and interface, and keeps the outcome in
 * m_error: cleared on success, set on failure. reachable uses ListChannels only as a probe and
 * discards its result.
 */
#include "tools/iconlayout/xfce/xfconfclient.h"

#include "tools/iconlayout/xfce/xfcereason.h"

#include <QDBusMessage>

namespace layvault::xfce {

namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kPath = QStringLiteral("/org/xfce/Xfconf");
const QString kInterface = QStringLiteral("org.xfce.Xfconf");
constexpr int kTimeoutMs = 5000;

} // namespace

XfconfClient::XfconfClient(const QDBusConnection &bus) : m_bus(bus) {}

bool XfconfClient::call(const QString &method, const QVariantList &arguments, QVariant *result)
{
    if (!m_bus.isConnected()) {
        m_error = PickReason(QStringLiteral("kein Session-Bus"), QStringLiteral("no session bus"));
        return false;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    message.setArguments(arguments);
    // Blocks up to 5 s; a timeout or an unknown service comes back as an error message.
    const QDBusMessage reply = m_bus.call(message, QDBus::Block, kTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_error = reply.errorName() + QLatin1Char(' ') + reply.errorMessage();
        return false;
    }
    m_error.clear();
    // Only the first reply argument is kept; value(0) gives an invalid QVariant when there is
    // none.
    if (result)
        *result = reply.arguments().value(0);
    return true;
}

bool XfconfClient::reachable()
{
    return call(QStringLiteral("ListChannels"), {}, nullptr);
}

} // namespace layvault::xfce
