#pragma once

#include <qcoro/qcorotask.h>

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

#include "models/sticker.h"

// My stickers in order, each row with its picture once loaded and its place
// among the picked ones. Rows follow the list by sticker id, so a sticker
// added, moved or removed changes only its own row.
namespace velaro::app {

class StickerListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role {
    StickerIdRole = Qt::UserRole + 1,  // the sticker's id
    SourceRole,                        // the picture as a data address; empty until loaded or unreadable
    KindRole,                          // "动图" or "图片"
    CheckRole,                         // the place among the picked ones from 0, -1 when not picked
  };
  using Items = std::function<QList<models::StickerItem>()>;
  using Loader = std::function<QCoro::Task<std::optional<QByteArray>>(models::StickerItem item)>;

  StickerListModel(Items items, Loader load, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  int count() const { return static_cast<int>(rows_.size()); }
  const QList<models::StickerItem>& items() const { return rows_; }
  std::optional<models::StickerItem> itemWithId(const QString& id) const;
  // Reads the list again; call it when the state notifies.
  void refresh();
  // The picked ids in pick order; rows whose place changed are updated.
  void setPicked(const QStringList& picked);

 signals:
  void countChanged();

 private:
  QCoro::Task<void> load(models::StickerItem item);
  qsizetype rowOf(const QString& id, qsizetype from = 0) const;

  Items items_;
  Loader loader_;
  QList<models::StickerItem> rows_;
  QHash<QString, QString> sources_;  // by sticker id
  QStringList picked_;
};

}  // namespace velaro::app
