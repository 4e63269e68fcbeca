#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "qr_reading/qr_scan_session.h"
#include "screens/account/account_moves.h"
#include "screens/home/home_model.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The new device's move page: the move code pasted, or read by the camera
// off the old device's QR code where the page has one, and its import. The
// field keeps the code after a failure for another try; a successful import
// leaves the page (the desktop's pane returns to its placeholder, the phone
// to its home). Owned by its QML page.
class MoveInModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString code READ code WRITE setCode NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  // The camera that reads the code; none without a scanner.
  Q_PROPERTY(velaro::app::QrScanSession* scanner READ scanner CONSTANT)

 public:
  MoveInModel(AccountMoves& moves, UiHost& ui, Clipboard& clipboard, std::function<void()> leave,
              MasterPtr identity, std::unique_ptr<QrScanSession> scanner = nullptr, QObject* parent = nullptr);

  QString code() const { return code_; }
  void setCode(const QString& code);
  bool busy() const { return busy_; }
  QrScanSession* scanner() const { return scanner_; }

  // "粘贴迁移码": the clipboard's text, trimmed, into the field and imported.
  Q_INVOKABLE void paste();
  // "导入".
  Q_INVOKABLE void run();
  QCoro::Task<void> runTask();

 signals:
  void changed();

 private:
  // A code pasted or read: the camera goes, the code, trimmed, fills the
  // field and is imported.
  void take(const QString& text);

  AccountMoves& moves_;
  UiHost& ui_;
  Clipboard& clipboard_;
  std::function<void()> leave_;
  MasterPtr identity_;
  QrScanSession* scanner_ = nullptr;
  QString code_;
  bool busy_ = false;
};

// The desktop's way out of a move page: the pane returns to its placeholder.
inline std::function<void()> closingPane(HomeModel& home) {
  return [home = QPointer<HomeModel>(&home)] {
    if (home) home->close();
  };
}

}  // namespace velaro::app
