#pragma once

#include "screens/kit/dialog_model.h"

namespace velaro::app {

// The PIN typed to open a sealed message. Any 4 to 8 characters can be
// confirmed; the unlocking judges them. Closes with the text as typed.
class PinEntryDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString hintLine READ hintLine NOTIFY textsChanged)
  Q_PROPERTY(bool hintMuted READ hintMuted CONSTANT)
  Q_PROPERTY(QString triesText READ triesText NOTIFY textsChanged)
  Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY changed)
  Q_PROPERTY(bool reveal READ reveal NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)

 public:
  static constexpr int kMaxPin = 8;

  PinEntryDialogModel(QString hint, int triesLeft, bool mine, QObject* parent);

  QString kind() const override { return QStringLiteral("pin-entry"); }
  QString title() const;
  QString hintLine() const;
  bool hintMuted() const { return hint_.isEmpty(); }
  // Empty while all tries are left.
  QString triesText() const;
  QString confirmLabel() const;
  QString cancelLabel() const;
  QString pin() const { return pin_; }
  void setPin(const QString& pin);
  bool reveal() const { return reveal_; }
  bool ready() const { return pin_.size() >= 4; }

  Q_INVOKABLE void toggleReveal();
  Q_INVOKABLE void confirm();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void changed();

 private:
  QString hint_;
  int triesLeft_;
  bool mine_;
  QString pin_;
  bool reveal_ = false;
};

}  // namespace velaro::app
