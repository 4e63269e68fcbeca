#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>

namespace velaro::app {

// The ids of items being opened, so that a second tap while one opens does
// nothing. Main thread only.
class OpeningSet : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  bool contains(const QString& id) const { return ids_.contains(id); }

  // Runs the opening unless the id is being opened already; the id is free
  // again once the opening ended, also when it failed (the failure passes
  // on). The set may go meanwhile.
  static QCoro::Task<void> guard(QPointer<OpeningSet> set, QString id, std::function<QCoro::Task<void>()> open);

 signals:
  void changed();

 private:
  void end(const QString& id);

  QSet<QString> ids_;
};

}  // namespace velaro::app
