// The Xfce desktop's icon position file: what the desktop would read from it,
// and changes that touch nothing but the moved icons' cells.
#include <QtTest>

#include "tools/iconlayout/xfce/xfceiconfile.h"

using namespace layvault::xfce;

namespace {

// A file as xfdesktop 4.18 writes it, with names that need care.
const QByteArray kSample =
    "[xfdesktop-version-4.10.3+-rcfile_format]\n"
    "4.10.3+=true\n"
    "\n"
    "[/home/u/Desktop/a file.txt]\n"
    "row=5\n"
    "col=0\n"
    "\n"
    "[/home/u/Desktop/x[1]=y.txt]\n"
    "row=1\n"
    "col=1\n"
    "\n"
    "[/home/u/Desktop/open[bracket=.txt]\n"
    "row=2\n"
    "col=3\n"
    "\n"
    "[/home/u/Desktop/Bücher Übersicht.pdf]\n"
    "row=4\n"
    "col=7\n"
    "\n"
    "[Trash]\n"
    "row=0\n"
    "col=9\n"
    "\n"
    "[/home/u/Desktop/no col]\n"
    "row=3\n"
    "\n"
    "[/home/u/Desktop/no row]\n"
    "col=3\n"
    "\n"
    "[some-other-tool]\n"
    "colour = blue\n"
    "# kept as it is\n"
    "\n"
    "[/home/u/Desktop/spaced]\n"
    "  row =  6  \n"
    "col=\t2\r\n"
    "\n"
    "[/home/u/Desktop/unplaced]\n"
    "row=-1\n"
    "col=-1\n";

// Returns null instead of failing when indexOf gives a negative index for an unknown name, so
// callers check the pointer before reading row, col or readable.
const IconEntry *Find(const IconFile &file, const QString &name)
{
    const int i = file.indexOf(name);
    return i < 0 ? nullptr : &file.icons().at(i);
}

} // namespace

class TestXfceIconFile : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the name the parser should key an entry by, whether its cell is readable, and
    // the row and col expected; row and col are compared only for readable entries, so the -1 in
    // unreadable rows is never checked.
    void read_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("blank") << "/home/u/Desktop/a file.txt" << true << 5 << 0;
        // The desktop reads "[/home/u/Desktop/x[1" from "[/home/u/Desktop/x[1]=y.txt]".
        QTest::newRow("name with ] is cut") << "/home/u/Desktop/x[1" << false << 1 << 1;
        QTest::newRow("[ and =") << "/home/u/Desktop/open[bracket=.txt" << true << 2 << 3;
        QTest::newRow("non-ASCII") << QStringLiteral("/home/u/Desktop/Bücher Übersicht.pdf") << true << 4 << 7;
        QTest::newRow("label key") << "Trash" << true << 0 << 9;
        // A group with only one of row and col still becomes an entry, but an unreadable one; the
        // row's value is kept only as a record of the sample.
        QTest::newRow("missing col") << "/home/u/Desktop/no col" << false << 3 << -1;
        QTest::newRow("missing row") << "/home/u/Desktop/no row" << false << -1 << 3;
        // A group without any position lines, not written by the desktop, is still listed as an
        // entry, only unreadable.
        QTest::newRow("unknown group") << "some-other-tool" << false << -1 << -1;
        // Blanks around key, "=" and value, a tab and a trailing carriage return must not stop the
        // value from being read: "  row =  6  " gives 6.
        QTest::newRow("blanks around values") << "/home/u/Desktop/spaced" << true << 6 << 2;
        // Both values present but negative count as no cell at all, so the entry is unreadable
        // rather than placed at -1, -1.
        QTest::newRow("not placed") << "/home/u/Desktop/unplaced" << false << -1 << -1;
    }
    void read()
    {
        QFETCH(QString, name);
        QFETCH(bool, readable);
        QFETCH(int, row);
        QFETCH(int, col);
        // Parsed afresh for each row, so no row depends on another.
        const IconFile file = IconFile::parse(kSample);
        const IconEntry *entry = Find(file, name);
        // The entry must exist even where readable is false; the name is printed on failure.
        QVERIFY2(entry, qPrintable(name));
        QCOMPARE(entry->readable, readable);
        if (readable) {
            QCOMPARE(entry->row, row);
            QCOMPARE(entry->col, col);
        }
    }

    // The version header is bookkeeping, not an icon: of the eleven groups in the sample only ten
    // become entries, and the first entry is the group after the header, in file order.
    void versionGroupIsNoIcon()
    {
        const IconFile file = IconFile::parse(kSample);
        QCOMPARE(file.indexOf(QLatin1String(kVersionGroup)), -1);
        QCOMPARE(file.icons().size(), 10);
        QCOMPARE(file.icons().first().name, QStringLiteral("/home/u/Desktop/a file.txt"));
    }

    // Moving one icon changes its two lines and nothing else.
    void moveKeepsEverythingElse()
    {
        IconFile file = IconFile::parse(kSample);
        QVERIFY(file.setPosition(QStringLiteral("/home/u/Desktop/Bücher Übersicht.pdf"), 12, 34));
        QVERIFY(file.setPosition(QStringLiteral("/home/u/Desktop/spaced"), 0, 0));
        // Built by replacing just the two moved groups' lines in the original text, so any other
        // byte the serializer changed would fail the comparison.
        QByteArray expected = kSample;
        expected.replace("row=4\ncol=7\n", "row=12\ncol=34\n");
        // A rewritten pair loses its odd spacing, tab and carriage return and comes out in the
        // plain "row=N\ncol=N\n" form.
        expected.replace("  row =  6  \ncol=\t2\r\n", "row=0\ncol=0\n");
        QCOMPARE(file.serialize(), expected);

        // Parsing the written text again shows the desktop would read the new cell, not only that
        // the text looks right.
        const IconFile back = IconFile::parse(file.serialize());
        const IconEntry *moved = Find(back, QStringLiteral("/home/u/Desktop/Bücher Übersicht.pdf"));
        QVERIFY(moved && moved->readable);
        QCOMPARE(moved->row, 12);
        QCOMPARE(moved->col, 34);
    }

    // Each row is a move setPosition must refuse: a name the desktop reads cut short, the header,
    // an unknown name, a negative value or one too large.
    void refusedMoves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::newRow("name cut at ]") << "/home/u/Desktop/x[1" << 0 << 0;
        QTest::newRow("the version group") << QString::fromLatin1(kVersionGroup) << 0 << 0;
        QTest::newRow("no such icon") << "/home/u/Desktop/gone" << 0 << 0;
        QTest::newRow("negative row") << "/home/u/Desktop/a file.txt" << -1 << 0;
        QTest::newRow("negative col") << "/home/u/Desktop/a file.txt" << 0 << -3;
        QTest::newRow("beyond 16 bits") << "/home/u/Desktop/a file.txt" << 40000 << 0;
    }
    void refusedMoves()
    {
        QFETCH(QString, name);
        QFETCH(int, row);
        QFETCH(int, col);
        IconFile file = IconFile::parse(kSample);
        QVERIFY(!file.setPosition(name, row, col));
        // A refused move leaves the text byte for byte as parsed; not even the header or spacing
        // is touched.
        QCOMPARE(file.serialize(), kSample);
    }

    // A group that lacks row or col gets the missing line inside the group.
    void moveAddsMissingKey()
    {
        // The group has row=3 but no col: row is rewritten in place and col is added straight
        // after it, before the blank line that ends the group, so it cannot fall into the next
        // group.
        IconFile file = IconFile::parse(kSample);
        QVERIFY(file.setPosition(QStringLiteral("/home/u/Desktop/no col"), 8, 9));
        QVERIFY(file.serialize().contains("[/home/u/Desktop/no col]\nrow=8\ncol=9\n\n[/home/u/Desktop/no row]\n"));
        const IconFile back = IconFile::parse(file.serialize());
        const IconEntry *entry = Find(back, QStringLiteral("/home/u/Desktop/no col"));
        QVERIFY(entry && entry->readable);
        QCOMPARE(entry->row, 8);
        QCOMPARE(entry->col, 9);
    }

    // An icon in the way loses its cell and nothing else; the desktop then
    // places it in a free one.
    void forgetPosition()
    {
        // Only the two position lines go; the header stays, so the entry remains and turns
        // unreadable, and the desktop picks a free cell for it.
        IconFile file = IconFile::parse(kSample);
        QVERIFY(file.forgetPosition(QStringLiteral("Trash")));
        QByteArray expected = kSample;
        expected.replace("[Trash]\nrow=0\ncol=9\n", "[Trash]\n");
        QCOMPARE(file.serialize(), expected);
        const IconEntry *trash = Find(file, QStringLiteral("Trash"));
        QVERIFY(trash && !trash->readable);

        // Refusals for a cut name, the header and an unknown name return false and leave the text
        // as it was after the first call.
        QVERIFY(!file.forgetPosition(QStringLiteral("/home/u/Desktop/x[1")));
        QVERIFY(!file.forgetPosition(QLatin1String(kVersionGroup)));
        QVERIFY(!file.forgetPosition(QStringLiteral("/home/u/Desktop/gone")));
        QCOMPARE(file.serialize(), expected);
    }

    // An entry whose icon is gone goes with all its lines, and with every
    // part of a repeated group; nothing else changes.
    void removeIcon()
    {
        IconFile file = IconFile::parse(kSample);
        // Removing by index drops the header, both lines and the blank line that follows, so the
        // file closes up with no gap.
        QVERIFY(file.removeIcon(file.indexOf(QStringLiteral("/home/u/Desktop/x[1"))));
        QByteArray expected = kSample;
        expected.replace("[/home/u/Desktop/x[1]=y.txt]\nrow=1\ncol=1\n\n", "");
        QCOMPARE(file.serialize(), expected);
        QCOMPARE(file.icons().size(), 9);
        // -1 and 9 are out of range once nine entries remain, and both are refused without change.
        QVERIFY(!file.removeIcon(-1));
        QVERIFY(!file.removeIcon(9));
        QCOMPARE(file.serialize(), expected);

        // "/a" appears in two groups; both go, and since this text had no header, serialize adds
        // one, followed by a blank line, before "[/b]".
        IconFile repeated = IconFile::parse("[/a]\nrow=1\ncol=1\n[/b]\nrow=0\ncol=0\n[/a]\nrow=7\n");
        QVERIFY(repeated.removeIcon(repeated.indexOf(QStringLiteral("/a"))));
        QCOMPARE(repeated.serialize(),
                 QByteArray("[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n[/b]\nrow=0\ncol=0\n"));
    }

    // The names a group's headers give in full, "]" included, as bytes: the
    // path of the icon's file.
    void wholeNames()
    {
        // "[/d/x]y.txt]" and "[/d/x]z.txt]" are both read as "/d/x" and merge into one entry
        // listing both full names in file order; the byte after "caf" is not valid UTF-8 and is
        // kept as a raw byte.
        const QByteArray data = "[/d/x]y.txt]\nrow=1\ncol=1\n[/d/caf\xe9]\n[/d/plain]\n[/d/x]z.txt]\n";
        const IconFile file = IconFile::parse(data);
        QCOMPARE(file.icons().size(), 3);
        QCOMPARE(file.icons().at(0).wholeNames, (QList<QByteArray>{"/d/x]y.txt", "/d/x]z.txt"}));
        QCOMPARE(file.icons().at(1).wholeNames, QList<QByteArray>{"/d/caf\xe9"});
        QCOMPARE(file.icons().at(2).wholeNames, QList<QByteArray>{"/d/plain"});
    }

    // Without the version group the desktop matches icons by label, so a
    // written file always has it.
    void versionGroupAddedWhenMissing()
    {
        // A file without the header gets it, with a blank line, in front of the first group, while
        // the moved group still ends the file.
        const QByteArray old = "[/home/u/Desktop/a]\nrow=1\ncol=2\n";
        IconFile file = IconFile::parse(old);
        QVERIFY(file.setPosition(QStringLiteral("/home/u/Desktop/a"), 3, 4));
        const QByteArray out = file.serialize();
        QVERIFY(out.startsWith("[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n"));
        QVERIFY(out.endsWith("[/home/u/Desktop/a]\nrow=3\ncol=4\n"));
    }

    // The desktop merges groups of one name and takes the last value.
    void repeatedGroupLastValueWins()
    {
        // Row comes from the later "[/a]" group (7) and col from the earlier one (1); after
        // setPosition a fresh parse must give 2 and 5, so no older line in either part may still
        // win.
        const QByteArray data = "[/a]\nrow=1\ncol=1\n[/b]\nrow=0\ncol=0\n[/a]\nrow=7\n";
        IconFile file = IconFile::parse(data);
        QCOMPARE(file.icons().size(), 2);
        const IconEntry *a = Find(file, QStringLiteral("/a"));
        QVERIFY(a && a->readable);
        QCOMPARE(a->row, 7);
        QCOMPARE(a->col, 1);
        QVERIFY(file.setPosition(QStringLiteral("/a"), 2, 5));
        const IconEntry *moved = Find(IconFile::parse(file.serialize()), QStringLiteral("/a"));
        QVERIFY(moved);
        QCOMPARE(moved->row, 2);
        QCOMPARE(moved->col, 5);
    }

    void nonUtf8NameIsUnreadable()
    {
        // A name that is not valid UTF-8 gives an entry that cannot be read or moved; serialize
        // still puts the header in front of the unchanged text.
        const QByteArray data = "[/home/u/Desktop/caf\xe9]\nrow=1\ncol=1\n";
        const IconFile file = IconFile::parse(data);
        QCOMPARE(file.icons().size(), 1);
        QVERIFY(!file.icons().first().readable);
        IconFile copy = file;
        QVERIFY(!copy.setPosition(file.icons().first().name, 2, 2));
        QCOMPARE(copy.serialize(), QByteArray("[xfdesktop-version-4.10.3+-rcfile_format]\n4.10.3+=true\n\n") + data);
    }

    // "[" and "=" pass inside a name; "]" would cut the name the desktop reads, a line break would
    // break the group's header line, and the header's own name is reserved.
    void writableNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("writable");
        QTest::newRow("path") << "/home/u/Desktop/a b" << true;
        QTest::newRow("[ and =") << "/x/[a=b" << true;
        QTest::newRow("umlauts") << QStringLiteral("/x/Grüße") << true;
        QTest::newRow("]") << "/x/a]b" << false;
        QTest::newRow("line break") << "/x/a\nb" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("version group") << QString::fromLatin1(kVersionGroup) << false;
    }
    void writableNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, writable);
        QCOMPARE(IconFile::isWritableName(name), writable);
    }
};

QTEST_APPLESS_MAIN(TestXfceIconFile)
#include "test_xfceiconfile.moc"
