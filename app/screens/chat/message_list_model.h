#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "chat/outbox_rows.h"
#include "media/media_outbox.h"
#include "runtime/clock.h"
#include "screens/bubble/conversation_bubbles.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// One row of a conversation's message list: a message, an album of
// pictures and videos, or a row of uploads still pending.
struct MessageRow {
  QString key;              // the message id (an album's oldest), or "outbox-" and the first upload's id
  models::Message message;  // as shown: a PIN-sealed message opened here shows its content; an album's oldest
  QList<models::Message> album;  // an album's messages, oldest first; empty for one message
  chat::OutboxRow uploads;  // empty for a message
  std::string content;      // the message's stored form or the uploads' states, to tell a changed row
  models::Thread::ReactionList reactions;
  bool pinned = false;
  bool divider = false;  // the unread divider stands above this row
  bool highlighted = false;
  bool operator==(const MessageRow& other) const;
};

// The messages of one thread (a private chat, one notice thread or a group),
// newest first (row 0 at the bottom of a reversed view), runs of pictures
// and videos folded into album rows (groupAlbums), below them the rows
// of its pending uploads, the latest queued lowest. Virtual and keyed:
// it holds the newest screen at first and older rows as the view scrolls to
// the top (fetchMore); an incoming message, an edit, a read mark, a pin or a
// reaction changes single rows, never resets. The outbox tells its changes
// through the state's notification. Main thread only; owned by its pane.
class MessageListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(int total READ total NOTIFY totalChanged)
  Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightChanged)

 public:
  // Rows of the first screen, and of each older page.
  static constexpr qsizetype kFirstScreen = 40;
  static constexpr qsizetype kPage = 60;
  static constexpr qint64 kHighlightMs = 1200;

  enum Role {
    IdRole = Qt::UserRole + 1,  // the row's key: the message id, or "outbox-" and an upload's id
    KindRole,                   // "message" or "outbox"
    OutboxRole,                 // the upload row's layout (see outboxRowMap)
    DividerRole,                // bool: the unread divider stands above the row
    HighlightedRole,            // bool: tinted after a jump
    BubbleRole,                 // the message's MessageBubbleModel, made when first asked for
    PhoneOutboxRole,            // the phone's form of the upload row (see phoneOutboxMap)
  };
  Q_ENUM(Role)

  MessageListModel(AppState& state, Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus, AccountPtr account,
                   ConversationPtr conversation, QString noticeId, QObject* parent = nullptr);
  // Another kind of thread (a group): all its messages, bubbles in its own
  // look, its uploads queued under the key.
  MessageListModel(AppState& state, Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus, AccountPtr account,
                   std::shared_ptr<const models::Thread> thread, QString outboxKey,
                   ConversationBubbles::ThreadLook look, QObject* parent = nullptr);
  ~MessageListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // Messages of the thread, loaded or not (older history still unread
  // counts whole); uploads do not count, and an album counts each of its
  // messages.
  int total() const { return static_cast<int>(shownCount_); }
  int uploadRows() const { return static_cast<int>(uploadRows_); }
  const QList<MessageRow>& rows() const { return rows_; }
  QString highlightedId() const { return highlightedId_; }

  // The row above which the unread divider stands (none: no divider).
  void setDividerAnchor(std::optional<QString> id);
  // Loads older rows, and reads older history, until the message is among
  // them; its row (an album's for a message in one), or -1 when the thread
  // does not hold it.
  Q_INVOKABLE int rowOf(const QString& id);
  // Tints the message's row for a while.
  Q_INVOKABLE void highlight(const QString& id);
  // Tints the message's row and asks the view to centre it; nothing for a
  // message not shown.
  void jumpTo(const QString& id);
  // After the first frame, asks the view once to bring the message's row
  // into view, untinted.
  void revealLater(const QString& id);
  Q_INVOKABLE void loadOlder() { fetchMore(QModelIndex()); }
  // The upload row's right-click menu (label, icon, destructive); empty
  // unless an item failed.
  Q_INVOKABLE QVariantList outboxMenu(int row) const;
  Q_INVOKABLE void chooseOutboxMenu(int row, int entry);
  Q_INVOKABLE void cancelUpload(const QString& id) { outbox_.remove(id); }
  // A tap on a tile of the phone's upload row: the sheet of its failed
  // items (retry, remove) or of its sending ones (cancel), at the point.
  Q_INVOKABLE void tapOutboxTile(int row, int tile, qreal x, qreal y);
  // The bubbles' colours, for the upload rows that look like outgoing bubbles.
  Q_INVOKABLE static QVariantMap bubbleColors(bool dark) { return MessageBubbleModel::colors(dark); }
  // Where the bubbles' voice clips play; the list stops a clip once its row
  // is no longer loaded.
  void setVoice(voice::VoicePlayback* playback, voice::VoicePlayback::Load loadClip);
  // The bubbles' snacks and confirmations, and the save dialog for files the
  // system cannot open.
  void setFileDialogs(UiHost* ui, media::SaveTargetPicker pickSaveTarget, media::InAppFileViewers* viewers = nullptr) {
    bubbleSource_.setFileDialogs(ui, std::move(pickSaveTarget), viewers);
  }
  void setCardTaps(bool on) { bubbleSource_.setCardTaps(on); }
  // Called with each bubble as it is made, so that its owner hears what it asks for.
  void setBubbleSetUp(std::function<void(MessageBubbleModel&)> setUp) { bubbleSetUp_ = std::move(setUp); }
  // The bubble of a loaded message; made when first asked for.
  MessageBubbleModel* bubbleAt(int row) const;

 signals:
  void totalChanged();
  void highlightChanged();
  // The view brings the row into view: centred after a jump, or only when
  // not fully visible (reveal).
  void scrollRequested(int row, bool reveal);

 private:
  // The thread's messages, newest first.
  QList<const models::Message*> shownMessages() const;
  MessageRow rowOf(const models::Message& message) const;
  MessageRow albumRowOf(const QList<models::Message>& album) const;
  BubbleInput inputOf(const MessageRow& row) const;
  QList<MessageRow> pendingUploadRows() const;
  static void markQuotes(QList<MessageRow>& rows, const QList<const models::Message*>& shown);
  // Bubbles of rows gone are dropped, those of changed rows shown anew.
  void syncBubbles();
  // Rebuilds the loaded window from the state: the newest messages down to
  // the oldest one loaded so far, plus extra older ones.
  void refresh(qsizetype extra = 0);

  AppState& state_;
  Clock& clock_;
  media::MediaOutbox& outbox_;
  AccountPtr account_;
  std::shared_ptr<const models::Thread> thread_;
  QString noticeId_;
  QList<MessageRow> rows_;
  qsizetype shownCount_ = 0;
  qsizetype uploadRows_ = 0;
  qsizetype loadedMessages_ = 0;  // the newest ones, in rows below the uploads
  QString oldestLoaded_;
  std::optional<QString> dividerAnchor_;
  QString highlightedId_;
  Timer highlightTimer_;
  Timer reveal_;
  MessageMenuHost* menus_;
  ConversationBubbles bubbleSource_;
  voice::VoicePlayback* playback_ = nullptr;
  std::function<void(MessageBubbleModel&)> bubbleSetUp_;
  struct Bubble {
    ListedBubble model;
    std::string content;  // of the row when last shown
    models::Thread::ReactionList reactions;
  };
  mutable std::map<QString, Bubble> bubbles_;
  QString outboxKey_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app
