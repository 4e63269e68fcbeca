#pragma once

#include <QString>

namespace velaro::app {

// What the save dialog opens with for a suggested name. A peer chose the
// name, and the dialog resolves it against its folder, so only the safe form
// of it is proposed: it names a file in that folder and nowhere else.
struct SaveProposal {
  QString path;    // the folder, "/" and the safe file name
  QString filter;  // the name's own type ("TXT (*.txt)"), empty for any file
};

SaveProposal saveProposal(const QString& folder, const QString& suggestedName);

// The user's own folders a save dialog may start in.
struct UserFolders {
  QString pictures;
  QString documents;
  QString home;
};
// The platform's (empty where it names none).
UserFolders platformUserFolders();
// Where the save dialog for the name starts: the Pictures folder for a
// picture, else the Documents folder, else the home folder, the first of
// them that exists; never a relative path, which the dialog would take from
// the process's working folder.
QString saveStartFolder(const QString& suggestedName, const UserFolders& folders);

}  // namespace velaro::app
