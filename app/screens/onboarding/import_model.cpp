/*
 * Runs the import of an identity from its recovery words. Typed or pasted text lands in the cells
 * through edit() and paste(), which share fill() for spreading several words. importTask() checks
 * the words, shows faults in the cells or adds the identity through the app state, and then tells
 * the user how it ended. busy_ keeps a second import from starting while one runs.
 */
#include "screens/onboarding/import_model.h"

#include <QPointer>
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/onboarding/mnemonic_words.h"
#include "screens/onboarding/onboarding_failure.h"
#include "ui/feedback.h"

namespace velaro::app {

ImportModel::ImportModel(AppState& state, UiHost& ui, Clipboard& clipboard, QObject* parent)
    : QObject(parent), state_(state), ui_(ui), clipboard_(clipboard) {
  // Sizes the list to kCells; the indexing in edit() and fill() relies on that length staying
  // fixed.
  cells_.fill(QString(), kCells);
}

QVariantList ImportModel::flaggedList() const {
  // A QSet has no stable order, so the cells are sorted before QML gets them.
  QList<int> sorted(flagged_.begin(), flagged_.end());
  std::ranges::sort(sorted);
  QVariantList list;
  for (const int cell : sorted) list.append(cell);
  return list;
}

void ImportModel::setNote(const QString& note) {
  note_ = note;
  emit noteChanged();
}

void ImportModel::setBusy(bool busy) {
  busy_ = busy;
  emit busyChanged();
}

void ImportModel::edit(int cell, const QString& text) {
  if (cell < 0 || cell >= kCells) return;
  // Text without whitespace, empty text included, is ordinary typing: it stays in its cell and the
  // focus does not move.
  if (std::ranges::none_of(text, [](QChar c) { return c.isSpace(); })) {
    cells_[cell] = text;
    flagged_.remove(cell);
    emit cellsChanged();
    return;
  }
  const QList<QString> words = splitMnemonic(text);
  // Nothing but separators: the cell is emptied and the focus stays.
  if (words.isEmpty()) {
    cells_[cell].clear();
    emit cellsChanged();
    return;
  }
  fill(cell, words);
}

// Words beyond the last cell are dropped: 3 words from cell 22 fill 22 and 23, and the focus is
// clamped from 25 to 23. With 12 words from cell 0 the focus goes to cell 12.
void ImportModel::fill(int start, const QList<QString>& words) {
  for (int i = 0; i < words.size() && start + i < kCells; ++i) cells_[start + i] = words[i];
  focusCell_ = std::clamp(start + static_cast<int>(words.size()), 0, kCells - 1);
  flagged_.clear();
  error_.clear();
  emit cellsChanged();
  emit focusMoved();
}

void ImportModel::paste() {
  const QList<QString> words = splitMnemonic(clipboard_.text());
  if (words.isEmpty()) {
    showSnack(ui_, QStringLiteral("剪贴板里没有助记词"));
    return;
  }
  // Cleared after the check above, so a clipboard without words leaves the typed ones alone, and a
  // short phrase does not mix with older cells.
  cells_.fill(QString(), kCells);
  fill(0, words);
}

void ImportModel::importWords() { startDetached(importTask(), QStringLiteral("importing an identity")); }

QCoro::Task<void> ImportModel::importTask() {
  if (busy_) co_return;
  QList<QString> words;
  // The check and the import use trimmed lower-case copies; the cells keep what the user typed.
  for (const QString& cell : cells_) words.append(cell.trimmed().toLower());
  if (const std::optional<ImportProblem> problem = checkImportWords(words)) {
    flagged_ = problem->flagged;
    error_ = problem->message;
    emit cellsChanged();
    co_return;
  }

  // The model may be destroyed while addMaster() is awaited. What is needed afterwards is
  // therefore held in locals, and members are touched again only if alive still points here.
  QPointer<ImportModel> alive(this);
  setBusy(true);
  AppState& state = state_;
  UiHost& ui = ui_;
  // Both counts are taken before the await to tell the outcomes apart: more data kept aside means
  // old data was moved, an unchanged number of identities means it was here already, and otherwise
  // it is new and no notice is shown.
  const qsizetype before = state.masters().size();
  const qsizetype keptBefore = state.keptAside().size();
  std::exception_ptr failure;
  try {
    MasterPtr identity = co_await state.addMaster(words, note_.trimmed(), false);
    if (state.keptAside().size() > keptBefore) {
      showSnack(ui,
                t(QStringLiteral("这个身份原来的本机数据用这组助记词打不开，已原样移到 {p0}"),
                  {{QStringLiteral("p0"), state.keptAside().last().folder}}),
                kKeptAsideNoticeMs);
    } else if (state.masters().size() == before) {
      // Already on this device: no second copy, it only becomes current.
      state.enterMaster(identity);
      showSnack(ui, QStringLiteral("本机已有这个身份"));
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) showOnboardingFailure(ui, failure);
  if (alive) setBusy(false);
}

}  // namespace velaro::app

#include "moc_import_model.cpp"
