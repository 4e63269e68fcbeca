#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QUrl>

namespace velaro::app {

// Emoji drawn once into small pictures (QML singleton "EmojiImages"), for
// grids of many: as one Text per cell, the OpenGL renderer's colour glyphs
// made the emoji panel cost gigabytes. QPainter draws each emoji at the size
// shown, and the pictures share the scene graph's texture atlas.
class EmojiImages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  // The image source of the emoji, drawn in the colour font to fill a square
  // of the Image's sourceSize (its height when it has only one).
  Q_INVOKABLE QUrl source(const QString& emoji);
};

}  // namespace velaro::app
