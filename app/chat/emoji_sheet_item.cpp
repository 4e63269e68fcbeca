#include "chat/emoji_sheet_item.h"

#include <QFuture>
#include <QGuiApplication>
#include <QPainter>
#include <QPromise>
#include <QQuickWindow>
#include <QThreadPool>
#include <cmath>
#include <memory>

#include "chat/emoji_sheet.h"

namespace velaro::app {

EmojiSheetItem::EmojiSheetItem(QQuickItem* parent) : QQuickPaintedItem(parent) {}

template <typename T>
void EmojiSheetItem::setLayout(T& field, T value) {
  if (field == value) return;
  field = value;
  update();
  emit layoutChanged();
}

void EmojiSheetItem::setGlyphs(const QStringList& glyphs) {
  if (glyphs == glyphs_) return;
  glyphs_ = glyphs;
  makeSheet();
  emit glyphsChanged();
}

void EmojiSheetItem::setEmojiSize(int size) {
  if (size == emojiSize_) return;
  emojiSize_ = size;
  makeSheet();
  emit glyphsChanged();
}

void EmojiSheetItem::setColumns(int columns) { setLayout(columns_, columns); }

void EmojiSheetItem::setCellWidth(qreal width) { setLayout(cellWidth_, width); }

void EmojiSheetItem::setCellHeight(qreal height) { setLayout(cellHeight_, height); }

void EmojiSheetItem::setContentY(qreal y) { setLayout(contentY_, y); }

void EmojiSheetItem::componentComplete() {
  QQuickPaintedItem::componentComplete();
  makeSheet();
}

void EmojiSheetItem::makeSheet() {
  if (!isComponentComplete()) return;
  const quint64 asked = ++asked_;
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
  const int side = qCeil(emojiSize_ * ratio);
  auto promise = std::make_shared<QPromise<QImage>>();
  QFuture<QImage> future = promise->future();
  promise->start();
  QThreadPool::globalInstance()->start([promise, glyphs = glyphs_, side, folder = emojiSheetCacheFolder()] {
    promise->addResult(emojiSheet(glyphs, side, folder));
    promise->finish();
  });
  future.then(this, [this, asked, side](const QImage& sheet) {
    if (asked != asked_) return;
    const bool wasDrawn = drawn();
    sheet_ = sheet;
    sheetSide_ = side;
    update();
    if (!wasDrawn) emit drawnChanged();
  });
}

void EmojiSheetItem::paint(QPainter* painter) {
  if (sheet_.isNull() || columns_ < 1 || cellWidth_ <= 0 || cellHeight_ <= 0) return;
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  const auto firstRow = static_cast<qsizetype>(std::max(0.0, std::floor(contentY_ / cellHeight_)));
  const auto endRow = static_cast<qsizetype>(std::ceil((contentY_ + height()) / cellHeight_));
  for (qsizetype row = firstRow; row < endRow; ++row) {
    for (int column = 0; column < columns_; ++column) {
      const qsizetype index = row * columns_ + column;
      if (index >= glyphs_.size()) return;
      const QRectF cell(column * cellWidth_, static_cast<qreal>(row) * cellHeight_ - contentY_, cellWidth_,
                        cellHeight_);
      // On whole pixels, as anchors centre an item.
      const QRectF target(std::round(cell.center().x() - emojiSize_ / 2.0),
                          std::round(cell.center().y() - emojiSize_ / 2.0), emojiSize_, emojiSize_);
      painter->drawImage(target, sheet_, emojiSheetCell(index, sheetSide_));
    }
  }
}

}  // namespace velaro::app
