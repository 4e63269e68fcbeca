/*
 * Lets the person go on to a step once the agreement is given, asking for it in a dialog if the
 * box is not ticked. Accepting the dialog ticks the box too, so the next go() asks nothing.
 */
#include "screens/onboarding/welcome_model.h"

#include <QPointer>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {

WelcomeModel::WelcomeModel(UiHost& ui, QObject* parent) : QObject(parent), ui_(ui) {}

void WelcomeModel::setAgreed(bool agreed) {
  if (agreed_ == agreed) return;
  agreed_ = agreed;
  emit agreedChanged();
}

void WelcomeModel::go(const QString& step) { startDetached(goTask(step), QStringLiteral("opening a step")); }

// step is taken by value because the coroutine can outlive the caller's string while the dialog is
// open.
QCoro::Task<void> WelcomeModel::goTask(QString step) {
  QPointer<WelcomeModel> alive(this);
  if (!agreed_) {
    ConfirmRequest request{.title = {},
                           .content = t(QStringLiteral("请先阅读并同意用户协议和隐私协议")),
                           .confirmLabel = t(QStringLiteral("同意并继续")),
                           .destructive = false,
                           .icon = {}};
    const std::optional<bool> answer = co_await showConfirmDialog(ui_, std::move(request));
    // A dismissed dialog gives no value, which also differs from true.
    if (answer != true || !alive) co_return;
    setAgreed(true);
  }
  emit open(step);
}

}  // namespace velaro::app

#include "moc_welcome_model.cpp"
