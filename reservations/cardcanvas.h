#pragma once
// The availability page's card canvas: it paints the cards from their
// controls and takes the mouse and the keys for them.

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include "platform/keys/buttonkeys.h"

#include <vector>

class QPainter;

namespace vlt {

namespace forms {
class Label;
class PushButton;
}
class CardText;

// The card canvas pic_Scroller: the cards on the page's background. It
// paints each shown card from its controls (panel, button, name and count),
// which hold the card's state and place but are never shown themselves: a
// widget for each part cost Qt a painting for each part, and a new day
// changes most cards in view. The canvas takes the mouse and the keys for
// the cards: a click on a card's button clicks the button, a click elsewhere
// on the card its panel, and a double click anywhere on a card is one click;
// the button under the mouse, pressed or holding the focus shows it as a
// shown button would, in marks that stand out from the card's panel, and
// Tab goes from card to card. A card that takes the focus by the keyboard,
// or is clicked by Space or Return, is brought into view first
// (InViewWanted: the page scrolls by whole rows), and a held key is one
// click, as on a button.
class CardCanvas : public QWidget
{
    Q_OBJECT
public:
    // A card's place on the canvas: its panel and the pixel beside it, where
    // the outline's right and bottom lines lie.
    static constexpr int kPitchX = 177;
    static constexpr int kPitchY = 127;

    explicit CardCanvas(QWidget *parent);
    // The parent of the cards' panels, never shown.
    QWidget *CardHolder() const { return m_holder; }
    // The next card: its index is the number of cards added before.
    void AddCard(forms::Label *panel, forms::PushButton *button, CardText *name, CardText *persons);
    // After any change of the card's controls (shown, hidden, moved, its
    // look, colour or texts; moved only: onlyMoved): the canvas paints the
    // card anew where it was and where it is, taking what it paints of the
    // card from its controls when it paints it next.
    void CardChanged(int index, bool onlyMoved = false);
    // A card's place on the canvas, its outline included.
    static QRect Place(const QPoint &topLeft);
    // The canvas drawn anew from the cards' controls, the part out of sight
    // included: what the screen shows when every change was told.
    QImage Surface() const;
    // The button under the mouse found again: the cards moved under it.
    void FollowMouse();
    // The card whose button holds the keyboard focus, 0 for none.
    int FocusCard() const { return m_focus; }
    // The card whose button a held key (Space, Return) shows pressed, 0 for
    // none.
    int PressedCard() const;

signals:
    // The place on the canvas (a card's panel) is to be brought into view.
    void InViewWanted(const QRect &place);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    // What the canvas paints of one text of a card.
    struct Text
    {
        QPixmap picture;
        QPoint at;   // on the card
    };
    // What the canvas paints of a card, taken from its controls at the first
    // painting after a change: a painting reads no control of a card that
    // only moved or did not change.
    struct Look
    {
        QColor colour;
        QRect button;       // on the card
        QPixmap laid;       // the button's picture laid on the panel, or null
        Text name;
        Text persons;
    };
    struct Card
    {
        forms::Label *panel;
        forms::PushButton *button;
        CardText *name;
        CardText *persons;
        QRect place;        // the panel on the canvas; null while hidden
        mutable bool lookTaken = false;
        mutable Look look;
    };
    static Look LookOf(const Card &card);
    const Look &TakeLook(const Card &card) const;
    void Paint(QPainter &p, const QRegion &exposed, bool fromControls) const;
    // The card as painted; state 0 at rest, 1 under the mouse, 2 pressed.
    void PaintCard(QPainter &p, const Card &card, const QRect &panel, const Look &look, int state,
                   bool focus) const;
    // Paints the place anew where it is in view.
    void RepaintPlace(const QRect &place);
    bool Shown(int index) const;
    // The shown card at the point, 0 for none; whether the point is on its
    // button.
    int CardAt(const QPoint &at, bool *onButton = nullptr) const;
    QRect ButtonPlace(int index) const;
    // Moves the mouse's or the focus's mark to another card's button, both
    // buttons painted anew; false when it was there.
    bool MoveMark(int &mark, int index);
    void SetHover(int index);
    void SetFocusCard(int index);
    // The shown cards in listing order: by rows, then from the left.
    std::vector<int> Order() const;
    // Whether the card's panel lies wholly in the viewport.
    bool InView(int index) const;
    // The focused card brought into view.
    void ShowFocusCard();
    // The end of a key's hold: the focused card is clicked when its button
    // shows pressed.
    void KeyReleased();

    QWidget *m_holder;
    std::vector<Card> m_cards;
    QRect m_dirty;            // what waits to be painted, in one rectangle
    int m_hover = 0;          // the card whose button is under the mouse
    int m_buttonDown = 0;     // the card whose button the mouse pressed
    int m_panelDown = 0;      // the card whose panel the mouse pressed
    int m_pressed = 0;        // the card of the mouse's last press, 0 for none
    bool m_swallowRelease = false;
    int m_focus = 0;
    keys::ButtonKeys m_keys{this, [this] { KeyReleased(); }};
};

} // namespace vlt
