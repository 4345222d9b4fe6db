// The memory budget: what outgrows it moves to the work file.
#include <algorithm>
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "Engine.h"

namespace vx::twc {

namespace {
constexpr size_t kDefaultBudget = size_t(128) << 20;
constexpr size_t kWorkOnDiskBudget = size_t(16) << 20;
constexpr size_t kSmallestSpilledList = 1024;
}  // namespace

void Instance::setMemoryBudget(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  budgetOverride_ = bytes;
}

size_t Instance::budget() const {
  if (budgetOverride_ != kNoBudget) return budgetOverride_;
  if (const char* env = std::getenv("TWCOMMON_MEMORY_MB"); env && *env) {
    char* end = nullptr;
    const unsigned long long mb = std::strtoull(env, &end, 10);
    if (*end == '\0') return size_t(std::min<unsigned long long>(mb, 1ull << 40)) << 20;
  }
  return config_.workOnDisk ? kWorkOnDiskBudget : kDefaultBudget;
}

uint64_t Instance::workFileBytes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return spill_ ? spill_->size() : 0;
}

SpillFile& Instance::spillFile() {
  if (!spill_) {
    // Beside the work database when the program names one.
    std::string folder;
    if (!config_.dbFileName.empty()) {
      const std::string path = toUtf8(config_.dbFileName);
      const size_t slash = path.rfind('/');
      folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }
    spill_ = std::make_shared<SpillFile>(folder);
  }
  return *spill_;
}

void Instance::shareWorkFile(Instance& worker) {
  spillFile();
  worker.spill_ = spill_;
  worker.blockCache_.attach(blockCache_.arena());
  worker.budgetOverride_ = budget() / size_t(std::max(1, workerThreads_));
}

void Instance::dropWorkFile() {
  spill_.reset();
  // The lists are gone: so is the memory of their blocks.
  blockCache_.attach(nullptr);
  postingBytes_ = segmentBytes_ = 0;
  firstMemoryDoc_ = 0;
  keptAfterSpill_ = 0;
  untrimmedBytes_ = 0;
}

void Instance::recountHeldBytes() {
  postingBytes_ = 0;
  for (const PostingList& p : postingLists_) postingBytes_ += p.bytes();
  segmentBytes_ = 0;
  for (const ForwardSegment& s : segments_) segmentBytes_ += s.bytes.capacity();
}

void Instance::maybeSpill() {
  const size_t limit = budget();
  // What a spill had to leave in memory (small lists) waits for another half
  // budget, so that a spill is never repeated at every check.
  if (heldBytes() > std::max(limit, keptAfterSpill_ + limit / 2)) spillTo(limit / 2);
}

// The forward log goes first and whole; then hit lists, largest first, until
// what stays in memory is down to the target.
void Instance::spillTo(size_t target) {
  SpillFile& file = spillFile();
  if (file.failed()) return;
  spillForward(file);
  std::vector<std::pair<size_t, uint32_t>> lists;
  postingBytes_ = 0;
  for (uint32_t i = 0; i < postingLists_.size(); ++i) {
    const size_t b = postingLists_[i].bytes();
    postingBytes_ += b;
    if (b) lists.emplace_back(b, i);
  }
  std::sort(lists.begin(), lists.end(), std::greater<>());
  std::vector<PostingList*> chosen;
  size_t held = heldBytes();
  for (const auto& [b, i] : lists) {
    // Small lists stay: they would cost a segment each.
    if (held <= target || b < kSmallestSpilledList) break;
    chosen.push_back(&postingLists_[i]);
    held -= std::min(held, b);
  }
  const size_t freed = spillAll(file, chosen.data(), chosen.size(), blockCache_);
  // With worker threads, the blocks freed serve the indexing threads of the
  // next batch; on one thread this one takes them again.
  if (workerThreads_ > 1) blockCache_.giveBack();
  postingBytes_ -= std::min(postingBytes_, freed);
  untrimmedBytes_ += freed;
  keptAfterSpill_ = heldBytes();
  // The lists that grow next reuse what the heap keeps; only once the spills
  // have freed a whole budget does it go back to the system (trimming at
  // every spill cost page faults on all that memory each time).
  if (untrimmedBytes_ >= budget()) returnFreedMemory();
}

void Instance::spillForward(SpillFile& file) {
  uint64_t mainAt = SpillFile::kFailed;
  if (forward_.size()) mainAt = file.append(forward_.data(), forward_.size());
  std::vector<uint64_t> segmentAt(segments_.size(), SpillFile::kFailed);
  for (size_t k = 0; k < segments_.size(); ++k)
    if (segments_[k].bytes.size())
      segmentAt[k] = file.append(segments_[k].bytes.data(), segments_[k].bytes.size());
  for (size_t d = firstMemoryDoc_; d < docs_.size(); ++d) {
    DocRef& r = docs_[d];
    if (r.onDisk) continue;
    const uint64_t at = r.segment ? segmentAt[r.segment - 1] : mainAt;
    if (r.size && at == SpillFile::kFailed) continue;
    r.offset = r.size ? r.offset + at : 0;
    r.onDisk = 1;
  }
  while (firstMemoryDoc_ < docs_.size() && docs_[firstMemoryDoc_].onDisk) ++firstMemoryDoc_;
  if (mainAt != SpillFile::kFailed) forward_.clear();
  for (size_t k = 0; k < segments_.size(); ++k)
    if (segmentAt[k] != SpillFile::kFailed) {
      segmentBytes_ -= std::min(segmentBytes_, segments_[k].bytes.capacity());
      segments_[k].bytes.clear();
    }
}

// Workers' data moves to the work file before the merge when it would take
// the instance over its budget, rather than after it: the workers' own
// tables are still in memory at that point.
void Instance::spillBeforeMerge(const std::vector<std::unique_ptr<Instance>>& workers) {
  const size_t limit = budget();
  size_t held = heldBytes();
  for (const auto& w : workers) held += w->heldBytes();
  if (held <= limit) return;
  const size_t share = limit / 2 / (workers.size() + 1);
  for (const auto& w : workers) {
    std::lock_guard<std::mutex> lock(w->mutex_);
    w->spillTo(share);
  }
}

// What moved to the work file was mostly on the heap, which would keep it for
// reuse; the budget is about resident memory, so it goes back to the system.
// Not from batch workers: trimming takes every heap's lock and the memory
// given back is soon faulted in again, which stalls all of them; their heaps
// are trimmed once the batch is merged.
void Instance::returnFreedMemory() {
#ifdef __GLIBC__
  if (id_ < 0) return;
  malloc_trim(0);
  untrimmedBytes_ = 0;
#endif
}

}  // namespace vx::twc
