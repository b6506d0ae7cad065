#pragma once
// What both work pages build themselves from: their labels, buttons and frame
// strips, the picture-store looks of their command buttons, and the date
// picker as their calendar buttons open it.

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>

class QWidget;

namespace vlt {

namespace forms {
class Label;
class PushButton;
}

namespace page {

// Fills the widget's background with the colour.
void Fill(QWidget *widget, const QColor &colour);
forms::Label *MakeLabel(QWidget *parent, const char *name, const QRect &place, const QFont &font,
                        std::uint32_t colour, Qt::Alignment align);
// The same for a label made by the caller (one of a class of its own).
forms::Label *DressLabel(forms::Label *label, const char *name, const QRect &place, const QFont &font,
                         std::uint32_t colour, Qt::Alignment align);
forms::PushButton *MakeButton(QWidget *parent, const char *name, const QRect &place);
QWidget *MakeStrip(QWidget *parent, const char *name, const QRect &place, const QColor &colour);
// The button shows the picture store's "<picture>" at rest and as its normal
// state, and "<picture>_active" as its active one.
void SetCommandPictures(forms::PushButton *button, const char *picture);

// The page's notice line under its commands: what the page could not read,
// hidden while there is nothing to say.
forms::Label *MakeNoticeLine(QWidget *parent);
// Tells the line how a read of the page went: the read that the language
// text what names (what could not be read) failed with failure, or
// succeeded (none). The line says what every failed read could not read;
// why (another workstation busy with the database, and that the page reads
// again) and the database's words on a detail line follow once for the
// reads that failed alike (ReadFailureNotice).
void TellRead(forms::Label *line, int what, const std::exception *failure);
void TellRead(forms::Label *line, int what, std::exception_ptr failure);
// What the page's time bar tells of its opening-hours read, on that line.
std::function<void(const std::exception *failure)> HoursReadNotice(forms::Label *line);

// The pages' header: the working date as a long date with the window, whose
// end reads 24:00 when it ends at midnight.
QString WindowHeader(double date, double from, double to, bool toIs24);

// Decimal hours of a time of day, its seconds dropped.
double HoursOf(double time);

// The date picker over the main window, from the working date. After it
// closes, the pending events run; when it ended with its today button, the
// window starts at the current time of day (TimeFromHours and TimeToHours
// both that time; the page's bar then gives it its length). The caller takes
// the picked date itself. False, with nothing shown, when another
// workstation's lock kept the picker from reading its month (the user is
// told): the page stays as it is.
bool PickDate();

// The venue picker over the main window for the page of calenderMode (see
// frm_VenueSelect); without an active venue the message noVenue (title 2)
// instead. When another workstation's lock stops a read the user is told so
// and neither shows.
void PickVenue(int calenderMode, int noVenue);
// The time picker over the main window for the page of calenderMode; when
// another workstation's lock kept it from reading its windows the user is
// told so instead.
void PickTime(int calenderMode);

} // namespace page

} // namespace vlt
