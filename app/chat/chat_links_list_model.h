#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

#include "links/link_meta_cache.h"
#include "models/message.h"

namespace velaro::app::chat {

// The addresses sent in a conversation, newest first, with the page name
// and icon the preview cache holds, for the links menu. Rebuilt each time
// the menu opens; a preview that arrives later updates its row. Main thread
// only; the cache outlives it.
class ChatLinksListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)

 public:
  enum Role {
    AddressRole = Qt::UserRole + 1,  // the address as sent
    NameRole,                        // the page's name, else the site name
    IconRole,                        // the icon's bytes; empty while none is known
    ForwardValueRole,                // the menu answer that forwards it
    DeleteValueRole,                 // the menu answer that asks to delete it
  };

  explicit ChatLinksListModel(LinkMetaCache& cache, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The conversation's messages, oldest first; asks the cache for every
  // address.
  void reload(const QList<models::Message>& messages);
  int count() const { return static_cast<int>(addresses_.size()); }
  static QString emptyText();

 signals:
  void textsChanged();
  void countChanged();

 private:
  void previewArrived(const QString& address);

  LinkMetaCache& cache_;
  QList<QString> addresses_;
};

}  // namespace velaro::app::chat
