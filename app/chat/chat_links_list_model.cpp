/*
 * Lists a conversation's addresses for the links menu. The model stores just the addresses; names
 * and icons are read from the shared cache whenever a view asks. Therefore reload swaps the list
 * and then starts the cache loading, and each arriving entry only has to announce its row as
 * changed.
 */
#include "chat/chat_links_list_model.h"

#include "chat/chat_links.h"
#include "links/link_rules.h"
#include "l10n/language_follower.h"
#include "l10n/localisation.h"

namespace velaro::app::chat {

ChatLinksListModel::ChatLinksListModel(LinkMetaCache& cache, QObject* parent)
    : QAbstractListModel(parent), cache_(cache) {
  followLanguage(this, &ChatLinksListModel::textsChanged);
  connect(&cache_, &LinkMetaCache::entryArrived, this, &ChatLinksListModel::previewArrived);
}

// A flat list: a valid parent is a row, and rows have no children.
int ChatLinksListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count(); }

QVariant ChatLinksListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= addresses_.size()) return {};
  const QString& address = addresses_[index.row()];
  switch (role) {
    case AddressRole:
      return address;
    case NameRole: {
      const std::optional<LinkMeta> meta = cache_[address];
      // A preview can arrive without a name, so an empty one falls back to the site name just like
      // a missing one.
      return meta && !meta->name.isEmpty() ? meta->name : siteName(address);
    }
    case IconRole: {
      const std::optional<LinkMeta> meta = cache_[address];
      return meta && meta->icon ? *meta->icon : QByteArray();
    }
    case ForwardValueRole:
      return linkForwardValue(address);
    case DeleteValueRole:
      return linkDeleteValue(address);
    default:
      return {};
  }
}

QHash<int, QByteArray> ChatLinksListModel::roleNames() const {
  return {{AddressRole, "address"},
          {NameRole, "name"},
          {IconRole, "icon"},
          {ForwardValueRole, "forwardValue"},
          {DeleteValueRole, "deleteValue"}};
}

void ChatLinksListModel::reload(const QList<models::Message>& messages) {
  const int before = count();
  beginResetModel();
  addresses_ = linksIn(messages);
  endResetModel();
  // Comes after the reset, so an entry announced during the load already finds its row in the new
  // list.
  cache_.load(addresses_);
  // The reset alone does not notify the count property's bindings.
  if (before != count()) emit countChanged();
}

QString ChatLinksListModel::emptyText() { return t(QStringLiteral("这个会话里还没有网址")); }

// The cache may report an address this list does not hold; indexOf then gives -1 and nothing is
// emitted.
void ChatLinksListModel::previewArrived(const QString& address) {
  const qsizetype row = addresses_.indexOf(address);
  if (row >= 0) emit dataChanged(index(static_cast<int>(row)), index(static_cast<int>(row)), {NameRole, IconRole});
}

}  // namespace velaro::app::chat

#include "moc_chat_links_list_model.cpp"
