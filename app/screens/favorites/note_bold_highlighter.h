#pragma once

#include <QtQml/qqmlregistration.h>

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QSyntaxHighlighter>
#include <QVariantList>

namespace velaro::app {

// Draws a note field's bold runs and a done to-do's strike-through over the
// plain text of its TextEdit, so that the text never becomes rich text.
class NoteBoldHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
  // [start, end] pairs in field positions, end exclusive.
  Q_PROPERTY(QVariantList spans READ spans WRITE setSpans NOTIFY spansChanged)
  Q_PROPERTY(bool done READ done WRITE setDone NOTIFY doneChanged)
  Q_PROPERTY(QColor doneColor READ doneColor WRITE setDoneColor NOTIFY doneChanged)

 public:
  explicit NoteBoldHighlighter(QObject* parent = nullptr);

  QQuickTextDocument* document() const { return quickDocument_; }
  void setDocument(QQuickTextDocument* document);
  QVariantList spans() const { return spans_; }
  void setSpans(const QVariantList& spans);
  bool done() const { return done_; }
  void setDone(bool done);
  QColor doneColor() const { return doneColor_; }
  void setDoneColor(const QColor& color);

 signals:
  void documentChanged();
  void spansChanged();
  void doneChanged();

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QPointer<QQuickTextDocument> quickDocument_;
  QVariantList spans_;
  bool done_ = false;
  QColor doneColor_;
};

}  // namespace velaro::app
