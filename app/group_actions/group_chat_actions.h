#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "chat/link_compose.h"
#include "chat/outbox_rows.h"
#include "chat_actions/chat_sheets.h"
#include "chat_actions/message_menu.h"
#include "chat_actions/message_options.h"
#include "chat_actions/viewer_actions.h"
#include "group_actions/group_call_pages.h"
#include "group_actions/mention_tokens.h"
#include "media/chat_file_saving.h"
#include "media/outbox_entry.h"
#include "models/favorites.h"
#include "models/message.h"
#include "models/thread.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// What one shown group conversation does, whatever draws it: sending with
// @-mentions, the reply target, the message and album menus, reactions,
// pins, recall, PIN-sealed messages, the media viewer and group calls.
// Everything lives in the application state except the reply target and the
// names picked for mentions. The object lives as long as its view: work
// that resumes after it went away touches nothing and shows nothing.
namespace velaro::app {

namespace favorites {
struct FavoriteContext;
}

class GroupChatActions : public QObject {
  Q_OBJECT

 public:
  struct Services {
    AppState& state;
    UiHost& ui;
    ChatSheets& sheets;
    GroupCallPages& calls;
    Clock& clock;  // what the recall window is counted on
    // The phone's group page: its menus never offer a download or
    // "取消收藏", a favorite from its message menu keeps the forward copy
    // (a text as the reader sees it), and calls stay in a group that can
    // no longer be written to.
    bool phone = false;
  };
  GroupChatActions(Services services, AccountPtr account, GroupPtr group, QObject* parent = nullptr);

  const AccountPtr& account() const { return account_; }
  const GroupPtr& group() const { return group_; }
  // Not dropped and active: only then sending, replies, reactions, pins and recalls.
  bool usable() const;
  bool isAdmin() const;
  // The call menu: on the phone always, on the desktop in a usable group.
  bool offersCalls() const;
  bool phone() const { return services_.phone; }

  // What the host supplies. Empty hooks do nothing.
  // A chooser of one of the member SIDs; none when it was closed.
  std::function<QCoro::Task<std::optional<QString>>(QList<QString> sids)> chooseMember;
  std::function<void()> focusInput;
  std::function<void()> hideKeyboard;
  std::function<void(const QString&)> copyText;
  // The host's picker of chats to forward one message, or an album, to.
  std::function<void(const models::Message&)> forward;
  std::function<void(const QList<models::Message>&)> forwardAll;
  // Reporting a member: their name, their SID and the reported message.
  std::function<void(const QString& name, const QString& sid, const QString& reported)> reportUser;
  // The host's save dialog for downloads; empty: nothing is saved.
  media::SaveTargetPicker saveTarget;
  // The window's media viewer and message menus; none: they do not open.
  MediaViewerHost* viewer = nullptr;
  MessageMenuHost* menus = nullptr;

  // Names and texts
  QString memberName(const QString& sid) const;
  // The text with each mention shown as "@" and the member's name, and
  // where those names stand.
  MentionedText mentionedText(const models::Message& message) const;
  QString plainText(const models::Message& message) const { return mentionedText(message).text; }
  // "已屏蔽的消息" for a blocked sender's message; else its text or its
  // media's summary.
  QString summary(const models::Message& message) const;
  // "我", the member's name, or "未知用户" for no message.
  QString replySender(const models::Message* message) const;
  QString quoteSummary(const models::Message* quoted) const;
  // The reactions under a message without those of blocked members; none
  // when none is left or the message takes none.
  std::optional<models::Thread::ReactionList> reactionsOf(const models::Message& message) const;
  QSet<QString> myReactions(const models::Message& message) const;
  QList<chat::OutboxRow> pendingOutbox() const;
  bool isFavorited(const QList<models::Message>& messages) const;
  models::FavSource favoriteSource(const QList<models::Message>& messages) const;

  // Replying and the names picked for mentions
  const std::optional<models::Message>& replying() const { return replying_; }
  // Quotes the message and focuses the input.
  void setReplying(const models::Message& message);
  void cancelReply();
  // Ends the reply after a send that went out (no error).
  void replied(const std::optional<QString>& error);
  // Member name to SID, since the last text that went out.
  const QMap<QString, QString>& mentionPicks() const { return mentionPicks_; }

  // Sending: the error text, or none when the message went out. pin sends
  // and pins to the top, for admins only.
  QCoro::Task<std::optional<QString>> sendText(QString text, bool pin = false);
  // Once it went out the account remembers the link.
  QCoro::Task<std::optional<QString>> sendLink(chat::LinkCompose link, bool pin = false);
  // The place, with its web map link as the text older clients show.
  QCoro::Task<std::optional<QString>> sendLocation(LocationInfo location, bool pin = false);
  QCoro::Task<std::optional<QString>> sendFile(QByteArray bytes, QString name, QString mime,
                                               std::int64_t durationMs = 0, bool pin = false);
  QCoro::Task<std::optional<QString>> sendSticker(QByteArray bytes, QString mime);
  QCoro::Task<std::optional<QString>> sendPin(QString text, QString pin, QString hint);
  QCoro::Task<std::optional<QString>> shareContacts(bool pin = false);
  // Hands the files to the media outbox; their failures show on its rows.
  QCoro::Task<void> sendFiles(QList<media::PickedMedia> picked, bool pin = false);
  // Lets the user pick favorites and forwards them here; a failure shows.
  QCoro::Task<void> sendFavorite();
  // The forward of picked favorites: none when none failed.
  QCoro::Task<std::optional<QString>> sendFavorites(QList<models::Message> favorites);

  // Menus
  MessageOptions messageOptions(const models::Message& message) const;
  QCoro::Task<void> messageMenu(models::Message message, QPointF at);
  // Runs a menu's answer: "react:" and a value toggles it; recall and delete ask first.
  QCoro::Task<void> runMessageAction(models::Message message, QString id);
  MessageOptions albumOptions(const QList<models::Message>& album) const;
  QCoro::Task<void> albumMenu(QList<models::Message> album, QPointF at);
  QCoro::Task<void> runAlbumAction(QList<models::Message> album, QString id);

  // Message actions; each shows its own failure.
  QCoro::Task<void> react(models::Message message, QString value, bool on);
  QCoro::Task<void> pinMessage(models::Message message, bool on);
  // Asks first.
  QCoro::Task<void> recallMessage(models::Message message);
  QCoro::Task<void> openPin(models::Message message);
  // The group's pictures and videos in the viewer, starting at the message.
  QCoro::Task<void> openMedia(models::Message message);

  // Members and calls
  // Lets the user choose a member to mention: the name and a blank to put
  // after the typed "@", or none.
  QCoro::Task<std::optional<QString>> pickMember();
  QCoro::Task<void> pickAndCall(bool video);
  void joinCall();

  static constexpr int kPinTries = 5;

 signals:
  void replyingChanged();

 private:
  QString replyId() const { return replying_ ? replying_->id() : QString(); }
  bool senderBlocked(const models::Message& message) const;
  MenuFacts menuFacts(const models::Message& message, bool favorited) const;
  // A send of the state, started only once the last error is cleared.
  using GroupSend = std::function<QCoro::Task<void>()>;
  // Runs the send and, when asked and I am an admin, pins my last message
  // after it: the failure text or none.
  QCoro::Task<std::optional<QString>> afterSend(GroupSend send, bool pin);
  // The same into a usable group only; a send that went out ends the reply.
  QCoro::Task<std::optional<QString>> deliver(GroupSend send, bool pin);
  QCoro::Task<std::optional<QString>> sendGroupFile(QByteArray bytes, QString name, QString mime,
                                                    GroupFileOptions options, bool pin);
  QCoro::Task<void> recallNow(models::Message message);
  QCoro::Task<void> deleteLocal(QList<models::Message> messages);
  void report(const models::Message& message, const QString& reported);
  QCoro::Task<void> deleteFromViewer(models::Message message, QPointF at);
  QList<ViewerEntry> viewerEntries() const;
  ViewerActions viewerActions();
  favorites::FavoriteContext favoriteContext();
  // Adds the messages as one favorite, kept as given (the source names
  // them as they were sent); removes every favorite holding one.
  QCoro::Task<void> favorite(QList<models::Message> messages, models::FavSource source);
  QCoro::Task<void> favorite(QList<models::Message> messages);
  QCoro::Task<void> unfavorite(QList<models::Message> messages);
  bool startsCall();
  void snack(const QString& text);
  void hide();

  Services services_;
  AccountPtr account_;
  GroupPtr group_;
  std::optional<models::Message> replying_;
  QMap<QString, QString> mentionPicks_;
};

}  // namespace velaro::app
