#include <gtest/gtest.h>

#include "media/blob_relay_translator.h"
#include "support/blob_relay_test.h"
#include "support/qt_await.h"

// Translation through the real relay's signed translate request (its test
// translator prefixes the target and guesses the source from the script).
namespace velaro::app::e2e {
namespace VELARO_FILE_SCOPE {

using media::TranslateError;
using velaro::testing::await;

class RelayTranslatorE2E : public testing::BlobRelayTest {
 protected:
  explicit RelayTranslatorE2E(relay_client::RelayProcess::Options options = {})
      : BlobRelayTest(std::move(options)) {}

  media::BlobRelayTranslator translator_{[this] { return &blobs_; }};
};

TEST_F(RelayTranslatorE2E, ATextOverTheLimitIsCutToWhatTheRelayTakes) {
  const media::Translation short_ = await(translator_.translate(client_.account, "你好", "en"));
  EXPECT_EQ(short_.source, "zh-CN");
  EXPECT_EQ(short_.text, "[en] 你好");

  const media::Translation cut = await(translator_.translate(client_.account, QString(2'001, u'a'), "de"));
  EXPECT_EQ(cut.text, "[de] " + QString(2'000, u'a'));

  // 1,999 units and then an emoji across the limit: the pair is not split.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  const media::Translation whole = await(translator_.translate(client_.account, QString(1'999, u'b') + emoji, "fr"));
  EXPECT_EQ(whole.text, "[fr] " + QString(1'999, u'b'));
}

class SwitchedOffTranslatorE2E : public RelayTranslatorE2E {
 protected:
  SwitchedOffTranslatorE2E() : RelayTranslatorE2E({{"--no-translate"}}) {}
};

TEST_F(SwitchedOffTranslatorE2E, ARelayWithoutTranslationIsUnavailable) {
  try {
    await(translator_.translate(client_.account, "hello", "ja"));
    ADD_FAILURE() << "the relay translated";
  } catch (const TranslateError& refused) {
    EXPECT_EQ(refused.kind(), TranslateError::Kind::unavailable);
    EXPECT_EQ(refused.detail(), "503 unavailable");
  }
}

}  // namespace
}  // namespace velaro::app::e2e
