// Realistic synthetic prose for the engine benchmarks: Zipf-distributed word
// frequencies over an English-like vocabulary, collocations, sentences of
// varying length with commas, capitals and end marks, paragraphs on lines.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vx::bench {

struct CorpusOptions {
  uint64_t seed = 1;
  size_t vocabulary = 60000;   // distinct words (collocations included)
  double zipfExponent = 1.07;  // English prose is close to 1
  size_t documentWords = 500;  // mean words per document
};

class CorpusGenerator {
 public:
  explicit CorpusGenerator(const CorpusOptions& options = {});

  // The next document (CR LF between paragraphs).
  std::u16string document();
  // Documents until their UTF-8 size reaches `bytes`.
  std::vector<std::u16string> documents(size_t bytes);

  // Words by frequency rank; collocations hold a blank ("new york").
  const std::vector<std::string>& vocabulary() const { return words_; }
  // A dictionary text (category TAB expression TAB weight) of `entries` lines:
  // mostly words, one in ten a pattern, one in ten a collocation as a phrase.
  std::u16string dictionary(size_t entries) const;
  // The most frequent short words, one per line, for an exclusion list.
  std::u16string stopWords(size_t count) const;

  static size_t utf8Size(const std::u16string& s);

 private:
  size_t drawRank();
  std::mt19937_64 rng_;
  CorpusOptions options_;
  std::vector<std::string> words_;
  std::vector<double> cumulative_;
};

}  // namespace vx::bench
