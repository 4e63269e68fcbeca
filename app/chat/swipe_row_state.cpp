#include "chat/swipe_row_state.h"

#include <algorithm>

namespace velaro::app {
namespace {

// Every live row, and the one open now.
struct SwipeRows {
  QList<SwipeRowState*> live;
  SwipeRowState* open = nullptr;
};

SwipeRows& swipeRows() {
  static SwipeRows rows;
  return rows;
}

// Makes next the open row and tells every row.
void setOpenRow(SwipeRowState* next) {
  SwipeRows& rows = swipeRows();
  rows.open = next;
  const QList<SwipeRowState*> live = rows.live;
  for (SwipeRowState* row : live) row->otherOpened();
}

}  // namespace

SwipeRowState::SwipeRowState(QObject* parent) : QObject(parent) { swipeRows().live.append(this); }

SwipeRowState::~SwipeRowState() {
  SwipeRows& rows = swipeRows();
  rows.live.removeOne(this);
  if (rows.open == this) rows.open = nullptr;
}

SwipeRowState* SwipeRowState::open() { return swipeRows().open; }

void SwipeRowState::setExtraActions(int count) {
  if (count == extra_) return;
  extra_ = std::max(count, 0);
  emit changed();
}

void SwipeRowState::setRightToLeft(bool rtl) {
  if (rtl == rtl_) return;
  rtl_ = rtl;
  emit changed();
}

void SwipeRowState::setValue(qreal value) {
  value_ = std::clamp(value, qreal(0), qreal(1));
  emit changed();
}

void SwipeRowState::drag(qreal delta) {
  dragging_ = true;
  setValue(value_ - (rtl_ ? -delta : delta) / stripWidth());
}

void SwipeRowState::end(qreal velocity) {
  dragging_ = false;
  const qreal v = rtl_ ? -velocity : velocity;
  if (v < -kFling || (v <= kFling && value_ > 0.5)) {
    openRow();
  } else {
    close();
  }
}

void SwipeRowState::openRow() {
  dragging_ = false;
  setOpenRow(this);
  setValue(1);
}

void SwipeRowState::close() {
  dragging_ = false;
  if (swipeRows().open == this) setOpenRow(nullptr);
  setValue(0);
}

void SwipeRowState::otherOpened() {
  if (swipeRows().open != this && value_ > 0) setValue(0);
}

}  // namespace velaro::app

#include "moc_swipe_row_state.cpp"
