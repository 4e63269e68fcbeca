/*
 * Folds any number of load failures into one awaited warning, and ends without a dialog when there
 * are none.
 */
#include "desktop/home/load_failure_notice.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

QCoro::Task<void> showLoadFailureNotice(const AppState& state, UiHost& ui) {
  if (state.loadFailures().isEmpty()) co_return;
  // The dialog's answer is dropped, since nothing here depends on it.
  co_await showConfirmDialog(ui, {.title = {},
                                  .content = t(QStringLiteral("这个身份的本机数据打不开，暂时不能使用")),
                                  .confirmLabel = t(QStringLiteral("知道了")),
                                  .icon = QStringLiteral("warning"),
                                  .notice = true});
}

}  // namespace velaro::app
