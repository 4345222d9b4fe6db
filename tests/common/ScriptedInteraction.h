#pragma once
// A UserInteraction for tests: records everything shown and answers questions
// from queues. An unexpected question answers No / cancels.
#include "services/UserInteraction.h"

#include <QStringList>

#include <deque>

namespace vx::test {

struct Shown {
  QString kind;  // "message", "question", "error", "plain", "flash", "input", "open", "save"
  QString text;
  QString caption;  // "save": the folder the dialog starts in
};

class ScriptedInteraction final : public UserInteraction {
 public:
  std::vector<Shown> shown;
  std::deque<int> answers;            // ModalResult per question or message
  std::deque<QString> inputs;         // for inputQuery; a null QString cancels
  std::deque<QString> files;          // for chooseOpenFile / chooseSaveFile
  std::deque<int> entries;            // filter entry chosen with a saved file (0 when empty)
  std::vector<int> offeredEntries;    // the entry each save dialog opened with
  std::vector<std::pair<QString, double>> progress;
  QStringList statusTexts;
  int processEventsCalls = 0;
  // Set stopFlag() after this many processEvents() calls (-1: never).
  int stopAfterEvents = -1;

  int showMessageDialog(const QString& text, const QString& caption, bool yesNo) override;
  void showErrorBox(const QString& text) override;
  void showPlainMessage(const QString& text) override;
  void flash(const QString& text, int milliseconds) override;
  bool inputQuery(const QString& caption, const QString& prompt, QString& text, bool multiLine,
                  int lines) override;
  QString chooseOpenFile(const QString& caption, const QString& folder,
                         const QString& filter) override;
  QString chooseSaveFile(const QString& caption, const QString& folder,
                         const QString& filter) override;
  QString chooseSaveFileEntry(const QString& caption, const QString& folder, const QString& filter,
                              int& entry) override;
  void showProgress(const QString& text, bool showStop, double percent) override;
  void showStatusProgress(double percent) override;
  void setStatusPanelText(int panel, const QString& text) override;
  void processEvents() override;
  void setBusyCursor(bool) override {}

  // Texts of one kind, in order.
  QStringList texts(const QString& kind) const;
  void clear();
};

// Installs a fresh ScriptedInteraction for the scope and restores the previous one.
class ScopedInteraction {
 public:
  ScopedInteraction();
  ~ScopedInteraction();
  ScriptedInteraction& operator*() { return *script_; }
  ScriptedInteraction* operator->() { return script_; }

 private:
  ScriptedInteraction* script_;
  std::unique_ptr<UserInteraction> previous_;
};

}  // namespace vx::test
