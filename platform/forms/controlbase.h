#pragma once
// What every stand-in control shares: a tag, a plain-text tool tip, the colours
// as OLE values, and the click and mouse-in sounds.

#include "platform/codes/palette.h"

#include <QColor>
#include <QPalette>
#include <QString>
#include <cstdint>

class QWidget;

namespace vlt::forms {

// The program's colours (OLE values 0x00BBGGRR).
constexpr std::uint32_t kColorBackground = palette::kBackground;
constexpr std::uint32_t kColorAccent = palette::kAccent;
constexpr std::uint32_t kColorButtonFace = palette::kButtonFace;
constexpr std::uint32_t kColorWhite = palette::kWhite;

QColor OleColor(std::uint32_t oleColor);

// Sets one colour of the widget's own palette in every colour group. A widget
// whose palette holds that colour already is left alone: setting a palette
// recomputes it for the widget and its children, and lists colour their
// items again on every refresh.
void SetPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &colour);

// The widget's tool tip; it shows exactly as given (see InstallPlainToolTips).
// An empty text removes it.
void SetPlainToolTip(QWidget *widget, const QString &text);

// From now on every tool tip of the program shows its text as plain text, never
// as rich text, whoever set it. Safe to call again.
void InstallPlainToolTips();

} // namespace vlt::forms
