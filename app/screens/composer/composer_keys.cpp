/*
 * Maps one key press to an action and keeps no state; handleKey in the composer carries the action
 * out.
 */
#include "screens/composer/composer_keys.h"

namespace velaro::app {

ComposerKeyAction composerKeyAction(const ComposerKeyPress& press) {
  const bool shift = press.modifiers.testFlag(Qt::ShiftModifier);
  const bool command = press.modifiers.testFlag(Qt::ControlModifier) || press.modifiers.testFlag(Qt::MetaModifier);
  ComposerKeyAction action = ComposerKeyAction::leaveToField;
  if (press.key == Qt::Key_V && command && !shift) {
    action = ComposerKeyAction::paste;
  } else if ((press.key == Qt::Key_Return || press.key == Qt::Key_Enter) && !shift && !press.composing) {
    action = ComposerKeyAction::send;
  }
  // Checked last, so that only presses the composer would take are swallowed: a held letter or
  // Shift+Enter still repeats in the field.
  if (action != ComposerKeyAction::leaveToField && press.autoRepeat) return ComposerKeyAction::swallow;
  return action;
}

}  // namespace velaro::app
