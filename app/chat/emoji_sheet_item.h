#pragma once

#include <QtQml/qqmlregistration.h>

#include <QImage>
#include <QQuickPaintedItem>
#include <QStringList>

namespace velaro::app {

// The emoji of a grid page painted by one item over the grid (QML
// "EmojiSheet"), from one picture of the page (see emoji_sheet.h) made off
// the GUI thread: as an Image or a Text per cell, the colour glyphs and
// their textures made the emoji panel cost from tens of megabytes to
// gigabytes. The grid's cells stay below for pressing, the highlight and
// screen readers; this item takes no input. It paints the rows that lie in
// its own height from contentY on, each emoji centred in its cell.
class EmojiSheetItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(EmojiSheet)
  Q_PROPERTY(QStringList glyphs READ glyphs WRITE setGlyphs NOTIFY glyphsChanged)
  Q_PROPERTY(int emojiSize READ emojiSize WRITE setEmojiSize NOTIFY glyphsChanged)
  Q_PROPERTY(int columns MEMBER columns_ WRITE setColumns NOTIFY layoutChanged)
  Q_PROPERTY(qreal cellWidth MEMBER cellWidth_ WRITE setCellWidth NOTIFY layoutChanged)
  Q_PROPERTY(qreal cellHeight MEMBER cellHeight_ WRITE setCellHeight NOTIFY layoutChanged)
  Q_PROPERTY(qreal contentY MEMBER contentY_ WRITE setContentY NOTIFY layoutChanged)
  // The page's picture is there and painted.
  Q_PROPERTY(bool drawn READ drawn NOTIFY drawnChanged)

 public:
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

  void paint(QPainter* painter) override;

 signals:
  void glyphsChanged();
  void layoutChanged();
  void drawnChanged();

 protected:
  void componentComplete() override;

 private:
  void makeSheet();
  // Sets one of the grid's measures and repaints.
  template <typename T>
  void setLayout(T& field, T value);

  QStringList glyphs_;
  int emojiSize_ = 36;
  int columns_ = 1;
  qreal cellWidth_ = 0;
  qreal cellHeight_ = 0;
  qreal contentY_ = 0;
  // The picture's cells are this many pixels wide, for the screen's pixel ratio.
  int sheetSide_ = 0;
  QImage sheet_;
  // Counts the pictures asked for: only the newest is taken.
  quint64 asked_ = 0;
};

}  // namespace velaro::app
