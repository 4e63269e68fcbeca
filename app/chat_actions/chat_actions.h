#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "chat/outbox_rows.h"
#include "chat_actions/album_pages.h"
#include "chat_actions/call_launcher.h"
#include "chat_actions/chat_sheets.h"
#include "chat_actions/viewer_actions.h"
#include "media/chat_file_saving.h"
#include "media/outbox_entry.h"
#include "models/favorites.h"
#include "models/link_preset.h"
#include "models/message.h"
#include "models/thread.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What one shown 1:1 conversation (or one of its notice threads) does,
// whatever draws it. Everything lives in the application state except the
// reply target. The object lives as long as its view: work that resumes after
// it went away touches nothing and shows nothing.
namespace velaro::app {

namespace favorites {
struct FavoriteContext;
}

// The choices of a text send besides the text.
struct ChatTextOptions {
  bool pin = false;  // pin it to the top once sent
  bool link = false;
  std::optional<models::LinkAuthDraft> linkAuth;
};

struct ChatFileOptions {
  std::int64_t durationMs = 0;  // of a voice clip
  bool pin = false;
};

class ChatActions : public QObject {
  Q_OBJECT

 public:
  struct Services {
    AppState& state;
    UiHost& ui;
    ChatSheets& sheets;
    CallLauncher& calls;
  };
  // An empty notice id is the private chat with the friend.
  ChatActions(Services services, AccountPtr account, FriendPtr contact, QString noticeId = {},
              QObject* parent = nullptr);

  const AccountPtr& account() const { return account_; }
  const FriendPtr& contact() const { return contact_; }
  const QString& noticeId() const { return noticeId_; }
  ChatSheets& sheets() const { return services_.sheets; }
  bool isNotice() const { return !noticeId_.isEmpty(); }
  // Made when the conversation does not exist yet.
  ConversationPtr conversation() const;
  // The burn time new messages get: always 0 in a notice thread.
  std::int64_t burnTtl() const;

  // The host moves the keyboard focus to its input, and takes it away.
  std::function<void()> focusInput;
  std::function<void()> hideKeyboard;
  // The host puts a text on the clipboard.
  std::function<void(const QString&)> copyText;
  // The host opens its picker of friends and groups to forward the message to.
  std::function<void(const models::Message&)> forward;
  // The same picker for all the messages of an album at once.
  std::function<void(const QList<models::Message>&)> forwardAll;
  // The host's save dialog for downloads; empty: nothing is saved.
  media::SaveTargetPicker saveTarget;
  // The window's media viewer; none: pictures and videos open no viewer.
  MediaViewerHost* viewer = nullptr;
  // Where an album opens as a page of its own; none: its tiles open the viewer.
  AlbumPages* albums = nullptr;

  // Replying
  const std::optional<models::Message>& replying() const { return replying_; }
  void setReplying(const models::Message& message);
  void cancelReply();
  // Ends the reply after a send that went out (no error).
  void replied(const std::optional<QString>& error);
  // "我" for my own message, else the friend's name.
  QString replySender(const models::Message* message) const;
  // Who pinned a message, as the pinned bar names them; empty for nobody.
  QString pinnedBy(const std::optional<QString>& sid) const;
  // The refusal of a file about to be sent, or none.
  std::optional<QString> rejectFile(const QString& mime) const;

  // Sending: the error text, or none when the message went out.
  QCoro::Task<std::optional<QString>> sendText(QString text, ChatTextOptions options = {});
  QCoro::Task<std::optional<QString>> sendFile(QByteArray bytes, QString mime, QString name,
                                               ChatFileOptions options = {});
  QCoro::Task<std::optional<QString>> sendSticker(QByteArray bytes, QString mime);
  QCoro::Task<std::optional<QString>> sendPin(QString text, QString pin, QString hint);
  QCoro::Task<std::optional<QString>> shareContacts(bool pin = false);
  // Hands the files to the media outbox; their failures show on its rows.
  QCoro::Task<void> sendFiles(QList<media::PickedMedia> picked, bool pin = false);
  // Sends a composed link; once it went out the account remembers it.
  QCoro::Task<std::optional<QString>> sendLink(chat::LinkCompose link, bool pin = false);
  // A chosen place, cut to the lengths a location message carries.
  QCoro::Task<std::optional<QString>> sendLocation(LocationInfo location, bool pin = false);
  // Drops an address from the account's link history.
  void forgetLink(const models::LinkPreset& preset);
  // Lets the user pick favorites and sends them; a failure shows.
  QCoro::Task<void> sendFavorite();
  // Sends favorites as they are (no burn time, no pin); the first carries
  // the reply. Stops at the first failure and answers it.
  QCoro::Task<std::optional<QString>> sendFavorites(QList<models::Message> favorites);
  // The uploads of this conversation still pending, as rows after the messages.
  QList<chat::OutboxRow> pendingOutbox() const;
  static QString stickerFileName(const QString& mime);
  // How many stickers one pick may add now, and adding the picked ones.
  int stickerRoom() const;
  // The outcome shows while the asking view is there (none: this one).
  QCoro::Task<void> addStickerFiles(QList<media::PickedMedia> files, QPointer<QObject> asking = nullptr);
  // The picture of one of my stickers; none when it cannot be read.
  QCoro::Task<std::optional<QByteArray>> stickerBytes(models::StickerItem item);
  // Opens the management of my stickers; add is its add button's flow.
  QCoro::Task<void> manageStickers(ChatSheets::StickerAdd add);

  // Message actions; each shows its own failure.
  // The quick reactions on the message with who holds them; none when there
  // are none to show.
  std::optional<models::Thread::ReactionList> reactionsOf(const models::Message& message) const;
  QList<QString> myReactions(const models::Message& message) const;
  QCoro::Task<void> react(models::Message message, QString reaction, bool on);
  // Sets the reaction when it is not mine yet, else takes it back.
  QCoro::Task<void> toggleReaction(models::Message message, QString reaction);
  // The recall itself, without asking first.
  QCoro::Task<void> recall(models::Message message);
  QCoro::Task<void> edit(models::Message message);
  QCoro::Task<void> pinMessage(models::Message message, bool pinned);
  // Deletes on this device only, without asking first.
  QCoro::Task<void> deleteLocal(models::Message message);
  QCoro::Task<void> deleteLocal(QList<models::Message> messages);
  // Runs the key a message menu answered with ("reply", "edit", "copy",
  // "pin", "recall", "delete", "react:" and a reaction, "forward",
  // "translate", "copyTranslation", "transcribe", "copyTranscript",
  // "sticker", "download", "favorite", "unfavorite"); recall and delete ask
  // first. Keys of what is not built yet do nothing.
  QCoro::Task<void> runMessageAction(models::Message message, QString key);
  // The key an album's menu answered with, on the whole album: "delete"
  // (after asking for that many items), "forward", "favorite" and
  // "unfavorite" take every message, "reply" and reactions the oldest.
  QCoro::Task<void> runAlbumAction(QList<models::Message> album, QString key);
  // Whether any of them is saved as a favorite from this chat.
  bool isFavorited(const QList<models::Message>& messages) const;
  // Where favorites made of these messages come from.
  models::FavSource favoriteSource(const QList<models::Message>& messages) const;
  // The media viewer's favourite button, for the message it shows. Adds the
  // one message as a favorite of this chat; shows nothing, never throws.
  QCoro::Task<void> favoriteInViewer(models::Message message);
  // Whether a favorite of this chat was made from exactly this message.
  bool isFavoritedInViewer(const models::Message& message) const;
  // Removes the favorites made from exactly this message; shows nothing,
  // errors reach the caller.
  QCoro::Task<void> unfavoriteInViewer(models::Message message);
  QCoro::Task<void> translate(models::Message message);
  QCoro::Task<void> transcribe(models::Message message);
  // Adds the message's picture to my stickers.
  QCoro::Task<void> addSticker(models::Message message);
  // Saves the message's file where the host's save dialog says.
  QCoro::Task<void> download(models::Message message);
  QCoro::Task<void> toggleBurn();
  QCoro::Task<void> openPin(models::Message message);
  void startCall(bool video = false);
  // The thread's pictures and videos in the viewer, starting at the message.
  // leave: called before the viewer's reply and delete, to close what lies
  // between the viewer and the chat.
  QCoro::Task<void> openMedia(models::Message message, std::function<void()> leave = {});
  // The album's page at the tapped item, with its forward, save and delete.
  QCoro::Task<void> openAlbum(QList<models::Message> album, int index);
  // The viewer's delete: recall while it may, or delete on this device.
  QCoro::Task<void> deleteFromViewer(models::Message message, QPointF at);

  static constexpr int kPinTries = 5;

 signals:
  void replyingChanged();

 private:
  QString replyId() const { return replying_ ? replying_->id() : QString(); }
  favorites::FavoriteContext favoriteContext();
  void snack(const QString& text);
  QCoro::Task<void> copyContent(QString text);
  void hide();
  QList<ViewerEntry> viewerEntries() const;
  // Asks, then deletes the album on this device; true once it is gone.
  static QCoro::Task<bool> removeAlbum(QPointer<ChatActions> self, QList<models::Message> album);
  ViewerActions viewerActions();

  Services services_;
  AccountPtr account_;
  FriendPtr contact_;
  QString noticeId_;
  std::optional<models::Message> replying_;
};

}  // namespace velaro::app
