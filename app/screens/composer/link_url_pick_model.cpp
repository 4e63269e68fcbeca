/*
 * Offers a fixed list of addresses: each row pairs the full address with its shortened text, and a
 * pick finishes the dialog with the full one. A row number from the view is a direct index into
 * that list, and rows() keeps its order.
 */
#include "screens/composer/link_url_pick_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"

namespace velaro::app {

// sites_ is built from the member, since the parameter is already moved from; this needs
// addresses_ declared before sites_.
LinkUrlPickModel::LinkUrlPickModel(QStringList addresses, QObject* parent)
    : DialogModel(parent), addresses_(std::move(addresses)), sites_(new chat::SitePreviews(addresses_, this)) {
  connect(sites_, &chat::SitePreviews::changed, this, &LinkUrlPickModel::sitesChanged);
}

QString LinkUrlPickModel::title() const { return t(QStringLiteral("用过的网址")); }

QVariantList LinkUrlPickModel::rows() const {
  QVariantList list;
  for (const QString& address : addresses_) {
    list.append(QVariantMap{{QStringLiteral("url"), address}, {QStringLiteral("bare"), bareUrl(address)}});
  }
  return list;
}

void LinkUrlPickModel::pick(int row) {
  // A row outside the list is ignored and the dialog stays open.
  if (row >= 0 && row < addresses_.size()) finish(addresses_[row]);
}

QString LinkUrlPickModel::bareUrl(const QString& address) {
  QString bare = address;
  for (const QLatin1String scheme : {QLatin1String("https://"), QLatin1String("http://")}) {
    if (bare.startsWith(scheme, Qt::CaseInsensitive)) {
      bare.remove(0, scheme.size());
      break;
    }
  }
  if (bare.endsWith(QLatin1Char('/'))) bare.chop(1);
  return bare;
}

}  // namespace velaro::app

#include "moc_link_url_pick_model.cpp"
