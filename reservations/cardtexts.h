#pragma once
// A card's name or count: a label of the availability page's cards that the
// card canvas paints as a picture.

#include "platform/forms/label.h"

#include <QColor>
#include <QPixmap>

namespace vlt {

// A card's name or count as a picture: the canvas paints a card's texts at
// every painting of the card, and a picture of the text is painted far faster
// than its glyphs one by one. The pictures are shared by all cards: another
// day gives a card another object, whose name was painted before.
class CardText : public forms::Label
{
public:
    using forms::Label::Label;

    // The label as it paints itself on the background: as large as the
    // label, opaque; from the shared pictures when one was painted before.
    QPixmap Picture(const QColor &background) const;
};

} // namespace vlt
