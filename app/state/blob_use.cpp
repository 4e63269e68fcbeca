/*
 * Decides whether an attachment's blob still has a user, and deletes it from the local store or
 * the relay when it has none. Both ways of deleting ask blobInUse first, which searches all
 * accounts under the same master. Callers therefore drop their own use before they call, or name
 * the message to leave out.
 */
#include <algorithm>

#include "state/conversations/failure_scopes.h"
#include "runtime/detached.h"
#include "state/app_state.h"

// Cached and relay blobs of attachments are shared by every message and item
// of an identity that names their URL; one goes only when the last user went.
namespace velaro::app {
namespace {

bool names(const std::optional<MediaInfo>& media, const QString& url) { return media && media->url == url; }

// The message with exceptId does not count, so a caller can ask while that message is still in the
// list.
bool usedIn(const models::SubAccount& account, const QString& url, const QString& exceptId) {
  // Older history still unread that may name it keeps it.
  for (const ConversationPtr& conversation : account.conversations) {
    if (conversation->olderMayName(url)) return true;
    for (const models::Message& message : conversation->loaded()) {
      // Recalled and burned messages no longer hold their blob.
      if (message.id() != exceptId && !message.recalled() && !message.burned() && names(message.media(), url)) {
        return true;
      }
    }
  }
  for (const GroupPtr& group : account.groups) {
    if (group->olderMayName(url)) return true;
    for (const models::Message& message : group->loaded()) {
      if (message.id() != exceptId && !message.recalled() && names(message.media(), url)) return true;
    }
  }
  for (const models::MultiSend& job : account.multiSends) {
    // A job holds its blob until every target is sent: with two sent and one not, the blob stays.
    const bool unsent = std::ranges::any_of(
        job.targets, [](const models::MultiSendTarget& target) { return target.status != models::MultiSendStatus::sent; });
    if (unsent && names(job.media, url)) return true;
  }
  for (const models::ChatBackup& backup : account.backups) {
    for (const models::BackupThread& thread : backup.threads) {
      // The recorded URLs are enough here; the backup's messages need not be loaded.
      if (thread.blobs.contains(url)) return true;
    }
  }
  return std::ranges::any_of(account.moments, [&](const models::Moment& moment) {
    return std::ranges::any_of(moment.media, [&](const MediaInfo& media) { return media.url == url; });
  });
}

}  // namespace

bool AppState::blobInUse(const models::SubAccount& account, const QString& url, const QString& exceptId) const {
  // Sibling accounts count too, because cached blobs are stored under the identity's id.
  const auto& subs = account.master().subs;
  return std::ranges::any_of(subs, [&](const AccountPtr& sub) { return usedIn(*sub, url, exceptId); });
}

QCoro::Task<void> AppState::deleteCachedBlob(AccountPtr account, std::optional<MediaInfo> media) {
  if (media) co_await deleteCachedBlobAt(std::move(account), media->url);
}

QCoro::Task<void> AppState::deleteCachedBlobAt(AccountPtr account, QString url) {
  // No message is left out here, so the one being deleted must already be gone from its thread.
  if (blobInUse(*account, url)) co_return;
  QCoro::Task<void> deleting = store_.deleteBlob(account->master().id, url);
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete cached blob failed: "));
}

QCoro::Task<void> AppState::deleteRelayBlob(AccountPtr account, FriendPtr contact, std::optional<MediaInfo> media,
                                             QString exceptId) {
  // Without media or a device, or for a demo contact, the relay is not asked.
  if (!media || !account->device() || contact->demo) co_return;
  if (blobInUse(*account, media->url, exceptId)) co_return;
  QCoro::Task<void> deleting = fileTransfer_->deleteBlob(*account, media->url);
  co_await logTypeOnFailure(std::move(deleting), QStringLiteral("delete blob failed: "));
}

}  // namespace velaro::app
