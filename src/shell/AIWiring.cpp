#include "shell/AIWiring.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>

#include "ai/AIEngines.h"
#include "ai/AIMenuFrm.h"
#include "ai/AIProjectSettingsFrm.h"
#include "ai/APISettingsFrm.h"
#include "data/DataDlgFrm.h"
#include "services/Messages.h"
#include "services/Settings.h"
#include "shell/FormRegistry.h"
#include "shell/ProgramSettings.h"

namespace vx {

void WireAIDialogs() {
  RegisterFormFactory("TAITimeOut", [](QWidget* main) { return new TAITimeOut(main); });
  RegisterFormFactory("TAPIKeySettings", [](QWidget* main) { return new TAPIKeySettings(main); });
  RegisterFormFactory("TAIProjectSettingsDlg",
                      [](QWidget* main) { return new TAIProjectSettingsDlg(main); });
  AIEnvironment& env = aiEnvironment();
  env.internetDisabled = [] { return windowSettings().program.InternetDisabled; };
  env.allowRemoteLocalServer = [](const QString& host) {
    return AskYesNo(QStringLiteral("The Ollama server at ") + host +
                    QStringLiteral(" is on another computer: documents will be sent to it "
                                   "unencrypted. Continue?"));
  };
  dataWindowCommands().AIAssistant = [] {
    if (windowSettings().program.InternetDisabled) {
      ShowMessageText(QStringLiteral("Internet connection forbidden!"));
      return;
    }
    static QPointer<QMenu> menu;
    if (!menu) {
      AIMenuCommands commands;
      commands.Engines = [] {
        if (auto* dlg = FormAs<TAPIKeySettings>(QStringLiteral("APIKeySettings"))) dlg->exec();
      };
      commands.ProjectSettings = [] {
        auto* dlg = FormAs<TAIProjectSettingsDlg>(QStringLiteral("AIProjectSettingsDlg"));
        if (!dlg) return;
        // Loaded once per opened project, so that a cancelled edit is still there next time.
        static QString loadedFor;
        if (loadedFor != OptionsFileName()) {
          loadedFor = OptionsFileName();
          dlg->SetOptions();
        }
        dlg->Execute();
      };
      menu = CreateAIMenu(FormVariable(QStringLiteral("DataDlg")), commands);
    }
    menu->popup(QCursor::pos());
  };
}

}  // namespace vx
