#include "reader/accessible_tree.h"

#include <QAccessible>
#include <QJsonObject>

namespace velaro::app {
namespace {

void collectAccessibleNodes(QAccessibleInterface* node, QJsonArray& into) {
  // A screen reader skips what is not shown, and so does what is inside it.
  if (!node || !node->isValid() || node->state().invisible) return;
  const QRect rect = node->rect();
  into.append(
      QJsonObject{{QStringLiteral("role"), static_cast<int>(node->role())},
                  {QStringLiteral("object"), node->object() ? node->object()->objectName() : QString()},
                  {QStringLiteral("name"), node->text(QAccessible::Name)},
                  {QStringLiteral("description"), node->text(QAccessible::Description)},
                  {QStringLiteral("focused"), static_cast<bool>(node->state().focused)},
                  {QStringLiteral("x"), rect.x()},
                  {QStringLiteral("y"), rect.y()},
                  {QStringLiteral("width"), rect.width()},
                  {QStringLiteral("height"), rect.height()}});
  for (int i = 0; i < node->childCount(); ++i) collectAccessibleNodes(node->child(i), into);
}

}  // namespace

QJsonArray accessibleTree(QWindow& window) {
  QAccessible::setActive(true);
  QJsonArray nodes;
  collectAccessibleNodes(QAccessible::queryAccessibleInterface(&window), nodes);
  return nodes;
}

}  // namespace velaro::app
