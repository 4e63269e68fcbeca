#pragma once

#include <QString>

namespace velaro::app {

// The name under which the store keeps a file or folder for an id: the first
// 16 bytes of the SHA-256 of the text's UTF-8, in lower-case hex (32
// characters). Ids never appear in file names in clear.
QString fileNameHash(const QString& text);

}  // namespace velaro::app
