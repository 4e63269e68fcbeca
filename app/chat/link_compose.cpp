/*
 * Builds the history entry from the composer's answer, with blank login fields as fallback.
 */
#include "chat/link_compose.h"

namespace velaro::app::chat {

models::LinkPreset LinkCompose::entry(bool withAuth) const {
  if (withAuth && auth) return {url, auth->root, auth->life, auth->cb, auth->ext};
  return {url, {}, {}, {}, {}};
}

}  // namespace velaro::app::chat
