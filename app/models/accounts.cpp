/*
 * Holds the account model's longer members: the bounded list of handled ids, the own picture, and
 * the unread total.
 */
#include "models/accounts.h"

namespace velaro::app::models {

void SeenIds::add(const QString& id) {
  ids_.insert(id);
  // One removal suffices, since a call adds at most one id.
  if (ids_.size() > limit) ids_.removeFirst();
}

void SubAccount::setAvatarImage(std::optional<QByteArray> image) {
  // Computed first, because the move below empties the image.
  avatarVer_ = image ? avatarVersionOf(*image) : QString();
  avatarImage_ = std::move(image);
}

std::int64_t SubAccount::unread() const {
  std::int64_t total = 0;
  for (const auto& conversation : conversations) {
    total += conversation->unread;
    for (const auto& [notice, count] : conversation->noticeUnread) total += count;
  }
  for (const auto& group : groups) total += group->unread;
  return total;
}

}  // namespace velaro::app::models
