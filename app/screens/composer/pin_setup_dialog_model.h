#pragma once

#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The PIN (4 to 8 ASCII letters and digits, as typed) and optional hint
// that seal the next text. "完成" closes with {"pin", "hint"} (the hint
// trimmed) once the PIN is valid; "不加 PIN 码", offered only while a seal is
// set, closes with two empty texts.
class PinSetupDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString pinLabel READ pinLabel NOTIFY textsChanged)
  Q_PROPERTY(QString hintLabel READ hintLabel NOTIFY textsChanged)
  Q_PROPERTY(QString removeLabel READ removeLabel NOTIFY textsChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(bool editing READ editing CONSTANT)
  Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
  Q_PROPERTY(QString hint READ hint WRITE setHint NOTIFY changed)
  Q_PROPERTY(QString counterText READ counterText NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)

 public:
  static constexpr int kMaxPin = 8;
  static constexpr int kMaxHint = 50;

  PinSetupDialogModel(QString pin, QString hint, bool editing, QObject* parent);

  static bool isValidPin(const QString& pin);

  QString kind() const override { return QStringLiteral("pin-setup"); }
  QString title() const;
  QString pinLabel() const;
  QString hintLabel() const;
  QString removeLabel() const;
  QString doneLabel() const;
  QString cancelLabel() const;
  bool editing() const { return editing_; }
  QString pin() const { return pin_; }
  // Longer input is cut to the field's limit.
  void setPin(const QString& pin);
  QString hint() const { return hint_; }
  void setHint(const QString& hint);
  QString counterText() const;
  bool ready() const { return isValidPin(pin_); }

  Q_INVOKABLE void submit();
  Q_INVOKABLE void removePin();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void changed();

 private:
  QString pin_;
  QString hint_;
  bool editing_;
};

}  // namespace velaro::app
