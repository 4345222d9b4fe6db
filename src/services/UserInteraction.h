#pragma once
// The one seam through which core code talks to the user. The forms layer
// installs the widget implementation at start-up; tests install a scripted
// one. Without either, a quiet console implementation answers "No"/"Cancel"
// so that headless tools never block.
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace vx {

// Modal results of the message and question windows.
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class UserInteraction {
 public:
  virtual ~UserInteraction() = default;

  // The program's message window: text, caption, Yes/No buttons or OK only.
  // Returns a ModalResult.
  virtual int showMessageDialog(const QString& text, const QString& caption, bool yesNo) = 0;
  // The platform's error box (error icon, one OK button), after a beep.
  virtual void showErrorBox(const QString& text) = 0;
  // A plain message box without the program's sizing rules.
  virtual void showPlainMessage(const QString& text) = 0;
  // Short notice that hides itself after `milliseconds`.
  virtual void flash(const QString& text, int milliseconds) = 0;

  // One line (multiLine false) or a block of text; false when cancelled, text unchanged.
  virtual bool inputQuery(const QString& caption, const QString& prompt, QString& text,
                          bool multiLine, int lines) = 0;
  // File choices; an empty result means cancelled.
  virtual QString chooseOpenFile(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
  virtual QString chooseSaveFile(const QString& caption, const QString& folder,
                                 const QString& filter) = 0;
  // The same, with the entry of the filter the user chose (from 1; 0 when not known). An entry
  // of 1 or more passed in is selected when the dialog opens.
  virtual QString chooseSaveFileEntry(const QString& caption, const QString& folder,
                                      const QString& filter, int& entry) {
    entry = 0;
    return chooseSaveFile(caption, folder, filter);
  }

  // Progress window: empty text and 0 close it.
  virtual void showProgress(const QString& text, bool showStop, double percent) = 0;
  // Status-bar gauge: 0 or less hides it.
  virtual void showStatusProgress(double percent) = 0;
  virtual void setStatusPanelText(int panel, const QString& text) = 0;
  // Let pending user input (a Stop click) be seen by the running loop.
  virtual void processEvents() = 0;
  virtual void setBusyCursor(bool busy) = 0;
};

// The installed implementation (never null).
UserInteraction& interaction();
// Installs `impl` and returns the previous one (tests restore it).
std::unique_ptr<UserInteraction> installInteraction(std::unique_ptr<UserInteraction> impl);

// Program-wide stop flag: set by Stop buttons, cleared when long work starts,
// polled by its loop. Atomic so worker threads may poll it too.
std::atomic<bool>& stopFlag();

}  // namespace vx
