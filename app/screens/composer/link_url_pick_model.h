#pragma once

#include <QStringList>
#include <QVariantList>

#include "chat/site_previews.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The phone's "用过的网址": the addresses sent before, each once, shown
// without their scheme and final slash; a tap closes with that address.
class LinkUrlPickModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the link sheet")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QVariantList rows READ rows CONSTANT)
  Q_PROPERTY(QVariantMap sites READ sites NOTIFY sitesChanged)

 public:
  LinkUrlPickModel(QStringList addresses, QObject* parent);
  // The rows' icons from the preview cache; none: their letter circles.
  void previewSites(LinkMetaCache* cache) {
    if (cache) sites_->follow(*cache);
  }

  QString kind() const override { return QStringLiteral("link-urls"); }
  QString title() const;
  // {"url", "bare"} per address.
  QVariantList rows() const;
  // chat::SitePreviews::sites of the addresses.
  QVariantMap sites() const { return sites_->sites(); }
  Q_INVOKABLE void pick(int row);

  // Without a leading "http://" or "https://" (any case) and one final "/".
  static QString bareUrl(const QString& address);

 signals:
  void sitesChanged();

 private:
  QStringList addresses_;
  chat::SitePreviews* sites_;
};

}  // namespace velaro::app
