#pragma once

#include <QVariantMap>

#include "screens/cards/card_page.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// A received contact card: who it is, how long its invitation holds, its QR
// code and one button. The button closes with the result "action"; "关闭"
// closes with none. What the button does is the opener's.
class CardDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the card dialogs")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY textsChanged)
  Q_PROPERTY(QVariantMap avatar READ avatar CONSTANT)
  Q_PROPERTY(QString name READ name CONSTANT)
  // Empty: no line.
  Q_PROPERTY(QString usernameLine READ usernameLine CONSTANT)
  Q_PROPERTY(QString validity READ validity CONSTANT)
  // The invitation text the QR code encodes; empty: no QR code.
  Q_PROPERTY(QString qrText READ qrText CONSTANT)
  // Empty: no button.
  Q_PROPERTY(QString actionLabel READ actionLabel CONSTANT)
  Q_PROPERTY(bool actionEnabled READ actionEnabled CONSTANT)

 public:
  CardDialogModel(CardPage page, QObject* parent);

  QString kind() const override { return QStringLiteral("card"); }
  const CardPage& page() const { return page_; }
  static QString title();
  static QString closeLabel();
  QVariantMap avatar() const;
  QString name() const { return page_.name; }
  QString usernameLine() const { return page_.usernameLine.value_or(QString()); }
  QString validity() const { return page_.validity.value_or(QString()); }
  QString qrText() const { return page_.qrText; }
  QString actionLabel() const { return page_.actionLabel.value_or(QString()); }
  bool actionEnabled() const { return page_.action != CardAction::none; }

  Q_INVOKABLE void runAction();
  Q_INVOKABLE void close() { dismiss(); }

 private:
  CardPage page_;
};

}  // namespace velaro::app
