#pragma once
// The desktop's application for a kind of file, as xdg-mime reports it.

#include <QString>

#include <optional>

namespace vlt {

// The .desktop name of the default application for mimeType; empty when the
// desktop knows none, or xdg-mime fails or takes longer than timeoutMs;
// nullopt when xdg-mime isn't installed.
std::optional<QString> XdgDefaultApplication(const QString &mimeType, int timeoutMs);

} // namespace vlt
