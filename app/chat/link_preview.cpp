/*
 * Reads the name and icon from the shared cache on each call and keeps no copies, so a new address
 * or an arriving entry needs only the one changed signal for bindings to read again.
 */
#include "chat/link_preview.h"

namespace velaro::app::chat {

LinkPreview::LinkPreview(LinkMetaCache& cache, QObject* parent) : QObject(parent), cache_(cache) {
  connect(&cache_, &LinkMetaCache::entryArrived, this, [this](const QString& address) {
    if (address == address_) emit changed();
  });
}

void LinkPreview::setAddress(const QString& address) {
  if (address == address_) return;
  address_ = address;
  // The new address is already stored here, so an entry arriving during the load would match it.
  if (!address_.isEmpty()) cache_.load({address_});
  emit changed();
}

QString LinkPreview::name() const {
  const std::optional<LinkMeta> meta = cache_[address_];
  return meta ? meta->name : QString();
}

QByteArray LinkPreview::icon() const {
  const std::optional<LinkMeta> meta = cache_[address_];
  return meta && meta->icon ? *meta->icon : QByteArray();
}

}  // namespace velaro::app::chat

#include "moc_link_preview.cpp"
