#pragma once

#include <QByteArray>
#include <QString>

#include "bindings/secret_bytes.h"

namespace velaro::app {

// Seals what the store writes to disk with a 32-byte key and a label naming
// the place it is kept; only the same key and label open it again. It is the
// core's local sealing (XChaCha20-Poly1305 with a random nonce), run inline;
// its failures are CoreExceptions with the core's text.
class CoreLocalCipher {
 public:
  QByteArray seal(const SecretBytes& key, const QString& label, const QByteArray& plaintext) const;
  QByteArray open(const SecretBytes& key, const QString& label, const QByteArray& sealed) const;
};

}  // namespace velaro::app
