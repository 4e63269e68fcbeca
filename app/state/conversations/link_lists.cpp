/*
 * Keeps bounded lists of root tokens and link presets, where using an entry again moves it to the
 * front, and derives the link token for one recipient.
 */
#include "state/conversations/link_lists.h"

#include <QMessageAuthenticationCode>
#include <chrono>

namespace velaro::app {

void rememberRootToken(models::SubAccount& account, const QString& root, models::Duration life) {
  account.linkRootTokens.removeAll(root);
  account.linkRootTokens.prepend(root);
  if (account.linkRootTokens.size() > maxRootTokens) account.linkRootTokens.resize(maxRootTokens);
  account.linkTokenLifetimes.insertOrAssign(root, std::chrono::duration_cast<std::chrono::seconds>(life).count());
  // Runs after the list is cut, so a 21st token also costs the oldest its lifetime. The tokens are
  // collected first because removing them inside the loop would disturb the iteration.
  QList<QString> dropped;
  for (const auto& [token, seconds] : account.linkTokenLifetimes) {
    if (!account.linkRootTokens.contains(token)) dropped.append(token);
  }
  for (const QString& token : dropped) account.linkTokenLifetimes.remove(token);
}

void rememberLinkPreset(QList<models::LinkPreset>& history, const models::LinkPreset& preset,
                        const std::optional<models::LinkPreset>& replaced) {
  // Both removals come before the insert, so an edited preset leaves no old form behind and one
  // equal to another entry is not held twice.
  if (replaced) history.removeAll(*replaced);
  history.removeAll(preset);
  history.prepend(preset);
  if (history.size() > maxLinkPresets) history.resize(maxLinkPresets);
}

bool forgetLinkPreset(QList<models::LinkPreset>& history, const models::LinkPreset& preset) {
  return history.removeAll(preset) > 0;
}

QByteArray linkGenToken(const QString& root, const QString& recipientSid, std::int64_t exp) {
  // The line break keeps the two parts apart: without it, SID "a1" with expiry 23 and SID "a" with
  // expiry 123 would give the same input.
  const QByteArray message = recipientSid.toUtf8() + '\n' + QByteArray::number(exp);
  return QMessageAuthenticationCode::hash(message, root.toUtf8(), QCryptographicHash::Sha256);
}

}  // namespace velaro::app
