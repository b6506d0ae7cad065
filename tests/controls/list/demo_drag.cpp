// A demo form with two lists that take rows by drag and drop: the programme
// items on the left reorder themselves when a row is dropped before or after
// another, and a row dropped on the running order on the right is put in
// there at the drop mark. The status line shows what the last drop recorded.
//
//   demo_drag               the form, to drag by hand
//   demo_drag --shot [dir]  drags by script: a row of the left list over the
//                           right one (grabbed while the drag is on into
//                           kv_list_drag.png), dropped; a reorder of the left
//                           list; a drop of outside data, which is refused;
//                           the end state into kv_list_drop_done.png. Ends
//                           with 0 when every step did what it should.
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "clientsdb.h"
#include "controls/list/kvlist.h"
#include "core/lib/globals.h"
#include "demostyle.h"
#include "mouseinput.h"
#include "platform/base/vlocale.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

using namespace vlt;
using namespace vlt::testing;

namespace {

struct Item
{
    int id;
    const char *title;
    int minutes;
};

const Item kItems[] = {
    {1, "Begrüssung", 10}, {2, "Apéro", 45},     {3, "Festrede", 20},     {4, "Vorspeise", 30},
    {5, "Hauptgang", 60},  {6, "Tanzmusik", 90}, {7, "Dessertbuffet", 40}, {8, "Verabschiedung", 10},
};

QList<int> OrderedIDs(const QString &table)
{
    QList<int> ids;
    auto rs = G().DbConnection->OpenRecordset(QStringLiteral("SELECT ItemID FROM %1 ORDER BY SortNo").arg(table));
    for (; !rs->EOF_(); rs->MoveNext())
        ids << int(rs->Field(QStringLiteral("ItemID")).toInteger());
    return ids;
}

// Puts the item before (mark 1, or no mark) or after (mark 2) the row with
// the drop key, or at the end for a drop below the rows; from the other
// table it comes in as a copy. Renumbers the whole table in one transaction.
void PlaceItem(const QString &table, const QString &fromTable, int id, const Variant &dropID, int mark)
{
    QList<int> ids = OrderedIDs(table);
    db::TransactionScope scope(G().DbConnection);
    if (!ids.removeOne(id) && fromTable != table)
        G().DbConnection->Execute(QStringLiteral("INSERT INTO %1 SELECT ItemID, Title, Minutes, 0 FROM %2 WHERE ItemID=%3")
                                      .arg(table, fromTable)
                                      .arg(id));
    bool ok = false;
    const int target = int(dropID.toInteger(&ok));
    qsizetype at = ok ? ids.indexOf(target) : -1;
    if (at < 0)
        at = ids.size();
    else if (mark == 2)
        ++at;
    ids.insert(at, id);
    for (qsizetype i = 0; i < ids.size(); ++i)
        G().DbConnection->Execute(
            QStringLiteral("UPDATE %1 SET SortNo=%2 WHERE ItemID=%3").arg(table).arg(i + 1).arg(ids[i]));
}

kv_List *MakeList(QWidget *parent, const QString &name, const QString &table, const QFont &font)
{
    auto *list = new kv_List(parent);
    list->setObjectName(name);
    StyleDemoList(*list, font);
    list->SetAutoRedraw(false);
    list->SetInitSQLOrder(QStringLiteral("SortNo"));
    list->SetSQLSelect(QStringLiteral("SELECT * FROM %1").arg(table));
    list->SetIDField(QStringLiteral("ItemID"));
    list->SetRowHeight(18);
    list->Columns.Clear();
    list->Columns.Add("No", "Nr", "", 8, "", "", 34, 1);
    list->Columns.Add("Title", "Programmpunkt", "Title", 0, "", "", 150);
    list->Columns.Add("Minutes", "Minuten", "Minutes", 0, "", "", 70, 1);
    // Rows go out by drag and come in before or after the row under the mouse.
    list->SetOLEDragMode(1);
    list->SetOLEDropMode(1);
    list->SetDragStyle(1);
    list->SetAutoRedraw(true);
    // The three columns and the flat border; ten rows.
    list->setFixedSize(34 + 150 + 70 + 2, list->GetHeaderHeight() + 10 * 18 + 2);
    return list;
}

QLabel *Caption(const QString &text, QWidget *parent, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    QFont bold = font;
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool shot = argc > 1 && QByteArray(argv[1]) == "--shot";
    const QString outDir = shot && argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VLT_ARTIFACTS_DIR);
    VLocale::Pin(QStringLiteral("de_DE"));
    const QFont font = DemoFont();

    QTemporaryDir dir;
    QString error;
    if (!OpenClientsDatabase(dir.filePath(QStringLiteral("demo.mdb")), {}, &error)) {
        std::fprintf(stderr, "fixture: %s\n", qPrintable(error));
        return 2;
    }
    for (const char *table : {"DemoItems", "DemoPlan"})
        G().DbConnection->Execute(QStringLiteral("CREATE TABLE %1 (ItemID LONG NOT NULL PRIMARY KEY, Title VARCHAR(255), "
                                                 "Minutes LONG, SortNo LONG)")
                                      .arg(QLatin1String(table)));
    for (const Item &item : kItems)
        G().DbConnection->Execute(QStringLiteral("INSERT INTO DemoItems VALUES (%1, '%2', %3, %1)")
                                      .arg(item.id)
                                      .arg(QString::fromUtf8(item.title).replace(QLatin1Char('\''), QStringLiteral("''")))
                                      .arg(item.minutes));
    G().DbConnection->Execute(QStringLiteral("INSERT INTO DemoPlan SELECT ItemID, Title, Minutes, SortNo FROM DemoItems "
                                             "WHERE ItemID IN (1, 5, 8)"));

    QWidget form;
    form.setWindowTitle(QStringLiteral("Programm"));
    StyleDemoForm(form);
    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(DemoTitle(QStringLiteral("Programm zusammenstellen"), &form, font));
    auto *lists = new QHBoxLayout;
    lists->setSpacing(16);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    kv_List *items = MakeList(&form, QStringLiteral("kvl_Items"), QStringLiteral("DemoItems"), font);
    kv_List *plan = MakeList(&form, QStringLiteral("kvl_Plan"), QStringLiteral("DemoPlan"), font);
    left->addWidget(Caption(QStringLiteral("Programmpunkte"), &form, font));
    left->addWidget(items);
    right->addWidget(Caption(QStringLiteral("Ablauf"), &form, font));
    right->addWidget(plan);
    lists->addLayout(left);
    lists->addLayout(right);
    layout->addLayout(lists);
    auto *status = new QLabel(QStringLiteral("Zeilen mit der Maus ziehen: in der Liste umstellen oder in den Ablauf legen."),
                              &form);
    status->setFont(font);
    layout->addWidget(status);

    // The hosts: what a drop means is theirs to say. While a row is over a
    // list the status line tells what goes where.
    for (kv_List *target : {items, plan}) {
        QObject::connect(target, &kv_List::OLEDragOver, &form,
                         [status, target](QMimeData *data, int &effect, short &, short &, float &, float &, short &) {
                             if (effect == 0)
                                 return;
                             const int mark = target->DropMarkMode();
                             status->setText(QStringLiteral("Ziehen: %1  \u2192  %2 %3 Zeile %4")
                                                 .arg(data->text(), target->objectName(),
                                                      mark == 1 ? QStringLiteral("vor") : QStringLiteral("nach"))
                                                 .arg(target->CursorRow()));
                         });
    }
    const QRegularExpression dragText(QStringLiteral("^kv_List=(\\S+) ID=(-?\\d+) Row=(-?\\d+)$"));
    const QHash<QString, QString> tableOf = {{QStringLiteral("kvl_Items"), QStringLiteral("DemoItems")},
                                             {QStringLiteral("kvl_Plan"), QStringLiteral("DemoPlan")}};
    for (kv_List *target : {items, plan}) {
        QObject::connect(target, &kv_List::OLEDragDrop, &form,
                         [&, target](QMimeData *data, int &, short &, short &, float &, float &) {
                             const QRegularExpressionMatch m = dragText.match(data->text());
                             if (!m.hasMatch() || !tableOf.contains(m.captured(1)))
                                 return;
                             const QString table = tableOf.value(target->objectName());
                             const QString from = tableOf.value(m.captured(1));
                             // The running order gives nothing back to the item list.
                             if (table == QLatin1String("DemoItems") && from != table)
                                 return;
                             const int id = m.captured(2).toInt();
                             try {
                                 PlaceItem(table, from, id, target->DropID(), target->DropInsertMark());
                             } catch (const std::exception &e) {
                                 status->setText(QStringLiteral("Nicht abgelegt: %1").arg(QString::fromUtf8(e.what())));
                                 return;
                             }
                             target->Requery();
                             target->SetCursorID(Variant(id));
                             status->setText(QStringLiteral("%1 abgelegt: DropID %2, DropRow %3, DropInsertMark %4")
                                                 .arg(target->objectName(),
                                                      target->DropID().isEmpty() ? QStringLiteral("(leer)")
                                                                                 : target->DropID().toText())
                                                 .arg(target->DropRow())
                                                 .arg(target->DropInsertMark()));
                         });
    }

    form.adjustSize();
    form.show();
    items->Refresh();
    plan->Refresh();
    if (!shot)
        return app.exec();

    // ---- the scripted drags ----
    auto rowY = [](kv_List *list, int row, bool lower) {
        return double(list->GetHeaderHeight() + (row - 1) * list->RowHeight() + (lower ? 13 : 4));
    };
    // Drags the row at that position of the source; during runs while it is on.
    auto dragRow = [&](kv_List *source, int row, const std::function<int(QMimeData *)> &during) {
        kv_List::SetDragRunner([&](kv_List &, QMimeData *data, int) { return during(data); });
        const QPointF at(80, rowY(source, row, false));
        Press(source, at);
        Release(source, at);
        Press(source, at);
        Move(source, at + QPointF(4, 0), Qt::LeftButton);
        kv_List::SetDragRunner({});
    };
    bool good = true;
    auto check = [&](bool ok, const char *what) {
        std::printf("%s %s\n", ok ? "ok  " : "FAIL", what);
        good = good && ok;
    };

    // 1. "Apéro" (item 2) from the items over the running order, after its
    //    second row: grabbed while the drag is on, then dropped.
    dragRow(items, 2, [&](QMimeData *data) {
        DragOver(plan, QPointF(120, rowY(plan, 1, true)), data);
        DragOver(plan, QPointF(124, rowY(plan, 2, true)), data);
        const bool saved = form.grab().save(outDir + QStringLiteral("/kv_list_drag.png"));
        check(saved, "screenshot of the drag over the running order");
        return Drop(plan, QPointF(124, rowY(plan, 2, true)), data);
    });
    check(plan->DropID().toInteger() == 5 && plan->DropRow() == 2 && plan->DropInsertMark() == 2,
          "the drop on the running order arrives with DropID 5, DropRow 2, DropInsertMark 2");
    check(OrderedIDs(QStringLiteral("DemoPlan")) == QList<int>({1, 5, 2, 8}), "the running order is 1, 5, 2, 8");

    // 2. The first item dropped after the fourth: the items reorder.
    dragRow(items, 1, [&](QMimeData *data) { return Drop(items, QPointF(120, rowY(items, 4, true)), data); });
    check(OrderedIDs(QStringLiteral("DemoItems")) == QList<int>({2, 3, 4, 1, 5, 6, 7, 8}),
          "the item list reorders itself to 2, 3, 4, 1, 5, ...");

    // 3. Data from another application that looks like a row: refused.
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(kv_List::PrivateDragFormat), QByteArray());
    foreign.setText(QStringLiteral("kv_List=kvl_Items ID=7 Row=7"));
    const bool taken = DragOver(plan, QPointF(120, rowY(plan, 1, false)), &foreign);
    const int effect = Drop(plan, QPointF(120, rowY(plan, 1, false)), &foreign);
    check(!taken && effect == 0 && OrderedIDs(QStringLiteral("DemoPlan")) == QList<int>({1, 5, 2, 8}),
          "a drop from another application is refused");

    check(form.grab().save(outDir + QStringLiteral("/kv_list_drop_done.png")), "screenshot of the end state");
    std::printf("%s/kv_list_drag.png\n%s/kv_list_drop_done.png\n", qPrintable(outDir), qPrintable(outDir));
    return good ? 0 : 1;
}
