#pragma once

#include <QByteArray>
#include <functional>

#include "models/accounts.h"

// A fetched moment put straight into an account's list, as the column reads
// it, with one thumbnail per picture.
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

}  // namespace velaro::app::testing
