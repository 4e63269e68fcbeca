#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QQuickItem>

#include "chat/message_jumper.h"
#include "runtime/clock.h"

namespace velaro::app::chat {

// The jumper's view of a QML ListView whose delegates report their index
// through MessageJumper::placed. Detached (no view, or the view gone) it
// reports itself not attached. Main thread only.
class ListViewJumpList final : public JumpList {
 public:
  static constexpr qint64 frameMs = 16;

  explicit ListViewJumpList(Clock& clock, QQuickItem* view = nullptr) : clock_(clock), view_(view) {}
  void setView(QQuickItem* view) { view_ = view; }

  bool isBuilt(const QString& id, int index) const override;
  bool isOnScreen(const QString& id, int index) const override;
  void showRow(const QString& id, int index, double alignment) override;
  QCoro::Task<void> scrollToRow(QString id, int index, double alignment, qint64 durationMs) override;
  bool isAttached() const override;
  double offset() const override;
  double viewportHeight() const override;
  double minOffset() const override;
  double maxOffset() const override;
  void setOffset(double offset) override;
  QCoro::Task<void> nextFrame() override;

 private:
  QQuickItem* row(int index) const;
  // The offset that puts the row at the alignment, within the list's range.
  double offsetFor(const QQuickItem& row, double alignment) const;

  Clock& clock_;
  QPointer<QQuickItem> view_;
};

}  // namespace velaro::app::chat
