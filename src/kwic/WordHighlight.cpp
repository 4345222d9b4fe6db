/*
 * Works out the coloured texts the viewer marks for the categorization model. One look function is
 * chosen by mode: the item colours for all categories, or yellow for the chosen texts of one
 * category and the window colour for everything else. Four passes then feed a Registry, which adds
 * each text once, so the earliest pass decides a text's colours. A category name with no marks,
 * and then the retrieval words, are added last. The file also converts colour codes into colours
 * and holds the settings hooks for colour codes.
 */
#include "kwic/WordHighlight.h"

#include <cmath>
#include <set>

#include "services/Wildcards.h"

namespace vx {
namespace {

bool isPattern(const QString& s) {
  return s.contains(u'#') || s.contains(u'*') || s.contains(u'?');
}
bool isPhrase(const QString& s) { return s.contains(u'_'); }
QString shown(QString s) { return s.replace(u'_', u' '); }
QString key(const QString& s) { return shown(s).toUpper(); }

class Registry {
 public:
  explicit Registry(std::vector<HighlightMark>& out) : out_(out) {}
  void add(const QString& text, int background, int foreground) {
    const QString k = key(text);
    // The key joins phrase words with blanks and ignores letter case, so "New_York" and "new york"
    // count as one text; blank texts are dropped.
    if (k.trimmed().isEmpty() || !seen_.insert(k).second) return;
    out_.push_back({shown(text), background, foreground});
  }

 private:
  std::vector<HighlightMark>& out_;
  std::set<QString> seen_;
};

int textCode(double column) {
  // 0 is "no colour"; codes beyond 24 bits keep black apart from it.
  const long long code = std::llround(column);
  if (code == 0 || code == 16777216) return kMarkBlack;
  return int(code);
}
int backgroundCode(double column) {
  const long long code = std::llround(column);
  // -1 in the background column means no colour, which maps to the window background.
  return code == -1 ? kMarkWindowColour : int(code);
}

}  // namespace

std::vector<HighlightMark> HighlightMarks(const HighlightRequest& request) {
  std::vector<HighlightMark> marks;
  Registry registry(marks);
  const auto form = [&request](const QString& word) {
    // Both sides are upper-cased, so wildcard matching ignores letter case.
    return (request.comparisonForm ? request.comparisonForm(word) : word).toUpper();
  };
  // The first entry (a phrase one when `phrases`) whose expression matches the word.
  const auto firstMatching = [&](const QString& word, bool phrases) -> const HighlightEntry* {
    const QString w = form(word);
    for (const HighlightEntry& e : request.entries) {
      if (phrases && !isPhrase(e.expression)) continue;
      if (MatchWildcard(e.expression.toUpper(), w)) return &e;
    }
    return nullptr;
  };

  // The look of a text of `category`; false when it gets no mark.
  std::function<bool(const QString&, const QString&, int&, int&)> look;
  std::set<QString> chosen;  // one category: the texts that stand out
  if (request.category.isEmpty()) {
    look = [&request](const QString&, const QString& category, int& bg, int& fg) {
      const auto it = request.colours.find(category);
      if (it == request.colours.end()) return false;
      bg = backgroundCode(it->second.background);
      fg = textCode(it->second.text);
      return true;
    };
  } else {
    for (const HighlightEntry& e : request.entries) {
      if (e.category != request.category) continue;
      const QString expression = e.expression.toUpper();
      const bool pattern = isPattern(expression);
      // A plain expression is chosen even when no analysed word is equal to it; analysed words are
      // chosen under their own key, not under their lemma.
      if (!pattern) chosen.insert(key(expression));
      for (const QString& word : request.analysedWords) {
        const QString w = form(word);
        if (pattern ? MatchWildcard(expression, w) : key(w) == key(expression))
          chosen.insert(key(word));
      }
    }
    look = [&chosen](const QString& text, const QString&, int& bg, int& fg) {
      // In single-category mode every text gets a mark: chosen texts on yellow, the others on the
      // window colour, which leaves them plain.
      bg = chosen.count(key(text)) ? kMarkYellow : kMarkWindowColour;
      fg = kMarkBlack;
      return true;
    };
  }

  int bg = 0, fg = 0;
  for (const HighlightEntry& e : request.entries)
    if (isPhrase(e.expression) && !isPattern(e.expression) &&
        look(e.expression, e.category, bg, fg))
      registry.add(e.expression, bg, fg);
  for (const QString& word : request.analysedWords) {
    if (!isPhrase(word)) continue;
    // A phrase is looked up only among phrase entries, and the first matching entry gives its
    // category.
    const HighlightEntry* e = firstMatching(word, true);
    if (e && look(word, e->category, bg, fg)) registry.add(word, bg, fg);
  }
  for (const HighlightEntry& e : request.entries)
    if (!isPhrase(e.expression) && !isPattern(e.expression) &&
        look(e.expression, e.category, bg, fg))
      registry.add(e.expression, bg, fg);
  for (const QString& word : request.analysedWords) {
    if (isPhrase(word)) continue;
    const HighlightEntry* e = firstMatching(word, false);
    if (e && look(word, e->category, bg, fg)) registry.add(word, bg, fg);
  }

  // When the category matched nothing, its own name is marked so that something stands out.
  if (marks.empty() && !request.category.isEmpty())
    registry.add(request.category, kMarkYellow, kMarkBlack);
  for (const QString& word : request.retrievalWords)
    registry.add(word.trimmed(), kMarkYellow, kMarkBlack);
  return marks;
}

QColor ColourFromCode(int code, const QColor& window) {
  if (code < 0) return window;
  // The low byte is red, then green, then blue; kMarkYellow gives red 255, green 255, blue 0.
  return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

WordColourHooks& wordColourHooks() {
  // A single static shared by all callers.
  static WordColourHooks hooks;
  return hooks;
}

}  // namespace vx
