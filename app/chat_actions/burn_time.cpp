#include "chat_actions/burn_time.h"

namespace velaro::app {

QString composerBurnText(const QString& label) {
  QString text = label;
  text.remove(QLatin1Char(' '));
  return text;
}

}  // namespace velaro::app
