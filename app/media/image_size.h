#pragma once

#include <QByteArray>
#include <QSize>

namespace velaro::app {

// The pixel size of the first frame of image bytes, from Qt's image
// readers; (0, 0) when no reader takes them.
QSize imageSize(const QByteArray& bytes);

}  // namespace velaro::app
