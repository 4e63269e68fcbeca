#pragma once

#include <QString>

namespace velaro::app {

// A failure that knows the text it shows, for failures whose display text is
// not simply their message (a relay refusal shows its code when the relay
// sent no message). errorText asks it before anything else but the network.
class DisplayedFailure {
 public:
  virtual QString displayText() const = 0;

 protected:
  ~DisplayedFailure() = default;
};

}  // namespace velaro::app
