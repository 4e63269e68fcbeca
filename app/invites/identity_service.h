#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

// The application's secure random source and the checks of the words and
// tokens people hand around.
namespace velaro::app::invites {

class IdentityService {
 public:
  // Returns that many secure random bytes.
  using RandomBytes = std::function<QByteArray(qsizetype)>;
  static constexpr qsizetype inviteCodeBytes = 8;

  explicit IdentityService(RandomBytes random = systemRandomBytes) : random_(std::move(random)) {}

  // A new invite token: Base58 of 8 random bytes, at most 11 characters.
  QString inviteCode() const;
  // None when the words are a valid recovery phrase, else the core's reason.
  static std::optional<QString> checkMnemonic(const QList<QString>& words);

  static QByteArray systemRandomBytes(qsizetype count);

 private:
  RandomBytes random_;
};

}  // namespace velaro::app::invites
