#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include "chat/avatars.h"
#include "runtime/clock.h"
#include "screens/chat/chat_threads.h"
#include "screens/chat/connection_title.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One row of the chat list, keyed by its pane key.
struct ChatListRow {
  QString key;  // the pane key's parts, joined
  QStringList paneKey;
  QString kind;  // "chat", "notice", "group", "broadcast", "invite" or "draft"
  QString title;
  QString tag;  // "通知" or "群组" after the title, else empty
  chat::AvatarFace avatar;
  QString preview;
  bool previewAlert = false;  // drawn in the error colour
  QString time;
  qint64 unread = 0;
  bool muted = false;
  bool selected = false;
  QString invite;     // an invitation row: "pending" (with its buttons) or "accepted", else empty
  bool busy = false;  // a reply of this invitation is running
  bool operator==(const ChatListRow&) const = default;
};

// The Messages column of the home for one sub-account: its group
// invitations and drafts, then its 1:1 threads, groups and own broadcasts,
// newest activity first, filtered by the search text and a filter chip; the
// row of the pane's key is selected. Invitations and drafts show only
// without search text under the filter "all". Rows update in place when the
// state notifies. Lives as long as the column shows this sub-account.
class ChatListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(QVariantList filters READ filters NOTIFY textsChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  // The "（未连接）" mark after the title (see ConnectionTitle).
  Q_PROPERTY(ConnectionTitle* connection READ connectionObject CONSTANT)
  Q_PROPERTY(QVariantList newChatEntries READ newChatEntries NOTIFY textsChanged)

 public:
  enum Role {
    PaneKeyRole = Qt::UserRole + 1,  // QStringList: what the row opens
    KindRole,                        // "chat", "notice", "group"
    TitleRole,                       // the friend's or group's name
    TagRole,                         // the tag after the title, or empty
    AvatarRole,                      // the avatar: seed, label, picked, picture (see chat::AvatarFace)
    PreviewRole,                     // the one-line preview
    PreviewAlertRole,                // bool: the preview in the error colour
    TimeRole,                        // the last message's time label
    UnreadRole,                      // the unread badge's count
    MutedRole,                       // bool: the friend is muted
    SelectedRole,                    // bool: the pane shows this row's thread
    InviteRole,                      // "pending", "accepted" or empty
    BusyRole,                        // bool: the invitation's reply is running
  };
  Q_ENUM(Role)

  ChatListModel(AppState& state, UiHost& ui, Clock& clock, HomeModel& home, AccountPtr account,
                QObject* parent = nullptr);
  ~ChatListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  QString search() const { return search_; }
  void setSearch(const QString& search);
  QString filter() const { return filter_; }
  void setFilter(const QString& filter);
  // Each: value, label.
  static QVariantList filters();
  QString emptyText() const;
  bool empty() const { return rows_.isEmpty(); }
  QString title() const;
  ConnectionTitle& connection() { return connection_; }
  ConnectionTitle* connectionObject() { return &connection_; }
  const QList<ChatListRow>& rows() const { return rows_; }

  // Opens the row's conversation in the pane.
  Q_INVOKABLE void open(int row);
  // Each: label, icon, destructive.
  Q_INVOKABLE QVariantList menuEntries(int row) const;
  Q_INVOKABLE void chooseMenu(int row, int entry);
  QCoro::Task<void> deleteThread(int row);
  // The swipe's "删除": rows of conversations, groups and broadcasts delete
  // as the menu's "删除会话" does; an accepted invitation is put away as its
  // menu's "删除" does; a pending one has no swipe.
  Q_INVOKABLE bool canDelete(int row) const;
  Q_INVOKABLE void deleteRow(int row);
  // Accepts or declines the invitation of the row; a failure shows a snack.
  Q_INVOKABLE void answerInvite(int row, bool accept);
  QCoro::Task<void> replyInvite(int row, bool accept);

  // The new-conversation menu. Each: value, label, icon.
  static QVariantList newChatEntries();
  Q_INVOKABLE void newChat(int value);

 signals:
  void searchChanged();
  void filterChanged();
  void rowsChanged();
  // The fixed texts (title, filters, new-chat menu) in a new language.
  void textsChanged();

 private:
  void refresh();
  bool admits(const ChatThread& thread, const QString& query) const;
  ChatListRow rowOf(const ChatThread& thread) const;
  ChatListRow rowOf(const models::GroupInvite& invite) const;
  ChatListRow rowOf(const models::GroupDraft& draft) const;
  QList<ChatListRow> fixedRows() const;
  const ChatThread* threadOf(int row) const;
  models::GroupInvite* inviteOf(int row) const;
  QCoro::Task<void> runMenu(int row, int entry);

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  AccountPtr account_;
  QString search_;
  QString filter_ = QStringLiteral("all");
  QList<ChatListRow> rows_;
  QHash<QString, ChatThread> threads_;  // by row key
  QSet<QString> replying_;              // invitation ids with a reply running
  ConnectionTitle connection_;
  StateSubscription subscription_;      // last: it goes first
};

}  // namespace velaro::app
