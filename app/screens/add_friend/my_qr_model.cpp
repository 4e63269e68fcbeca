/*
 * One current invite is kept for the account, and the page reads its text, countdown and validity
 * choices from it. regenerate is where the invite gets replaced: the constructor, choose and tick
 * all go through it, and its signals make the page read again. A one-second timer drives tick,
 * which either replaces an expired invite or just moves the countdown. Saving runs as a detached
 * coroutine that may outlast the model.
 */
#include "screens/add_friend/my_qr_model.h"

#include <QSaveFile>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "models/account_name.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "runtime/errors.h"
#include "screens/add_friend/qr_png.h"
#include "ui/feedback.h"

namespace velaro::app {

namespace {

constexpr std::int64_t kDaySeconds = 86'400;

QString padded(std::int64_t value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// QSaveFile writes to a temporary file and puts it in place at commit, so a failure before that
// leaves a file already at the path as it was. A short write counts as a failure too.
void writeFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw StateError(file.errorString());
  }
}

}  // namespace

const QList<std::int64_t> MyQrModel::kValidities = {3'600, 86'400, 604'800, 2'592'000};

MyQrModel::MyQrModel(MyQrServices services, AccountPtr account, bool embedded, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      clock_(services.clock),
      clipboard_(services.clipboard),
      saveDialog_(services.saveDialog),
      account_(std::move(account)),
      embedded_(embedded),
      subscription_(services.state, [this] { emit changed(); }) {
  // The first invite is made before the ticker starts, so that tick has a real expiry to test.
  regenerate();
  ticker_ = clock_.startRepeating(1000, [this] { tick(); });
}

QString MyQrModel::name() const { return models::accountName(*account_); }

QString MyQrModel::idLine() const {
  return account_->nickname.isEmpty() ? QString() : QStringLiteral("ID: ") + account_->username();
}

QVariantMap MyQrModel::avatar() const { return avatarMap(chat::accountAvatar(*account_)); }

QString MyQrModel::expiresIn() const {
  return t(QStringLiteral("{p0} 后失效"), {{QStringLiteral("p0"), remainingLabel(invite_.e - now())}});
}

QVariantList MyQrModel::choices() const {
  QVariantList list;
  for (const std::int64_t seconds : kValidities) {
    list.append(QVariantMap{{QStringLiteral("seconds"), QVariant::fromValue<qint64>(seconds)},
                            {QStringLiteral("label"), durationLabel(seconds)},
                            {QStringLiteral("selected"), seconds == validity_}});
  }
  return list;
}

// A full day already counts in days: 86'400 gives 1 day and 604'800 gives 7, while 3'600 gives 1
// hour.
QString MyQrModel::durationLabel(std::int64_t seconds) {
  if (seconds < kDaySeconds) {
    return t(QStringLiteral("{p0} 小时"), {{QStringLiteral("p0"), QString::number(seconds / 3'600)}});
  }
  return t(QStringLiteral("{p0} 天"), {{QStringLiteral("p0"), QString::number(seconds / kDaySeconds)}});
}

// Time already past is clamped to 00:00:00. For example, 3'725 seconds give 01:02:05, and 90'000
// seconds are 25 hours, so 1 day and 1 hour.
QString MyQrModel::remainingLabel(models::Duration left) {
  const std::int64_t seconds = std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(left).count());
  const std::int64_t hours = seconds / 3'600;
  if (hours >= 24) {
    return t(QStringLiteral("{p0} 天 {p1} 小时"),
             {{QStringLiteral("p0"), QString::number(hours / 24)}, {QStringLiteral("p1"), QString::number(hours % 24)}});
  }
  return padded(hours) + u':' + padded(seconds / 60 % 60) + u':' + padded(seconds % 60);
}

void MyQrModel::choose(qint64 seconds) {
  // A value that is not on offer changes nothing. Choosing the current validity again still issues
  // a new invite.
  if (!kValidities.contains(seconds)) return;
  validity_ = seconds;
  regenerate();
  emit choicesChanged();
}

void MyQrModel::regenerate() {
  invite_ = state_.createInvite(account_, std::chrono::seconds(validity_));
  emit inviteChanged();
  // The countdown is computed from the invite's expiry, so it has to be announced along with the
  // invite.
  emit countdownChanged();
}

void MyQrModel::tick() {
  if (invite_.isExpired(now())) {
    regenerate();
  } else {
    emit countdownChanged();
  }
}

void MyQrModel::copyLink() {
  clipboard_.setText(invite_.toUri());
  showSnack(ui_, t(QStringLiteral("已复制")));
}

void MyQrModel::save() { startDetached(runSave(), QStringLiteral("save QR image")); }

QCoro::Task<void> MyQrModel::runSave() {
  const QPointer<MyQrModel> self(this);
  std::exception_ptr failure;
  bool saved = false;
  try {
    // The picture is rendered before the dialog opens: a tick may replace the invite while the
    // user picks a file, and the model may be gone afterwards. Writing the file therefore uses
    // only locals.
    const QByteArray png = renderQrPng(invite_.toUri(), name(), chat::accountAvatar(*account_));
    QCoro::Task<std::optional<QString>> choosing = saveDialog_.chooseFile(QStringLiteral("sorvani-qr.png"));
    const std::optional<QString> path = co_await std::move(choosing);
    if (path) {
      writeFile(*path, png);
      saved = true;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Members may be used again only after this test. A dialog that gave no path falls through
  // without a snack.
  if (!self) co_return;
  if (failure) {
    showSnack(ui_, t(QStringLiteral("保存失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
  } else if (saved) {
    showSnack(ui_, t(QStringLiteral("已保存")));
  }
}

}  // namespace velaro::app

#include "moc_my_qr_model.cpp"
