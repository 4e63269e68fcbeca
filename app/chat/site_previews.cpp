#include "chat/site_previews.h"

#include "links/link_rules.h"

namespace velaro::app::chat {

SitePreviews::SitePreviews(QStringList addresses, QObject* parent)
    : QObject(parent), addresses_(std::move(addresses)) {
  addresses_.removeDuplicates();
}

void SitePreviews::follow(LinkMetaCache& cache) {
  if (cache_) disconnect(cache_, nullptr, this, nullptr);
  cache_ = &cache;
  connect(cache_, &LinkMetaCache::entryArrived, this, [this](const QString& address) {
    if (addresses_.contains(address)) emit changed();
  });
  cache_->load(addresses_);
  emit changed();
}

QString SitePreviews::name(const QString& address) const {
  const std::optional<LinkMeta> meta = cache_ ? (*cache_)[address] : std::nullopt;
  return meta && !meta->name.isEmpty() ? meta->name : siteName(address);
}

QByteArray SitePreviews::icon(const QString& address) const {
  const std::optional<LinkMeta> meta = cache_ ? (*cache_)[address] : std::nullopt;
  return meta && meta->icon ? *meta->icon : QByteArray();
}

QVariantMap SitePreviews::sites() const {
  QVariantMap map;
  for (const QString& address : addresses_) {
    map.insert(address, QVariantMap{{QStringLiteral("name"), name(address)}, {QStringLiteral("icon"), icon(address)}});
  }
  return map;
}

}  // namespace velaro::app::chat

#include "moc_site_previews.cpp"
