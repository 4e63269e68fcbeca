/*
 * Checks the composer's two sets of pure rules as tables: what a key press does, and how wide the
 * chips are and whether they fit beside the text. Neither needs a composer, a window or a font,
 * because the key state comes in as a struct and the text measure as a function. Widths use a
 * fixed 10 px a character, so the limits can be worked out by hand.
 */
#include <gtest/gtest.h>

#include "screens/composer/composer_chips.h"
#include "screens/composer/composer_keys.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(ComposerKeys, EnterSendsUnlessShiftOrAnOpenCompositionAndARepeatDoesNothing) {
  using A = ComposerKeyAction;
  const struct {
    const char* what;
    // Fields a row leaves out keep their defaults, so a plain {.key = ...} is neither held nor
    // composing.
    ComposerKeyPress press;
    A expected;
  } cases[] = {
      {"Enter", {.key = Qt::Key_Return}, A::send},
      {"numpad Enter", {.key = Qt::Key_Enter, .modifiers = Qt::KeypadModifier}, A::send},
      {"Shift+Enter", {.key = Qt::Key_Return, .modifiers = Qt::ShiftModifier}, A::leaveToField},
      {"Ctrl+Enter", {.key = Qt::Key_Return, .modifiers = Qt::ControlModifier}, A::send},
      {"Alt+Enter", {.key = Qt::Key_Return, .modifiers = Qt::AltModifier}, A::send},
      {"Meta+Enter", {.key = Qt::Key_Return, .modifiers = Qt::MetaModifier}, A::send},
      {"Enter while composing", {.key = Qt::Key_Return, .composing = true}, A::leaveToField},
      {"held Enter", {.key = Qt::Key_Return, .autoRepeat = true}, A::swallow},
      {"held Shift+Enter", {.key = Qt::Key_Return, .modifiers = Qt::ShiftModifier, .autoRepeat = true},
       A::leaveToField},
      {"Ctrl+V", {.key = Qt::Key_V, .modifiers = Qt::ControlModifier}, A::paste},
      {"Meta+V", {.key = Qt::Key_V, .modifiers = Qt::MetaModifier}, A::paste},
      {"Ctrl+Shift+V", {.key = Qt::Key_V, .modifiers = Qt::ControlModifier | Qt::ShiftModifier}, A::leaveToField},
      {"V", {.key = Qt::Key_V}, A::leaveToField},
      {"a letter", {.key = Qt::Key_A}, A::leaveToField},
  };
  for (const auto& c : cases) EXPECT_EQ(composerKeyAction(c.press), c.expected) << c.what;
}

// Every character 10 px wide, bold or not.
double tenEach(const QString& text, double /*pixelSize*/, bool /*bold*/) { return 10.0 * text.size(); }

TEST(ComposerChips, TheRowAddsMarginsIconAndSpacingToEachLabel) {
  EXPECT_EQ(chipRowWidth({}, tenEach), 0);
  EXPECT_EQ(chipRowWidth({"PIN"}, tenEach), 8 + 10 + 3 + 30 + 8);
  // The first chip is 49 px and the second 59 px; with the 6 px gap between them the row comes to
  // 114 px.
  EXPECT_EQ(chipRowWidth({"5秒", "PIN"}, tenEach), (8 + 10 + 3 + 20 + 8) + 6 + (8 + 10 + 3 + 30 + 8));
  // The label loses its space, and the burn time stands before the PIN.
  EXPECT_EQ(composerChipLabels(QStringLiteral("5 分钟"), true), (QStringList{"5分钟", "PIN"}));
  EXPECT_EQ(composerChipLabels(std::nullopt, false), QStringList());
}

TEST(ComposerChips, ChipsGoAboveALineBreakALongTextOrANarrowField) {
  // "PIN" makes a row of 59 px; a field of 200 px leaves 200 - 40 - 59 = 101 px.
  const struct {
    const char* what;
    QString text;
    double width;
    QStringList labels;
    // Room is width - 40 - row. At 199 px it is 100 px, just enough for ten letters, while eleven
    // need 110 px of the 101 px left at 200 px. Below 40 px of room the chips move even with no
    // text: 138 leaves 39 and moves them, 139 leaves 40 and does not.
    bool above;
  } cases[] = {
      {"no chips", QString(100, 'x'), 200, {}, false},
      {"short text", "0123456789", 200, {"PIN"}, false},
      {"exactly the room", QString(10, 'x'), 199, {"PIN"}, false},
      {"too long", QString(11, 'x'), 200, {"PIN"}, true},
      {"line break", "a\nb", 200, {"PIN"}, true},
      {"under 40 px left", "", 40 + 59 + 39, {"PIN"}, true},
      {"40 px left", "", 40 + 59 + 40, {"PIN"}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(chipsGoAbove(c.text, c.width, c.labels, tenEach), c.above) << c.what;
}

}  // namespace
}  // namespace velaro::app
