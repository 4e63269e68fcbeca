#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <optional>

#include "links/link_fetcher.h"
#include "links/link_meta.h"

namespace velaro::app {

// Fetches one preview: the page (512 KiB at most), its name, and the first
// of up to 5 icon candidates that gives a bitmap (256 KiB at most), else the
// first SVG one. Throws for an unparsable address and a failed page fetch.
QCoro::Task<LinkMeta> readLinkMeta(LinkFetcher& fetcher, QString address);

// The previews of web addresses for the whole process: one fetch per
// address, kept until the process ends (a failed one as an empty preview,
// not retried). Owned by AppState, main thread only; the fetcher outlives
// it, and fetches still running when it is destroyed end without storing
// anything.
class LinkMetaCache : public QObject {
  Q_OBJECT

 public:
  explicit LinkMetaCache(LinkFetcher& fetcher, QObject* parent = nullptr);

  // The preview of the address exactly as given; none while not fetched.
  std::optional<LinkMeta> operator[](const QString& address) const;
  // Starts a fetch for each address that has no preview and none running.
  void load(const QStringList& addresses);

 signals:
  void entryArrived(const QString& address);

 private:
  QCoro::Task<void> fetchOne(QString address);

  LinkFetcher& fetcher_;
  QHash<QString, LinkMeta> entries_;
  QSet<QString> inFlight_;
};

}  // namespace velaro::app
