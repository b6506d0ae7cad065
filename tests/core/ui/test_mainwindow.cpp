// The main window on the offscreen platform with recording pages, a recording
// display and icon tool, and a database of its own: the load, the page
// changes behind the cover, the search, the quit question and the shutdown.

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/schemafixture.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/ui/cover.h"
#include "core/ui/dialogs.h"
#include "core/ui/dialogs_seam.h"
#include "core/ui/mainwindow.h"
#include "platform/base/oledate.h"
#include "platform/base/progpath.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"
#include "platform/forms/clock.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include "vlt_version.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

using namespace vlt;

Q_DECLARE_METATYPE(vlt::DialogAnswer)

namespace {

// What the recording parts saw, in order.
QStringList g_log;
// Set by each ShowTimeBar override to whether the two references it got are G().TimeFromHours and
// G().TimeToHours themselves, not other variables; load() checks it.
bool g_passedGlobals = false;

// Availability page that records each call it gets in g_log; the main window reaches it through
// the factory that initTestCase passes to SetMainWindowParts.
class FakeAvailability : public forms::Form, public AvailabilityPage
{
public:
    FakeAvailability()
    {
        // Gives the page a btn_SelectTime button, parented to the form, so SetTimeButtonPictures
        // has a button to set; timeButtonPictures reads its pictures back.
        btn_SelectTime = new forms::PushButton(this);
        setObjectName(QStringLiteral("frm_Availability"));
    }
    forms::Form &PageForm() override { return *this; }
    // Besides logging, writes 9.5 into from, so load() can see that a value the page writes
    // through the reference lands in G().TimeFromHours.
    void ShowTimeBar(double &from, double &to) override
    {
        g_passedGlobals = &from == &G().TimeFromHours && &to == &G().TimeToHours;
        from = 9.5;   // the view writes the fitted window back
        g_log << QStringLiteral("A.ShowTimeBar");
    }
    // The bool goes to QString::arg as an int, so false shows as 0: the expected log reads
    // "A.SetTimeFilter(0)".
    void SetTimeFilter(bool clear) override { g_log << QStringLiteral("A.SetTimeFilter(%1)").arg(clear); }
    void RefreshTimeBar() override { g_log << QStringLiteral("A.RefreshTimeBar"); }
    void SetFilter(const QString &text, bool clear) override
    {
        g_log << QStringLiteral("A.SetFilter(%1,%2)").arg(text).arg(clear);
    }
    // Optional hook run from Form_Unload; closeVLT sets it to record whether the connection is
    // open and how many reservations are left when the page is unloaded.
    std::function<void()> onUnload;

protected:
    // Runs the hook only when one is set, so tests that leave it empty unload the page without
    // effect.
    void Form_Unload() override
    {
        if (onUnload)
            onUnload();
    }
};

// Reservations page: logs the same kinds of calls, but its SetTimeFilter and SetFilter take no
// clear flag, and its ShowTimeBar leaves both times unchanged.
class FakeReservations : public forms::Form, public ReservationsPage
{
public:
    FakeReservations() { btn_SelectTime = new forms::PushButton(this); }
    forms::Form &PageForm() override { return *this; }
    void ShowTimeBar(double &from, double &to) override
    {
        g_passedGlobals = &from == &G().TimeFromHours && &to == &G().TimeToHours;
        g_log << QStringLiteral("R.ShowTimeBar");
    }
    void SetTimeFilter() override { g_log << QStringLiteral("R.SetTimeFilter"); }
    void RefreshTimeBar() override { g_log << QStringLiteral("R.RefreshTimeBar"); }
    void SetFilter(const QString &text) override { g_log << QStringLiteral("R.SetFilter(%1)").arg(text); }
};

// Customers page with no time bar, only SetFilter, so showMainTab expects no page calls when
// switching to page 3.
class FakeCustomers : public forms::Form, public CustomersPage
{
public:
    forms::Form &PageForm() override { return *this; }
    void SetFilter(const QString &text) override { g_log << QStringLiteral("C.SetFilter(%1)").arg(text); }
};

class FakeDatePicker : public forms::Form
{
protected:
    // Logs each load, which lets datePickerLoadedHidden count that the date picker is loaded
    // exactly once.
    void Form_Load() override { g_log << QStringLiteral("D.Load"); }
};

// An editor still open at shutdown.
class FakeEditor : public forms::Form
{
public:
    // Hook run at unload; closeVLT uses it to check AppClosing and to close the main window from
    // inside the shutdown.
    std::function<void()> onUnload;

protected:
    void Form_Unload() override
    {
        if (onUnload)
            onUnload();
    }
};

// The pictures of a language's folder: each file a colour of its own.
const struct
{
    // Name of the file that init() writes into PictureFolder(); the main window loads its pictures
    // from that folder.
    const char *file;
    // Fill colour of the 40x20 image saved under that name, later read back with ColorOf and
    // compared with Near.
    QRgb color;
} kPictures[] = {{"logo.jpg", 0xff2040a0},
                 {"availability.jpg", 0xff208020},
                 {"availability_active.jpg", 0xffa0a020},
                 {"reservation.jpg", 0xff802020},
                 {"reservation_active.jpg", 0xffa02080},
                 {"customer.jpg", 0xff202080},
                 {"customer_active.jpg", 0xff20a0a0},
                 {"search.jpg", 0xff606060},
                 {"search_active.jpg", 0xffe0e0e0}};

// True when red, green and blue each differ by less than 12; alpha is ignored. The images are
// saved as JPG, so their colours need not come back exactly. Example: 0xff2040a0 and 0xff2a40a0
// differ only in red, 0x20=32 against 0x2a=42, a gap of 10, so they count as near.
bool Near(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) < 12 && qAbs(qGreen(a) - qGreen(b)) < 12 && qAbs(qBlue(a) - qBlue(b)) < 12;
}

QRgb ColorOf(const QPixmap &pixmap)
{
    // Takes the pixel at the centre, (20,10) for the 40x20 pictures, and gives 0 for a null
    // pixmap.
    return pixmap.isNull() ? 0 : pixmap.toImage().pixel(pixmap.width() / 2, pixmap.height() / 2);
}

// Linear lookup in kPictures; a file name not in the table gives 0.
QRgb ColorOfFile(const char *file)
{
    for (const auto &p : kPictures)
        if (qstrcmp(p.file, file) == 0)
            return p.color;
    return 0;
}

bool Same(const QPixmap &a, const QPixmap &b)
{
    // Compares cache keys, so it is true only when b holds the same pixmap data as a, not merely
    // equal pixels. A null a never counts as the same, so two null pixmaps don't pass.
    return !a.isNull() && a.cacheKey() == b.cacheKey();
}

} // namespace

// Qt Test class: initTestCase installs the recording hooks once, init rebuilds the picture files,
// database and globals before each test function and data row, and cleanup unloads every form,
// closes the database and returns to the real clock.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Exit codes passed to the program end handler, one entry per end.
    QList<int> m_ends;
    // Process starts and screen mode changes in the order they happened; fullScreen compares it
    // row by row.
    QStringList m_display;
    // Decremented at each successful read, and once it reaches 0 every read fails. Example: 2 lets
    // two reads succeed and fails the third.
    int m_readsLeft = -1;                 // display reads that succeed; -1 all
    std::function<void()> m_onApply;      // runs at each change of the screen mode
    std::function<void()> m_onRead;       // runs at each read of the screen mode
    // Mode the display read reports. The apply hook writes width and height back but not the rate,
    // so a later read sees the applied size.
    display::DisplayMode m_mode;

    QString DbFile() const { return m_dir.filePath(QStringLiteral("Data/data.mdb")); }
    QString PictureFolder() const { return m_dir.filePath(QStringLiteral("language/Deutsch")); }

    // Returns the frm_Main form through forms::Get; load and datePickerLoadedHidden call it to
    // bring up the window and then inspect what its load did.
    static frm_Main &Main() { return forms::Get<frm_Main>(); }

    QString Scalar(const QString &sql)
    {
        auto rs = G().DbConnection->OpenRecordset(sql);
        // Text of the first column of the first row, or a null QString when there is no row; used
        // for the Count(*) queries.
        return rs->EOF_() ? QString() : rs->Field(0).toText();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Data"))));
        QVERIFY(QDir().mkpath(PictureFolder()));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Pictures"))));
        // Points the program folder at the temporary directory, so Data, the language pictures and
        // Pictures are all looked up there.
        SetProgramFolder(m_dir.path());

        // Factories for the three pages and the date picker. The last two parts stay empty;
        // closeVLT later fills stopBackgroundWork and clears it again.
        SetMainWindowParts({[]() -> AvailabilityPage & { return forms::Get<FakeAvailability>(); },
                            []() -> ReservationsPage & { return forms::Get<FakeReservations>(); },
                            []() -> CustomersPage & { return forms::Get<FakeCustomers>(); },
                            []() -> forms::Form & { return forms::Get<FakeDatePicker>(); },
                            {},
                            {}});
        // The end handler only records the code, so a test can check how often and with what code
        // the program ended.
        SetProgramEndHandler([this](int code) { m_ends << code; });
        // Records the program's file name and its arguments and reports success, so the fullScreen
        // rows can expect strings like "start Layvault /r".
        SetProcessStarter([this](const QString &program, const QStringList &arguments) {
            m_display << QStringLiteral("start %1 %2").arg(QFileInfo(program).fileName(), arguments.join(' '));
            return true;
        });
        // Records the wait as well; fullScreenAwaitsTheIconTool removes this starter for one test
        // so that the real tool runs.
        SetWaitingProcessStarter([this](const QString &program, const QStringList &arguments, int waitMs) {
            m_display << QStringLiteral("start %1 %2 and wait %3 ms")
                             .arg(QFileInfo(program).fileName(), arguments.join(' '))
                             .arg(waitMs);
            return true;
        });
        SetDisplayBackend({[this](display::DisplayMode &mode) {
                               // Runs before the failure check, so the timing test sees every
                               // read, including ones that fail.
                               if (m_onRead)
                                   m_onRead();
                               // With no successful reads left, the read fails and mode is left
                               // untouched.
                               if (m_readsLeft == 0)
                                   return false;
                               if (m_readsLeft > 0)
                                   --m_readsLeft;
                               mode = m_mode;
                               return true;
                           },
                           [this](const display::DisplayMode &mode) {
                               // Logs the mode and runs m_onApply before the new size is stored;
                               // the apply always reports success.
                               m_display << QStringLiteral("apply %1x%2 rate %3").arg(mode.width).arg(mode.height)
                                                .arg(mode.rate);
                               if (m_onApply)
                                   m_onApply();
                               m_mode.width = mode.width;
                               m_mode.height = mode.height;
                               return true;
                           }});
        // Sets texts 144 to 149 to "text N", so the search and quit tests can name the expected
        // title and message by number.
        for (int n : {144, 145, 146, 147, 148, 149})
            SetText(n, QStringLiteral("text %1").arg(n));
    }

    void init()
    {
        // Writes every picture again before each test, because pictures() deletes one file and
        // overwrites another.
        for (const auto &p : kPictures) {
            QImage image(40, 20, QImage::Format_RGB32);
            image.fill(p.color);
            QVERIFY(image.save(QDir(PictureFolder()).filePath(QLatin1String(p.file)), "JPG", 100));
        }
        // Removes any data_bak.mdb in the data folder so each test starts without one.
        QFile::remove(m_dir.filePath(QStringLiteral("Data/data_bak.mdb")));
        // The database file must exist before OpenDatabase opens it.
        QVERIFY(fixture::MakeDatabase(DbFile()));
        GlobalState &g = G();
        g.SettingsFilePath = m_dir.filePath(QStringLiteral("Data/vorlanta.ini"));
        QVERIFY(OpenDatabase());
        g.LanguageName = QStringLiteral("Deutsch");
        g.UseFullscreen = false;
        g.UseUserManagement = false;
        // Starts false so load() can see the load switch it to true and store it.
        g.HideWizard = false;
        g.AppClosing = false;
        // Fade of 400 ms; quickTabChanges expects it as the cover's FadeMs, and minimisedWindow
        // expects it as CoverFadeTime.
        g.TabFadeTime = 400;
        g.CurrentPage = 0;
        g.ResvAutoDeleteFX = 1;
        // -1 is not a value the load is expected to leave, so load()'s check for 2 shows that the
        // load set it.
        SearchTarget = -1;
        g_log.clear();
        m_ends.clear();
        m_display.clear();
        m_readsLeft = -1;
        // The display reports 1280x1024 at rate 60 unless a test changes m_mode.
        m_mode = display::DisplayMode{1280, 1024, 60, 1};
        // Manual clock at 1000, so a cover made now has StartTick 1000, and time moves on only
        // with Clock::Advance.
        forms::Clock::UseManual(1000);
    }

    void cleanup()
    {
        forms::UnloadAll();
        // Delivers pending deferred deletions so that widgets queued for deletion are gone before
        // the next test loads its forms.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fixture::CloseDatabase();
        ReleaseDatabaseLock();
        forms::Clock::UseReal();
    }

    void load()
    {
        frm_Main &main = Main();
        // Title built from the major and minor version macros.
        QCOMPARE(main.windowTitle(), QStringLiteral("vorlanta %1.%2").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR));
        QCOMPARE(main.size(), QSize(1024, 768));
        QCOMPARE(forms::MainWindow(), &main);
        // The pages live in their containers, at their top left.
        const struct
        {
            QWidget *page;
            QWidget *container;
        } pages[] = {{&forms::Get<FakeAvailability>(), main.cont_Availability},
                     {&forms::Get<FakeReservations>(), main.cont_Reservations},
                     {&forms::Get<FakeCustomers>(), main.cont_Customers}};
        // Each page is a child widget of its container, placed at (0,0) and visible within it.
        for (const auto &p : pages) {
            QCOMPARE(p.page->parentWidget(), p.container);
            QVERIFY(!p.page->isWindow());
            QCOMPARE(p.page->pos(), QPoint(0, 0));
            QVERIFY(p.page->isVisibleTo(p.container));
        }
        // Page 1 with the view's time window; no cover before the window shows.
        QCOMPARE(G().CurrentPage, 1);
        // 2 is the search target for page 1, the same as the availability row of showMainTab.
        QCOMPARE(SearchTarget, 2);
        QVERIFY(g_passedGlobals);
        QCOMPARE(G().TimeFromHours, 9.5);
        // During the load the date picker loads first, then page 1's time bar is shown, its filter
        // set with clear 0, and the bar refreshed.
        QCOMPARE(g_log, (QStringList{"D.Load", "A.ShowTimeBar", "A.SetTimeFilter(0)", "A.RefreshTimeBar"}));
        // The window has not been shown yet, so switching to page 1 made no cover.
        QVERIFY(!CoverActive);
        QVERIFY(!forms::IsLoaded<frm_Cover>());
        // The first start is over: the wizard stays away from now on.
        QVERIFY(G().HideWizard);
        // The flag is also written to tbl_Settings, exactly one row with HideWizard set.
        QCOMPARE(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Settings WHERE HideWizard<>0")), QStringLiteral("1"));
        // Full screen is off, so no process was started and no screen mode applied.
        QVERIFY(m_display.isEmpty());
        // The size saved at load is the mode the display read reported in init.
        QCOMPARE(main.SavedPelsWidth, 1280);
        QCOMPARE(main.SavedPelsHeight, 1024);
        QVERIFY(!main.ResolutionChanged);
        QVERIFY(m_ends.isEmpty());
    }

    void pictures()
    {
        frm_Main &main = Main();
        QVERIFY(Near(ColorOf(main.pic_Logo->pixmap()), ColorOfFile("logo.jpg")));
        const struct
        {
            forms::PushButton *button;
            const char *normal;
            const char *active;
        } buttons[] = {{main.btn_Availability, "availability.jpg", "availability_active.jpg"},
                       {main.btn_Reservation, "reservation.jpg", "reservation_active.jpg"},
                       {main.btn_Customers, "customer.jpg", "customer_active.jpg"},
                       {main.btn_Search, "search.jpg", "search_active.jpg"}};
        for (const auto &b : buttons) {
            QVERIFY2(Near(ColorOf(b.button->PictureNormal()), ColorOfFile(b.normal)), b.normal);
            QVERIFY2(Near(ColorOf(b.button->PictureActive()), ColorOfFile(b.active)), b.active);
        }
        // Before any switch the search button shows its normal picture, sharing the same pixmap
        // data.
        QVERIFY(Same(main.btn_Search->Picture(), main.btn_Search->PictureNormal()));

        // A language folder without "search_active.jpg" keeps the picture there was.
        QVERIFY(QFile::remove(QDir(PictureFolder()).filePath(QStringLiteral("search_active.jpg"))));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(0xff00ff00);
        // Overwrites search.jpg in green while search_active.jpg is missing, then loads the
        // pictures again.
        QVERIFY(image.save(QDir(PictureFolder()).filePath(QStringLiteral("search.jpg")), "JPG", 100));
        const QPixmap before = main.btn_Search->PictureActive();
        main.LoadGFXs();
        // With its file gone, the active picture keeps the very pixmap it had before.
        QVERIFY(Same(main.btn_Search->PictureActive(), before));
        // The normal picture does reload and is now green.
        QVERIFY(Near(ColorOf(main.btn_Search->PictureNormal()), 0xff00ff00));
    }

    void showMainTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("container");
        QTest::addColumn<int>("searchTarget");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("availability") << 1 << "btn_Availability" << "cont_Availability" << 2
                                      << QStringList{"A.ShowTimeBar", "A.SetTimeFilter(0)", "A.RefreshTimeBar"};
        QTest::newRow("reservations") << 2 << "btn_Reservation" << "cont_Reservations" << 1
                                      << QStringList{"R.ShowTimeBar", "R.SetTimeFilter", "R.RefreshTimeBar"};
        QTest::newRow("customers") << 3 << "btn_Customers" << "cont_Customers" << 0 << QStringList{};
        // Another value: only the page number and the date picker.
        QTest::newRow("other value") << 7 << "btn_Reservation" << "cont_Reservations" << 1 << QStringList{};
    }
    void showMainTab()
    {
        QFETCH(int, tab);
        QFETCH(QString, active);
        QFETCH(QString, container);
        QFETCH(int, searchTarget);
        QFETCH(QStringList, calls);
        frm_Main &main = Main();
        // Starts on page 2 with the date picker shown, so every row checks that the switch hides
        // it; clearing the log leaves only the switch's calls.
        main.ShowMainTab(2);
        forms::Get<FakeDatePicker>().show();
        g_log.clear();

        main.ShowMainTab(tab);
        QCOMPARE(G().CurrentPage, tab);
        QCOMPARE(SearchTarget, searchTarget);
        QCOMPARE(g_log, calls);
        QVERIFY(!forms::Get<FakeDatePicker>().isVisible());
        // Exactly the expected button shows its active picture, and the others show their normal
        // ones.
        for (forms::PushButton *b : {main.btn_Availability, main.btn_Reservation, main.btn_Customers})
            QVERIFY2(Same(b->Picture(), b->objectName() == active ? b->PictureActive() : b->PictureNormal()),
                     qPrintable(b->objectName()));
        // Only the expected container is visible inside the window.
        for (QWidget *c : {main.cont_Availability, main.cont_Reservations, main.cont_Customers})
            QCOMPARE(c->isVisibleTo(&main), c->objectName() == container);
    }

    // The date picker that isn't loaded yet is loaded hidden.
    void datePickerLoadedHidden()
    {
        // Bringing up the main window alone loads the date picker, which is then not visible.
        Main();
        QVERIFY(forms::IsLoaded<FakeDatePicker>());
        QVERIFY(!forms::Get<FakeDatePicker>().isVisible());
        QCOMPARE(g_log.count(QStringLiteral("D.Load")), 1);
    }

    // Two quick changes: one cover, whose fade starts again at full opacity.
    void quickTabChanges()
    {
        // The window is shown, so this page change puts up a cover showing the window's picture
        // over the window's exact screen rectangle.
        frm_Main &main = Main();
        main.show();
        main.ShowMainTab(2);
        frm_Cover *cover = forms::Loaded<frm_Cover>();
        QVERIFY(cover);
        QVERIFY(CoverActive);
        QVERIFY(cover->isVisible());
        QCOMPARE(cover->Picture().deviceIndependentSize().toSize(), main.size());
        QCOMPARE(cover->geometry(), QRect(main.mapToGlobal(QPoint(0, 0)), main.size()));
        QCOMPARE(cover->FadeMs, 400);
        // 1000 is the manual clock value set in init.
        QCOMPARE(cover->StartTick, 1000u);

        // At 150 of 400 ms the fade has begun, so the alpha is already below 255.
        forms::Clock::Advance(150);
        QVERIFY(cover->CurrentAlpha < 255);
        // A second change during the fade reuses the one cover: its start tick moves to the
        // current 1150 and its alpha returns to 255.
        main.ShowMainTab(3);
        QCOMPARE(forms::Loaded<frm_Cover>(), cover);
        int covers = 0;
        for (forms::Form *f : forms::LoadedForms())
            covers += qobject_cast<frm_Cover *>(f) != nullptr;
        QCOMPARE(covers, 1);
        QCOMPARE(cover->StartTick, 1150u);
        QCOMPARE(cover->CurrentAlpha, 255);
        QVERIFY(main.cont_Customers->isVisibleTo(&main));

        // 400 ms after the restart, at 1550, the fade is over and the cover is gone.
        forms::Clock::Advance(400);
        QVERIFY(!CoverActive);
        QVERIFY(!forms::IsLoaded<frm_Cover>());
    }

    // A minimised window changes its page without a cover.
    void minimisedWindow()
    {
        frm_Main &main = Main();
        main.showMinimized();
        QVERIFY(main.isMinimized());
        main.ShowMainTab(2);
        QVERIFY(!CoverActive);
        QVERIFY(main.cont_Reservations->isVisibleTo(&main));
        // The fade time still equals TabFadeTime, 400, although no cover was made.
        QCOMPARE(CoverFadeTime, 400);
    }

    void search_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("fromPage");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("calls");
        // Titles per page: 148 for availability, 147 for reservations, 146 for customers; the
        // availability filter gets clear flag 0.
        QTest::newRow("availability") << 1 << false << true << "text 148" << QStringList{"A.SetFilter(Anna Berg,0)"};
        QTest::newRow("reservations") << 2 << false << true << "text 147" << QStringList{"R.SetFilter(Anna Berg)"};
        QTest::newRow("customers") << 3 << false << true << "text 146" << QStringList{"C.SetFilter(Anna Berg)"};
        // F3 pressed in the customers page itself has the same effect as F3 on the main window.
        QTest::newRow("key in a page") << 3 << true << true << "text 146" << QStringList{"C.SetFilter(Anna Berg)"};
        // A cancelled search still asks once with the page's title but filters nothing.
        QTest::newRow("cancelled") << 1 << false << false << "text 148" << QStringList{};
    }
    // F3 asks for the search text with the page's title and filters that page.
    void search()
    {
        // F3 with a queued answer: the dialog is asked exactly once, and the message is always
        // text 149.
        QFETCH(int, tab);
        QFETCH(bool, fromPage);
        QFETCH(bool, confirm);
        QFETCH(QString, title);
        QFETCH(QStringList, calls);
        frm_Main &main = Main();
        main.ShowMainTab(tab);
        forms::Get<FakeDatePicker>().show();
        g_log.clear();

        // Queues the answer and the text the next dialog returns; Asked() lists each dialog that
        // was shown.
        DialogSeam seam;
        seam.Queue(confirm ? DialogAnswer::OK : DialogAnswer::Cancel, QStringLiteral("Anna Berg"));
        QWidget *target = fromPage ? static_cast<QWidget *>(&forms::Get<FakeCustomers>()) : &main;
        QTest::keyClick(target, Qt::Key_F3);
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].form, QStringLiteral("frm_Search"));
        QCOMPARE(frm_Search::Title, title);
        QCOMPARE(frm_Search::Message, QStringLiteral("text 149"));
        QCOMPARE(g_log, calls);
        // The date picker is hidden in every row, the cancelled one too.
        QVERIFY(!forms::Get<FakeDatePicker>().isVisible());
    }

    // The search button does the same; a search target outside 0 to 2 asks nothing.
    void searchButton()
    {
        // The load leaves the search target at 2, so the first click filters the availability
        // page.
        frm_Main &main = Main();
        DialogSeam seam;
        seam.Queue(DialogAnswer::OK, QStringLiteral("Saal"));
        main.btn_Search->PerformClick();
        QCOMPARE(g_log.last(), QStringLiteral("A.SetFilter(Saal,0)"));
        // With the target outside 0 to 2 the click shows no dialog, so the count stays at the
        // first dialog.
        SearchTarget = 5;
        main.btn_Search->PerformClick();
        QCOMPARE(seam.Asked().size(), 1);
    }

    void quit_data()
    {
        QTest::addColumn<DialogAnswer>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("no") << DialogAnswer::Cancel << false;
        QTest::newRow("yes") << DialogAnswer::OK << true;
    }
    void quit()
    {
        // The quit question is dialog type 2 with texts 144 and 145. Only OK ends the program with
        // code 0, hides the window, sets AppClosing and unloads the pages; Cancel leaves
        // everything as it was.
        QFETCH(DialogAnswer, answer);
        QFETCH(bool, ends);
        frm_Main &main = Main();
        main.show();
        DialogSeam seam;
        seam.Queue(answer);
        main.btn_Quit->PerformClick();
        QCOMPARE(seam.Asked().size(), 1);
        QCOMPARE(seam.Asked()[0].dialogType, 2);
        QCOMPARE(frm_Dialog::Title, QStringLiteral("text 144"));
        QCOMPARE(frm_Dialog::Message, QStringLiteral("text 145"));
        QCOMPARE(m_ends, ends ? QList<int>{0} : QList<int>{});
        QCOMPARE(main.isVisible(), !ends);
        QCOMPARE(G().AppClosing, ends);
        QCOMPARE(forms::IsLoaded<FakeAvailability>(), !ends);
    }

    // The shutdown in its order: the work in the background stopped first (it
    // is never waited for), old reservations deleted, every other form
    // unloaded while the connection is open, the connection closed, the file
    // compacted with its copy beside it, exit code 0; once only.
    void closeVLT()
    {
        // Row 1 ended thirty days back and is not part of a series; row 2 has the same dates with
        // RepParentID 7; row 3 lies one day ahead. With a 7-day limit only row 1 is old enough to
        // delete.
        const double old = Now() - 30;
        // The dates go into the SQL as fixed-point numbers with six decimals.
        QVERIFY(fixture::RunSql(DbFile(), QStringLiteral(
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, RepParentID) VALUES (1, %1, %2, 0);"
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, RepParentID) VALUES (2, %1, %2, 7);"
            "INSERT INTO tbl_Reservations (ReservationID, BeginDate, EndDate, RepParentID) VALUES (3, %3, %3, 0);")
            .arg(old, 0, 'f', 6).arg(old + 0.1, 0, 'f', 6).arg(Now() + 1, 0, 'f', 6).toUtf8()));
        G().ResvAutoDeleteFX = 2;   // 7 days
        frm_Main &main = Main();
        main.show();
        // Path of the file actually opened, taken before DbPath changes, so the checks below look
        // at that file.
        const QString opened = QFileInfo(DbFile()).canonicalFilePath();
        // Shutdown must compact the open file; the last checks confirm that nothing was made at
        // elsewhere.mdb.
        G().DbPath = m_dir.filePath(QStringLiteral("elsewhere.mdb"));   // the settings editor chose another file

        QStringList seen;
        // Installing empty parts hands back the current ones, which are changed and put back so
        // the page factories stay.
        MainWindowParts parts = SetMainWindowParts({});
        // Expected shown=1 and rows=3: this runs first, before the window hides and before the old
        // reservation is deleted.
        parts.stopBackgroundWork = [&] {
            seen << QStringLiteral("background stopped, shown=%1, rows=%2")
                        .arg(main.isVisible())
                        .arg(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Reservations")));
        };
        SetMainWindowParts(parts);
        // Expected open=1 and rows=2: the page unloads after the deletion but before the
        // connection closes.
        forms::Get<FakeAvailability>().onUnload = [&] {
            seen << QStringLiteral("page unloaded, open=%1, rows=%2")
                        .arg(G().DbConnection->IsOpen())
                        .arg(Scalar(QStringLiteral("SELECT Count(*) FROM tbl_Reservations")));
        };
        // Getting the editor loads it, so it is still open at shutdown; its unload sees AppClosing
        // already set.
        forms::Get<FakeEditor>().onUnload = [&] {
            seen << QStringLiteral("editor unloaded, closing=%1").arg(G().AppClosing);
            main.close();   // a window closed inside the shutdown starts no second one
        };
        // Expected: code 0 with the connection closed, the copy data_bak.mdb.new beside the opened
        // file, and no data_tmp.mdb left.
        SetProgramEndHandler([&](int code) {
            seen << QStringLiteral("end %1, open=%2, backup=%3, tmp=%4")
                        .arg(code)
                        .arg(G().DbConnection->IsOpen())
                        // the copy of the file as it was, for the next start to check
                        .arg(QFileInfo::exists(QFileInfo(opened).path() + QStringLiteral("/data_bak.mdb.new")))
                        .arg(QFileInfo::exists(QFileInfo(opened).path() + QStringLiteral("/data_tmp.mdb")));
        });
        main.CloseVLT();
        // The second call adds nothing to seen, since the shutdown runs once only.
        main.CloseVLT();
        // Puts back the recording end handler and empty stopBackgroundWork for the later tests.
        SetProgramEndHandler([this](int code) { m_ends << code; });
        parts.stopBackgroundWork = {};
        SetMainWindowParts(parts);

        QCOMPARE(seen, (QStringList{"background stopped, shown=1, rows=3", "editor unloaded, closing=1",
                                    "page unloaded, open=1, rows=2", "end 0, open=0, backup=1, tmp=0"}));
        QVERIFY(!main.isVisible());
        QVERIFY(!forms::IsLoaded<FakeEditor>());
        QVERIFY(!QFileInfo::exists(G().DbPath));
        // The rows kept: the occurrence of a series and the recent one.
        auto conn = db::Connection::Open(opened);
        auto rs = conn->OpenRecordset(QStringLiteral("SELECT ReservationID FROM tbl_Reservations ORDER BY ReservationID"));
        QStringList ids;
        for (; !rs->EOF_(); rs->MoveNext())
            ids << rs->Field(0).toText();
        QCOMPARE(ids, (QStringList{"2", "3"}));
    }

    // The main window's unload runs the shutdown without a question.
    void unloadRunsShutdown()
    {
        Main().show();
        DialogSeam seam;
        // Closing the window unloads it, which shuts down without a dialog, ends with code 0 and
        // closes the connection.
        Main().close();
        QVERIFY(seam.Asked().isEmpty());
        QCOMPARE(m_ends, QList<int>{0});
        QVERIFY(!G().DbConnection->IsOpen());
    }

    void fullScreen_data()
    {
        QTest::addColumn<bool>("fullscreen");
        QTest::addColumn<int>("reads");   // display reads that succeed; -1 all
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("atLoad");
        QTest::addColumn<QStringList>("atShutdown");
        QTest::newRow("off") << false << -1 << 1280 << QStringList{} << QStringList{};
        // The load runs the icon tool with /s, waiting up to 5000 ms, then applies 1024x768. At
        // shutdown the saved 1280x1024 comes back before the tool starts with /r.
        QTest::newRow("on") << true << -1 << 1280 << QStringList{"start Layvault /s and wait 5000 ms", "apply 1024x768 rate 60"}
                            << QStringList{"apply 1280x1024 rate 60", "start Layvault /r"};
        // Even when already 1024 wide, the load applies 1024x768, and shutdown applies the saved
        // size, here also 1024x768.
        QTest::newRow("already 1024 wide") << true << -1 << 1024
                                           << QStringList{"start Layvault /s and wait 5000 ms", "apply 1024x768 rate 60"}
                                           << QStringList{"apply 1024x768 rate 60", "start Layvault /r"};
        // No read succeeds: the tool starts with /s but no mode is applied, and shutdown neither
        // applies a mode nor starts the tool.
        QTest::newRow("no display modes") << true << 0 << 1280 << QStringList{"start Layvault /s and wait 5000 ms"} << QStringList{};
        // After two successful reads the mode can't be read at shutdown, so no mode is applied
        // there, but the tool still starts with /r.
        QTest::newRow("mode unreadable at shutdown") << true << 2 << 1280
                                                     << QStringList{"start Layvault /s and wait 5000 ms", "apply 1024x768 rate 60"}
                                                     << QStringList{"start Layvault /r"};
    }
    void fullScreen()
    {
        QFETCH(bool, fullscreen);
        QFETCH(int, reads);
        QFETCH(int, width);
        QFETCH(QStringList, atLoad);
        QFETCH(QStringList, atShutdown);
        G().UseFullscreen = fullscreen;
        m_readsLeft = reads;
        m_mode.width = width;
        // Height 768 for the 1024-wide row, 1024 otherwise.
        m_mode.height = width == 1024 ? 768 : 1024;

        frm_Main &main = Main();
        QCOMPARE(m_display, atLoad);
        // ResolutionChanged is true exactly in the rows where the load applied a mode, which are
        // the ones with two load entries.
        QCOMPARE(main.ResolutionChanged, atLoad.size() == 2);
        QCOMPARE(main.isFullScreen(), fullscreen);
        // The logo shows a size-all cursor only when not in full screen, matching the drag in
        // logoDrag.
        QCOMPARE(main.pic_Logo->cursor().shape(), fullscreen ? Qt::ArrowCursor : Qt::SizeAllCursor);

        m_display.clear();
        main.CloseVLT();
        QCOMPARE(m_display, atShutdown);
    }

    // The real start of the icon tool before the switch: the screen mode
    // changes only after the tool ended, or after the wait ran out while the
    // tool goes on running. Timed from the read of the screen mode, just
    // before the tool starts, to the change: the wait alone.
    void fullScreenAwaitsTheIconTool_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("endsFirst");
        QTest::addColumn<int>("minMs");
        // Sleeps a second and then writes a marker next to the script ($0 is its path), so the
        // apply can tell whether the tool had ended; the apply must come at least 900 ms after the
        // read.
        QTest::newRow("tool that takes a second") << QStringLiteral("sleep 1\necho ended > \"$0.ended\"\n") << true << 900;
        // Writes its process id, then exec keeps that same id for the long sleep; the apply must
        // come no sooner than 100 ms before IconToolWaitMs.
        QTest::newRow("tool that never ends") << QStringLiteral("echo $$ > \"$0.pid\"\nexec sleep 600\n") << false
                                              << IconToolWaitMs - 100;
    }
    void fullScreenAwaitsTheIconTool()
    {
        QFETCH(QString, script);
        QFETCH(bool, endsFirst);
        QFETCH(int, minMs);
        // The tool goes in Tools under the program folder, with the name the recorded starts show.
        const QString tool = m_dir.filePath(QStringLiteral("Tools/Layvault"));
        QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("Tools"))));
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n").toUtf8() + script.toUtf8());
        file.close();
        // Owner read, write and execute, so the script can run through its sh line.
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        // Clears the waiting starter so the real tool runs; the recording one it returns is put
        // back after the load.
        const WaitingProcessStarter recording = SetWaitingProcessStarter({});
        G().UseFullscreen = true;
        QElapsedTimer timer;
        timer.start();
        qint64 readAt = -1;
        qint64 appliedAt = -1;
        bool endedAtApply = false;
        // Keeps only the first read, which comes just before the tool starts.
        m_onRead = [&] {
            if (readAt < 0)
                readAt = timer.elapsed();
        };
        // Keeps only the first apply, along with whether the tool's marker file existed at that
        // moment.
        m_onApply = [&] {
            if (appliedAt < 0) {
                appliedAt = timer.elapsed();
                endedAtApply = QFile::exists(tool + QStringLiteral(".ended"));
            }
        };
        Main();
        m_onApply = {};
        m_onRead = {};
        SetWaitingProcessStarter(recording);

        QVERIFY(readAt >= 0 && appliedAt >= 0);
        // The time from the read to the apply, which is the wait for the tool.
        const qint64 waited = appliedAt - readAt;
        QVERIFY2(waited >= minMs, qPrintable(QString::number(waited)));
        QCOMPARE(endedAtApply, endsFirst);
        if (endsFirst) {
            // Back when the tool ended, before the wait ran out.
            QVERIFY2(waited < IconToolWaitMs, qPrintable(QString::number(waited)));
        } else {
            QFile pidFile(tool + QStringLiteral(".pid"));
            QVERIFY(pidFile.open(QIODevice::ReadOnly));
            const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
            QVERIFY(pid > 0);
            // kill with signal 0 only tests whether the process exists; 0 means it is still
            // running.
            QCOMPARE(::kill(pid, 0), 0);  // the wait ran out; the tool still runs
            ::kill(pid, SIGTERM);
            // The program takes the tool's end, and its process object goes.
            QVERIFY(QTest::qWaitFor([pid] { return ::kill(pid, 0) != 0; }, 30000));
        }
        // The empty suffix removes the tool itself, along with both marker files.
        for (const QString &suffix : {QString(), QStringLiteral(".ended"), QStringLiteral(".pid")})
            QFile::remove(tool + suffix);
    }

    void userManagementButtons_data()
    {
        QTest::addColumn<bool>("management");
        QTest::newRow("with user management") << true;
        QTest::newRow("without") << false;
    }
    void userManagementButtons()
    {
        QFETCH(bool, management);
        G().UseUserManagement = management;
        frm_Main &main = Main();
        // The lock button shows only with user management; settings show only without it, and then
        // take the lock button's place.
        QCOMPARE(main.btn_Lock->isVisibleTo(&main), management);
        QCOMPARE(main.btn_Settings->isVisibleTo(&main), !management);   // an administrator's login shows it
        QCOMPARE(main.btn_Settings->x(), management ? 0 : main.btn_Lock->x());
        // The quit button stays to the right of the user buttons' container.
        QVERIFY(main.btn_Quit->x() >= main.cont_UserButtons->geometry().right());
        // The settings editor switches it back and forth.
        G().UseUserManagement = !management;
        // Lays the buttons out again after the setting changes, swapping what each shows.
        ApplyUserManagementButtons();
        QCOMPARE(main.btn_Lock->isVisibleTo(&main), !management);
        QCOMPARE(main.btn_Settings->x(), management ? main.btn_Lock->x() : 0);
    }

    void timeButtonPictures_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        // Index -1 uses the pic_TimeUser pictures; a preset index n uses pic_Time<n>.
        QTest::newRow("user's window") << -1 << "pic_TimeUser";
        QTest::newRow("preset 2") << 2 << "pic_Time2";
    }
    void timeButtonPictures()
    {
        QFETCH(int, index);
        QFETCH(QString, name);
        QImage image(30, 30, QImage::Format_RGB32);
        image.fill(0xff112233);
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("Pictures/%1.png").arg(name))));
        image.fill(0xff445566);
        QVERIFY(image.save(m_dir.filePath(QStringLiteral("Pictures/%1_active.png").arg(name))));
        // Clears the picture cache so the files just written are the ones read.
        forms::Pics::ClearCache();
        Main();
        SetTimeButtonPictures(index);
        for (forms::PushButton *b : {forms::Get<FakeAvailability>().btn_SelectTime,
                                     forms::Get<FakeReservations>().btn_SelectTime}) {
            // PNG keeps colours exactly, so these compare with equality rather than Near.
            QCOMPARE(ColorOf(b->Picture()), 0xff112233u);
            QVERIFY(Same(b->PictureNormal(), b->Picture()));
            QCOMPARE(ColorOf(b->PictureActive()), 0xff445566u);
        }
    }

    // Pressing the left button on the logo drags the window, but not a maximised one.
    void logoDrag_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void logoDrag()
    {
        QFETCH(bool, maximised);
        frm_Main &main = Main();
        main.show();
        main.move(100, 100);
        if (maximised)
            main.setWindowState(Qt::WindowMaximized);
        const QPoint before = main.pos();
        // A drag from (10,10) to (40,30) on the logo moves a normal window, while a maximised one
        // stays where it is.
        QTest::mousePress(main.pic_Logo, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        QTest::mouseMove(main.pic_Logo, QPoint(40, 30));
        QTest::mouseRelease(main.pic_Logo, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
        QCOMPARE(main.pos() != before, !maximised);
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
