// kv_List's drag and drop: the drag text and its start, where a drop lands
// (key, position, insert mark), the refusal of drops onto the source list and
// of data from outside the program, and the scrolling while a row is dragged
// over a list.
//
// Two lists A (kvl_Objects) and B (kvl_Other) of 400 x 181 pixels: the header
// and ten rows of 16 pixels, two columns of 150 pixels. The drag runs through
// the list's drag runner, which sends Qt's drag events here.
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "mouseinput.h"
#include "paintfixture.h"
#include "platform/forms/clock.h"

using namespace vlt;
using namespace vlt::testing;

namespace {

constexpr int kRows = 30;

} // namespace

class TestListDrag : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ListOnSite> m_fixtureA;
    std::unique_ptr<ListOnSite> m_fixtureB;
    kv_List *m_a = nullptr;
    kv_List *m_b = nullptr;
    // What the runner saw and what the source reported at the end.
    QString m_dragText;
    int m_allowed = -1;
    bool m_listDragAtStart = false;
    bool m_sourceActiveAtStart = false;
    int m_completed = -1;

    // The customers up to key rows; rows go out by drag and come in by drop.
    void Configure(kv_List *list, int rows, const QString &order = QStringLiteral("ClientID"))
    {
        list->SetOLEDragMode(1);
        list->SetOLEDropMode(1);
        ShowClients(*list, rows, order);
    }

    // Drags the row at that position of the source out (a click selects it,
    // a second press and a move of 3 pixels start the drag); during runs
    // while the drag is on and returns the drop's effect.
    void DragRow(kv_List *source, int row, const std::function<int(QMimeData *)> &during)
    {
        kv_List::SetDragRunner([&](kv_List &list, QMimeData *data, int allowed) {
            m_dragText = data->text();
            m_allowed = allowed;
            m_listDragAtStart = kv_List::ListDragActive();
            m_sourceActiveAtStart = list.DragSourceActive();
            return during(data);
        });
        Click(source, QPointF(50, RowY(row)));
        Press(source, QPointF(50, RowY(row)));
        Move(source, QPointF(53, RowY(row)), Qt::LeftButton);
        kv_List::SetDragRunner({});
    }

private slots:
    void initTestCase()
    {
        forms::Clock::UseManual();
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        QString error;
        QVERIFY2(OpenPaintDatabase(m_dir.filePath(QStringLiteral("drag.mdb")), kRows, &error), qPrintable(error));
        m_fixtureA = std::make_unique<ListOnSite>(QStringLiteral("kvl_Objects"));
        m_fixtureB = std::make_unique<ListOnSite>(QStringLiteral("kvl_Other"));
        m_a = &m_fixtureA->list;
        m_b = &m_fixtureB->list;
        m_dragText.clear();
        m_allowed = -1;
        m_completed = -1;
        connect(m_a, &kv_List::OLECompleteDrag, this, [this](int &effect) { m_completed = effect; });
    }
    void cleanup()
    {
        kv_List::SetDragRunner({});
        kv_List::SetListDragActive(false);
        m_fixtureA.reset();
        m_fixtureB.reset();
        G().DbConnection.reset();
    }

    // The text names the list, the key and the position; only a move is
    // offered; the drag marks its source and stops every list's auto-scroll.
    void dragText_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("text");

        QTest::newRow("key order") << "ClientID" << 3 << "kv_List=kvl_Objects ID=3 Row=3";
        QTest::newRow("reversed: key and position differ") << "ClientID DESC" << 3
                                                           << "kv_List=kvl_Objects ID=28 Row=3";
    }
    void dragText()
    {
        QFETCH(QString, order);
        QFETCH(int, row);
        QFETCH(QString, text);
        Configure(m_a, kRows, order);
        int started = 0;
        connect(m_a, &kv_List::OLEStartDrag, this, [&](QMimeData *data, int &allowed) {
            ++started;
            QVERIFY(data->hasFormat(QString::fromLatin1(kv_List::PrivateDragFormat)));
            QCOMPARE(allowed, 2);
        });
        DragRow(m_a, row, [](QMimeData *) { return 0; });
        QCOMPARE(started, 1);
        QCOMPARE(m_dragText, text);
        QCOMPARE(m_allowed, 2);
        QVERIFY(m_listDragAtStart);
        QVERIFY(m_sourceActiveAtStart);
        // The drag ended: reported, and the source is no longer marked.
        QCOMPARE(m_completed, 0);
        QVERIFY(!m_a->DragSourceActive());
        QVERIFY(!kv_List::ListDragActive());
    }

    // Only a press on a selected row that moves drags, and only with
    // OLEDragMode set; the selection stays as the press left it.
    void dragOnlyFromASelectedRow_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("dragMode");
        QTest::addColumn<bool>("clickFirst");
        QTest::addColumn<bool>("dragged");

        QTest::newRow("selected row") << true << 1 << true << true;
        QTest::newRow("unselected row of a multiple selection") << true << 1 << false << false;
        QTest::newRow("single selection: the press selects") << false << 1 << false << true;
        QTest::newRow("OLEDragMode 0") << true << 0 << true << false;
    }
    void dragOnlyFromASelectedRow()
    {
        QFETCH(bool, multi);
        QFETCH(int, dragMode);
        QFETCH(bool, clickFirst);
        QFETCH(bool, dragged);
        Configure(m_a, kRows);
        m_a->SetMultiSelect(multi);
        m_a->SetOLEDragMode(dragMode);
        int runs = 0;
        kv_List::SetDragRunner([&](kv_List &, QMimeData *, int) {
            ++runs;
            return 0;
        });
        if (clickFirst)
            Click(m_a, QPointF(50, RowY(3)));
        Press(m_a, QPointF(50, RowY(3)));
        Move(m_a, QPointF(53, RowY(3)), Qt::LeftButton);
        Release(m_a, QPointF(53, RowY(3)));
        QCOMPARE(runs, dragged ? 1 : 0);
        QCOMPARE(m_a->GetSelectedIDs(), QStringLiteral("3"));
    }

    // A row of A dropped on B at (x, y); B has rows rows. The drag over it
    // is taken or not and raises OLEDragOver or not; the drop records key
    // (-99: Empty), position and mark and raises OLEDragDrop or not.
    void dropPosition_data()
    {
        QTest::addColumn<int>("dragStyle");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("overTaken");
        QTest::addColumn<bool>("overRaised");
        QTest::addColumn<int>("markOver");
        QTest::addColumn<bool>("dropRaised");
        QTest::addColumn<int>("dropID");
        QTest::addColumn<int>("dropRow");
        QTest::addColumn<int>("insertMark");

        const int row4 = RowY(4);
        QTest::newRow("upper half") << 1 << kRows << 50 << row4 - 4 << true << true << 1 << true << 4 << 4 << 1;
        QTest::newRow("lower half") << 1 << kRows << 50 << row4 + 4 << true << true << 2 << true << 4 << 4 << 2;
        QTest::newRow("the middle counts as lower") << 1 << kRows << 250 << row4 << true << true << 2 << true << 4
                                                    << 4 << 2;
        QTest::newRow("DragStyle 0: no mark") << 0 << kRows << 50 << row4 - 4 << true << true << 0 << true << 4 << 4
                                              << 0;
        QTest::newRow("empty slot below the rows: after the last")
            << 1 << 5 << 50 << RowY(8) - 4 << true << true << 2 << true << -99 << 5 << 2;
        QTest::newRow("right of the columns") << 1 << kRows << 380 << row4 << false << true << 0 << false << -99 << 0
                                              << 0;
        QTest::newRow("over the header") << 1 << kRows << 50 << 10 << false << false << 0 << false << 0 << -1 << 0;
    }
    void dropPosition()
    {
        QFETCH(int, dragStyle);
        QFETCH(int, rows);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, overTaken);
        QFETCH(bool, overRaised);
        QFETCH(int, markOver);
        QFETCH(bool, dropRaised);
        QFETCH(int, dropID);
        QFETCH(int, dropRow);
        QFETCH(int, insertMark);
        Configure(m_a, kRows);
        Configure(m_b, rows);
        m_b->SetDragStyle(dragStyle);
        int overs = 0, drops = 0;
        connect(m_b, &kv_List::OLEDragOver, this,
                [&](QMimeData *, int &, short &, short &, float &, float &, short &) { ++overs; });
        // The host sees the drop already recorded.
        Variant idAtEvent;
        connect(m_b, &kv_List::OLEDragDrop, this, [&](QMimeData *data, int &, short &, short &, float &, float &) {
            ++drops;
            idAtEvent = m_b->DropID();
            QCOMPARE(data->text(), QStringLiteral("kv_List=kvl_Objects ID=2 Row=2"));
        });
        bool taken = false;
        int markSeen = -1;
        DragRow(m_a, 2, [&](QMimeData *data) {
            taken = DragOver(m_b, QPointF(x, y), data);
            markSeen = m_b->DropMarkMode();
            return Drop(m_b, QPointF(x, y), data);
        });
        QCOMPARE(taken, overTaken);
        QCOMPARE(overs > 0, overRaised);
        QCOMPARE(markSeen, markOver);
        QCOMPARE(drops, dropRaised ? 1 : 0);
        if (dropID == -99)
            QVERIFY(m_b->DropID().isEmpty());
        else
            QCOMPARE(m_b->DropID().toInteger(), dropID);
        QCOMPARE(m_b->DropRow(), dropRow);
        QCOMPARE(m_b->DropInsertMark(), insertMark);
        if (dropRaised) {
            QVERIFY(idAtEvent.equals(m_b->DropID()));
            QCOMPARE(m_b->DropMarkMode(), 0);
            if (dropID > 0)
                QCOMPARE(m_b->CursorID().toInteger(), dropID);
        }
        // The source learns whether the row went.
        QCOMPARE(m_completed, dropRaised ? 2 : 0);
    }

    // A drop where nothing lies keeps what the last drop recorded.
    void aMissedDropKeepsTheLastOne()
    {
        Configure(m_a, kRows);
        Configure(m_b, kRows);
        m_b->SetDragStyle(1);
        DragRow(m_a, 2, [&](QMimeData *data) { return Drop(m_b, QPointF(50, RowY(6) + 4), data); });
        DragRow(m_a, 3, [&](QMimeData *data) { return Drop(m_b, QPointF(380, RowY(2)), data); });
        QCOMPARE(m_b->DropID().toInteger(), 6);
        QCOMPARE(m_b->DropRow(), 6);
        QCOMPARE(m_b->DropInsertMark(), 2);
    }

    // Onto its own list: refused with NoInternalDrag, delivered without.
    void dropOntoTheSourceList_data()
    {
        QTest::addColumn<bool>("noInternal");
        QTest::newRow("NoInternalDrag") << true;
        QTest::newRow("internal drops allowed") << false;
    }
    void dropOntoTheSourceList()
    {
        QFETCH(bool, noInternal);
        Configure(m_a, kRows);
        m_a->SetNoInternalDrag(noInternal);
        m_a->SetDragStyle(1);
        int drops = 0;
        connect(m_a, &kv_List::OLEDragDrop, this,
                [&](QMimeData *, int &, short &, short &, float &, float &) { ++drops; });
        DragRow(m_a, 2, [&](QMimeData *data) { return Drop(m_a, QPointF(50, RowY(7) - 4), data); });
        QCOMPARE(drops, noInternal ? 0 : 1);
        QCOMPARE(m_completed, noInternal ? 0 : 2);
        QCOMPARE(m_a->DropRow(), noInternal ? 0 : 7);
    }

    // Data from outside the program is refused even when it looks like a row
    // of a list, during a drag of the program's own or without one.
    void dropFromAnotherApplication_data()
    {
        QTest::addColumn<bool>("duringADrag");
        QTest::newRow("no drag of the program") << false;
        QTest::newRow("while a list drags") << true;
    }
    void dropFromAnotherApplication()
    {
        QFETCH(bool, duringADrag);
        Configure(m_a, kRows);
        Configure(m_b, kRows);
        int events = 0;
        connect(m_b, &kv_List::OLEDragOver, this,
                [&](QMimeData *, int &, short &, short &, float &, float &, short &) { ++events; });
        connect(m_b, &kv_List::OLEDragDrop, this,
                [&](QMimeData *, int &, short &, short &, float &, float &) { ++events; });
        QMimeData foreign;
        foreign.setData(QString::fromLatin1(kv_List::PrivateDragFormat), QByteArray());
        foreign.setText(QStringLiteral("kv_List=kvl_Objects ID=3 Row=3"));
        bool taken = true;
        int effect = -1;
        auto offer = [&] {
            taken = DragOver(m_b, QPointF(50, RowY(4)), &foreign);
            effect = Drop(m_b, QPointF(50, RowY(4)), &foreign);
        };
        if (duringADrag) {
            DragRow(m_a, 2, [&](QMimeData *) {
                offer();
                return 0;
            });
        } else {
            offer();
        }
        QVERIFY(!taken);
        QCOMPARE(effect, 0);
        QCOMPARE(events, 0);
        QVERIFY(m_b->DropID().isEmpty());
    }

    // A row dragged over B at the rows given, one paint after each step: B
    // scrolls one row per step over its last whole row and up over its top
    // row, but not before the pointer has once rested inside.
    void scrollWhileDraggingOver_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("value");

        QTest::newRow("the drag's start stops it") << kRows << QList<int>{10, 10} << 0;
        QTest::newRow("inside, then at the bottom") << kRows << QList<int>{5, 10, 10, 10} << 48;
        QTest::newRow("back up at the top") << kRows << QList<int>{5, 10, 10, 1} << 16;
        QTest::newRow("a short list never scrolls") << 8 << QList<int>{5, 8, 8} << 0;
    }
    void scrollWhileDraggingOver()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, steps);
        QFETCH(int, value);
        Configure(m_a, kRows);
        Configure(m_b, rows);
        DragRow(m_a, 2, [&](QMimeData *data) {
            for (int row : steps) {
                DragOver(m_b, QPointF(50, RowY(row)), data);
                forms::Clock::Advance(kv_List::DrawDelay);
            }
            return 0;
        });
        QCOMPARE(m_b->ScrollBars().Value(cScrollBars::BarVertical), value);
    }
};

QTEST_MAIN(TestListDrag)
#include "test_drag.moc"
