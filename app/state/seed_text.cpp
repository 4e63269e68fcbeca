/*
 * Turns a master seed into base64url text and back, wiping the plain QByteArray each conversion
 * passes through once its content is copied or rejected.
 */
#include "state/seed_text.h"

#include "models/base64url.h"
#include "models/wipe_key.h"
#include "runtime/errors.h"

namespace velaro::app {

SecretBytes seedText(const SecretBytes& seed) {
  QByteArray text = models::toBase64Url(seed.view());
  SecretBytes kept = SecretBytes::copyOf(text);
  models::wipeKey(&text);
  return kept;
}

SecretBytes seedFromText(const SecretBytes& text) {
  std::optional<QByteArray> decoded = models::fromBase64Url(text.view());
  if (!decoded || decoded->size() != 64) {
    // Text that decodes to the wrong length may still hold key material, so it is wiped before the
    // throw.
    if (decoded) models::wipeKey(&*decoded);
    throw StateError(QStringLiteral("master key is not a 64-byte seed"));
  }
  SecretBytes seed = SecretBytes::copyOf(*decoded);
  models::wipeKey(&*decoded);
  return seed;
}

}  // namespace velaro::app
