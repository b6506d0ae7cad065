// kv_List's header: a gradient cell per visible column with its picture, sort
// arrow and caption, the line under it and the column separators; and the
// feedback while a header cell is dragged to reorder the columns.
#include <cmath>

#include "controls/list/kvlist.h"
#include "controls/list/listcanvas.h"
#include "controls/list/listpictures.h"
#include "platform/base/vbtext.h"

namespace vlt {

using draw::Rect;

namespace {

// Left-aligned captions are cut at a word with an ellipsis, and right-aligned ones are cut at
// their end. The centred set is the left set plus DT_CENTER, so a centred caption is also cut at a
// word.
constexpr quint32 kCaptionLeft = draw::DT_WORD_ELLIPSIS | draw::DT_NOPREFIX | draw::DT_SINGLELINE;
constexpr quint32 kCaptionRight = draw::DT_END_ELLIPSIS | draw::DT_NOPREFIX | draw::DT_SINGLELINE | draw::DT_RIGHT;
constexpr quint32 kCaptionCentre = kCaptionLeft | draw::DT_CENTER;
// The floating cell's right-aligned caption has no ellipsis.
constexpr quint32 kFloatingRight = draw::DT_NOPREFIX | draw::DT_SINGLELINE | draw::DT_RIGHT;
// These codes are stored in m_mousePointer. SetMousePointer turns 12 into the forbidden cursor, 9
// into the horizontal resize cursor and any other code into the widget's default.
constexpr int kMousePointerDefault = 0;
constexpr int kMousePointerNoDrop = 12;
constexpr int kMousePointerSizeWE = 9;
// The drag scrolls sideways within this many pixels of an edge, by this step.
constexpr int kEdgeZone = 32;
constexpr int kEdgeStep = 16;

// A column gets a header cell and a separator only when it exists, is visible and is at least one
// pixel wide. Only such columns add their width in GetColumnDropPosition and GetColumnLeft.
bool HasCell(const kvColumn *column)
{
    return column && column->Visible() && column->ColumnWidth() >= 1;
}

} // namespace

// Walks the visible columns in display order from the scrolled left edge and returns the Index of
// the first whose span from left to left + width holds X. Both ends count, so a point on a border
// goes to the left-hand column. ColumnX gets the offset into the cell less one, rounded half to
// even: with scroll 0 and a first column 100 wide, X 130 gives the second column and 29. No match
// returns 0 and leaves ColumnX as it was.
int kv_List::GetColumnIndexFromX(float X, int *ColumnX) const
{
    double left = -m_cScroll->Value(cScrollBars::BarHorizontal);
    for (kvColumn *column : ColumnsByOrder()) {
        if (!column || !column->Visible())
            continue;
        if (left <= X && X <= left + column->ColumnWidth()) {
            if (ColumnX)
                *ColumnX = int(RoundHalfEven(X - left - 1));
            return column->Index;
        }
        left += column->ColumnWidth();
    }
    return 0;
}

// highlightIndex is the column Index drawn tinted toward the selected colour. The mouse code
// passes the pressed column while the button is down and 0 to clear the tint.
void kv_List::DrawHeader(int highlightIndex)
{
    // Without a header its bottom line and separators would cross the rows.
    if (!m_showHeader)
        return;
    OnSurface([&](ListCanvas &canvas) { DrawHeaderOn(canvas, highlightIndex); });
    update();
}

void kv_List::DrawHeaderOn(ListCanvas &canvas, int highlightIndex)
{
    const int H = GetHeaderHeight();
    const int Wc = width();
    const int Hc = height();
    const int s = PictureSize();
    // Top of a 16-pixel picture centred in the header: a height of 21 gives 2.5, which rounds half
    // to even to 2.
    const int iconTop = int(RoundHalfEven((H - 16) / 2.0));
    const QRgb fore = Rgb(m_foreColor);
    const std::vector<kvColumn *> byOrder = ColumnsByOrder();
    int x = -m_cScroll->Value(cScrollBars::BarHorizontal);
    // Reset on each paint. A column whose alignment is outside 0 to 2 reuses the flags of the last
    // caption drawn before it in this pass, or 0 when it comes first.
    m_captionFlags = 0;

    // This flat midpoint of the two gradient colours shows wherever no cell is drawn: right of the
    // last column and in place of hidden or zero-width columns.
    canvas.Fill({0, 0, Wc, H}, Rgb(draw::BlendColors(m_headerGradientFrom, m_headerGradientTo, 128)));
    for (kvColumn *column : byOrder) {
        if (!HasCell(column))
            continue;
        const int w = column->ColumnWidth();
        QRgb c1 = Rgb(m_headerGradientFrom);
        QRgb c2 = Rgb(m_headerGradientTo);
        if (column->Index == highlightIndex) {
            c1 = Rgb(draw::BlendColors(m_headerGradientFrom, m_selectedColor, 128));
            c2 = Rgb(draw::BlendColors(m_headerGradientTo, m_selectedColor, 128));
        }
        // The cell starts one pixel right of its slot and one pixel below the top. The separator,
        // later drawn at X() - 2, lands at x - 1.
        const Rect cell{x + 1, 1, x + w, H};
        if (m_headerGradientDirection == 0)
            canvas.Gradient(cell, c1, c2, c1, c2);
        else
            canvas.Gradient(cell, c1, c1, c2, c2);

        int offset = 0;
        const QPixmap icon = column->ColumnIcon();
        if (!icon.isNull()) {
            if (m_stretchIcons)
                canvas.Picture(icon, x, 2, s);
            else
                canvas.Picture(icon, x + 2, iconTop, 16);
            // The caption starts past the picture: s + 2 with stretched pictures, otherwise 16 +
            // 2.
            offset = m_stretchIcons ? s + 2 : 18;
        }

        int arrow = 0;
        if (column->SortActive() && !column->SQLOrder().isEmpty()) {
            const QPixmap &pic = column->ColumnSortAsc() ? listpics::SortUp() : listpics::SortDown();
            if (m_stretchIcons)
                canvas.Picture(pic, x + w - 5 - s, 2, s);
            else
                canvas.Picture(pic, x + w - 5 - 16, iconTop, 16);
            // The caption keeps s pixels clear for the arrow, even when the arrow is drawn at 16.
            arrow = s;
        }

        QString caption = column->ColumnText();
        if (!caption.isEmpty()) {
            // With x 100, w 80, a 16-pixel picture and an arrow with s 16, the box runs from 121
            // to 163. Left and centred captions widen it to 179, and a right-aligned caption
            // starts at 100, ignoring the picture.
            int left = x + offset + 3;
            int right = x + w - arrow - 1;
            switch (column->ColumnAlign()) {
            case 0:
                m_captionFlags = kCaptionLeft;
                right = x + w - 1;   // may run under the arrow
                break;
            case 1:
                m_captionFlags = kCaptionRight;
                left = x;
                // The appended space keeps right-aligned text one space off its right limit.
                caption += QLatin1Char(' ');
                break;
            case 2:
                m_captionFlags = kCaptionCentre;
                right = x + w - 1;
                break;
            default:
                left = x + 1;   // with the flags of the caption before
                break;
            }
            canvas.Text(caption, {left, 0, right, H}, m_captionFlags | draw::DT_VCENTER, font(), fore);
        }
        // Records the cell's left edge for the separator pass below. Columns without a cell keep
        // the X they had.
        column->SetX(x + 1);
        x += w;
    }

    canvas.Line(0, 20, Wc, 20, fore);
    // Separators are drawn after every cell, so no cell fill covers them. They run the full widget
    // height Hc, down through the rows.
    for (kvColumn *column : byOrder) {
        if (HasCell(column))
            canvas.Line(column->X() - 2, 0, column->X() - 2, Hc, fore);
    }
}

// Draws a floating copy of the dragged cell at its own left plus offsetX, with an I-beam where it
// would land. The target order is left in m_dropColumnOrder for the mouse-up. A target of 0 shows
// the forbidden pointer and draws nothing.
void kv_List::DrawColumnDrag(int dragIndex, float offsetX, float mouseX)
{
    try {
        const kvColumns::Ptr dragged = Columns.Item(dragIndex);
        const int w = dragged->ColumnWidth();
        const int H = GetHeaderHeight();
        int markerX = -1;
        // This runs again after an edge scroll, because the columns have moved under the mouse. A
        // column of order 2 over the right half of position 4 gets position 5 and stores 4; over
        // its left half it gets 4 and stores 3. A position at or below its own order is stored
        // unchanged.
        auto findTarget = [&] {
            int position = 0;
            GetColumnDropPosition(int(RoundHalfEven(mouseX)), markerX, position);
            // The column leaves its own place first.
            m_dropColumnOrder = position > dragged->ColumnOrder() ? position - 1 : position;
        };
        findTarget();

        const bool nearLeft = mouseX < kEdgeZone;
        const bool nearRight = mouseX > width() - kEdgeZone;
        if (nearLeft || nearRight) {
            const int bar = cScrollBars::BarHorizontal;
            const int old = m_cScroll->Value(bar);
            int value = old;
            if (nearLeft)
                value -= kEdgeStep;
            if (nearRight)
                value += kEdgeStep;
            m_cScroll->SetValue(bar, value);
            // The dragged cell keeps its place under the mouse.
            m_headerDownX += float(old - m_cScroll->Value(bar));
            DrawList();
            findTarget();
        }

        // Read after any scroll, so the floating cell follows both the scroll and the mouse.
        // offsetX is the mouse's travel since m_headerDownX.
        const int fx = int(RoundHalfEven(GetColumnLeft(dragIndex) + double(offsetX)));
        if (m_dropColumnOrder == 0) {
            SetMousePointer(kMousePointerNoDrop);
            return;
        }
        OnSurface([&](ListCanvas &canvas) {
            const QRgb fore = Rgb(m_foreColor);
            // A two-pixel outline in the selected colour; the last point runs to y 0 to close the
            // corner.
            canvas.Polyline({QPoint(fx, 1), QPoint(fx + w, 1), QPoint(fx + w, H - 1), QPoint(fx, H - 1), QPoint(fx, 0)},
                            Rgb(m_selectedColor), 2);
            // The insertion marker, an I-beam.
            canvas.Fill({markerX, 0, markerX + 2, H}, fore);
            canvas.Fill({markerX - 2, 0, markerX + 4, 2}, fore);
            canvas.Fill({markerX - 2, H - 2, markerX + 4, H}, fore);

            int offset = 0;
            const QPixmap icon = dragged->ColumnIcon();
            if (!icon.isNull()) {
                // The floating cell sizes a stretched picture by m_rowHeight, not by PictureSize.
                if (m_stretchIcons)
                    canvas.Picture(icon, fx + 2, 2, m_rowHeight);
                else
                    canvas.Picture(icon, fx + 2, int(RoundHalfEven((H - 16) / 2.0)), 16);
                offset = m_stretchIcons ? m_rowHeight + 2 : 18;
            }
            const QString caption = dragged->ColumnText();
            if (!caption.isEmpty()) {
                quint32 flags = 0;
                switch (dragged->ColumnAlign()) {
                case 0: flags = kCaptionLeft; break;
                case 1: flags = kFloatingRight; break;
                case 2: flags = kCaptionCentre; break;
                default: break;
                }
                canvas.Text(caption, {fx + offset + 3, 0, fx + w - 2, H}, flags | draw::DT_VCENTER, font(), fore);
            }
        });
        update();
        SetMousePointer(kMousePointerDefault);
    } catch (...) {
        // The feedback ends with what it drew.
    }
}

// Turns X into a 1-based insertion position in display order and the x of the I-beam. The scan
// starts at entry 1 of ColumnsByOrder, so a position is the matched entry's index or one more. If
// X hits no column in the scan, the outputs stay -1 and 0. Example with scroll 0 and entry 3
// spanning 100 to 180: X 140 is its middle (100 + 40 <= 140), giving 4 and 180, while X 139 gives
// 3 and 100.
void kv_List::GetColumnDropPosition(int X, int &markerX, int &position) const
{
    const int i = GetColumnIndexFromX(float(X));
    markerX = -1;
    position = 0;
    int x = -m_cScroll->Value(cScrollBars::BarHorizontal);
    const std::vector<kvColumn *> byOrder = ColumnsByOrder();
    for (std::size_t p = 1; p < byOrder.size(); ++p) {
        const kvColumn *column = byOrder[p];
        if (!column)
            continue;
        if (column->Index == i) {
            const int w = column->ColumnWidth();
            // The right half, its middle included, puts the column after this one.
            if (x + w / 2.0 <= X) {
                position = int(p) + 1;
                markerX = x + w;
            } else {
                position = int(p);
                markerX = x;
            }
            return;
        }
        if (HasCell(column))
            x += column->ColumnWidth();
    }
}

// Screen left of the column's slot, counting only the columns with a cell before it. An unknown
// index returns 0, the same value as a column at the unscrolled left edge.
int kv_List::GetColumnLeft(int index) const
{
    int x = -m_cScroll->Value(cScrollBars::BarHorizontal);
    for (const kvColumn *column : ColumnsByOrder()) {
        if (!column)
            continue;
        if (column->Index == index)
            return x;
        if (HasCell(column))
            x += column->ColumnWidth();
    }
    return 0;
}

// Returns the Index of the first column in Columns whose order equals order, or 0 when none does.
int kv_List::GetColumnIndexAtOrder(int order) const
{
    for (const auto &e : Columns) {
        if (e.item->ColumnOrder() == order)
            return e.item->Index;
    }
    return 0;
}

void kv_List::SetMousePointer(int pointer)
{
    // The code is kept so the mouse code can tell when the pointer needs to go back to the
    // default.
    m_mousePointer = pointer;
    if (pointer == kMousePointerNoDrop)
        setCursor(Qt::ForbiddenCursor);
    else if (pointer == kMousePointerSizeWE)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}

} // namespace vlt
