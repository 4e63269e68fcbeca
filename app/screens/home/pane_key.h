#pragma once

#include <QStringList>

namespace velaro::app {

// What the home's right pane shows, compared by value: one word
// ("requests") or a kind word and its elements (("chat", sid, notice id),
// ("group", gid), ...). Empty: only the placeholder.
struct PaneKey {
  QStringList parts;

  bool isEmpty() const { return parts.isEmpty(); }
  // Conversations fill the pane; every other page is at most 720 wide.
  bool isWide() const;
  bool operator==(const PaneKey&) const = default;
};

}  // namespace velaro::app
