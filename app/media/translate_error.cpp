/*
 * Gives a translation failure its Chinese message by kind and hands it to the BindingsFailure
 * base, and implements the translator whose requests end in the unavailable kind.
 */
#include "media/relay_translator.h"

namespace velaro::app::media {
namespace {

QString translateText(TranslateError::Kind kind) {
  switch (kind) {
    case TranslateError::Kind::unavailable:
      return QStringLiteral("翻译暂不可用");
    case TranslateError::Kind::userLimit:
      return QStringLiteral("今天的翻译次数已用完，明天再试");
    case TranslateError::Kind::busy:
      return QStringLiteral("翻译服务今天繁忙，明天再试");
    case TranslateError::Kind::sameLanguage:
      return QStringLiteral("已经是当前语言");
    case TranslateError::Kind::network:
      return QStringLiteral("翻译失败，请检查网络");
    case TranslateError::Kind::failed:
      // Leaves the switch for the general text below, which also serves a value outside the
      // enumeration.
      break;
  }
  return QStringLiteral("翻译失败，请稍后再试");
}

}  // namespace

TranslateError::TranslateError(Kind kind, QString detail)
    : BindingsFailure("TranslateError", translateText(kind)), kind_(kind), detail_(std::move(detail)) {}

QCoro::Task<Translation> NoRelayTranslator::translate(std::shared_ptr<models::SubAccount>, QString, QString) {
  throw TranslateError(TranslateError::Kind::unavailable);
  // Unreachable, but a co_return makes this function a coroutine, so the exception is kept in the
  // task and appears when it is awaited.
  co_return {};
}

}  // namespace velaro::app::media
