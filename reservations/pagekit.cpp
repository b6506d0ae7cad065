#include "reservations/pagekit.h"

#include "core/lib/errorseam.h"
#include "core/lib/globals.h"
#include "core/lib/texts.h"
#include "platform/base/oledate.h"
#include "platform/base/vlocale.h"
#include "platform/forms/controlbase.h"
#include "platform/forms/events.h"
#include "platform/forms/fonts.h"
#include "platform/forms/form.h"
#include "platform/forms/label.h"
#include "platform/forms/pics.h"
#include "platform/forms/pushbutton.h"
#include "reservations/dateselector.h"

#include <QPalette>

namespace vlt::page {

void Fill(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    forms::SetPaletteColor(widget, QPalette::Window, colour);
}

forms::Label *MakeLabel(QWidget *parent, const char *name, const QRect &place, const QFont &font,
                        std::uint32_t colour, Qt::Alignment align)
{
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
    forms::Label *line = MakeLabel(parent, "lbl_Notice", QRect(39, 636, 884, 50), forms::MakeFont(QStringLiteral("Tahoma"), 9),
                                   forms::kColorAccent, Qt::AlignLeft | Qt::AlignVCenter);
    line->setWordWrap(true);
    line->hide();
    return line;
}

void ShowNotice(forms::Label *line, const QString &notice)
{
    if (notice == line->Caption() && line->isVisible() == !notice.isEmpty())
        return;
    line->SetCaption(notice);
    line->setVisible(!notice.isEmpty());
}

std::function<void(const std::exception *failure)> HoursReadNotice(forms::Label *line)
{
    return [line](const std::exception *failure) {
        ShowNotice(line, failure ? ReadFailureNotice(1641, *failure) : QString());
    };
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
    const QString end = toIs24 ? QStringLiteral("24") + VLocale::TimeSeparator() + QStringLiteral("00")
                               : VLocale::ShortTime(to);
    return GetText(1250, VLocale::LongDate(date), VLocale::ShortTime(from), end);
}

double HoursOf(double time)
{
    const DateParts p = SplitSerial(time);
    return p.hour + p.minute / 60.0;
}

void PickDate()
{
    frm_DateSelector::SelectedDate = G().SelectedDate;
    frm_DateSelector::CalenderMode = 1;
    frm_DateSelector &picker = forms::Get<frm_DateSelector>();
    picker.ShowReset();
    picker.ShowModal(forms::MainWindow());
    forms::LetPendingRun();
    if (frm_DateSelector::JumpToTime) {
        GlobalState &g = G();
        g.TimeFromHours = TimeOnly(PickerNow()) * 24;
        g.TimeToHours = g.TimeFromHours;
    }
}

} // namespace vlt::page
