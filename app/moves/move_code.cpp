/*
 * Recognises a move code by its prefix and https URL, and takes the export's id from that URL's
 * path.
 */
#include "moves/move_code.h"

#include <QUrl>

namespace velaro::app {

std::optional<MoveCode> MoveCode::tryParse(const QString& text) {
  QString compact;
  compact.reserve(text.size());
  for (const QChar c : text) {
    if (!c.isSpace()) compact.append(c);
  }
  if (!compact.startsWith(prefix)) return std::nullopt;
  const QUrl url(compact.mid(prefix.size()), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) return std::nullopt;
  // Without a path segment there would be no id to take.
  if (url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts).isEmpty()) return std::nullopt;
  return MoveCode(url.toString(QUrl::FullyEncoded));
}

QString MoveCode::id() const {
  const QString path = QUrl(url_).path();
  // The path /files/abc gives abc; a query is not part of the path.
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace velaro::app
