/*
 * Stores the trimmed note and notifies listeners only when it differs from the one already held.
 */
#include "screens/account/account_note.h"

namespace velaro::app {

void setAccountNote(AppState& state, models::SubAccount& account, const QString& note) {
  const QString trimmed = note.trimmed();
  if (trimmed == account.note) return;
  account.note = trimmed;
  state.notifyListeners();
}

}  // namespace velaro::app
