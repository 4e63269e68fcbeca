#pragma once

#include "desktop/composer/send_confirm_sheet.h"
#include "desktop/desktop_ui_host.h"

namespace velaro::app {

// The send confirmations as dialogs of the window's dialog layer.
class DesktopSendConfirm final : public SendConfirmSheet {
 public:
  explicit DesktopSendConfirm(DesktopUiHost& ui) : ui_(ui) {}

  QCoro::Task<bool> confirmFiles(QString title, QList<media::PickedMedia> files) override;
  QCoro::Task<bool> confirmImage(QString title, QByteArray image) override;

 private:
  DesktopUiHost& ui_;
};

}  // namespace velaro::app
