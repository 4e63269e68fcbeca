#pragma once

#include <functional>

#include "media/blob_client.h"
#include "media/relay_translator.h"

// Translation of message texts through the relay's signed translate request,
// carried by the blob client. Main thread only.
namespace velaro::app::media {

inline constexpr qsizetype kMaxTranslatedChars = 2'000;

class BlobRelayTranslator final : public RelayTranslator {
 public:
  // client gives the application's blob client, or none in offline mode.
  explicit BlobRelayTranslator(std::function<BlobClient*()> client) : client_(std::move(client)) {}

  // TranslateError for the relay's refusals and network failures; the text
  // is cut to its first 2,000 UTF-16 units.
  QCoro::Task<Translation> translate(std::shared_ptr<models::SubAccount> account, QString text,
                                     QString target) override;

 private:
  std::function<BlobClient*()> client_;
};

// Whether a translation from source into target would change nothing: same
// primary language, Chinese told apart by script (zh-TW, zh-HK, zh-Hant).
bool sameLanguage(const QString& source, const QString& target);

}  // namespace velaro::app::media
