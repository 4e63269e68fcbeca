/*
 * Shows a page of emoji by cutting cells out of one picture. New glyphs or a new emoji size lead
 * to makeSheet, which takes a prepared picture or has a pool thread make one; takeSheet then
 * stores it and asks for a repaint. updatePaintNode turns each stored picture into a texture once
 * and places an image node for each cell in view. Layout changes, scrolling included, bypass
 * makeSheet and only move nodes. asked_ numbers the requests and shown_ names the one the stored
 * picture answers, so outdated results and textures can be told apart.
 */
#include "chat/emoji_sheet_item.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QPromise>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <QThreadPool>
#include <cmath>
#include <memory>

#include "chat/emoji_sheet.h"

namespace velaro::app {
namespace {

// Deletes the node's children from `from` on.
void dropEmojiSheetCells(QSGNode& node, QSGNode* from) {
  // The next sibling is read before the cell is unlinked and deleted, as the link is lost
  // afterwards. A null `from` drops nothing.
  while (from) {
    QSGNode* cell = from;
    from = from->nextSibling();
    node.removeChildNode(cell);
    delete cell;
  }
}

// The page's picture as a texture, and an image node of it per cell in view
// as children, which go before the texture they show.
class EmojiSheetNode : public QSGNode {
 public:
  // The destructor's body runs before the members are destroyed, so the cells are gone by the time
  // the texture is.
  ~EmojiSheetNode() override { dropEmojiSheetCells(*this, firstChild()); }

  std::unique_ptr<QSGTexture> texture;
  // The shown_ number the texture was made from. Requests are numbered from 1, so 0 matches no
  // picture taken.
  quint64 sheet = 0;
};

}  // namespace

EmojiSheetItem::EmojiSheetItem(QQuickItem* parent) : QQuickItem(parent) { setFlag(ItemHasContents); }

// An equal value returns early, so a binding evaluated again costs no repaint.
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

// The size is announced by glyphsChanged, which its property names as its signal.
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

// Setters called while QML was still building the item got no picture, as makeSheet returned
// early; this asks for one with the values they left.
void EmojiSheetItem::componentComplete() {
  QQuickItem::componentComplete();
  makeSheet();
}

void EmojiSheetItem::makeSheet() {
  if (!isComponentComplete()) return;
  // Counted even when a prepared picture is at hand, so that one still being drawn for earlier
  // glyphs is refused on arrival.
  const quint64 asked = ++asked_;
  const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : qGuiApp->devicePixelRatio();
  const int side = emojiSheetSide(emojiSize_, ratio);
  if (const QImage prepared = preparedEmojiSheet(glyphs_, side); !prepared.isNull()) {
    takeSheet(prepared, side, asked);
    return;
  }
  // Shared because QPromise can only be moved, while a closure kept in a std::function has to be
  // copyable.
  auto promise = std::make_shared<QPromise<QImage>>();
  QFuture<QImage> future = promise->future();
  promise->start();
  // The closure holds copies and not `this`, so the item may be destroyed while the picture is
  // being made.
  QThreadPool::globalInstance()->start([promise, glyphs = glyphs_, side, folder = emojiSheetCacheFolder()] {
    promise->addResult(emojiSheet(glyphs, side, folder));
    promise->finish();
  });
  // A watcher of the item's own rather than then(this, ...): Qt 6.4 asserts
  // when a continuation's context went before the future finished.
  auto* watcher = new QFutureWatcher<QImage>(this);
  // Runs on the item's own thread, so takeSheet needs no lock. The watcher is the item's child and
  // goes with it, after which no result is delivered.
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, asked, side] {
    takeSheet(watcher->result(), side, asked);
    watcher->deleteLater();
  });
  // Set after connecting, so that a future finishing at once is still noticed.
  watcher->setFuture(future);
}

// With requests 3 and 4 under way asked_ is 4, and the picture of 3 is dropped whether it comes
// first or last.
void EmojiSheetItem::takeSheet(const QImage& sheet, int side, quint64 asked) {
  if (asked != asked_) return;
  // Read before sheet_ changes, since drawn() looks at it. Replacing one picture by another sends
  // no drawnChanged.
  const bool wasDrawn = drawn();
  sheet_ = sheet;
  sheetSide_ = side;
  shown_ = asked;
  update();
  if (!wasDrawn) emit drawnChanged();
}

// Qt calls this on the render thread with the GUI thread held, so the members can be read
// directly. Last frame's image nodes are used again in order: cellNode walks along them, new ones
// are appended when they run out, and leftovers are dropped at the end.
QSGNode* EmojiSheetItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
  // columns_ and cellHeight_ are divisors below. When null is returned, deleting the old node is
  // up to this function.
  if (sheet_.isNull() || columns_ < 1 || cellWidth_ <= 0 || cellHeight_ <= 0 || width() <= 0 || height() <= 0) {
    delete old;
    return nullptr;
  }
  auto* node = static_cast<EmojiSheetNode*>(old);
  if (!node) node = new EmojiSheetNode;
  if (node->sheet != shown_ || !node->texture) {
    dropEmojiSheetCells(*node, node->firstChild());  // they show the old texture
    node->texture.reset(window()->createTextureFromImage(sheet_));
    node->texture->setFiltering(QSGTexture::Linear);
    node->sheet = shown_;
  }
  const QRectF bounds = boundingRect();
  // Picture pixels per unit of the item: a side of 72 for emoji of 36 gives 2.
  const qreal scale = static_cast<qreal>(sheetSide_) / emojiSize_;
  QSGNode* cellNode = node->firstChild();
  // With cells 40 high, contentY_ 100 and a height of 200, rows floor(2.5) = 2 to ceil(7.5) - 1 =
  // 7 are visited. A negative contentY_, as in an overscroll, starts at row 0.
  const auto firstRow = static_cast<qsizetype>(std::max(0.0, std::floor(contentY_ / cellHeight_)));
  const auto endRow = static_cast<qsizetype>(std::ceil((contentY_ + height()) / cellHeight_));
  for (qsizetype index = firstRow * columns_; index < std::min(endRow * columns_, glyphs_.size()); ++index) {
    const auto row = static_cast<qreal>(index / columns_);
    const QRectF cell(static_cast<qreal>(index % columns_) * cellWidth_, row * cellHeight_ - contentY_, cellWidth_,
                      cellHeight_);
    // On whole pixels, as anchors centre an item.
    const QRectF target(std::round(cell.center().x() - emojiSize_ / 2.0),
                        std::round(cell.center().y() - emojiSize_ / 2.0), emojiSize_, emojiSize_);
    const QRectF shown = target & bounds;
    // A cell may reach into view with only its margin; it then uses up no image node.
    if (shown.isEmpty()) continue;
    const QRectF source = emojiSheetCell(index, sheetSide_);
    auto* image = static_cast<QSGImageNode*>(cellNode);
    if (!image) {
      // The image node does not own the texture; EmojiSheetNode does. Reused nodes need no new
      // one, as a change of texture drops them all.
      image = window()->createImageNode();
      image->setTexture(node->texture.get());
      image->setFiltering(QSGTexture::Linear);
      node->appendChildNode(image);
    }
    image->setRect(shown);
    // The source is cut by the same share as the target, so the emoji is clipped and not squeezed:
    // 10 units lost at the top move the source down 20 px at scale 2.
    image->setSourceRect(QRectF(source.x() + (shown.x() - target.x()) * scale,
                                source.y() + (shown.y() - target.y()) * scale, shown.width() * scale,
                                shown.height() * scale));
    cellNode = image->nextSibling();
  }
  dropEmojiSheetCells(*node, cellNode);
  return node;
}

}  // namespace velaro::app

#include "moc_emoji_sheet_item.cpp"
