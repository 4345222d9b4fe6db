#pragma once
// The word-by-word spell check of an editor's text. The scan reads the text
// through SpellCheckText, which the rich-text and plain-text editor adapters
// implement; the dialog that decides on each unknown word is a callback.
// "Ignore All" and "Change All" outlive one editor so that a check over all
// cases carries them from document to document until FreeSpellCheckLists.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace vx {

class TTwSpeller;

class SpellCheckText {
 public:
  virtual ~SpellCheckText() = default;
  virtual QString text() const = 0;
  virtual void select(int start, int length) = 0;
  virtual void replaceSelection(const QString& replacement) = 0;
  virtual void clearSelection() = 0;
};

struct SpellCheckState {
  bool listsExist = false;
  QSet<QString> ignored;              // lower case
  QHash<QString, QString> changeAll;  // lower-cased word -> replacement
  bool cancelled = false;
  bool ignoreUpperCase = false;
  bool ignoreNumbers = false;
};
SpellCheckState& spellCheckState();

// Forgets the ignored and changed-everywhere words.
void FreeSpellCheckLists();

// Asked for each unknown word with the speller's suggestions in the word's case
// pattern; the replacement, or nothing to leave the word. It may cancel through
// spellCheckState().
using SpellCheckAsk =
    std::function<std::optional<QString>(const QString& word, const QStringList& suggestions)>;

// Checks the whole text; returns false when the user cancelled.
bool SpellCheckEditorText(const TTwSpeller& speller, SpellCheckText& editor, bool release,
                          bool ignoreUpperCase, bool ignoreNumbers, const SpellCheckAsk& ask);

}  // namespace vx
