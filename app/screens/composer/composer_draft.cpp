#include <QGuiApplication>
#include <QPointer>

#include "runtime/detached.h"
#include "screens/composer/composer_model.h"
#include "state/app_state.h"
#include "ui/gui_application.h"

// The composer's unsent text outlives the pane and the program: it is kept
// in the state a moment after the last keystroke, not on every one, and at
// once when the window loses the focus or closes.
namespace velaro::app {

void ComposerModel::keepDraft(AppState& state, Clock& clock, AccountPtr account, QString key) {
  const QString kept = state.composerDraft(*account, key);
  if (!kept.isEmpty() && text_.isEmpty()) replaceText(kept, static_cast<int>(kept.size()));
  QPointer<AppState> live(&state);
  keepDraft_ = [live, account = std::move(account), key = std::move(key)](QString text) {
    if (live) startDetached(live->keepComposerDraft(account, key, std::move(text)), QStringLiteral("keep draft"));
  };
  draftClock_ = &clock;
  draftKeep_.cancel();
  QGuiApplication* gui = guiApplication();
  if (!gui || draftKeepNow_) return;
  draftKeepNow_ = true;
  connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState lifecycle) {
    if (lifecycle != Qt::ApplicationActive) keepDraftNow();
  });
  connect(gui, &QGuiApplication::lastWindowClosed, this, &ComposerModel::keepDraftNow);
}

void ComposerModel::keepDraftNow() {
  if (!draftKeep_.isActive()) return;
  draftKeep_.cancel();
  keepDraft_(text_);
}

void ComposerModel::draftChanged() {
  if (!keepDraft_) return;
  draftKeep_ = draftClock_->startTimer(kDraftKeepDelayMs, [this] { keepDraft_(text_); });
}

}  // namespace velaro::app
