/*
 * Steps the list towards a message until its row is built, then brings that row into view. Rows
 * report their indexes through placed, and jump uses them to find where the target is now and on
 * which side of the built rows it lies. Each step moves the offset, lets the list build rows and
 * looks again.
 */
#include "chat/message_jumper.h"

#include <QPointer>
#include <algorithm>

#include "runtime/detached.h"

namespace velaro::app::chat {

bool rowOnScreen(const std::optional<QRectF>& row, const std::optional<QRectF>& list) {
  if (!row || !list) return false;
  return row->top() >= list->top() - 0.5 && row->bottom() <= list->bottom() + 0.5;
}

MessageJumper::MessageJumper(Clock& clock, JumpList& list, QObject* parent)
    : QObject(parent), clock_(clock), list_(list) {}

// Entries stay after their row is gone, so an index here does not mean that the row is built; the
// list has to be asked.
void MessageJumper::placed(const QString& id, int index) { indexes_.insert(id, index); }

void MessageJumper::setUnreadId(const QString& id) {
  if (id == unreadId_) return;
  unreadId_ = id;
  emit unreadIdChanged();
}

void MessageJumper::startJump(const QString& id, int index, bool reveal) {
  startDetached(jump(id, index, reveal), "jump to a message");
}

QCoro::Task<void> MessageJumper::jump(QString id, int index, bool reveal) {
  if (index < 0) co_return;
  // The jumper may be destroyed during a wait, so this is checked before its members are used
  // again.
  QPointer<MessageJumper> self(this);
  for (int step = 0; step < maxSteps; ++step) {
    // The list may have moved the row since the caller looked.
    const int at = indexes_.value(id, index);
    if (list_.isBuilt(id, at)) {
      if (reveal) {
        if (!list_.isOnScreen(id, at)) list_.showRow(id, at, revealAlignment);
        co_return;
      }
      co_await list_.scrollToRow(id, at, 0.5, centreMs);
      if (self) highlight(id);
      co_return;
    }
    if (!list_.isAttached()) co_return;
    const std::optional<int> built = lastBuiltIndex();
    if (!built) co_return;
    // In a viewport of 600 a step is 540, so consecutive positions overlap by 60.
    const double stride = list_.viewportHeight() * stepViewports;
    const double current = list_.offset();
    const double next =
        std::clamp(*built < at ? current + stride : current - stride, list_.minOffset(), list_.maxOffset());
    // At the end of the range the clamp returns the current offset, and further steps would change
    // nothing.
    if (next == current) co_return;
    list_.setOffset(next);
    co_await list_.nextFrame();
    if (!self) co_return;
  }
}

std::optional<int> MessageJumper::lastBuiltIndex() const {
  std::optional<int> last;
  for (auto it = indexes_.cbegin(); it != indexes_.cend(); ++it) {
    // The index is compared first, so the list is asked only about rows that could raise the
    // result.
    if ((!last || it.value() > *last) && list_.isBuilt(it.key(), it.value())) last = it.value();
  }
  return last;
}

void MessageJumper::highlight(const QString& id) {
  // Without this, the timer of an earlier jump could clear the new highlight too soon.
  highlightTimer_.cancel();
  setHighlighted(id);
  highlightTimer_ = clock_.startTimer(highlightMs, [this] { setHighlighted({}); });
}

void MessageJumper::setHighlighted(const QString& id) {
  if (id == highlightedId_) return;
  highlightedId_ = id;
  emit highlightedIdChanged();
}

}  // namespace velaro::app::chat

#include "moc_message_jumper.cpp"
