#include <QPointer>

#include "desktop/composer/composer_model.h"
#include "runtime/detached.h"
#include "state/app_state.h"

// The composer's unsent text outlives the pane and the program: it is kept
// in the state a moment after the last keystroke, not on every one.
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
}

void ComposerModel::draftChanged() {
  if (!keepDraft_) return;
  draftKeep_ = draftClock_->startTimer(kDraftKeepDelayMs, [this] { keepDraft_(text_); });
}

}  // namespace velaro::app
