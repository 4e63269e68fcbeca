/*
 * Forwards messages to the conversations picked in a dialog. Targets become picker items under
 * their keys, and the picked keys are matched back to targets afterwards. A single message takes
 * the same path as a list of one.
 */
#include "forwarding/forward_targets.h"
#include "forwarding/forward_to.h"
#include "l10n/localisation.h"
#include "screens/pickers/picker_flows.h"
#include "screens/pickers/window_pickers.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// A target without a contact must have a group, because the group is then read unchecked for the
// avatar.
PickItem targetItem(const ForwardTarget& target) {
  chat::AvatarFace avatar = target.contact ? chat::friendAvatar(*target.contact)
                                           : chat::AvatarFace{.seed = target.group->gid, .label = target.group->name};
  return {.id = target.key(), .label = target.name(), .avatar = std::move(avatar), .note = std::nullopt};
}

}  // namespace

QCoro::Task<void> desktopForwardAll(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                    QList<models::Message> messages) {
  const QList<ForwardTarget> targets = forwardTargets(*account);
  QList<PickItem> items;
  for (const ForwardTarget& target : targets) items.append(targetItem(target));
  PickerRequest request{.action = t(QStringLiteral("发送")),
                        .items = std::move(items),
                        .title = t(QStringLiteral("转发")),
                        .empty = t(QStringLiteral("没有可以转发的会话")),
                        .min = 1,
                        .max = PickerRequest::kNoLimit};
  const std::optional<QStringList> picked = co_await showPicker(services.ui, std::move(request));
  if (!picked || !context) co_return;
  // Matched against the list the picker was filled from, so targets must stay alive and unchanged
  // across the wait.
  const QList<ForwardTarget> chosen =
      pickedFrom(targets, *picked, [](const ForwardTarget& target) { return target.key(); });
  QString last;
  for (const models::Message& message : messages) {
    if (!message.canForward()) continue;
    // Tested before each message because the previous wait may have outlasted the context; the
    // remaining messages are then not sent.
    if (!context) co_return;
    QCoro::Task<QString> forwarding = forwardTo(services.state, account, message, chosen);
    // Messages go one after another, which keeps their order. last is overwritten each time, so
    // after three forwardable messages the snack shows the third one's text, and none if that text
    // is empty.
    last = co_await std::move(forwarding);
  }
  if (context && !last.isEmpty()) showSnack(services.ui, last);
}

QCoro::Task<void> desktopForward(PickerFlowServices services, QPointer<QObject> context, AccountPtr account,
                                 models::Message message) {
  QList<models::Message> messages{std::move(message)};
  co_await desktopForwardAll(services, std::move(context), std::move(account), std::move(messages));
}

}  // namespace velaro::app
