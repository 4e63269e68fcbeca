/*
 * Checks the byte layout of a packed note, what comes back when one is unpacked, and the file name
 * a note is given. Packs come from packNote or, where the bytes must be unusual or broken, from
 * handPack, which builds the same layout independently of packNote. Both kinds go through
 * unpackNote, and failureOf turns its NotePackError into text that a table of cases can compare.
 */
#include "services/favorites/note_pack.h"

#include <gtest/gtest.h>

#include <QtEndian>

namespace velaro::app::favorites {
namespace VELARO_FILE_SCOPE {

using models::NoteBlock;
using models::NoteBlockType;
using models::NoteDoc;

QByteArray bigEndian32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToBigEndian(value, bytes.data());
  return bytes;
}

// A pack written by hand: the document text and the entries as given.
QByteArray handPack(const QByteArray& text, const QList<std::pair<QByteArray, QByteArray>>& entries) {
  QByteArray pack = "SNOTE1" + bigEndian32(text.size()) + text;
  // Entry count and name lengths take two bytes, data lengths four, all high byte first.
  pack.append(char(entries.size() >> 8)).append(char(entries.size() & 0xFF));
  for (const auto& [name, data] : entries) {
    pack.append(char(name.size() >> 8)).append(char(name.size() & 0xFF)).append(name);
    pack.append(bigEndian32(data.size())).append(data);
  }
  return pack;
}

QString failureOf(const QByteArray& pack) {
  try {
    unpackNote(pack);
  } catch (const NotePackError& error) {
    return QString::fromUtf8(error.what());
  }
  // Stands for success, so a pack that reads without an error fails the comparison with an
  // expected message.
  return QStringLiteral("(read)");
}

const QByteArray kImageNote = R"({"v":1,"blocks":[{"t":"img","file":"a","w":2,"h":3,"thumb":""}]})";

TEST(NotePackTest, AnEmptyNoteIsThirtyOneBytes) {
  const QByteArray pack = packNote(NoteDoc{}, {});
  // Six bytes of magic, four of text length, 0x13 = 19 of JSON and two of entry count make 31. The
  // size is passed explicitly because the literal contains zero bytes.
  EXPECT_EQ(pack, QByteArray("SNOTE1\0\0\0\x13{\"v\":1,\"blocks\":[]}\0\0", 31));
  const UnpackedNote unpacked = unpackNote(pack);
  EXPECT_TRUE(unpacked.note.blocks.isEmpty());
  EXPECT_TRUE(unpacked.files.empty());
}

TEST(NotePackTest, TheReferencedFilesTravelAndOthersStayOut) {
  NoteDoc note;
  note.blocks = {NoteBlock::textBlock(NoteBlockType::p, "title"), NoteBlock::image("a", 2, 3, "t"),
                 NoteBlock::audio(900, "b")};
  const UnpackedNote unpacked = unpackNote(packNote(note, {{"a", "picture"}, {"b", "voice"}, {"c", "extra"}}));
  EXPECT_EQ(unpacked.files, (NoteFiles{{"a", "picture"}, {"b", "voice"}}));
  ASSERT_EQ(unpacked.note.blocks.size(), 3);
  EXPECT_EQ(unpacked.note.blocks[2].durationMs, 900);

  const UnpackedNote withExtra = unpackNote(handPack(kImageNote, {{"a", "p"}, {"z", "unreferenced"}}));
  EXPECT_EQ(withExtra.files.size(), 2u) << "an entry nothing names is returned too";
}

TEST(NotePackTest, ABrokenPackSaysWhy) {
  const QByteArray good = handPack(kImageNote, {{"a", "p"}});
  QByteArray longText = good;
  // Offset 6 is the length field behind the magic. It now claims as many bytes as the whole pack
  // has, more than are left after the field.
  longText.replace(6, 4, bigEndian32(good.size()));
  // A short prefix of the magic counts as truncated, a differing byte as not a note. Only the
  // start of each message is compared, as the JSON error has more text after it.
  const std::pair<QByteArray, const char*> cases[] = {
      {QByteArray(), "truncated"},
      {QByteArray("SNOTE"), "truncated"},
      {QByteArray("SNOTE2"), "not a note"},
      {QByteArray("\xD3NOTE1"), "not a note"},
      {QByteArray("SNOTE1"), "truncated"},
      {longText, "truncated"},
      {good + 'x', "trailing bytes"},
      {handPack("[1]", {}), "bad note json: "},
      {handPack(kImageNote, {}), "missing attachment"},
      {handPack(kImageNote, {{"\xFF", "p"}}), "malformed UTF-8"},
  };
  for (const auto& [pack, expected] : cases) {
    EXPECT_TRUE(failureOf(pack).startsWith(QString::fromUtf8(expected)))
        << pack.toHex().toStdString() << ": " << failureOf(pack).toStdString();
  }
  EXPECT_NE(failureOf(handPack("not json", {})), "(read)");
}

TEST(NotePackTest, TheFileNameComesFromTheFirstLine) {
  const auto named = [](QList<NoteBlock> blocks) { return noteFileName(NoteDoc{.v = 1, .blocks = std::move(blocks)}); };
  // A first block holding only a zero-width space and a blank gives no name, so the next one does,
  // with both kinds of slash replaced.
  EXPECT_EQ(named({NoteBlock::textBlock(NoteBlockType::p, QStringLiteral("\u200B ")),
                   NoteBlock::textBlock(NoteBlockType::p, "a/b\\c")}),
            "a_b_c.snote");
  EXPECT_EQ(named({NoteBlock::image("x", 1, 1, {})}), QStringLiteral("笔记.snote"));
  EXPECT_EQ(named({NoteBlock::textBlock(NoteBlockType::p, QString(30, 'x'))}), QString(20, 'x') + ".snote");
  const QString smile = QStringLiteral("😀");
  // Each smile is two UTF-16 units, so the 25 are 50 units and the kept 20 are 40; a cut at 20
  // units would leave ten.
  EXPECT_EQ(named({NoteBlock::textBlock(NoteBlockType::p, smile.repeated(25))}), smile.repeated(20) + ".snote")
      << "twenty characters, not twenty UTF-16 units";
}

}  // namespace
}  // namespace velaro::app::favorites
