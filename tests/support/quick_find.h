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

// The first shown item below root whose object name begins with the prefix.
inline QQuickItem* findShownStartingWith(QQuickItem* root, const QString& prefix) {
  if (root->isVisible() && root->objectName().startsWith(prefix)) return root;
  for (QQuickItem* child : root->childItems()) {
    if (QQuickItem* found = findShownStartingWith(child, prefix)) return found;
  }
  return nullptr;
}

}  // namespace velaro::testing
