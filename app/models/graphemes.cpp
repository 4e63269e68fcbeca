/*
 * Steps from one grapheme boundary to the next; a text with fewer graphemes than count comes back
 * whole, and a count of zero gives an empty text.
 */
#include "models/graphemes.h"

#include <QTextBoundaryFinder>

namespace velaro::app::models {

QString firstGraphemes(const QString& text, qsizetype count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype seen = 0;
  while (seen < count && finder.toNextBoundary() != -1) ++seen;
  return seen < count ? text : text.left(finder.position());
}

}  // namespace velaro::app::models
