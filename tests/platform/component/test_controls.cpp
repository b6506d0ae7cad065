// Controls by ProgID: a test control library is registered in a copied
// program folder, created by its ProgID, loaded from design data, written
// back, raises an event whose by-reference argument the host changes, and is
// unregistered; missing and broken libraries are errors, never crashes; the
// library reads the program's texts and reports through the program's seams.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>

#include "platform/base/filefixture.h"
#include "platform/base/seamfixture.h"
#include "platform/component/container.h"
#include "platform/component/controlloader.h"
#include "platform/component/registry.h"

using vlt::ControlContainer;
using vlt::ControlSite;
using vlt::DesignData;

namespace {

// The ProgID the test library registers; the registry and design data below refer to it.
const QString kProgId = QStringLiteral("vltTest.TestControl");

// Runs the registration tool and returns its exit code, or -1 if it did not finish or crashed.
// Stderr is captured only when errorText is given.
int runRegsvr(const QStringList &args, QString *errorText = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(VLT_REGSVR), args);
    // A timeout of -1 waits for as long as the tool takes.
    if (!p.waitForFinished(-1))
        return -1;
    if (errorText)
        *errorText = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Reads the folder's registry file as a JSON object; a missing or unparsable file gives an empty
// object, so callers can compare sizes without checks.
QJsonObject registry(const QString &folder)
{
    QFile f(vlt::ControlRegistryFile(folder));
    return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
}

// Replaces the registry file's content byte for byte, so tests can plant registries that are
// broken or hand-made.
void writeRegistry(const QString &folder, const QByteArray &content)
{
    QFile f(vlt::ControlRegistryFile(folder));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Gives back the DesignData by value, so a parse failure cannot be reported through QVERIFY;
// qFatal ends the whole run instead.
DesignData designOf(const QByteArray &json)
{
    DesignData d;
    QString error;
    if (!d.FromJson(json, &error))
        qFatal("%s", qPrintable(error));
    return d;
}

// "Flag" is left out on purpose so its bag default shows through; "Visible": false in the extender
// starts the control hidden.
const QByteArray kDesign = R"({"controls": [{
    "name": "btn_Browse", "progid": "vltTest.TestControl",
    "extender": {"Left": 10, "Top": 20, "Width": 80, "Height": 24, "Tag": "Browse", "Visible": false},
    "properties": {
        "Caption": "&Browse",
        "BackColor": {"color": "0x0090B7C9"},
        "Font": {"font": {"name": "Marlett", "size": 9.75, "weight": 700, "charset": 2}},
        "Picture": {"picture": "Pictures/browse.png"},
        "Count": 3}}]})";

} // namespace

// The host form's handler of the control's KeyPress: turns "a" into "b" and takes "x" back.
class Host : public QObject
{
    Q_OBJECT
public:
    // Records each key code as the handler received it, before any change.
    QList<short> seen;
public slots:
    // The argument is a reference the control reads back after emitting. This only works over a
    // direct connection, as a queued one would copy it.
    void onKeyPress(short &keyAscii)
    {
        seen << keyAscii;
        // Trace for "axc": 'a' becomes 'b', 'x' becomes 0 and is dropped, 'c' passes, so the
        // caption ends up "bc".
        if (keyAscii == 'a')
            keyAscii = 'b';
        else if (keyAscii == 'x')
            keyAscii = 0;
    }
};

// The slots run in declaration order and share m_folder. Registration comes first, the tests in
// between depend on it, and unregistration comes last.
class TestControls : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // A copy of the program tree inside m_dir, so registering never touches the build's own
    // folder.
    QString m_folder;
    // The absolute path of the test library within m_folder.
    QString m_library;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_folder = m_dir.filePath(QStringLiteral("Vorlanta"));
        QVERIFY(fixture::CopyTree(QStringLiteral(VLT_TEST_PROGRAM), m_folder));
        m_library = QDir(m_folder).filePath(QStringLiteral(VLT_TEST_LIBRARY));
        QVERIFY(QFile::exists(m_library));
        // Pictures is the folder the design data's picture path points into.
        QVERIFY(QDir(m_folder).mkpath(QStringLiteral("Pictures")));
    }

    void registersThroughTheTool()
    {
        QString stderrText;
        QCOMPARE(runRegsvr({QStringLiteral("--folder"), m_folder, m_library}, &stderrText), 0);
        // The registry maps the ProgID to the library's path relative to the program folder, not
        // to the absolute path given.
        QCOMPARE(registry(m_folder).value(kProgId).toString(), QStringLiteral(VLT_TEST_LIBRARY));
        // Without --folder the folder above the library's is the program folder.
        QCOMPARE(runRegsvr({m_library}), 0);
        // Registering the same library again replaces its entry, so there is still one.
        QCOMPARE(registry(m_folder).size(), 1);
    }

    void createsByProgIdFromTheCopiedFolder()
    {
        QWidget form;
        QString error;
        // ProgIDs are matched without regard to letter case.
        QWidget *w = vlt::CreateControlByProgID(QStringLiteral("VLTTEST.testcontrol"), &form, m_folder, &error);
        QVERIFY2(w, qPrintable(error));
        QCOMPARE(w->parentWidget(), &form);
        QVERIFY(vlt::AsControl(w));
        // "TestControl" is the control's own initial caption, since no design data was applied.
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("TestControl"));
    }

    void loadsFromDesignDataAndWritesBack()
    {
        QWidget form;
        // The form font is set, but the design data's Font wins over this ambient font.
        form.setFont(QFont(QStringLiteral("Tahoma"), 11));
        ControlContainer host(&form, designOf(kDesign));
        host.SetFolder(m_folder);
        QString error;
        // Finds btn_Browse in the design data, creates the control by ProgID, and loads its
        // properties and extender from there.
        ControlSite *site = host.PlaceByProgID(QStringLiteral("btn_Browse"), kProgId, &error);
        QVERIFY2(site, qPrintable(error));
        QWidget *w = site->Control();

        // The dispatch interface, late bound as a host without the control's header sees it.
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("&Browse"));
        QCOMPARE(w->property("BackColor").toUInt(), 0x0090B7C9u);
        QCOMPARE(w->property("FontName").toString(), QStringLiteral("Marlett"));
        QCOMPARE(w->property("Count").toInt(), 3);
        // The relative picture path comes back resolved against the program folder.
        QCOMPARE(w->property("PictureFile").toString(), QDir(m_folder).filePath(QStringLiteral("Pictures/browse.png")));
        // A key the design data lacks takes the bag default.
        QCOMPARE(w->property("Flag").toBool(), true);
        // The extender settings.
        QCOMPARE(w->geometry(), QRect(10, 20, 80, 24));
        QCOMPARE(site->Tag(), QStringLiteral("Browse"));
        QVERIFY(!site->Visible());
        // Loading from design data does not count as a change.
        QVERIFY(!site->IsDirty());

        // Written back unchanged: every value the design data gave, nothing more.
        QVERIFY(host.SaveControl(QStringLiteral("btn_Browse"), &error));
        QCOMPARE(host.Design().Control(QStringLiteral("btn_Browse"))->Properties,
                 designOf(kDesign).Control(QStringLiteral("btn_Browse"))->Properties);
        QCOMPARE(host.Design().Control(QStringLiteral("btn_Browse"))->Extender,
                 designOf(kDesign).Control(QStringLiteral("btn_Browse"))->Extender);

        // A change reaches the host and the next save.
        QSignalSpy changed(&host, &ControlContainer::PropertyChanged);
        QVERIFY(w->setProperty("Caption", QStringLiteral("Open")));
        QVERIFY(w->setProperty("Flag", false));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0), (QVariantList{QStringLiteral("btn_Browse"), QStringLiteral("Caption")}));
        QVERIFY(site->IsDirty());
        QVERIFY(host.SaveControl(QStringLiteral("btn_Browse"), &error));
        // Saving clears the dirty flag.
        QVERIFY(!site->IsDirty());
        const vlt::PropertyBag &saved = host.Design().Control(QStringLiteral("btn_Browse"))->Properties;
        QCOMPARE(saved.ReadProperty(QStringLiteral("Caption")).rawText(), QStringLiteral("Open"));
        // Flag is now stored because false differs from the default true, and it keeps its Boolean
        // type.
        QCOMPARE(saved.ReadProperty(QStringLiteral("Flag")).type(), vlt::Variant::Type::Boolean);

        // Saved design data places the same control again.
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("frm_Test.json"));
        // Saving to a file and placing the control again from the reread data shows that
        // properties and geometry survive the file.
        QVERIFY(host.Design().Save(file, &error));
        DesignData reread;
        QVERIFY(reread.Load(file, &error));
        QWidget form2;
        ControlContainer host2(&form2, reread);
        host2.SetFolder(m_folder);
        ControlSite *again = host2.PlaceByProgID(QStringLiteral("btn_Browse"), kProgId, &error);
        QVERIFY2(again, qPrintable(error));
        QCOMPARE(again->Control()->property("Caption").toString(), QStringLiteral("Open"));
        QCOMPARE(again->Control()->property("Flag").toBool(), false);
        QCOMPARE(again->Control()->geometry(), QRect(10, 20, 80, 24));
    }

    void newControlAndAmbientProperties()
    {
        QWidget form;
        form.setFont(QFont(QStringLiteral("Tahoma"), 11));
        ControlContainer host(&form);
        host.SetFolder(m_folder);
        QString error;
        // btn_New is not in the (empty) design data, so the control is initialised as new rather
        // than loaded.
        ControlSite *site = host.PlaceByProgID(QStringLiteral("btn_New"), kProgId, &error);
        QVERIFY2(site, qPrintable(error));
        QWidget *w = site->Control();
        // Placed new: InitProperties, whose count differs from the bag default.
        QCOMPARE(w->property("Count").toInt(), 1);
        // A new control takes its font from the form's font through the ambient properties.
        QCOMPARE(w->property("FontName").toString(), QStringLiteral("Tahoma"));
        QCOMPARE(w->property("FontSize").toDouble(), 11.0);
        // After the save, Count is the only key stored, since every other property still equals
        // its bag default.
        QVERIFY(host.SaveControl(QStringLiteral("btn_New"), &error));
        const vlt::PropertyBag &saved = host.Design().Control(QStringLiteral("btn_New"))->Properties;
        QCOMPARE(saved.Keys(), QStringList{QStringLiteral("Count")});
        // Placed visible, though the form is not shown yet.
        QVERIFY(!host.Design().Control(QStringLiteral("btn_New"))->Extender.Contains(QStringLiteral("Visible")));
        form.show();
        QVERIFY(w->isVisible());
        // A control placed on a form already shown shows as well.
        ControlSite *late = host.PlaceByProgID(QStringLiteral("btn_Late"), kProgId, &error);
        QVERIFY2(late, qPrintable(error));
        QVERIFY(late->Control()->isVisible());

        vlt::AmbientProperties ambient = host.Ambient();
        ambient.BackColor = 0x00A2CADD;
        // Changing an ambient property notifies each placed control; the test control records the
        // name of the last change.
        host.SetAmbient(ambient);
        QCOMPARE(w->property("LastAmbientChange").toString(), QStringLiteral("BackColor"));
        QCOMPARE(site->Ambient().BackColor, 0x00A2CADDu);
    }

    void extenderBothWays()
    {
        QWidget form;
        ControlContainer host(&form);
        host.SetFolder(m_folder);
        QString error;
        ControlSite *site = host.PlaceByProgID(QStringLiteral("btn_Ext"), kProgId, &error);
        QVERIFY2(site, qPrintable(error));
        QWidget *w = site->Control();
        // error only serves here as the holder for the returned extender name, which is the name
        // under which the control was placed.
        QVERIFY(QMetaObject::invokeMethod(w, "ExtenderName", Q_RETURN_ARG(QString, error)));
        QCOMPARE(error, QStringLiteral("btn_Ext"));
        // The control sets the container's tool tip through its extender.
        QVERIFY(w->setProperty("ToolTipText", QStringLiteral("Browse for a file")));
        QCOMPARE(w->toolTip(), QStringLiteral("Browse for a file"));
        QCOMPARE(site->property("ToolTipText").toString(), QStringLiteral("Browse for a file"));
        // The host moves and hides it through the same object.
        QVERIFY(QMetaObject::invokeMethod(site, "Move", Q_ARG(int, 5), Q_ARG(int, 6), Q_ARG(int, 21), Q_ARG(int, 18)));
        QCOMPARE(w->geometry(), QRect(5, 6, 21, 18));
        site->SetLeft(7);
        QCOMPARE(w->geometry(), QRect(7, 6, 21, 18));
        // The site's Parent property is the form the container was given.
        QCOMPARE(site->property("Parent").value<QObject *>(), &form);
        QVERIFY(site->Visible());
        site->SetVisible(false);
        QVERIFY(w->isHidden());
    }

    void eventArgumentChangedByTheHost()
    {
        QWidget form;
        ControlContainer host(&form);
        host.SetFolder(m_folder);
        QString error;
        ControlSite *site = host.PlaceByProgID(QStringLiteral("btn_Keys"), kProgId, &error);
        QVERIFY2(site, qPrintable(error));
        QWidget *w = site->Control();
        Host handler;
        // A direct connection is required so the handler changes the control's own short before it
        // is used.
        QVERIFY(QObject::connect(w, SIGNAL(KeyPress(short &)), &handler, SLOT(onKeyPress(short &)),
                                 Qt::DirectConnection));
        // Clears the caption, so the keys typed are all that it holds.
        w->setProperty("Caption", QString());
        QTest::keyClicks(w, QStringLiteral("axc"));
        QCOMPARE(handler.seen, (QList<short>{'a', 'x', 'c'}));
        QCOMPARE(w->property("Caption").toString(), QStringLiteral("bc"));
    }

    // The library links its own copy of the lowest layer; what the program
    // installed there after the library was loaded reaches it all the same.
    void hostTextsAndReports_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::newRow("title") << 30 << QString() << "Vorlanta-Fehler";
        QTest::newRow("marker filled") << 1262 << "50" << "voll 50/@2";
        QTest::newRow("missing number") << 4 << "x" << "";
    }
    void hostTextsAndReports()
    {
        QFETCH(int, number);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        // Installs numbered texts for the duration of the test; the control library reads them
        // through the program's seams, not its own copy.
        const fixture::Texts texts({{30, QStringLiteral("Vorlanta-Fehler")}, {1262, QStringLiteral("voll @1/@2")}});
        // Makes the wording of error messages visible in the report below.
        vlt::InstallErrorWording([](const QString &message) { return QStringLiteral("Worded: ") + message; });
        QWidget form;
        ControlContainer host(&form);
        host.SetFolder(m_folder);
        QString error;
        ControlSite *site = host.PlaceByProgID(QStringLiteral("btn_Texts"), kProgId, &error);
        QVERIFY2(site, qPrintable(error));
        QString shown;
        QVERIFY(QMetaObject::invokeMethod(site->Control(), "Translated", Q_RETURN_ARG(QString, shown),
                                          Q_ARG(int, number), Q_ARG(QString, argument)));
        QCOMPARE(shown, text);

        fixture::Reports reports;
        QVERIFY(QMetaObject::invokeMethod(site->Control(), "Fail", Q_ARG(QString, QStringLiteral("Datei fehlt"))));
        // The wording hook is removed before the checks, so a failing check does not leave it in
        // place for later tests.
        vlt::InstallErrorWording(nullptr);
        QCOMPARE(reports.entries.size(), 1);
        QVERIFY(reports.entries[0].isError);
        // A report's title comes from text 30, and the message goes through the installed wording.
        QCOMPARE(reports.entries[0].title, QStringLiteral("Vorlanta-Fehler"));
        QCOMPARE(reports.entries[0].message, QStringLiteral("Worded: Datei fehlt"));
    }

    void creationErrors_data()
    {
        QTest::addColumn<QByteArray>("registryJson");   // empty: no registry file
        QTest::addColumn<QString>("progId");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no registry") << QByteArray() << kProgId << "is missing";
        // Each row sets up its own copied folder with the given registry content and expects both
        // creation paths to fail with the same reason.
        QTest::newRow("broken registry") << QByteArray("{\"vltTest.TestControl\": ") << kProgId << "is broken";
        QTest::newRow("not registered") << QByteArray("{}") << kProgId << "is not registered";
        QTest::newRow("library missing") << QByteArray(R"({"vltTest.TestControl": "Controls/gone.so"})") << kProgId
                                         << "is missing";
        QTest::newRow("broken library") << QByteArray(R"({"vltTest.TestControl": "Controls/broken.so"})") << kProgId
                                        << "cannot be loaded";
        // Registry entries must stay inside the program folder, even when the path climbs back
        // into it.
        QTest::newRow("entry leaving the folder")
            << QByteArray(R"({"vltTest.TestControl": "../Vorlanta/Controls/vlt_testcontrol.so"})") << kProgId
            << "does not name a library";
        QTest::newRow("absolute entry") << QByteArray(R"({"vltTest.TestControl": "/lib/x.so"})") << kProgId
                                        << "does not name a library";
        // The library exists and loads, but it does not make the ProgID it was entered under.
        QTest::newRow("library without that control")
            << QByteArray("{\"vltTest.Other\": \"" VLT_TEST_LIBRARY "\"}") << "vltTest.Other" << "does not make";
    }
    void creationErrors()
    {
        QFETCH(QByteArray, registryJson);
        QFETCH(QString, progId);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Vorlanta"));
        QVERIFY(fixture::CopyTree(QStringLiteral(VLT_TEST_PROGRAM), folder));
        // Every copy gets a file named like a library that cannot be loaded; the "broken library"
        // row points its registry at it.
        QFile broken(QDir(folder).filePath(QStringLiteral("Controls/broken.so")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\x7f" "ELF but not really a library");
        broken.close();
        if (!registryJson.isEmpty())
            writeRegistry(folder, registryJson);

        QWidget form;
        QString error;
        // Direct creation and placing through a container must fail with the same reason.
        QVERIFY(!vlt::CreateControlByProgID(progId, &form, folder, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        ControlContainer host(&form);
        host.SetFolder(folder);
        error.clear();
        QVERIFY(!host.PlaceByProgID(QStringLiteral("btn_X"), progId, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A failed placement leaves no name in the container and no child widget on the form.
        QVERIFY(host.Names().isEmpty());
        QVERIFY(form.children().isEmpty());
    }

    void registrationErrors()
    {
        QString error;
        // A library outside the program folder cannot be entered with a relative path.
        QTemporaryDir other;
        // The library lies outside other.path(), so no relative registry entry can point at it; no
        // registry file may be created either.
        QVERIFY(!vlt::RegisterLibrary(other.path(), m_library, false, &error));
        QVERIFY2(error.contains(QStringLiteral("outside")), qPrintable(error));
        QVERIFY(!QFile::exists(vlt::ControlRegistryFile(other.path())));
        // A broken library cannot register; the tool says so with its exit code.
        const QString broken = QDir(m_folder).filePath(QStringLiteral("Controls/notalib.so"));
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage");
        f.close();
        QString stderrText;
        // Exit code 2 means the library could not be loaded, 1 means bad arguments, as the call
        // with none shows below.
        QCOMPARE(runRegsvr({QStringLiteral("--folder"), m_folder, broken}, &stderrText), 2);
        QVERIFY2(stderrText.contains(QStringLiteral("cannot be loaded")), qPrintable(stderrText));
        QCOMPARE(runRegsvr({}), 1);
        // A broken registry is reported and left as it was.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Vorlanta"));
        QVERIFY(fixture::CopyTree(QStringLiteral(VLT_TEST_PROGRAM), folder));
        writeRegistry(folder, "not json");
        // Registering into a folder whose registry cannot be parsed fails and leaves the file
        // exactly as it was, rather than replacing it.
        QVERIFY(!vlt::RegisterControls(folder, {kProgId}, QDir(folder).filePath(QStringLiteral(VLT_TEST_LIBRARY)), &error));
        QFile reg(vlt::ControlRegistryFile(folder));
        QVERIFY(reg.open(QIODevice::ReadOnly));
        QCOMPARE(reg.readAll(), QByteArray("not json"));
        // A ProgID that fails IsProgID is refused before anything is written.
        QVERIFY(!vlt::RegisterControls(folder, {QStringLiteral("no progid")}, QDir(folder).filePath(QStringLiteral(VLT_TEST_LIBRARY)), &error));
    }

    void parallelRegistrationsLoseNothing()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("Vorlanta"));
        QVERIFY(fixture::CopyTree(QStringLiteral(VLT_TEST_PROGRAM), folder));
        const QString lib = QDir(folder).filePath(QStringLiteral(VLT_TEST_LIBRARY));
        constexpr int perThread = 15;
        std::atomic<int> failures{0};
        // Two threads each register 15 distinct ProgIDs into the same registry file. Entries lost
        // to overlapping read-modify-write would show up as a count below 30.
        auto work = [&](char prefix) {
            for (int i = 0; i < perThread; ++i) {
                if (!vlt::RegisterControls(folder, {QStringLiteral("%1.Control%2").arg(QChar(prefix)).arg(i)}, lib, nullptr))
                    ++failures;
            }
        };
        std::thread a(work, 'A');
        std::thread b(work, 'B');
        a.join();
        b.join();
        QCOMPARE(failures.load(), 0);
        QCOMPARE(registry(folder).size(), 2 * perThread);
    }

    void unregisterRemovesOnlyItsOwnEntries()
    {
        // While another library has taken the ProgID over, its entry stays.
        const QJsonObject own = registry(m_folder);
        // Another library now owns the ProgID; unregistering ours must leave that entry alone.
        writeRegistry(m_folder, R"({"vltTest.TestControl": "Controls/other.so"})");
        QCOMPARE(runRegsvr({QStringLiteral("-u"), QStringLiteral("--folder"), m_folder, m_library}), 0);
        QCOMPARE(registry(m_folder).value(kProgId).toString(), QStringLiteral("Controls/other.so"));

        writeRegistry(m_folder, QJsonDocument(own).toJson());
        // With the own entries back, unregistering removes the ProgID, and creation then reports
        // it as not registered.
        QCOMPARE(runRegsvr({QStringLiteral("-u"), QStringLiteral("--folder"), m_folder, m_library}), 0);
        QVERIFY(!registry(m_folder).contains(kProgId));
        QWidget form;
        QString error;
        QVERIFY(!vlt::CreateControlByProgID(kProgId, &form, m_folder, &error));
        QVERIFY2(error.contains(QStringLiteral("is not registered")), qPrintable(error));
    }
};

QTEST_MAIN(TestControls)
#include "test_controls.moc"
