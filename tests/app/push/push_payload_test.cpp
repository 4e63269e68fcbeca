/*
 * Table tests for the two steps from a push message to its notification: pushFromData turns the
 * data map into a payload or nothing, and pushNotificationText picks the text from that payload
 * and the current time. No payload still gives a general text.
 */
#include "push/push_payload.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(PushPayloadTest, Decoding) {
  // The ts may be a string, an integer or a double, but must be whole: 1750000000123.0 passes, 5.5
  // does not. A kind outside the known ones fails even with a good ts.
  const struct {
    QVariantMap data;
    std::optional<PushPayload> payload;
  } cases[] = {
      {{{"kind", "msg"}, {"ts", "1750000000123"}}, PushPayload{PushType::msg, 1750000000123}},
      {{{"kind", "msg"}, {"ts", qint64(1750000000123)}}, PushPayload{PushType::msg, 1750000000123}},
      {{{"kind", "voice"}, {"ts", 1750000000123.0}}, PushPayload{PushType::voice, 1750000000123}},
      {{{"kind", "video"}, {"ts", 5}}, PushPayload{PushType::video, 5}},
      {{{"kind", "text"}, {"ts", "5"}}, std::nullopt},
      {{{"kind", "end"}, {"ts", "5"}}, std::nullopt},
      {{{"kind", "msg"}, {"ts", "5.5"}}, std::nullopt},
      {{{"kind", "msg"}, {"ts", 5.5}}, std::nullopt},
      {{{"kind", "msg"}, {"ts", "soon"}}, std::nullopt},
      {{{"kind", "msg"}}, std::nullopt},
      {{{"ts", "5"}}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pushFromData(c.data), c.payload) << c.data.value("kind").toString().toStdString();
}

TEST(PushPayloadTest, Texts) {
  constexpr qint64 kNow = 1'750'000'000'000;
  // Age matters for calls alone: 60'000 ms old is still incoming, 61'000 ms is missed, while a
  // message 600'000 ms old keeps its text.
  const struct {
    std::optional<PushPayload> payload;
    PushNotificationText text;
  } cases[] = {
      {std::nullopt, {"你有一条新通知", false}},
      {PushPayload{PushType::msg, kNow}, {"你收到一条新消息", false}},
      {PushPayload{PushType::voice, kNow - 60'000}, {"语音来电", true}},
      {PushPayload{PushType::video, kNow - 1'000}, {"视频来电", true}},
      {PushPayload{PushType::voice, kNow - 61'000}, {"未接来电", false}},
      {PushPayload{PushType::msg, kNow - 600'000}, {"你收到一条新消息", false}},
  };
  for (const auto& c : cases) EXPECT_EQ(pushNotificationText(c.payload, kNow), c.text) << c.text.text.toStdString();
}

}  // namespace
}  // namespace velaro::app
