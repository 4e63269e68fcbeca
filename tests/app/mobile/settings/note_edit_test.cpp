// The one-line edit page's model: its counter of user-perceived characters,
// the limit it holds and the text it hands over.
#include <gtest/gtest.h>

#include "mobile/settings/note_edit_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QString repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(NoteEdit, TheLimitCountsWhatTheUserSees) {
  // Two zero-width joiners hold the three figures together, 8 UTF-16 units in all. Three such
  // emoji are 24 units, yet the counter has to say 3.
  const QString family = QStringLiteral("👨‍👩‍👧");  // three people joined into one
  // taken is what edit returns. counter is read after the edit, so for a refused text it counts
  // the text that was kept.
  struct Case {
    const char* what;
    QString initial;
    int maxLength;
    QString typed;
    bool taken;
    QString counter;
  };
  const Case cases[] = {
      {"an empty field", {}, NoteEditModel::kDefaultMaxLength, {}, true, "0/20"},
      {"20 emoji fill the field", {}, NoteEditModel::kDefaultMaxLength, repeated("😀", 20), true, "20/20"},
      {"a 21st emoji is refused", repeated("😀", 20), NoteEditModel::kDefaultMaxLength, repeated("😀", 21), false, "20/20"},
      {"a joined emoji counts once", {}, 3, family + family + family, true, "3/3"},
      {"an accent on its letter counts once", {}, 2, QStringLiteral("e\u0301a"), true, "2/2"},
      {"a longer kept text may be shortened", QStringLiteral("abcdef"), 3, QStringLiteral("abcde"), true, "5/3"},
      {"but not lengthened", QStringLiteral("abcdef"), 3, QStringLiteral("abcdefg"), false, "6/3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NoteEditModel model({.title = QStringLiteral("身份备注"), .initialText = c.initial, .maxLength = c.maxLength});
    // A refused text changes nothing. With a limit of 3 and abcdef kept, the shorter abcde is
    // taken although it is still too long, and counts 5/3; abcdefg is refused and leaves 6/3.
    EXPECT_EQ(model.edit(c.typed), c.taken);
    EXPECT_EQ(model.text(), c.taken ? c.typed : c.initial);
    EXPECT_EQ(model.counter(), c.counter);
  }
}

TEST(NoteEdit, SavingHandsOverTheTextAsTyped) {
  QStringList saved;
  NoteEditModel model({.title = QStringLiteral("身份备注"),
                       .initialText = QStringLiteral("旧"),
                       .hint = QStringLiteral("只在本机显示"),
                       .save = [&](const QString& text) { saved.append(text); }});
  EXPECT_EQ(model.text(), QStringLiteral("旧"));
  ASSERT_TRUE(model.edit(QStringLiteral("  新的备注 ")));
  // save passes the present text to the callback; the two spaces in front and the one behind must
  // arrive unchanged.
  model.save();
  EXPECT_EQ(saved, QStringList{QStringLiteral("  新的备注 ")}) << "the page trims nothing";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
