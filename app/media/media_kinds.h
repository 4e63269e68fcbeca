#pragma once

#include <QString>

namespace velaro::app {

// "image", "video", "audio" or "file", from the MIME type's top-level type
// (case ignored).
QString mediaKind(const QString& mime);

// The MIME type of a file name's extension; "application/octet-stream" for
// any extension not known.
QString guessMime(const QString& fileName);

}  // namespace velaro::app
