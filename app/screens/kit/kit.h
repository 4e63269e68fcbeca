#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velaro::app {

// The rules of the kit's elements (QML singleton "Kit").
class Kit : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum RowLook { Plain, Hovered, Selected };
  Q_ENUM(RowLook)

  using QObject::QObject;

  // The unread badge: the count below 100, else "99+".
  Q_INVOKABLE static QString badgeText(int count);
  // A list row's background: selected wins over the pointer.
  Q_INVOKABLE static RowLook rowLook(bool selected, bool hovered);
  // A list row has a second line for a subtitle, unread messages or an
  // element of its own there.
  Q_INVOKABLE static bool rowHasSecondLine(bool hasSubtitle, int unread, bool hasSecondLineElement);
};

}  // namespace velaro::app
