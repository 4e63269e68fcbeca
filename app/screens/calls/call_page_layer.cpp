#include "screens/calls/call_page_layer.h"

#include "runtime/detached.h"

namespace velaro::app {

CallPageLayer::CallPageLayer(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device, PageMark mark,
                             QObject* parent)
    : QObject(parent), state_(state), ui_(ui), clock_(clock), device_(device), mark_(mark) {}

CallPageLayer::~CallPageLayer() {
  if (page_) {
    delete page_;
    mark_.setOpen(state_, false);
  }
  // A closed page waits for its deferred delete as a child; children go only
  // after the members, and a page still uses the media devices as it goes.
  qDeleteAll(findChildren<calls::CallPage*>(Qt::FindDirectChildrenOnly));
}

void CallPageLayer::show(calls::CallPage* page) {
  minimized_ = false;
  bubbleTicker_.cancel();
  mark_.setOpen(state_, true);
  page_ = page;
  connect(page, &calls::CallPage::closeRequested, this, &CallPageLayer::pageClosed);
  emit changed();
}

void CallPageLayer::pageClosed(bool minimized) {
  if (!page_) return;
  page_->deleteLater();
  page_ = nullptr;
  mark_.setOpen(state_, false);
  minimized_ = minimized;
  emit changed();
  callChanged();
}

void CallPageLayer::callChanged() {
  if (minimized_) {
    if (!callLive()) {
      minimized_ = false;
      bubbleTicker_.cancel();
      startDetached(device_.setInCall(false, false), QStringLiteral("call device"));
    } else if (!bubbleTicker_.isActive()) {
      bubbleTicker_ = clock_.startRepeating(1000, [this] { emit changed(); });
    }
    emit changed();
    return;
  }
  bubbleTicker_.cancel();
  emit changed();
  if (!callWantsPage() || !canOpen() || opening_.isActive()) return;
  // After the notification that told it: a page opened meanwhile wins.
  opening_ = clock_.startTimer(0, [this] {
    if (callWantsPage() && canOpen() && !minimized_) openCurrent();
  });
}

}  // namespace velaro::app

#include "moc_call_page_layer.cpp"
