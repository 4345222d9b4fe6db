#pragma once
// Test environment: every test executable runs with HOME and the XDG folders
// pointing into one private temporary folder, so no test touches the real home.
#include <QString>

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

}  // namespace vx::test
