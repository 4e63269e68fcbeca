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

}  // namespace velaro::app
