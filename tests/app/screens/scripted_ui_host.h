#pragma once

#include <QList>
#include <deque>

#include "ui/ui_host.h"

namespace velaro::app::testing {

// A UiHost that answers from a script and records what it was asked.
class ScriptedUiHost final : public UiHost {
 public:
  // Each question is dismissed unless an answer is scripted.
  QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override {
    confirms.push_back(request);
    co_return next(confirmAnswers);
  }
  QCoro::Task<std::optional<QString>> textDialog(TextDialogRequest request) override {
    texts.push_back(request);
    co_return next(textAnswers);
  }
  QCoro::Task<std::optional<int>> menu(QPointF at, QList<MenuEntry> entries) override {
    menus.push_back({at, entries});
    co_return next(menuAnswers);
  }
  void showSnack(const QString& text, qint64 durationMs) override { snacks.push_back({text, durationMs}); }
  // The texts of the snack bars shown, in order.
  QList<QString> snackTexts() const {
    QList<QString> shown;
    for (const auto& [text, duration] : snacks) shown.append(text);
    return shown;
  }
  void beginProgress() override { ++progressDepth; ++progressShown; }
  void endProgress() override { --progressDepth; }

  // The next scripted answer, or none once the script has run out.
  template <class T>
  static std::optional<T> next(std::deque<std::optional<T>>& answers) {
    if (answers.empty()) return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::optional<bool>> confirmAnswers;
  std::deque<std::optional<QString>> textAnswers;
  std::deque<std::optional<int>> menuAnswers;
  QList<std::pair<QPointF, QList<MenuEntry>>> menus;
  QList<ConfirmRequest> confirms;
  QList<TextDialogRequest> texts;
  QList<std::pair<QString, qint64>> snacks;
  int progressDepth = 0;
  int progressShown = 0;
};

}  // namespace velaro::app::testing
