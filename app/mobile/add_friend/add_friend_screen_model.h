#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "qr_reading/qr_scan_session.h"
#include "screens/add_friend/add_friend_pane_model.h"

namespace velaro::app {

// The phone's add-friend page: the camera square (idle, scanning, failed,
// or the recognised invite), the photo import, and the result card of the
// invite model it shares with the desktop pane. A code held in front of
// the camera is checked once, also when it was refused. A card's invite
// with an unsigned username bars rescanning. Owned by its QML page.
class AddFriendScreenModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application root for the page")
  Q_PROPERTY(AddFriendPaneModel* invite READ invite CONSTANT)
  Q_PROPERTY(bool cameraOn READ cameraOn NOTIFY changed)
  Q_PROPERTY(bool scannerFailed READ scannerFailed NOTIFY changed)
  Q_PROPERTY(bool rescanBarred READ rescanBarred CONSTANT)

 public:
  // The scanner outlives the page.
  AddFriendScreenModel(AddFriendServices services, QrCameraScanner& scanner, AccountPtr account,
                       QString initialLink = {}, std::optional<QString> cardUsername = std::nullopt,
                       QObject* parent = nullptr);

  AddFriendPaneModel* invite() { return &invite_; }
  bool cameraOn() const { return scan_.cameraOn(); }
  bool scannerFailed() const { return scan_.failed(); }
  bool rescanBarred() const { return !invite_.linkInput(); }

  // A tap on the idle square.
  Q_INVOKABLE void openCamera();
  // A tap on the result's square and "重新扫码".
  Q_INVOKABLE void rescan();
  // The square's video output (its videoSink), where the camera's pictures show.
  Q_INVOKABLE void showPreview(QObject* videoSink);

 signals:
  void changed();

 private:
  void detect(const QString& raw);
  QCoro::Task<void> openIfAuthorized();

  QrScanSession scan_;
  AddFriendPaneModel invite_;
  QString lastScanned_;
};

}  // namespace velaro::app
