#pragma once

#include <QSet>
#include <QString>
#include <utility>

// A key that stays in a set of running work for as long as this object
// lives, however the coroutine holding it ends.
namespace velaro::app::messaging {

class ScopedEntry {
 public:
  ScopedEntry(QSet<QString>& set, QString key) : set_(set), key_(std::move(key)) { set_.insert(key_); }
  ScopedEntry(const ScopedEntry&) = delete;
  ScopedEntry& operator=(const ScopedEntry&) = delete;
  ~ScopedEntry() { set_.remove(key_); }

 private:
  QSet<QString>& set_;
  QString key_;
};

}  // namespace velaro::app::messaging
