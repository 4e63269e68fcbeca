/*
 * Holds a draft of text and picked files and carries it through two detached coroutines, one that
 * adds files and one that publishes. Adding finds a source, awaits the pick and filters the result
 * against the room left. Publishing asks for the audience, then for the viewers if not everyone
 * may see the moment, and only then copies the draft and sends it. The model may be destroyed
 * during a wait, so adding(), picking() and publishing() hold a QPointer and test it before they
 * touch members again.
 */
#include "screens/moments/moment_composer_model.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/moments/moment_actions.h"
#include "screens/moments/moment_audience_model.h"
#include "screens/pickers/option_sheet_model.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/window_pickers.h"
#include "services/moments/moment_presentation.h"
#include "services/moments/moment_service.h"
#include "ui/feedback.h"

namespace velaro::app {

using moments::MomentService;

namespace {

// picking() compares the answer with the camera key only; the other choice falls through to the
// gallery.
QList<SheetOption> sourceOptions() {
  return {{.key = QStringLiteral("camera"), .icon = QStringLiteral("📷"), .label = t(QStringLiteral("拍照片"))},
          {.key = QStringLiteral("gallery"), .icon = QStringLiteral("🖼"), .label = t(QStringLiteral("从相册选择"))}};
}

}  // namespace

MomentComposerModel::MomentComposerModel(MomentPageServices services, AccountPtr account, Form form,
                                         ContactPicker pickContacts, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      form_(form),
      pickContacts_(std::move(pickContacts)) {
  followLanguage(this, &MomentComposerModel::textsChanged);
}

QString MomentComposerModel::title() const { return t(QStringLiteral("发朋友圈")); }

void MomentComposerModel::setText(const QString& text) {
  // An unchanged text emits nothing, which keeps a two-way QML binding from going round in
  // circles.
  if (text == text_) return;
  text_ = text;
  emit changed();
}

QVariantList MomentComposerModel::files() const {
  QVariantList rows;
  for (const media::PickedMedia& file : picked_) {
    // The type is guessed from the file name, not from the content. A picture without a local path
    // is still listed, but with an empty URL.
    const bool picture = mediaKind(guessMime(file.name)) == u"image" && !file.path.isEmpty();
    rows.append(QVariantMap{
        {QStringLiteral("name"), file.name},
        {QStringLiteral("picture"), picture ? QUrl::fromLocalFile(file.path).toString() : QString()}});
  }
  return rows;
}

bool MomentComposerModel::canAdd() const { return picked_.size() < MomentService::kMaxMedia; }

bool MomentComposerModel::canPublish() const { return moments::canPublishMoment(text_, picked_.size()); }

// The limit is tested before a picker opens; adding() works out the room again once the pick is
// back.
void MomentComposerModel::add() {
  if (canAdd()) startDetached(adding(), QStringLiteral("pick moment files"));
}

void MomentComposerModel::remove(int index) {
  if (index < 0 || index >= picked_.size()) return;
  picked_.removeAt(index);
  emit changed();
}

void MomentComposerModel::publish() {
  if (canPublish()) startDetached(publishing(), QStringLiteral("publish moment"));
}

// Gives none for a dismissed question, a model destroyed meanwhile or a failure already told. A
// finished gallery pick may still be an empty list, so adding() tests for both.
QCoro::Task<std::optional<QList<media::PickedMedia>>> MomentComposerModel::picking() {
  QPointer<MomentComposerModel> alive(this);
  WindowUiHost& ui = services_.ui;
  bool camera = false;
  // Without a camera there is nothing to choose between, so the gallery opens with no question
  // first.
  if (services_.camera) {
    QCoro::Task<std::optional<QString>> asking = chooseOption(ui, sourceOptions(), form_ == Form::mobilePage);
    const std::optional<QString> source = co_await std::move(asking);
    if (!source || !alive) co_return std::nullopt;
    camera = *source == QLatin1String("camera");
  }
  try {
    if (camera) {
      QCoro::Task<media::PickedMedia> shooting = services_.camera->takePhoto();
      QList<media::PickedMedia> photo;
      photo.append(co_await std::move(shooting));
      co_return photo;
    }
    QCoro::Task<QList<media::PickedMedia>> gallery = services_.picker.pick(PickKind::images, true);
    co_return co_await std::move(gallery);
  } catch (...) {
    // The camera flag is settled before the try, so it can select the matching message here. If
    // the model is gone, the failure is not told.
    if (alive) showSnack(ui, t(camera ? QStringLiteral("无法打开摄像头") : QStringLiteral("无法打开相册")));
  }
  co_return std::nullopt;
}

QCoro::Task<void> MomentComposerModel::adding() {
  QPointer<MomentComposerModel> alive(this);
  UiHost& ui = services_.ui;
  const std::optional<QList<media::PickedMedia>> chosen = co_await picking();
  if (!alive || !chosen || chosen->isEmpty()) co_return;
  // The room is counted after the wait, so files added or removed meanwhile are taken into
  // account. With a limit of 9 and 7 files held, it is 2.
  const moments::MomentPicks picks =
      moments::keepMomentPicks(*chosen, MomentService::kMaxMedia - picked_.size());
  // One message for each oversized file: three of them give three messages.
  for (int i = 0; i < picks.oversized; ++i) showSnack(ui, t(QStringLiteral("文件不能超过 200 MB")));
  if (picks.overflow && form_ == Form::desktopPane) {
    showSnack(ui, t(QStringLiteral("最多选 {p0} 个图片或视频"),
                    {{QStringLiteral("p0"), QString::number(MomentService::kMaxMedia)}}));
  }
  picked_.append(picks.kept);
  emit changed();
}

QList<FriendPtr> MomentComposerModel::candidates() const {
  QList<FriendPtr> connected;
  for (const FriendPtr& contact : account_->connectedFriends()) connected.append(contact);
  return friendsByName(std::move(connected));
}

// Uses the injected contact picker when there is one, else the window's picker. Both requests
// carry the same blocker, a minimum of 1 and the kMaxViewers limit, so a change to one belongs in
// the other too.
QCoro::Task<std::optional<QList<FriendPtr>>> MomentComposerModel::pickViewers(QList<FriendPtr> friends) {
  if (pickContacts_) {
    ContactPickRequest request{.candidates = friends,
                               .blocker = &MomentService::blocker,
                               .limit = static_cast<int>(MomentService::kMaxViewers),
                               .minimum = 1};
    QCoro::Task<std::optional<QList<FriendPtr>>> picking = pickContacts_(std::move(request));
    co_return co_await std::move(picking);
  }
  PickerRequest request{.action = t(QStringLiteral("发布")),
                        .items = friendItems(friends, &MomentService::blocker),
                        .title = t(QStringLiteral("谁可以看")),
                        .empty = t(QStringLiteral("还没有好友")),
                        .min = 1,
                        .max = static_cast<int>(MomentService::kMaxViewers)};
  const std::optional<QStringList> chosen = co_await showPicker(services_.ui, std::move(request));
  if (!chosen) co_return std::nullopt;
  // The window's picker answers with strings, which are turned back into friends from the list it
  // was offered.
  co_return pickedFriends(friends, *chosen);
}

// Nothing is sent until the questions are answered; dismissing either one leaves the draft as it
// was.
QCoro::Task<void> MomentComposerModel::publishing() {
  QPointer<MomentComposerModel> alive(this);
  WindowUiHost& ui = services_.ui;
  const std::optional<bool> everyone = co_await chooseMomentAudience(ui, form_ == Form::mobilePage);
  if (!everyone || !alive) co_return;
  // Stays empty when everyone may see the moment; the flag passed to publish() carries that
  // choice.
  QList<FriendPtr> viewers;
  if (!*everyone) {
    const std::optional<QList<FriendPtr>> picked = co_await pickViewers(candidates());
    if (!picked || !alive) co_return;
    viewers = *picked;
  }
  // Built by copying from picked_, not moving, so a failure leaves the files in the composer for
  // another try.
  QList<moments::MomentFile> files;
  for (const media::PickedMedia& file : picked_) {
    files.append({.reader = file.read, .name = file.name, .mime = guessMime(file.name), .path = file.path});
  }
  // These copies live in the coroutine frame, so they last even if the model is destroyed while
  // publishing goes on.
  const QString text = text_;
  const AccountPtr account = account_;
  HomeModel& home = services_.home;
  models::Moment moment;
  try {
    QCoro::Task<models::Moment> publishing =
        services_.state.moments().publish(account, std::move(files), *everyone, text, std::move(viewers));
    QCoro::Task<models::Moment> shown = withProgress(ui, std::move(publishing));
    moment = co_await std::move(shown);
  } catch (...) {
    // std::current_exception() is only set while the exception is being handled, so the message
    // has to be built inside the catch.
    if (alive) {
      showSnack(ui, t(QStringLiteral("发布失败：{p0}"),
                      {{QStringLiteral("p0"), errorText(std::current_exception())}}));
    }
    co_return;
  }
  // By now the moment is published even if the composer is gone; only the messages and the
  // navigation are dropped.
  if (!alive) co_return;
  // Partial delivery still counts as published: the number of people not reached is told and the
  // composer is left all the same.
  if (!moment.unsent.isEmpty()) {
    showSnack(ui, t(QStringLiteral("已发布，{p0} 人未送达，可以在朋友圈里重试"),
                    {{QStringLiteral("p0"), QString::number(moment.unsent.size())}}));
  }
  if (form_ == Form::desktopPane) {
    home.open(momentPaneKey(moment));
  } else {
    closeMomentPage(home, {QStringLiteral("moments"), QStringLiteral("compose")});
  }
}

}  // namespace velaro::app

#include "moc_moment_composer_model.cpp"
