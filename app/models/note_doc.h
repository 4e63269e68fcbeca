#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

#include "models/enum_texts.h"
#include "models/json_codec.h"
#include "models/ordered_map.h"

// Rich-text notes: paragraphs, lists and to-dos with bold spans, images and
// voice recordings.
namespace velaro::app::models {

enum class NoteBlockType { p, ul, ol, todo, img, audio };

struct BoldSpan {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const BoldSpan&) const = default;
};

// Fields a block type does not use stay empty, false or 0.
struct NoteBlock {
  NoteBlockType t = NoteBlockType::p;
  QString text;
  QList<BoldSpan> bold;
  bool done = false;  // to-do blocks
  QString file;       // the attachment of image and audio blocks
  std::int64_t w = 0;
  std::int64_t h = 0;
  QByteArray thumb;
  std::int64_t durationMs = 0;

  static NoteBlock image(QString file, std::int64_t w, std::int64_t h, QByteArray thumb);
  static NoteBlock audio(std::int64_t durationMs, QString file);
  static NoteBlock textBlock(NoteBlockType t, QString text, QList<BoldSpan> bold = {}, bool done = false);
  bool isMedia() const { return t == NoteBlockType::img || t == NoteBlockType::audio; }
  bool operator==(const NoteBlock&) const = default;
};

struct NoteDoc {
  std::int64_t v = 1;
  QList<NoteBlock> blocks;

  // The attachment names of the image and audio blocks, in block order.
  OrderedSet<QString> files() const;
  // No image or audio, and no text but zero-width and white space.
  bool isEmpty() const;
  // The text lines joined with line feeds.
  QString plainText() const;
  // The text lines after the first one.
  QString summary() const;
  const NoteBlock* firstImage() const;
  bool operator==(const NoteDoc&) const = default;
};

// The text with zero-width spaces removed and white space trimmed.
QString cleanNoteText(const QString& text);

// A block whose type is unknown or missing is dropped on reading.
Json noteDocToJson(const NoteDoc& note);
NoteDoc noteDocFromJson(const Json& json);

template <>
struct EnumTexts<NoteBlockType> {
  static constexpr std::array values{
      std::pair{NoteBlockType::p, "p"},     std::pair{NoteBlockType::ul, "ul"},
      std::pair{NoteBlockType::ol, "ol"},   std::pair{NoteBlockType::todo, "todo"},
      std::pair{NoteBlockType::img, "img"}, std::pair{NoteBlockType::audio, "audio"}};
};

template <>
struct Codec<NoteDoc> : FunctionCodec<NoteDoc, noteDocToJson, noteDocFromJson> {};

}  // namespace velaro::app::models
