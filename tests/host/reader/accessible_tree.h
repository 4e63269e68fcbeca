#pragma once

#include <QJsonArray>
#include <QString>
#include <QWindow>

class QQuickItem;

namespace velaro::app {

// What a screen reader is told of the window, element by element in tree
// order, leaving out the hidden ones: {"role": QAccessible::Role, "object": the element's objectName,
// "name": its accessible name, "description": what it says after the name,
// "focused": whether it has the keyboard focus,
// "x", "y", "width", "height": where it is on the screen}. Turns accessibility on for the process, as a running screen
// reader does.
QJsonArray accessibleTree(QWindow& window);

// The item of the first element of that tree whose objectName starts with
// `object` and whose name holds the text, or null.
QQuickItem* accessibleItem(QWindow& window, const QString& object, const QString& text);

}  // namespace velaro::app
