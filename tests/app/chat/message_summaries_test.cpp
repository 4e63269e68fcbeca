/*
 * Checks the two one-line texts made from a message, and the label of a burn time. Each table row
 * holds a message with the preview and the summary expected for it, and one parameterized test
 * runs both functions on it. The preview withholds what the reader may not see, such as burning,
 * sealed or recalled content, while the summary still names that content.
 */
#include "chat/message_summaries.h"

#include <gtest/gtest.h>

#include "message_builders.h"
#include "models/note_file.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using fixtures::media;
using fixtures::message;

// The name becomes part of the test's name, so GoogleTest needs it to be unique in the table and
// made of letters and digits.
struct SummaryCase {
  const char* name;
  models::Message message;
  QString preview;
  QString summary;
};

class MessageTexts : public ::testing::TestWithParam<SummaryCase> {};

// Both functions run on the same message, so a row shows side by side where the two texts must
// differ.
TEST_P(MessageTexts, PreviewHidesAndSummaryNames) {
  EXPECT_EQ(messagePreview(GetParam().message), GetParam().preview);
  EXPECT_EQ(messageSummary(GetParam().message), GetParam().summary);
}

// An empty name is allowed and must leave the bare label, without a trailing space.
LocationInfo place(const QString& name) {
  LocationInfo location;
  location.name = name;
  return location;
}

CardInfo card() {
  CardInfo info;
  info.username = QStringLiteral("alice");
  return info;
}

const QString kImage = QStringLiteral("image");
const QString kFile = QStringLiteral("file");

// A note has the same kind as an ordinary file, and its MIME type is what sets it apart. Its title
// is the file name without the ".snote" ending, so a file named just ".snote" has no title.
MediaInfo note(const QString& name) {
  MediaInfo info = media(kFile, name);
  info.mime = QString::fromLatin1(models::kNoteMime);
  return info;
}

// State wins over content in the preview: an image with a burn time of 10 shows the burn label,
// and once burned it shows the destroyed text, yet its summary stays the image label. Recalled
// messages are worded by who sent them. For files, the preview gives a general label and the
// summary the file name, both followed by the trimmed caption; a caption of blanks adds nothing.
// Stickers differ from images in the summary but not in the preview.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageTexts,
    ::testing::Values(
        SummaryCase{"text", message({.text = QStringLiteral("你好")}), QStringLiteral("你好"), QStringLiteral("你好")},
        SummaryCase{"image", message({.media = media(kImage)}), QStringLiteral("[图片]"), QStringLiteral("[图片]")},
        SummaryCase{"sticker", message({.media = media(kImage, {}, {}, true)}), QStringLiteral("[图片]"),
                    QStringLiteral("[表情]")},
        SummaryCase{"video", message({.media = media(QStringLiteral("video"))}), QStringLiteral("[视频]"),
                    QStringLiteral("[视频]")},
        SummaryCase{"voice", message({.media = media(QStringLiteral("audio"))}), QStringLiteral("[语音]"),
                    QStringLiteral("[语音]")},
        SummaryCase{"pdfWithCaption", message({.media = media(kFile, QStringLiteral("a.pdf"), QStringLiteral(" 合同 "))}),
                    QStringLiteral("[文件] 合同"), QStringLiteral("[a.pdf] 合同")},
        SummaryCase{"blankCaption", message({.media = media(kFile, QStringLiteral("a.pdf"), QStringLiteral("  "))}),
                    QStringLiteral("[文件]"), QStringLiteral("[a.pdf]")},
        // A note is named by its title, not as a file.
        SummaryCase{"note", message({.media = note(QStringLiteral("购物清单.snote"))}), QStringLiteral("[笔记] 购物清单"),
                    QStringLiteral("[笔记] 购物清单")},
        SummaryCase{"noteWithoutTitle", message({.media = note(QStringLiteral(".snote"))}), QStringLiteral("[笔记]"),
                    QStringLiteral("[笔记]")},
        SummaryCase{"burningNote", message({.media = note(QStringLiteral("秘密.snote")), .burnTtl = 10}),
                    QStringLiteral("[阅后即焚]"), QStringLiteral("[笔记] 秘密")},
        SummaryCase{"place", message({.location = place(QStringLiteral("天安门"))}), QStringLiteral("[位置] 天安门"),
                    QStringLiteral("[位置] 天安门")},
        SummaryCase{"placeWithoutName", message({.location = place({})}), QStringLiteral("[位置]"),
                    QStringLiteral("[位置]")},
        SummaryCase{"card", message({.card = card()}), QStringLiteral("[名片] alice"), QStringLiteral("[名片] alice")},
        SummaryCase{"myRecalled", message({.out = true, .text = QStringLiteral("x"), .recalled = true}),
                    QStringLiteral("你撤回了一条消息"), QStringLiteral("x")},
        SummaryCase{"theirRecalled", message({.text = QStringLiteral("x"), .recalled = true}),
                    QStringLiteral("对方撤回了一条消息"), QStringLiteral("x")},
        SummaryCase{"burningImage", message({.media = media(kImage), .burnTtl = 10}), QStringLiteral("[阅后即焚]"),
                    QStringLiteral("[图片]")},
        SummaryCase{"burnedImage", message({.media = media(kImage), .burnTtl = 10, .burned = models::BurnEnd::viewed}),
                    QStringLiteral("阅后即焚消息已销毁"), QStringLiteral("[图片]")},
        SummaryCase{"pinSealed", message({.text = QStringLiteral("秘密"), .sealed = QByteArray("s")}),
                    QStringLiteral("[带 PIN 码的消息]"), QStringLiteral("秘密")}),
    [](const auto& row) { return std::string(row.param.name); });

// Minutes are used when the seconds divide evenly by 60, so 120 becomes 2 minutes while 90 stays
// in seconds rather than being rounded. Values under a minute, such as 5, also stay in seconds.
TEST(BurnTtlLabel, MinutesOnlyForWholeMinutes) {
  EXPECT_EQ(burnTtlLabel(5), QStringLiteral("5 秒"));
  EXPECT_EQ(burnTtlLabel(90), QStringLiteral("90 秒"));
  EXPECT_EQ(burnTtlLabel(60), QStringLiteral("1 分钟"));
  EXPECT_EQ(burnTtlLabel(120), QStringLiteral("2 分钟"));
  EXPECT_EQ(burnTtlLabel(300), QStringLiteral("5 分钟"));
}

}  // namespace
}  // namespace velaro::app::chat
