/*
 * Builds the blocks of a note, derives its texts and file names, and stores it as JSON. A block's
 * type decides which keys follow "t": withBlockKeys() hands the matching tuple to the writer and
 * the reader alike, so the two cannot drift apart. The plain text, the summary and the check for
 * an empty note all rest on textLines(), and so agree on what counts as text.
 */
#include "models/note_doc.h"

#include <QStringList>
#include <algorithm>

#include "models/json_keys.h"

namespace velaro::app::models {

// A bold span: [start, end].
template <>
struct Codec<BoldSpan> : FieldList<2, &BoldSpan::start, &BoldSpan::end> {};

namespace {

constexpr auto typeKey = "t";

// Cleaned texts of the text blocks, empty ones left out.
QStringList textLines(const NoteDoc& note) {
  QStringList lines;
  for (const NoteBlock& block : note.blocks) {
    if (block.isMedia()) continue;
    if (QString line = cleanNoteText(block.text); !line.isEmpty()) lines.append(line);
  }
  return lines;
}

struct WhenTodo {
  static constexpr bool required = false;
  static bool write(const NoteBlock& block, bool) { return block.t == NoteBlockType::todo; }
};

constexpr auto imageKeys = std::tuple{
    key<Required>("file", &NoteBlock::file),
    key<Always>("w", &NoteBlock::w),
    key<Always>("h", &NoteBlock::h),
    key<Always>("thumb", &NoteBlock::thumb),
};

constexpr auto audioKeys =
    std::tuple{key<Required>("file", &NoteBlock::file), key<Always>("durationMs", &NoteBlock::durationMs)};

constexpr auto textKeys = std::tuple{
    key<Always>("text", &NoteBlock::text),
    key<WhenNotEmpty>("bold", &NoteBlock::bold),
    key<WhenTodo>("done", &NoteBlock::done),
};

// The keys after "t", by block type.
template <class Visit>
void withBlockKeys(NoteBlockType type, Visit visit) {
  // The tuples differ in type, so a visitor is called with one instead of a tuple being returned.
  // Every type without a case is stored as text; a new media type needs its own case, or its file
  // would not be saved.
  switch (type) {
    case NoteBlockType::img:
      return visit(imageKeys);
    case NoteBlockType::audio:
      return visit(audioKeys);
    default:
      return visit(textKeys);
  }
}

Json blockToJson(const NoteBlock& block) {
  Json out = Json::object();
  writeValue<Always>(out, typeKey, block.t);
  withBlockKeys(block.t, [&](const auto& keys) { writeKeys(out, block, keys); });
  return out;
}

std::optional<NoteBlock> blockFromJson(const Json& json) {
  const auto type = enumAt<NoteBlockType>(requireObject(json), typeKey);
  // An unknown type gives none and the block is skipped. A fault in the keys of a known type is
  // not caught here.
  if (!type) return std::nullopt;
  NoteBlock block{.t = *type};
  withBlockKeys(block.t, [&](const auto& keys) { readKeys(json, block, keys); });
  return block;
}

}  // namespace

namespace {

using Blocks = ListSkipping<NoteBlock, blockToJson, blockFromJson>;

// Skipped blocks are not in the list, so writing the note again leaves them out.
constexpr auto noteKeys =
    std::tuple{key<Always>("v", &NoteDoc::v), key<Always, Blocks>("blocks", &NoteDoc::blocks)};

}  // namespace

NoteBlock NoteBlock::image(QString file, std::int64_t w, std::int64_t h, QByteArray thumb) {
  return {.t = NoteBlockType::img, .file = std::move(file), .w = w, .h = h, .thumb = std::move(thumb)};
}

NoteBlock NoteBlock::audio(std::int64_t durationMs, QString file) {
  return {.t = NoteBlockType::audio, .file = std::move(file), .durationMs = durationMs};
}

NoteBlock NoteBlock::textBlock(NoteBlockType t, QString text, QList<BoldSpan> bold, bool done) {
  return {.t = t, .text = std::move(text), .bold = std::move(bold), .done = done};
}

OrderedSet<QString> NoteDoc::files() const {
  // A file that several blocks share is listed once.
  OrderedSet<QString> names;
  for (const NoteBlock& block : blocks) {
    if (block.isMedia()) names.insert(block.file);
  }
  return names;
}

bool NoteDoc::isEmpty() const {
  // A note with just an image is not empty although its plain text is; one with nothing but blank
  // text blocks is.
  return std::ranges::none_of(blocks, &NoteBlock::isMedia) && textLines(*this).isEmpty();
}

QString NoteDoc::plainText() const { return textLines(*this).join(u'\n'); }

// Drops the first line that is left after cleaning, not the first block: the blocks "", "Title",
// "a" and "b" give "a" and "b". A note of one line has an empty summary.
QString NoteDoc::summary() const { return textLines(*this).mid(1).join(u'\n'); }

const NoteBlock* NoteDoc::firstImage() const {
  const auto found = std::ranges::find(blocks, NoteBlockType::img, &NoteBlock::t);
  // The pointer leads into the note's own list and holds only while the note lives and its blocks
  // do not change.
  return found == blocks.end() ? nullptr : &*found;
}

QString cleanNoteText(const QString& text) {
  QString cleaned = text;
  // Zero-width spaces go before the trimming, which does not count them as white space: one at the
  // start would otherwise shield the blanks behind it.
  cleaned.remove(QChar(0x200B));
  return cleaned.trimmed();
}

Json noteDocToJson(const NoteDoc& note) { return writeObject(note, noteKeys); }
NoteDoc noteDocFromJson(const Json& json) { return readObject<NoteDoc>(json, noteKeys); }

}  // namespace velaro::app::models
