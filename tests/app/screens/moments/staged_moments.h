#pragma once

#include <QByteArray>
#include <QQuickItem>
#include <functional>

#include "models/accounts.h"

// A fetched moment put straight into an account's list, as the column reads
// it, with one thumbnail per picture; and whether the screens' thumbnails
// still decode.
namespace velaro::app::testing {

inline models::Moment& stageMoment(models::SubAccount& account, const QString& id, const QString& author,
                                   const QString& text, models::Time at, int pictures,
                                   const std::function<QByteArray(int)>& thumb) {
  models::Moment moment;
  moment.id = id;
  moment.author = author;
  moment.outgoing = author == account.sid();
  moment.at = at;
  moment.fetched = true;
  moment.text = text;
  for (int i = 0; i < pictures; ++i) {
    MediaInfo media;
    media.kind = QStringLiteral("image");
    media.url = id + QString::number(i);
    media.thumb = thumb(i);
    moment.media.append(media);
  }
  account.moments.append(moment);
  return account.moments.last();
}

// Some moment thumbnail below the item still decodes on the loader's thread.
inline bool anyMomentThumbLoading(QQuickItem* item) {
  if (item->objectName() == u"moment-thumb-picture" && item->property("status").toInt() == 2) return true;
  for (QQuickItem* child : item->childItems()) {
    if (anyMomentThumbLoading(child)) return true;
  }
  return false;
}

}  // namespace velaro::app::testing
