#pragma once

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "links/link_meta_cache.h"

namespace velaro::app::chat {

// What a list of addresses shows of each site, following the preview
// cache: the page's name once one is cached, else the site name, and the
// cached icon's bytes (empty while none, so the letter circle stands in).
// Until it follows a cache every row is named by its host. Main thread
// only; the cache outlives it.
class SitePreviews : public QObject {
  Q_OBJECT

 public:
  SitePreviews(QStringList addresses, QObject* parent);

  // Asks the cache once for every address and follows what arrives.
  void follow(LinkMetaCache& cache);

  QString name(const QString& address) const;
  QByteArray icon(const QString& address) const;
  // {"name", "icon"} by address, for QML rows to bind to.
  QVariantMap sites() const;

 signals:
  void changed();

 private:
  LinkMetaCache* cache_ = nullptr;
  QStringList addresses_;
};

}  // namespace velaro::app::chat
