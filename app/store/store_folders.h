#pragma once

#include <QString>
#include <QStringList>

// Folder and file removal for the store; each failure is a FileError.
namespace velaro::app {

// Creates the folder with every missing parent.
void makeFolder(const QString& path);
// Deletes the folder with everything in it, when it exists.
void removeFolder(const QString& path);
// Deletes the file, when it exists.
void removeFile(const QString& path);
bool pathExists(const QString& path);
// Renames the file or folder within its file system, making the target's
// parent when it is missing; an existing target is never replaced.
void moveAside(const QString& from, const QString& to);
// The names of the plain files in the folder (symbolic links and folders
// left out), not recursively.
QStringList plainFilesIn(const QString& folder);

}  // namespace velaro::app
