#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <map>
#include <stdexcept>

#include "models/note_doc.h"
#include "models/note_file.h"

// The single-file form of a note: "SNOTE1", the document's JSON (length
// first) and the files its image and audio blocks name, each with its name
// and length (big-endian lengths throughout). What travels when a note is
// sent, and what a received note is read from.
namespace velaro::app::favorites {

using models::kNoteMime;
using models::noteTitle;

// A pack that cannot be read; its message says why ("truncated", "not a
// note", "bad note json: …", "trailing bytes", "missing attachment", or the
// JSON decoder's own words).
class NotePackError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using NoteFiles = std::map<QString, QByteArray>;

struct UnpackedNote {
  models::NoteDoc note;
  NoteFiles files;
};

// Writes the files the note references that the map holds, in block order.
QByteArray packNote(const models::NoteDoc& note, const NoteFiles& files);
// Every file the note references is in the result.
UnpackedNote unpackNote(QByteArrayView pack);
// The note's first text line (or "笔记"), cut to 20 characters, "/" and "\"
// made "_", and ".snote".
QString noteFileName(const models::NoteDoc& note);

}  // namespace velaro::app::favorites
