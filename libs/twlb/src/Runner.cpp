/*
 * Runs a Python or R script through an installed interpreter for one (language, instance) pair
 * held in a Family, which keeps the state the entry points read back. Each Family owns a private
 * temporary folder made on first need and removed when it is destroyed; it holds the script file,
 * the run log and the version probe log. A run goes through startScript, the child process and
 * finishRun, either at once through waitForScript or later when scriptIsFinished sees the end, and
 * finishRun sets success_ and error_. processData and processFile wrap a waited run in a fresh
 * data folder holding TextIn.txt and collect TextOut.txt from it.
 */
#include "Runner.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "Utf.h"

namespace fs = std::filesystem;

namespace twlb {

namespace {

// With tailBytes set, only the last bytes are kept and the cut is marked with "...". The start
// moves past UTF-8 continuation bytes (10xxxxxx) so the tail never begins mid-character. For
// example, a 5000-byte log with a 4000-byte tail starts at byte 1000, or at the next lead byte
// after it. A file that cannot be opened reads as "".
std::string readFile(const std::string& path, size_t tailBytes = 0) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream s;
  s << in.rdbuf();
  std::string bytes = s.str();
  if (tailBytes && bytes.size() > tailBytes) {
    size_t start = bytes.size() - tailBytes;
    while (start < bytes.size() && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
      ++start;
    bytes = "..." + bytes.substr(start);
  }
  return bytes;
}

// Returns true only when opening, writing and closing all worked. Closing flushes the buffer, so a
// full disk shows up here.
bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return static_cast<bool>(out);
}

// Scripts name their output "TextOut.txt", but letter case varies between
// scripts; the file system does not forgive that, so the runner does.
std::string findOutput(const std::string& folder) {
  std::error_code ec;
  // When several names differ only in case, the first one in directory order wins. The comparison
  // lowers ASCII letters only. An unreadable folder sets ec and yields no entries, so the result
  // is "".
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string name = entry.path().filename().string();
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "textout.txt" && entry.is_regular_file(ec)) return entry.path().string();
  }
  return {};
}

// Digits are added up per part and capped at 1000000 so a long run of digits cannot overflow, and
// parsing stops at the first other character. For example, "3.11.2rc1" gives {3,11,2}, and "3..1"
// gives {3} because the second dot has no digits before it.
std::vector<int> versionParts(const std::string& text) {
  std::vector<int> parts;
  int value = -1;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      value = (value < 0 ? 0 : value * 10) + (c - '0');
      if (value > 1000000) value = 1000000;
    } else if (c == '.' && value >= 0) {
      parts.push_back(value);
      value = -1;
    } else {
      break;
    }
  }
  if (value >= 0) parts.push_back(value);
  return parts;
}

// First "N.N[.N]" in the interpreter's version output.
std::string findVersion(const std::string& output) {
  // A match must start a number: a digit after a letter, digit or dot is skipped, so "x86" or the
  // middle of "1.2" never starts one. Trailing dots are trimmed and a number without a dot is
  // passed over. For example, "Python 3.11.2" gives "3.11.2".
  for (size_t i = 0; i < output.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(output[i]))) continue;
    if (i > 0 && (std::isalnum(static_cast<unsigned char>(output[i - 1])) || output[i - 1] == '.'))
      continue;
    size_t j = i;
    while (j < output.size() &&
           (std::isdigit(static_cast<unsigned char>(output[j])) || output[j] == '.'))
      ++j;
    std::string candidate = output.substr(i, j - i);
    while (!candidate.empty() && candidate.back() == '.') candidate.pop_back();
    if (candidate.find('.') != std::string::npos) return candidate;
    i = j;
  }
  return {};
}

// Missing parts count as 0, so "3.6" equals "3.6.0", and a found text with no number never passes.
// For example, 3.11.2 against 3.6 is decided by 11 > 6 and returns true.
bool versionAtLeast(const std::string& found, const std::string& minimum) {
  const auto a = versionParts(found);
  const auto b = versionParts(minimum);
  if (a.empty()) return false;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const int x = i < a.size() ? a[i] : 0;
    const int y = i < b.size() ? b[i] : 0;
    if (x != y) return x > y;
  }
  return true;
}

std::string rtrim(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// Uses default stream formatting, so 2.5 prints as "2.5" and 30 as "30".
std::string formatSeconds(double seconds) {
  std::ostringstream s;
  s << seconds;
  return s.str();
}

}  // namespace

// These default minimums must match the ones setMinimumVersion restores for an empty text.
Family::Family(Language language)
    : language_(language), minimumVersion_(language == Language::Python ? u"3.6" : u"3.0") {}

// The running script is killed before the folder it writes into is removed.
Family::~Family() {
  child_.kill();
  if (!scratch_.empty()) {
    std::error_code ec;
    fs::remove_all(scratch_, ec);
  }
}

const char* Family::displayName() const { return language_ == Language::Python ? "Python" : "R"; }

// An environment variable may name another interpreter or a path, and findExecutable resolves it.
// An empty result means no executable was found.
std::string Family::interpreter() {
  const char* variable = language_ == Language::Python ? "TW_LB_PYTHON" : "TW_LB_RSCRIPT";
  const char* env = std::getenv(variable);
  const std::string name =
      env && *env ? env : (language_ == Language::Python ? "python3" : "Rscript");
  return findExecutable(name);
}

// The folder is reused while it still exists; if it has been deleted, a new one is made. mkdtemp
// creates it with a unique name, and /tmp is tried when TMPDIR fails.
std::string Family::scratch() {
  std::error_code ec;
  if (!scratch_.empty() && fs::is_directory(scratch_, ec)) return scratch_;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tw_lb-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    pattern = "/tmp/tw_lb-XXXXXX";
    if (!mkdtemp(pattern.data())) return {};
  }
  scratch_ = pattern;
  return scratch_;
}

void Family::fail(const std::string& message) {
  success_ = false;
  error_ = fromUtf8(message);
}

// Applies the same test as isInstalled, but each failure leaves its own error text, and path hands
// the interpreter to the caller.
bool Family::checkInstalled(std::string& path) {
  path = interpreter();
  const std::string program = language_ == Language::Python ? "python3" : "Rscript";
  if (path.empty()) {
    fail(std::string(displayName()) + " is not installed: " + program + " was not found.");
    return false;
  }
  const std::string found = toUtf8(version());
  if (found.empty()) {
    fail(std::string("Unable to run ") + path + " --version.");
    return false;
  }
  if (!versionAtLeast(found, toUtf8(minimumVersion_))) {
    fail(std::string(displayName()) + " " + found + " is older than the version required (" +
         toUtf8(minimumVersion_) + ").");
    return false;
  }
  return true;
}

// The probe result is cached per interpreter path, so repeated calls start no process until the
// path changes, for example through TW_LB_PYTHON. A probe that fails or takes over 30 seconds
// caches "" for that path as well.
std::u16string Family::version() {
  const std::string path = interpreter();
  if (path.empty()) return {};
  if (path == checkedPath_) return fromUtf8(checkedVersion_);
  const std::string folder = scratch();
  if (folder.empty()) return {};
  ChildProcess probe;
  std::string error;
  std::string output;
  if (probe.start(path, {"--version"}, folder, folder + "/version.log", error)) {
    if (probe.waitFor(30))
      output = readFile(folder + "/version.log");
    else
      probe.kill();
  }
  checkedPath_ = path;
  checkedVersion_ = findVersion(output);
  return fromUtf8(checkedVersion_);
}

std::u16string Family::interpreterPath() { return fromUtf8(interpreter()); }

bool Family::isInstalled() {
  std::string path = interpreter();
  if (path.empty()) return false;
  const std::string found = toUtf8(version());
  return !found.empty() && versionAtLeast(found, toUtf8(minimumVersion_));
}

void Family::setMinimumVersion(std::u16string version) {
  minimumVersion_ =
      version.empty() ? (language_ == Language::Python ? u"3.6" : u"3.0") : std::move(version);
}

// The private folder is needed for the script file and the log even when the run folder is
// elsewhere, and the interpreter is checked before any file is written. Python gets "-X utf8" so
// its file I/O uses UTF-8 whatever the locale. The limit and start time are read per run, so a
// changed TW_LB_TIMEOUT applies from the next run.
bool Family::startScript(const std::string& folder) {
  const std::string own = scratch();
  if (own.empty()) {
    fail("Unable to create a private folder for the script.");
    return false;
  }
  std::string path;
  if (!checkInstalled(path)) return false;
  const std::string scriptFile = own + (language_ == Language::Python ? "/script.py" : "/script.R");
  if (!writeFile(scriptFile, toUtf8(script_))) {
    fail("Unable to write " + scriptFile + ".");
    return false;
  }
  std::vector<std::string> arguments;
  if (language_ == Language::Python)
    arguments = {"-X", "utf8", scriptFile};
  else
    arguments = {scriptFile};
  limit_ = timeLimitSeconds();
  started_ = std::chrono::steady_clock::now();
  // Cleared before the start, so a run in progress reads as not successful and without an error.
  success_ = false;
  error_.clear();
  std::string error;
  if (!child_.start(path, arguments, folder, own + "/output.log", error)) {
    fail(error);
    return false;
  }
  return true;
}

// An exit code of 0 is success. Otherwise the message names the exit code or signal and appends up
// to the last 4000 bytes of the combined output. For example, exit code 1 gives "The Python script
// failed (exit code 1)." followed by the log tail.
void Family::finishRun(bool timedOut, double limit) {
  if (timedOut) {
    child_.kill();
    fail(std::string("The ") + displayName() + " script did not finish within " +
         formatSeconds(limit) + " seconds and was stopped.");
    return;
  }
  if (child_.exitedNormally() && child_.exitCode() == 0) {
    success_ = true;
    error_.clear();
    return;
  }
  std::string message = std::string("The ") + displayName() + " script failed";
  if (child_.exitedNormally())
    message += " (exit code " + std::to_string(child_.exitCode()) + ").";
  else if (child_.signalNumber())
    message += " (ended by signal " + std::to_string(child_.signalNumber()) + ").";
  else
    message += ".";
  const std::string output = rtrim(readFile(scratch_ + "/output.log", 4000));
  if (!output.empty()) message += "\n" + output;
  fail(message);
}

// A script started without waiting gets its outcome recorded here. The first call that sees the
// end runs finishRun, and later calls find no child and return true at once. The limit is checked
// here too, so a caller that only polls still has an overrun script stopped.
bool Family::scriptIsFinished() {
  if (!child_.running()) return true;
  if (child_.poll()) {
    finishRun(false, limit_);
    return true;
  }
  if (limit_ > 0) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
    if (elapsed.count() >= limit_) {
      finishRun(true, limit_);
      return true;
    }
  }
  return false;
}

// Waits only for what is left of the limit, at least 1 ms, so an overdue run is stopped at once.
// For example, with a 10 s limit and 7.5 s elapsed, it waits 2.5 s.
void Family::waitForScript() {
  if (!child_.running()) return;
  double seconds = 0;
  if (limit_ > 0) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started_;
    seconds = std::max(0.001, limit_ - elapsed.count());
  }
  finishRun(!child_.waitFor(seconds), limit_);
}

// Refuses to start while a run is going. With no output folder set, the script runs in "run"
// inside the private folder, which is kept between runs.
void Family::executeScript(bool wait) {
  if (!scriptIsFinished()) {
    fail(std::string("A ") + displayName() + " script is still running.");
    return;
  }
  std::string folder = toUtf8(outputPath_);
  if (folder.empty()) {
    const std::string own = scratch();
    if (own.empty()) {
      fail("Unable to create a private folder for the script.");
      return;
    }
    folder = own + "/run";
    std::error_code ec;
    // Errors are ignored here; a missing folder shows up when the child fails to enter it.
    fs::create_directories(folder, ec);
  }
  if (!startScript(folder)) return;
  if (wait) waitForScript();
}

bool Family::runInDataFolder(const std::string& dataFolder) {
  if (!startScript(dataFolder)) return false;
  waitForScript();
  return success_;
}

// The input comes back unchanged on any failure. The data folder is wiped before and after the
// run, so a TextOut.txt left by an earlier run is never taken as this run's result.
std::u16string Family::processData(const std::u16string& text) {
  if (!scriptIsFinished()) {
    fail(std::string("A ") + displayName() + " script is still running.");
    return text;
  }
  const std::string own = scratch();
  if (own.empty()) {
    fail("Unable to create a private folder for the script.");
    return text;
  }
  const std::string data = own + "/data";
  std::error_code ec;
  fs::remove_all(data, ec);
  fs::create_directories(data, ec);
  std::u16string result = text;
  if (!writeFile(data + "/TextIn.txt", toUtf8(text))) {
    fail("Unable to write " + data + "/TextIn.txt.");
  } else if (runInDataFolder(data)) {
    const std::string output = findOutput(data);
    if (output.empty())
      fail(std::string("The ") + displayName() + " script wrote no TextOut.txt.");
    else
      result = fromUtf8(readFile(output));
  }
  fs::remove_all(data, ec);
  return result;
}

void Family::processFile(const std::u16string& inputFile, const std::u16string& outputFile) {
  if (!scriptIsFinished()) {
    fail(std::string("A ") + displayName() + " script is still running.");
    return;
  }
  const std::string in = toUtf8(inputFile);
  const std::string out = toUtf8(outputFile);
  std::error_code ec;
  // Writing the result over its own input would lose the only copy when the script fails.
  if (!out.empty() && (fs::path(in).lexically_normal() == fs::path(out).lexically_normal() ||
                       fs::equivalent(in, out, ec))) {
    fail("The output file " + out + " is the input file; choose another output file.");
    return;
  }
  const std::string own = scratch();
  if (own.empty()) {
    fail("Unable to create a private folder for the script.");
    return;
  }
  const std::string data = own + "/data";
  fs::remove_all(data, ec);
  fs::create_directories(data, ec);
  // Cleared because the removal and creation above may have set it.
  ec.clear();
  fs::copy_file(in, data + "/TextIn.txt", fs::copy_options::overwrite_existing, ec);
  if (ec) {
    fail("Unable to read " + in + ": " + ec.message());
    fs::remove_all(data, ec);
    return;
  }
  // An old output stays until this run has a result to put in its place.
  if (runInDataFolder(data)) {
    // An empty output path still runs the script, but the result is discarded with the data
    // folder.
    const std::string output = findOutput(data);
    if (output.empty()) {
      fail(std::string("The ") + displayName() + " script wrote no TextOut.txt.");
    } else if (!out.empty()) {
      ec.clear();
      // Within one file system rename replaces the target in one step; across file systems it
      // fails and sets ec.
      fs::rename(output, out, ec);
      if (ec) {
        // Another file system: copied beside the target first, so the old output is
        // replaced in one step.
        const std::string temporary = out + ".part";
        ec.clear();
        fs::copy_file(output, temporary, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(temporary, out, ec);
        if (ec) {
          std::error_code ignored;
          fs::remove(temporary, ignored);
        }
      }
      if (ec) fail("Unable to write " + out + ": " + ec.message());
    }
  }
  fs::remove_all(data, ec);
}

// The console runs detached in the desktop's terminal and outlives the call. For R the program is
// the interactive R, looked up beside the Rscript in use and then along PATH.
void Family::openConsole() {
  const std::string terminal = findExecutable("x-terminal-emulator");
  std::string program;
  if (language_ == Language::Python) {
    program = interpreter();
  } else {
    const std::string rscript = interpreter();
    const auto slash = rscript.rfind('/');
    if (slash != std::string::npos) program = findExecutable(rscript.substr(0, slash) + "/R");
    if (program.empty()) program = findExecutable("R");
  }
  if (program.empty()) {
    fail(std::string(displayName()) + " is not installed.");
    return;
  }
  if (terminal.empty()) {
    fail("No terminal program (x-terminal-emulator) was found to open the console.");
    return;
  }
  std::string error;
  if (startDetached(terminal, {"-e", program}, error)) {
    success_ = true;
    error_.clear();
  } else {
    fail(error);
  }
}

// Keeps the text in returned_ and returns its buffer. The pointer stays valid until the next give
// on this family replaces the text.
const char16_t* Family::give(std::u16string text) {
  returned_ = std::move(text);
  return returned_.c_str();
}

// A Family is created on first use of each (language, instance) pair and lives until the library
// unloads. Map nodes never move, so the returned reference stays valid. Any int is accepted as the
// instance. The map has no lock of its own; the entry points reach it under the runner lock.
Family& family(Language language, int instance) {
  static std::map<std::pair<int, int>, std::unique_ptr<Family>> families;
  auto& slot = families[{language == Language::Python ? 0 : 1, instance}];
  if (!slot) slot = std::make_unique<Family>(language);
  return *slot;
}

}  // namespace twlb
