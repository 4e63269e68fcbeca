#pragma once

#include <QString>

namespace velaro::app {

// What the desktop draws for a menu entry's or a question's icon: the
// screens name some icons ("delete", "warning"), others pass a glyph. A
// named icon without a glyph draws nothing rather than its name.
QString iconGlyph(const QString& icon);

}  // namespace velaro::app
