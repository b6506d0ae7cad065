/*
 * Builds the month picker popup and the helpers around it: the pickers' replaceable clock, reading
 * typed dates and widening date boxes. The constructor lays out the navigation buttons, day names,
 * week numbers, a six-by-seven grid of day buttons and a today button at fixed pixel places, plus
 * hidden labels that only hold the day pictures. ShowReset and Navigate set m_month and m_year and
 * run GetAgendaPanel inside an OpeningReads scope; GetAgendaPanel gives each day button its
 * caption, ISO-date tag, ink, picture and tool tip. A click ends the showing by writing
 * SelectedDate and JumpToTime and hiding the form.
 */
#include "reservations/dateselector.h"
#include "platform/codes/palette.h"

#include "core/lib/openingreads.h"
#include "core/lib/rules.h"
#include "core/lib/texts.h"
#include "core/ui/formstyle.h"
#include "core/ui/helpers_ui.h"
#include "core/ui/shadow.h"
#include "core/ui/tooltip.h"
#include "core/ui/translateform.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/codes/inputcodes.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/fonts.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "platform/forms/textbox.h"

#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QFontMetrics>
#include <QLocale>

namespace vlt {

namespace {

// Empty until SetPickerClock installs one; PickerNow reads the wall clock while it is empty.
PickerClock g_clock;

constexpr int kTitleHeight = 30;
constexpr int kMargin = 12;
constexpr int kWeekColumn = 38;
// The grid starts after the margin and the week-number column: 12 + 38 = 50 pixels.
constexpr int kGridLeft = kMargin + kWeekColumn;
constexpr int kNavTop = 40;
constexpr int kNavHeight = 36;
constexpr int kDayNamesTop = 84;
constexpr int kGridTop = 106;
constexpr int kGridWidth = 7 * frm_DateSelector::kTileSize;
// 50 + 7 * 67 + 12 = 531 pixels wide.
constexpr int kWidth = kGridLeft + kGridWidth + kMargin;
// 106 + 6 * 67 + 10 = 518, so the form is 518 + 46 + 12 = 576 pixels high.
constexpr int kTodayTop = kGridTop + 6 * frm_DateSelector::kTileSize + 10;
constexpr int kTodayHeight = 46;
constexpr int kHeight = kTodayTop + kTodayHeight + kMargin;

// The years the picker can show; a month outside them is held to the nearest end.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 9999;

// Caption colours of the day buttons (OLE values).
constexpr std::uint32_t kInkDark = palette::kDarkText;
constexpr std::uint32_t kInkLight = palette::kDayInkLight;
constexpr std::uint32_t kInkHidden = palette::kDayInkHidden;
constexpr std::uint32_t kInkWeek = palette::kDayInkWeek;

QDate DateOf(double serial)
{
    const DateParts parts = SplitSerial(serial);
    return QDate(parts.year, parts.month, parts.day);
}

// The date as a serial; false for a date outside the serials' range.
bool SerialOf(const QDate &date, double &serial)
{
    // serial is written only on success, so callers initialise it beforehand.
    bool ok = false;
    const double value = MakeSerial(date.year(), date.month(), date.day(), 0, 0, 0, &ok);
    if (ok)
        serial = value;
    return ok;
}


// One ink for rest, hover and pressed, so a day's caption keeps its colour under the mouse.
void SetInk(forms::PushButton *button, std::uint32_t ink)
{
    button->SetForeColor(ink);
    button->SetForeColorHover(ink);
    button->SetForeColorDown(ink);
}

forms::PushButton *NavButton(QWidget *parent, const char *name, const QString &caption, int left)
{
    auto *button = new forms::PushButton(parent, caption);
    button->setObjectName(QString::fromLatin1(name));
    // Every navigation button is 44 pixels wide on the shared navigation row; the constructor
    // places them 48 pixels apart.
    button->setGeometry(left, kNavTop, 44, kNavHeight);
    QFont font = button->CaptionFont();
    font.setPointSize(12);
    button->SetCaptionFont(font);
    button->SetCaptionFontHover(font);
    button->SetCaptionFontDown(font);
    return button;
}

// Tile-sized and hidden; only its pixmap is used, handed to the day buttons through PictureOf.
QLabel *PictureHolder(QWidget *parent, const char *name, const char *picture)
{
    auto *holder = new QLabel(parent);
    holder->setObjectName(QString::fromLatin1(name));
    holder->setPixmap(forms::Pics::Get(QString::fromLatin1(picture)));
    holder->setGeometry(0, 0, frm_DateSelector::kTileSize, frm_DateSelector::kTileSize);
    holder->hide();
    return holder;
}

} // namespace

// Hands back the clock it replaces, so a test can put it back afterwards.
PickerClock SetPickerClock(PickerClock clock)
{
    PickerClock previous = std::move(g_clock);
    g_clock = std::move(clock);
    return previous;
}

double PickerNow()
{
    // An empty std::function tests false, so SetPickerClock with an empty function returns to the
    // wall clock.
    return g_clock ? g_clock() : Now();
}

bool ReadTypedDate(const QString &text, double *date)
{
    // The year of the pickers' clock is the year given to a date typed as day and month only.
    return VLocale::ParseTypedDate(text, SplitSerial(PickerNow()).year, date);
}

void FitDateBox(forms::TextBox *box, int minLength, const QList<QWidget *> &alongside)
{
    // The ISO form is typed as well; and a pasted date with blanks around it
    // still fits whole.
    QStringList samples = VLocale::ShortDateSamples();
    samples << QStringLiteral("2888-12-28");
    const QFontMetrics metrics(box->Editor()->font());
    int length = minLength;
    int textWidth = 0;
    for (const QString &sample : std::as_const(samples)) {
        // Two characters to spare for blanks around a pasted date: the 10-character ISO sample
        // alone gives a length of at least 12.
        length = qMax(length, int(sample.size()) + 2);
        textWidth = qMax(textWidth, metrics.horizontalAdvance(sample));
    }
    box->SetMaxLength(length);

    // The width the form gave it stays the least; frame, padding and cursor
    // come on top of the text.
    const char *designWidth = "vltDesignWidth";
    // The first call records the width the box was built with; later calls, after a locale change,
    // measure against it, so the box can shrink back but never below it.
    if (!box->property(designWidth).isValid())
        box->setProperty(designWidth, box->width());
    const int width = qMax(box->property(designWidth).toInt(), textWidth + kDateBoxChrome);
    // grow is negative when an earlier locale needed more room, and the controls alongside then
    // move left by as much. With a design width of 80 and a text of 75 pixels, width is 95 and
    // grow is 15 on the first call.
    const int grow = width - box->width();
    if (grow == 0)
        return;
    box->resize(width, box->height());
    for (QWidget *w : alongside)
        w->move(w->x() + grow, w->y());
}

frm_DateSelector::frm_DateSelector()
    : PopupForm(QStringLiteral("frm_DateSelector"), QStringLiteral("Datum wählen"), QSize(kWidth, kHeight),
                kTitleHeight)
{
    lbl_MonthName = new forms::Label(this);
    lbl_MonthName->setObjectName(QStringLiteral("lbl_MonthName"));
    lbl_MonthName->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 14, true));
    lbl_MonthName->SetForeColor(forms::kColorAccent);
    lbl_MonthName->setAlignment(Qt::AlignCenter);
    // Centred between the two pairs of navigation buttons, each side keeping the margin and two
    // 48-pixel slots: 531 - 2 * (12 + 96) = 315 pixels wide.
    lbl_MonthName->setGeometry(kMargin + 2 * 48, kNavTop, kWidth - 2 * (kMargin + 2 * 48), kNavHeight);

    btn_YearPrev = NavButton(this, "btn_YearPrev", QStringLiteral("«"), kMargin);
    btn_MonthPrev = NavButton(this, "btn_MonthPrev", QStringLiteral("‹"), kMargin + 48);
    // The right pair mirrors the left: the outer button ends kMargin from the form's right edge.
    btn_MonthNext = NavButton(this, "btn_MonthNext", QStringLiteral("›"), kWidth - kMargin - 48 - 44);
    btn_YearNext = NavButton(this, "btn_YearNext", QStringLiteral("»"), kWidth - kMargin - 44);
    // A month step moves m_month by one; a year step keeps the month.
    connect(btn_MonthPrev, &forms::PushButton::Click, this, [this] { Navigate(-1, 0); });
    connect(btn_MonthNext, &forms::PushButton::Click, this, [this] { Navigate(1, 0); });
    connect(btn_YearPrev, &forms::PushButton::Click, this, [this] { Navigate(0, -1); });
    connect(btn_YearNext, &forms::PushButton::Click, this, [this] { Navigate(0, 1); });

    for (int c = 0; c < 7; ++c) {
        auto *label = new forms::Label(this);
        label->setObjectName(QStringLiteral("lbl_Day"));
        label->setProperty(kControlIndexProperty, c);
        label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9, true));
        label->SetForeColor(forms::kColorAccent);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(kGridLeft + c * kTileSize, kDayNamesTop, kTileSize, 20);
        lbl_Day[size_t(c)] = label;
    }
    for (int r = 0; r < 6; ++r) {
        auto *label = new forms::Label(this);
        label->setObjectName(QStringLiteral("lbl_KW"));
        label->setProperty(kControlIndexProperty, r);
        label->setFont(forms::MakeFont(QStringLiteral("Tahoma"), 9));
        label->SetForeColor(kInkWeek);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(kMargin, kGridTop + r * kTileSize, kWeekColumn - 4, kTileSize);
        lbl_KW[size_t(r)] = label;
    }
    for (int k = 0; k < kDays; ++k) {
        auto *button = new forms::PushButton(this);
        button->setObjectName(QStringLiteral("btn_Day"));
        button->setProperty(kControlIndexProperty, k);
        // Button k sits in column k % 7 and row k / 7: k = 15 is row 2, column 1, at x = 50 + 67 =
        // 117, y = 106 + 134 = 240.
        button->setGeometry(kGridLeft + (k % 7) * kTileSize, kGridTop + (k / 7) * kTileSize, kTileSize, kTileSize);
        // k is captured by value, so each button picks its own index.
        connect(button, &forms::PushButton::Click, this, [this, k] { PickDay(k); });
        btn_Day[size_t(k)] = button;
    }

    btn_GoToday = new forms::PushButton(this);
    btn_GoToday->setObjectName(QStringLiteral("btn_GoToday"));
    btn_GoToday->setGeometry(kMargin, kTodayTop, kWidth - 2 * kMargin, kTodayHeight);
    btn_GoToday->SetPicture(forms::Pics::Get(QStringLiteral("pic_GoToday")));
    connect(btn_GoToday, &forms::PushButton::Click, this, [this] { GoToday(); });

    pic_Normal = PictureHolder(this, "pic_Normal", "pic_DayNormal");
    pic_Weekend = PictureHolder(this, "pic_Weekend", "pic_DayWeekend");
    pic_Today = PictureHolder(this, "pic_Today", "pic_DayToday");
    pic_TodayWeekend = PictureHolder(this, "pic_TodayWeekend", "pic_DayTodayWeekend");
    pic_Selected = PictureHolder(this, "pic_Selected", "pic_DaySelected");
    pic_TodaySelected = PictureHolder(this, "pic_TodaySelected", "pic_DayTodaySelected");
    pic_Hidden = PictureHolder(this, "pic_Hidden", "pic_DayHidden");
    pic_HiddenSelected = PictureHolder(this, "pic_HiddenSelected", "pic_DayHiddenSelected");

    // A shadow that has faded the form out ends the showing.
    connect(ucShadow1, &ucShadow::FadedOut, this, [this] { hide(); });
    FitBorder();
}

void frm_DateSelector::ShowTodayCaption()
{
    // DateOnly drops the time of day, so the caption names the date alone.
    const double today = DateOnly(PickerNow());
    btn_GoToday->SetCaption(GetText(81) + QStringLiteral(" (") + VLocale::LongDate(today) + QStringLiteral(")"));
}

void frm_DateSelector::Form_LanguageChanged()
{
    ShowTodayCaption();
}

void frm_DateSelector::Form_Load()
{
    ShowTodayCaption();
    StyleSelectButton(btn_GoToday);
    btn_GoToday->SetMarginText(QStringLiteral("6;6;6;8"));
    SetInk(btn_GoToday, kInkDark);
    ApplyAlpha();
}

bool frm_DateSelector::ShowMonth()
{
    // Every read GetAgendaPanel makes falls inside this scope; TellStopped is true when the lock
    // stopped one of them.
    OpeningReads reads(kReadWhat);
    GetAgendaPanel();
    return !reads.TellStopped();
}

bool frm_DateSelector::ShowReset()
{
    // The form style is applied once, at the first showing.
    if (!m_dressed) {
        ApplyFormStyle(this);
        m_dressed = true;
    }
    // Only the today button sets it; a showing that ends any other way leaves
    // the caller's time window alone.
    JumpToTime = false;
    const DateParts selected = SplitSerial(SelectedDate);
    m_month = selected.month;
    // A selected date before 1900 shows January 1900, one after 9999 December 9999: the bounds
    // Navigate keeps too.
    m_year = qBound(kFirstYear, selected.year, kLastYear);
    if (selected.year < kFirstYear)
        m_month = 1;
    else if (selected.year > kLastYear)
        m_month = 12;
    // A closed day shown as open could be picked.
    if (!ShowMonth())
        return false;
    // The keyboard starts on the selected day when it is in view.
    const QString tag = DateOf(SelectedDate).toString(Qt::ISODate);
    // GetAgendaPanel tagged each day button with its ISO date, so the selected day is found by its
    // tag; when no button has it, the keyboard starts on the today button.
    forms::PushButton *focus = btn_GoToday;
    for (forms::PushButton *button : btn_Day)
        if (button->Tag() == tag)
            focus = button;
    focus->setFocus();
    return true;
}

int frm_DateSelector::GetWeek(double vDate)
{
    return DateOf(vDate).weekNumber();
}

// The selected looks of Day and Weekend share one picture, as do those of Today and TodayWeekend;
// plain Hidden and any other look fall to pic_Hidden.
const QLabel *frm_DateSelector::PictureOf(const QString &look) const
{
    if (look == QLatin1String("Day"))
        return pic_Normal;
    if (look == QLatin1String("Weekend"))
        return pic_Weekend;
    if (look == QLatin1String("Today"))
        return pic_Today;
    if (look == QLatin1String("TodayWeekend"))
        return pic_TodayWeekend;
    if (look == QLatin1String("DaySelected") || look == QLatin1String("WeekendSelected"))
        return pic_Selected;
    if (look == QLatin1String("TodaySelected") || look == QLatin1String("TodayWeekendSelected"))
        return pic_TodaySelected;
    if (look == QLatin1String("HiddenSelected"))
        return pic_HiddenSelected;
    return pic_Hidden;
}

void frm_DateSelector::GetAgendaPanel()
{
    const QLocale locale = VLocale::Locale();
    lbl_MonthName->SetCaption(locale.standaloneMonthName(m_month, QLocale::LongFormat) + QLatin1Char(' ')
                              + QString::number(m_year));

    const QDate first(m_year, m_month, 1);
    // Steps back to the Monday on or before the 1st: dayOfWeek gives 1 for Monday, so a month
    // starting on a Thursday (4) starts the grid three days earlier.
    QDate d = first.addDays(1 - first.dayOfWeek());
    for (int c = 0; c < 7; ++c)
        lbl_Day[size_t(c)]->SetCaption(locale.dayName(c + 1, QLocale::ShortFormat));

    const QDate selected = DateOf(SelectedDate);
    const QDate today = DateOf(PickerNow());
    int k = 0;
    for (int r = 0; r < 6; ++r) {
        // The row's Monday gives its week number.
        lbl_KW[size_t(r)]->SetCaption(QString::number(d.weekNumber()));
        // k counts the 42 buttons row by row while d moves on one day per button.
        for (int c = 1; c <= 7; ++c, ++k, d = d.addDays(1)) {
            forms::PushButton *button = btn_Day[size_t(k)];
            double serial = 0.0;
            if (!SerialOf(d, serial)) {
                // Past 31 December 9999 there is no date to pick.
                m_looks[size_t(k)] = QStringLiteral("Hidden");
                // The empty tag makes PickDay ignore the button, besides its being disabled.
                button->SetCaption(QString());
                button->SetTag(QString());
                button->SetToolTipText(QString());
                button->SetPicture(pic_Hidden->pixmap());
                button->setEnabled(false);
                continue;
            }
            const bool isSelected = d == selected;
            const bool isToday = d == today;
            // Columns 6 and 7 are Saturday and Sunday, the grid starting on Monday.
            const bool weekend = c >= 6;
            QString look = isToday ? (weekend ? QStringLiteral("TodayWeekend") : QStringLiteral("Today"))
                                   : (weekend ? QStringLiteral("Weekend") : QStringLiteral("Day"));
            if (isSelected)
                look += QStringLiteral("Selected");
            // A day of a neighbouring month loses its Today and Selected looks, but keeps its
            // caption and tag and stays enabled, so it can still be picked.
            if (d.month() != m_month)
                look = QStringLiteral("Hidden");
            QString name;
            // IsClosedDay fills name; the name is kept only for a closed day, which looks Hidden,
            // or HiddenSelected when selected, in any month, and becomes the button's tool tip.
            if (IsClosedDay(serial, name))
                look = isSelected ? QStringLiteral("HiddenSelected") : QStringLiteral("Hidden");
            else
                name.clear();
            m_looks[size_t(k)] = look;

            button->setEnabled(true);
            button->SetCaption(QString::number(d.day()));
            StyleSelectButton(button);
            button->SetMarginText(QStringLiteral("6;6;10;8"));
            button->SetTag(d.toString(Qt::ISODate));
            // Only plain Hidden takes the hidden ink; a selected day, HiddenSelected included,
            // takes the light ink and every other day the dark one.
            SetInk(button, look == QLatin1String("Hidden") ? kInkHidden : isSelected ? kInkLight : kInkDark);
            button->SetPicture(PictureOf(look)->pixmap());
            button->SetToolTipText(name);
        }
    }

    // The day buttons are taken off the application tool tip before ApplyToolTips runs over the
    // form with the tips just set.
    for (forms::PushButton *button : btn_Day)
        AppToolTip().RemoveTool(button);
    ApplyToolTips(this);
}

void frm_DateSelector::Navigate(int months, int years)
{
    // A month step past the year's end wraps: one month on from December of year Y is January of Y
    // + 1.
    int month = m_month + months;
    int year = m_year + years;
    if (month > 12) {
        month = 1;
        ++year;
    } else if (month < 1) {
        month = 12;
        --year;
    }
    // Held at the ends: a month back from January 1900 stays there, and a year on from any month
    // of 9999 gives December 9999.
    if (year < kFirstYear) {
        year = kFirstYear;
        month = 1;
    } else if (year > kLastYear) {
        year = kLastYear;
        month = 12;
    }
    // Kept so that a stopped read can put the month shown before back.
    const int shownMonth = m_month;
    const int shownYear = m_year;
    m_month = month;
    m_year = year;
    if (ShowMonth())
        return;
    // The month shown before, its closed days answered from what was read.
    m_month = shownMonth;
    m_year = shownYear;
    GetAgendaPanel();
}

void frm_DateSelector::PickDay(int index)
{
    // The date comes from the button's tag, so it is the date GetAgendaPanel showed; an empty tag
    // gives an invalid date and the click is ignored.
    const QDate date = QDate::fromString(btn_Day[size_t(index)]->Tag(), Qt::ISODate);
    double serial = 0.0;
    if (!date.isValid() || !SerialOf(date, serial))
        return;
    // Only the today button asks the caller to jump in time.
    JumpToTime = false;
    SelectedDate = serial;
    hide();
}

void frm_DateSelector::GoToday()
{
    JumpToTime = true;
    // Today with its time of day dropped.
    SelectedDate = DateOnly(PickerNow());
    hide();
}

void frm_DateSelector::Cancel()
{
    JumpToTime = false;
    hide();
}

void frm_DateSelector::Form_KeyDown(int &keyCode, int)
{
    if (keyCode == KeyEscape) {
        // keyCode is zeroed so that Esc goes no further.
        keyCode = 0;
        Cancel();
    }
}

void frm_DateSelector::closeEvent(QCloseEvent *event)
{
    // Ignoring the close keeps the form loaded; Cancel hides it with SelectedDate unchanged and
    // JumpToTime false.
    event->ignore();
    Cancel();
}

} // namespace vlt
