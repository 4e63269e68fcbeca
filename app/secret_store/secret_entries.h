#pragma once

#include <QString>

namespace velaro::app {

// The keys of the secret store's entries.

// An identity's 64-byte master seed, as unpadded base64url.
inline QString masterKeyEntry(const QString& identityId) { return QStringLiteral("master/") + identityId; }
// An identity's recovery words joined by single blanks, when the user kept them.
inline QString mnemonicEntry(const QString& identityId) { return QStringLiteral("mnemonic/") + identityId; }
// The push service's token and key.
inline const QString kPushTokenEntry = QStringLiteral("push.token");
inline const QString kPushKeyEntry = QStringLiteral("push.key");

}  // namespace velaro::app
