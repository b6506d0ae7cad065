#pragma once
// The error out-parameter of the component layer's functions: callers that
// don't want the text pass nullptr.

#include <QString>

namespace vlt::component {

inline void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace vlt::component
