/*
 * Carries a move code from opening to outcome: the opened document is counted for a question,
 * imported on a yes, and the result turned into a snack. Exceptions are kept in failure and
 * reported after the try blocks. page is tested after each await, since the page may go during any
 * of them.
 */
#include "screens/account/run_move_in.h"

#include "l10n/localisation.h"
#include "moves/account_export.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The opened export holds the accounts' private keys: wiped on every way out.
struct WipedDocument {
  models::Json json;
  ~WipedDocument() { wipeExportDocument(json); }
};

QString failureText(const std::exception_ptr& failure) {
  if (isConnectionError(failure)) return t(QStringLiteral("请先连接网络"));
  return t(QStringLiteral("导入失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
}

// An export refusal's own words; none for other failures.
std::optional<QString> exportRefusal(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const AccountExportException& refusal) {
    return refusal.message();
  } catch (...) {
    return std::nullopt;
  }
}

ConfirmRequest importQuestion(const AccountExportCounts& counts) {
  return {.title = t(QStringLiteral("导入账号？")),
          .content = t(QStringLiteral("将导入 {p0} 个账号、{p1} 个好友、{p2} 个群。导入后，原设备上的这些账号会自动下线。"),
                       {{QStringLiteral("p0"), QString::number(counts.accounts)},
                        {QStringLiteral("p1"), QString::number(counts.friends)},
                        {QStringLiteral("p2"), QString::number(counts.groups)}}),
          .confirmLabel = t(QStringLiteral("导入")),
          .destructive = false,
          .icon = {}};
}

}  // namespace

QString moveInOutcome(const AccountImportResult& result) {
  QStringList lines;
  // Zero counts add no line: 2 imported, 0 skipped and 1 failed give two lines, from the first and
  // third texts.
  const auto line = [&](std::int64_t count, const char16_t* text) {
    if (count > 0) lines.append(t(QString::fromUtf16(text), {{QStringLiteral("p0"), QString::number(count)}}));
  };
  line(result.imported, u"已导入 {p0} 个账号");
  line(result.skipped, u"{p0} 个账号本机已有，已跳过");
  line(result.failed, u"{p0} 个账号导入失败，请检查网络后重试");
  return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool> runMoveIn(UiHost& ui, AccountMoves& moves, MasterPtr identity, QString code,
                            QPointer<QObject> page) {
  WipedDocument document;
  std::exception_ptr failure;
  try {
    QCoro::Task<models::Json> opening = moves.openMoveCode(identity, code);
    document.json = co_await std::move(opening);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // An export refusal explains itself; other failures get the connection or general import
    // wording.
    if (page) showSnack(ui, exportRefusal(failure).value_or(failureText(failure)));
    co_return false;
  }
  if (!page) co_return false;

  AccountImportResult result;
  try {
    // Inside the try, so an exception while counting is reported like a failed import.
    ConfirmRequest question = importQuestion(accountExportCounts(document.json));
    QCoro::Task<std::optional<bool>> asking = showConfirmDialog(ui, std::move(question));
    const std::optional<bool> confirmed = co_await std::move(asking);
    // An empty answer differs from true just as false does, so nothing short of a yes imports.
    if (confirmed != true || !page) co_return false;
    // The file's deletion needs only who uploaded it, none of the keys.
    models::Json mover = models::Json::object();
    // Has to be read before the document is moved into importAccounts() below; without the entry,
    // mover stays an empty object.
    if (const auto found = document.json.find("mover"); found != document.json.end()) mover["mover"] = *found;
    QCoro::Task<AccountImportResult> importing = moves.importAccounts(identity, std::move(document.json));
    result = co_await std::move(importing);
    // When no account was imported, the file is left in place. The deletion is detached, so the
    // outcome doesn't wait for it.
    if (result.imported > 0) {
      startDetached(moves.clearMoveFile(identity, code, std::move(mover)), QStringLiteral("clear the move file"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (page) showSnack(ui, failureText(failure));
    co_return false;
  }
  // The import has run by now, but with its page gone the outcome isn't shown and the caller gets
  // false.
  if (!page) co_return false;
  showSnack(ui, moveInOutcome(result));
  co_return result.imported > 0;
}

}  // namespace velaro::app
