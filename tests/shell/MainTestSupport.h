#pragma once
// Shared set-up of the main-window tests: program-wide state back to its start
// values, and small case tables.
#include <QEventLoop>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace vx::test {

// Runs the event loop until `done` or a generous limit (no fixed sleeps).
template <class F>
bool waitFor(F done, int limitMs = 5000) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QTimer limit;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  poll.start(5);
  limit.setSingleShot(true);
  limit.start(limitMs);
  loop.exec();
  return done();
}

// Every program-wide object the main window touches, back to its start values
// (the main window's hooks to the services this build has).
void ResetProgramWideState();

struct TestField {
  QString name;
  char kind;  // 'C' character, 'N' numeric, 'M' memo
};
// Creates a table with the fields and rows (values as text, one per field).
void WriteCaseTable(const QString& path, const std::vector<TestField>& fields,
                    const std::vector<QStringList>& rows);
// The sample tool's project from a few chapters ("Jane Austen.tprj" in a fresh
// folder), with its model beside it so that opening the project loads the
// model. Empty when the tool failed.
QString MakeSampleProject();

// A FoxPro single-index file header with the key and FOR expressions.
void WriteIdxHeader(const QString& path, const QByteArray& key, const QByteArray& forCondition);

}  // namespace vx::test
