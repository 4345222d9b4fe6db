// Word normalization after substitution and exclusion: lemmatization by a
// lemma list, then Snowball stemming. Stemmer input is lower-cased; the
// result takes back the word's letter case (all capitals, a capital first
// letter, or as stemmed).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Text.h"

struct sb_stemmer;

namespace vx::twc {

class Stemmer {
 public:
  Stemmer() = default;
  ~Stemmer();
  Stemmer(const Stemmer&) = delete;
  Stemmer& operator=(const Stemmer&) = delete;

  // Display names and Snowball algorithm names, in display order.
  static std::vector<std::pair<U16, std::string>> languages();
  // Accepts display names ("English (Porter)"), algorithm names ("porter") and
  // the program's older names ("english (snowball)"), in any letter case.
  static std::string algorithmFor(U16View language);

  bool open(U16View language);
  bool isOpen() const { return stemmer_ != nullptr; }
  U16 stem(U16View word);

 private:
  sb_stemmer* stemmer_ = nullptr;
  std::string utf8_;
  U16 lower_;
};

class LemmaList {
 public:
  // A text file (UTF-8) of "form=lemma" or "form<TAB>lemma" lines, or a zip
  // archive whose ".lemm" member holds such lines, then the exceptions of
  // "<list>.lex" in the same folder ("word=replacement"; a word equal to its
  // replacement stays as it is). Returns false with `error`.
  bool load(U16View fileName, bool caseSensitive, U16& error);
  bool loadText(std::string_view utf8, bool caseSensitive);
  bool empty() const { return map_.empty(); }
  const U16* find(U16View form) const;

  // The file for a list name: the name itself when it is a file, else
  // "<name>.lemm", "<name>.lem" or "<name>.txt" in $TWCOMMON_LEMMA_DIR or the
  // "Lemmatization" folder beside the library.
  static std::string resolve(U16View name);

 private:
  bool loadList(U16View fileName, bool caseSensitive, U16& error);
  std::unordered_map<U16, U16> map_;
};

// Restores the letter case of `original` on `word`: all capitals stay all
// capitals, a capital first letter stays; otherwise the word is kept.
U16 restoreCase(U16View original, U16View word);

}  // namespace vx::twc
