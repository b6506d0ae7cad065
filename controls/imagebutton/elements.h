#pragma once
// The image button's elements: captions and small pictures that a host places
// over the face in code. cElements keeps them in the order of adding, each
// under a key compared without regard to letter case; assigning to an element
// only stores the value, the button lays them out at its next redraw.

#include <QFont>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QVariant>
#include <memory>

#include "controls/list/keyedcollection.h"

namespace vlt {

class cElement : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Key READ Key WRITE SetKey)
    Q_PROPERTY(QVariant Value READ Value WRITE SetValue)
    Q_PROPERTY(QVariant Tag READ Tag WRITE SetTag)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float X_Minus READ X_Minus WRITE SetX_Minus)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(uint ForeColor READ ForeColor WRITE SetForeColor)
    Q_PROPERTY(float y READ y WRITE Sety)
    Q_PROPERTY(float x READ x WRITE Setx)
    Q_PROPERTY(int Align READ Align WRITE SetAlign)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(bool IsLabel READ IsLabel WRITE SetIsLabel)

public:
    enum : int { AlignLeft = 0, AlignRight = 1, AlignCenter = 2 };

    explicit cElement(QObject *parent = nullptr);

    QString Key() const { return m_key; }
    void SetKey(const QString &v) { m_key = v; }
    // Free values for the host; an object is held by reference.
    QVariant Value() const { return m_value; }
    void SetValue(const QVariant &v) { m_value = v; }
    QVariant Tag() const { return m_tag; }
    void SetTag(const QVariant &v) { m_tag = v; }
    float Height() const { return m_height; }
    void SetHeight(float v) { m_height = v; }
    float X_Minus() const { return m_xMinus; }
    void SetX_Minus(float v) { m_xMinus = v; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool v) { m_visible = v; }
    uint ForeColor() const { return m_foreColor; }
    void SetForeColor(uint v) { m_foreColor = v; }
    float y() const { return m_y; }
    void Sety(float v) { m_y = v; }
    float x() const { return m_x; }
    void Setx(float v) { m_x = v; }
    int Align() const { return m_align; }
    void SetAlign(int v) { m_align = v; }
    QFont Font() const { return m_font; }
    // The element's own font, for changing it in place.
    QFont &FontRef() { return m_font; }
    void SetFont(const QFont &v) { m_font = v; }
    QPixmap Picture() const { return m_picture; }
    void SetPicture(const QPixmap &v) { m_picture = v; }
    QString Caption() const { return m_caption; }
    void SetCaption(const QString &v) { m_caption = v; }
    bool IsLabel() const { return m_isLabel; }
    void SetIsLabel(bool v) { m_isLabel = v; }

private:
    QString m_key;
    QVariant m_value;
    QVariant m_tag;
    bool m_isLabel = true;
    QString m_caption;
    QPixmap m_picture;
    QFont m_font;
    uint m_foreColor = 0xFFFFFF;
    float m_x = 0;
    float m_y = 5;
    float m_xMinus = 0;
    float m_height = 20;
    int m_align = AlignCenter;
    bool m_visible = true;
};

// The collection. Its refusals (a key taken, a key or position that is not
// there) are thrown as CollectionError and change nothing.
class cElements : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)

public:
    explicit cElements(QObject *parent = nullptr) : QObject(parent) {}

    // A new element with the defaults under key; the collection keeps it alive.
    Q_INVOKABLE vlt::cElement *Add(const QString &Key);
    // By 1-based position (a number) or by key (a text).
    Q_INVOKABLE vlt::cElement *Item(const QVariant &vntIndexKey) const;
    Q_INVOKABLE void Remove(const QVariant &vntIndexKey);
    int Count() const { return m_items.Count(); }

    // The elements in the order of adding.
    QList<cElement *> Items() const;

private:
    static Variant IndexOrKey(const QVariant &v);
    KeyedCollection<cElement> m_items;
};

} // namespace vlt
