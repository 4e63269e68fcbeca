/*
 * Accepts a text only when it equals one of six fixed reactions exactly.
 */
#include "services/messaging/reactions.h"

#include <QSet>

namespace velaro::app::messaging {

bool isAcceptedReaction(const QString& value) {
  static const QSet<QString> accepted{"OK", "👍", "GOT IT", "🤝", "😭", "😊"};
  return accepted.contains(value);
}

}  // namespace velaro::app::messaging
