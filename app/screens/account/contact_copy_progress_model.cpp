/*
 * Turns the account's incoming contact-copy job into a phase, a bar value and text lines. Each
 * getter looks the job up again and has its own answer for no job (None, -1 or an empty text), so
 * nothing here goes stale when a job is replaced. The subscription only emits changed, which makes
 * the bindings read again.
 */
#include "screens/account/contact_copy_progress_model.h"

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

QString counted(const char* key, std::int64_t count) {
  return t(QString::fromUtf8(key), {{QStringLiteral("p0"), QString::number(count)}});
}

}  // namespace

ContactCopyProgressModel::ContactCopyProgressModel(AppState& state, AccountPtr account, QObject* parent)
    : QObject(parent), account_(std::move(account)), subscription_(state, [this] { emit changed(); }) {}

ContactCopyProgressModel::Phase ContactCopyProgressModel::phase() const {
  // Points into the account's optional, so it must not be kept beyond the call.
  const models::ContactCopyJob* copy = job();
  if (!copy) return None;
  // Tested before done, so a job with an incomplete list reads Waiting whatever done says.
  if (!copy->listComplete()) return Waiting;
  return copy->done ? Done : Sending;
}

QString ContactCopyProgressModel::waitingLine() const {
  const models::ContactCopyJob* copy = job();
  return copy ? t(QStringLiteral("正在等待「{p0}」的手机…"), {{QStringLiteral("p0"), copy->name}}) : QString();
}

double ContactCopyProgressModel::progress() const {
  const models::ContactCopyJob* copy = job();
  // Also avoids dividing by zero. With next at 3 and 12 contacts in the list, the value is 0.25.
  if (!copy || copy->c.isEmpty()) return -1;
  return static_cast<double>(copy->next) / static_cast<double>(copy->c.size());
}

QString ContactCopyProgressModel::countLine() const {
  const models::ContactCopyJob* copy = job();
  return copy ? QString::number(copy->next) + QStringLiteral(" / ") + QString::number(copy->c.size()) : QString();
}

QString ContactCopyProgressModel::sentLine() const {
  const models::ContactCopyJob* copy = job();
  // Shown at 0 too, unlike the skipped and failed lines, so an existing job has a result line to
  // show.
  return copy ? counted("已向 {p0} 个联系人发出好友申请", copy->sent) : QString();
}

QString ContactCopyProgressModel::skippedLine() const {
  const models::ContactCopyJob* copy = job();
  return copy && copy->skipped > 0 ? counted("{p0} 个已经是好友或已申请过，跳过了", copy->skipped) : QString();
}

QString ContactCopyProgressModel::failedLine() const {
  const models::ContactCopyJob* copy = job();
  return copy && copy->failed > 0 ? counted("{p0} 个没发出去（对方版本太旧或不在同一个中继）", copy->failed) : QString();
}

}  // namespace velaro::app

#include "moc_contact_copy_progress_model.cpp"
