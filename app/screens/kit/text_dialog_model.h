#pragma once

#include "screens/kit/dialog_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The desktop text dialog. Over length: more code points than maxRunes in
// the untrimmed text. Ready: not over length, the trimmed text non-empty
// unless empty is allowed, and with mustChange different from the initial
// text (compared untrimmed). Submitting closes with the trimmed text when
// ready and does nothing otherwise; "取消" closes with none.
class TextDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the UI host")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString hint READ hint CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(bool multiline READ multiline CONSTANT)
  Q_PROPERTY(QString initial READ initial CONSTANT)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(bool over READ over NOTIFY textChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY textChanged)
  Q_PROPERTY(QString counterText READ counterText NOTIFY textChanged)
  Q_PROPERTY(QString errorText READ errorText NOTIFY textChanged)

 public:
  TextDialogModel(TextDialogRequest request, QObject* parent);

  QString kind() const override { return QStringLiteral("text"); }
  QString title() const { return request_.title; }
  QString actionLabel() const { return request_.action; }
  QString cancelLabel() const;
  QString hint() const { return request_.hint; }
  QString description() const { return request_.description; }
  bool multiline() const { return request_.multiline; }
  QString initial() const { return request_.initial; }

  QString text() const { return text_; }
  void setText(const QString& text);
  bool over() const;
  bool ready() const;
  // "n/max" in code points when there is a limit, else empty.
  QString counterText() const;
  // The too-long text while over length, else empty.
  QString errorText() const;

  Q_INVOKABLE void submit();
  Q_INVOKABLE void cancel() { dismiss(); }
  // Enter in a multi-line field: left to the field (false) with Shift held
  // or while an input-method composition is open, else submits and is taken
  // (true) whether or not the text is ready.
  Q_INVOKABLE bool handleEnter(bool shift, bool composing);

 signals:
  void textChanged();

 private:
  qsizetype runes() const;

  TextDialogRequest request_;
  QString text_;
};

}  // namespace velaro::app
