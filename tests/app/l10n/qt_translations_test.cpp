/*
 * Checks that Qt's own strings follow the app's language for as long as a QtTranslations object
 * lives. Each change is a pair of steps, setting the language and then bumping the counter, before
 * a Qt button text is read again.
 */
#include "l10n/qt_translations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "l10n/localisation.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

QString cancelButton() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

// Qt's own button text, with Qt's catalogues installed (scripts/setup).
TEST(QtTranslations, QtSpeaksTheLanguageInForceAndFollowsItsChanges) {
  const Lang before = currentLang();
  setCurrentLang(Lang::hans);
  ChangeCounter langChanged;
  {
    QtTranslations translations(langChanged);
    EXPECT_EQ(cancelButton(), QStringLiteral("取消"));
    setCurrentLang(Lang::ja);
    langChanged.bump();
    EXPECT_EQ(cancelButton(), QStringLiteral("キャンセル"));
    setCurrentLang(Lang::en);
    langChanged.bump();
    EXPECT_EQ(cancelButton(), QStringLiteral("Cancel")) << "English is Qt's own";
    translations.use(Lang::hant);
    // Any text other than the English one will do, so the wording of this catalogue is left open.
    EXPECT_NE(cancelButton(), QStringLiteral("Cancel"));
  }
  EXPECT_EQ(cancelButton(), QStringLiteral("Cancel")) << "gone with its owner";
  // The language outlives the test, so the one found at the start is put back.
  setCurrentLang(before);
}

}  // namespace
}  // namespace velaro::app
