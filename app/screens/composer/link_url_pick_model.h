#pragma once

#include <QStringList>
#include <QVariantList>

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

 public:
  LinkUrlPickModel(QStringList addresses, QObject* parent);

  QString kind() const override { return QStringLiteral("link-urls"); }
  QString title() const;
  // {"url", "bare"} per address.
  QVariantList rows() const;
  Q_INVOKABLE void pick(int row);

  // Without a leading "http://" or "https://" (any case) and one final "/".
  static QString bareUrl(const QString& address);

 private:
  QStringList addresses_;
};

}  // namespace velaro::app
