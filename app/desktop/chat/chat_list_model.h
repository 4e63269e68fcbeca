#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include "chat/avatars.h"
#include "desktop/chat/chat_threads.h"
#include "desktop/chat/keyed_list_model.h"
#include "desktop/home/home_model.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One row of the chat list, keyed by its pane key.
struct ChatListRow {
  QString key;  // the pane key's parts, joined
  QStringList paneKey;
  QString kind;  // "chat", "notice" or "group"
  QString title;
  QString tag;  // "通知" or "群组" after the title, else empty
  chat::AvatarFace avatar;
  QString preview;
  bool previewAlert = false;  // drawn in the error colour
  QString time;
  qint64 unread = 0;
  bool muted = false;
  bool selected = false;
  bool operator==(const ChatListRow&) const = default;
};

// The Messages column of the home for one sub-account: its 1:1 threads and
// groups, newest activity first, filtered by the search text and a filter
// chip; the row of the pane's key is selected. Rows update in place when the
// state notifies. Lives as long as the column shows this sub-account.
class ChatListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
  Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
  Q_PROPERTY(QVariantList filters READ filters CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)
  Q_PROPERTY(bool empty READ empty NOTIFY rowsChanged)
  Q_PROPERTY(QString title READ title CONSTANT)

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
  const QList<ChatListRow>& rows() const { return rows_; }

  // Opens the row's conversation in the pane.
  Q_INVOKABLE void open(int row);
  // Each: label, icon, destructive.
  Q_INVOKABLE QVariantList menuEntries(int row) const;
  Q_INVOKABLE void chooseMenu(int row, int entry);
  QCoro::Task<void> deleteThread(int row);

 signals:
  void searchChanged();
  void filterChanged();
  void rowsChanged();

 private:
  void refresh();
  bool admits(const ChatThread& thread, const QString& query) const;
  ChatListRow rowOf(const ChatThread& thread) const;
  const ChatThread* threadOf(int row) const;
  QCoro::Task<void> runMenu(int row, int entry);

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  HomeModel& home_;
  AccountPtr account_;
  int listener_ = -1;
  QString search_;
  QString filter_ = QStringLiteral("all");
  QList<ChatListRow> rows_;
  QHash<QString, ChatThread> threads_;  // by row key
};

}  // namespace velaro::app
