#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArrayView>
#include <QString>

// Where plaintext may touch the disk: for a player, a prober or another
// program that needs a file. One folder of each running copy of the
// application, named by its process id, below the session's runtime folder
// ($XDG_RUNTIME_DIR: the user's own, usually in memory and emptied at
// logout), readable by the user only (mode 0700, every folder below it too),
// its files of mode 0600. Whoever writes a file there removes it when done
// with it; the start-up sweeps what an earlier run left.
namespace velaro::app {

// The application's folder there, created when missing; a state error when
// the platform names no runtime folder. The task form is for the hooks that
// ask for a folder.
QString appTempDirectoryPath();
QCoro::Task<QString> appTempDirectory();
// A folder of that name below it, created when missing.
QCoro::Task<QString> appTempFolder(QString name);
// At start-up: deletes what this process and copies no longer running left
// there, never what a running copy (a second window) still uses; every error
// is ignored (what is left goes at the next start).
QCoro::Task<void> sweepAppTemp();

// Creates the folder with its missing parents and makes it and its parent
// the user's own (mode 0700); a FileError when that fails.
void makePrivateFolder(const QString& path);
// Writes a new file of mode 0600 (an existing one is a failure, never
// replaced); a FileError, with nothing left behind, when that fails.
void writePrivateFile(const QString& path, QByteArrayView bytes);
// Makes a file that another part wrote there (the core's decryption, say)
// the user's own, mode 0600; a FileError when that fails.
void keepPrivate(const QString& path);

}  // namespace velaro::app
