#pragma once

#include <QPointF>
#include <QVariantList>

#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The desktop pop-up menu, opened at a point of the window: choosing an
// entry closes it with that entry's index.
class MenuModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the UI host")
  Q_PROPERTY(qreal x READ x CONSTANT)
  Q_PROPERTY(qreal y READ y CONSTANT)
  // Each entry a map of "label", "icon", "destructive", "disabled" and its
  // "reason".
  Q_PROPERTY(QVariantList entries READ entries CONSTANT)

 public:
  MenuModel(QPointF at, QList<MenuEntry> entries, QObject* parent);

  QString kind() const override { return QStringLiteral("menu"); }
  qreal x() const { return at_.x(); }
  qreal y() const { return at_.y(); }
  QVariantList entries() const;

  // An index outside the entries counts as no choice; a disabled entry
  // cannot be chosen.
  Q_INVOKABLE void choose(int index);

 signals:
  void chosen(int index);

 private:
  QPointF at_;
  QList<MenuEntry> entries_;
};

}  // namespace velaro::app
