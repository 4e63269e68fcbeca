#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>

#include "screens/onboarding/account_fields.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Quick creation: one form makes a new identity from fresh recovery words
// (kept in the secret store, not shown) and its first account.
class QuickCreateModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(AccountFields* fields READ fieldsObject CONSTANT)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  QuickCreateModel(AppState& state, UiHost& ui, QObject* parent = nullptr);

  AccountFields& fields() { return fields_; }
  AccountFields* fieldsObject() { return &fields_; }
  bool busy() const { return busy_; }

  Q_INVOKABLE void submit();
  QCoro::Task<void> submitTask();

 signals:
  void busyChanged();

 private:
  void setBusy(bool busy);

  AppState& state_;
  UiHost& ui_;
  AccountFields fields_;
  bool busy_ = false;
};

}  // namespace velaro::app
