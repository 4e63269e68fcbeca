#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "links/link_meta_cache.h"

namespace velaro::app::chat {

// What a link bubble shows of its page, following the preview cache: the
// page's name and icon once fetched, empty before. Setting the address asks
// the cache to load it (once per process). Main thread only; the cache
// outlives it.
class LinkPreview : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QByteArray icon READ icon NOTIFY changed)

 public:
  explicit LinkPreview(LinkMetaCache& cache, QObject* parent = nullptr);

  QString address() const { return address_; }
  void setAddress(const QString& address);
  QString name() const;
  QByteArray icon() const;

 signals:
  void changed();

 private:
  LinkMetaCache& cache_;
  QString address_;
};

}  // namespace velaro::app::chat
