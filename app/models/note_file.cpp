/*
 * Tells notes by mime type and titles them by file name.
 */
#include "models/note_file.h"

namespace velaro::app::models {

bool isNote(const MediaInfo& media) { return media.mime == QLatin1String(kNoteMime); }

QString noteTitle(const QString& fileName) {
  static const QLatin1String kExtension(".snote");
  // Case counts: "a.snote" gives "a", "a.SNOTE" stays whole.
  return fileName.endsWith(kExtension) ? fileName.chopped(kExtension.size()) : fileName;
}

}  // namespace velaro::app::models
