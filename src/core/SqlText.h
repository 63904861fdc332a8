#pragma once

#include <QString>

// SQL constants are plain character arrays, written in UTF-8 as the sources are; every one becomes a
// QString here, so that a statement with a Vietnamese word in it reads the same as any other.
inline QString sqlText(const char* text) {
    return QString::fromUtf8(text);
}
