/*
 * Turns a note with its attachments into one byte string and back. Packing puts the lengths and
 * the file count ahead of the data they describe, and unpacking takes the same fields in the same
 * order through one PackReader, whose position is the only state. Its checks raise NotePackError,
 * and a pack has to be used up to its last byte.
 */
#include "services/favorites/note_pack.h"

#include <QStringDecoder>
#include <QtEndian>

#include "l10n/localisation.h"
#include "models/json_codec.h"

namespace velaro::app::favorites {
namespace {

constexpr QByteArrayView kMagic("SNOTE1");

// Writes the lowest bytes of the value, highest first: 0x0102 with bytes = 2 takes shifts 8 and 0
// and gives 01 02. Bits above that width are dropped, so the value must fit.
void appendBigEndian(QByteArray& out, quint32 value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out.append(static_cast<char>((value >> shift) & 0xFF));
}

// Takes bytes from the front of a pack; running past its end is "truncated".
class PackReader {
 public:
  explicit PackReader(QByteArrayView bytes) : bytes_(bytes) {}

  QByteArrayView take(qsizetype count) {
    // Compared with what is left, not as position_ + count, which could overflow for a huge count.
    if (count < 0 || count > bytes_.size() - position_) throw NotePackError("truncated");
    // A view into the pack, not a copy, so the pack must outlive it.
    const QByteArrayView taken = bytes_.sliced(position_, count);
    position_ += count;
    return taken;
  }
  quint16 u16() { return qFromBigEndian<quint16>(take(2).data()); }
  quint32 u32() { return qFromBigEndian<quint32>(take(4).data()); }
  bool atEnd() const { return position_ == bytes_.size(); }

 private:
  QByteArrayView bytes_;
  qsizetype position_ = 0;
};

QString strictUtf8(QByteArrayView bytes) {
  QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decode(bytes);
  // The decoding happens on conversion to QString, so the error state means something only after
  // that. Being stateless, the decoder also counts a sequence cut off at the end as an error.
  if (decode.hasError()) throw NotePackError("malformed UTF-8");
  return text;
}

models::NoteDoc noteOf(QByteArrayView text) {
  // Called for its check alone, so that bad bytes are reported as malformed UTF-8 before the
  // parser sees them.
  strictUtf8(text);
  models::Json json;
  try {
    json = models::Json::parse(text.begin(), text.end());
  } catch (const models::Json::parse_error& error) {
    throw NotePackError(error.what());
  }
  if (!json.is_object()) throw NotePackError("bad note json: not an object");
  try {
    return models::noteDocFromJson(json);
  } catch (const models::JsonError&) {
    throw NotePackError("bad note json: JsonError");
  } catch (const models::Json::exception&) {
    throw NotePackError("bad note json: json exception");
  }
}

}  // namespace

QByteArray packNote(const models::NoteDoc& note, const NoteFiles& files) {
  const QByteArray text = models::jsonBytes(models::noteDocToJson(note));
  QByteArray pack;
  pack.append(kMagic);
  appendBigEndian(pack, static_cast<quint32>(text.size()), 4);
  pack.append(text);
  // Collected first because the count precedes the entries. A referenced file that the map lacks
  // is left out, and unpackNote then refuses the pack, so hand over all of them for a readable
  // one.
  QList<QString> kept;
  for (const QString& name : note.files()) {
    if (files.contains(name)) kept.append(name);
  }
  appendBigEndian(pack, static_cast<quint32>(kept.size()), 2);
  for (const QString& name : kept) {
    const QByteArray utf8 = name.toUtf8();
    const QByteArray& bytes = files.at(name);
    appendBigEndian(pack, static_cast<quint32>(utf8.size()), 2);
    pack.append(utf8);
    appendBigEndian(pack, static_cast<quint32>(bytes.size()), 4);
    pack.append(bytes);
  }
  return pack;
}

UnpackedNote unpackNote(QByteArrayView pack) {
  PackReader reader(pack);
  if (reader.take(kMagic.size()) != kMagic) throw NotePackError("not a note");
  const quint32 textLength = reader.u32();
  UnpackedNote unpacked{.note = noteOf(reader.take(textLength)), .files = {}};
  const quint16 count = reader.u16();
  for (quint16 i = 0; i < count; ++i) {
    // The inner u16() runs first and moves the reader two bytes on; take() then cuts the name that
    // follows.
    const QString name = strictUtf8(reader.take(reader.u16()));
    const quint32 size = reader.u32();
    // Copied, as the pack is only borrowed; a name that occurs twice keeps the later data.
    unpacked.files[name] = reader.take(size).toByteArray();
  }
  if (!reader.atEnd()) throw NotePackError("trailing bytes");
  // Checked in this direction only: files the document does not name stay in the result.
  for (const QString& name : unpacked.note.files()) {
    if (!unpacked.files.contains(name)) throw NotePackError("missing attachment");
  }
  return unpacked;
}

QString noteFileName(const models::NoteDoc& note) {
  QString title;
  for (const models::NoteBlock& block : note.blocks) {
    if (block.t == models::NoteBlockType::img || block.t == models::NoteBlockType::audio) continue;
    title = models::cleanNoteText(block.text);
    if (!title.isEmpty()) break;
  }
  if (title.isEmpty()) title = t(QStringLiteral("笔记"));
  // Cut by code points rather than UTF-16 units, so no surrogate pair is split: 25 emoji of two
  // units each become 20, which is 40 units.
  const QList<uint> points = title.toUcs4();
  title = QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), std::min<qsizetype>(points.size(), 20));
  title.replace(u'/', u'_').replace(u'\\', u'_');
  return title + QStringLiteral(".snote");
}

}  // namespace velaro::app::favorites
