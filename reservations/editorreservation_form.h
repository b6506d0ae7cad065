#pragma once
// The pieces of the reservation editor's form that its customer panel
// (editorreservation_customer.cpp) shares with the rest of the editor: the
// grid it is laid out on, the makers of its controls, the customer list's
// columns. Not for callers of the editor (editorreservation.h).

#include <QRect>
#include <QString>

#include <array>

class QWidget;

namespace vlt {

class kv_Combo;

namespace forms {
class Label;
class PushButton;
class TextBox;
} // namespace forms

namespace resveditor {

// The customer list's columns.
struct CustomerColumn
{
    const char *field;
    int header;
    int width;
};
constexpr CustomerColumn kCustomerColumns[] = {{"LastName", 72, 120}, {"FirstName", 73, 100}, {"Firm", 74, 160}};

constexpr int kTitleHeight = 30;
constexpr int kRowPitch = 30;
constexpr int kFieldHeight = 24;
// A guest-information box's height.
constexpr int kPrefHeight = 27;

forms::PushButton *Button(QWidget *parent, const char *name, const QString &caption, const QRect &place);
forms::TextBox *MakeBox(QWidget *parent, const char *name, int maxLength, const QRect &place, bool multiLine = false);
kv_Combo *MakeCombo(QWidget *parent, const char *name, const QString &select, const QString &boundID,
                    const QString &boundText, const QString &order, int dropDownHeight, const QRect &place);
forms::Label *MakeCaption(QWidget *parent, std::array<forms::Label *, 26> &labels, int index, const QString &caption,
                          const QRect &place, bool heading = false);

} // namespace resveditor

} // namespace vlt
