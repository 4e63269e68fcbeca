#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <memory>

#include "screens/account/account_pages.h"
#include "screens/account/hold_to_reveal.h"
#include "screens/onboarding/mnemonic_actions.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The recovery words of one identity: read once from the secret store when
// the page opens, shown only after the full press-and-hold, and kept in
// this model alone (zero-filled when it goes); the words' copy and image,
// and deleting the identity from this device. Owned by its QML page.
class MnemonicPageModel : public QObject {
  Q_OBJECT
  // The identity's note, "未设置备注" when empty.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool hasWords READ hasWords NOTIFY changed)
  Q_PROPERTY(bool revealed READ revealed NOTIFY changed)
  // What the grid shows: the words once revealed, 24 empty cells when none
  // are kept, nothing before.
  Q_PROPERTY(QStringList gridWords READ gridWords NOTIFY changed)
  // Copy and save: the words' actions once revealed; none otherwise.
  Q_PROPERTY(MnemonicActions* actions READ actions NOTIFY changed)
  Q_PROPERTY(HoldToReveal* hold READ hold CONSTANT)

 public:
  MnemonicPageModel(AccountPageServices services, Clipboard& clipboard, SaveFileDialog& saveDialog,
                    MasterPtr identity, QObject* parent = nullptr);
  ~MnemonicPageModel() override;

  QString title() const;
  QString caption() const;
  bool loaded() const { return loaded_; }
  bool hasWords() const { return !words_.isEmpty(); }
  bool revealed() const { return revealed_; }
  QStringList gridWords() const;
  MnemonicActions* actions() const { return actions_.get(); }
  HoldToReveal* hold() { return &hold_; }
  HoldToReveal& holdToReveal() { return hold_; }

  // The "清空数据" action.
  Q_INVOKABLE void deleteIdentity();
  QCoro::Task<void> deleteTask();
  // Done reading the secret store.
  QCoro::Task<void> reading();

 signals:
  void changed();

 private:
  QCoro::Task<void> read();
  void reveal();
  void wipeWords();

  AppState& state_;
  UiHost& ui_;
  QPointer<HomeModel> home_;
  Clipboard& clipboard_;
  SaveFileDialog& saveDialog_;
  MasterPtr identity_;
  QStringList words_;
  bool loaded_ = false;
  bool revealed_ = false;
  std::unique_ptr<MnemonicActions> actions_;
  HoldToReveal hold_;
  std::shared_ptr<Pending<>> read_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app
