/*
 * Asks who may see a moment and turns the key of the chosen option into a bool, which the awaiting
 * coroutine returns to its caller.
 */
#include "screens/moments/moment_audience_model.h"

#include <QVariantMap>

#include "l10n/localisation.h"
#include "services/moments/moment_service.h"

namespace velaro::app {
namespace {

// options() gives these keys out and choose() compares against them, so both must keep using the
// same constants.
const QString kAudiencePublic = QStringLiteral("moment-audience-public");
const QString kAudiencePick = QStringLiteral("moment-audience-pick");

}  // namespace

QString MomentAudienceModel::title() const { return t(QStringLiteral("谁可以看")); }

QVariantList MomentAudienceModel::options() const {
  return {
      QVariantMap{{QStringLiteral("key"), kAudiencePublic},
                  {QStringLiteral("icon"), QStringLiteral("🌐")},
                  {QStringLiteral("title"), t(QStringLiteral("所有好友（公开）"))},
                  {QStringLiteral("subtitle"), t(QStringLiteral("所有好友都能看，也会显示在你的个人页上"))}},
      QVariantMap{{QStringLiteral("key"), kAudiencePick},
                  {QStringLiteral("icon"), QStringLiteral("👥")},
                  {QStringLiteral("title"), t(QStringLiteral("选择好友"))},
                  {QStringLiteral("subtitle"),
                   t(QStringLiteral("最多选 {p0} 人"),
                     {{QStringLiteral("p0"), QString::number(moments::MomentService::kMaxViewers)}})}},
  };
}

// A key that matches neither option finishes nothing, so the dialog stays open.
void MomentAudienceModel::choose(const QString& key) {
  if (key == kAudiencePublic) finish(true);
  if (key == kAudiencePick) finish(false);
}

QCoro::Task<std::optional<bool>> chooseMomentAudience(WindowUiHost& ui, bool sheet) {
  const std::optional<QVariant> result = co_await ui.show(new MomentAudienceModel(sheet, &ui));
  // Dismissal stays an empty optional; folded into false, it would read as a request to pick
  // friends.
  if (!result) co_return std::nullopt;
  co_return result->toBool();
}

}  // namespace velaro::app

#include "moc_moment_audience_model.cpp"
