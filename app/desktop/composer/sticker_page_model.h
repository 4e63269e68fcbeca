#pragma once

#include <qcoro/qcorotask.h>

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

#include "models/sticker.h"

// The sticker page of the emoji panel: my stickers in order, each row with
// its picture once loaded. Rows follow the list by sticker id, so a sticker
// added, moved or removed changes only its own row.
namespace velaro::app {

class StickerPageModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)

 public:
  enum Role { StickerIdRole = Qt::UserRole + 1, SourceRole };
  using Items = std::function<QList<models::StickerItem>()>;
  using Loader = std::function<QCoro::Task<std::optional<QByteArray>>(models::StickerItem item)>;
  using Send = std::function<void(const models::StickerItem& item)>;

  StickerPageModel(Items items, Loader load, Send send, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // "我的表情 n/300".
  QString title() const;
  // Reads the list again; call it when the state notifies.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void send(int row);

 signals:
  void titleChanged();

 private:
  QCoro::Task<void> load(models::StickerItem item);
  qsizetype rowOf(const QString& id, qsizetype from) const;

  Items items_;
  Loader loader_;
  Send send_;
  QList<models::StickerItem> rows_;
  // Pictures as data addresses for the image elements, by sticker id.
  QHash<QString, QString> sources_;
};

}  // namespace velaro::app
