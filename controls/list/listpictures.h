#pragma once
// The pictures kv_List carries with it: the three stars of a rating cell and
// the two sort arrows of the header, 16 x 16 on a transparent ground. Made on
// first use (a GUI application must exist) and shared by every list.

#include <QPixmap>

namespace vlt::listpics {

const QPixmap &StarFull();
const QPixmap &StarHalf();
const QPixmap &StarEmpty();
const QPixmap &SortUp();     // ascending
const QPixmap &SortDown();   // descending

} // namespace vlt::listpics
