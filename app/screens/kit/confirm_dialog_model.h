/*
 * Puts a yes-or-no question to QML from the request it was built with. Both buttons go through
 * finish, which stores true or false and emits closed, so a second press changes nothing. A
 * dismissal inherited from DialogModel leaves no result at all, which lets a caller tell it from
 * cancel.
 */
#pragma once

#include "screens/kit/dialog_model.h"
#include "screens/kit/icon_glyphs.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The desktop confirmation: "取消" closes with false, the confirm button
// with true; the content reads start-aligned.
class ConfirmDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the UI host")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString content READ content CONSTANT)
  Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(bool destructive READ destructive CONSTANT)
  Q_PROPERTY(QString icon READ icon CONSTANT)

 public:
  ConfirmDialogModel(ConfirmRequest request, QObject* parent);

  QString kind() const override { return QStringLiteral("confirm"); }
  QString title() const { return request_.title; }
  QString content() const { return request_.content; }
  QString confirmLabel() const { return request_.confirmLabel; }
  QString cancelLabel() const;
  bool destructive() const { return request_.destructive; }
  // QML receives the glyph for a name such as "delete", not the name itself.
  QString icon() const { return iconGlyph(request_.icon); }

  Q_INVOKABLE void confirm() { finish(true); }
  Q_INVOKABLE void cancel() { finish(false); }

 private:
  ConfirmRequest request_;
};

}  // namespace velaro::app
