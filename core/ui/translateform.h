#pragma once
// Sets a form's texts from the form lines of the loaded language:
//   <form>.FormCaption=<text>
//   <form>.<control>[(<index>)].<property>=<text>
// with the property one of TabCaption, ColumnHeaders, Text, Caption and
// ToolTipText.
//
// Names: the form is the top-level widget whose objectName is the form's name
// (frm_Main); a control is any QObject below it whose objectName is the
// control's name (btn_Quit), matched without regard to letter case. The
// elements of a control array all carry the array's name as objectName and
// their index in the dynamic property "Index" (int), so "pic_Frame(2)" is the
// object named pic_Frame whose Index is 2; a single control has no Index.
//
// Properties are set by name, so any control that has one is translated:
//   Caption      the control's "Caption", else "text", else "title"
//   Text         the control's "Text", else "text", "plainText" or "currentText"
//   ToolTipText  the control's "ToolTipText", else "toolTip"; line breaks
//                of the text become " - "
//   TabCaption   tab <index> (from 0) of a QTabWidget or QTabBar
//   ColumnHeaders  column <index> (from 1) of an item view's header
// A line whose control, property or index doesn't fit the form is reported
// through ReportInfo (title text 30) and the other lines still apply.

#include <QtGlobal>

class QObject;
class QWidget;

namespace vlt {

// The dynamic property that holds a control array element's index.
inline constexpr char kControlIndexProperty[] = "Index";

void TranslateForm(QWidget *form);

// Whether control belongs to form itself, not to another form that form
// holds (a page) or owns (an editor, a dialog).
bool IsOwnControl(const QWidget *form, const QObject *control);

} // namespace vlt
