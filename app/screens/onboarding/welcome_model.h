#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>

#include "ui/ui_host.h"

namespace velaro::app {

// The welcome step: the agreement box, and the way on to creating or
// importing an identity, which asks for the agreement when it is not given.
class WelcomeModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool agreed READ agreed WRITE setAgreed NOTIFY agreedChanged)

 public:
  explicit WelcomeModel(UiHost& ui, QObject* parent = nullptr);

  bool agreed() const { return agreed_; }
  void setAgreed(bool agreed);

  // Emits open(step) once the agreement is given.
  Q_INVOKABLE void go(const QString& step);
  QCoro::Task<void> goTask(QString step);

 signals:
  void agreedChanged();
  void open(const QString& step);

 private:
  UiHost& ui_;
  bool agreed_ = false;
};

}  // namespace velaro::app
