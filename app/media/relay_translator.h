#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <memory>

#include "bindings/core_exceptions.h"
#include "media/blob_client.h"
#include "models/accounts.h"

// Translation of message texts through the relay. Owned by AppState, main
// thread only.
namespace velaro::app::media {

using app::Translation;

class TranslateError : public BindingsFailure {
 public:
  enum class Kind { unavailable, userLimit, busy, sameLanguage, network, failed };
  explicit TranslateError(Kind kind, QString detail = {});
  Kind kind() const { return kind_; }
  const QString& detail() const { return detail_; }

 private:
  Kind kind_;
  QString detail_;
};

class RelayTranslator {
 public:
  virtual ~RelayTranslator() = default;
  virtual QCoro::Task<Translation> translate(std::shared_ptr<models::SubAccount> account, QString text,
                                             QString target) = 0;
};

// Until the translation client exists: translation is unavailable.
class NoRelayTranslator final : public RelayTranslator {
 public:
  QCoro::Task<Translation> translate(std::shared_ptr<models::SubAccount> account, QString text,
                                     QString target) override;
};

}  // namespace velaro::app::media
