// The test program and the QML engine share one copy of the app code: what
// the test sets in C++ is what the QML sees, and an object the test makes is
// of the type the module registered.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

#include "l10n/localisation.h"
#include "screens/kit/confirm_dialog_model.h"
#include "support/build_paths.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

class SharedModule : public ::testing::Test {
 protected:
  SharedModule() { engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml")); }
  ~SharedModule() override { setCurrentLang(Lang::hans); }

  std::unique_ptr<QObject> create(const QByteArray& qml, const QVariantMap& properties = {}) {
    QQmlComponent component(&engine);
    component.setData(qml, QUrl());
    std::unique_ptr<QObject> made(component.createWithInitialProperties(properties));
    EXPECT_NE(made, nullptr) << component.errorString().toStdString();
    return made;
  }

  QQmlEngine engine;
};

TEST_F(SharedModule, TheLanguageSetByTheTestIsTheOneQmlTranslatesInto) {
  const auto texts = create("import QtQml\nimport Sorvani.App\nQtObject {\n"
                            "  readonly property string label: L10n.t(\"删除\")\n}\n");
  ASSERT_NE(texts, nullptr);
  for (const auto& [lang, expected] : {std::pair{Lang::en, "Delete"}, std::pair{Lang::hans, "删除"}}) {
    setCurrentLang(lang);
    EXPECT_EQ(texts->property("label").toString(), QString::fromUtf8(expected));
  }
}

TEST_F(SharedModule, AnObjectTheTestMakesFillsATypedProperty) {
  ConfirmDialogModel model({QStringLiteral("删除聊天记录"), QStringLiteral("删除后无法恢复"),
                            QStringLiteral("删除"), true, {}},
                           nullptr);
  const auto holder = create("import QtQml\nimport Sorvani.App\nQtObject {\n"
                             "  required property ConfirmDialogModel model\n"
                             "  readonly property string title: model.title\n}\n",
                             {{QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(&model))}});
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->property("title").toString(), QStringLiteral("删除聊天记录"));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app
