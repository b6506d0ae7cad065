#pragma once
// The picture store: the pictures that forms copy by name (img_Checked,
// img_Unchecked, img_CheckedList, img_UncheckedList, the dialog symbols
// pic_Information, pic_Error and pic_Ask, the title image img_Title ...).
// A picture is read from the program folder's picture folder as "<name>.png";
// a name without a file there is drawn by the drawer registered for it.

#include <QPixmap>
#include <QString>
#include <functional>

namespace vlt::forms {

class Pics
{
public:
    // The picture of that name; a null pixmap when there is none.
    static QPixmap Get(const QString &name);
    static bool Has(const QString &name);

    // The folder the pictures are read from.
    static QString Folder();
    // Forgets the pictures read so far (after the folder's content changed).
    static void ClearCache();

    using Drawer = std::function<QPixmap()>;
    // Draws the picture when the folder has no file of that name.
    static void Register(const QString &name, Drawer drawer);
};

} // namespace vlt::forms
