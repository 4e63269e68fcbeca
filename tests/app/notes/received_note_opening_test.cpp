/*
 * Opens received note packs through a scripted screen host and checks both the unpacked note and
 * the message shown. The loader given to the call either returns bytes or throws, and a failure
 * becomes an empty result with one snack text. Once the screen is gone, a failure shows nothing.
 */
#include "notes/received_note_opening.h"

#include <gtest/gtest.h>

#include <QObject>
#include <stdexcept>

#include "app/screens/scripted_ui_host.h"
#include "media/blob_errors.h"
#include "support/qt_await.h"

namespace velaro::app::notes {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

TEST(ReceivedNoteOpening, ANotePackOpensAndEachFailureSaysWhy) {
  models::NoteDoc note;
  note.blocks.append(models::NoteBlock::textBlock(models::NoteBlockType::p, QStringLiteral("周末"), {}));
  const QByteArray pack = favorites::packNote(note, {});
  struct Case {
    const char* name;
    std::function<QByteArray()> load;
    QString snack;  // empty: it opens
  };
  const Case cases[] = {
      {"a pack", [&] { return pack; }, {}},
      {"a broken pack", [] { return QByteArray("SNOTE1 and then nothing"); }, QStringLiteral("笔记已损坏，无法打开")},
      {"an expired blob", []() -> QByteArray { throw BlobExpired(); }, QStringLiteral("文件已过期")},
      {"another failure", []() -> QByteArray { throw std::runtime_error("disk full"); },
       QStringLiteral("打开失败：disk full")},
  };
  for (const Case& c : cases) {
    // A new host for each case, so the snack list holds that case's messages alone.
    testing::ScriptedUiHost ui;
    QObject screen;
    const std::optional<favorites::UnpackedNote> opened =
        await(openReceivedNote(ui, &screen, [&c]() -> QCoro::Task<QByteArray> { co_return c.load(); }));
    EXPECT_EQ(opened.has_value(), c.snack.isEmpty()) << c.name;
    if (opened) {
      EXPECT_EQ(opened->note.blocks.first().text, "周末") << c.name;
    }
    EXPECT_EQ(ui.snackTexts(), c.snack.isEmpty() ? QList<QString>{} : QList<QString>{c.snack}) << c.name;
  }
}

TEST(ReceivedNoteOpening, AFailureAfterTheScreenWentSaysNothing) {
  testing::ScriptedUiHost ui;
  auto screen = std::make_unique<QObject>();
  // QPointer turns null when its object is destroyed, so the call receives a screen that has
  // already gone and its failure has nowhere to be shown.
  QPointer<QObject> gone(screen.get());
  screen.reset();
  const auto opened =
      await(openReceivedNote(ui, gone, []() -> QCoro::Task<QByteArray> { throw BlobExpired(); }));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(ui.snackTexts().isEmpty());
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::notes
