#pragma once
// The question before a restore of a file that reads as UTF-8 throughout but
// has no byte-order mark: in which reading its values are restored. It shows
// one or two of them in both readings; nothing is written before it is
// answered.

#include "core/ui/dialogs.h"
#include "output/backup/restore.h"

#include <optional>

namespace vlt {

class frm_BackupReading : public DialogForm
{
    Q_OBJECT
public:
    static inline QString Title;
    static inline QString Message;
    // 1 UTF-8, 3 Windows-1252, 2 cancel.
    static inline int Result = 2;

    forms::PushButton *btn_Windows1252;

    frm_BackupReading();

protected:
    void Form_Load() override;
    void Form_KeyDown(int &keyCode, int shift) override;
};

// Asks, modal over owner; nullopt when the user cancels.
std::optional<BackupReading> AskBackupReading(const BackupContent &content, QWidget *owner = nullptr);

} // namespace vlt
