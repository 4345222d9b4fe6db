// One script family (Python or R) of one instance: its script, folder, run
// state and the last text handed out.
#pragma once
#include <chrono>
#include <string>

#include "Process.h"
#include "twlb/twlb.h"

namespace twlb {

enum class Language { Python, R };

class Family {
 public:
  explicit Family(Language language);
  ~Family();
  Family(const Family&) = delete;
  Family& operator=(const Family&) = delete;

  bool isInstalled();
  bool scriptIsFinished();
  bool scriptWasSuccessful() const { return success_; }
  void waitForScript();

  void setScript(std::u16string script) { script_ = std::move(script); }
  void setOutputPath(std::u16string folder) { outputPath_ = std::move(folder); }
  void setMinimumVersion(std::u16string version);
  void setBounds(const twlbFormBounds& bounds) { bounds_ = bounds; }

  void executeScript(bool wait);
  std::u16string processData(const std::u16string& text);
  void processFile(const std::u16string& inputFile, const std::u16string& outputFile);
  void openConsole();

  const std::u16string& script() const { return script_; }
  const std::u16string& outputPath() const { return outputPath_; }
  const std::u16string& minimumVersion() const { return minimumVersion_; }
  const std::u16string& error() const { return error_; }
  std::u16string version();
  std::u16string interpreterPath();

  // Keeps `text` as the family's returned object and hands out its pointer.
  const char16_t* give(std::u16string text);
  void clearReturned() {
    returned_.clear();
    returned_.shrink_to_fit();
  }

 private:
  const char* displayName() const;
  std::string interpreter();
  std::string scratch();
  bool checkInstalled(std::string& path);
  bool startScript(const std::string& folder);
  void finishRun(bool timedOut, double limit);
  bool runInDataFolder(const std::string& dataFolder);
  void fail(const std::string& message);

  Language language_;
  std::u16string script_;
  std::u16string outputPath_;
  std::u16string minimumVersion_;
  std::u16string error_;
  std::u16string returned_;
  bool success_ = true;
  twlbFormBounds bounds_{};
  ChildProcess child_;
  std::chrono::steady_clock::time_point started_{};
  double limit_ = 0;
  std::string scratch_;
  std::string checkedPath_;  // interpreter whose version was read
  std::string checkedVersion_;
};

// The family of an instance, created on first use; lives until the library unloads.
Family& family(Language language, int instance);

}  // namespace twlb
