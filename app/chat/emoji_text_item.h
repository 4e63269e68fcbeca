#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velaro::app::chat {

// A message text as plain text, with every emoji drawn 3 pixels larger than
// the letters (QML "EmojiText"). The text is never read as markup. It wraps
// at its width; its implicit size is the unwrapped text's.
class EmojiTextItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(EmojiText)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
  Q_PROPERTY(double pixelSize READ pixelSize WRITE setPixelSize NOTIFY pixelSizeChanged)
  Q_PROPERTY(int runCount READ runCount NOTIFY textChanged)

 public:
  explicit EmojiTextItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  QColor color() const { return color_; }
  void setColor(const QColor& color);
  double pixelSize() const { return pixelSize_; }
  void setPixelSize(double size);
  // The runs drawn: 0 for a text without emoji, drawn as one plain run.
  int runCount() const { return runCount_; }

  void paint(QPainter* painter) override;

 signals:
  void textChanged();
  void colorChanged();
  void pixelSizeChanged();

 protected:
  void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

 private:
  void rebuild();
  // Lays the text out at the width (unbounded when not positive); its height.
  double layOut(double width);

  QString text_;
  QColor color_ = Qt::black;
  double pixelSize_ = 14;
  int runCount_ = 0;
  std::unique_ptr<QTextLayout> layout_;
};

}  // namespace velaro::app::chat
