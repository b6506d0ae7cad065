/*
 * Builds and runs the main window. The constructor lays out the top bar's logo, tab, search and
 * small buttons and the three overlapping page containers, and wires each button's Click to a tab
 * switch, the search, the quit question or a hook in the installed MainWindowParts. Form_Load then
 * styles the window, reads the display mode, may go full screen, loads the language's pictures,
 * embeds the page forms and shows tab 1 before it starts the idle upkeep watcher. The file's
 * s_parts, s_display and s_end hold the swappable parts, display backend and end handler, and each
 * use checks that the needed function is set. Both ways of ending go through RunShutdown, which
 * m_closing lets run only once per window.
 */
#include "core/ui/mainwindow.h"

#include "core/lib/database.h"
#include "core/lib/globals.h"
#include "core/lib/settings.h"
#include "core/lib/startup.h"
#include "core/lib/texts.h"
#include "core/lib/upkeep.h"
#include "core/ui/cover.h"
#include "core/ui/dialogs.h"
#include "core/ui/formstyle.h"
#include "core/ui/idleupkeep.h"
#include "core/ui/tooltip.h"
#include "platform/base/progpath.h"
#include "platform/codes/inputcodes.h"
#include "platform/db/actiondeadline.h"
#include "platform/db/connection.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"

#include "vlt_version.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace vlt {

namespace {

// Replaced by SetMainWindowParts; each use tests the member it needs before calling it.
MainWindowParts s_parts;
// Empty by default, so read is unset and both ChangeResolution and the shutdown's restore do
// nothing.
display::Backend s_display;
// While this is empty, EndProgram falls back to QCoreApplication::exit.
ProgramEndHandler s_end;

// The fixed client size, which is also the resolution asked for in full screen.
constexpr int kClientWidth = 1024;
constexpr int kClientHeight = 768;
constexpr int kBarTop = 6;
constexpr int kBarHeight = 56;      // the top bar's pictures are this high
constexpr int kTabWidth = 180;
constexpr int kSearchWidth = 120;
constexpr int kSmallButton = 32;    // settings, lock and quit

// Runs a part of the work that may fail without taking the rest with it; the
// failure is reported through the error seam.
void Contained(const char *where, const std::function<void()> &fn)
{
    forms::Guard(where, fn);
}

// The exit code reaches the installed handler unchanged; a test can record it instead of leaving
// the event loops.
void EndProgram(int exitCode)
{
    if (s_end)
        s_end(exitCode);
    else
        QCoreApplication::exit(exitCode);
}

// The small buttons' symbols, drawn in the main window's colours.
enum class Symbol { Settings, Lock, Quit };

QPixmap DrawSymbol(Symbol symbol, bool active)
{
    // Drawn at twice the size with a device pixel ratio of 2, so the pixmap keeps the logical size
    // of 32 by 56 but stays sharp on dense screens.
    const qreal ratio = 2.0;
    QPixmap pixmap(QSize(kSmallButton, kBarHeight) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor accent = forms::OleColor(forms::kColorAccent);
    const QColor face = forms::OleColor(forms::kColorButtonFace);
    // The rounded body is a 30 by 30 square centred in the bar: its top is (56 - 32) / 2 + 1 = 13,
    // and it keeps one pixel free on each side of the 32-pixel width.
    const QRectF body(1, (kBarHeight - kSmallButton) / 2.0 + 1, kSmallButton - 2, kSmallButton - 2);
    // Active gives an accent frame and fill with background-coloured ink; normal gives the button
    // face with a lighter frame and accent ink.
    p.setPen(QPen(active ? accent : face.lighter(150), 1));
    p.setBrush(active ? accent : face);
    p.drawRoundedRect(body, 5, 5);
    const QColor ink = active ? forms::OleColor(forms::kColorBackground) : accent;
    p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const QPointF c = body.center();
    switch (symbol) {
    case Symbol::Settings: {
        // The gear has eight teeth 45 degrees apart. Each is a stroke from radius 7 to 10, drawn
        // with the painter turned about the centre and restored after each tooth so the turns
        // don't add up.
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(c);
            p.rotate(i * 45.0);
            p.drawLine(QPointF(0, -7), QPointF(0, -10));
            p.restore();
        }
        p.drawEllipse(c, 6.5, 6.5);
        p.drawEllipse(c, 2.5, 2.5);
        break;
    }
    case Symbol::Lock: {
        // The lock body is 14 wide and 11 high and starts 2 above the centre. The shackle rises
        // from x ± 4.5 and closes with a half circle 9 across: arcTo starts at 180 degrees and
        // sweeps -180 to the right side.
        p.drawRoundedRect(QRectF(c.x() - 7, c.y() - 2, 14, 11), 2, 2);
        QPainterPath shackle;
        shackle.moveTo(c.x() - 4.5, c.y() - 2);
        shackle.lineTo(c.x() - 4.5, c.y() - 6);
        shackle.arcTo(QRectF(c.x() - 4.5, c.y() - 10.5, 9, 9), 180, -180);
        shackle.lineTo(c.x() + 4.5, c.y() - 2);
        p.drawPath(shackle);
        break;
    }
    case Symbol::Quit: {
        // Qt arc angles count sixteenths of a degree, so this draws 300 degrees from 120 and
        // leaves a 60-degree gap at the top for the stroke from 10 above the centre down to 1
        // above it.
        p.drawArc(QRectF(c.x() - 8, c.y() - 7, 16, 16), 120 * 16, 300 * 16);
        p.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() - 1));
        break;
    }
    }
    return pixmap;
}

// The page area's background: the window's colour lightening towards the top.
QPixmap CommonBackground(const QSize &size)
{
    QPixmap pixmap(size);
    const QColor back = forms::OleColor(forms::kColorBackground);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, 0, size.height());
    // Top row 18 percent lighter, bottom row the plain background colour.
    gradient.setColorAt(0, back.lighter(118));
    gradient.setColorAt(1, back);
    p.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

forms::PushButton *MakeButton(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *button = new forms::PushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    return label;
}

QWidget *MakeContainer(QWidget *parent, const char *name)
{
    auto *container = new QWidget(parent);
    container->setObjectName(QString::fromLatin1(name));
    // All three containers take kPageRect and so lie on top of each other; ShowMainTab keeps only
    // one visible.
    container->setGeometry(kPageRect);
    return container;
}

void ShowPicture(forms::PushButton *button, bool active)
{
    // A picture that LoadGFXs could not read leaves whatever the button already held for that
    // state.
    button->SetPicture(active ? button->PictureActive() : button->PictureNormal());
}

// Makes a page form a child of its container, at its top left, shown.
void EmbedPage(forms::Form &page, QWidget *container)
{
    page.setVisible(false);
    // In Qt a widget given a new parent is hidden, so the page is shown again after the move to
    // the container's origin.
    page.setParent(container);
    page.move(0, 0);
    page.show();
}

// A change of the window's flags hides it: a shown window is shown again.
void StayOnTop(QWidget *window, bool on)
{
    if (!window)
        return;
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        window->show();
        window->raise();
    }
}

} // namespace

MainWindowParts SetMainWindowParts(MainWindowParts parts)
{
    // std::exchange stores the new parts and hands back the old ones, so a test can put back what
    // it replaced.
    return std::exchange(s_parts, std::move(parts));
}

display::Backend SetDisplayBackend(display::Backend backend)
{
    return std::exchange(s_display, std::move(backend));
}

ProgramEndHandler SetProgramEndHandler(ProgramEndHandler handler)
{
    return std::exchange(s_end, std::move(handler));
}

void PreparePageForm(forms::Form &form, const char *name)
{
    form.setObjectName(QString::fromLatin1(name));
    form.resize(kPageRect.size());
    form.setAutoFillBackground(true);
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    form.setPalette(palette);
}

frm_Main::frm_Main() : Form(Border::Fixed)
{
    setObjectName(QStringLiteral("frm_Main"));
    setFixedSize(kClientWidth, kClientHeight);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, forms::OleColor(forms::kColorBackground));
    setPalette(palette);

    // The background label starts 4 pixels above the page area (y 66) and reaches the window's
    // bottom, 768 - 70 + 4 = 702 high; its gradient pixmap is made at exactly that size.
    cont_Common = MakeLabel(this, "cont_Common", QRect(0, kPageRect.top() - 4, kClientWidth,
                                                       kClientHeight - kPageRect.top() + 4));
    cont_Common->setPixmap(CommonBackground(cont_Common->size()));

    pic_Logo = MakeLabel(this, "pic_Logo", QRect(8, kBarTop, 230, kBarHeight));
    // The move cursor marks the logo as the window's drag area; Form_Load removes it in full
    // screen.
    pic_Logo->setCursor(Qt::SizeAllCursor);
    EnableTitleDrag(pic_Logo);

    // Decoration: the line under the top bar and the page area's side edges.
    const QRect frames[3] = {QRect(0, kPageRect.top() - 5, kClientWidth, 1),
                             QRect(kPageRect.left() - 2, kPageRect.top() - 2, 1, kPageRect.height() + 4),
                             QRect(kPageRect.right() + 2, kPageRect.top() - 2, 1, kPageRect.height() + 4)};
    // All three lines share the name pic_Frame and are told apart by the Index property;
    // darker(100) keeps the accent for the top line, and the side edges are darkened to 160.
    for (int i = 0; i < 3; ++i) {
        pic_Frame[i] = MakeLabel(this, "pic_Frame", frames[i]);
        pic_Frame[i]->setProperty("Index", i);
        pic_Frame[i]->setAutoFillBackground(true);
        QPalette accent = pic_Frame[i]->palette();
        accent.setColor(QPalette::Window, forms::OleColor(forms::kColorAccent).darker(i == 0 ? 100 : 160));
        pic_Frame[i]->setPalette(accent);
    }

    cont_Availability = MakeContainer(this, "cont_Availability");
    cont_Reservations = MakeContainer(this, "cont_Reservations");
    cont_Customers = MakeContainer(this, "cont_Customers");

    // From x 244, after the 230-wide logo at x 8: tabs at 244, 426 and 608 with 2-pixel gaps, a
    // 6-pixel gap, search at 794, the small-button container at 918 and quit at 986, ending at
    // 1018 inside the 1024 width.
    int x = 244;
    btn_Availability = MakeButton(this, "btn_Availability", QRect(x, kBarTop, kTabWidth, kBarHeight));
    x += kTabWidth + 2;
    btn_Reservation = MakeButton(this, "btn_Reservation", QRect(x, kBarTop, kTabWidth, kBarHeight));
    x += kTabWidth + 2;
    btn_Customers = MakeButton(this, "btn_Customers", QRect(x, kBarTop, kTabWidth, kBarHeight));
    x += kTabWidth + 6;
    btn_Search = MakeButton(this, "btn_Search", QRect(x, kBarTop, kSearchWidth, kBarHeight));
    x += kSearchWidth + 4;

    cont_UserButtons = new QWidget(this);
    cont_UserButtons->setObjectName(QStringLiteral("cont_UserButtons"));
    // Room for two 32-wide buttons and a 2-pixel gap: 66 pixels.
    cont_UserButtons->setGeometry(x, kBarTop, 2 * kSmallButton + 2, kBarHeight);
    btn_Settings = MakeButton(cont_UserButtons, "btn_Settings", QRect(0, 0, kSmallButton, kBarHeight));
    btn_Lock = MakeButton(cont_UserButtons, "btn_Lock", QRect(kSmallButton + 2, 0, kSmallButton, kBarHeight));
    x += cont_UserButtons->width() + 2;
    btn_Quit = MakeButton(this, "btn_Quit", QRect(x, kBarTop, kSmallButton, kBarHeight));

    // Their tool tips come from the language file with the form's translation.
    const struct
    {
        forms::PushButton *button;
        Symbol symbol;
    } small[] = {{btn_Settings, Symbol::Settings}, {btn_Lock, Symbol::Lock}, {btn_Quit, Symbol::Quit}};
    for (const auto &s : small) {
        s.button->SetPictureNormal(DrawSymbol(s.symbol, false));
        s.button->SetPictureActive(DrawSymbol(s.symbol, true));
        s.button->SetPicture(s.button->PictureNormal());
    }

    // The tab numbers 1 to 3 match the containers in ShowMainTab.
    connect(btn_Availability, &forms::PushButton::Click, this, [this] { ShowMainTab(1); });
    connect(btn_Reservation, &forms::PushButton::Click, this, [this] { ShowMainTab(2); });
    connect(btn_Customers, &forms::PushButton::Click, this, [this] { ShowMainTab(3); });
    connect(btn_Search, &forms::PushButton::Click, this, [this] { Search(); });
    // Settings and lock pass the main window as owner; with an empty hook the click does nothing.
    connect(btn_Settings, &forms::PushButton::Click, this, [this] {
        if (s_parts.settingsMenu)
            s_parts.settingsMenu(this);
    });
    connect(btn_Lock, &forms::PushButton::Click, this, [this] {
        if (s_parts.lockProgram)
            s_parts.lockProgram(this);
    });
    connect(btn_Quit, &forms::PushButton::Click, this, [this] { Quit(); });
}

void frm_Main::Form_Load()
{
    GlobalState &g = G();
    // Registered as the main window before any step that may look for it.
    forms::SetMainWindow(this);

    // Inside Contained, so a failing tool tip setup still lets the style and the rest of the load
    // run; tips are at most 240 wide, stay 20 seconds and use accent behind background-coloured
    // text.
    Contained("tool tips", [this] {
        clsToolTip &tips = AppToolTip();
        tips.Create(this);
        tips.SetMaxTipWidth(240);
        tips.SetDelayTime(TTDT_AUTOPOP, 20000);
        tips.SetBackColor(forms::kColorAccent);
        tips.SetForeColor(forms::kColorBackground);
    });
    ApplyFormStyle(this);
    setWindowTitle(QStringLiteral("vorlanta %1.%2").arg(VLT_VERSION_MAJOR).arg(VLT_VERSION_MINOR));

    display::DisplayMode mode;
    // The mode is kept for the shutdown only when a backend reads it; otherwise SavedPelsWidth and
    // SavedPelsHeight stay 0.
    if (s_display.read && s_display.read(mode)) {
        SavedPelsWidth = mode.width;
        SavedPelsHeight = mode.height;
    }
    if (g.UseFullscreen) {
        SaveDesktopIcons();
        // Maximised as well, so the logo doesn't drag a full-screen window.
        setWindowState(windowState() | Qt::WindowMaximized | Qt::WindowFullScreen);
        pic_Logo->unsetCursor();
        // Sets ResolutionChanged only when the mode could be read, so the shutdown restores only
        // what was switched here.
        ChangeResolution(kClientWidth, kClientHeight);
    }

    LoadGFXs();
    ApplyUserManagementButtons();

    // Each page is fetched, and so loaded, only when its accessor is installed, each inside its
    // own Contained so one failing page doesn't stop the others.
    if (s_parts.availability)
        Contained("availability page", [this] { EmbedPage(s_parts.availability().PageForm(), cont_Availability); });
    if (s_parts.reservations)
        Contained("reservation page", [this] { EmbedPage(s_parts.reservations().PageForm(), cont_Reservations); });
    if (s_parts.customers)
        Contained("customer page", [this] { EmbedPage(s_parts.customers().PageForm(), cont_Customers); });

    // -1 picks the "pic_TimeUser" template.
    Contained("time buttons", [] { SetTimeButtonPictures(-1); });
    ShowMainTab(1);
    // Turning stay-on-top on and then off brings the window to the front once without leaving it
    // top-most.
    SetTopMost(this);
    SetNotTopMost(this);

    // Written only when the row says otherwise: a start that changes nothing
    // needs no write lock. Another workstation's lock leaves the write to a
    // quiet moment (the program goes on with the flag set).
    const bool stored = g.HideWizard;
    g.HideWizard = true;
    if (!stored)
        TryUpkeep(UpkeepJob::WizardFlag);
    // With user management on, this hides the settings button that ApplyUserManagementButtons just
    // placed, leaving only the lock button next to quit.
    btn_Settings->setVisible(!g.UseUserManagement);
    // Parented to the main window, so Qt deletes it with the window; its constructor starts
    // watching input at once.
    new IdleUpkeep(this);
}

void frm_Main::Form_Unload()
{
    // Closing the window runs the full shutdown; a second entry from UnloadAll returns at
    // m_closing.
    CloseVLT();
}

void frm_Main::LoadGFXs()
{
    const QString folder = ProgramPath(QStringLiteral("\\Language\\") + G().LanguageName + QStringLiteral("\\"));
    // picture is written only after a successful read, so a missing or unreadable file leaves the
    // caller's pixmap untouched.
    const auto load = [&folder](const char *file, QPixmap &picture) {
        QPixmap read;
        if (!read.load(MatchEntryCase(folder, QString::fromLatin1(file))))
            return false;
        picture = read;
        return true;
    };

    QPixmap logo;
    if (load("logo.jpg", logo))
        pic_Logo->setPixmap(logo);

    const struct
    {
        forms::PushButton *button;
        const char *normal;
        const char *active;
    } buttons[] = {{btn_Availability, "availability.jpg", "availability_active.jpg"},
                   {btn_Reservation, "reservation.jpg", "reservation_active.jpg"},
                   {btn_Customers, "customer.jpg", "customer_active.jpg"},
                   {btn_Search, "search.jpg", "search_active.jpg"}};
    for (const auto &b : buttons) {
        QPixmap picture;
        if (load(b.normal, picture))
            b.button->SetPicture(picture);
        // Copied from the current picture whether or not the file loaded, so after a failed read
        // the normal picture is what the button showed before.
        b.button->SetPictureNormal(b.button->Picture());
        if (load(b.active, picture))
            b.button->SetPictureActive(picture);
    }
}

void frm_Main::ShowMainTab(int vTab)
{
    // Held for the whole switch, so the page refreshes together wait for another workstation's
    // lock no longer than one action may.
    const db::ActionDeadline action;
    GlobalState &g = G();
    // Shown before any widget changes and faded at the end, so the switch happens behind the
    // cover, using the fade time from the settings.
    ShowTransitionCover(g.TabFadeTime);
    g.CurrentPage = vTab;
    Contained("date picker", [] { CloseDateSelector(); });

    if (vTab >= 1 && vTab <= 3) {
        const int current = vTab - 1;
        forms::PushButton *const tabs[] = {btn_Availability, btn_Reservation, btn_Customers};
        QWidget *const containers[] = {cont_Availability, cont_Reservations, cont_Customers};
        for (int i = 0; i < 3; ++i)
            ShowPicture(tabs[i], i == current);
        // Only the page being shown refreshes. ShowTimeBar takes g.TimeFromHours and g.TimeToHours
        // by reference and may write the fitted window back into the globals; the availability
        // list is filtered again without clearing its selection.
        if (vTab == 1 && s_parts.availability)
            Contained("availability page", [&g] {
                AvailabilityPage &page = s_parts.availability();
                page.ShowTimeBar(g.TimeFromHours, g.TimeToHours);
                page.SetTimeFilter(false);
                page.RefreshTimeBar();
            });
        if (vTab == 2 && s_parts.reservations)
            Contained("reservation page", [&g] {
                ReservationsPage &page = s_parts.reservations();
                page.ShowTimeBar(g.TimeFromHours, g.TimeToHours);
                page.SetTimeFilter();
                page.RefreshTimeBar();
            });
        for (int i = 0; i < 3; ++i)
            containers[i]->setVisible(i == current);
        // The search numbers the pages the other way round.
        SearchTarget = 2 - current;
    }

    FadeOutTransitionCover();
}

void frm_Main::Form_KeyDown(int &keyCode, int shift)
{
    Q_UNUSED(shift);
    if (keyCode == KeyF3)
        Search();
}

void frm_Main::Search()
{
    CloseDateSelector();
    int title = 0;
    switch (SearchTarget) {
    case 2:
        // The title's text number follows the target (148, 147 or 146); any other SearchTarget
        // returns before a dialog opens.
        title = 148;
        break;
    case 1:
        title = 147;
        break;
    case 0:
        title = 146;
        break;
    default:
        return;
    }
    frm_Search::Title = GetText(title);
    frm_Search::Message = GetText(149);
    forms::Get<frm_Search>().ShowModal(this);
    // Only a result of 6 applies the filter; any other answer leaves the pages as they are.
    if (frm_Search::Result != 6)
        return;

    const QString text = frm_Search::SearchString;
    switch (SearchTarget) {
    case 2:
        if (s_parts.availability)
            s_parts.availability().SetFilter(text, false);
        break;
    case 1:
        if (s_parts.reservations)
            s_parts.reservations().SetFilter(text);
        break;
    case 0:
        if (s_parts.customers)
            s_parts.customers().SetFilter(text);
        break;
    default:
        break;
    }
}

void frm_Main::Quit()
{
    // The shutdown runs only when the answer is 6 and G().HideWizard is set; otherwise the program
    // goes on.
    if (AskDialog(GetText(144), GetText(145), this) == 6 && G().HideWizard)
        CloseVLT();
}

void frm_Main::ChangeResolution(int width, int height)
{
    display::DisplayMode mode;
    // Without a backend or a readable mode nothing changes and ResolutionChanged stays false, so
    // the shutdown won't try a restore.
    if (!s_display.read || !s_display.read(mode))
        return;
    mode.width = width;
    mode.height = height;
    // A mode the display refuses is not reported: the window still covers
    // what the screen has.
    if (s_display.apply)
        s_display.apply(mode);
    // Set once the mode was read, even when no apply is installed.
    ResolutionChanged = true;
}

void frm_Main::CloseVLT()
{
    // The full shutdown, with the reservation deletion and the compaction.
    RunShutdown(true, 0);
}

void frm_Main::EndWithoutShutdownWork(int exitCode)
{
    RunShutdown(false, exitCode);
}

void frm_Main::RunShutdown(bool databaseWork, int exitCode)
{
    // Forms closed below unload through their own paths; none may start the
    // shutdown a second time.
    if (m_closing)
        return;
    // Set before any step, so a re-entry from any later step returns.
    m_closing = true;
    // However many steps the shutdown takes, it waits for another
    // workstation's lock no longer than one action may.
    const db::ActionDeadline action;

    // Nothing in the background holds the shutdown up.
    if (s_parts.stopBackgroundWork)
        s_parts.stopBackgroundWork();

    GlobalState &g = G();
    g.AppClosing = true;
    // Hidden first, so the restore and the unloading happen out of sight.
    hide();

    // Puts back the mode read at load, then the desktop icons that full screen saved.
    if (ResolutionChanged) {
        display::DisplayMode mode;
        if (s_display.read && s_display.read(mode)) {
            mode.width = SavedPelsWidth;
            mode.height = SavedPelsHeight;
            if (s_display.apply)
                s_display.apply(mode);
        }
        RestoreDesktopIcons();
    }

    // Runs while the other forms and the connection are still open.
    if (databaseWork)
        AutoDeleteReservations();
    // The other forms' unload paths may call CloseVLT again; m_closing turns those calls away.
    forms::UnloadAll(this);

    // The file the connection had open is the one compacted, whatever path
    // the settings were given meanwhile.
    QString opened = g.DbPath;
    if (g.DbConnection) {
        opened = g.DbConnection->Path();
        if (g.DbConnection->IsOpen())
            g.DbConnection->Close();
    }
    if (databaseWork)
        CompactDatabase(opened);
    // Released in both kinds of ending, after the close and any compaction.
    ReleaseDatabaseLock();

    EndProgram(exitCode);
}

void ApplyUserManagementButtons()
{
    frm_Main &main = forms::Get<frm_Main>();
    if (G().UseUserManagement) {
        // With user management the settings button moves to x 0 and the lock button (x 34) shows;
        // without it the settings button takes the lock button's x and the lock hides.
        main.btn_Settings->move(0, main.btn_Settings->y());
        main.btn_Lock->setVisible(true);
    } else {
        main.btn_Settings->move(main.btn_Lock->x(), main.btn_Settings->y());
        main.btn_Lock->setVisible(false);
    }
}

void SetTimeButtonPictures(int index)
{
    // For example, index 2 gives "pic_Time2" and "pic_Time2_active", and -1 gives "pic_TimeUser"
    // and "pic_TimeUser_active".
    const QString name = index == -1 ? QStringLiteral("pic_TimeUser") : QStringLiteral("pic_Time%1").arg(index);
    const QPixmap shown = forms::Pics::Get(name);
    const QPixmap active = forms::Pics::Get(name + QStringLiteral("_active"));
    // Shown and normal get the same pixmap so the button shows it at once; a button that is null
    // is skipped.
    const auto dress = [&](forms::PushButton *button) {
        if (!button)
            return;
        button->SetPicture(shown);
        button->SetPictureNormal(shown);
        button->SetPictureActive(active);
    };
    if (s_parts.availability)
        dress(s_parts.availability().btn_SelectTime);
    if (s_parts.reservations)
        dress(s_parts.reservations().btn_SelectTime);
}

void CloseDateSelector()
{
    // Reaching the picker through its accessor loads it on first touch, then hides it; with no
    // accessor nothing happens.
    if (s_parts.dateSelector)
        s_parts.dateSelector().hide();
}

void SetTopMost(QWidget *window)
{
    // StayOnTop shows and raises a window that was visible, since the flag change hides it.
    StayOnTop(window, true);
}

void SetNotTopMost(QWidget *window)
{
    StayOnTop(window, false);
}

} // namespace vlt
