#include "ui/file_dialog_placement.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QWindow>

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A window the size of the phone's, far from the screen's centre: the
// dialog opens over it, as its transient child, and no larger than it
// allows.
TEST(FileDialogPlacement, ADialogOpensCentredOverTheProgramsWindow) {
  QWindow window;
  window.setGeometry(40, 30, 390, 844);
  window.show();
  QFileDialog dialog;
  placeOverActiveWindow(dialog);
  ASSERT_NE(dialog.windowHandle(), nullptr);
  EXPECT_EQ(dialog.windowHandle()->transientParent(), &window);
  EXPECT_LE((dialog.frameGeometry().center() - window.geometry().center()).manhattanLength(), 2)
      << "centred, up to the rounding of odd sizes";
  EXPECT_LE(dialog.width(), 390);
}

// Without a window shown, the dialog is left as it was.
TEST(FileDialogPlacement, WithoutAWindowTheDialogKeepsItsPlace) {
  QFileDialog dialog;
  placeOverActiveWindow(dialog);
  EXPECT_EQ(dialog.windowHandle(), nullptr);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing
