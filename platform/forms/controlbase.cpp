/*
 * Helpers shared by the controls. OleColor turns an OLE colour value into a QColor through
 * OleColorToRGB, and SetPaletteColor changes a widget's palette only when needed. The tool-tip
 * pair installs one application-wide filter that shows every tool tip as plain text;
 * SetPlainToolTip installs it on first use.
 */
#include "platform/forms/controlbase.h"

#include "platform/codes/olecolor.h"

#include <QApplication>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace vlt::forms {

QColor OleColor(std::uint32_t oleColor)
{
    return QColor::fromRgb(OleColorToRGB(oleColor));
}

void SetPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    const QPalette &current = widget->palette();
    // Counts as already set only when the widget has its own palette and, in all three colour
    // groups, the role holds an explicitly set solid brush of exactly this colour.
    bool already = widget->testAttribute(Qt::WA_SetPalette);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        already = already && current.isBrushSet(group, role) && current.color(group, role) == colour
                  && current.brush(group, role).style() == Qt::SolidPattern;
    if (already)
        return;
    QPalette p = current;
    // setColor without a group sets the role in every colour group.
    p.setColor(role, colour);
    widget->setPalette(p);
}

namespace {

// Qt takes a tool tip as rich text when it looks like it; the filter shows
// every tip as an escaped paragraph instead, so each character shows as typed.
class PlainToolTipFilter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only tool-tip events of widgets are taken; everything else passes on untouched.
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        const QString text = widget->toolTip();
        if (text.isEmpty())
            return false;
        auto *help = static_cast<QHelpEvent *>(event);
        // WhiteSpacePre keeps spaces and line breaks as given; returning true stops Qt from
        // showing the tip itself.
        QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpacePre), widget,
                           QRect(), widget->toolTipDuration());
        return true;
    }
};

} // namespace

void InstallPlainToolTips()
{
    // One filter for the whole program; with no application yet nothing is installed, and a later
    // call installs it.
    static PlainToolTipFilter *filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new PlainToolTipFilter;
    qApp->installEventFilter(filter);
}

void SetPlainToolTip(QWidget *widget, const QString &text)
{
    if (!widget)
        return;
    InstallPlainToolTips();
    widget->setToolTip(text);
}

} // namespace vlt::forms
