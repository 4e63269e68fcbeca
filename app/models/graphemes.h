#pragma once

#include <QString>

namespace velaro::app::models {

// Cuts a text to its first user-perceived characters (extended grapheme
// clusters): an emoji made of several code points counts as one.
QString firstGraphemes(const QString& text, qsizetype count);

}  // namespace velaro::app::models
