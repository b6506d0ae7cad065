#pragma once
// The guest-information boxes of a customer, as the customer editor and the
// reservation editor's customer panel show them: the eight texts (a box
// whose text is empty is hidden) and which of them the customer has ticked.
// Everything is read before any box changes, so a read that fails leaves
// the boxes as they were.

#include <QString>

#include <array>

namespace vlt {

namespace forms {
class CheckBox;
}

struct CustomerPrefs
{
    std::array<QString, 9> texts;   // [PrefID], 1 to 8; [0] unused
    std::array<bool, 9> ticked{};
};

// The texts and, when ticks, the ticks of customer customerID (none for 0).
// A read that fails raises its failure.
CustomerPrefs ReadCustomerPrefs(int customerID, bool ticks);

// Shows them in boxes[1..8], each height pixels high; the ticks when ticks.
void ShowCustomerPrefs(const CustomerPrefs &prefs, const std::array<forms::CheckBox *, 9> &boxes, bool ticks,
                       int height);

} // namespace vlt
