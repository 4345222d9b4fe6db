/*
 * Holds the one installed UserInteraction in a function-local static, together with the
 * program-wide stop flag. The static starts as a console implementation that writes to stderr.
 * installInteraction swaps implementations, and interaction() reaches the current one.
 */
#include "services/UserInteraction.h"

#include <cstdio>

namespace vx {
namespace {

class ConsoleInteraction final : public UserInteraction {
 public:
  int showMessageDialog(const QString& text, const QString& caption, bool yesNo) override {
    print(caption.isEmpty() ? text : caption + ": " + text);
    // Answering No or OK without waiting keeps headless runs from blocking on a question.
    return yesNo ? mrNo : mrOk;
  }
  void showErrorBox(const QString& text) override { print("Error: " + text); }
  void showPlainMessage(const QString& text) override { print(text); }
  void flash(const QString& text, int) override { print(text); }
  bool inputQuery(const QString&, const QString&, QString&, bool, int) override { return false; }
  QString chooseOpenFile(const QString&, const QString&, const QString&) override { return {}; }
  QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
  void showProgress(const QString&, bool, double) override {}
  void showStatusProgress(double) override {}
  void setStatusPanelText(int, const QString&) override {}
  void processEvents() override {}
  void setBusyCursor(bool) override {}

 private:
  // qPrintable's buffer lives only until the end of this statement.
  static void print(const QString& text) { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

std::unique_ptr<UserInteraction>& current() {
  // Created on first use, so no order between static initialisers matters.
  static std::unique_ptr<UserInteraction> impl = std::make_unique<ConsoleInteraction>();
  return impl;
}

}  // namespace

UserInteraction& interaction() { return *current(); }

std::unique_ptr<UserInteraction> installInteraction(std::unique_ptr<UserInteraction> impl) {
  // Putting the console in place of a null keeps interaction() from dereferencing null.
  if (!impl) impl = std::make_unique<ConsoleInteraction>();
  std::swap(impl, current());
  return impl;
}

std::atomic<bool>& stopFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

}  // namespace vx
