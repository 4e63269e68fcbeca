#pragma once

#include <QList>

#include "models/message.h"
#include "preferences/secure_screen.h"

namespace velaro::app {

// Holds one capture-protection request of the screen while the thread a
// page shows holds a received burn-after-reading message that was opened and
// has not burned yet (anywhere in the thread, not only on screen). The page
// updates it on every change and drops it when it closes, which gives a
// held request back.
class BurnGuard {
 public:
  // No screen: there is nothing to protect (the guard only keeps count).
  explicit BurnGuard(SecureScreen* screen) : screen_(screen) {}
  ~BurnGuard() { release(); }
  BurnGuard(const BurnGuard&) = delete;
  BurnGuard& operator=(const BurnGuard&) = delete;

  // The conversation's messages, of which the page shows the thread's: ""
  // the private chat, else one notice thread. Read in place: a long
  // conversation is not copied at every change.
  void update(const QList<models::Message>& messages, const QString& thread);
  bool holding() const { return held_; }
  // The screen went first: nothing is given back to it.
  void forgetScreen() { screen_ = nullptr; }

  // Whether the message keeps the screen protected while it is shown.
  static bool guards(const models::Message& message);

 private:
  void release();
  void ask(bool on);

  SecureScreen* screen_;
  bool held_ = false;
};

}  // namespace velaro::app
