/*
 * Packs the question of a group page into a TextDialogRequest and hands the window's answer back
 * unchanged. The max option becomes maxRunes, so a limit of 64 means code points and not QString
 * units.
 */
#include "group_actions/group_text_dialog.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> showGroupTextDialog(UiHost& ui, QString action, QString title,
                                                        GroupTextDialogOptions options) {
  TextDialogRequest request{.title = std::move(title),
                            .action = std::move(action),
                            .initial = std::move(options.initial),
                            .hint = std::move(options.hint),
                            .tooLong = std::move(options.tooLong),
                            .maxRunes = options.max,
                            .allowEmpty = options.allowEmpty,
                            .multiline = options.multiline};
  co_return co_await ui.textDialog(std::move(request));
}

}  // namespace velaro::app
