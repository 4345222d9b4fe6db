#pragma once
// Which texts the document viewer marks for the categorization model, and how: every category
// in its own colours, or one category on yellow with everything else plain.
#include <QColor>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <vector>

namespace vx {

class FastStringList;

struct HighlightEntry {
  QString expression;  // a word, a phrase with "_" between its words, or a pattern
  QString category;
};

// The value columns of the included items that hold their colours.
inline constexpr int kItemBackgroundColumn = 3;
inline constexpr int kItemTextColumn = 4;

// The colour columns of an included item: background (-1 none) and text colour (0 none).
struct ItemColours {
  double background = -1;
  double text = 0;
};

struct HighlightRequest {
  std::vector<HighlightEntry> entries;  // the model's entries in their order
  QStringList analysedWords;            // words and "_"-joined phrases of the last analysis
  // Form under which an analysed word is compared (its lemma); unset: the word itself.
  std::function<QString(const QString&)> comparisonForm;
  // The included items' colours by item text; a category missing here marks nothing.
  std::map<QString, ItemColours> colours;
  QString category;            // empty: all categories
  QStringList retrievalWords;  // the retrieval window's highlight words, when it shows them
};

// Colour codes (red in the low byte, negative: system colours).
inline constexpr int kMarkWindowColour = -16777211;  // the window background
inline constexpr int kMarkYellow = 0x00FFFF;
inline constexpr int kMarkBlack = 0;

struct HighlightMark {
  QString text;  // blanks between the words of a phrase
  int background = kMarkWindowColour;
  int foreground = kMarkBlack;
};

// Model phrases, analysed phrases, model words, analysed words, in that order; each text once
// (letter case ignored). Marks are bold and whole-word; the caller applies them.
std::vector<HighlightMark> HighlightMarks(const HighlightRequest& request);

// A colour code as a colour; `window` stands for the window background.
QColor ColourFromCode(int code, const QColor& window);

// Reading and writing the included items' colour codes in the project options file; the
// settings layer fills them. Unset: the viewer keeps the colours as they are in memory.
struct WordColourHooks {
  std::function<void(FastStringList& items)> load;
  std::function<void(const FastStringList& items)> save;
};
WordColourHooks& wordColourHooks();

}  // namespace vx
