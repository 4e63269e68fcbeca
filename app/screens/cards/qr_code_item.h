#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "screens/cards/qr_matrix.h"

namespace velaro::app {

// The QR code of a text, black modules on white filling the item; blank
// for a text that does not encode.
class QrCodeItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(QrCode)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
  Q_PROPERTY(int modules READ modules NOTIFY textChanged)
  // The smallest version drawn: a code with an avatar over its centre keeps
  // enough modules around it.
  Q_PROPERTY(int leastVersion READ leastVersion WRITE setLeastVersion NOTIFY textChanged)

 public:
  explicit QrCodeItem(QQuickItem* parent = nullptr);

  QString text() const { return text_; }
  void setText(const QString& text);
  int leastVersion() const { return leastVersion_; }
  void setLeastVersion(int version);
  // The modules per side; 0 when nothing is encoded.
  int modules() const { return matrix_.size; }
  void paint(QPainter* painter) override;

 signals:
  void textChanged();

 private:
  QString text_;
  int leastVersion_ = 0;
  QrMatrix matrix_;
};

}  // namespace velaro::app
