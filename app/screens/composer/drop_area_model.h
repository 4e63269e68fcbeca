#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <functional>

// The drop target around a conversation's messages and composer. It knows
// nothing of sending: the composer inside puts its handler into the one slot,
// and a drop goes to whatever the slot holds. Without a handler the area
// neither highlights nor takes drops.
namespace velaro::app {

class DropAreaModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
  Q_PROPERTY(bool accepting READ accepting NOTIFY acceptingChanged)

 public:
  using Handler = std::function<QCoro::Task<void>(QStringList paths)>;

  using QObject::QObject;

  bool dragging() const { return dragging_; }
  bool accepting() const { return static_cast<bool>(handler_); }

  // Puts the handler into the slot; the registration it returns takes it out
  // again only while the slot still holds this handler, so a newer
  // composer's registration is never undone by an older one going away.
  int setHandler(Handler handler);
  void clearHandler(int registration);

  Q_INVOKABLE void dragEntered();
  Q_INVOKABLE void dragLeft();
  // The dropped items; those that are not local files are left out.
  Q_INVOKABLE void drop(const QList<QUrl>& urls);
  QCoro::Task<void> dropPaths(QStringList paths);

 signals:
  void draggingChanged();
  void acceptingChanged();

 private:
  void setDragging(bool dragging);

  Handler handler_;
  int registration_ = 0;
  int nextRegistration_ = 0;
  bool dragging_ = false;
};

}  // namespace velaro::app
