#pragma once
// The program's colours in one place (OLE values 0x00BBGGRR), so that every
// pair of text and background that the forms and controls paint can be
// checked for contrast. Comments give the colour as RGB.

#include <QRgb>
#include <QString>
#include <cstdint>

namespace vlt::palette {

// The main window and the forms.
inline constexpr std::uint32_t kBackground = 0x00292A33;   // 51, 42, 41
inline constexpr std::uint32_t kAccent = 0x00A2CADD;       // 221, 202, 162 (beige)
inline constexpr std::uint32_t kButtonFace = 0x003A3C46;   // 70, 60, 58
inline constexpr std::uint32_t kWhite = 0x00FFFFFF;
inline constexpr std::uint32_t kLightText = 0x00DCE6EB;    // 235, 230, 220: text on the dark forms
inline constexpr std::uint32_t kInputBack = 0x001C1D23;    // 35, 29, 28: text boxes and combos
inline constexpr std::uint32_t kDarkText = 0x00292A33;     // 51, 42, 41: text on beige
inline constexpr std::uint32_t kMutedText = 0x00A0A8B0;    // 176, 168, 160: secondary text on the dark forms

// Lists: rows are striped beige; the selected row is lighter.
inline constexpr std::uint32_t kStripeEven = 0x0090B7C9;   // 201, 183, 144
inline constexpr std::uint32_t kStripeOdd = 0x00A2CADD;    // 221, 202, 162
inline constexpr std::uint32_t kListSelected = 0x00CBE4F0; // 240, 228, 203
// Rows that are switched off (cancelled reservations): a muted slate blue,
// told apart from the dark text at a glance (a lighter grey would not be
// readable on the stripes), readable on both stripes.
inline constexpr std::uint32_t kDisabledText = 0x00784230;  // 48, 66, 120
inline constexpr std::uint32_t kListHeaderFrom = 0x00CEE7F0;
inline constexpr std::uint32_t kListHeaderTo = 0x00719AAE;

// The combo's drop-down button.
inline constexpr std::uint32_t kComboButtonFace = 0x0090B7C9; // 201, 183, 144
inline constexpr std::uint32_t kComboButtonOver = 0x00CBE4F0; // 240, 228, 203

// Availability cards.
inline constexpr std::uint32_t kCardPanel = 0x00A2CADD;         // 221, 202, 162
inline constexpr std::uint32_t kCardPanelSelected = 0x002E5CAA; // 170, 92, 46
inline constexpr std::uint32_t kCardTextSelected = 0x00F2F8FB;  // 251, 248, 242

// The date picker's day buttons: faces (a gradient from the first colour to
// the "End" one) and their ink; hidden days are those of another month and
// closed days.
inline constexpr std::uint32_t kDayFace = 0x00DAE8F0;                // 240, 232, 218
inline constexpr std::uint32_t kDayFaceEnd = 0x00C2D6E2;             // 226, 214, 194
inline constexpr std::uint32_t kDayWeekend = 0x00A2CADD;             // 221, 202, 162
inline constexpr std::uint32_t kDayWeekendEnd = 0x0086B4CB;          // 203, 180, 134
inline constexpr std::uint32_t kDaySelected = 0x003652A0;            // 160, 82, 54
inline constexpr std::uint32_t kDaySelectedEnd = 0x002A4084;         // 132, 64, 42
inline constexpr std::uint32_t kDayHidden = 0x00C1C9D0;              // 208, 201, 193
inline constexpr std::uint32_t kDayHiddenEnd = 0x00B1B9C0;           // 192, 185, 177
inline constexpr std::uint32_t kDayHiddenSelected = 0x004C5470;      // 112, 84, 76
inline constexpr std::uint32_t kDayHiddenSelectedEnd = 0x003E445C;   // 92, 68, 62
inline constexpr std::uint32_t kDayInkLight = 0x00EBEFF7;  // 247, 239, 235
inline constexpr std::uint32_t kDayInkHidden = 0x00404448; // 72, 68, 64
inline constexpr std::uint32_t kDayInkWeek = 0x008C96A0;   // 160, 150, 140: week numbers

// The opaque RGB of an OLE colour without system colours.
constexpr QRgb Rgb(std::uint32_t ole)
{
    return qRgb(int(ole & 0xFF), int((ole >> 8) & 0xFF), int((ole >> 16) & 0xFF));
}

// "rgb(r, g, b)" for style sheets.
QString Css(std::uint32_t ole);

// The style sheet of the program's text boxes for the selector: light text
// on the input background, the selection dark on beige; a border of the
// colour, or none when it is 0.
QString InputBoxStyle(const QString &selector, std::uint32_t border);

// The contrast ratio of two colours (1 to 21) by the relative luminance of
// the web's accessibility guidelines; 4.5 is the least for normal text.
double ContrastRatio(QRgb a, QRgb b);

// The least contrast of a mark (a focus ring, a hover or pressed outline)
// against the colour it is drawn over, as those guidelines ask of a
// control's states.
inline constexpr double kLeastMarkContrast = 3.0;

// The colour of a mark drawn over the colour: the accent where it stands
// out enough, else the dark text or white, whichever stands out more (one
// of them always does).
QRgb MarkColour(QRgb behind);

} // namespace vlt::palette
