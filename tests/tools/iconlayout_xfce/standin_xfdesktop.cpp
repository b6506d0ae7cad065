// Stands in for the Xfce desktop and its settings daemon on a private session
// bus and X display, for the tests of the desktop's restart:
//   standin_xfdesktop xfconf          answers the settings daemon's ListChannels
//   standin_xfdesktop desktop <plan>  one start of the desktop
// Every desktop start appends its pid to "<plan>.starts" and behaves as line
// n of the plan says, n being the number of starts before it (the last line
// when the plan is shorter):
//   desktop   owns org.xfce.xfdesktop, shows a desktop window, and quits on
//             the "quit" action as the real one does
//   exits     ends at once with exit code 1
//   nameless  runs without taking the bus name or showing a window
//   dies <ms>   as desktop, then ends with exit code 1 after ms milliseconds
//   drops <ms>  as desktop, then gives up the bus name after ms milliseconds
//               (and runs on)
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

class Actions : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gtk.Actions")
public slots:
    Q_SCRIPTABLE void Activate(const QString &action, const QVariantList &, const QVariantMap &)
    {
        if (action == QLatin1String("quit"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }
};

class Xfconf : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public slots:
    Q_SCRIPTABLE QStringList ListChannels() { return {QStringLiteral("xfce4-desktop")}; }
};

xcb_atom_t Atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A mapped window of the desktop type that names this process; kept for the
// process's life.
bool ShowDesktopWindow()
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return false;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &type);
    const uint32_t pid = uint32_t(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, window);
    return xcb_flush(c) > 0;
}

// This start's line of the plan, after recording the start.
QString Behaviour(const QString &plan)
{
    QFile starts(plan + QStringLiteral(".starts"));
    int before = 0;
    if (starts.open(QIODevice::ReadOnly))
        before = int(starts.readAll().count('\n'));
    starts.close();
    if (!starts.open(QIODevice::Append))
        return QString();
    starts.write(QByteArray::number(qint64(::getpid())) + '\n');
    starts.close();
    QFile file(plan);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
    return QString::fromUtf8(lines.value(qMin(before, int(lines.size()) - 1)).trimmed());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (args.size() == 2 && args[1] == QLatin1String("xfconf")) {
        Xfconf xfconf;
        if (!bus.registerObject(QStringLiteral("/org/xfce/Xfconf"), &xfconf, QDBusConnection::ExportScriptableSlots)
            || !bus.registerService(QStringLiteral("org.xfce.Xfconf")))
            return 3;
        return app.exec();
    }
    if (args.size() != 3 || args[1] != QLatin1String("desktop"))
        return 3;

    const QStringList behaviour = Behaviour(args[2]).split(u' ');
    const QString &kind = behaviour[0];
    if (kind == QLatin1String("exits"))
        return 1;
    if (kind == QLatin1String("nameless"))
        return app.exec();
    const bool later = kind == QLatin1String("dies") || kind == QLatin1String("drops");
    bool timed = false;
    const int afterMs = behaviour.value(1).toInt(&timed);
    if (kind != QLatin1String("desktop") && !(later && timed))
        return 3;
    Actions actions;
    const QString name = QStringLiteral("org.xfce.xfdesktop");
    if (!ShowDesktopWindow()
        || !bus.registerObject(QStringLiteral("/org/xfce/xfdesktop"), &actions, QDBusConnection::ExportScriptableSlots)
        || !bus.registerService(name))
        return 3;
    if (kind == QLatin1String("dies"))
        QTimer::singleShot(afterMs, qApp, [] { QCoreApplication::exit(1); });
    else if (kind == QLatin1String("drops"))
        QTimer::singleShot(afterMs, qApp, [&bus, &name] { bus.unregisterService(name); });
    return app.exec();
}

#include "standin_xfdesktop.moc"
