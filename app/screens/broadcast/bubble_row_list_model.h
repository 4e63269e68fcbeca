#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "chat/outbox_rows.h"
#include "media/media_outbox.h"
#include "runtime/clock.h"
#include "screens/bubble/message_bubble_model.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

// One row of a time line that its pane puts together: a bubble, or a row of
// uploads still pending.
struct BubbleRow {
  QString key;                       // the item's id, or "outbox-" and the first upload's id
  std::optional<BubbleInput> input;  // none for uploads
  chat::OutboxRow uploads;
  std::string content;  // what the row shows, to tell a changed row
  bool operator==(const BubbleRow& other) const { return key == other.key && content == other.content; }
};

// A bubble row with the content that tells it changed: the message and
// everything the pane adds to it.
BubbleRow bubbleRow(QString key, BubbleInput input);
BubbleRow uploadRow(chat::OutboxRow uploads);

// The rows of a time line that its pane computes, newest first (row 0 at
// the bottom of a reversed view), with the roles of MessageListModel so
// that the same list view shows them. Keyed: a new set of rows changes
// single rows, never resets; a changed row's bubble is shown anew. Main
// thread only; owned by its pane.
class BubbleRowListModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    IdRole = Qt::UserRole + 1,  // the row's key
    KindRole,                   // "message" or "outbox"
    OutboxRole,                 // the upload row's layout (see outboxRowMap)
    DividerRole,                // always false: these time lines have no unread divider
    HighlightedRole,            // always false: nothing jumps here
    BubbleRole,                 // the row's MessageBubbleModel, made when first asked for
    PhoneOutboxRole,            // the phone's form of the upload row (see phoneOutboxMap)
  };
  Q_ENUM(Role)

  BubbleRowListModel(Clock& clock, media::MediaOutbox& outbox, MessageMenuHost* menus, QObject* parent = nullptr);
  ~BubbleRowListModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void setRows(QList<BubbleRow> rows);
  const QList<BubbleRow>& rows() const { return rows_; }
  // Called with each bubble as it is made and its row's key, so that its
  // owner hears what it asks for.
  void setBubbleSetUp(std::function<void(MessageBubbleModel&, const QString& key)> setUp) {
    bubbleSetUp_ = std::move(setUp);
  }
  MessageBubbleModel* bubbleAt(int row) const;

  // Every row is loaded at once.
  Q_INVOKABLE void loadOlder() {}
  Q_INVOKABLE QVariantList outboxMenu(int row) const;
  Q_INVOKABLE void chooseOutboxMenu(int row, int entry);
  Q_INVOKABLE void cancelUpload(const QString& id) { outbox_.remove(id); }
  // A tap on a tile of the phone's upload row: its sheet at the point.
  Q_INVOKABLE void tapOutboxTile(int row, int tile, qreal x, qreal y);
  Q_INVOKABLE static QVariantMap bubbleColors(bool dark) { return MessageBubbleModel::colors(dark); }

 private:
  void syncBubbles();

  Clock& clock_;
  media::MediaOutbox& outbox_;
  MessageMenuHost* menus_;
  QList<BubbleRow> rows_;
  std::function<void(MessageBubbleModel&, const QString&)> bubbleSetUp_;
  struct Bubble {
    ListedBubble model;
    std::string content;  // of the row when last shown
  };
  mutable std::map<QString, Bubble> bubbles_;
};

}  // namespace velaro::app
