#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QStringList>

#include "screens/onboarding/mnemonic_actions.h"
#include "state/app_state.h"

namespace velaro::app {

// Advanced creation's last step: fresh words shown once, and the identity
// made from them (words kept in the secret store) when the person says they
// wrote them down.
class RecordMnemonicModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(MnemonicActions* actions READ actionsObject CONSTANT)
  Q_PROPERTY(bool recorded READ recorded WRITE setRecorded NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)

 public:
  RecordMnemonicModel(AppState& state, UiHost& ui, Clipboard& clipboard, SaveFileDialog& dialog, QString note,
                      QObject* parent = nullptr);

  MnemonicActions& actions() { return actions_; }
  MnemonicActions* actionsObject() { return &actions_; }
  bool recorded() const { return recorded_; }
  void setRecorded(bool recorded);
  bool busy() const { return busy_; }
  bool canFinish() const { return recorded_ && !busy_; }

  Q_INVOKABLE void finish();
  QCoro::Task<void> finishTask();

 signals:
  void changed();

 private:
  void setBusy(bool busy);

  AppState& state_;
  UiHost& ui_;
  QString note_;
  MnemonicActions actions_;
  bool recorded_ = false;
  bool busy_ = false;
};

}  // namespace velaro::app
