#include "models/wipe_key.h"

#include <string.h>

namespace velaro::app::models {

void wipeKey(QByteArray* key) {
  if (!key || key->isEmpty()) return;
  // explicit_bzero is not removed as a dead store before the buffer is freed.
  explicit_bzero(key->data(), static_cast<std::size_t>(key->size()));
}

}  // namespace velaro::app::models
