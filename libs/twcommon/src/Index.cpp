// The indexer: leftover words' postings built from the forward log, in the
// background after a batch, or on demand before a query that reads them.
#include <chrono>

#include "Engine.h"

namespace vx::twc {

// Decodes each document in [from, to) and adds one hit per leftover token to that word's posting
// list, storing the start one past the token's value; indexProgress_ advances per document for the
// time estimate.
void Instance::indexDocuments(size_t from, size_t to) {
  for (size_t d = from; d < to; ++d) {
    const DocRef& ref = docs_[d];
    decodeDocument(ref, [&](const ForwardToken& t) {
      if (t.kind != kLeftoverToken) return;
      postingsFor(leftovers_[t.form])
          .add(HitRecord{ref.rec, ref.doc, t.para, t.sent, t.tok, t.start + 1, t.end, 0});
    });
    indexProgress_ = d + 1;
  }
}

void Instance::startIndexer() {
  joinIndexer();
  if (indexedDocs_ >= docs_.size()) return;
  const size_t from = indexedDocs_, to = docs_.size();
  // indexedDocs_ moves to the end before the thread runs, so ensureIndexed joins this thread
  // instead of indexing these documents twice.
  indexedDocs_ = to;
  indexProgress_ = from;
  indexFrom_ = from;
  indexTo_ = to;
  indexStart_ = std::chrono::steady_clock::now();
  indexing_ = true;
  indexer_ = std::thread([this, from, to]() {
    indexDocuments(from, to);
    indexing_ = false;
  });
}

void Instance::joinIndexer() {
  if (indexer_.joinable()) indexer_.join();
  indexing_ = false;
}

void Instance::ensureIndexed() {
  joinIndexer();
  if (indexedDocs_ < docs_.size()) {
    // Indexes on the calling thread whatever documents arrived since the last batch.
    indexDocuments(indexedDocs_, docs_.size());
    indexedDocs_ = docs_.size();
  }
}

double Instance::indexingSecondsLeft() const {
  if (!indexing_) return 0.0;
  const double done = double(indexProgress_ - indexFrom_), total = double(indexTo_ - indexFrom_);
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - indexStart_).count();
  // With nothing done yet there is no rate, so one second is reported; otherwise 4 s for 100 of
  // 300 documents gives 4 × 200 / 100 = 8 s.
  if (done <= 0) return 1.0;
  return elapsed * (total - done) / done;
}

}  // namespace vx::twc
