// The three-state check box: its value rules and the order of its events.

#include "platform/base/seamfixture.h"
#include "platform/forms/checkbox.h"
#include "platform/forms/pics.h"

#include <QSignalSpy>
#include "platform/base/progpath.h"

#include <QTest>
#include <stdexcept>

using namespace vlt::forms;

// Each test makes its own box. The rows use 0 for unticked, 1 for ticked and 2 for greyed, as
// their names show.
class CheckBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The pictures the generator staged in the program folder.
        vlt::SetProgramFolder(QStringLiteral(VLT_DIST_DIR));
        // Stops the run before any test reads a picture size if the pictures were not staged.
        QVERIFY2(Pics::Has(QStringLiteral("img_Checked")), "the pictures target draws them");
    }

    void userClick_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("unticked ticks") << 0 << 1;
        QTest::newRow("ticked unticks") << 1 << 0;
        // A click on a greyed box goes to ticked, not to unticked.
        QTest::newRow("greyed ticks") << 2 << 1;
    }

    void userClick()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        CheckBox box(nullptr, QStringLiteral("Yearly"));
        box.resize(120, 20);
        box.SetValue(before);
        // The box is shown so that the mouse click reaches it.
        box.show();
        QStringList events;
        connect(&box, &CheckBox::CheckStateChanged, this, [&](int o, int n) {
            // The value is read inside the handler, so the event log shows what the box already
            // holds when each event is raised.
            events << QStringLiteral("changed %1>%2 value %3").arg(o).arg(n).arg(box.Value());
        });
        connect(&box, &CheckBox::Click, this, [&] { events << QStringLiteral("click value %1").arg(box.Value()); });
        QTest::mouseClick(&box, Qt::LeftButton);
        // arg(before) fills %1 and arg(after) fills both %2. For the greyed row this is "changed
        // 2>1 value 1" and then "click value 1": the state change comes first and already sees the
        // new value.
        const QStringList expected{QStringLiteral("changed %1>%2 value %2").arg(before).arg(after),
                                   QStringLiteral("click value %1").arg(after)};
        QCOMPARE(events, expected);
    }

    void programValueRaisesOnlyTheStateChange_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("changes");
        QTest::newRow("0 to 1") << 0 << 1 << 1;
        QTest::newRow("1 to 2") << 1 << 2 << 1;
        // Setting the value the box already has raises no event at all.
        QTest::newRow("same value") << 1 << 1 << 0;
    }

    void programValueRaisesOnlyTheStateChange()
    {
        QFETCH(int, before);
        QFETCH(int, set);
        QFETCH(int, changes);
        CheckBox box;
        box.SetValue(before);
        QSignalSpy changed(&box, &CheckBox::CheckStateChanged), click(&box, &CheckBox::Click);
        // Writes through the meta-object by property name; setProperty returns true only if the
        // property exists and accepts the value.
        QVERIFY(box.setProperty("Value", set));
        QCOMPARE(box.Value(), set);
        QCOMPARE(changed.size(), changes);
        QCOMPARE(click.size(), 0);
        if (changes)
            QCOMPARE(changed.first(), (QVariantList{before, set}));
    }

    void valueOutsideTheThreeStatesIsRefused_data()
    {
        QTest::addColumn<int>("value");
        QTest::newRow("-1") << -1;
        QTest::newRow("3") << 3;
    }

    void valueOutsideTheThreeStatesIsRefused()
    {
        QFETCH(int, value);
        CheckBox box;
        box.SetValue(1);
        QSignalSpy changed(&box, &CheckBox::CheckStateChanged);
        // The value stays 1 and no change is raised when the set throws.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, box.SetValue(value));
        QCOMPARE(box.Value(), 1);
        QCOMPARE(changed.size(), 0);
    }

    void disabledBoxIgnoresClicks()
    {
        CheckBox box;
        box.resize(60, 20);
        box.setEnabled(false);
        box.show();
        QTest::mouseClick(&box, Qt::LeftButton);
        QTest::keyClick(&box, Qt::Key_Space);
        // Neither the mouse nor Space changes a disabled box.
        QCOMPARE(box.Value(), 0);
    }

    void spaceToggles()
    {
        CheckBox box;
        box.show();
        QSignalSpy click(&box, &CheckBox::Click);
        // Space from unticked both ticks the box and raises one Click, as a mouse click does.
        QTest::keyClick(&box, Qt::Key_Space);
        QCOMPARE(box.Value(), 1);
        QCOMPARE(click.size(), 1);
    }

    void throwingHandlerKeepsTheValue()
    {
        fixture::Reports log;
        CheckBox box;
        box.resize(60, 20);
        box.show();
        // The exception escapes the state-change handler. The box still ends ticked, and the
        // report collector gets exactly one error carrying the thrown text.
        connect(&box, &CheckBox::CheckStateChanged, this, [](int, int) { throw std::runtime_error("check failed"); });
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(box.Value(), 1);
        QCOMPARE(log.Errors().size(), 1);
        QVERIFY(log.Errors()[0].contains(QStringLiteral("check failed")));
    }

    void drawsTheStorePicturesUntilItHasItsOwn()
    {
        CheckBox box;
        QVERIFY(box.PictureStateChecked().isNull());
        // With no own picture, the size hint takes its width from the store's unchecked picture;
        // once a 40-pixel picture is set, it takes its width from that one.
        QCOMPARE(box.sizeHint().width(), Pics::Get(QStringLiteral("img_Unchecked")).width());
        QPixmap wide(40, 16);
        wide.fill(Qt::red);
        box.SetPictureStateUnchecked(wide);
        QCOMPARE(box.sizeHint().width(), 40);
    }
};

QTEST_MAIN(CheckBoxTest)
#include "test_checkbox.moc"
