// Form translation on a small form with a control array, a tab widget and a list.
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/language.h"
#include "core/lib/texts.h"
#include "core/ui/translateform.h"
#include "platform/forms/form.h"

using namespace vlt;

namespace {

// One notice captured by the report handler set in initTestCase, so that a test can count the
// notices and compare their title and text.
struct Message
{
    QString title;
    QString text;
};

// frm_Test with lbl_Title, the array btn_Page(0..2), tbx_Name, fra_Box, a
// plain frame pic_Logo, tab_Pages with two tabs and lvw_List with two columns.
std::unique_ptr<QWidget> MakeForm()
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("frm_Test"));
    form->setWindowTitle(QStringLiteral("design"));
    // Only sets the object name. The three buttons share one name and differ only in
    // kControlIndexProperty, which is how a control array is built here.
    auto add = [&](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };
    add(new QLabel(QStringLiteral("design"), form.get()), "lbl_Title");
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QStringLiteral("design"), form.get());
        add(b, "btn_Page");
        // The indexes run from 0 to 2, so btn_Page(3) names no element in the reports rows.
        b->setProperty(kControlIndexProperty, i);
    }
    add(new QLineEdit(QStringLiteral("design"), form.get()), "tbx_Name");
    auto *box = new QGroupBox(QStringLiteral("design"), form.get());
    add(box, "fra_Box");
    // A plain QFrame has neither a text nor a title property, so the "control lacks the property"
    // row uses it.
    add(new QFrame(box), "pic_Logo");
    auto *tabs = new QTabWidget(form.get());
    add(tabs, "tab_Pages");
    // Two tabs give the indexes 0 and 1, so tab_Pages(2) lies beyond the last tab.
    tabs->addTab(new QWidget, QStringLiteral("design"));
    tabs->addTab(new QWidget, QStringLiteral("design"));
    auto *list = new QTreeWidget(form.get());
    add(list, "lvw_List");
    list->setHeaderLabels({QStringLiteral("design"), QStringLiteral("design")});
    // The icon on column 1 lets headerKeepsIcon check that setting that column's text leaves its
    // icon in place.
    list->headerItem()->setIcon(1, QIcon(QPixmap(8, 8)));
    return form;
}

// "what" is either "caption", "name:property" or "name:index:property". For example,
// "btn_Page:1:text" splits into btn_Page, 1 and text, finds the btn_Page whose index property is 1
// and returns its text. For tab_Pages and lvw_List, the middle part is a tab or column index and
// the property part is ignored.
QString Read(QWidget *form, const QString &what)
{
    if (what == QLatin1String("caption"))
        return form->windowTitle();
    const QStringList parts = what.split(QLatin1Char(':'));   // name[:index]:property
    const QString name = parts[0];
    const QString property = parts.last();
    if (name == QLatin1String("tab_Pages"))
        return form->findChild<QTabWidget *>(name)->tabText(parts[1].toInt());
    if (name == QLatin1String("lvw_List"))
        return form->findChild<QTreeWidget *>(name)->headerItem()->text(parts[1].toInt());
    // findChildren searches recursively. With only two parts, the first child of that name wins.
    // If nothing matches, "<missing>" makes the comparison fail instead of dereferencing null.
    for (QObject *o : form->findChildren<QObject *>(name)) {
        if (parts.size() == 3 && o->property(kControlIndexProperty).toInt() != parts[1].toInt())
            continue;
        return o->property(property.toLatin1()).toString();
    }
    return QStringLiteral("<missing>");
}

} // namespace

class TestTranslateForm : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Notices reported during the current test; init clears it, and m_previous keeps the handler
    // that cleanupTestCase puts back.
    QList<Message> m_messages;
    ReportHandler m_previous;

    // Writes the bytes unchanged into a file in the temporary folder, loads its lines and makes it
    // the chosen language file. A failed QVERIFY here only leaves this helper.
    void UseLanguage(const QByteArray &lines)
    {
        const QString path = m_dir.filePath(QStringLiteral("Test.language"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines);
        f.close();
        LoadLanguageLines(path);
        G().LanguageFilePath = path;
    }

private slots:
    void initTestCase()
    {
        m_previous = SetReportHandler([this](bool isError, const QString &title, const QString &text) {
            // Any report flagged as an error fails the test: notices about the language lines must
            // come as non-errors.
            QVERIFY(!isError);
            m_messages.append({title, text});
        });
    }
    void cleanupTestCase() { SetReportHandler(m_previous); }
    // Message texts fill @1 to @3 as the reports rows show. For frm_Test.btn_Page(3).ToolTipText,
    // text 952 gets 'btn_Page', '(3)' and 'ToolTipText'; in text 950, @3 is the form's name.
    void init()
    {
        m_messages.clear();
        ClearTexts();
        SetText(30, QStringLiteral("Hinweis"));
        SetText(950, QStringLiteral("Das Formular '@3' hat kein Steuerelement '@1' für '@2'."));
        SetText(951, QStringLiteral("Das Steuerelement '@1' hat keine Eigenschaft '@2'."));
        SetText(952, QStringLiteral("Das Steuerelement '@1' hat kein Element @3 für '@2'."));
    }

    void applies_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("expected");

        // Caption maps to a label's or button's text and to a group box's title. Text maps to a
        // line edit's text, and FormCaption maps to the window title.
        QTest::newRow("form caption") << QByteArray("frm_Test.FormCaption=Test") << "caption" << "Test";
        QTest::newRow("caption of a label")
            << QByteArray("frm_Test.lbl_Title.Caption=Titel") << "lbl_Title:text" << "Titel";
        QTest::newRow("indexed control")
            << QByteArray("frm_Test.btn_Page(1).Caption=Zwei") << "btn_Page:1:text" << "Zwei";
        QTest::newRow("indexed control leaves the others")
            << QByteArray("frm_Test.btn_Page(1).Caption=Zwei") << "btn_Page:2:text" << "design";
        QTest::newRow("text") << QByteArray("frm_Test.tbx_Name.Text=Name") << "tbx_Name:text" << "Name";
        QTest::newRow("caption of a frame")
            << QByteArray("frm_Test.fra_Box.Caption=Rahmen") << "fra_Box:title" << "Rahmen";
        // In a tool tip each "/n" becomes " - ", while in a caption it becomes CRLF (next row).
        QTest::newRow("tool tip with line breaks")
            << QByteArray("frm_Test.btn_Page(0).ToolTipText=Erste/nZweite/nDritte")
            << "btn_Page:0:toolTip" << "Erste - Zweite - Dritte";
        QTest::newRow("line break in a caption")
            << QByteArray("frm_Test.lbl_Title.Caption=a/nb") << "lbl_Title:text" << "a\r\nb";
        // Blanks around the key and the equals sign are ignored. Of the value, the leading blanks
        // stay and the trailing ones go.
        QTest::newRow("blanks: leading kept, trailing dropped")
            << QByteArray("  frm_Test.lbl_Title.Caption =  x  ") << "lbl_Title:text" << "  x";
        QTest::newRow("any letter case")
            << QByteArray("FRM_TEST.LBL_TITLE.caption=x") << "lbl_Title:text" << "x";
        QTest::newRow("tab caption") << QByteArray("frm_Test.tab_Pages(1).TabCaption=Seite 2")
                                     << "tab_Pages:1:tab" << "Seite 2";
        // Column headers count from 1: index 2 sets column 1.
        QTest::newRow("column header from 1")
            << QByteArray("frm_Test.lvw_List(2).ColumnHeaders=Spalte") << "lvw_List:1:header" << "Spalte";
        // A line starting with an apostrophe is a comment. Lines of another form are skipped even
        // when the value names this form, and unknown property words are skipped without a notice.
        QTest::newRow("comment line") << QByteArray("'frm_Test.lbl_Title.Caption=x") << "lbl_Title:text" << "design";
        QTest::newRow("another form's line")
            << QByteArray("frm_Other.lbl_Title.Caption=x") << "lbl_Title:text" << "design";
        QTest::newRow("a text naming this form")
            << QByteArray("frm_Other.lbl_Title.Caption=see frm_Test.lbl_Title") << "lbl_Title:text" << "design";
        QTest::newRow("unknown property word")
            << QByteArray("frm_Test.lbl_Title.BackColor=255") << "lbl_Title:text" << "design";
    }
    void applies()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, what);
        QFETCH(QString, expected);
        auto form = MakeForm();
        // A line ahead of the tested one, with CRLF endings, so the tested line is not the first
        // in the file.
        UseLanguage("kvtext.1=x\r\n" + line + "\r\n");
        TranslateForm(form.get());
        QCOMPARE(Read(form.get(), what), expected);
        QCOMPARE(m_messages.size(), 0);
    }

    // A form translates its own controls only: a form it holds (a page) has
    // its own lines, also for a control of the same name.
    void ownControlsOnly()
    {
        // The page is a forms::Form inside the form. Translating the outer form leaves it alone,
        // and only TranslateForm(page) applies the frm_Page lines.
        auto form = MakeForm();
        auto *page = new forms::Form;
        page->setParent(form.get());
        page->setObjectName(QStringLiteral("frm_Page"));
        auto *inner = new QLabel(QStringLiteral("design"), page);
        inner->setObjectName(QStringLiteral("lbl_Title"));
        UseLanguage("frm_Test.lbl_Title.Caption=Titel\r\nfrm_Page.lbl_Title.Caption=Seite\r\n");
        TranslateForm(form.get());
        // FindDirectChildrenOnly, because a recursive search could return the page's lbl_Title
        // instead.
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("lbl_Title"), Qt::FindDirectChildrenOnly)->text(),
                 QStringLiteral("Titel"));
        QCOMPARE(inner->text(), QStringLiteral("design"));
        TranslateForm(page);
        QCOMPARE(inner->text(), QStringLiteral("Seite"));
        QCOMPARE(m_messages.size(), 0);
    }

    // A line that doesn't fit the form: one notice naming the control and
    // the property, and the lines after it still apply.
    void reports_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown control") << QByteArray("frm_Test.btn_Nope.Caption=x")
                                         << "Das Formular 'frm_Test' hat kein Steuerelement 'btn_Nope' für 'Caption'.";
        // With nothing between the form's name and the property, the notice names the whole key as
        // the control.
        QTest::newRow("no control named")
            << QByteArray("frm_Test.Caption=x")
            << "Das Formular 'frm_Test' hat kein Steuerelement 'frm_Test.Caption' für 'Caption'.";
        QTest::newRow("control lacks the property")
            << QByteArray("frm_Test.pic_Logo.Caption=x") << "Das Steuerelement 'pic_Logo' hat keine Eigenschaft 'Caption'.";
        QTest::newRow("index no whole number")
            << QByteArray("frm_Test.btn_Page(a).Caption=x") << "Das Steuerelement 'btn_Page' hat kein Element (a) für 'Caption'.";
        QTest::newRow("index names no element")
            << QByteArray("frm_Test.btn_Page(3).ToolTipText=x")
            << "Das Steuerelement 'btn_Page' hat kein Element (3) für 'ToolTipText'.";
        QTest::newRow("array without index")
            << QByteArray("frm_Test.btn_Page.Caption=x") << "Das Steuerelement 'btn_Page' hat kein Element () für 'Caption'.";
        QTest::newRow("index on a single control")
            << QByteArray("frm_Test.lbl_Title(0).Caption=x") << "Das Steuerelement 'lbl_Title' hat kein Element (0) für 'Caption'.";
        QTest::newRow("tab beyond the last")
            << QByteArray("frm_Test.tab_Pages(2).TabCaption=x") << "Das Steuerelement 'tab_Pages' hat kein Element (2) für 'TabCaption'.";
        // On a control that is not a tab widget, TabCaption is reported as a missing property even
        // though an index is given.
        QTest::newRow("tab caption of a text box")
            << QByteArray("frm_Test.tbx_Name(0).TabCaption=x") << "Das Steuerelement 'tbx_Name' hat keine Eigenschaft 'TabCaption'.";
        QTest::newRow("column header 0")
            << QByteArray("frm_Test.lvw_List(0).ColumnHeaders=x")
            << "Das Steuerelement 'lvw_List' hat kein Element (0) für 'ColumnHeaders'.";
    }
    void reports()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, message);
        auto form = MakeForm();
        // The line after the faulty one must still apply, as the "danach" check at the end shows.
        UseLanguage(line + "\r\nfrm_Test.lbl_Title.Caption=danach\r\n");
        TranslateForm(form.get());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].title, QStringLiteral("Hinweis"));
        QCOMPARE(m_messages[0].text, message);
        QCOMPARE(Read(form.get(), QStringLiteral("lbl_Title:text")), QStringLiteral("danach"));
    }

    // Without the message texts the notice still names the line's key.
    void reportWithoutMessageTexts()
    {
        // Without text 950 the notice falls back to the line's key, with the value left out.
        ClearTexts();
        auto form = MakeForm();
        UseLanguage("frm_Test.btn_Nope.Caption=x\r\n");
        TranslateForm(form.get());
        QCOMPARE(m_messages.size(), 1);
        QCOMPARE(m_messages[0].text, QStringLiteral("frm_Test.btn_Nope.Caption"));
    }

    // With no language chosen the design texts stay.
    void noLanguage()
    {
        auto form = MakeForm();
        UseLanguage("frm_Test.lbl_Title.Caption=x\r\nfrm_Test.btn_Nope.Caption=x\r\n");
        // The lines are loaded, but with no language file chosen, TranslateForm changes nothing
        // and reports nothing.
        G().LanguageFilePath.clear();
        TranslateForm(form.get());
        QCOMPARE(Read(form.get(), QStringLiteral("lbl_Title:text")), QStringLiteral("design"));
        QCOMPARE(m_messages.size(), 0);
    }

    void headerKeepsIcon()
    {
        auto form = MakeForm();
        UseLanguage("frm_Test.lvw_List(2).ColumnHeaders=Spalte\r\n");
        TranslateForm(form.get());
        QVERIFY(!form->findChild<QTreeWidget *>(QStringLiteral("lvw_List"))->headerItem()->icon(1).isNull());
    }
};

QTEST_MAIN(TestTranslateForm)
#include "test_translateform.moc"
