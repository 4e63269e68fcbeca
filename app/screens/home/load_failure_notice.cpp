/*
 * Raises a timed snack bar when the state lists a load failure, and otherwise shows nothing.
 */
#include "screens/home/load_failure_notice.h"

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

void showLoadFailureNotice(const AppState& state, UiHost& ui) {
  if (state.loadFailures().isEmpty()) return;
  showSnack(ui, t(QStringLiteral("这个身份的本机数据打不开，暂时不能使用")), kLoadFailureNoticeMs);
}

}  // namespace velaro::app
