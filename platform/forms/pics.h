#pragma once
// The picture store: the pictures that forms copy by name (img_Checked,
// img_Unchecked, img_CheckedList, img_UncheckedList, the dialog symbols
// pic_Information, pic_Error and pic_Ask, the title strip img_Title ...), read
// as "<name>.png" from the program folder's "Pictures" folder, where the
// picture generator puts them.

#include <QPixmap>
#include <QString>

namespace vlt::forms {

class Pics
{
public:
    // The picture of that name; a null pixmap when there is none.
    static QPixmap Get(const QString &name);
    static bool Has(const QString &name);

    // The folder the pictures are read from.
    static QString Folder();
    // Forgets the pictures read so far (after the program folder changed).
    static void ClearCache();
};

} // namespace vlt::forms
