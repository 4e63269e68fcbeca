/*
 * Settles a dialog on its first finish; state and result are stored before closed is emitted, so
 * listeners read final values.
 */
#include "screens/kit/dialog_model.h"

#include "l10n/language_follower.h"

namespace velaro::app {

DialogModel::DialogModel(QObject* parent) : QObject(parent) { followLanguage(this, &DialogModel::textsChanged); }

void DialogModel::finish(std::optional<QVariant> result) {
  if (!open_) return;
  open_ = false;
  result_ = std::move(result);
  emit closed();
}

}  // namespace velaro::app

#include "moc_dialog_model.cpp"
