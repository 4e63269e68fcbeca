#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace velaro::host {

// One running copy per data folder: the first start listens on a local socket
// in the user's runtime folder; a later start with the same folder connects,
// asks it to raise its window and exits. A socket left behind by a copy that
// died is taken over.
class SingleInstance : public QObject {
  Q_OBJECT

 public:
  // The socket of a data folder: "SorvaniChat.<hash of the folder>.SingleInstance"
  // in the runtime folder.
  static QString socketPathFor(const QString& dataFolder);

  explicit SingleInstance(QString socketPath);

  // True when another copy runs and was asked to raise its window.
  bool askRunningInstanceToRaise();
  // Becomes the running copy. A failure to listen is no reason not to run:
  // the copy goes on alone, as the only one it knows of.
  void listen();

 signals:
  void raiseRequested();

 private:
  void onConnection();

  QString socketPath_;
  QLocalServer server_;
};

}  // namespace velaro::host
