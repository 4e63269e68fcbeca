#include "media/save_proposal.h"

#include <QDir>
#include <algorithm>

#include "media/safe_file_name.h"

namespace velaro::app {

SaveProposal saveProposal(const QString& folder, const QString& suggestedName) {
  const QString name = safeFileName(suggestedName);
  const QString extension = fileExtension(name);
  // "x.tar_" or ".._x" has no type to offer.
  const bool typed = !extension.isEmpty() && std::ranges::all_of(extension, [](QChar c) { return c.isLetterOrNumber(); });
  const QString filter = typed ? QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension) : QString();
  return {QDir(folder).filePath(name), filter};
}

}  // namespace velaro::app
