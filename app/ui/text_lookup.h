#pragma once

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// t for QML, behind the L10n singleton (ui/L10n.qml), which reads the
// revision in every lookup so that a language switch re-evaluates the
// bindings of every page shown.
class TextLookup : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(int revision READ revision NOTIFY languageChanged)
  Q_PROPERTY(bool rightToLeft READ rightToLeft NOTIFY languageChanged)

 public:
  explicit TextLookup(QObject* parent = nullptr);

  int revision() const;
  bool rightToLeft() const;
  Q_INVOKABLE static QString t(const QString& key, const QVariantMap& args = {});

 signals:
  void languageChanged();
};

}  // namespace velaro::app
