#pragma once

#include "screens/composer/send_confirm_sheet.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The send confirmations as dialogs of the window's dialog layer.
class WindowSendConfirm final : public SendConfirmSheet {
 public:
  explicit WindowSendConfirm(WindowUiHost& ui) : ui_(ui) {}

  QCoro::Task<bool> confirmFiles(QString title, QList<media::PickedMedia> files) override;
  QCoro::Task<bool> confirmImage(QString title, QByteArray image) override;

 private:
  WindowUiHost& ui_;
};

}  // namespace velaro::app
