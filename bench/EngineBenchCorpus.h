// One engine instance as a run over 1,000,000 generated short documents
// (VX_BENCH_CASES) leaves it, and its most frequent leftover words: what the
// co-occurrence and crosstab benchmarks hand to the engine's matrix jobs.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Engine.h"

namespace vx::bench {

struct EngineBenchCorpus {
  std::unique_ptr<vx::twc::Instance> engine;
  uint32_t documents = 0;
  uint64_t tokens = 0;
  // Leftover words by frequency, descending, with their frequencies and cases.
  std::vector<std::u16string> words;
  std::vector<double> frequencies;
  std::vector<uint32_t> cases;
  // The first n words, one per line, as the matrix jobs take them.
  std::u16string itemLines(size_t n) const;
};

// Built on first use: documents of about 60 words, a stop list of 100 words,
// eight worker threads.
const EngineBenchCorpus& engineBenchCorpus();

// A matrix in the engine's array layout: row pointers, each row an array whose
// 32-bit length stands before its first element.
template <class T>
class EngineRowMatrix {
 public:
  explicit EngineRowMatrix(uint32_t n) : table_(2 + size_t(n) * 2, 0) {
    setLength(table_.data(), n);
    for (uint32_t i = 0; i < n; ++i) {
      rows_.emplace_back(8 / sizeof(T) + n + 1, T());
      setLength(rows_.back().data(), n);
      pointers()[i] = reinterpret_cast<T*>(reinterpret_cast<char*>(rows_.back().data()) + 8);
    }
  }
  T* const* data() { return pointers(); }
  void* const* untyped() { return reinterpret_cast<void* const*>(pointers()); }
  T at(uint32_t i, uint32_t j) { return pointers()[i][j]; }

 private:
  template <class U>
  static void setLength(U* block, uint32_t n) {
    auto* h = reinterpret_cast<uint32_t*>(block);
    h[0] = 1;  // reference count
    h[1] = n;  // length
  }
  T** pointers() { return reinterpret_cast<T**>(reinterpret_cast<char*>(table_.data()) + 8); }
  std::vector<uint64_t> table_;
  std::vector<std::vector<T>> rows_;
};

// Resident memory of the process now, in MB.
double residentMB();
// Processor time of all threads of the process so far, in seconds.
double cpuSeconds();

}  // namespace vx::bench
