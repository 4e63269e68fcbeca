#pragma once

#include <QQuickItem>
#include <QString>

namespace velaro::testing {

// The first item below root (root included) with the object name, searching
// the visual tree: delegates are not QObject children of their views.
inline QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
  if (root->objectName() == objectName) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findItem(child, objectName)) return found;
  }
  return nullptr;
}

}  // namespace velaro::testing
