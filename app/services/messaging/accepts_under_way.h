#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QString>

// The FKs offered by acceptances whose post has not come back yet. The new
// friend may already answer with one (its keybook, profile, a first text)
// before the friend it belongs to is stored; such items wait for the
// acceptance instead of being dropped as sealed to an unknown key.
namespace velaro::app::messaging {

class AcceptsUnderWay : public QObject {
  Q_OBJECT
 public:
  void add(const QString& keyId) { keyIds_.insert(keyId); }
  void settle(const QString& keyId);
  bool offered(const QString& keyId) const { return keyIds_.contains(keyId); }
  // Resumes once the acceptance that offered the key has settled either way.
  QCoro::Task<void> untilSettled(QString keyId);

 signals:
  void settled();

 private:
  QSet<QString> keyIds_;
};

}  // namespace velaro::app::messaging
