#pragma once

#include <QString>

#include "screens/requests/request_items.h"
#include "ui/keyed_list_model.h"

namespace velaro::app {

struct RequestRow {
  QString key;  // RequestItem::key
  QString sid;
  QString name;
  QString subtitle;
  bool received = false;
  // The phone's card: when ("{p0}送出" for a sent one), the chip of a sent
  // one ("申请中" or "已过期"), and the greeting or note.
  QString when;
  QString chip;
  QString text;
  bool operator==(const RequestRow&) const = default;
};

// One filter's rows of the requests page, newest first; keyed, so that a
// request coming or going changes only its row.
class RequestListModel : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role {
    KeyRole = Qt::UserRole + 1,
    SidRole,       // the requester's or the peer's SID, the avatar's seed
    NameRole,      // the name, else "未知用户"
    SubtitleRole,  // when, or where a sent request stands, then " · " and its text
    ReceivedRole,  // true: the row offers the answers
    WhenRole,
    ChipRole,
    TextRole,
  };

  using KeyedListModel::KeyedListModel;

  void setItems(const QList<RequestItem>& items, models::Time now);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  QList<RequestRow> rows_;
};

}  // namespace velaro::app
