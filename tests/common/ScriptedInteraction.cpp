/*
 * Records each dialog a test would have shown in `shown`, tagged by kind, and answers from queues
 * the test fills beforehand: `answers` for message boxes, `inputs` for queries, `files` for open
 * and save choices, and `entries` for save filters, each taken from the front. An empty queue
 * gives No for a question, Ok for a message, false for an input and an empty file name.
 * ScopedInteraction installs a fresh script for its lifetime, puts the previous interaction back
 * afterwards and clears the stop flag both times.
 */
#include "ScriptedInteraction.h"

namespace vx::test {

int ScriptedInteraction::showMessageDialog(const QString& text, const QString& caption,
                                           bool yesNo) {
  shown.push_back({yesNo ? "question" : "message", text, caption});
  // Queued answers are used in order before the defaults, whatever kind of dialog is asked.
  if (!answers.empty()) {
    const int r = answers.front();
    answers.pop_front();
    return r;
  }
  return yesNo ? mrNo : mrOk;
}

void ScriptedInteraction::showErrorBox(const QString& text) { shown.push_back({"error", text, {}}); }
void ScriptedInteraction::showPlainMessage(const QString& text) {
  shown.push_back({"plain", text, {}});
}
void ScriptedInteraction::flash(const QString& text, int) { shown.push_back({"flash", text, {}}); }

bool ScriptedInteraction::inputQuery(const QString& caption, const QString& prompt, QString& text,
                                     bool, int) {
  shown.push_back({"input", prompt, caption});
  if (inputs.empty()) return false;
  const QString answer = inputs.front();
  inputs.pop_front();
  // A null entry in `inputs` acts as Cancel, whereas an empty but non-null string is returned as
  // the answer.
  if (answer.isNull()) return false;
  text = answer;
  return true;
}

QString ScriptedInteraction::chooseOpenFile(const QString& caption, const QString&,
                                            const QString&) {
  shown.push_back({"open", caption, {}});
  if (files.empty()) return {};
  const QString f = files.front();
  files.pop_front();
  return f;
}

QString ScriptedInteraction::chooseSaveFile(const QString& caption, const QString& folder,
                                            const QString&) {
  shown.push_back({"save", caption, folder});
  if (files.empty()) return {};
  const QString f = files.front();
  files.pop_front();
  return f;
}

QString ScriptedInteraction::chooseSaveFileEntry(const QString& caption, const QString& folder,
                                                const QString& filter, int& entry) {
  // The entry the caller offered is recorded before it is replaced by the next queued entry, or by
  // 0 if none is queued. The file then comes from the same queue as chooseSaveFile.
  offeredEntries.push_back(entry);
  entry = 0;
  if (!entries.empty()) {
    entry = entries.front();
    entries.pop_front();
  }
  return chooseSaveFile(caption, folder, filter);
}

void ScriptedInteraction::showProgress(const QString& text, bool, double percent) {
  progress.emplace_back(text, percent);
}
void ScriptedInteraction::showStatusProgress(double) {}
void ScriptedInteraction::setStatusPanelText(int panel, const QString& text) {
  statusTexts << QString::number(panel) + ":" + text;
}

void ScriptedInteraction::processEvents() {
  ++processEventsCalls;
  // A negative limit never stops. Once the count reaches the limit, this call and every later one
  // set the stop flag.
  if (stopAfterEvents >= 0 && processEventsCalls >= stopAfterEvents) stopFlag() = true;
}

QStringList ScriptedInteraction::texts(const QString& kind) const {
  QStringList out;
  for (const auto& s : shown)
    if (s.kind == kind) out << s.text;
  return out;
}

// Only the records and the event count are reset; queued answers, inputs, files and entries stay.
void ScriptedInteraction::clear() {
  shown.clear();
  progress.clear();
  statusTexts.clear();
  processEventsCalls = 0;
}

ScopedInteraction::ScopedInteraction() {
  auto script = std::make_unique<ScriptedInteraction>();
  script_ = script.get();
  previous_ = installInteraction(std::move(script));
  // Each script starts with the stop flag cleared, so a flag left set by an earlier run cannot
  // stop this one.
  stopFlag() = false;
}

ScopedInteraction::~ScopedInteraction() {
  installInteraction(std::move(previous_));
  stopFlag() = false;
}

}  // namespace vx::test
