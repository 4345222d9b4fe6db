// twphrases: the phrase extractor as a console tool over the cleaned
// sentences of a work folder.
//
//   twphrases FOLDER [MIN_WORDS [MAX_WORDS [MIN_FREQUENCY [WANTED]]]]
//
// Reads FOLDER/sentences.txt (UTF-8, a line per sentence: the record number,
// a TAB and the sentence's words) and FOLDER/stop.txt (excluded words, one per
// line; optional), and writes FOLDER/Phrases.lst (the extractor's phrase lines,
// UTF-8 with a byte-order mark), FOLDER/hits.pos and FOLDER/Hits.sec. Each line
// is one sentence of its record. Defaults: 2 5 2 300000. Exit status 0 on
// success, 1 on bad arguments, 2 when a file cannot be read or written.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Phrases.h"

using namespace vx::twc;

namespace {

bool readFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = s.str();
  if (out.compare(0, 3, "\xEF\xBB\xBF") == 0) out.erase(0, 3);
  return true;
}

bool number(const char* s, uint32_t& v) {
  char* end = nullptr;
  const unsigned long n = std::strtoul(s, &end, 10);
  if (!*s || *end || n > 100000000ul) return false;
  v = uint32_t(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 6) {
    std::cerr << "usage: twphrases FOLDER [MIN_WORDS [MAX_WORDS [MIN_FREQUENCY [WANTED]]]]\n";
    return 1;
  }
  const std::string folder = std::string(argv[1]) + "/";
  uint32_t values[4] = {2, 5, 2, 300000};
  for (int i = 2; i < argc; ++i)
    if (!number(argv[i], values[i - 2])) {
      std::cerr << "twphrases: not a number: " << argv[i] << "\n";
      return 1;
    }
  std::string sentences, stop;
  if (!readFile(folder + "sentences.txt", sentences)) {
    std::cerr << "twphrases: cannot read " << folder << "sentences.txt\n";
    return 2;
  }
  Config config;
  if (readFile(folder + "stop.txt", stop)) config.exclusionText = fromUtf8(stop);
  PhraseOptions options;
  options.minWords = values[0];
  options.maxWords = values[1];
  options.minCount = values[2];
  PhraseExtractor extractor(config, options);
  size_t at = 0;
  while (at < sentences.size()) {
    size_t end = sentences.find('\n', at);
    if (end == std::string::npos) end = sentences.size();
    std::string_view line(sentences.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t tab = line.find('\t');
    uint32_t record = 0;
    if (tab == std::string_view::npos || !number(std::string(line.substr(0, tab)).c_str(), record))
      continue;
    extractor.add(fromUtf8(line.substr(tab + 1)), record);
  }
  extractor.start(values[3]);
  std::string error;
  // The list goes last and under its name only when complete: a reader that
  // finds it finds the hit files too.
  if (extractor.saveHits(folder + "hits.pos", folder + "Hits.sec", error)) {
    const std::string list = toUtf8(extractor.phraseList());
    const std::string part = folder + "Phrases.lst.part";
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    out << "\xEF\xBB\xBF" << list;
    if (!list.empty()) out << "\r\n";
    out.close();
    if (!out || std::rename(part.c_str(), (folder + "Phrases.lst").c_str()) != 0) {
      std::remove(part.c_str());
      error = "cannot write " + folder + "Phrases.lst";
    }
  }
  if (!error.empty()) {
    std::cerr << "twphrases: " << error << "\n";
    return 2;
  }
  return 0;
}
