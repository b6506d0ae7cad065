// kv_List's paint pass: the visible window of rows, cell by cell in each
// column's format, with stripes, selection, structure lines and the drop mark,
// the header on top, all into the back buffer that the window shows.
#include <QPainter>
#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "controls/list/kvlist.h"
#include "platform/codes/palette.h"
#include "controls/list/listcanvas.h"
#include "controls/list/listpictures.h"
#include "platform/base/oledate.h"
#include "platform/base/seams.h"
#include "platform/base/vbtext.h"
#include "platform/base/vlocale.h"
#include "platform/db/recordset.h"

namespace vlt {

using draw::Rect;

namespace {

// The rows' stripes by record index: even darker, odd lighter.
constexpr QRgb kStripeEven = palette::Rgb(palette::kStripeEven);
constexpr QRgb kStripeOdd = palette::Rgb(palette::kStripeOdd);

// Text flags of the cells (the draw kit's DT_ values).
constexpr quint32 kAlignLeft = draw::DT_WORD_ELLIPSIS | draw::DT_NOPREFIX;
constexpr quint32 kAlignRight = draw::DT_END_ELLIPSIS | draw::DT_NOPREFIX | draw::DT_SINGLELINE | draw::DT_RIGHT;
constexpr quint32 kAlignCentre = draw::DT_WORD_ELLIPSIS | draw::DT_NOPREFIX | draw::DT_SINGLELINE | draw::DT_CENTER;
constexpr quint32 kPathText = draw::DT_PATH_ELLIPSIS | draw::DT_NOPREFIX | draw::DT_SINGLELINE;
constexpr quint32 kProgressText = kAlignCentre | draw::DT_VCENTER;

QRgb Stripe(qint64 recordIndex)
{
    return recordIndex % 2 == 0 ? kStripeEven : kStripeOdd;
}

int RoundEven(double v)
{
    return int(RoundHalfEven(v));
}

// One step of the pass: a step that fails is skipped and the pass goes on.
template <class F> bool Step(F &&step)
{
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// The value divided and rounded to the decimals, as the variant's text.
std::optional<QString> DividedText(const kvColumn &column, const Variant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    const double divider = column.NumericDivider();
    const int decimals = column.DividerDecimals();
    if (!ok || divider == 0 || decimals < 0 || decimals > 15)
        return std::nullopt;
    const double scale = std::pow(10.0, decimals);
    return Variant(std::nearbyint(v / divider * scale) / scale).toText();
}

} // namespace

// What one pass reads over and over.
struct kv_List::PassState
{
    int W = 0;      // total width of the visible columns
    int H = 0;      // header height
    int hs = 0;     // horizontal scroll value the rows use
    int R = 1;      // row height
    int s = 16;     // picture size
    QRgb fore = 0, disabled = 0, selected = 0, structure = 0, progressLeft = 0, progressRight = 0;
    QFont font;
    std::vector<kvColumn *> byOrder;
    Variant key;        // the current row's key
    int position = 0;   // the current row's 1-based position
};

QRgb kv_List::Rgb(uint oleColor) const
{
    return draw::ColorOrBlack(oleColor);
}

std::vector<kvColumn *> kv_List::ColumnsByOrder() const
{
    std::vector<kvColumn *> byOrder(std::size_t(Columns.Count()) + 1, nullptr);
    for (const auto &e : Columns) {
        const int order = e.item->ColumnOrder();
        if (order >= 1 && std::size_t(order) < byOrder.size() && !byOrder[std::size_t(order)])
            byOrder[std::size_t(order)] = e.item.get();
    }
    return byOrder;
}

void kv_List::OnSurface(const std::function<void(ListCanvas &)> &draw)
{
    const QSize size = contentsRect().size().expandedTo(QSize(1, 1));
    if (m_buffer.size() != size) {
        m_buffer = QImage(size, QImage::Format_RGB32);
        m_buffer.fill(QColor(Rgb(m_backColor)));
    }
    QPainter painter(&m_buffer);
    PainterCanvas buffer(painter);
    TeeCanvas canvas(buffer, m_paintTap);
    draw(canvas);
}

void kv_List::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QRect inner = contentsRect();
    const QColor back(Rgb(m_backColor));
    // Between passes the window shows the last buffer; what it doesn't cover
    // (a resize without a pass) shows the background.
    p.fillRect(rect(), back);
    if (!m_buffer.isNull())
        p.drawImage(inner.topLeft(), m_buffer, QRect(QPoint(0, 0), inner.size()));
    if (m_borderStyle != 1)
        return;
    const QRect r = rect().adjusted(0, 0, -1, -1);
    auto frame = [&](const QRect &f, uint topLeft, uint bottomRight) {
        p.setPen(QColor(Rgb(topLeft)));
        p.drawLine(f.topLeft(), f.topRight());
        p.drawLine(f.topLeft(), f.bottomLeft());
        p.setPen(QColor(Rgb(bottomRight)));
        p.drawLine(f.bottomLeft(), f.bottomRight());
        p.drawLine(f.topRight(), f.bottomRight());
    };
    if (m_appearance == 1) {
        // Sunken: shadow and highlight outside, dark shadow and light inside.
        frame(r, 0x80000010, 0x80000014);
        frame(r.adjusted(1, 1, -1, -1), 0x80000015, 0x80000016);
    } else {
        frame(r, 0x80000006, 0x80000006);
    }
}

void kv_List::DrawList()
{
    // The pass moves the bars itself; their events must not paint again.
    IgnoreScrollEvents = true;
    ++m_paintPasses;
    Step([this] { PaintPass(); });
    IgnoreScrollEvents = false;
    update();
}

void kv_List::PaintPass()
{
    const int hBar = cScrollBars::BarHorizontal;
    const int vBar = cScrollBars::BarVertical;
    if (m_idField.isEmpty() || m_rowHeight == 0)
        return;
    if (!m_rs || !m_rs->IsOpen()) {
        m_cScroll->SetVisible(hBar, false);
        m_cScroll->SetVisible(vBar, false);
        const bool failed = ReadFailed() && UserMode();
        // Another workstation's lock is told as such: it passes.
        const int notice = failed && ReadStoppedByLock() ? 1715 : 1205;
        OnSurface([this, failed, notice](ListCanvas &c) {
            c.Fill({0, 0, m_buffer.width(), m_buffer.height()}, Rgb(m_backColor));
            // A list that could not read its rows must not look empty. The
            // notice keeps clear of where the scroll bar stands: a host may
            // hide that strip (the editors' lists).
            if (failed)
                c.Text(GetText(notice),
                       {6, 6, m_buffer.width() - 6 - cScrollBars::SystemBarExtent(), m_buffer.height() - 6},
                       draw::DT_WORDBREAK | draw::DT_CENTER | draw::DT_NOPREFIX, font(), Rgb(m_foreColor));
        });
        return;
    }
    if (!UserMode()) {
        m_cScroll->SetVisible(hBar, false);
        m_cScroll->SetVisible(vBar, false);
        return;
    }

    PassState pass;
    pass.R = m_rowHeight;
    pass.s = PictureSize();
    Step([&] { pass.W = GetTotalColumnWidth(); });
    FirstRowIndex = int(std::floor(double(m_cScroll->Value(vBar)) / pass.R));
    pass.H = GetHeaderHeight();
    ShowRows = std::max(0, int(std::floor(double(height() - pass.H) / pass.R)));
    const std::size_t entries = std::size_t(ShowRows) + 2;
    RowIDs.assign(entries, Variant());
    RowPositions.assign(entries, 0);
    RowAltIDs.assign(entries, Variant());
    const int count = RecordCount();
    ContentHeight = double(count + 1) * pass.R - 1;
    pass.hs = m_cScroll->Value(hBar);

    // The first row of the window, and the row just above it for the cache.
    const std::size_t above = std::size_t(ShowRows) + 1;
    Step([&] {
        if (count == 0) {
            m_cScroll->SetValue(vBar, 0);
            return;
        }
        m_rs->MoveFirst();
        if (FirstRowIndex > 0)
            m_rs->Move(FirstRowIndex);
        if (m_rs->EOF_()) {
            // Scrolled below the last row (rows went since): from the top.
            m_rs->MoveFirst();
            m_cScroll->SetValue(vBar, 0);
            return;
        }
        m_rs->MovePrevious();
        if (!m_rs->BOF_()) {
            Step([&] { RowIDs[above] = m_rs->Field(m_idField); });
            Step([&] { RowPositions[above] = m_rs->AbsolutePosition(); });
            if (!m_altIDField.isEmpty())
                Step([&] { RowAltIDs[above] = m_rs->Field(m_altIDField); });
        }
        m_rs->MoveNext();
    });

    // The scroll ranges.
    const int ext = cScrollBars::SystemBarExtent();
    const int visibleHeight = height() - BorderInset - pass.H;
    const qint64 needed = qint64(pass.W) + (visibleHeight < ContentHeight ? ext : 0);
    const int visibleWidth = width() - BorderInset;
    if (visibleWidth < needed) {
        m_cScroll->SetMax(hBar, int(std::min<qint64>(needed - visibleWidth, std::numeric_limits<int>::max())));
        m_cScroll->SetLargeChange(hBar, AtLeastOne(visibleWidth - ext));
        m_cScroll->SetSmallChange(hBar, pass.R);
        m_hScrollNeeded = true;
    } else {
        m_cScroll->SetValue(hBar, 0);
        m_hScrollNeeded = false;
    }
    if (m_hScrollNeeded)
        ContentHeight += ext;
    if (visibleHeight < ContentHeight) {
        const int m = RoundEven(ContentHeight - visibleHeight);
        m_cScroll->SetMax(vBar, m);
        if (m <= ext)
            m_cScroll->SetMax(hBar, m_cScroll->Max(hBar) + ext);
        m_cScroll->SetLargeChange(vBar, AtLeastOne(visibleHeight - ext));
        m_cScroll->SetSmallChange(vBar, pass.R);
        m_vScrollNeeded = true;
    } else {
        m_cScroll->SetValue(vBar, 0);
        m_vScrollNeeded = false;
    }
    LayoutScrollBars();

    pass.fore = Rgb(m_foreColor);
    pass.disabled = Rgb(palette::kDisabledText);
    pass.selected = Rgb(m_selectedColor);
    pass.structure = Rgb(draw::BlendColors(m_backColor, m_selectedColor, 128));
    pass.progressLeft = Rgb(draw::BlendColors(m_selectedColor, m_backColor, 128));
    pass.progressRight = Rgb(draw::BlendColors(m_selectedColor, m_foreColor, 200));
    pass.font = font();
    pass.byOrder = ColumnsByOrder();
    m_cellTextFlags = 0;

    OnSurface([&](ListCanvas &c) {
        c.Fill({0, 0, m_buffer.width(), m_buffer.height()}, Rgb(m_backColor));
        for (const auto &e : Columns) {
            e.item->SetFieldValuePrevious(QString());
            e.item->SetHasStruc(false);
            e.item->SetShowEndStruct(false);
            e.item->SetStrucMiddle(false);
        }
        if (count == 0) {
            m_cursorID = Variant(0);
            m_cursorRow = -1;
        }
        int k = 0;
        int y = pass.H;
        for (; k <= ShowRows; ++k, y += pass.R) {
            bool atEnd = true;
            if (!Step([&] { atEnd = m_rs->EOF_(); }) || atEnd)
                break;
            PaintRow(c, pass, k, y);
            Step([&] { m_rs->MoveNext(); });
        }
        // Stripes go on below the last record.
        for (; k <= ShowRows; ++k, y += pass.R)
            c.Fill({-pass.hs, y, 1 - pass.hs + pass.W, y + pass.R}, Stripe(qint64(FirstRowIndex) + k));
        if (m_showHeader)
            Step([&] { DrawHeaderOn(c, 0); });
    });
}

void kv_List::PaintRow(ListCanvas &canvas, PassState &pass, int k, int y)
{
    const int R = pass.R;
    int x = 1 - pass.hs;
    pass.key = Variant();
    pass.position = 0;
    Step([&] { pass.key = m_rs->Field(m_idField); });
    Step([&] { pass.position = m_rs->AbsolutePosition(); });

    bool numeric = false;
    const qint64 key = pass.key.toInteger(&numeric);
    const bool selected = numeric && key >= std::numeric_limits<int>::min() && key <= std::numeric_limits<int>::max()
                          && IsIDSelected(Variant(int(key)));
    canvas.Fill({x - 1, y, x + pass.W, y + R}, selected ? pass.selected : Stripe(qint64(FirstRowIndex) + k));

    const QRgb fore = pass.fore;
    const QFont font = pass.font;
    if (!m_disabledField.isEmpty()) {
        Variant enabled;
        if (Step([&] { enabled = m_rs->Field(m_disabledField); }) && !enabled.isNull() && !enabled.toBool()) {
            // Struck through besides its colour: a switched-off row (a
            // cancelled reservation) tells at a glance, also on the selection.
            pass.fore = pass.disabled;
            pass.font.setStrikeOut(true);
        }
    }
    for (std::size_t p = 1; p < pass.byOrder.size(); ++p) {
        kvColumn *column = pass.byOrder[p];
        if (column && column->Visible() && column->ColumnWidth() > 0) {
            Step([&] { PaintCell(canvas, pass, *column, x, y); });
            x += column->ColumnWidth();
        }
        if (x > width())
            break;
    }
    pass.fore = fore;
    pass.font = font;

    if ((m_dropMarkMode == 1 || m_dropMarkMode == 2) && pass.key.equals(m_cursorID)) {
        // Above the row (on its first line when it is the top row) or on its last line.
        const int line = m_dropMarkMode == 1 ? (k == 0 ? y : y - 1) : y + R - 1;
        canvas.Line(-pass.hs, line, -pass.hs + pass.W + 1, line, pass.fore);
    }

    const std::size_t entry = std::size_t(k);
    RowIDs[entry] = pass.key;
    RowPositions[entry] = pass.position;
    if (!m_altIDField.isEmpty())
        Step([&] { RowAltIDs[entry] = m_rs->Field(m_altIDField); });
}

void kv_List::PaintCell(ListCanvas &canvas, PassState &pass, kvColumn &column, int l, int y)
{
    const int w = column.ColumnWidth();
    const int R = pass.R;
    const int s = pass.s;
    const int format = column.FieldFormat();
    const QString prefix = column.CaptionPrefix();
    const QString postfix = column.CaptionPostfix();
    auto read = [&] { return m_rs->Field(column.Field()); };

    switch (format) {
    case 1: {
        const Variant v = read();
        if (!v.isNull() && v.toBool() && !column.FieldIcon().isNull())
            canvas.Picture(column.FieldIcon(), l, y, s);
        return;
    }
    case 5:
        if (w > 4)
            PaintProgress(canvas, pass, column, read(), l, y);
        return;
    case 6: {
        const Variant v = read();
        bool ok = false;
        const qint64 rating = v.toInteger(&ok);
        if (ok && rating >= std::numeric_limits<int>::min() && rating <= std::numeric_limits<int>::max())
            DrawStars(canvas, column, l, y, int(rating), pass.key);
        return;
    }
    case 7: {
        const QString text = prefix + read().toText() + postfix;
        const quint32 flags = kPathText | (m_stretchIcons ? quint32(draw::DT_VCENTER) : 0u);
        canvas.Text(text, {l + 1, y, l + w - 2, y + R}, flags, pass.font, pass.fore);
        return;
    }
    case 0: case 2: case 3: case 4: case 8: case 9: case 10: case 11: case 12:
        break;
    default:
        return;   // an unknown format draws nothing
    }

    // The text formats.
    column.SetX(l);
    // A row-number column often names no field: looked up without a throw.
    Variant value;
    const int index = m_rs->FieldIndex(column.Field());
    const bool readable = index >= 0 && Step([&] { value = m_rs->Field(index); });
    if (!readable && format != 8)
        return;   // the cell stays empty
    const QString valueText = value.toText();
    const bool shown = !column.ShowStructured() || valueText != column.FieldValuePrevious();
    if (shown) {
        int x = l;
        bool pictured = false;
        if (!column.FieldIcon().isNull()) {
            QPixmap icon;
            Step([&] { icon = GetCellIcon(column); });
            if (!icon.isNull())
                canvas.Picture(icon, l, y, s);
            x = l + s + 2;
            pictured = true;
        }
        const int right = pictured ? x + w - s - 4 : x + w - 4;
        switch (column.ColumnAlign()) {
        case 0: m_cellTextFlags = kAlignLeft; break;
        case 1: m_cellTextFlags = kAlignRight; break;
        case 2: m_cellTextFlags = kAlignCentre; break;
        default: break;   // keeps the flags of the cell before
        }
        const quint32 flags = m_cellTextFlags | (m_stretchIcons ? quint32(draw::DT_VCENTER) : 0u);

        std::optional<QString> t;
        switch (format) {
        case 0:
            t = valueText;
            break;
        case 4:
            t = value.isNull() ? QString() : DividedText(column, value);
            break;
        case 8:
            t = QString::number(pass.position);
            break;
        case 9:
            if (value.isNull()) {
                t = QString();
            } else {
                bool ok = false;
                const double serial = value.toDate(&ok);
                t = ok ? Trim(VLocale::MediumDate(serial) + QStringLiteral("   ") + VLocale::ShortTime(serial))
                       : Trim(valueText);
            }
            break;
        case 10:
            if (value.isNull()) {
                t = QStringLiteral("-");
            } else {
                bool ok = false;
                const double serial = value.toDate(&ok);
                t = Trim(ok ? VLocale::ShortDate(serial) : valueText);
            }
            break;
        case 11:
            t = QString(valueText).replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
            break;
        case 12: {
            // An amount needs a number: Null or a text that is none leaves the cell empty.
            bool ok = false;
            const double amount = value.toDouble(&ok);
            if (!value.isNull() && ok)
                t = VLocale::Amount(amount);
            break;
        }
        default:
            break;   // 2 and 3: the picture alone
        }
        if (t)
            canvas.Text(prefix + *t + postfix, {x + 3, y + 2, right, y + R}, flags, pass.font, pass.fore);
        if (column.ShowStructured() && column.HasStruc() && column.ShowEndStruct())
            PaintStructure(canvas, pass, column, l, y, false);
    } else {
        PaintStructure(canvas, pass, column, l, y, true);
    }

    // Remember the value for the structured display of the next row.
    if (!value.isNull() && valueText != column.FieldValuePrevious()) {
        column.SetFieldValuePrevious(valueText);
        column.SetShowEndStruct(true);
        column.SetStrucMiddle(false);
    }
}

// The tree lines of a structured column: repeated cells continue the line of
// the run above; the first shown cell after a run closes it in the row above.
void kv_List::PaintStructure(ListCanvas &canvas, const PassState &pass, kvColumn &column, int l, int y,
                             bool repeated)
{
    const int R = pass.R;
    const int s = pass.s;
    const bool pictured = !column.FieldIcon().isNull();
    const int a = pictured ? l + RoundEven(s / 2.0) : l + 3;
    if (repeated) {
        if (!column.HasStruc() && !column.StrucMiddle()) {
            canvas.Line(a, y + 1, a, y + RoundEven(R * 0.5), pass.structure);
        } else if (!column.StrucMiddle()) {
            canvas.Line(a, y - R + 2, a, y + RoundEven(R / 2.0), pass.structure);
            column.SetStrucMiddle(true);
        } else {
            canvas.Line(a, y - R, a, y, pass.structure);
        }
        column.SetHasStruc(true);
        return;
    }
    const int bend = RoundEven(y - R * 0.2);
    const int end = pictured ? column.X() + column.ColumnWidth() - RoundEven(s / 2.0)
                             : column.X() + column.ColumnWidth() - 3;
    canvas.Polyline({QPoint(a, y - R), QPoint(a, bend), QPoint(end, bend)}, pass.structure, 1);
    column.SetShowEndStruct(false);
    column.SetHasStruc(false);
}

void kv_List::PaintProgress(ListCanvas &canvas, const PassState &pass, const kvColumn &column, const Variant &value,
                            int l, int y)
{
    const int w = column.ColumnWidth();
    const int R = pass.R;
    const float length = float(w - 7);
    bool numeric = false;
    float v = float(value.toDouble(&numeric));
    numeric = numeric && !value.isNull();
    const float lowest = float(column.ProgressMin());
    const float scale = float(column.ProgressMax());
    // A value that is no number shows an empty frame.
    const bool measured = numeric && scale != 0;
    float percent = 0;
    if (measured) {
        if (lowest > v)
            v = lowest;
        v -= lowest;
        if (scale < v)
            v = scale;
        percent = v * 100.0f / scale;
        const float fill = length / scale * v;
        canvas.Gradient({l + 2, y + 2, RoundEven(double(fill) + l + 3), y + R - 2}, pass.progressLeft,
                        pass.progressRight, pass.progressLeft, pass.progressRight);
    }
    canvas.Polyline({QPoint(l + 1, y + 1), QPoint(l + w - 4, y + 1), QPoint(l + w - 4, y + R - 2),
                     QPoint(l + 1, y + R - 2), QPoint(l + 1, y + 1)},
                    pass.fore, 1);
    if (!numeric)
        return;
    QString text;
    if (column.IsPercent()) {
        if (!measured)
            return;
        text = QString::number(RoundEven(percent)) + QStringLiteral("%");
    } else {
        text = value.toText();
    }
    canvas.Text(column.CaptionPrefix() + text + column.CaptionPostfix(), {l + 3, y + 2, l + w - 4, y + R - 3},
                kProgressText, pass.font, pass.fore);
}

void kv_List::DrawStars(ListCanvas &canvas, const kvColumn &, int x, int y, int rating, const Variant &)
{
    // h counts half stars: 1 gives five whole stars, 10 one half; 0 and 11 the empty star.
    const int size = PictureSize();
    const int h = rating != 0 ? 11 - rating : 0;
    if (h == 0) {
        canvas.Picture(listpics::StarEmpty(), x, y, size);
        return;
    }
    for (int i = 0; i < h / 2; ++i, x += size)
        canvas.Picture(listpics::StarFull(), x, y, size);
    if (h % 2 != 0)
        canvas.Picture(listpics::StarHalf(), x, y, size);
}

QPixmap kv_List::GetCellIcon(const kvColumn &column)
{
    QPixmap result;
    bool agePicture = false;
    if (column.UseAP()) {
        // A field the rows lack, or a value that is no date, fails the cell's picture.
        const Variant d = m_rs->Field(column.APField());
        if (!d.isNull()) {
            bool ok = false;
            const double when = d.toDate(&ok);
            if (!ok)
                throw std::runtime_error("The age field holds no date");
            const double secondsOld = std::nearbyint((Now() - when) * 86400.0);
            if (column.APHours() * 3600.0 > secondsOld) {
                result = column.APIcon();
                if (column.APPrioEqual().isEmpty())
                    return result;
                agePicture = true;
            }
        }
    }
    if (!agePicture)
        result = column.FieldIcon();
    try {
        const FieldReader row = [this](const QString &field) { return m_rs->Field(field); };
        for (const auto &e : *column.EqualIcons()) {
            if (e.item->Matches(row))
                return e.item->Icon();
            // The rule that APPrioEqual names ends the search when it fails.
            if (e.item->Key.compare(column.APPrioEqual(), Qt::CaseInsensitive) == 0)
                return result;
        }
    } catch (...) {
        // A rule that can't be tested ends the search with what was found.
    }
    return result;
}

} // namespace vlt
