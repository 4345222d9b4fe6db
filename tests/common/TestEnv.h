#pragma once
// Test environment: every test executable runs with HOME and the XDG folders
// pointing into one private temporary folder, so no test touches the real home.
#include <QString>
#include <cstdlib>
#include <optional>
#include <string>

namespace vx::test {

// The temporary home of this test run.
QString testHome();
// A fresh, empty folder under the test home (removed at exit with the home).
QString freshFolder(const QString& name);
// Absolute path of a file under tests/fixtures.
QString fixture(const QString& relative);
// Folder of the built program and libraries.
QString binaryDir();
// Whole file as bytes / write bytes (test convenience).
QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// Sets (or, with a null value, removes) an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace vx::test
