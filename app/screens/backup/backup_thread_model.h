#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <qcoro/qcorotask.h>

#include "screens/backup/backup_page_services.h"
#include "screens/bubble/message_bubble_model.h"
#include "ui/keyed_list_model.h"
#include <map>

namespace velaro::app {

// The bubbles of a backed-up chat that the search keeps, newest first (row
// 0 at the bottom of a reversed view). Each bubble is made once; searching
// removes and inserts rows, never resets.
class BackupMessageListModel : public KeyedListModel {
  Q_OBJECT
 public:
  enum Role {
    IdRole = Qt::UserRole + 1,  // the message id
    BubbleRole,                 // its MessageBubbleModel
  };
  Q_ENUM(Role)
  using KeyedListModel::KeyedListModel;

  struct Row {
    QString key;
    MessageBubbleModel* bubble = nullptr;
    bool operator==(const Row&) const = default;
  };

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void setRows(QList<Row> rows) { applyRows(rows_, std::move(rows)); }
  const QList<Row>& rows() const { return rows_; }

 private:
  QList<Row> rows_;
};

// One backed-up chat, read only: its messages loaded once (later changes of
// the state do not reach it), the search over them, copying a message's
// text and deleting the chat from the backup. Owned by its QML page; a load
// or deletion that ends after the page went touches nothing.
class BackupThreadModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  // "loading", "failed" or "loaded".
  Q_PROPERTY(QString phase READ phase NOTIFY changed)
  // "无法打开：{p0}" once the load failed.
  Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Loaded, and the search keeps nothing: "没有找到" shows.
  Q_PROPERTY(bool nothingFound READ nothingFound NOTIFY changed)
  Q_PROPERTY(BackupMessageListModel* messages READ messages CONSTANT)

 public:
  BackupThreadModel(BackupPageServices services, AccountPtr account, QString backupId,
                    const models::BackupThread& thread, QObject* parent = nullptr);

  QString title() const { return title_; }
  QString phase() const;
  QString failureText() const { return failureText_; }
  QString search() const { return search_; }
  void setSearch(const QString& search);
  bool nothingFound() const { return loaded_ && messages_.rows().isEmpty(); }
  BackupMessageListModel* messages() { return &messages_; }
  const BackupMessageListModel& messageList() const { return messages_; }

  // The header's delete button: asks first, then back to the records.
  Q_INVOKABLE void deleteThread();
  // Back to the records.
  Q_INVOKABLE void back();

 signals:
  void changed();

 private:
  QCoro::Task<void> load();
  QCoro::Task<void> runDelete();
  void showRows();
  BubbleInput inputOf(const models::Message& message) const;
  // A bubble's menu: "复制" for a text that is not PIN-sealed.
  void menuOf(const models::Message& message, QPointF at);
  QCoro::Task<void> runCopyMenu(QString text, QPointF at);

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  Clipboard& clipboard_;
  std::function<void(const QStringList&)> leave_;
  AccountPtr account_;
  QString backupId_;
  QString peer_;
  QString title_;
  QList<models::Message> loadedMessages_;
  // Before the rows that point at them, so that they go after them.
  std::map<QString, std::unique_ptr<MessageBubbleModel>> bubbles_;
  bool loaded_ = false;
  QString failureText_;
  QString search_;
  BackupMessageListModel messages_;
};

}  // namespace velaro::app
