#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "chat/link_compose.h"
#include "chat/outbox_rows.h"
#include "chat_actions/chat_actions.h"
#include "chat_actions/viewer_actions.h"
#include "media/outbox_entry.h"
#include "media/media_outbox.h"
#include "models/broadcast.h"
#include "state/app_state.h"

// What one shown broadcast does, whatever draws it: sending to every
// recipient as one multi-send or privately to one of them, the reply
// target, the pending uploads and deleting the broadcast. A recipient's
// notice thread of the broadcast is worked on through its own ChatActions.
// The object lives as long as its view: work that resumes after it went away
// touches nothing and shows nothing.
namespace velaro::app {

class BroadcastChatActions : public QObject {
  Q_OBJECT

 public:
  // The outbox is the one whose rows the pane shows.
  BroadcastChatActions(ChatActions::Services services, media::MediaOutbox& outbox, AccountPtr account,
                       models::Broadcast broadcast, QObject* parent = nullptr);
  ~BroadcastChatActions() override;

  const AccountPtr& account() const { return account_; }
  // As the account holds it now; as it was opened while the account holds
  // none (a new broadcast before its first send, or one deleted meanwhile).
  const models::Broadcast& broadcast() const { return broadcast_; }
  bool exists() const;
  // Some multi-send of this broadcast is still running.
  bool sending() const;
  // Takes the account's copy again; called on every change of the state.
  void refresh();
  // The recipient's friend record, or a bare one for a SID that is no friend now.
  FriendPtr recipient(const QString& sid) const;

  // The member the next message goes to privately; none: to everyone.
  const FriendPtr& replyTarget() const { return replyTarget_; }
  void replyTo(FriendPtr member);
  void cancelReply();

  // The 1:1 actions of that person's notice thread of this broadcast, made
  // once per SID and kept while this object lives.
  ChatActions& member(const FriendPtr& contact);
  // The first recipient's: for what does not depend on the receiver
  // (stickers, the link history, checking a file).
  ChatActions& general();
  // Run on each member's actions as they are made: the host's clipboard,
  // forwarding, viewer and save dialog.
  std::function<void(ChatActions&)> memberSetUp;
  // The host opens its picker of friends and groups to forward the message to.
  std::function<void(const models::Message&)> forward;
  // The window's media viewer; none: pictures and videos open no viewer.
  MediaViewerHost* viewer = nullptr;

  // The time line's pictures and videos in the viewer, from the item's
  // (a record's or a thread message's id). It forwards, replies to a member
  // and keeps favourites of the members' threads, but deletes nothing.
  QCoro::Task<void> openMedia(QString itemId);

  // Sending: the error text, or none when it went out. To everyone a text
  // is handed to the multi-send without waiting; its failures show on the
  // record. A private send that went out ends the reply.
  QCoro::Task<std::optional<QString>> sendText(QString text, ChatTextOptions options = {});
  QCoro::Task<std::optional<QString>> sendLink(chat::LinkCompose link, bool pin);
  QCoro::Task<std::optional<QString>> sendLocation(LocationInfo location, bool pin);
  QCoro::Task<std::optional<QString>> sendFile(QByteArray bytes, QString mime, QString name,
                                               ChatFileOptions options = {});
  QCoro::Task<std::optional<QString>> sendSticker(QByteArray bytes, QString mime);
  QCoro::Task<std::optional<QString>> shareContacts(bool pin);
  QCoro::Task<void> sendFavorite();
  // A record as a favourite of the broadcast, and taking it out again.
  bool isRecordFavorited(const models::MultiSend& job) const;
  QCoro::Task<void> favoriteRecord(models::MultiSend job);
  QCoro::Task<void> unfavoriteRecord(models::MultiSend job);
  // A batch goes through the media outbox; a private batch ends the reply at once.
  QCoro::Task<void> sendFiles(QList<media::PickedMedia> picked, bool pin);

  // The uploads of the broadcast itself, then those of each recipient's notice thread.
  QList<chat::OutboxRow> pendingOutbox() const;

  // Asks first; refused by the state while a send of it runs.
  QCoro::Task<void> deleteBroadcast();
  // Run after the broadcast was deleted here.
  std::function<void()> closeAfterDelete;

 signals:
  void replyChanged();

 private:
  AppState& state() const { return services_.state; }
  void startMultiSend(AppState::MultiSendContent content);
  // Ends the reply after a private send that went out.
  void replied(const std::optional<QString>& error);
  // Uploads once and sends the media to everyone; the upload's error text.
  QCoro::Task<std::optional<QString>> sendMediaToAll(QByteArray bytes, QString mime, QString name,
                                                     std::int64_t durationMs, bool pin, bool sticker);

  ChatActions::Services services_;
  media::MediaOutbox& outbox_;
  AccountPtr account_;
  models::Broadcast broadcast_;
  FriendPtr replyTarget_;
  std::map<QString, std::unique_ptr<ChatActions>> members_;
};

}  // namespace velaro::app
