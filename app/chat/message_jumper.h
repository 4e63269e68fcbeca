#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QRectF>
#include <QString>
#include <optional>

#include "runtime/clock.h"

// Scrolls a chat's message list to a message, also one whose row is not
// built yet, and briefly highlights it; also holds the id above which the
// unread divider goes.
namespace velaro::app::chat {

// What the jumper needs of the list it scrolls. Offsets grow downwards;
// rows are built only near the visible part.
class JumpList {
 public:
  virtual ~JumpList() = default;
  // Rows are named by message id and by the index the list gave them.
  virtual bool isBuilt(const QString& id, int index) const = 0;
  // Whether the built row lies completely inside the visible area.
  virtual bool isOnScreen(const QString& id, int index) const = 0;
  // Puts the built row at once where alignment says: 0 at the top of the
  // viewport, 1 at its bottom, 0.5 centred.
  virtual void showRow(const QString& id, int index, double alignment) = 0;
  // The same, animated over the given time; done when the scroll ends.
  virtual QCoro::Task<void> scrollToRow(QString id, int index, double alignment, qint64 durationMs) = 0;
  // Whether the list is laid out and can scroll.
  virtual bool isAttached() const = 0;
  virtual double offset() const = 0;
  virtual double viewportHeight() const = 0;
  virtual double minOffset() const = 0;
  virtual double maxOffset() const = 0;
  virtual void setOffset(double offset) = 0;
  // Done once the list has built the rows of its new offset.
  virtual QCoro::Task<void> nextFrame() = 0;
};

// Whether a row lies inside the list's box, half a pixel of slack on each
// edge; false when either has no laid-out box.
bool rowOnScreen(const std::optional<QRectF>& row, const std::optional<QRectF>& list);

// One per open chat view, owned by it and destroyed with it; main thread
// only. A jump still running when it is destroyed stops at its next step.
class MessageJumper : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString highlightedId READ highlightedId NOTIFY highlightedIdChanged)
  Q_PROPERTY(QString unreadId READ unreadId WRITE setUnreadId NOTIFY unreadIdChanged)

 public:
  static constexpr qint64 highlightMs = 1200;
  static constexpr qint64 highlightFadeMs = 300;
  static constexpr qint64 centreMs = 250;
  static constexpr int maxSteps = 200;
  static constexpr double stepViewports = 0.9;
  static constexpr double revealAlignment = 0.95;

  MessageJumper(Clock& clock, JumpList& list, QObject* parent = nullptr);

  // Called by each row as the list builds it: the index it has now.
  Q_INVOKABLE void placed(const QString& id, int index);
  // Whether the unread divider goes above the row of the id.
  Q_INVOKABLE bool hasDividerAbove(const QString& id) const { return !unreadId_.isEmpty() && id == unreadId_; }

  // Brings the message into view: centred and highlighted, or with reveal
  // only scrolled to when not fully visible, near the bottom, unhighlighted.
  QCoro::Task<void> jump(QString id, int index, bool reveal = false);
  Q_INVOKABLE void startJump(const QString& id, int index, bool reveal = false);

  QString highlightedId() const { return highlightedId_; }
  QString unreadId() const { return unreadId_; }
  void setUnreadId(const QString& id);

 signals:
  void highlightedIdChanged();
  void unreadIdChanged();

 private:
  // The largest index among the rows built now.
  std::optional<int> lastBuiltIndex() const;
  void highlight(const QString& id);
  void setHighlighted(const QString& id);

  Clock& clock_;
  JumpList& list_;
  QHash<QString, int> indexes_;
  QString highlightedId_;
  QString unreadId_;
  Timer highlightTimer_;
};

}  // namespace velaro::app::chat
