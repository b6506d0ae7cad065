#pragma once
// The one locale service: date, time and number forms of the user's locale
// (from LANG), pinnable in tests.

#include <QString>

namespace vlt {

class VLocale
{
public:
    // Pins the locale (for example "de_DE" or "en_US"); an empty name returns
    // to the user's locale.
    static void Pin(const QString &name);
    static QString Name();

    static QString ShortDate(double serial);    // four-digit year
    static QString MediumDate(double serial);   // day, abbreviated month name, year
    static QString LongDate(double serial);
    static QString ShortTime(double serial);    // HH:mm
    static QString LongTime(double serial);     // HH:mm:ss
    static QString Amount(double value);        // 2 decimals, grouping, negative form
    static QString DecimalSeparator();
    static QString TimeSeparator();
    static QString FormatNumber(double value);  // decimal separator, no grouping
    static QString DateText(double serial);     // the variant's text form of a date

    // The lenient parser shared by CDate, the editors and the restore: ISO
    // yyyy-MM-dd[ HH:mm[:ss]], the locale's short date with 4- or 2-digit years
    // (00-29 are 20xx, 30-99 19xx), optionally followed by a time, and times
    // alone: H, H:mm, H:mm:ss with the locale's separator, 0:00 to 23:59:59,
    // optionally with AM or PM. Where a text reads both as a time alone and as
    // a date (a locale whose separators coincide), it is the time. Returns
    // false, leaving *serial alone, for anything else ("8.5", "24:00").
    static bool ParseDateTime(const QString &text, double *serial);
    // A number in the locale's form, blanks around allowed.
    static bool ParseNumber(const QString &text, double *value);
};

} // namespace vlt
