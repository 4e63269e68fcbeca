/*
 * Walks a window's accessibility interfaces depth first, a parent before its children, and gives
 * back either a JSON object for each shown element or the first item that matches. Both results
 * come from the same walk, which turns accessibility on, leaves out hidden subtrees and ends as
 * soon as a visit returns true. So the item lookup meets the same elements in the same order as
 * the JSON lists them.
 */
#include "reader/accessible_tree.h"

#include <QAccessible>
#include <QJsonObject>
#include <QQuickItem>
#include <functional>

namespace velaro::app {
namespace {

// Visits the shown elements in tree order until the visit returns true.
bool visitShown(QAccessibleInterface* node, const std::function<bool(QAccessibleInterface&)>& visit) {
  // A screen reader skips what is not shown, and so does what is inside it.
  if (!node || !node->isValid() || node->state().invisible) return false;
  if (visit(*node)) return true;
  for (int i = 0; i < node->childCount(); ++i) {
    if (visitShown(node->child(i), visit)) return true;
  }
  return false;
}

// Accessibility is switched on before the root interface is asked for. A null root counts as
// nothing shown, so the result is false.
bool visitWindow(QWindow& window, const std::function<bool(QAccessibleInterface&)>& visit) {
  QAccessible::setActive(true);
  return visitShown(QAccessible::queryAccessibleInterface(&window), visit);
}

}  // namespace

QJsonArray accessibleTree(QWindow& window) {
  QJsonArray nodes;
  visitWindow(window, [&nodes](QAccessibleInterface& node) {
    const QRect rect = node.rect();
    nodes.append(
        QJsonObject{{QStringLiteral("role"), static_cast<int>(node.role())},
                    {QStringLiteral("object"), node.object() ? node.object()->objectName() : QString()},
                    {QStringLiteral("name"), node.text(QAccessible::Name)},
                    {QStringLiteral("description"), node.text(QAccessible::Description)},
                    {QStringLiteral("focused"), static_cast<bool>(node.state().focused)},
                    {QStringLiteral("x"), rect.x()},
                    {QStringLiteral("y"), rect.y()},
                    {QStringLiteral("width"), rect.width()},
                    {QStringLiteral("height"), rect.height()}});
    return false;
  });
  return nodes;
}

QQuickItem* accessibleItem(QWindow& window, const QString& object, const QString& text) {
  QQuickItem* found = nullptr;
  visitWindow(window, [&](QAccessibleInterface& node) {
    const QString name = node.object() ? node.object()->objectName() : QString();
    if (!name.startsWith(object) || !node.text(QAccessible::Name).contains(text)) return false;
    // An element whose object is no QQuickItem, such as the window itself, leaves this null, and
    // the walk goes on to the next match.
    found = qobject_cast<QQuickItem*>(node.object());
    return found != nullptr;
  });
  return found;
}

}  // namespace velaro::app
