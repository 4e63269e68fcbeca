#pragma once

#include <Qt>

// What a key press in the composer's field does.
namespace velaro::app {

enum class ComposerKeyAction {
  leaveToField,  // the field handles it (typing, a line break, the IME)
  send,
  paste,    // the composer's own paste instead of the field's
  swallow,  // taken and nothing done: a held Enter or Ctrl+V repeats nothing
};

struct ComposerKeyPress {
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  bool autoRepeat = false;
  bool composing = false;  // an input-method composition is open
};

// Enter and numpad Enter send, also with Ctrl, Alt or Meta; Shift+Enter and
// Enter during a composition go to the field. Ctrl+V or Meta+V without Shift
// paste through the composer.
ComposerKeyAction composerKeyAction(const ComposerKeyPress& press);

}  // namespace velaro::app
