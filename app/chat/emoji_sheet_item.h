#pragma once

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickItem>
#include <QStringList>

namespace velaro::app {

// The emoji of a grid page drawn by one item over the grid (QML
// "EmojiSheet"), from one picture of the page (see emoji_sheet.h) made off
// the GUI thread: as an Image or a Text per cell, the colour glyphs and
// their textures made the emoji panel cost from tens of megabytes to
// gigabytes. The grid's cells stay below for pressing, the highlight and
// screen readers; this item takes no input. It shows the cells that lie in
// its own height from contentY on, each emoji centred in its cell and cut
// at the item's edges. The picture is one texture and each cell in view an
// image node of it: the renderer draws them as it draws an Image (no shader
// of their own to compile on the first opening, no repainting on a scroll).
class EmojiSheetItem : public QQuickItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(EmojiSheet)
  Q_PROPERTY(QStringList glyphs READ glyphs WRITE setGlyphs NOTIFY glyphsChanged)
  Q_PROPERTY(int emojiSize READ emojiSize WRITE setEmojiSize NOTIFY glyphsChanged)
  Q_PROPERTY(int columns MEMBER columns_ WRITE setColumns NOTIFY layoutChanged)
  Q_PROPERTY(qreal cellWidth MEMBER cellWidth_ WRITE setCellWidth NOTIFY layoutChanged)
  Q_PROPERTY(qreal cellHeight MEMBER cellHeight_ WRITE setCellHeight NOTIFY layoutChanged)
  Q_PROPERTY(qreal contentY MEMBER contentY_ WRITE setContentY NOTIFY layoutChanged)
  // The page's picture is there and shown.
  Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)

 public:
  // The emoji's size in the composer's panel, unless set.
  static constexpr int kPanelEmojiSize = 36;

  explicit EmojiSheetItem(QQuickItem* parent = nullptr);

  QStringList glyphs() const { return glyphs_; }
  void setGlyphs(const QStringList& glyphs);
  int emojiSize() const { return emojiSize_; }
  void setEmojiSize(int size);
  void setColumns(int columns);
  void setCellWidth(qreal width);
  void setCellHeight(qreal height);
  void setContentY(qreal y);
  bool drawn() const { return !sheet_.isNull(); }

 signals:
  void glyphsChanged();
  void layoutChanged();
  void drawnChanged();

 protected:
  void componentComplete() override;
  QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

 private:
  void makeSheet();
  void takeSheet(const QImage& sheet, int side, quint64 asked);
  // Sets one of the grid's measures and redraws.
  template <typename T>
  void setLayout(T& field, T value);

  QStringList glyphs_;
  int emojiSize_ = kPanelEmojiSize;
  int columns_ = 1;
  qreal cellWidth_ = 0;
  qreal cellHeight_ = 0;
  qreal contentY_ = 0;
  // The picture's cells are this many pixels wide, for the screen's pixel ratio.
  int sheetSide_ = 0;
  QImage sheet_;
  // Counts the pictures asked for: only the newest is taken.
  quint64 asked_ = 0;
  // The one sheet_ came from, for the texture to follow it.
  quint64 shown_ = 0;
};

}  // namespace velaro::app
