/*
 * Builds the labels, buttons and coloured strips that the work pages are made of, and opens the
 * date, venue and time pickers for them. It also keeps each page's notice line up to date with the
 * reads that failed. Their failures are stored in a FailedReads object parented to the line and
 * found again by its name. TellRead updates that record and then rebuilds the text from it with
 * NoticeOf, so every report replaces the earlier text rather than adding to it.
 */
#include "reservations/pagekit.h"

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/lookups.h"
#include "core/lib/openingreads.h"
#include "core/lib/texts.h"
#include "core/ui/dialogs.h"
#include "core/ui/openwindow.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/db/dberror.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dateselector.h"
#include "reservations/timeselect.h"
#include "reservations/venueselect.h"

#include <QPalette>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace vlt::page {

void Fill(QWidget *widget, const QColor &colour)
{
    // Without auto-fill the palette's Window colour is not painted behind the widget.
    widget->setAutoFillBackground(true);
    forms::SetPaletteColor(widget, QPalette::Window, colour);
}

forms::Label *MakeLabel(QWidget *parent, const char *name, const QRect &place, const QFont &font,
                        std::uint32_t colour, Qt::Alignment align)
{
    // The new label goes through DressLabel, so made and caller-supplied labels get the same name,
    // place, font, colour and alignment.
    return DressLabel(new forms::Label(parent), name, place, font, colour, align);
}

forms::Label *DressLabel(forms::Label *label, const char *name, const QRect &place, const QFont &font,
                         std::uint32_t colour, Qt::Alignment align)
{
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(place);
    label->setFont(font);
    label->SetForeColor(colour);
    label->setAlignment(align);
    return label;
}

forms::Label *MakeNoticeLine(QWidget *parent)
{
    // Word wrap lets several notices, joined by newlines, fit in its 50 pixels; it stays hidden
    // until TellRead has something to say.
    forms::Label *line = MakeLabel(parent, "lbl_Notice", QRect(39, 636, 884, 50), forms::MakeFont(QStringLiteral("Tahoma"), 9),
                                   forms::kColorAccent, Qt::AlignLeft | Qt::AlignVCenter);
    line->setWordWrap(true);
    line->hide();
    return line;
}

namespace {

// The key the time bar's opening-hours read is filed under; each report under it replaces the last
// one.
constexpr int kHoursNotRead = 1641;

// The reads of a page that failed, in the order they failed, kept with
// its notice line (found by its name there).
class FailedReads : public QObject
{
public:
    // As a child of the line it is deleted with the line, and its fixed name lets TellRead find it
    // among the line's direct children.
    explicit FailedReads(QObject *line) : QObject(line) { setObjectName(Name()); }
    static QString Name() { return QStringLiteral("failedReads"); }
    std::vector<std::pair<int, std::exception_ptr>> reads;
};

// A copy of the failure that outlives its throw.
std::exception_ptr Kept(const std::exception &failure)
{
    // The referenced exception may not outlive the call, so a copy is stored: a DbError keeps its
    // type, and any other failure keeps only its message in a runtime_error.
    if (const auto *dbError = dynamic_cast<const db::DbError *>(&failure))
        return std::make_exception_ptr(*dbError);
    return std::make_exception_ptr(std::runtime_error(failure.what()));
}

// The failure rethrown, for what it says.
template<class Fn>
void WithFailure(const std::exception_ptr &failure, Fn &&fn)
{
    // Rethrowing is the only way to reach the object behind an exception_ptr; anything not derived
    // from std::exception is passed on as a runtime_error saying "?".
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        fn(e);
    } catch (...) {
        fn(std::runtime_error("?"));
    }
}

// The notice of the reads: those that failed alike share why and the detail.
QString NoticeOf(const std::vector<std::pair<int, std::exception_ptr>> &reads)
{
    // The same index in reasons, whats and first describes one group. The reason is worked out
    // with an empty list of reads, so only failures with equal reasons are grouped: if reads A and
    // B fail alike and C differently, two notices result, the first naming A and B and built from
    // A's failure.
    QStringList reasons;
    QList<QList<int>> whats;
    std::vector<std::exception_ptr> first;
    for (const auto &[what, failure] : reads) {
        WithFailure(failure, [&](const std::exception &e) {
            const QString reason = ReadFailureNotice(QList<int>{}, e);
            const qsizetype at = reasons.indexOf(reason);
            if (at >= 0) {
                whats[at] << what;
                return;
            }
            reasons << reason;
            whats << QList<int>{what};
            first.push_back(failure);
        });
    }
    QStringList notices;
    // Each group's notice is rebuilt with all of its reads, from the group's first failure; with
    // no failed reads the result is empty.
    for (std::size_t i = 0; i < first.size(); ++i)
        WithFailure(first[i], [&](const std::exception &e) { notices << ReadFailureNotice(whats[qsizetype(i)], e); });
    return notices.join(QLatin1Char('\n'));
}

} // namespace

void TellRead(forms::Label *line, int what, const std::exception *failure)
{
    // A null failure means the read succeeded and becomes an empty exception_ptr.
    TellRead(line, what, failure ? Kept(*failure) : std::exception_ptr());
}

void TellRead(forms::Label *line, int what, std::exception_ptr failure)
{
    auto *failed = static_cast<FailedReads *>(line->findChild<QObject *>(FailedReads::Name(), Qt::FindDirectChildrenOnly));
    if (!failed)
        failed = new FailedReads(line);
    auto &reads = failed->reads;
    // Dropping any earlier entry keeps each read listed at most once, so a success clears it and a
    // new failure moves it to the end.
    reads.erase(std::remove_if(reads.begin(), reads.end(), [what](const auto &read) { return read.first == what; }),
                reads.end());
    if (failure)
        reads.emplace_back(what, std::move(failure));
    const QString notice = NoticeOf(reads);
    // When neither the text nor the visibility would change, the line is left untouched.
    if (notice == line->Caption() && line->isVisible() == !notice.isEmpty())
        return;
    line->SetCaption(notice);
    line->setVisible(!notice.isEmpty());
}

std::function<void(const std::exception *failure)> HoursReadNotice(forms::Label *line)
{
    // Only the pointer is captured, so the line must outlive the returned function.
    return [line](const std::exception *failure) { TellRead(line, kHoursNotRead, failure); };
}

forms::PushButton *MakeButton(QWidget *parent, const char *name, const QRect &place)
{
    auto *button = new forms::PushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    return button;
}

QWidget *MakeStrip(QWidget *parent, const char *name, const QRect &place, const QColor &colour)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QString::fromLatin1(name));
    strip->setGeometry(place);
    Fill(strip, colour);
    return strip;
}

void SetCommandPictures(forms::PushButton *button, const char *picture)
{
    const QString name = QString::fromLatin1(picture);
    button->SetPicture(forms::Pics::Get(name));
    button->SetPictureNormal(button->Picture());
    button->SetPictureActive(forms::Pics::Get(name + QStringLiteral("_active")));
}

QString WindowHeader(double date, double from, double to, bool toIs24)
{
    // At a midnight end the text is built as "24", the separator and "00" instead of being
    // formatted from to.
    const QString end = toIs24 ? QStringLiteral("24") + VLocale::TimeSeparator() + QStringLiteral("00")
                               : VLocale::ShortTime(to);
    return GetText(1250, VLocale::LongDate(date), VLocale::ShortTime(from), end);
}

double HoursOf(double time)
{
    // For example, 13:45:30 gives 13 + 45/60 = 13.75.
    const DateParts p = SplitSerial(time);
    return p.hour + p.minute / 60.0;
}

bool PickDate()
{
    frm_DateSelector::SelectedDate = G().SelectedDate;
    frm_DateSelector::CalenderMode = 1;
    frm_DateSelector &picker = forms::Get<frm_DateSelector>();
    // If the picker cannot be reset, it is never shown and the caller keeps the page as it is.
    if (!picker.ShowReset())
        return false;
    picker.ShowModal(forms::MainWindow());
    forms::LetPendingRun();
    if (frm_DateSelector::JumpToTime) {
        GlobalState &g = G();
        // TimeOnly gives the fraction of the day; times 24 gives hours, with both window ends set
        // to that time.
        g.TimeFromHours = TimeOnly(PickerNow()) * 24;
        g.TimeToHours = g.TimeFromHours;
    }
    return true;
}

void PickVenue(int calenderMode, int noVenue)
{
    OpeningReads reads(frm_VenueSelect::kReadWhat);
    // No active venue is no answer while the venues could not be read.
    const Lookup<int> active = CountActiveVenues();
    if (reads.TellStopped())
        return;
    // The lock is ended before the user is told that the venue count could not be read.
    if (!active.Read()) {
        reads.EndLock();
        TellNotRead(frm_VenueSelect::kReadWhat, active.Failure());
        return;
    }
    if (active.Value() == 0) {
        ShowErrorDialog(GetText(2), GetText(noVenue), forms::MainWindow());
        return;
    }
    frm_VenueSelect::CalenderMode = calenderMode;
    // A null picker means its opening read was stopped, and nothing is shown.
    if (auto *picker = LoadForOpening<frm_VenueSelect>(frm_VenueSelect::kReadWhat))
        picker->ShowModal(forms::MainWindow());
}

void PickTime(int calenderMode)
{
    // The mode is set before the picker is loaded, so the loaded picker already has it.
    frm_TimeSelect::CalenderMode = calenderMode;
    if (auto *picker = LoadForOpening<frm_TimeSelect>(frm_TimeSelect::kReadWhat))
        picker->ShowModal(forms::MainWindow());
}

} // namespace vlt::page
