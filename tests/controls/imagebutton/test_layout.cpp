// The image button's elements: the keyed collection and the layout of its
// captions and pictures over the face, with exact rectangles.
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include "buttonhost.h"

using namespace vlt;
using vlt::test::DirectHost;

class TestLayout : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A press draws the down state (and shifts the elements) only for a
    // button with a down picture.
    void Press(DirectHost &h)
    {
        // The name is resolved in the DirectHost's folder, where initTestCase saved down.png.
        h.button->SetPictureDown(QStringLiteral("down.png"));
        // 50,30 lies inside the 100×40 button used by captions and pictures.
        h.Mouse(h.button, QEvent::MouseButtonPress, {50, 30}, Qt::LeftButton, Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QImage down(8, 8, QImage::Format_RGB32);
        down.fill(Qt::darkGray);
        QVERIFY(down.save(m_dir.filePath(QStringLiteral("down.png"))));
    }

    void collection()
    {
        cElements elements;
        cElement *a = elements.Add(QStringLiteral("Alpha"));
        cElement *b = elements.Add(QStringLiteral("Beta"));
        QCOMPARE(elements.Count(), 2);
        // Keys ignore letter case: a second "ALPHA" is refused and changes nothing.
        try {
            elements.Add(QStringLiteral("ALPHA"));
            QFAIL("a duplicate key was taken");
        } catch (const CollectionError &e) {
            QCOMPARE(e.code(), CollectionError::DuplicateKey);
        }
        QCOMPARE(elements.Count(), 2);
        // Lookup by key ignores case, and numeric lookup counts from 1, so Item(1) is the first
        // one added.
        QCOMPARE(elements.Item(QStringLiteral("alpha")), a);
        QCOMPARE(elements.Item(1), a);
        elements.Remove(QStringLiteral("ALPHA"));
        // After the removal the remaining element moves to index 1, so Item(2) is now past the end
        // and throws.
        QCOMPARE(elements.Item(1), b);
        QVERIFY_THROWS_EXCEPTION(CollectionError, elements.Item(2));
        QVERIFY_THROWS_EXCEPTION(CollectionError, elements.Remove(QStringLiteral("gamma")));
    }

    void newElement()
    {
        cElements elements;
        const cElement *e = elements.Add(QStringLiteral("k"));
        // A new element starts out as a visible label, aligned 2, with the defaults checked below.
        QVERIFY(e->IsLabel());
        QVERIFY(e->Visible());
        QCOMPARE(e->Align(), 2);
        QCOMPARE(e->ForeColor(), 0xFFFFFFu);
        QCOMPARE(e->x(), 0.0f);
        QCOMPARE(e->y(), 5.0f);
        QCOMPARE(e->Height(), 20.0f);
        QCOMPARE(e->X_Minus(), 0.0f);
        QCOMPARE(e->Font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(e->Font().pointSizeF(), 8.0);
        QCOMPARE(e->Key(), QStringLiteral("k"));
        // Value and Tag hold an object by reference.
        cElement *held = elements.Add(QStringLiteral("other"));
        // The lookup returns the same object e points to, so the value set there is read back
        // through e.
        elements.Item(QStringLiteral("k"))->SetValue(QVariant::fromValue<QObject *>(held));
        QCOMPARE(e->Value().value<QObject *>(), held);
    }

    // Captions: the state, the shadow option and the expected rectangles of
    // the caption labels in the order the layout hands them out.
    void captions_data()
    {
        QTest::addColumn<bool>("shadow");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<QRect>>("rects");
        // Two captions: (x 10, y 4, X_Minus 5, height 14) and (x 0, y 20, X_Minus 0, height 16)
        // on a 100-pixel-wide button with ShadowDistance 2.
        QTest::newRow("plain") << false << false << true
                               << QList<QRect>{QRect(10, 4, 85, 14), QRect(0, 20, 100, 16)};
        QTest::newRow("pressed") << false << true << true
                                 << QList<QRect>{QRect(12, 6, 85, 14), QRect(2, 22, 100, 16)};
        QTest::newRow("shadowed") << true << false << true
                                  << QList<QRect>{QRect(10, 4, 85, 14), QRect(12, 6, 85, 14),
                                                  QRect(0, 20, 100, 16), QRect(2, 22, 100, 16)};
        QTest::newRow("shadowed and pressed") << true << true << true
                                              << QList<QRect>{QRect(12, 6, 85, 14), QRect(14, 8, 85, 14),
                                                              QRect(2, 22, 100, 16), QRect(4, 24, 100, 16)};
        // A disabled button lays out no shadows even with UseShadow on.
        QTest::newRow("disabled, no shadow") << true << false << false
                                             << QList<QRect>{QRect(10, 4, 85, 14), QRect(0, 20, 100, 16)};
    }
    void captions()
    {
        QFETCH(bool, shadow);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        QFETCH(QList<QRect>, rects);
        DirectHost h(QSize(100, 40), m_dir.path());
        kvButton *b = h.button;
        b->SetShadowDistance(2);
        b->SetUseShadow(shadow);
        // The low byte is red, so 0x0000FF shows as QColor(255,0,0) on the shadow.
        b->SetShadowColor(0x0000FF);
        cElement *one = b->Elements()->Add(QStringLiteral("One"));
        one->SetCaption(QStringLiteral("Eins"));
        one->Setx(10);
        one->Sety(4);
        one->SetX_Minus(5);
        one->SetHeight(14);
        cElement *two = b->Elements()->Add(QStringLiteral("Two"));
        two->SetCaption(QStringLiteral("Zwei"));
        two->Sety(20);
        two->SetHeight(16);
        // A hidden element takes no label, so only two captions are laid out.
        b->Elements()->Add(QStringLiteral("Hidden"))->SetVisible(false);
        // Assigning only stores: nothing is laid out before the next layout.
        QVERIFY(DirectHost::Shown(b->CaptionControls()).isEmpty());
        // In the unpressed rows this is the step that lays the captions out, since nothing was
        // shown before it.
        b->SetEnabled(enabled);
        if (pressed)
            Press(h);
        const QList<QLabel *> shown = DirectHost::Shown(b->CaptionControls());
        QList<QRect> got;
        for (QLabel *l : shown)
            got << l->geometry();
        QCOMPARE(got, rects);
        // Members 1 and up in order; tags carry the keys; the captions lie on their shadows.
        QCOMPARE(shown.first(), b->CaptionControls()[1]);
        QCOMPARE(shown.first()->property("Tag").toString(), QStringLiteral("One"));
        QCOMPARE(shown.last()->property("Tag").toString(), QStringLiteral("Two"));
        QCOMPARE(shown.first()->isEnabled(), enabled);
        if (shadow && enabled) {
            QCOMPARE(shown[1]->text(), QStringLiteral("Eins"));
            QCOMPARE(shown[1]->palette().color(QPalette::Active, QPalette::WindowText), QColor(255, 0, 0));
            const QObjectList &z = b->children();
            QVERIFY(z.indexOf(shown[0]) > z.indexOf(shown[1]));
        }
        // Member 0 is never shown; the layout starts at member 1.
        QCOMPARE(b->CaptionControls()[0]->isHidden(), true);
    }

    void pictures_data()
    {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<QRect>("rect");
        // With x 3, left alignment puts the picture at 3. Right alignment puts it at 100 − 16 − 5
        // = 79. Centred gives (100 − 16) / 2 + x, so 42, or 38 for x −4. A press adds 2 to both x
        // and y (81,9). Align 7 keeps the left edge at 0 and ignores x.
        QTest::newRow("left") << 0 << 3 << false << QRect(3, 7, 16, 16);
        QTest::newRow("right") << 1 << 5 << false << QRect(79, 7, 16, 16);
        QTest::newRow("centred") << 2 << 0 << false << QRect(42, 7, 16, 16);
        QTest::newRow("centred, shifted") << 2 << -4 << false << QRect(38, 7, 16, 16);
        QTest::newRow("right, pressed") << 1 << 5 << true << QRect(81, 9, 16, 16);
        QTest::newRow("other align keeps the left") << 7 << 30 << false << QRect(0, 7, 16, 16);
    }
    void pictures()
    {
        QFETCH(int, align);
        QFETCH(int, x);
        QFETCH(bool, pressed);
        QFETCH(QRect, rect);
        DirectHost h(QSize(100, 40), m_dir.path());
        kvButton *b = h.button;
        b->SetShadowDistance(2);
        QPixmap pic(16, 16);
        pic.fill(Qt::green);
        cElement *e = b->Elements()->Add(QStringLiteral("Icon"));
        e->SetIsLabel(false);
        e->SetPicture(pic);
        e->SetAlign(align);
        e->Setx(float(x));
        e->Sety(7);
        if (pressed)
            Press(h);
        else
            b->RefreshElements();
        const QList<QLabel *> shown = DirectHost::Shown(b->PictureControls());
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->geometry(), rect);
        QCOMPARE(shown.first()->property("Tag").toString(), QStringLiteral("Icon"));
    }

    void reuseAndHide()
    {
        DirectHost h;
        kvButton *b = h.button;
        for (const char *k : {"a", "b", "c"})
            b->Elements()->Add(QLatin1String(k))->SetCaption(QLatin1String(k));
        b->SetUseShadow(true);
        b->RefreshElements();
        // Three captions with shadows give six shown labels; the array holds seven because member
        // 0 is never shown.
        QCOMPARE(DirectHost::Shown(b->CaptionControls()).size(), 6);
        QCOMPARE(b->CaptionControls().size(), std::size_t(7));
        // Fewer elements: the lowest members again, none unloaded.
        b->Elements()->Remove(QStringLiteral("b"));
        b->SetUseShadow(false);
        b->RefreshElements();
        const QList<QLabel *> shown = DirectHost::Shown(b->CaptionControls());
        QCOMPARE(shown.size(), 2);
        // After the removal the two remaining captions reuse members 1 and 2, and the array stays
        // at seven: unused labels are hidden, not unloaded.
        QCOMPARE(shown[0], b->CaptionControls()[1]);
        QCOMPARE(shown[1], b->CaptionControls()[2]);
        QCOMPARE(b->CaptionControls().size(), std::size_t(7));
        // An empty collection hides them all.
        b->Elements()->Remove(1);
        b->Elements()->Remove(1);
        b->RefreshElements();
        QVERIFY(DirectHost::Shown(b->CaptionControls()).isEmpty());
    }

    void overStateKeepsLayout()
    {
        QTemporaryDir dir;
        // Only a file named over.png is needed for the over face; a folder of its own lets the
        // name resolve.
        QVERIFY(QImage(QSize(8, 8), QImage::Format_RGB32).save(dir.filePath(QStringLiteral("over.png"))));
        DirectHost h(QSize(100, 40), dir.path());
        kvButton *b = h.button;
        b->SetPictureOver(QStringLiteral("over.png"));
        QVERIFY(b->HasMouseTracker());
        // The first move after the normal face is swallowed; the next enters.
        h.Mouse(b, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
        h.Mouse(b, QEvent::MouseMove, {6, 5}, Qt::NoButton, Qt::NoButton);
        QCOMPARE(b->State(), 2);
        b->Elements()->Add(QStringLiteral("late"));
        b->RefreshElements();
        // In state 2 a refresh leaves no caption label shown, even though an element was added.
        QVERIFY(DirectHost::Shown(b->CaptionControls()).isEmpty());
    }

    void directXCaptionsAreNeitherPaintedNorHit()
    {
        DirectHost h;
        kvButton *b = h.button;
        cElement *e = b->Elements()->Add(QStringLiteral("Cap"));
        e->SetCaption(QStringLiteral("Caption"));
        e->SetX_Minus(50);
        b->SetBackStyle(1);   // opaque: the whole surface takes the mouse
        b->SetUseDirectX(true);
        b->RefreshElements();
        // The first element's label. With X_Minus 50 it spans x 0 to 50 and y 5 to 25, so it
        // covers 20,10.
        QLabel *label = b->CaptionControls()[1];
        QVERIFY(!label->isHidden());
        QVERIFY(label->parentWidget() != b);
        // Not hidden by its own flag, yet not visible, because it no longer sits on the shown
        // button.
        QVERIFY(!label->isVisible());
        // A press where the caption would be reaches the surface.
        QStringList down;
        connect(b, &kvButton::MouseDown, b,
                [&](short &, short &, float &, float &, QString &element) { down << element; });
        // Sent through the window, so real hit-testing applies: 10 + 20, 10 + 10 is 20,10 inside
        // the button placed at 10,10.
        QTest::mousePress(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 20, 10 + 10));
        QCOMPARE(down.size(), 1);
        QCOMPARE(down.first(), QStringLiteral("Control"));
        // The release ends the first press, so the later press starts a new one.
        QTest::mouseRelease(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 20, 10 + 10));
        // Switched off again: the next layout brings the caption back on the surface.
        b->SetUseDirectX(false);
        b->RefreshElements();
        QCOMPARE(label->parentWidget(), b);
        QVERIFY(label->isVisible());
        QTest::mousePress(h.form.windowHandle(), Qt::LeftButton, {}, QPoint(10 + 20, 10 + 10));
        QCOMPARE(down.size(), 2);
        // With the caption back on the surface, the same point now hits the label, and the event
        // carries its key.
        QCOMPARE(down.last(), QStringLiteral("Cap"));
    }

    void elementEvents()
    {
        DirectHost h;
        kvButton *b = h.button;
        b->Elements()->Add(QStringLiteral("Cap"))->SetCaption(QStringLiteral("Hi"));
        b->RefreshElements();
        QLabel *label = b->CaptionControls()[1];
        QStringList log;
        connect(b, &kvButton::MouseDown, b, [&](short &, short &, float &x, float &y, QString &e) {
            log << QStringLiteral("down %1,%2 %3").arg(x).arg(y).arg(e);
        });
        connect(b, &kvButton::MouseUp, b, [&](short &, short &, float &x, float &y, QString &e) {
            log << QStringLiteral("up %1,%2 %3").arg(x).arg(y).arg(e);
        });
        connect(b, &kvButton::Click, b, [&](QString &e) { log << QStringLiteral("click ") + e; });
        // Positions are the label's own: the press at 7,3 is reported as 7,3, with the element key
        // "Cap".
        h.Mouse(label, QEvent::MouseButtonPress, {7, 3}, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(b->State(), 1);
        h.Mouse(label, QEvent::MouseButtonRelease, {8, 4}, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(b->State(), 4);
        // The MouseUp, with the release's 8,4, arrives only when the mouse-up timer fires, after
        // the Click.
        h.Fire("ctmrMouseUp");
        QCOMPARE(log, (QStringList{QStringLiteral("down 7,3 Cap"), QStringLiteral("click Cap"),
                                   QStringLiteral("up 8,4 Cap")}));
    }

    void toolTipOfTheButton()
    {
        DirectHost h;
        h.site->SetToolTipText(QStringLiteral("Weiter"));
        h.button->Elements()->Add(QStringLiteral("c"));
        h.button->RefreshElements();
        // The layout copies the site's tool tip to each caption label.
        QCOMPARE(h.button->CaptionControls()[1]->toolTip(), QStringLiteral("Weiter"));
    }
};

QTEST_MAIN(TestLayout)
#include "test_layout.moc"
