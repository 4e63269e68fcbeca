/*
 * Passes both calls to the core's local sealing, with the label as associated data and a fresh
 * copy of the key, so the caller's key stays usable.
 */
#include "store/local_cipher.h"

#include "bindings/storage.h"

namespace velaro::app {

QByteArray CoreLocalCipher::seal(const SecretBytes& key, const QString& label, const QByteArray& plaintext) const {
  return sealLocal({.key = SecretBytes::copyOf(key.view()), .aad = label, .plaintext = plaintext});
}

QByteArray CoreLocalCipher::open(const SecretBytes& key, const QString& label, const QByteArray& sealed) const {
  return openLocal({.key = SecretBytes::copyOf(key.view()), .aad = label, .ciphertext = sealed});
}

}  // namespace velaro::app
