// vx-word2vec: trains word vectors on the cleaned sentences of a work folder
// with fastText (continuous bag of words, no subword units) and writes them in
// the word2vec text format: a header "COUNT DIMENSION", then per word the word
// and its values, each followed by a blank.
//
//   vx-word2vec -train FILE -output FILE [-size N] [-cbow 0|1]
//               [-read-vocab FILE | -min-count N] [-debug N]
//               [-threads N] [-iter N] [-window N] [-seed N]
//
// Each training line is a record number, a TAB and the sentence's words; the
// record number is dropped. With -read-vocab only the words of that file (the
// first field of each line) are trained. Exit status 0 on success, 1 on bad
// arguments, 2 when a file cannot be read or written or training fails.
#include <fasttext/fasttext.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

bool number(const std::string& s, int& v) {
  char* end = nullptr;
  const long n = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || n < 0 || n > 100000) return false;
  v = int(n);
  return true;
}

void stripBom(std::string& line) {
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
}

void chopCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

int usage(const std::string& why) {
  std::cerr << "vx-word2vec: " << why << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string train, output, vocab;
  int size = 100, cbow = 1, minCount = 5, debug = 0, iter = 5, window = 5, seed = 0;
  int threads = int(std::max(1u, std::thread::hardware_concurrency()));
  for (int i = 1; i < argc; i += 2) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return usage("missing value of " + name);
    const std::string value = argv[i + 1];
    bool ok = true;
    if (name == "-train")
      train = value;
    else if (name == "-output")
      output = value;
    else if (name == "-read-vocab")
      vocab = value;
    else if (name == "-size")
      ok = number(value, size) && size > 0;
    else if (name == "-cbow")
      ok = number(value, cbow);
    else if (name == "-min-count")
      ok = number(value, minCount);
    else if (name == "-debug")
      ok = number(value, debug);
    else if (name == "-threads")
      ok = number(value, threads) && threads > 0;
    else if (name == "-iter")
      ok = number(value, iter) && iter > 0;
    else if (name == "-window")
      ok = number(value, window) && window > 0;
    else if (name == "-seed")
      ok = number(value, seed);
    else
      return usage("unknown option " + name);
    if (!ok) return usage("bad value of " + name + ": " + value);
  }
  if (train.empty() || output.empty()) return usage("-train and -output are needed");

  std::unordered_set<std::string> known;
  if (!vocab.empty()) {
    std::ifstream in(vocab, std::ios::binary);
    if (!in) {
      std::cerr << "vx-word2vec: cannot read " << vocab << "\n";
      return 2;
    }
    for (std::string line; std::getline(in, line);) {
      stripBom(line);
      chopCr(line);
      const auto end = line.find_first_of(" \t");
      if (end != 0 && !line.empty()) known.insert(line.substr(0, end));
    }
  }

  // fastText reads plain whitespace-separated words: the record numbers and,
  // with a vocabulary, the unknown words are dropped into a private copy.
  const std::string corpus = output + ".corpus.tmp";
  {
    std::ifstream in(train, std::ios::binary);
    std::ofstream out(corpus, std::ios::binary | std::ios::trunc);
    if (!in || !out) {
      std::cerr << "vx-word2vec: cannot read " << train << " or write " << corpus << "\n";
      return 2;
    }
    std::string word;
    bool firstLine = true;
    for (std::string line; std::getline(in, line);) {
      if (firstLine) stripBom(line);
      firstLine = false;
      chopCr(line);
      const auto tab = line.find('\t');
      std::size_t p = tab == std::string::npos ? 0 : tab + 1;
      bool any = false;
      while (p < line.size()) {
        const auto q = line.find_first_of(" \t", p);
        const auto end = q == std::string::npos ? line.size() : q;
        if (end > p) {
          word.assign(line, p, end - p);
          if (known.empty() || known.count(word)) {
            if (any) out << ' ';
            out << word;
            any = true;
          }
        }
        p = end + 1;
      }
      if (any) out << '\n';
    }
  }

  fasttext::Args args;
  args.input = corpus;
  args.output = output;
  args.model = cbow ? fasttext::model_name::cbow : fasttext::model_name::sg;
  args.loss = fasttext::loss_name::ns;
  args.dim = size;
  args.ws = window;
  args.epoch = iter;
  args.minCount = vocab.empty() ? minCount : 1;
  args.minn = 0;
  args.maxn = 0;
  args.bucket = 0;
  args.wordNgrams = 1;
  args.thread = threads;
  args.seed = seed;
  args.verbose = debug > 0 ? 2 : 0;
  args.lr = cbow ? 0.05 : 0.025;

  int status = 0;
  try {
    fasttext::FastText model;
    model.train(args);
    const auto dict = model.getDictionary();
    std::vector<std::string> words;
    for (int32_t i = 0; i < dict->nwords(); ++i) {
      const std::string w = dict->getWord(i);
      if (w != fasttext::Dictionary::EOS) words.push_back(w);
    }
    const std::string temp = output + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      if (!out) throw std::runtime_error("cannot write " + temp);
      out << words.size() << ' ' << size << '\n';
      fasttext::Vector vec(size);
      char buf[32];
      for (const std::string& w : words) {
        model.getWordVector(vec, w);
        out << w << ' ';
        for (int64_t k = 0; k < vec.size(); ++k) {
          std::snprintf(buf, sizeof buf, "%.7g ", double(vec[k]));
          out << buf;
        }
        out << '\n';
      }
      if (!out.flush()) throw std::runtime_error("cannot write " + temp);
    }
    std::filesystem::rename(temp, output);
  } catch (const std::exception& e) {
    std::cerr << "vx-word2vec: " << e.what() << "\n";
    status = 2;
  }
  std::error_code ignored;
  std::filesystem::remove(corpus, ignored);
  return status;
}
