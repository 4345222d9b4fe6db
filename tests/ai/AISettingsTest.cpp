#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <QValidator>

#include "FakeServer.h"
#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "ai/AIEngines.h"
#include "ai/AIMenuFrm.h"
#include "ai/AIProjectSettingsFrm.h"
#include "ai/AISettings.h"
#include "ai/APIKeyStore.h"
#include "ai/APISettingsFrm.h"
#include "ai/Keyring.h"
#include "services/Folders.h"
#include "services/Settings.h"

using namespace vx;
using vx::test::CannedAnswer;
using vx::test::FakeServer;
using vx::test::RecordedRequest;

namespace {

int modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
  return int(st.st_mode & 0777);
}

class SealedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString folder = test::freshFolder("keys");
    keys = folder + "/config/APIKeys.sealed";
    secret = folder + "/data/APIKeys.secret";
  }
  QString keys, secret;
};

TEST_F(SealedKeys, KeysComeBackAndNeverLieInClear) {
  SealedFileKeyStore store(keys, secret);
  const QString ascii = "sk-proj-AbCdEf0123456789";
  const QString wide = QString::fromUtf8("ключ-鍵-\xF0\x9F\x94\x91-42");
  store.store("OpenAI", ascii);
  store.store("Gemini", wide);
  EXPECT_EQ(store.read("OpenAI"), ascii);
  EXPECT_EQ(store.read("Gemini"), wide);
  EXPECT_EQ(store.read("Claude"), "");
  for (const QString& file : {keys, secret}) {
    const QByteArray bytes = test::readAll(file);
    for (const QString& key : {ascii, wide}) {
      EXPECT_FALSE(bytes.contains(key.toUtf8())) << file.toStdString();
      EXPECT_FALSE(bytes.contains(key.toUtf8().toBase64())) << file.toStdString();
    }
    EXPECT_EQ(modeOf(file), 0600) << file.toStdString();
  }
  EXPECT_NE(QFileInfo(keys).absolutePath(), QFileInfo(secret).absolutePath());
  store.store("OpenAI", "");
  EXPECT_EQ(store.read("OpenAI"), "");
  EXPECT_EQ(store.read("Gemini"), wide);
}

TEST_F(SealedKeys, ALostOrDamagedSecretLeavesTheEngineUnconfigured) {
  struct Case {
    const char* name;
    std::function<void(const QString&)> harm;
    const char* reason;
  } cases[] = {
      {"missing", [](const QString& f) { QFile::remove(f); }, "missing"},
      {"short", [](const QString& f) { test::writeAll(f, "abc"); }, "damaged"},
      {"other", [](const QString& f) { test::writeAll(f, QByteArray(32, 'z')); }, "damaged"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(keys);
    QFile::remove(secret);
    SealedFileKeyStore store(keys, secret);
    store.store("Claude", "sk-ant-123456");
    c.harm(secret);
    setAPIKeyStoreForTest(&store);
    test::ScopedInteraction ui;
    AIEngineSettings settings;
    aiEnvironment().localServer = {QStringLiteral("127.0.0.1"), test::RefusedPort()};
    settings.CheckInstalledServices();
    setAPIKeyStoreForTest(nullptr);
    EXPECT_TRUE(settings.ConfiguredEngines.isEmpty());
    const QStringList errors = ui->texts("error");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Error loading API key: ")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].toStdString();
    EXPECT_FALSE(errors[0].contains("sk-ant"));
  }
}

TEST(Keyring, KeysComeBackFromTheDesktopKeyring) {
  if (!keyring::Available()) GTEST_SKIP() << "no Secret Service answers on a session bus";
  KeyringKeyStore store;
  store.store("Mistral", "test-key-not-real");
  EXPECT_EQ(store.read("Mistral"), "test-key-not-real");
  store.store("Mistral", "");
  EXPECT_EQ(store.read("Mistral"), "");
}

// Keys in memory, for the engine list.
struct MemoryStore : APIKeyStore {
  QHash<QString, QString> keys;
  void store(const QString& e, const QString& k) override {
    if (k.isEmpty())
      keys.remove(e);
    else
      keys[e] = k;
  }
  QString read(const QString& e) override { return keys.value(e); }
  QString description() const override { return "memory"; }
};

class EngineList : public ::testing::Test {
 protected:
  void SetUp() override {
    setAPIKeyStoreForTest(&keys);
    saved = aiEnvironment();
    aiEnvironment().localServer = {QStringLiteral("127.0.0.1"), server.port()};
    server.answer = [](const RecordedRequest&) { return CannedAnswer{404, {}}; };
  }
  void TearDown() override {
    setAPIKeyStoreForTest(nullptr);
    aiEnvironment() = saved;
  }
  QList<QPair<QString, int>> engines() {
    settings.CheckInstalledServices();
    return settings.ConfiguredEngines;
  }
  MemoryStore keys;
  FakeServer server;
  AIEnvironment saved;
  AIEngineSettings settings;
};

TEST_F(EngineList, EnginesKeepTheirNumbers) {
  aiEnvironment().localServer.port = test::RefusedPort();
  test::ScopedInteraction ui;
  ui->answers.push_back(mrCancel);
  EXPECT_TRUE(engines().isEmpty());
  EXPECT_FALSE(settings.CheckAIEngineConfigured());
  ASSERT_EQ(ui->texts("message").size(), 1);
  EXPECT_TRUE(ui->texts("message")[0].startsWith("No AI engine is currently configured."));

  keys.keys = {{"Claude", "sk-ant-xxxxxx"}, {"Mistral", "mis-yyyyyy"}};
  const QList<QPair<QString, int>> two{{"Claude", 2}, {"Mistral", 4}};
  EXPECT_EQ(engines(), two);
  EXPECT_EQ(settings.EngineKeys.value("Mistral"), "mis-yyyyyy");
  EXPECT_TRUE(settings.CheckAIEngineConfigured());

  aiEnvironment().localServer.port = server.port();
  server.answer = [](const RecordedRequest&) {
    return CannedAnswer{200, R"({"models":[{"name":"llama3:8b"},{"name":"phi3"}]})"};
  };
  const QList<QPair<QString, int>> three{{"Claude", 2}, {"Mistral", 4}, {"Ollama", 6}};
  EXPECT_EQ(engines(), three);
  EXPECT_EQ(settings.LocalModelList, "llama3:8b\r\nphi3\r\n");
  EXPECT_EQ(server.requests.back().path, "/api/tags");
  EXPECT_EQ(server.requests.back().method, "GET");
}

TEST_F(EngineList, LocalModelListAnswers) {
  struct Case {
    const char* name;
    CannedAnswer answer;
    int result;
    bool available;
    const char* models;
    bool message;
  } cases[] = {
      {"names",
       {200, R"({"models":[{"name":"a"},{"name":"b"},{"name":"c"}]})"},
       3,
       true,
       "a\r\nb\r\nc\r\n",
       false},
      {"empty list", {200, R"({"models":[]})"}, 0, true, "", false},
      {"status 500", {500, "oops"}, -1, true, "", true},
      {"no models", {200, R"({"tags":[]})"}, -1, false, "", false},
      {"nameless", {200, R"({"models":[{"name":"a"},{"size":1}]})"}, -1, false, "a\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScopedInteraction ui;
    server.answer = [&](const RecordedRequest&) { return c.answer; };
    QString models = "stale";
    EXPECT_EQ(settings.ListLocalModels(models), c.result);
    EXPECT_EQ(settings.LocalServerAvailable, c.available);
    EXPECT_EQ(models, c.models);
    EXPECT_EQ(ui->texts("message").size(), c.message ? 1u : 0u);
    if (c.message)
      EXPECT_EQ(ui->texts("message")[0],
                "Ollama is installed but not responding properly. Status Code: 500");
  }
}

TEST(HardwareCheck, AdviceNamesOnlyWhatIsShort) {
  const QString graphics = "Consider adding a dedicated graphic card";
  const QString memory = "At least 8 GB of memory";
  const QString processor = "Try upgrading to a computer";
  struct Case {
    HardwareInfo info;
    bool g, m, p;
  } cases[] = {{{{6144}, 16, 8}, false, false, false},
               {{{}, 16, 8}, true, false, false},
               {{{2048, 4096}, 7, 3}, false, true, true},
               {{{1024}, 8, 4}, true, false, false}};
  for (const Case& c : cases) {
    const QString advice = HardwareAdvice(c.info);
    EXPECT_EQ(advice.isEmpty(), !c.g && !c.m && !c.p);
    EXPECT_EQ(advice.contains(graphics), c.g);
    EXPECT_EQ(advice.contains(memory), c.m);
    EXPECT_EQ(advice.contains(processor), c.p);
  }
  AIEngineSettings settings;
  settings.hardware = [] { return HardwareInfo{{}, 16, 8}; };
  test::ScopedInteraction ui;
  settings.CheckIfGoodForOllama();
  EXPECT_TRUE(settings.HardwareCheckDone);
  ASSERT_EQ(ui->texts("plain").size(), 1);
  EXPECT_TRUE(ui->texts("plain")[0].endsWith("RECOMMENDATIONS:\r\n\r\n" + graphics +
                                             " with at least 4 GB of memory for small models, "
                                             "or at least 8 GB for larger ones."));
}

class ProjectAI : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = test::freshFolder("projectai");
    ProgramFolders& f = programFolders();
    f = ProgramFolders{};
    f.ProgramFolder = folder + "/program/";
    f.ProgramIniFile = folder + "/verbolex.ini";
    f.MakerIniFile = folder + "/tarnwick.ini";
    f.PublicMakerFolder = folder + "/public/";
    QDir().mkpath(f.PublicMakerFolder);
    QDir().mkpath(f.ProgramFolder);
    QDir().mkpath(folder + "/project");
    test::writeAll(f.PublicMakerFolder + "AI_Models.tsv",
                   "Engine\tModel\tContext\tInput $\tOutput $\tDefault\r\n"
                   "Gemini\tgemini-pro\t32\t1\t2\tY\r\nOpenAI\tgpt-4o\t128\t2.5\t10\tY\r\n"
                   "Gemini\tgemini-flash\t32\t1\t2\tN\r\n"
                   "key\tGemini\thttps://example.org/keys\r\n");
    OptionsFileName() = folder + "/project/HLDProj.vpj";
    setAPIKeyStoreForTest(&keys);
    saved = aiEnvironment();
    aiEnvironment().localServer = {QStringLiteral("127.0.0.1"), test::RefusedPort()};
    keys.keys = {{"OpenAI", "sk-aaaaaaa"}, {"Gemini", "g-bbbbbbb"}};
    aiEngineSettings().CheckInstalledServices();
  }
  void TearDown() override {
    OptionsFileName().clear();
    setAPIKeyStoreForTest(nullptr);
    aiEnvironment() = saved;
    aiEngineSettings() = AIEngineSettings{};
  }
  QString folder;
  MemoryStore keys;
  AIEnvironment saved;
};

TEST_F(ProjectAI, OkStoresTheOptionsAndTheModelOnlyWhenFixed) {
  TAIProjectSettingsDlg dlg;
  dlg.SetOptions();
  EXPECT_EQ(dlg.EngineList->count(), 2);
  dlg.EngineList->setCurrentText("Gemini");
  EXPECT_EQ(dlg.ModelList->count(), 3);  // Default, gemini-pro, gemini-flash
  EXPECT_FALSE(dlg.EngineList->isEnabled()) << "disabled while the model is not fixed";
  dlg.ExpertIn->setText("a historian");
  dlg.AILanguage->setText("French");
  QTimer::singleShot(0, dlg.OKbtn, &QPushButton::click);
  dlg.Execute();
  EXPECT_EQ(ReadProjectString("GenAI", "Role"), "a historian");
  EXPECT_EQ(ReadProjectString("GenAI", "Model"), "");
  EXPECT_FALSE(ReadProjectBool("GenAI", "Same model", true));

  dlg.AlwaysSameModel->click();
  EXPECT_TRUE(dlg.EngineList->isEnabled());
  QTimer::singleShot(0, dlg.OKbtn, &QPushButton::click);
  dlg.Execute();
  EXPECT_EQ(ReadProjectString("GenAI", "Model"), "Gemini\tDefault");

  TAIProjectSettingsDlg again;
  again.SetOptions();
  EXPECT_EQ(again.EngineList->currentText(), "Gemini");
  EXPECT_EQ(again.ModelList->currentText(), "Default");
  EXPECT_EQ(again.AILanguage->text(), "French");
  EXPECT_TRUE(again.AlwaysSameModel->isChecked());
}

TEST_F(ProjectAI, SetIfEmptyAsksOnlyWhenNothingIsSet) {
  struct Case {
    const char* name;
    std::function<void(TAIProjectSettingsDlg&)> set;
    bool asks;
  } cases[] = {
      {"nothing", [](TAIProjectSettingsDlg&) {}, true},
      {"edit prompt only", [](TAIProjectSettingsDlg& d) { d.EditPrompt->setChecked(true); }, false},
      {"same model only", [](TAIProjectSettingsDlg& d) { d.AlwaysSameModel->setChecked(true); },
       false},
      {"role", [](TAIProjectSettingsDlg& d) { d.ExpertIn->setText("x"); }, false},
      {"about", [](TAIProjectSettingsDlg& d) { d.IsAbout->setText("x"); }, false},
      {"language", [](TAIProjectSettingsDlg& d) { d.AILanguage->setText("x"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAIProjectSettingsDlg dlg;
    c.set(dlg);
    test::ScopedInteraction ui;
    bool shown = false;
    QTimer::singleShot(0, &dlg, [&] {
      shown = dlg.isVisible();
      dlg.reject();
    });
    dlg.SetIfEmpty();
    if (!c.asks) QCoreApplication::processEvents();  // let the pending close run
    EXPECT_EQ(shown, c.asks);
    EXPECT_EQ(ui->texts("message").size(), c.asks ? 1u : 0u);
  }
}

TEST_F(ProjectAI, TimeOutIsBroughtIntoRange) {
  struct Case {
    const char* stored;
    int seconds;
  } cases[] = {{nullptr, 90}, {"10", 30}, {"5000", 3600}, {"600", 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "none");
    test::writeAll(programFolders().MakerIniFile,
                   c.stored ? QByteArray("[AI]\r\nTimeout=") + c.stored + "\r\n" : QByteArray());
    EXPECT_EQ(ReadAITimeoutSeconds(), c.seconds);
    TAITimeOut dlg;
    EXPECT_EQ(dlg.TimeOut->value(), c.seconds);
    EXPECT_EQ(QueryTimeout(), c.seconds * 1000);
  }
  TAITimeOut dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.TimeOut->setValue(45);
    dlg.CancelBtn->click();
  });
  dlg.exec();
  EXPECT_EQ(QueryTimeout(), 600000);
  QTimer::singleShot(0, &dlg, [&] {
    EXPECT_EQ(dlg.TimeOut->value(), 600) << "a cancelled change is not shown again";
    dlg.TimeOut->setValue(120);
    dlg.OkBtn->click();
  });
  dlg.exec();
  EXPECT_EQ(QueryTimeout(), 120000);
  EXPECT_EQ(ReadIniInteger("AI", "Timeout", 0, true), 120);
}

TEST_F(ProjectAI, KeyDialogStoresAndClearsAMaskedKey) {
  test::ScopedInteraction ui;
  TAPIKeySettings dlg;
  QTreeWidgetItem* claude =
      dlg.ServiceTree->findItems("Claude", Qt::MatchExactly | Qt::MatchRecursive)[0];
  dlg.ServiceTree->setCurrentItem(claude);
  EXPECT_EQ(dlg.strAPIKey->echoMode(), QLineEdit::Password);
  QString spaced = "ab cd";
  int pos = 0;
  EXPECT_EQ(dlg.strAPIKey->validator()->validate(spaced, pos), QValidator::Invalid);
  dlg.strAPIKey->setText("12345");
  EXPECT_FALSE(dlg.SaveBtn->isEnabled());
  dlg.strAPIKey->setText("sk-ant-123456");
  ASSERT_TRUE(dlg.SaveBtn->isEnabled());
  EXPECT_EQ(dlg.SaveBtn->text(), "Save");
  dlg.SaveBtn->click();
  EXPECT_EQ(keys.keys.value("Claude"), "sk-ant-123456");
  EXPECT_EQ(claude->text(1), "Installed");
  EXPECT_TRUE(dlg.strAPIKey->text().isEmpty());
  EXPECT_EQ(dlg.SaveBtn->text(), "Clear");
  ASSERT_TRUE(dlg.SaveBtn->isEnabled());
  dlg.SaveBtn->click();
  EXPECT_FALSE(keys.keys.contains("Claude"));
  EXPECT_EQ(claude->text(1), "");
  EXPECT_FALSE(aiEngineSettings().engineNames().contains("Claude"));

  // The key address of the model table is shown for Gemini only.
  dlg.ServiceTree->setCurrentItem(
      dlg.ServiceTree->findItems("Gemini", Qt::MatchExactly | Qt::MatchRecursive)[0]);
  EXPECT_FALSE(dlg.Label4->isHidden());
  EXPECT_EQ(dlg.Label4->text(), "https://example.org/keys");
  EXPECT_TRUE(dlg.Label6->isHidden());
  dlg.ServiceTree->setCurrentItem(
      dlg.ServiceTree->findItems("OpenAI", Qt::MatchExactly | Qt::MatchRecursive)[0]);
  EXPECT_TRUE(dlg.Label4->isHidden());
  EXPECT_TRUE(ui->texts("error").isEmpty());
}

TEST_F(ProjectAI, AssistantMenuOffersTheSettings) {
  int engines = 0, project = 0;
  QWidget parent;
  QMenu* menu = CreateAIMenu(&parent, {[&] { ++engines; }, [&] { ++project; }});
  const auto item = [menu](const char* name) { return menu->findChild<QAction*>(name); };
  Q_EMIT menu->aboutToShow();
  EXPECT_TRUE(item("Projectsettings1")->isEnabled());
  EXPECT_FALSE(item("Analyzetransform1")->isEnabled());
  item("AIengines1")->trigger();
  item("Projectsettings1")->trigger();
  EXPECT_EQ(engines, 1);
  EXPECT_EQ(project, 1);
  aiEngineSettings().ConfiguredEngines.clear();
  Q_EMIT menu->aboutToShow();
  EXPECT_FALSE(item("Projectsettings1")->isEnabled());
}

}  // namespace
