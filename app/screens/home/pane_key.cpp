/*
 * Decides by part count and first word together, so a "chat" key of two parts is not wide.
 */
#include "screens/home/pane_key.h"

namespace velaro::app {

bool PaneKey::isWide() const {
  if (parts.size() == 3) return parts[0] == QLatin1String("chat");
  if (parts.size() == 2) {
    return parts[0] == QLatin1String("group") || parts[0] == QLatin1String("broadcast") || parts[0] == QLatin1String("fav");
  }
  return false;
}

}  // namespace velaro::app
