/*
 * Matches ids against one pattern, built once; pathId returns its argument by reference, so the
 * result lives only as long as that argument.
 */
#include "relay_client/path_ids.h"

#include <QRegularExpression>

#include "runtime/errors.h"

namespace velaro::app {

bool isPathId(const QString& id) {
  static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,128}$"));
  return pattern.match(id).hasMatch();
}

const QString& pathId(const QString& id) {
  if (!isPathId(id)) throw StateError(QStringLiteral("not an id for a request path"));
  return id;
}

}  // namespace velaro::app
