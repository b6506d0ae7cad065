#pragma once
// The look the list demos share: the main window's colours on a form and on
// a list, and the DejaVu font loaded by path.

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "controls/list/kvlist.h"

namespace vlt::testing {

// The main window's colours.
inline const QColor kDemoBackground(51, 42, 41);
inline const QColor kDemoAccent(221, 202, 162);

inline uint Ole(const QColor &c)
{
    return uint(c.red()) | uint(c.green()) << 8 | uint(c.blue()) << 16;
}

inline QFont DemoFont(int points = 9)
{
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    QFont font(id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("Sans"));
    font.setPointSize(points);
    return font;
}

inline void StyleDemoForm(QWidget &form)
{
    form.setAutoFillBackground(true);
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, kDemoBackground);
    pal.setColor(QPalette::WindowText, kDemoAccent);
    form.setPalette(pal);
}

// The form's heading: the font at 15 points, bold.
inline QLabel *DemoTitle(const QString &text, QWidget *form, const QFont &font)
{
    auto *title = new QLabel(text, form);
    QFont titleFont = font;
    titleFont.setPointSize(15);
    titleFont.setBold(true);
    title->setFont(titleFont);
    return title;
}

inline void StyleDemoList(kv_List &list, const QFont &font)
{
    list.SetFont(font);
    list.SetBackColor(Ole(kDemoBackground.lighter(125)));
    list.SetForeColor(Ole(QColor(38, 30, 28)));
    list.SetSelectedColor(Ole(QColor(230, 160, 70)));
    list.SetHeaderGradientFrom(Ole(kDemoAccent.lighter(112)));
    list.SetHeaderGradientTo(Ole(QColor(150, 128, 92)));
    list.SetBorderStyle(1);
    list.SetAppearance(0);
}

} // namespace vlt::testing
