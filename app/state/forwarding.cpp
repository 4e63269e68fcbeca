/*
 * Delivers shared texts and files, or messages already in a thread, to several friends and groups.
 * sendShared and forwardMessages each turn their targets into one list of callables, friends
 * first, so that their loops need not tell the two kinds apart. Success is not a return value: a
 * loop empties lastError_ before a send and looks at it afterwards. Shared files are loaded as
 * bytes, while a forwarded attachment goes out by its existing media record. Before a received
 * authorised link is forwarded, reshare asks its callback for tokens for the recipients.
 */
#include "l10n/localisation.h"
#include "runtime/log.h"
#include "services/messaging/direct_messaging.h"
#include "services/messaging/messenger.h"
#include "runtime/uuid_v7.h"
#include "state/app_state.h"
#include "state/conversations/failure_scopes.h"

// Sending existing content to several chats: forwarded messages and items
// shared into the app. Each single send is awaited before the next, since
// its outcome is read from the one lastError slot that it clears first.
namespace velaro::app {
namespace {

// How one target of a share takes a text and a file.
struct TargetSends {
  std::function<QCoro::Task<void>(QString text)> text;
  std::function<QCoro::Task<void>(QByteArray bytes, QString mime, QString name)> file;
};

// The texts, then the files, until one send fails; the files are read again
// for each target. Whether a file of this target could not be read.
QCoro::Task<bool> shareTo(AppState& state, TargetSends sends, QList<SharedFileEntry> files, QStringList texts,
                          QStringList& unreadable) {
  // A failure left by the previous target would stop this one at its first check and be counted
  // against it.
  state.clearLastError();
  for (const QString& text : texts) {
    co_await sends.text(text);
    // The files are not tried after a failed text; the error stays in the slot, where sendShared
    // finds it.
    if (state.lastError()) co_return false;
  }
  bool fileMissing = false;
  for (const SharedFileEntry& file : files) {
    // Checked at the top, so an error from the last file leaves the loop unseen here and is still
    // in the slot for the caller.
    if (state.lastError()) break;
    QByteArray bytes;
    try {
      bytes = file.load();
    } catch (const std::exception&) {
      relayLog(QStringLiteral("read shared file failed: ") + logType(std::current_exception()));
      // The list is shared by all targets, so a file that fails for three of them is named once.
      if (!unreadable.contains(file.name)) unreadable.append(file.name);
      fileMissing = true;
      // An unreadable file does not hold back the rest: of A, B and C with B unreadable, A and C
      // are still sent and the result is true.
      continue;
    }
    co_await sends.file(std::move(bytes), file.mimeType, file.name);
  }
  co_return fileMissing;
}

// Folds the two ways of getting no grant, a callback that threw and one that answered with
// nothing, into nullopt. The forward then goes on without tokens instead of ending in an
// exception.
QCoro::Task<std::optional<ReshareGrant>> asGrant(QCoro::Task<std::optional<LinkReshareGrants>> resharing) {
  Attempt<std::optional<LinkReshareGrants>> answer = co_await attempted(std::move(resharing));
  if (answer.failure) {
    relayLog(QStringLiteral("link reshare callback failed: ") + logType(answer.failure));
    co_return std::nullopt;
  }
  if (!*answer.value) co_return std::nullopt;
  co_return ReshareGrant{.exp = (*answer.value)->exp, .tokens = (*answer.value)->genTokens};
}

}  // namespace

QCoro::Task<int> AppState::sendShared(AccountPtr account, QList<SharedFileEntry> files, QList<FriendPtr> friends,
                                      QList<GroupPtr> groups, QStringList texts) {
  int failures = 0;
  std::optional<QString> lastFailure;
  QStringList unreadable;
  QList<TargetSends> targets;
  for (const FriendPtr& contact : friends) {
    targets.append({.text = [this, account, contact](QString text) { return sendText(account, contact, text); },
                    .file = [this, account, contact](QByteArray bytes, QString mime, QString name) {
                      return sendFile(account, contact, std::move(bytes), std::move(mime), std::move(name));
                    }});
  }
  for (const GroupPtr& group : groups) {
    targets.append({.text = [this, account, group](QString text) { return groupState().sendGroupText(account, group, text); },
                    .file = [this, account, group](QByteArray bytes, QString mime, QString name) {
                      return groupState().sendGroupFile(account, group, std::move(bytes), std::move(mime), std::move(name));
                    }});
  }
  for (const TargetSends& target : targets) {
    QCoro::Task<bool> sharing = shareTo(*this, target, files, texts, unreadable);
    const bool fileMissing = co_await std::move(sharing);
    if (lastError_) {
      // Counts targets, not sends: a friend who missed a text and two files adds one. A send error
      // is looked at before a missing file, so it decides the text that is reported.
      ++failures;
      lastFailure = lastError_;
    } else if (fileMissing) {
      ++failures;
      lastFailure = t(QStringLiteral("无法读取文件：{p0}"), {{QStringLiteral("p0"), unreadable.join(", ")}});
    }
  }
  // Each target emptied the slot, so an earlier failure has to be put back. If the first of two
  // targets fails and the second succeeds, lastError_ is empty here; this restores the first one's
  // text and the result is 1. Without failures the slot ends empty.
  lastError_ = lastFailure;
  co_return failures;
}

// The result mixes units: skipped and noAuth count messages, failed counts message and target
// pairs. Take three messages for two targets: one may not be forwarded, one has expired, one
// reaches a single target. Then skipped is 1, failed is 2 + 1 = 3, and sent is empty, since it
// takes a message only when no target failed.
QCoro::Task<AppState::ForwardResult> AppState::forwardMessages(AccountPtr account, QList<models::Message> messages,
                                                               QList<GroupPtr> groups, QList<FriendPtr> friends) {
  ForwardResult result;
  QList<models::Message> forwardable;
  for (const models::Message& message : messages) {
    if (message.canForward()) forwardable.append(message);
  }
  result.skipped = static_cast<int>(messages.size() - forwardable.size());
  // One send of a message to each target, friends first.
  using ForwardSend = std::function<QCoro::Task<void>(models::Message, std::optional<ReshareGrant>)>;
  QList<ForwardSend> targets;
  for (const FriendPtr& contact : friends) {
    // The lambda is no coroutine, it only hands back the task of one. forwardTo takes its
    // arguments by value, so that task keeps its own account, contact and message while it is
    // suspended.
    targets.append([this, account, contact](models::Message message, std::optional<ReshareGrant> grant) {
      return forwardTo(account, contact, std::move(message), std::move(grant));
    });
  }
  for (const GroupPtr& group : groups) {
    targets.append([this, account, group](models::Message message, std::optional<ReshareGrant> grant) {
      return forwardTo(account, group, std::move(message), std::move(grant));
    });
  }
  bool first = true;
  for (const models::Message& message : forwardable) {
    // The relay dates its blobs by its own clock, which the device's may be ahead of.
    if (attachmentExpired(message.media(), messenger_->relayClock().now())) {
      lastError_ = t(QStringLiteral("文件已过期，无法转发"));
      notifyListeners();
      // No target is tried, so the message fails once for each of them.
      result.failed += static_cast<int>(targets.size());
      continue;
    }
    // Asked once for each message, with all recipients together, and the answer is reused for
    // every target below.
    QCoro::Task<std::optional<ReshareGrant>> resharing = reshare(account, message, friends, groups);
    const std::optional<ReshareGrant> grant = co_await std::move(resharing);
    // Only counted, not stopped: the link is still sent, without a grant.
    if (isReceivedAuthorisedLink(message) && !grant) ++result.noAuth;
    bool everywhere = true;
    for (const ForwardSend& send : targets) {
      // The gap comes before each send but the very first, across messages too: two messages to
      // two targets make four sends and three gaps. Expired messages add none.
      if (!first) co_await clock_.sleep(multiSendGap_());
      first = false;
      lastError_.reset();
      co_await send(message, grant);
      if (lastError_) {
        ++result.failed;
        everywhere = false;
      }
    }
    if (everywhere) result.sent.append(message);
  }
  co_return result;
}

// Media goes alone, without the text options or the grant. Otherwise the options carry what
// grantedTo yields for this friend's SID, unlike the group overload, which passes on all tokens.
QCoro::Task<void> AppState::forwardTo(AccountPtr account, FriendPtr contact, models::Message message,
                                       std::optional<ReshareGrant> grant) {
  if (message.media()) {
    co_await forwardMedia(account, contact, *message.media());
    co_return;
  }
  TextSendOptions options{.card = message.card(),
                          .granted = grantedTo(contact->sid, grant, message),
                          .link = message.link(),
                          .location = message.location()};
  co_await sendText(account, contact, message.text(), std::move(options));
}

QCoro::Task<void> AppState::forwardTo(AccountPtr account, GroupPtr group, models::Message message,
                                       std::optional<ReshareGrant> grant) {
  if (message.media()) {
    QCoro::Task<std::optional<QString>> sending = sendUploadedGroupFile(account, group, *message.media(), {});
    co_await recorded(std::move(sending), *this);
    co_return;
  }
  // The group gets the link with every token the callback granted.
  std::optional<GroupLinkGrant> granted;
  if (grant && message.linkAuth()) {
    // A copy is changed, so the message keeps its own data. The token it came with is removed and
    // the expiry becomes the callback's; the new tokens travel beside it.
    LinkAuthInfo auth = *message.linkAuth();
    auth.token.clear();
    auth.exp = grant->exp;
    granted = GroupLinkGrant{.auth = auth, .tokens = grant->tokens};
  }
  GroupTextOptions options{.card = message.card(),
                           .granted = std::move(granted),
                           .link = message.link(),
                           .location = message.location()};
  co_await groupState().sendGroupText(account, group, message.text(), std::move(options));
}

QCoro::Task<void> AppState::forwardMedia(AccountPtr account, FriendPtr contact, MediaInfo media) {
  QString id;
  // Nothing is sent to a demo contact; a locally made id lets the copy enter the thread like any
  // other.
  if (contact->demo) {
    id = app::uuidV7(clock_.nowMs());
  } else {
    messaging::MediaSend send{.media = media, .tsMs = clock_.nowMs()};
    QCoro::Task<QString> sending = direct().send.sendMedia(account, contact, std::move(send));
    const std::optional<QString> sent = co_await recorded(std::move(sending), *this);
    // Without an id from the send there is no copy in the thread.
    if (!sent) co_return;
    id = *sent;
  }
  // The friend may have been removed during the wait for the send, so this is checked after it and
  // before a conversation is looked up.
  if (!friendAlive(*account, *contact)) co_return;
  const ConversationPtr conversation = conversationWith(account, contact);
  const models::Message copy(models::Message::Fields{.id = id, .out = true, .at = timeNow(), .media = media});
  // The copy is shown before it is stored, so the screen does not wait for the write.
  conversation->append(copy);
  bringToTop(*account, conversation);
  notifyListeners();
  co_await persistQuietly(account, conversation, copy);
}

QCoro::Task<std::optional<ReshareGrant>> AppState::reshare(AccountPtr account, models::Message message,
                                                            QList<FriendPtr> friends, QList<GroupPtr> groups) {
  // The order matters: linkAuth() is dereferenced only once the first test has held. A link
  // without a callback has nobody to ask.
  if (!isReceivedAuthorisedLink(message) || message.linkAuth()->callback.isEmpty()) co_return std::nullopt;
  const QStringList sids = forwardRecipients(account->sid(), friends, groups);
  if (sids.isEmpty()) co_return std::nullopt;
  const LinkAuthInfo& auth = *message.linkAuth();
  // Asks the user first: the recipients' SIDs go to the server the link's sender chose.
  QCoro::Task<std::optional<LinkReshareGrants>> resharing =
      periphery_->links.reshareLink(auth.callback, auth.exp, auth.ext, account->sid(), auth.token,
                                    clock_.nowSeconds(), sids, message.text().trimmed());
  co_return co_await asGrant(std::move(resharing));
}

}  // namespace velaro::app
