/*
 * Asks before files or an image are sent: both methods show the same dialog model through the UI
 * host, and only a dialog closed with a true value counts as consent.
 */
#include "screens/composer/window_send_confirm.h"

#include "screens/composer/send_confirm_dialog_model.h"

namespace velaro::app {

QCoro::Task<bool> WindowSendConfirm::confirmFiles(QString title, QList<media::PickedMedia> files) {
  const std::optional<QVariant> result = co_await ui_.show(new SendConfirmDialogModel(std::move(title), files, &ui_));
  co_return result && result->toBool();
}

QCoro::Task<bool> WindowSendConfirm::confirmImage(QString title, QByteArray image) {
  const std::optional<QVariant> result =
      co_await ui_.show(new SendConfirmDialogModel(std::move(title), std::move(image), &ui_));
  co_return result && result->toBool();
}

}  // namespace velaro::app
