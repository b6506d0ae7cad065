// The small window services: hourglass guard, opacity, font mapping, input
// switch-off, deferred calls, plain tool tips and the picture store.

#include "platform/base/seamfixture.h"
#include "platform/base/progpath.h"
#include "platform/forms/busycursor.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/inputlock.h"
#include "platform/forms/opacity.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QTest>
#include <stdexcept>

using namespace vlt;
using namespace vlt::forms;

class ServicesTest : public QObject
{
    Q_OBJECT

private slots:
    // Nested BusyCursor guards share one wait cursor, which stays until the outer guard ends; a
    // guard destroyed by an exception removes it as well.
    void hourglassCannotBeLeftOn()
    {
        QVERIFY(!BusyCursor::Active());
        {
            BusyCursor outer;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            {
                BusyCursor inner;
            }
            QVERIFY(BusyCursor::Active());          // the inner guard leaves the outer one's
        }
        QVERIFY(!BusyCursor::Active());
        QVERIFY(!QApplication::overrideCursor());

        try {
            BusyCursor guard;
            throw std::runtime_error("failed while busy");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!QApplication::overrideCursor());   // an exception takes it away too
    }

    // ResetScreenPointer clears the hourglass while a guard still exists; that guard, deleted
    // after a fresh one was made, must not take the fresh guard's cursor away.
    void resetScreenPointerOutlivesGuards()
    {
        auto *guard = new BusyCursor;
        BusyCursor::ResetScreenPointer();           // a dialog loads: arrow again
        QVERIFY(!QApplication::overrideCursor());
        BusyCursor fresh;
        delete guard;                               // the old guard no longer counts
        QVERIFY(QApplication::overrideCursor());
        QVERIFY(BusyCursor::Active());
    }

    // A window opens centred on the screen's free area; one taller than it
    // keeps its title bar at the area's top.
    void centredFramePosition_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<QPoint>("at");
        // (1920 − 1026) / 2 = 447 and (1080 − 795) / 2 = 142.5, rounded down to 142.
        QTest::newRow("fits") << QRect(0, 0, 1920, 1080) << QSize(1026, 795) << QPoint(447, 142);
        // 803 is taller than 800, so y is held at the area's top, 0, while x is still (1280 −
        // 1026) / 2 = 127.
        QTest::newRow("taller than the area") << QRect(0, 0, 1280, 800) << QSize(1026, 803) << QPoint(127, 0);
        // Centring would give 30 + (770 − 795) / 2 = 17.5, above the area's top, so y is held at
        // 30.
        QTest::newRow("a panel at the top") << QRect(0, 30, 1280, 770) << QSize(1026, 795) << QPoint(127, 30);
        // 1026 is wider than 1000, so x is held at the area's left, 10; y is (800 − 600) / 2 =
        // 100.
        QTest::newRow("wider than the area") << QRect(10, 0, 1000, 800) << QSize(1026, 600) << QPoint(10, 100);
    }
    void centredFramePosition()
    {
        QFETCH(QRect, area);
        QFETCH(QSize, frame);
        QFETCH(QPoint, at);
        QCOMPARE(forms::CentredFramePosition(area, frame), at);
    }

    void alpha_data()
    {
        QTest::addColumn<int>("alpha");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dialogs 245") << 245 << true;
        QTest::newRow("backdrop 230") << 230 << true;
        QTest::newRow("opaque 255") << 255 << true;
        QTest::newRow("clear 0") << 0 << true;
        QTest::newRow("above 255") << 256 << false;
        QTest::newRow("negative") << -1 << false;
    }

    // Alpha runs from 0 to 255; SetFormAlpha on a child sets the alpha of its top-level window,
    // and a value out of range throws std::out_of_range without changing the alpha.
    void alpha()
    {
        QFETCH(int, alpha);
        QFETCH(bool, valid);
        QWidget window;
        auto *child = new QWidget(&window);
        SetWindowAlpha(&window, 100);
        if (valid) {
            SetFormAlpha(child, alpha);             // reaches the child's window
            QCOMPARE(WindowAlphaOf(&window), alpha);
            SetWindowAlpha(&window, alpha);
            QCOMPARE(WindowAlphaOf(&window), alpha);
        } else {
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, SetFormAlpha(&window, alpha));
            QVERIFY_THROWS_EXCEPTION(std::out_of_range, SetWindowAlpha(&window, alpha));
            QCOMPARE(WindowAlphaOf(&window), 100);  // left as it was
        }
    }

    void fontFamilies_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("mapped");
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("arial lower case") << "arial" << "Liberation Sans";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "DejaVu Sans";
        QTest::newRow("Tahoma") << "Tahoma" << "DejaVu Sans";
        QTest::newRow("other kept") << "DejaVu Serif" << "DejaVu Serif";
    }

    // MapFontFamily ignores case, and a family it does not know passes through unchanged.
    void fontFamilies()
    {
        QFETCH(QString, family);
        QFETCH(QString, mapped);
        QCOMPARE(MapFontFamily(family), mapped);
        const QFont font = MakeFont(family, 8.25);
        QCOMPARE(font.family(), mapped);
        // 8.25 × 96 / 72 = 11 pixels exactly.
        QCOMPARE(font.pixelSize(), 11);             // 8.25 pt at 96 DPI
        // Installing twice must not add a second entry: each mapped family ends up with exactly
        // one substitute, compared without regard to case.
        InstallFontSubstitutes();
        InstallFontSubstitutes();
        if (mapped != family)
            QVERIFY(QFont::substitutes(family).size() == 1
                    && QFont::substitutes(family).first().compare(mapped, Qt::CaseInsensitive) == 0);
    }

    // Switching input off blocks the window and the windows it owns, but spares the windows in the
    // exception list and the ones they own; windows with no owner are not touched.
    void inputSwitchOffCoversOwnedWindows()
    {
        QWidget main;
        auto *button = new PushButton(&main);
        button->resize(60, 20);
        QWidget editor(&main, Qt::Window);          // owned by the main window
        QWidget backdrop(&main, Qt::Window);        // the lock's own window
        QWidget login(&backdrop, Qt::Window);       // owned by the backdrop
        QWidget stranger;
        main.show();

        SetWindowInput(&main, false, {&backdrop});
        QVERIFY(!InputReaches(button));
        QVERIFY(!InputReaches(&editor));
        QVERIFY(InputReaches(&backdrop));
        QVERIFY(InputReaches(&login));
        QVERIFY(InputReaches(&stranger));
        QSignalSpy click(button, &PushButton::Click);
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        // Neither the mouse nor the Space key may click while input is off.
        QCOMPARE(click.size(), 0);

        // Turning input back on needs no exception list and reaches the owned windows too.
        SetWindowInput(&main, true);
        QVERIFY(InputReaches(&editor));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(click.size(), 1);
    }

    // Defer queues a call for a later pass of the event loop; an exception it throws is reported
    // rather than passed on, and a call whose context object is deleted first never runs.
    void deferredCallRunsAfterTheCurrentEvent()
    {
        fixture::Reports log;
        QObject context;
        QStringList order;
        Defer(&context, [&] { order << QStringLiteral("deferred"); });
        Defer(&context, [] { throw std::runtime_error("deferred failed"); });
        order << QStringLiteral("now");
        QCoreApplication::processEvents();
        QCOMPARE(order, (QStringList{QStringLiteral("now"), QStringLiteral("deferred")}));
        QCOMPARE(log.Errors().size(), 1);

        auto *gone = new QObject;
        bool ran = false;
        Defer(gone, [&] { ran = true; });
        delete gone;
        QCoreApplication::processEvents();
        QVERIFY(!ran);
    }

    void toolTipsShowAsPlainText_data()
    {
        QTest::addColumn<bool>("control");
        QTest::newRow("control's ToolTipText") << true;
        QTest::newRow("any widget's tool tip") << false;
    }

    // With InstallPlainToolTips, markup and the ampersand show as typed, both for a control's
    // ToolTipText and for a plain widget's toolTip.
    void toolTipsShowAsPlainText()
    {
        QFETCH(bool, control);
        InstallPlainToolTips();
        const QString text = QStringLiteral("<b>not bold</b> & more");
        QWidget window;
        auto *button = new PushButton(&window);
        auto *plain = new QWidget(&window);
        QWidget *target = control ? static_cast<QWidget *>(button) : plain;
        if (control)
            button->SetToolTipText(text);
        else
            plain->setToolTip(text);
        window.show();
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(target, &help);
        // QToolTip::text() may hold the text escaped as HTML, so it is parsed back through
        // QTextDocument before being compared with the typed text.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText(), text);            // shown as typed, tags and all
        QToolTip::hideText();
        if (control) {
            QCOMPARE(button->ToolTipText(), text);
            // Clearing ToolTipText must also clear the widget's Qt tool tip.
            button->SetToolTipText(QString());
            QVERIFY(button->toolTip().isEmpty());
        }
    }

    void picturesByName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("present");
        // Pictures the staged program folder must provide by name; a relative path is not accepted
        // as a name.
        for (const char *name : {"img_Checked", "img_Unchecked", "img_CheckedList", "img_UncheckedList",
                                 "pic_Information", "pic_Error", "pic_Ask", "img_Title"})
            QTest::newRow(name) << QString::fromLatin1(name) << true;
        QTest::newRow("unknown") << "img_Nothing" << false;
        QTest::newRow("path") << "../Pictures/img_Checked" << false;
    }

    void picturesByName()
    {
        QFETCH(QString, name);
        QFETCH(bool, present);
        SetProgramFolder(QStringLiteral(VLT_DIST_DIR));     // the staged program folder
        // Pics caches by name, so the cache is cleared after each change of folder, both before
        // the lookup and after the folder is restored.
        Pics::ClearCache();
        QCOMPARE(Pics::Has(name), present);
        SetProgramFolder(QString());
        Pics::ClearCache();
    }

    // A picture loads from Pictures/<name>.png under the program folder at the file's own size,
    // and a name with no such file gives a null pixmap.
    void picturesComeFromTheProgramFolder()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("Pictures")));
        QPixmap file(33, 7);
        file.fill(Qt::green);
        QVERIFY(file.save(dir.path() + QStringLiteral("/Pictures/img_Checked.png")));
        SetProgramFolder(dir.path());
        Pics::ClearCache();
        QCOMPARE(Pics::Get(QStringLiteral("img_Checked")).size(), QSize(33, 7));
        QVERIFY(Pics::Get(QStringLiteral("img_Unchecked")).isNull());    // not in this folder
        SetProgramFolder(QString());
        Pics::ClearCache();
    }
};

QTEST_MAIN(ServicesTest)
#include "test_services.moc"
