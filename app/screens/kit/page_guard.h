#pragma once

#include <QObject>
#include <QPointer>

namespace velaro::app {

// Whether the page an action started from is still there once an awaited
// step ends; an action without a page (nullptr: the window) always is.
class PageGuard {
 public:
  explicit PageGuard(const QObject* page) : given_(page != nullptr), page_(page) {}
  bool gone() const { return given_ && !page_; }

 private:
  bool given_;
  QPointer<const QObject> page_;
};

}  // namespace velaro::app
