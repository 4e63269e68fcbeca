/*
 * Makes invite tokens from a replaceable random source and reports whether a recovery phrase is
 * valid.
 */
#include "invites/identity_service.h"

#include <QRandomGenerator>

#include "bindings/account.h"
#include "invites/base58.h"

namespace velaro::app::invites {

QString IdentityService::inviteCode() const { return base58Encode(random_(inviteCodeBytes)); }

std::optional<QString> IdentityService::checkMnemonic(const QList<QString>& words) {
  // The core reports a bad phrase by throwing; exceptions other than CoreException pass through to
  // the caller.
  try {
    validateMnemonic({.words = words});
    return std::nullopt;
  } catch (const CoreException& failure) {
    return failure.message();
  }
}

QByteArray IdentityService::systemRandomBytes(qsizetype count) {
  QByteArray bytes(count, Qt::Uninitialized);
  // The bound is exclusive, so values run from 0 to 255 and every byte left uninitialised above is
  // overwritten.
  for (char& byte : bytes) byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
  return bytes;
}

}  // namespace velaro::app::invites
