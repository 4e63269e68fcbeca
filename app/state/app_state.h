#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "bindings/messaging_records.h"
#include "invites/identity_service.h"
#include "invites/invite_link.h"
#include "media/chat_file_opener.h"
#include "media/auto_download.h"
#include "media/outbox_host.h"
#include "media/blob_client.h"
#include "media/blob_http.h"
#include "media/file_transfer.h"
#include "media/video_prober.h"
#include "media/video_thumb_cache.h"
#include "models/accounts.h"
#include "models/groups.h"
#include "moves/account_move.h"
#include "preferences/incoming_kind.h"
#include "relay_client/http_transport.h"
#include "relay_client/ws_link.h"
#include "runtime/clock.h"
#include "runtime/pending.h"
#include "secret_store/secret_store.h"
#include "services/calls/call_services.h"
#include "services/favorites/favorite_service.h"
#include "media/media_outbox.h"
#include "media/message_sound.h"
#include "media/relay_translator.h"
#include "media/speech_to_text.h"
#include "media/sticker_service.h"
#include "services/messaging/messaging_app_state.h"
#include "services/moments/feed_service.h"
#include "services/moments/moment_service.h"
#include "shares/received_shares.h"
#include "shares/share_receiver.h"
#include "state/conversations/forward_rules.h"
#include "state/conversations/log_repairs.h"
#include "state/conversations/multi_send_rules.h"
#include "state/conversations/send_options.h"
#include "state/conversations/composer_drafts.h"
#include "state/conversations/unsent_texts.h"
#include "state/groups/group_state.h"
#include "state/periphery.h"
#include "state/thread_set.h"
#include "state/value_notifier.h"
#include "store/local_store.h"
#include "store/saved_friends.h"
#include "store/watched_write.h"

// The one application state of the process: every identity of this device
// with its sub-accounts, friends, conversations and groups, which identity
// and sub-account are current, the long-lived services, and the saving of all
// of it to the local store. Screens rebuild when it notifies; the messaging
// engine calls its receive operations. Created once by the start-up and kept
// for the life of the process, main thread only. Destroy it only after
// shutdown() completed: work still running would resume on a dead object.
namespace velaro::app {

class AppState;
class Messenger;
class RelayClient;
class ClosableBlobHttp;
class ClosableHttpTransport;

namespace messaging {
class BlobClientStore;
class DirectEngine;
class DirectMessaging;
class GroupMessenger;
}  // namespace messaging
class StatePushPorts;
class StateReceivedShares;

using AccountPtr = std::shared_ptr<models::SubAccount>;
using FriendPtr = std::shared_ptr<models::Friend>;
using MasterPtr = std::shared_ptr<models::MasterAccount>;
using ThreadPtr = std::shared_ptr<models::Thread>;
using ConversationPtr = std::shared_ptr<models::Conversation>;
using GroupPtr = std::shared_ptr<models::Group>;

// How the services of later subsystems are made; an empty entry gets the
// stand-in that does nothing.
struct AppServices {
  // Empty: FFmpeg's.
  std::function<std::unique_ptr<VideoProber>()> prober;
  std::function<std::unique_ptr<moments::MomentService>(AppState&)> moments;
  std::function<std::unique_ptr<moments::FeedService>(AppState&)> feeds;
  std::function<std::unique_ptr<favorites::FavoriteService>(AppState&)> favorites;
  // Empty: the desktop's opener.
  media::SystemFileOpener fileOpener;
  std::function<std::unique_ptr<media::RelayTranslator>(FileTransfer&)> translator;
  std::function<std::unique_ptr<media::SpeechToText>()> speech;
  std::function<std::unique_ptr<calls::TurnClient>()> turn;
  std::function<std::unique_ptr<calls::CallService>(AppState&, Messenger&, calls::TurnFetch)> calls;
  std::function<std::unique_ptr<calls::GroupCallService>(AppState&, Messenger&, RelayClient&,
                                                         calls::TurnFetch)>
      groupCalls;
};

// What the state runs on besides the secret store, the sound and the store.
struct AppStateOptions {
  Clock& clock;
  HttpTransport& http;
  WsConnector& sockets;
  BlobHttp& blobs;
  QString relayHost;
  // Test runs: the saved-friends diff verifies, and no burn sweep timer runs.
  bool underTest = false;
  // Whether the device has a network connection; empty: the platform's.
  std::function<QCoro::Task<bool>()> hasNetwork;
  // The call media's microphone query; empty: a present microphone.
  calls::MicPermission micPermission;
  AppServices services;
  PeripheryOptions periphery;
};

// An identity whose stored state could not be read at start-up. It is kept
// out of every save, so that the stored state is not replaced by an empty one.
struct LoadFailure {
  QString identityId;
  QString reason;
};

// The folder of an identity that its recovery words could not open when it
// was added again: moved aside unchanged, and a new one started in its place.
struct KeptAside {
  QString identityId;
  QString folder;
};

class AppState final : public QObject,
                       public messaging::MessagingAppState,
                       public media::OutboxHost {
  Q_OBJECT

 public:
  static constexpr qint64 keyWipeDelayMs = 5'000;
  static constexpr qint64 saveDelayMs = 300;
  static constexpr qint64 burnSweepIntervalMs = 300'000;

  AppState(SecretStore& secretStore, media::MessageSound& messageSound, LocalStore& localStore,
           AppStateOptions options);
  ~AppState() override;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  // Change notification
  // Listeners are called on every notification, before the save request.
  int addListener(std::function<void()> listener);
  void removeListener(int id);
  void notifyListeners() override;
  void markDirty() override;
  QList<models::MasterAccount*> identities() const override;

  // Save cycle
  // Saves now, after any save already running; covers every change so far.
  QCoro::Task<void> flush() override;
  Pending<> flushPending();
  // Appends the message to its thread's log; a log that missed a line is
  // written whole instead. A received message's line may wait for the next
  // save to reach the device (LogFlush::later): its delivery is acknowledged
  // only after that save.
  QCoro::Task<void> persist(AccountPtr account, ThreadPtr thread, models::Message message,
                            LogFlush lineFlush = LogFlush::now);
  // The same for a message already shown: a failure is logged and the log is
  // written whole later, so the message is not lost with its line.
  QCoro::Task<void> persistQuietly(AccountPtr account, ThreadPtr thread, models::Message message);

  // Identity switching and the shared checks
  void switchMaster(MasterPtr next, QList<AccountPtr> skip = {});
  void openIfNone(MasterPtr identity, AccountPtr account,
                   std::optional<QList<AccountPtr>> fresh = std::nullopt);
  void askMic();
  QCoro::Task<void> requireNetwork();
  qint64 nowSeconds() const;

  // Construction, loading and the lifecycle
  QCoro::Task<void> load();
  QCoro::Task<void> onPause();
  QCoro::Task<void> onResume();
  // Called each time the app comes back from the background.
  void addResumeListener(std::function<void()> listener) { resumeListeners_.push_back(std::move(listener)); }
  // At exit: the final save and the log deletions queued before it, awaited.
  QCoro::Task<void> shutdown();
  // Identities whose stored state did not load; they are never saved.
  const QList<LoadFailure>& loadFailures() const { return loadFailures_; }
  bool isLoaded(const models::MasterAccount& identity) const;
  // Where addMaster moved stored data it could not open, oldest first.
  const QList<KeptAside>& keptAside() const { return keptAside_; }

  // Shared thread operations
  void recordFailure(const std::exception_ptr& failure);
  ConversationPtr conversationWith(const AccountPtr& account, const FriendPtr& contact);
  void bringToTop(models::SubAccount& account, const ThreadPtr& thread);
  QCoro::Task<bool> replaceMessage(AccountPtr account, ThreadPtr thread, models::Message old,
                             models::Message replacement);
  QCoro::Task<void> rewriteLog(AccountPtr account, ThreadPtr thread);
  void addSystemNote(const AccountPtr& account, const FriendPtr& contact, const QString& text,
                     std::optional<models::CallNote> call, std::optional<QString> id,
                     QList<QString> mentions = {});
  QCoro::Task<void> addSystemNote(AccountPtr account, FriendPtr contact, QString text, QString id) override;
  void ding(const models::SubAccount& account, IncomingKind kind, const FriendPtr& from = nullptr);
  void sentDing(const models::SubAccount& account);
  bool nudgeThrottled(const QString& key);
  void relock(const models::Thread& thread);
  void removeConversation(const AccountPtr& account, const ConversationPtr& conversation);
  void dropConversation(const models::SubAccount& account, models::Thread& thread);

  // Identities and sub-accounts
  struct AddSubResult {
    AccountPtr account;
    bool existed = false;   // the same username and password were on this device
    bool reopened = false;  // and that sub-account had been closed
    bool sameSid = false;   // a new sub-account whose SID another one of the identity has
  };
  // The notification switches to change; an absent one stays as it is.
  struct NotifySwitches {
    std::optional<bool> messageSound;
    std::optional<bool> otherAccountSound;
    std::optional<bool> sentSound;
    std::optional<bool> messageVibrate;
    std::optional<bool> callRingtone;
  };
  QCoro::Task<MasterPtr> addMaster(QList<QString> words, QString note, bool keepMnemonic = false);
  void enterMaster(MasterPtr identity);
  void exitMaster();
  QCoro::Task<void> exitMasterOnline();
  QCoro::Task<std::optional<QList<QString>>> readMnemonic(MasterPtr identity);
  // The caller owns the seed; it zero-fills itself when dropped.
  QCoro::Task<SecretBytes> readSeed(MasterPtr identity);
  QCoro::Task<AddSubResult> addSubAccount(MasterPtr identity, QString note, QString username, QString password);
  void setSubNickname(AccountPtr account, const QString& nickname);
  void setSubAvatar(AccountPtr account, const QString& avatarId, std::optional<QByteArray> image = std::nullopt);
  void setMasterNotify(models::MasterAccount& identity, NotifySwitches switches);
  void setMasterNote(models::MasterAccount& identity, const QString& note);
  void setAutoAcceptFriends(models::MasterAccount& identity, bool on);
  void closeAccount(AccountPtr account);
  QCoro::Task<void> closeAccountOnline(AccountPtr account);
  void deleteAccount(AccountPtr account);
  QCoro::Task<void> deleteAccountOnline(AccountPtr account);
  QCoro::Task<void> deleteMaster(MasterPtr identity);
  QCoro::Task<void> deleteMasterOnline(MasterPtr identity);
  bool isLocalAccount(const QString& sid) const;
  void switchTo(AccountPtr account);
  bool relayDisconnected(const models::SubAccount& account) const;

 private:
  QCoro::Task<void> saveAll();
  QCoro::Task<void> closeMedia();  // at exit: media work aborted or finished, awaited
  QCoro::Task<void> closeRelayRequests();  // at exit: relay requests under way failed, awaited
  QCoro::Task<void> loadMessages(AccountPtr account);
  QCoro::Task<bool> loadWithPrevHk(AccountPtr account, ThreadPtr thread);
  QCoro::Task<void> loadAvatars(AccountPtr account);
  static models::PinMark pinMark(const models::Message& message, std::int64_t tsMs, QString by);
  QCoro::Task<void> releasePush(QList<AccountPtr> accounts);
  void wipeSidStatesLater(std::vector<models::SidState> states);
  // Runs the action keyWipeDelayMs from now.
  void later(std::function<void()> action);
  std::vector<Timer> keyWipes_;
  QCoro::Task<void> registerOnRelay(AccountPtr account);
  void dropAccountData(const AccountPtr& owner);

 public:

  // Friends and requests
  FriendPtr addFriend(AccountPtr account, QString sid, bool verified) override;
  void removeFriend(AccountPtr account, FriendPtr contact);
  void block(AccountPtr account, const QString& sid, const QString& name);
  void unblock(AccountPtr account, const QString& sid);
  void setFriendMuted(FriendPtr contact, bool muted);
  void setFriendNote(FriendPtr contact, const QString& note);
  void setFriendAvatar(FriendPtr contact, const QString& avatarId);
  void setVerified(FriendPtr contact);
  // A second call for a request whose acceptance runs gets the same result.
  QCoro::Task<FriendPtr> acceptRequest(AccountPtr account, models::FriendRequest request);
  QCoro::Task<void> acceptAllRecoveries(AccountPtr account);
  void declineRequest(AccountPtr account, const models::FriendRequest& request);
  QCoro::Task<bool> reapply(AccountPtr account, FriendPtr contact, QString note);
  QCoro::Task<void> sendFriendRequest(AccountPtr account, invites::InviteLink link, QString greeting,
                                      std::optional<QString> peerName, bool verified);
  QCoro::Task<bool> requestReferred(AccountPtr account, CardInfo card, QString greeting);
  QCoro::Task<void> saveAvatars(AccountPtr account) override;
  QCoro::Task<void> startContactCopy(AccountPtr account, invites::InviteLink link, QString name);
  QCoro::Task<void> runContactCopy(AccountPtr account) override;

 private:
  void wipeKeysLater(QList<FriendPtr> contacts);
  QCoro::Task<FriendPtr> acceptOnce(AccountPtr account, models::FriendRequest request);
  QCoro::Task<void> copyContacts(AccountPtr account);

 public:
  // The operation's result; a missing network, a transport failure or a
  // time-out becomes NoNetworkException (defined in state/relay_call.h).
  template <class T>
  static QCoro::Task<T> relayCall(QCoro::Task<T> call);

  // Invites and cards
  invites::InviteLink createInvite(const AccountPtr& account, models::Duration validity);
  void registerInvite(const AccountPtr& account, const QString& token, models::Time expires);
  QCoro::Task<std::optional<QString>> verifyInvite(invites::InviteLink link);
  QString createContactCopyCode(const AccountPtr& account);
  bool contactCopyPending(const models::SubAccount& account, const QString& code) const;

  // Sending
  QCoro::Task<void> sendText(AccountPtr account, FriendPtr contact, QString text, TextSendOptions options = {});
  // The local copy, or none when the account or friend went away meanwhile;
  // a failed send is thrown.
  QCoro::Task<std::optional<models::Message>> sendUploadedFile(AccountPtr account, FriendPtr contact, MediaInfo media,
                                                              QString noticeId, MediaSendOptions options = {});
  QCoro::Task<void> sendFile(AccountPtr account, FriendPtr contact, QByteArray bytes, QString mime, QString name,
                             FileSendOptions options = {});
  QCoro::Task<void> sendPinText(AccountPtr account, FriendPtr contact, QString text, std::int64_t burnTtl,
                                QString hint, QString pin, QString replyTo);
  QCoro::Task<void> sendMediaBatch(AccountPtr account, media::OutboxTarget target, QList<media::PickedMedia> picked,
                                   bool pin, std::int64_t burnTtl = 0);
  void rememberLink(models::SubAccount& account, const models::LinkPreset& preset,
                    const std::optional<models::LinkPreset>& replaced);
  void forgetLink(models::SubAccount& account, const models::LinkPreset& preset);
  // The card with an invite to its owner when the owner is a friend the
  // recipient can be referred to; else the card as it is.
  CardInfo withReferralInvite(const models::SubAccount& account, const models::Friend& recipient,
                               const CardInfo& card) const;

 private:
  void pinOnSend(models::Thread& thread, const models::Message& message, std::int64_t tsMs, const QString& by);
  bool friendAlive(const models::SubAccount& account, const models::Friend& contact) const;
  QCoro::Task<LinkAuthInfo> linkAuthFor(AccountPtr account, FriendPtr contact, models::LinkAuthDraft draft,
                                         QString url, std::int64_t sentMs);
  void saveRootToken(models::SubAccount& account, const QString& root, models::Duration life);
  QCoro::Task<void> uploadAndSendFile(AccountPtr account, FriendPtr contact, QByteArray bytes, QString mime, QString name,
                              FileSendOptions options);
  QCoro::Task<void> sealAndSend(AccountPtr account, FriendPtr contact, QString text, std::int64_t burnTtl,
                                 QString hint, QString pin, QString replyTo);
  // Shows a sent message in its chat (pinned at the send time when asked),
  // logs it, and only then plays the tone; false when the log missed it.
  QCoro::Task<bool> showSent(AccountPtr account, ThreadPtr thread, models::Message copy,
                              std::optional<std::int64_t> pinAtMs, bool tone = true);
  // Texts on their way to the relay (unsent.cpp).
  QCoro::Task<void> loadUnsent(AccountPtr account);
  QCoro::Task<void> keepUnsent(AccountPtr account, UnsentText text);
  QCoro::Task<void> dropUnsent(AccountPtr account, QString id);
  QCoro::Task<void> saveUnsent(AccountPtr account);
  // True once the relay took the text; false when no answer came, so it is
  // kept for a later attempt; a refusal is thrown.
  QCoro::Task<bool> postUnsent(AccountPtr account, UnsentText text);
  QCoro::Task<QString> postUnsentOnce(AccountPtr account, UnsentText text);
  // Keeps the text and posts it: whether the relay took it; none when it was
  // refused, which leaves nothing kept and is recorded as the last error.
  QCoro::Task<std::optional<bool>> keepAndPost(AccountPtr account, UnsentText text);
  // Keeps a message for the friend and posts it (a demo friend's stays on the
  // device), then shows the copy made at the time given while the friend is
  // held; false when the relay refused it.
  QCoro::Task<bool> sendKeptToFriend(AccountPtr account, FriendPtr contact, UnsentText unsent,
                                     std::function<models::Message(models::Time)> copyAt, bool tone);
  // Shows the copy of a posted text, with the tone when it was delivered and
  // wanted, and lets its kept entry go once the copy is in the log.
  QCoro::Task<void> showPosted(AccountPtr account, ThreadPtr thread, models::Message copy,
                               std::optional<std::int64_t> pinAtMs, bool delivered, bool tone = true);
  // The chat or group a kept text belongs to; none when it is gone.
  ThreadPtr unsentThread(const AccountPtr& account, const UnsentText& text);
  QCoro::Task<void> resendUnsentText(AccountPtr account, UnsentText text);
  std::map<const models::SubAccount*, QList<UnsentText>> unsent_;
  QSet<QString> posting_;  // ids of kept texts whose request is under way
  QSet<QString> taken_;    // ids of kept texts the relay took, kept until their copy is logged
  bool resending_ = false;

  // Kept commands and the other kinds of kept sends (unsent_kinds.cpp).
  // Keep a new command and post it: it applies as the friend or the group
  // will apply it once the relay took it or will take it later; a refusal
  // applies nothing and is recorded as the last error.
  QCoro::Task<void> sendDirectCommand(AccountPtr account, FriendPtr contact, UnsentKind kind, UnsentCommand command);
  QCoro::Task<void> sendGroupCommand(AccountPtr account, GroupPtr group, UnsentKind kind, UnsentCommand command,
                                     std::function<QByteArray(const QString& id, std::int64_t tsMs)> encode);
  QCoro::Task<void> sendCommand(AccountPtr account, ThreadPtr thread, UnsentText command);
  // Applies what a posted command does to its chat; whether that is saved.
  QCoro::Task<bool> applyCommand(AccountPtr account, ThreadPtr thread, UnsentText command);
  QCoro::Task<QString> postDirectUnsent(AccountPtr account, FriendPtr contact, UnsentText text);
  QCoro::Task<QString> postGroupUnsent(AccountPtr account, GroupPtr group, UnsentText text);
  // Says that a kept command which a later attempt found refused never went.
  void noteCommandRefused(const UnsentText& command, const std::exception_ptr& failure);

 public:
  // Posts again every kept text of the active identity's open sub-accounts
  // that no refusal stopped; at start-up and on coming back.
  QCoro::Task<void> resendUnsent();
  // Another attempt at a kept text that was refused.
  QCoro::Task<void> retryUnsent(AccountPtr account, QString id);
  // The kept texts of the sub-account, in the order they were sent.
  QList<UnsentText> unsentTexts(const models::SubAccount& account) const;
  // The kept text of that id while it waits for the relay or was refused;
  // none once the relay took it.
  std::optional<UnsentText> pendingText(const models::SubAccount& account, const QString& id) const;

  // The unsent text of a conversation's composer by its draft key
  // (composer_drafts.h), kept on disk; an empty text drops it (drafts.cpp).
  QString composerDraft(const models::SubAccount& account, const QString& key) const;
  QCoro::Task<void> keepComposerDraft(AccountPtr account, QString key, QString text);

 private:
  QCoro::Task<void> loadComposerDrafts(AccountPtr account);
  QCoro::Task<void> saveComposerDrafts(Pending<> previous, AccountPtr account);
  std::map<const models::SubAccount*, ComposerDrafts> composerDrafts_;
  Pending<> draftSave_ = Pending<>::completed();  // the last write of drafts

 private:
  void answerAsDemo(AccountPtr account, FriendPtr contact, QString text, QString noticeId);
  QCoro::Task<void> receiveAsDemo(AccountPtr account, FriendPtr contact, models::Message answer);
  void armLogRepair();
  QCoro::Task<void> repairLogs();
  // Flushes the lines appended for later; a log whose lines may be lost is
  // written whole again later, and until then this fails (and every save).
  QCoro::Task<void> flushLogs();
  models::Time timeNow() const;
  std::map<QString, Timer> demoAnswers_;
  LogRepairs logRepairs_;
  Timer logRepairTimer_;

 public:

  // Receiving
  QCoro::Task<void> receiveMessage(AccountPtr account, FriendPtr contact, models::Message message,
                                   bool pin) override;
  QCoro::Task<void> receiveRecall(AccountPtr account, FriendPtr contact, QString targetId,
                                  std::int64_t tsMs) override;
  QCoro::Task<void> receiveEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                models::EditMark mark) override;
  QCoro::Task<void> receiveBurned(AccountPtr account, FriendPtr contact, QList<QString> ids) override;
  QCoro::Task<void> receivePin(AccountPtr account, FriendPtr contact, QString targetId,
                               models::PinMark mark) override;
  QCoro::Task<void> receiveReaction(AccountPtr account, FriendPtr contact, QString targetId, QString emoji,
                                    models::ReactionMark mark) override;
  QCoro::Task<void> receiveNudge(AccountPtr account, FriendPtr contact, QString messageId) override;
  QCoro::Task<void> deleteCachedBlob(AccountPtr account, std::optional<MediaInfo> media);

 private:
  QCoro::Task<void> applyReceivedReaction(ThreadPtr thread, QString targetId, QString emoji, QString sid,
                                     models::ReactionMark mark);
  QCoro::Task<void> applyReceivedPin(ThreadPtr thread, QString targetId, models::PinMark mark);
  QCoro::Task<void> applyRecall(AccountPtr account, ThreadPtr thread, models::Message message);
  // Whether the blob behind the URL is still used by another message or item
  // of the account's identity.
  bool blobInUse(const models::SubAccount& account, const QString& url, const QString& exceptId = {}) const;
  // A known friend of the account that it has not blocked.
  static bool fromFriend(const models::SubAccount& account, const FriendPtr& contact);
  static ConversationPtr conversationOf(const models::SubAccount& account, const FriendPtr& contact);
  QCoro::Task<void> applyReceivedEdit(AccountPtr account, FriendPtr contact, QString targetId,
                                       models::EditMark mark);
  QCoro::Task<void> applyReceivedRecall(AccountPtr account, FriendPtr contact, QString targetId, std::int64_t tsMs);
  std::optional<PinOpened> takePinOpened(const QString& messageId);

 public:

  // Message operations
  QCoro::Task<void> recallMessage(AccountPtr account, FriendPtr contact, models::Message message);
  QCoro::Task<void> editMessage(AccountPtr account, FriendPtr contact, models::Message message, QString text);
  QCoro::Task<void> pinMessage(AccountPtr account, FriendPtr contact, models::Message message, bool pinned);
  QCoro::Task<void> reactToMessage(AccountPtr account, FriendPtr contact, models::Message message, QString reaction,
                                   bool on);
  QCoro::Task<void> nudgeFriend(AccountPtr account, FriendPtr contact);
  QCoro::Task<void> deleteMessagesLocal(AccountPtr account, ThreadPtr thread, QList<models::Message> messages);
  QCoro::Task<void> deleteMessageLocal(AccountPtr account, ThreadPtr thread, models::Message message);
  QCoro::Task<void> deletePrivateMessages(AccountPtr account, ConversationPtr conversation);
  void markRead(models::Thread& thread);
  void markNoticeRead(models::Conversation& conversation, const QString& noticeId);
  void addCallLog(models::SubAccount& account, const models::CallLog& entry);
  void deleteCallLog(models::SubAccount& account, const models::CallLog& entry);
  void deleteCallLogs(models::SubAccount& account, const std::optional<QSet<QString>>& ids = std::nullopt);
  void setBurnTtl(models::Conversation& conversation, std::int64_t seconds);
  void openChat(AccountPtr account, FriendPtr contact);

  // Burn after reading and PIN-sealed messages
  QCoro::Task<void> openBurn(AccountPtr account, FriendPtr contact, models::Message message);
  QCoro::Task<void> burnDue();
  QCoro::Task<void> retryBurnReceipts();
  QCoro::Task<models::PinResult> unlockPin(AccountPtr account, ThreadPtr thread, models::Message message, QString pin);
  models::Message revealed(const models::Message& message) const;
  bool isUnlocked(const models::Message& message) const;

  // Media access, the blob cache, uploads, translation and transcription
  // Decrypted media come from the identity's blob cache, which keeps only
  // ciphertext; one download per blob and identity runs at a time.
  struct ClearableCache {
    qint64 bytes = 0;
    QList<QString> paths;
  };
  QCoro::Task<QByteArray> openMedia(AccountPtr account, MediaInfo media);
  // The plaintext file in a new temporary folder, which the caller owns.
  QCoro::Task<QString> openMediaFile(AccountPtr account, MediaInfo media);
  // The cache file, its ciphertext checked against the media's hash.
  QCoro::Task<QString> cacheMediaFile(AccountPtr account, MediaInfo media);
  // Joins a running download of the blob into its cache file, or starts one
  // that tells onStored of each piece in the file. Whether it started.
  QCoro::Task<bool> fetchBlob(AccountPtr account, MediaInfo media, QString cachePath,
                              BlobClient::StoredProgress onStored = {});
  QCoro::Task<bool> hasMedia(AccountPtr account, MediaInfo media);
  // An image's bytes, or none; a voice message is only fetched into the cache.
  QCoro::Task<std::optional<QByteArray>> autoOpenMedia(AccountPtr account, MediaInfo media);
  QCoro::Task<QString> newMediaTempDir();
  QCoro::Task<bool> isCellular();
  QCoro::Task<void> deleteCachedBlobAt(AccountPtr account, QString url);
  QCoro::Task<ClearableCache> clearableFileCache();
  QCoro::Task<qint64> clearFileCache();
  QCoro::Task<void> translate(AccountPtr account, ThreadPtr thread, models::Message message, QString text);
  QCoro::Task<void> transcribe(AccountPtr account, ThreadPtr thread, models::Message message);
  QCoro::Task<MediaInfo> uploadMedia(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                     BlobClient::FractionProgress onProgress, QString path, bool thumbnail) override;
  QCoro::Task<MediaInfo> uploadEncryptedMedia(AccountPtr account, EncryptedUpload file,
                                              EncryptedUploadOptions options) override;
  QCoro::Task<bool> sendUploadedFile(AccountPtr account, FriendPtr contact, MediaInfo media, QString noticeId,
                                     qint64 burnSeconds, bool pin, QString replyId) override;
  // The outbox's group sends go to the group, its broadcast sends to the broadcast's multi-send.
  QCoro::Task<std::optional<QString>> sendUploadedGroupFile(AccountPtr account, GroupPtr group, MediaInfo media,
                                                            QString replyId) override;
  QCoro::Task<void> pinGroupMessage(AccountPtr account, GroupPtr group, QString messageId, bool pin) override;
  void sendBroadcast(AccountPtr account, models::Broadcast broadcast, MediaInfo media, bool pin) override;

  // Account moves, imports and chat backups
  QCoro::Task<MoveTicket> startMove(MasterPtr identity);
  QCoro::Task<bool> checkMoved(MoveTicket ticket);
  QCoro::Task<void> endMove(MoveTicket ticket);
  QCoro::Task<models::Json> openMoveCode(MasterPtr identity, QString text);
  // The document's secrets are wiped once the import ended.
  QCoro::Task<AccountImportResult> importAccounts(MasterPtr identity, models::Json document);
  QCoro::Task<void> clearMoveFile(MasterPtr identity, QString code, models::Json document);
  QList<AccountPtr> backupTargets(const AccountPtr& source) const;
  QCoro::Task<std::int64_t> backupChats(AccountPtr source, AccountPtr target, QList<ThreadPtr> threads);
  QCoro::Task<QList<models::Message>> backupMessages(AccountPtr target, QString backupId, QString peer);
  QCoro::Task<void> deleteBackupThread(AccountPtr target, QString backupId, QString peer);
  QCoro::Task<void> deleteBackup(AccountPtr target, QString backupId);
  static QString backupUid(const models::SubAccount& account, const models::ChatBackup& backup);

 private:
  // Marks the friend's copy of a multi-send recalled; the whole job once no
  // copy that went out is left.
  void recallInMultiSend(const AccountPtr& account, const models::Friend& contact, const models::Message& message);
  void scheduleBurn(const models::Message& message);
  QCoro::Task<void> burnSweep();
  QCoro::Task<void> burnOne(AccountPtr account, ConversationPtr conversation, models::Message message,
                             models::Time now);
  QCoro::Task<void> burnLocal(AccountPtr account, ThreadPtr thread, models::Message message, models::BurnEnd end,
                               bool receiptPending = false);
  QCoro::Task<void> sendBurnReceipts(AccountPtr account, ConversationPtr conversation);
  // The relay's copy of the attachment, unless something else still uses it.
  QCoro::Task<void> deleteRelayBlob(AccountPtr account, FriendPtr contact, std::optional<MediaInfo> media,
                                     QString exceptId = {});
  QCoro::Task<MediaInfo> uploadBlob(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                 UploadOptions options);
  void restoreSidState(models::MasterAccount& identity, const QString& sid,
                        std::optional<models::SidState> previous);
  QCoro::Task<void> cacheBlob(AccountPtr account, MediaInfo media);
  QCoro::Task<void> deleteBackupBlobs(AccountPtr account, models::OrderedSet<QString> blobs);
  struct ImportedSid;
  QCoro::Task<void> importSid(MasterPtr identity, QList<models::Json> entries, ImportedSid& out);
  QCoro::Task<void> backupThread(AccountPtr source, AccountPtr target, QString backupId, ThreadPtr thread,
                                 std::int64_t& total);
  // Messages, unsent texts, moments, feeds, favorites, stickers and avatars of an account.
  QCoro::Task<void> loadAccountData(AccountPtr account);
  // Deletes the logs and unused blobs of a backup already out of its list.
  QCoro::Task<void> dropBackup(AccountPtr target, models::ChatBackup backup);
  // Ends a backup run that a restart cut short: what reached the backup
  // leaves the source.
  QCoro::Task<void> finishInterruptedBackups(MasterPtr identity);

 public:
  // The 1:1 side of the messaging engine (registration, requests, sends).
  messaging::DirectMessaging& direct();

  // The groups (state/groups/), which the group engine works against, and
  // that engine.
  GroupState& groupState() { return *groupState_; }
  const GroupState& groupState() const { return *groupState_; }
  messaging::GroupMessenger& groupMessenger();

 private:
  // A part of the state split off for its size: it uses the state's own
  // saving, threads and sounds.
  friend class GroupState;
  // A friend request that carries no invite token; false with the text in lastError when it fails.
  QCoro::Task<bool> requestWithoutInvite(AccountPtr account, QString sid, QString peerName, QString greeting);
  // The relay's HTTP as the messenger speaks it; it goes after everything that holds the relay client.
  std::unique_ptr<ClosableHttpTransport> relayHttp_;
  std::unique_ptr<GroupState> groupState_;
  std::unique_ptr<messaging::BlobClientStore> groupBlobs_;
  std::unique_ptr<messaging::GroupMessenger> groups_;

 public:

  // Services, created on first use
  moments::MomentService& moments();
  moments::FeedService& feeds();
  favorites::FavoriteService& favorites();
  media::StickerService& stickers();
  media::MediaOutbox& outbox();
  media::RelayTranslator& translator();

  // Forwarding, items shared into the app, broadcasts and multi-sends, and
  // the services past the relay (forwarding.cpp, broadcasts.cpp,
  // link_opening.cpp, periphery.h).
  struct ForwardResult {
    int failed = 0;  // (message, target) sends that failed
    int noAuth = 0;  // received authorised links forwarded without one
    QList<models::Message> sent;  // the messages that reached every target
    int skipped = 0;  // messages that cannot be forwarded
  };
  // What a multi-send carries besides its recipients.
  struct MultiSendContent {
    QString text;
    std::optional<MediaInfo> media;
    std::optional<LocationInfo> location;
    std::optional<CardInfo> card;
    bool link = false;
    std::optional<models::LinkAuthDraft> linkAuth;
    bool pin = false;
  };
  QCoro::Task<int> sendShared(AccountPtr account, QList<SharedFileEntry> files, QList<FriendPtr> friends,
                              QList<GroupPtr> groups, QStringList texts);
  QCoro::Task<ForwardResult> forwardMessages(AccountPtr account, QList<models::Message> messages,
                                             QList<GroupPtr> groups, QList<FriendPtr> friends = {});
  models::Broadcast newBroadcast(const QList<FriendPtr>& friends) const;
  QCoro::Task<void> sendBroadcast(AccountPtr account, models::Broadcast broadcast, MultiSendContent content);
  models::MultiSend newMultiSend(const AccountPtr& account, const QList<FriendPtr>& recipients,
                                 const QString& broadcastId, MultiSendContent content);
  QCoro::Task<void> runMultiSend(AccountPtr account, QString multiSendId);
  QCoro::Task<std::optional<MediaInfo>> uploadForMultiSend(AccountPtr account, QByteArray bytes, QString mime,
                                                           QString name, std::int64_t durationMs = 0);
  QCoro::Task<void> retryMultiSend(AccountPtr account, QString multiSendId, std::optional<QString> sid = {});
  void deleteMultiSend(const AccountPtr& account, const QString& multiSendId);
  static std::optional<QString> multiSendBlocker(const models::Friend& contact);
  static QList<BroadcastItem> broadcastItems(const models::SubAccount& account, const models::Broadcast& broadcast);
  void deleteBroadcast(const AccountPtr& account, const QString& broadcastId);
  QCoro::Task<void> deleteNoticeThread(AccountPtr account, ConversationPtr conversation, QString noticeId);
  void markBroadcastRead(models::SubAccount& account, const QString& broadcastId);
  static std::int64_t broadcastUnread(const models::SubAccount& account, const QString& broadcastId);
  // The address to open for a link message; a renewed authorisation is
  // kept on the message while the thread is still there.
  QCoro::Task<QString> linkToOpen(AccountPtr account, FriendPtr contact, models::Message message);
  QCoro::Task<QString> groupLinkToOpen(AccountPtr account, GroupPtr group, models::Message message);
  Periphery& periphery() { return *periphery_; }
  ReceivedShareState& receivedShares();

 private:
  QCoro::Task<void> forwardMedia(AccountPtr account, FriendPtr contact, MediaInfo media);
  // One forwarded message to one target; a failure in lastError.
  QCoro::Task<void> forwardTo(AccountPtr account, FriendPtr contact, models::Message message,
                               std::optional<ReshareGrant> grant);
  QCoro::Task<void> forwardTo(AccountPtr account, GroupPtr group, models::Message message,
                               std::optional<ReshareGrant> grant);
  QCoro::Task<std::optional<ReshareGrant>> reshare(AccountPtr account, models::Message message,
                                                    QList<FriendPtr> friends, QList<GroupPtr> groups);
  QCoro::Task<void> multiSendOne(AccountPtr account, QString multiSendId, qsizetype target);
  QCoro::Task<QString> linkToOpenIn(AccountPtr account, models::Message message, std::function<ThreadPtr()> thread);
  QCoro::Task<void> runMultiSendAfter(Pending<> previous, AccountPtr account, QString multiSendId, bool queued);
  QCoro::Task<void> deliverPending(AccountPtr account, QString multiSendId, bool queued);
  // Tells the link's server that these recipients were granted it; a
  // failure is only logged.
  QCoro::Task<void> reportShares(AccountPtr account, models::LinkAuthDraft draft, std::int64_t now,
                                  std::int64_t exp, QString url, QList<QString> sids);
  std::unique_ptr<StatePushPorts> pushPorts_;
  std::unique_ptr<StateReceivedShares> receivedShares_;
  std::unique_ptr<Periphery> periphery_;

 public:

 signals:
  // The screens' notification.
  void changed();

 public:
  // The state's data.
  // Over the state's own BlobClient; set by the constructor, never cleared.
  FileTransfer& fileTransfer() const { return *fileTransfer_; }
  media::MessageSound& sound() const { return sound_; }
  LocalStore& store() const { return store_; }
  SecretStore& secrets() const { return secrets_; }
  Messenger* messenger() const { return messenger_.get(); }
  calls::CallService* calls() const { return calls_.get(); }
  calls::GroupCallService* groupCalls() const { return groupCalls_.get(); }
  // Whether the microphone may be opened, for the call media.
  const calls::MicPermission& micPermission() const { return micPermission_; }
  const std::optional<QString>& lastError() const { return lastError_; }
  void clearLastError() { lastError_.reset(); }
  // The last write of the store failed for want of space or of a writable
  // folder; the next write that succeeds clears it (store_health.cpp).
  bool storeUnwritable() const { return storeUnwritable_; }
  // What the services that write the store themselves tell of their writes.
  StoreWriteNote storeWriteNote();
  // How the relay forgets the push registrations of accounts that go.
  void setPushRelease(std::function<QCoro::Task<void>(QList<AccountPtr>)> release) {
    pushRelease_ = std::move(release);
  }
  const QList<MasterPtr>& masters() const { return masters_; }
  const MasterPtr& master() const { return master_; }
  const AccountPtr& current() const { return current_; }
  bool inBackground() const { return inBackground_; }
  // Ids of the messages being transcribed and translated.
  const QSet<QString>& transcribing() const { return transcribing_; }
  const QSet<QString>& translating() const { return translating_; }
  // First frames of received videos that came without one.
  VideoThumbCache& videoThumbs() const { return *videoThumbs_; }
  // Hands decrypted chat files to the system's applications.
  media::ChatFileOpener& fileOpener() const { return *fileOpener_; }

  // Set directly, as tests and benchmarks stage a state: nothing is saved,
  // switched or notified.
  void holdIdentity(MasterPtr identity) { masters_.append(std::move(identity)); }
  void setIdentities(QList<MasterPtr> identities) { masters_ = std::move(identities); }
  void setMaster(MasterPtr identity) { master_ = std::move(identity); }
  void setCurrent(AccountPtr account) { current_ = std::move(account); }
  void setStoreUnwritable(bool unwritable) { storeUnwritable_ = unwritable; }
  void markTranslating(const QString& messageId) { translating_.insert(messageId); }
  void setCalls(std::unique_ptr<calls::CallService> service) { calls_ = std::move(service); }
  void setGroupCalls(std::unique_ptr<calls::GroupCallService> service) { groupCalls_ = std::move(service); }
  void setFileOpener(std::unique_ptr<media::ChatFileOpener> opener) { fileOpener_ = std::move(opener); }

  // The pause between the targets of a multi-send, in milliseconds; random by default.
  void setMultiSendGap(std::function<qint64()> gap) { multiSendGap_ = std::move(gap); }
  void setConnectionKinds(media::ConnectionKindsSource kinds) { connectionKinds_ = std::move(kinds); }
  // The state's bookkeeping, as the tests of its topics watch it.
  const ThreadSet& unsavedThreads() const { return unsavedThreads_; }
  bool saveScheduled() const { return saveTimer_.isActive(); }
  // The changes stay unsaved until the next one schedules a save.
  void cancelScheduledSave() { saveTimer_.cancel(); }
  bool savePending() const { return pendingSave_.has_value(); }
  QCoro::Task<void> savesSettled() const { return saveChain_.settled(); }
  bool resumed() const { return resumed_.isDone(); }
  const std::map<QString, Pending<QByteArray>>& mediaDownloads() const { return mediaDownloads_; }
  const std::map<QString, Pending<>>& blobFetches() const { return blobFetches_; }
  const std::map<QString, Timer>& burnTimers() const { return burnTimers_; }
  const QSet<QString>& contactCopiesRunning() const { return contactCopyRunning_; }
  const QSet<QString>& avatarLoadsFailed() const { return avatarLoadFailed_; }
  bool acceptingRequests() const { return !accepting_.empty(); }
  bool micAskPending() const { return micAskPending_; }
  int multiSendsRunning() const { return multiSendRunning_; }

 private:
  void noteStoreWrite(const std::exception_ptr& failure);
  // Only the screens need to know; nothing wants saving.
  void notifyScreens();
  // A write of the store that tells whether it can write; its failure is passed on.
  QCoro::Task<void> watchedWrite(QCoro::Task<void> writing);
  // The state's own side files (side_files.cpp); a failed read is logged
  // with what the file holds and gives none.
  QCoro::Task<void> saveSideFile(AccountPtr account, SideFile file, models::Json json);
  QCoro::Task<std::optional<models::Json>> loadSideFile(AccountPtr account, SideFile file, QString what);
  QCoro::Task<void> runQueuedSave(Pending<> previous, std::uint64_t saveId);
  // One identity's state row and friend changes; its failure, or none.
  struct SaveOutcome {
    std::exception_ptr failure;
  };
  QCoro::Task<SaveOutcome> saveIdentity(MasterPtr identity, qsizetype position);
  // The summaries of the identity's logs that changed since they were written.
  QCoro::Task<void> saveLogSummaries(MasterPtr identity);
  QCoro::Task<void> deleteLogAfter(Pending<> previous, QString identity, QString uid, QString storeKey);
  QCoro::Task<void> resumeAll(QList<AccountPtr> accounts);
  QCoro::Task<void> resumeLogged(AccountPtr account);
  QCoro::Task<void> loadIdentity(QString id, SecretBytes seed, QList<MasterPtr>& loaded,
                                 QList<std::int64_t>& positions);
  // What the store holds of an identity, read with its seed: the identity of
  // its state (new and empty when there is none or it did not read), that
  // state, and why the database or the state did not open.
  struct StoredIdentity {
    MasterPtr identity;
    std::optional<LoadedState> state;
    std::optional<QString> failure;
  };
  QCoro::Task<StoredIdentity> readStoredIdentity(QString id, SecretBytes seed, SecretBytes localKey);
  // The rest of a read identity: its saved friends, groups, the data of its
  // accounts and their interrupted backups.
  QCoro::Task<void> bringInStored(MasterPtr identity, std::optional<LoadedState> state);
  // An identity added again, from the seed its words give: what is stored is
  // adopted, or kept aside when it does not open with that seed.
  QCoro::Task<MasterPtr> adoptStored(QString id, SecretBytes seed, SecretBytes localKey, QString note);
  // The identity, shown empty because its data did not open, leaves the list.
  void forgetUnloaded(MasterPtr identity);
  QCoro::Task<void> loadGroup(GroupPtr group, const std::map<QString, StoredGroup>& rows);
  QCoro::Task<QList<calls::IceServer>> fetchTurn(AccountPtr account);
  void wireServices();

  std::unique_ptr<FileTransfer> fileTransfer_;
  media::MessageSound& sound_;
  LocalStore& store_;
  SecretStore& secrets_;
  std::unique_ptr<Messenger> messenger_;
  std::unique_ptr<calls::CallService> calls_;
  std::unique_ptr<calls::GroupCallService> groupCalls_;
  std::optional<QString> lastError_;
  bool storeUnwritable_ = false;
  std::function<QCoro::Task<void>(QList<AccountPtr>)> pushRelease_;
  QList<MasterPtr> masters_;
  MasterPtr master_;
  AccountPtr current_;
  bool inBackground_ = false;
  QSet<QString> transcribing_;
  QSet<QString> translating_;
  std::unique_ptr<VideoThumbCache> videoThumbs_;
  std::unique_ptr<media::ChatFileOpener> fileOpener_;
  invites::IdentityService identityService_;
  // What the connection probe asks the platform.
  media::ConnectionKindsSource connectionKinds_ = media::platformConnectionKinds;
  std::vector<std::function<void()>> resumeListeners_;
  std::map<QString, Pending<QByteArray>> mediaDownloads_;  // "identity url"
  std::map<QString, Pending<>> blobFetches_;               // same keys
  Timer saveTimer_;
  std::map<QString, Timer> burnTimers_;
  Pending<> saveChain_ = Pending<>::completed();
  std::optional<Pending<>> pendingSave_;
  ThreadSet unsavedThreads_;
  std::map<const models::MasterAccount*, SavedFriends> savedFriends_;
  const bool underTest_;
  Pending<> resumed_ = Pending<>::completed();
  calls::MicPermission micPermission_;
  bool micAskPending_ = false;
  std::map<QString, Pending<FriendPtr>> accepting_;  // by uid, requester SID and request id
  QSet<QString> contactCopyRunning_;
  QSet<QString> avatarLoadFailed_;
  std::function<qint64()> multiSendGap_;  // milliseconds
  Pending<> multiSendChain_ = Pending<>::completed();
  int multiSendRunning_ = 0;
  std::map<QString, PinOpened> pinOpened_;
  std::unique_ptr<media::SpeechToText> speech_;
  Timer burnRetryTimer_;
  Timer burnSweepTimer_;
  QHash<QString, qint64> lastNudge_;  // milliseconds
  Clock& clock_;
  AppServices services_;
  std::function<QCoro::Task<bool>()> hasNetwork_;
  std::unique_ptr<messaging::DirectEngine> direct_;
  std::unique_ptr<VideoProber> prober_;
  std::unique_ptr<ClosableBlobHttp> blobHttp_;
  std::unique_ptr<BlobClient> blobClient_;
  std::unique_ptr<calls::TurnClient> turn_;
  std::unique_ptr<moments::MomentService> moments_;
  std::unique_ptr<moments::FeedService> feeds_;
  std::unique_ptr<favorites::FavoriteService> favorites_;
  std::unique_ptr<media::StickerService> stickers_;
  std::unique_ptr<media::MediaOutbox> outbox_;
  std::unique_ptr<media::RelayTranslator> translator_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
  QList<LoadFailure> loadFailures_;
  QList<KeptAside> keptAside_;
  QSet<const models::MasterAccount*> unloaded_;
  bool loaded_ = false;
  std::uint64_t nextSaveId_ = 0;
  std::uint64_t pendingSaveId_ = 0;
};

}  // namespace velaro::app
