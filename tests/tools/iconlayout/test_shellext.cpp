// The shell-extension registration: complete, refused, rolled back, and the
// test of a registration that lost a piece.
#include "layvaultfixture.h"

#include "tools/iconlayout/shellext.h"

using namespace layvault;
using namespace layvault_test;

// Each test works in one temporary directory, with bin/ holding the program and the extension file
// and etc/ holding the system store. init() empties both folders and names that store in the
// environment before any registration call.
class TestShellExt : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    QString program() const { return m_dir.filePath(QStringLiteral("bin/Layvault")); }
    QString extension() const { return m_dir.filePath(QStringLiteral("bin/LayvaultShellEx.so")); }
    QString systemStore() const { return m_dir.filePath(QStringLiteral("etc/KWendrin/LayvaultShellEx.ini")); }

    // A failing QVERIFY here records the failure but returns only from touch, so the calling test
    // carries on.
    static void touch(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // Flattens the system store into "key\\path=valueName=text" lines, one per value, walking
    // subkeys depth first. A key without values adds no line, so tests check subkeys({})
    // separately to catch leftover empty keys.
    QStringList systemKeys() const
    {
        // A new instance on each call, so it reads what has been synced to the file at that
        // moment.
        RegStore store(systemStore());
        QStringList all;
        // std::function, because the lambda has to call itself.
        std::function<void(const RegKey &)> walk = [&](const RegKey &key) {
            for (const QString &value : store.valueNames(key)) {
                RegValue v;
                store.readValue(key, value, v);
                all << key.join(QLatin1Char('\\')) + QLatin1Char('=') + value + QLatin1Char('=') + v.text();
            }
            for (const QString &sub : store.subkeys(key))
                walk(key + RegKey{sub});
        };
        walk({});
        return all;
    }

private slots:
    void init()
    {
        FreshStart();
        QDir(m_dir.filePath(QStringLiteral("etc"))).removeRecursively();
        QDir(m_dir.filePath(QStringLiteral("bin"))).removeRecursively();
        // This must be set before any registration call so that the system keys go into the
        // temporary store.
        qputenv("LAYVAULT_SYSTEM_STORE", QFile::encodeName(systemStore()));
        touch(program());
        // The registration records this path; registersCompletely reads it back from the
        // ExeLocation value.
        SetExecutablePath(program());
    }

    void registersCompletely()
    {
        touch(extension());
        QVERIFY(RegisterShellExtension());
        QVERIFY(!ShellExtDllMissing());
        QCOMPARE(IsShellExtensionRegistered(), 1);
        const QString id = ShellExtClassId();
        // An empty value name gives the "==" form, so for example "CLSID\\<id>==Layvault" is the
        // unnamed value of the class key.
        QStringList expected = {
            QStringLiteral("CLSID\\%1==Layvault").arg(id),
            QStringLiteral("CLSID\\%1\\InProcServer32==%2").arg(id, extension()),
            QStringLiteral("CLSID\\%1\\InProcServer32=ThreadingModel=Apartment").arg(id),
            QStringLiteral("Directory\\Background\\shellex\\ContextMenuHandlers\\Layvault==%1").arg(id),
            QStringLiteral("Shell Extensions\\Approved=%1=Layvault").arg(id),
        };
        QStringList actual = systemKeys();
        actual.sort();
        expected.sort();
        // Both lists are sorted and compared whole, so an extra value fails just as a missing one
        // does.
        QCOMPARE(actual, expected);
        RegValue exe;
        // ExeLocation goes to the user's own store (the default RegStore), not to the system
        // store.
        QVERIFY(RegStore().readValue({}, QStringLiteral("ExeLocation"), exe));
        QCOMPARE(exe.text(), program());

        QVERIFY(UnregisterShellExtension());
        QCOMPARE(IsShellExtensionRegistered(), 0);
        QVERIFY(systemKeys().isEmpty());
        // Unregistering must also remove the keys that are left empty, not just the values.
        QCOMPARE(RegStore(systemStore()).subkeys({}), QStringList());
        // Nothing left to remove is a failure.
        QVERIFY(!UnregisterShellExtension());
    }

    void missingFileRollsBack()
    {
        // No extension file was created, so registration fails and reports the missing file.
        QVERIFY(!RegisterShellExtension());
        QVERIFY(ShellExtDllMissing());
        QVERIFY(systemKeys().isEmpty());
        // No empty key is left behind either.
        QCOMPARE(RegStore(systemStore()).subkeys({}), QStringList());
        QCOMPARE(IsShellExtensionRegistered(), 0);
    }

    void refusedStoreRollsBack()
    {
        // A store no one may write, as /etc is to a user.
        touch(extension());
        // A regular file stands where the store's folder has to be created, so writing fails even
        // though the extension file exists.
        touch(m_dir.filePath(QStringLiteral("etc/KWendrin")));  // a file where the folder must be
        QVERIFY(!RegisterShellExtension());
        // The missing-file flag stays false, which tells this failure apart from
        // missingFileRollsBack.
        QVERIFY(!ShellExtDllMissing());
        QCOMPARE(IsShellExtensionRegistered(), 0);
        // The rollback also covers the user store: no ExeLocation is left behind.
        QVERIFY(!RegStore().hasValue({}, QStringLiteral("ExeLocation")));
    }

    // Each row registers fully, then damages exactly one piece through the store or the file
    // system.
    void brokenRegistration_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("file deleted") << QStringLiteral("file");
        QTest::newRow("threading model in lower case") << QStringLiteral("model");
        QTest::newRow("handler names another class") << QStringLiteral("handler");
        QTest::newRow("not approved") << QStringLiteral("approved");
    }
    void brokenRegistration()
    {
        QFETCH(QString, damage);
        touch(extension());
        QVERIFY(RegisterShellExtension());
        const RegKey server{QStringLiteral("CLSID"), ShellExtClassId(), QStringLiteral("InProcServer32")};
        {
            RegStore store(systemStore());
            if (damage == QLatin1String("file"))
                QFile::remove(extension());
            else if (damage == QLatin1String("model"))
                store.setString(server, QStringLiteral("ThreadingModel"), QStringLiteral("apartment"));
            else if (damage == QLatin1String("handler"))
                store.setString({QStringLiteral("Directory"), QStringLiteral("Background"), QStringLiteral("shellex"),
                                 QStringLiteral("ContextMenuHandlers"), QStringLiteral("Layvault")},
                                QString(), ShellExtClassId().toLower());
            else
                store.deleteValue({QStringLiteral("Shell Extensions"), QStringLiteral("Approved")}, ShellExtClassId());
            // Synced before the scope ends, so the check below reads the damaged file.
            QVERIFY(store.sync());
        }
        // Every kind of damage makes the check report 0.
        QCOMPARE(IsShellExtensionRegistered(), 0);
        if (damage == QLatin1String("approved")) {
            // Turning off what is partly there removes the rest and says it failed.
            QVERIFY(!UnregisterShellExtension());
            QVERIFY(systemKeys().isEmpty());
        } else if (damage != QLatin1String("file")) {
            // Registering again over a partial registration completes it.
            QVERIFY(RegisterShellExtension());
            QCOMPARE(IsShellExtensionRegistered(), 1);
        }
    }
};

int main(int argc, char **argv)
{
    return RunLayvaultTest<TestShellExt>(argc, argv);
}

#include "test_shellext.moc"
