#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// The QML side of t: L10n.t("创建身份"), L10n.t("还有 {p0} 格没填", {p0: 3}).
class TextLookup : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(L10n)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE static QString t(const QString& key, const QVariantMap& args = {});
};

}  // namespace velaro::app
