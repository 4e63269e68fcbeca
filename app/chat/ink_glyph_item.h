#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QQuickPaintedItem>

namespace velaro::app {

// A glyph drawn as a silhouette in one colour: an emoji that only the colour
// font has keeps its shape but takes the theme's ink, as the letters beside
// it do. Its size is the glyph's at the pixel size.
class InkGlyphItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(InkGlyph)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(int pixelSize READ pixelSize WRITE setPixelSize NOTIFY textChanged)

 public:
  explicit InkGlyphItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  int pixelSize() const { return pixelSize_; }
  void setPixelSize(int size);
  void paint(QPainter* painter) override;

 signals:
  void textChanged();
  void colorChanged();

 private:
  QFont font() const;
  void resize();

  QString text_;
  QColor color_ = Qt::black;
  int pixelSize_ = 20;
};

}  // namespace velaro::app
