/*
 * Factors a nonnegative dense row-major matrix X (rows × cols) into W (rows × k) and H (k × cols)
 * by multiplicative updates. nmfRandomStart sizes and fills w and h, and nmfMultiplicative then
 * refines them in place for a given number of iterations. nmfScaleRows can rescale the rows of h
 * afterwards. Each iteration updates W from the current H, then H from the new W. The products
 * with X come from nmfProducts and are spread over a SlicePool whose threads live for the whole
 * call.
 */
#include "Nmf.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "NmfProducts.h"

namespace vx::twc {
namespace {

using RowMatrix = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
using RowMap = Eigen::Map<RowMatrix>;

// Runs f(begin, end) over [0, count) cut into one slice per thread. The threads
// live for the whole run: a thread started per product paid its start and its
// first allocations every time, more than a product of a thousand rows costs.
class SlicePool {
 public:
  explicit SlicePool(int threads) : threads_(std::max(1, threads)) {
    for (int p = 1; p < threads_; ++p) workers_.emplace_back([this, p] { work(p); });
  }
  ~SlicePool() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
      ++generation_;
    }
    start_.notify_all();
    for (auto& t : workers_) t.join();
  }

  template <class F>
  void run(size_t count, F f) {
    // Slices are ceil(count / parts) long. Count 10 on 4 threads gives [0,3), [3,6), [6,9) and
    // [9,10). Count 2 on 4 threads gives step 1, and the jobs for p 2 and 3 find b not below e and
    // do nothing.
    const size_t parts = std::max<size_t>(1, std::min<size_t>(size_t(threads_), count));
    if (parts == 1) {
      f(size_t(0), count);
      return;
    }
    const size_t step = (count + parts - 1) / parts;
    {
      std::lock_guard<std::mutex> lock(m_);
      // The job holds f by reference, which stays valid only because run waits below until every
      // worker has finished.
      job_ = [&, step, count](size_t p) {
        const size_t b = p * step, e = std::min(count, b + step);
        if (b < e) f(b, e);
      };
      // Every worker runs the job once, even when its slice is empty, so each of them counts
      // pending_ down.
      pending_ = workers_.size();
      ++generation_;
    }
    start_.notify_all();
    // The calling thread does slice 0 itself.
    job_(0);
    std::unique_lock<std::mutex> lock(m_);
    done_.wait(lock, [&] { return pending_ == 0; });
  }

 private:
  void work(size_t p) {
    uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(m_);
        // Workers wait for a changed generation rather than a flag, so each worker runs each job
        // once. The destructor's increment wakes them so they see stop_.
        start_.wait(lock, [&] { return generation_ != seen; });
        seen = generation_;
        if (stop_) return;
      }
      job_(p);
      std::lock_guard<std::mutex> lock(m_);
      if (--pending_ == 0) done_.notify_one();
    }
  }

  const int threads_;
  std::vector<std::thread> workers_;
  std::mutex m_;
  std::condition_variable start_, done_;
  std::function<void(size_t)> job_;
  size_t pending_ = 0;
  uint64_t generation_ = 0;
  bool stop_ = false;
};

bool isSymmetric(const double* x, size_t rows, size_t cols) {
  if (rows != cols) return false;
  for (size_t i = 0; i < rows; ++i)
    for (size_t j = i + 1; j < cols; ++j)
      if (x[i * cols + j] != x[j * cols + i]) return false;
  return true;
}

void divideInto(RowMatrix& factor, const RowMatrix& num, RowMatrix& den) {
  // Zeros in the denominator become kNmfEpsilon before the division; den is overwritten in the
  // process.
  den = den.unaryExpr([](double v) { return v == 0 ? kNmfEpsilon : v; });
  factor.array() *= num.array() / den.array();
}

}  // namespace

void nmfMultiplicative(const NmfProblem& p, int iterations, std::vector<double>& w,
                       std::vector<double>& h, int threads) {
  // Zero or a negative count asks for one thread per hardware thread, and at least one.
  if (threads <= 0) threads = int(std::max(1u, std::thread::hardware_concurrency()));
  const auto rows = Eigen::Index(p.rows), cols = Eigen::Index(p.cols), k = Eigen::Index(p.k);
  // w must hold rows × k values and h must hold k × cols values. They are copied in here and
  // written back after the last iteration.
  RowMatrix W = Eigen::Map<RowMatrix>(w.data(), rows, k);
  RowMatrix H = Eigen::Map<RowMatrix>(h.data(), k, cols);
  RowMatrix num, den;
  // Small problems are not worth a thread start per product.
  const int useThreads = double(rows) * double(cols) * double(k) < 2e6 ? 1 : threads;
  const NmfProducts& products = nmfProducts();
  SlicePool pool(useThreads);
  // W'X of a symmetric X is (XW)', which reads X row by row: a third faster.
  const bool symmetric = isSymmetric(p.x, p.rows, p.cols);
  RowMatrix xw;
  for (int it = 0; it < iterations; ++it) {
    // W := W .* (X H') ./ (W H H')
    num.resize(rows, k);
    const RowMatrix ht = H.transpose();
    pool.run(size_t(rows), [&](size_t b, size_t e) {
      products.rowsTimes(p.x, p.rows, p.cols, ht.data(), p.k, num.data(), b, e);
    });
    const RowMatrix hht = H * ht;
    den.noalias() = W * hht;
    divideInto(W, num, den);
    // H := H .* (W' X) ./ (W' W H)
    num.resize(k, cols);
    const RowMatrix wt = W.transpose();
    if (symmetric) {
      xw.resize(rows, k);
      pool.run(size_t(rows), [&](size_t b, size_t e) {
        // W has rows × k values, which fits the cols × k operand used in the first product only
        // because a symmetric X is square.
        products.rowsTimes(p.x, p.rows, p.cols, W.data(), p.k, xw.data(), b, e);
      });
      num = xw.transpose();
    } else {
      pool.run(size_t(cols), [&](size_t b, size_t e) {
        products.timesCols(wt.data(), p.k, p.x, p.rows, p.cols, num.data(), b, e);
      });
    }
    const RowMatrix wtw = wt * W;
    den.noalias() = wtw * H;
    divideInto(H, num, den);
  }
  RowMap(w.data(), rows, k) = W;
  RowMap(h.data(), k, cols) = H;
}

void nmfRandomStart(const NmfProblem& p, uint32_t seed, std::vector<double>& w,
                    std::vector<double>& h) {
  double sum = 0;
  // Negative entries of X count as zero in the mean.
  for (size_t i = 0; i < p.rows * p.cols; ++i) sum += std::max(0.0, p.x[i]);
  const double mean = p.rows * p.cols ? sum / double(p.rows * p.cols) : 0;
  // Each start value lies in (0, avg) with avg = sqrt(mean / k). For a mean of 16 and k of 4, avg
  // is 2.
  const double avg = std::sqrt(mean / double(std::max<size_t>(1, p.k)));
  std::mt19937 gen(seed);
  // gen() lies in [0, 2^32 − 1], so adding 0.5 and dividing by 2^32 gives a fraction strictly
  // between 0 and 1. No start value is zero, which matters because a multiplicative update never
  // moves a zero.
  auto next = [&] { return avg * (double(gen()) + 0.5) / 4294967296.0; };
  w.resize(p.rows * p.k);
  h.resize(p.k * p.cols);
  for (double& v : w) v = next();
  for (double& v : h) v = next();
}

void nmfScaleRows(std::vector<double>& h, size_t k, size_t cols) {
  for (size_t t = 0; t < k; ++t) {
    double* row = h.data() + t * cols;
    // Each of the k rows is divided by its own largest value, so it peaks at 1. A row whose
    // largest value is not positive is left as it is, and so is every row when cols is 0. Only h
    // changes.
    const double top = cols ? *std::max_element(row, row + cols) : 0;
    if (top > 0)
      for (size_t j = 0; j < cols; ++j) row[j] /= top;
  }
}

}  // namespace vx::twc
