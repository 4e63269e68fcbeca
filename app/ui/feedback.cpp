/*
 * Passes the program's snacks, questions and text prompts on to UiHost; the coroutines own their
 * request while they wait, but the host is only referenced and must outlive them.
 */
#include "ui/feedback.h"

#include "l10n/localisation.h"
#include "network/error_text.h"

namespace velaro::app {

void showSnack(UiHost& ui, const QString& text, qint64 durationMs) {
  // The friendly text is chosen before translation, so it is localised too.
  ui.showSnack(t(friendlyMessage(text)), durationMs);
}

QCoro::Task<std::optional<bool>> showConfirmDialog(UiHost& ui, ConfirmRequest request) {
  co_return co_await ui.confirm(std::move(request));
}

QCoro::Task<std::optional<QString>> promptText(UiHost& ui, QString title, QString hint, QString initial) {
  TextDialogRequest request;
  request.title = std::move(title);
  request.action = t(QStringLiteral("保存"));
  request.initial = std::move(initial);
  request.hint = std::move(hint);
  request.allowEmpty = true;
  co_return co_await ui.textDialog(std::move(request));
}

}  // namespace velaro::app
