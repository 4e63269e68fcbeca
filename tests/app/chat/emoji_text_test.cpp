/*
 * Checks how a message text is cut into runs of plain text and single emoji. Each row pairs a text
 * with its expected runs, and one parameterized test compares them whole, so order, text and the
 * emoji flag all count. Neighbouring emoji stay separate runs, while a sequence of several code
 * points that shows as one emoji must not be split. A text without emoji gives an empty list, not
 * one plain run.
 */
#include "chat/emoji_text.h"

#include <gtest/gtest.h>

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

struct RunsCase {
  const char* name;
  QString text;
  QList<TextRun> runs;  // empty: shown as plain text
};

class EmojiRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(EmojiRuns, CutsTheTextIntoRuns) { EXPECT_EQ(emojiRuns(GetParam().text), GetParam().runs); }

const QString kThumbsUp = QStringLiteral("👍");
const QString kFlag = QStringLiteral("🇨🇳");
// Three emoji of two units each and two joiners: 3 × 2 + 2 = 8 units that must stay in one run.
const QString kFamily = QStringLiteral("👨\u200D👩\u200D👧");
// The digit counts as emoji only through the two marks after it; the bare digits in digitsAndSigns
// give no runs.
const QString kKeycap = QStringLiteral("1\uFE0F\u20E3");
const QString kSkinTone = QStringLiteral("👋🏽");
// The flag is followed by five tag characters and the closing U+E007F, which must all stay with
// it.
const QString kTagFlag = QStringLiteral("🏴\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F");

INSTANTIATE_TEST_SUITE_P(
    Texts, EmojiRuns,
    ::testing::Values(
        RunsCase{"empty", QString(), {}}, RunsCase{"letters", QStringLiteral("你好 world"), {}},
        RunsCase{"digitsAndSigns", QStringLiteral("#1 * 2024"), {}},
        RunsCase{"textThenEmoji", QStringLiteral("Hi ") + kThumbsUp, {{QStringLiteral("Hi "), false}, {kThumbsUp, true}}},
        RunsCase{"emojiOnly", kThumbsUp + kThumbsUp, {{kThumbsUp, true}, {kThumbsUp, true}}},
        RunsCase{"flagIsOneUnit", QStringLiteral("去") + kFlag + QStringLiteral("了"),
                 {{QStringLiteral("去"), false}, {kFlag, true}, {QStringLiteral("了"), false}}},
        RunsCase{"joinedFamilyIsOneUnit", kFamily, {{kFamily, true}}},
        RunsCase{"keycapIsEmoji", kKeycap + QStringLiteral("号"), {{kKeycap, true}, {QStringLiteral("号"), false}}},
        RunsCase{"skinToneIsOneUnit", kSkinTone, {{kSkinTone, true}}},
        RunsCase{"tagSequenceIsOneUnit", kTagFlag, {{kTagFlag, true}}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace velaro::app::chat
