#include "cooccurrence/Mds.h"

#include <Spectra/SymEigsSolver.h>

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace vx {
namespace {

// Cores this process may run on: the affinity mask (taskset, containers), not the machine's.
int usableCores() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// Threads kept for the length of one run: a scaling run makes hundreds of passes over the
// rows, and starting and joining threads for each of them cost more than the pass itself.
// Rows are handed out in chunks as threads come free, so a core taken by another program
// delays one chunk, not a fixed share of every pass.
class RowWorkers {
 public:
  RowWorkers() : cores_(usableCores()) {}
  RowWorkers(const RowWorkers&) = delete;
  RowWorkers& operator=(const RowWorkers&) = delete;
  ~RowWorkers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // body(from, to) over the rows [0, n); small jobs stay on the calling thread.
  template <typename F>
  void forRows(int n, long long workPerRow, F&& body) {
    if (cores_ == 1 || n < 2 || static_cast<long long>(n) * workPerRow < 200000) {
      body(0, n);
      return;
    }
    const std::function<void(int, int)> job = std::forward<F>(body);
    if (threads_.empty())
      for (int t = 1; t < std::min(cores_, n); ++t) threads_.emplace_back([this] { serve(); });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      rows_ = n;
      chunk_ = std::max(1, n / (cores_ * 8));
      next_ = 0;
      pending_ = static_cast<int>(threads_.size());
      ++generation_;
    }
    wake_.notify_all();
    work(job, n, chunk_);
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    job_ = nullptr;
  }

 private:
  void work(const std::function<void(int, int)>& job, int n, int chunk) {
    for (;;) {
      const int from = next_.fetch_add(chunk);
      if (from >= n) return;
      job(from, std::min(n, from + chunk));
    }
  }
  void serve() {
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || generation_ != seen; });
      if (quit_) return;
      seen = generation_;
      const std::function<void(int, int)>* job = job_;
      const int n = rows_, chunk = chunk_;
      lock.unlock();
      work(*job, n, chunk);
      lock.lock();
      if (--pending_ == 0) done_.notify_one();
    }
  }

  const int cores_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int, int)>* job_ = nullptr;
  int rows_ = 0, chunk_ = 1, pending_ = 0;
  unsigned generation_ = 0;
  bool quit_ = false;
  std::atomic<int> next_{0};
};

// y = A x for the symmetric double-centred matrix, rows spread over the cores.
class ParallelSymProduct {
 public:
  using Scalar = double;
  ParallelSymProduct(const Eigen::Map<const Eigen::MatrixXd>& a, RowWorkers& workers)
      : a_(a), workers_(workers) {}
  Eigen::Index rows() const { return a_.rows(); }
  Eigen::Index cols() const { return a_.cols(); }
  void perform_op(const double* x, double* y) const {
    const int n = static_cast<int>(a_.rows());
    Eigen::Map<const Eigen::VectorXd> xv(x, n);
    // The matrix is symmetric: row i equals column i, which is contiguous.
    workers_.forRows(n, n, [&](int from, int to) {
      for (int i = from; i < to; ++i) y[i] = a_.col(i).dot(xv);
    });
  }

 private:
  const Eigen::Map<const Eigen::MatrixXd>& a_;
  RowWorkers& workers_;
};

// Divides by the component of largest magnitude (the later one on ties).
void scaleByLargest(Eigen::Ref<Eigen::VectorXd> v) {
  int best = 0;
  for (int i = 1; i < v.size(); ++i)
    if (std::abs(v[i]) >= std::abs(v[best])) best = i;
  if (std::abs(v[best]) > 1e-15) v /= v[best];
}

double distance(const MdsCoordinates& x, int i, int j, int dims) {
  const double* a = &x.v[std::size_t(i) * x.cols];
  const double* b = &x.v[std::size_t(j) * x.cols];
  double s = 0;
  for (int k = 0; k < dims; ++k) s += (a[k] - b[k]) * (a[k] - b[k]);
  return std::sqrt(s);
}

struct PassResult {
  double misfit = 0, total = 0;  // sums of (d - D)^2 and d^2 over pairs i > j
};

// A pass spends most of its time on square roots and divisions, which the AVX units of
// x86-64 processors do four at a time; the values are the same as with two (no fused
// operations are allowed in the AVX code).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VX_MDS_WIDE 1
#define VX_MDS_INLINE inline __attribute__((always_inline))
#include <immintrin.h>
#else
#define VX_MDS_INLINE inline
#endif

VX_MDS_INLINE void takeRoots(double* d, int n) {
  Eigen::Map<Eigen::ArrayXd> a(d, n);
  a = a.sqrt();
}

#ifdef VX_MDS_WIDE
__attribute__((target("avx"))) void takeRootsWide(double* d, int n) {
  int j = 0;
  for (; j + 4 <= n; j += 4) _mm256_storeu_pd(d + j, _mm256_sqrt_pd(_mm256_loadu_pd(d + j)));
  for (; j < n; ++j) d[j] = std::sqrt(d[j]);
}
#endif

// Distances of point i to every point, a whole vector at a time but each with the
// operations of a single pair (so the values are those of one pair at a time), and, when
// `weight` is given, the weights -D/d of the transform. A pair at distance 0 (i itself, or a
// point on top of i) weighs 0: the sums below are then what they would be without it.
template <int D, bool Wide>
VX_MDS_INLINE void rowVectors(int n, int dimsIn, const double* columns, const double* xi,
                              const double* target, double* dist, double* weight) {
  const int dims = D > 0 ? D : dimsIn;
  {
    const double a = xi[0];
    for (int j = 0; j < n; ++j) {
      const double e = a - columns[j];
      dist[j] = e * e;
    }
  }
  for (int k = 1; k < dims; ++k) {
    const double a = xi[k];
    const double* c = columns + std::size_t(k) * n;
    for (int j = 0; j < n; ++j) {
      const double e = a - c[j];
      dist[j] += e * e;
    }
  }
#ifdef VX_MDS_WIDE
  if constexpr (Wide)
    takeRootsWide(dist, n);
  else
#endif
    takeRoots(dist, n);
  if (!weight) return;
  // Without branches, so that it runs on whole vectors: a zero distance divides by 1 and
  // its weight is then multiplied by 0.
  for (int j = 0; j < n; ++j) {
    const double dj = dist[j];
    const double zero = static_cast<double>(dj == 0);
    weight[j] = -target[j] / (dj + zero) * (1.0 - zero);
  }
}

template <int D>
void rowVectorsNarrow(int n, int dims, const double* columns, const double* xi,
                      const double* target, double* dist, double* weight) {
  rowVectors<D, false>(n, dims, columns, xi, target, dist, weight);
}

#ifdef VX_MDS_WIDE
template <int D>
__attribute__((target("avx"))) void rowVectorsWide(int n, int dims, const double* columns,
                                                   const double* xi, const double* target,
                                                   double* dist, double* weight) {
  rowVectors<D, true>(n, dims, columns, xi, target, dist, weight);
}
#endif

// The sums of row i, over j in order as one pair at a time adds them: the stress terms of
// the pairs j < i and, when `out` is given, the row of the Guttman transform. The sums are
// separate chains of additions; one loop over j < i carries all of them at once.
template <int D>
void rowSums(int i, int n, int dimsIn, const double* columns, const double* xi,
             const double* target, const double* dist, const double* weight, double& misfit,
             double& total, double* out) {
  double m = 0, t = 0;
  if (!out) {
    for (int j = 0; j < i; ++j) {
      m += (dist[j] - target[j]) * (dist[j] - target[j]);
      t += dist[j] * dist[j];
    }
    misfit = m;
    total = t;
    return;
  }
  double bsum = 0;
  if constexpr (D > 0) {
    double acc[D] = {};
    for (int j = 0; j < i; ++j) {
      m += (dist[j] - target[j]) * (dist[j] - target[j]);
      t += dist[j] * dist[j];
      const double b = weight[j];
      bsum += b;
      for (int k = 0; k < D; ++k) acc[k] += b * columns[std::size_t(k) * n + j];
    }
    for (int j = i; j < n; ++j) {
      const double b = weight[j];
      bsum += b;
      for (int k = 0; k < D; ++k) acc[k] += b * columns[std::size_t(k) * n + j];
    }
    for (int k = 0; k < D; ++k) out[k] = (acc[k] - bsum * xi[k]) / n;
  } else {
    for (int j = 0; j < i; ++j) {
      m += (dist[j] - target[j]) * (dist[j] - target[j]);
      t += dist[j] * dist[j];
    }
    for (int j = 0; j < n; ++j) bsum += weight[j];
    for (int k = 0; k < dimsIn; ++k) {
      const double* c = columns + std::size_t(k) * n;
      double a = 0;
      for (int j = 0; j < n; ++j) a += weight[j] * c[j];
      out[k] = (a - bsum * xi[k]) / n;
    }
  }
  misfit = m;
  total = t;
}

template <int D>
void guttmanRows(int from, int to, int n, int dims, const double* columns, const MdsCoordinates& x,
                 const SquareMatrix& disparity, MdsCoordinates* next, double* misfit,
                 double* total) {
  using RowVectors =
      void (*)(int, int, const double*, const double*, const double*, double*, double*);
  RowVectors vectors = rowVectorsNarrow<D>;
#ifdef VX_MDS_WIDE
  static const bool wide = __builtin_cpu_supports("avx");
  if (wide) vectors = rowVectorsWide<D>;
#endif
  std::vector<double> dist(n), weight(n);
  for (int i = from; i < to; ++i) {
    const double* xi = &x.v[std::size_t(i) * dims];
    const double* target = &disparity.cells[std::size_t(i) * n];
    double* out = next ? &next->v[std::size_t(i) * dims] : nullptr;
    vectors(n, dims, columns, xi, target, dist.data(), out ? weight.data() : nullptr);
    rowSums<D>(i, n, dims, columns, xi, target, dist.data(), weight.data(), misfit[i], total[i],
               out);
  }
}

// One pass over the pairs: stress terms of `x` and, when `next` is given, its
// Guttman transform (1/n) B x. Sums are kept per row and added in row order, so
// the result does not depend on the number of threads.
PassResult guttmanPass(const MdsCoordinates& x, const SquareMatrix& disparity, MdsCoordinates* next,
                       RowWorkers& workers) {
  const int n = x.rows, dims = x.cols;
  if (n == 0 || dims == 0) return {};
  // The coordinates by dimension, so that a row's distances are read as vectors.
  std::vector<double> columns(std::size_t(n) * dims);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < dims; ++k) columns[std::size_t(k) * n + i] = x.v[std::size_t(i) * dims + k];
  std::vector<double> misfit(n, 0.0), total(n, 0.0);
  workers.forRows(n, static_cast<long long>(n) * dims, [&](int from, int to) {
    const double* c = columns.data();
    if (dims == 2)
      guttmanRows<2>(from, to, n, dims, c, x, disparity, next, misfit.data(), total.data());
    else if (dims == 3)
      guttmanRows<3>(from, to, n, dims, c, x, disparity, next, misfit.data(), total.data());
    else
      guttmanRows<0>(from, to, n, dims, c, x, disparity, next, misfit.data(), total.data());
  });
  PassResult r;
  for (int i = 0; i < n; ++i) {
    r.misfit += misfit[i];
    r.total += total[i];
  }
  return r;
}

double stressOf(const PassResult& p) { return p.total == 0 ? 0 : std::sqrt(p.misfit / p.total); }

}  // namespace

double MdsRandom::next() {
  state_ = state_ * 134775813u + 1u;
  return state_ / 4294967296.0;
}

void MdsRandom::seedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(now).count();
  state_ = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
  if (state_ == 0) state_ = 1;
}

std::vector<double> DoubleCentre(const SquareMatrix& matrix, bool similarity) {
  const int n = matrix.n;
  std::vector<double> a(matrix.cells.size());
  std::vector<double> rowMean(n, 0.0), colMean(n, 0.0);
  // Rows in parallel; each block keeps its own column sums, added in block order.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const int blocks = std::max(1, std::min<int>(int(cores), n / 64));
  std::vector<std::vector<double>> colSums(blocks, std::vector<double>(n, 0.0));
  std::vector<std::thread> threads;
  for (int b = 0; b < blocks; ++b)
    threads.emplace_back([&, b] {
      const int from = int(static_cast<long long>(n) * b / blocks);
      const int to = int(static_cast<long long>(n) * (b + 1) / blocks);
      std::vector<double>& cols = colSums[b];
      for (int i = from; i < to; ++i) {
        const double* in = &matrix.cells[std::size_t(i) * n];
        double* out = &a[std::size_t(i) * n];
        double sum = 0;
        for (int j = 0; j < n; ++j) {
          const double v = similarity ? in[j] : -in[j] * in[j] / 2;
          out[j] = v;
          sum += v;
          cols[j] += v;
        }
        rowMean[i] = sum / n;
      }
    });
  for (std::thread& t : threads) t.join();
  double total = 0;
  for (int j = 0; j < n; ++j) {
    for (int b = 0; b < blocks; ++b) colMean[j] += colSums[b][j];
    total += colMean[j];
    colMean[j] /= n;
  }
  const double grand = total / (double(n) * n);
  RowWorkers workers;
  workers.forRows(n, n, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      double* row = &a[std::size_t(i) * n];
      for (int j = 0; j < n; ++j) row[j] += grand - rowMean[i] - colMean[j];
    }
  });
  return a;
}

double StressOne(const MdsCoordinates& x, const SquareMatrix& disparities) {
  RowWorkers workers;
  return stressOf(guttmanPass(x, disparities, nullptr, workers));
}

void TMDS::FreeResults() {
  Coordinates = MdsCoordinates{};
  Eigenvalues.clear();
}

void TMDS::Execute(SquareMatrix& matrix, bool similarity, int dimensions, double tolerance,
                   int maxIterations) {
  StopFlag = false;
  Dimensions = dimensions;
  Error.clear();
  Iterations = 0;
  const auto start = std::chrono::steady_clock::now();
  Running = true;
  random_.seedFromClock();
  try {
    FreeResults();
    const int n = matrix.n;
    Eigenvalues.assign(dimensions, 0.0);
    Coordinates.resize(n, dimensions);
    if (Seed != 0) random_.setState(static_cast<std::uint32_t>(Seed));
    SeedUsed = static_cast<std::int32_t>(random_.state());
    for (double& v : Coordinates.v) v = 10 * random_.next() - 5;
    if (UseClassicalStart && n > 1) ClassicalStart(matrix, similarity);
    NormalizeCoordinates();
    IterativeScaling(matrix, similarity, tolerance, maxIterations);
    NormalizeCoordinates();
    ElapsedSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } catch (const std::exception& e) {
    // A map that stopped at a fault is no map: the caller shows the message instead.
    Error = QString::fromUtf8(e.what());
    Coordinates = MdsCoordinates{};
  } catch (...) {
    Error = QStringLiteral("Error");
    Coordinates = MdsCoordinates{};
  }
  Running = false;
}

void TMDS::ClassicalStart(const SquareMatrix& matrix, bool similarity) {
  const int n = matrix.n, dims = Dimensions;
  Eigenvalues.assign(dims, 0.0);
  const std::vector<double> centred = DoubleCentre(matrix, similarity);
  const Eigen::Map<const Eigen::MatrixXd> a(centred.data(), n, n);
  Eigen::VectorXd values = Eigen::VectorXd::Zero(dims);
  Eigen::MatrixXd vectors = Eigen::MatrixXd::Zero(n, dims);
  const int found = std::min(dims, n);
  if (n <= DenseEigenLimit || n <= dims + 2) {
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(a);
    if (solver.info() != Eigen::Success) throw std::runtime_error("Error");
    std::vector<int> order(n);
    for (int i = 0; i < n; ++i) order[i] = i;
    const Eigen::VectorXd& ev = solver.eigenvalues();
    std::stable_sort(order.begin(), order.end(),
                     [&](int x, int y) { return std::abs(ev[x]) > std::abs(ev[y]); });
    for (int k = 0; k < found; ++k) {
      values[k] = ev[order[k]];
      vectors.col(k) = solver.eigenvectors().col(order[k]);
    }
  } else {
    RowWorkers workers;
    ParallelSymProduct op(a, workers);
    const int ncv = std::min(n, std::max(2 * dims + 1, 30));
    Spectra::SymEigsSolver<ParallelSymProduct> solver(op, dims, ncv);
    solver.init();
    solver.compute(Spectra::SortRule::LargestMagn, 1000, 1e-9);
    if (solver.info() != Spectra::CompInfo::Successful) throw std::runtime_error("Error");
    values = solver.eigenvalues();
    vectors = solver.eigenvectors();
  }
  // Rounding leaves "zero" eigenvalues of the size of the matrix's own error.
  const double zero = 1e-10 * std::max(1.0, std::abs(values[0]));
  for (int k = 0; k < dims; ++k) {
    Eigenvalues[k] = values[k];
    if (std::abs(values[k]) <= zero) {
      // No spread in this direction: random positions keep the points apart.
      for (int i = 1; i <= n; ++i) Coordinates(i, k + 1) = 10 * random_.next();
      continue;
    }
    Eigen::VectorXd v = vectors.col(k);
    scaleByLargest(v);
    for (int i = 1; i <= n; ++i) Coordinates(i, k + 1) = v[i - 1];
  }
}

void TMDS::NormalizeCoordinates() {
  for (int k = 1; k <= Coordinates.cols; ++k) {
    double largest = 0;
    for (int i = 1; i <= Coordinates.rows; ++i)
      largest = std::max(largest, std::abs(Coordinates(i, k)));
    if (largest == 0) continue;
    const double f = ScaleValue / largest;
    for (int i = 1; i <= Coordinates.rows; ++i) Coordinates(i, k) *= f;
  }
}

void TMDS::IterativeScaling(SquareMatrix& matrix, bool similarity, double tolerance,
                            int maxIterations) {
  const int n = matrix.n;
  if (similarity) {
    const double self = n > 0 ? matrix.at(1, 1) : 0;
    for (double& v : matrix.cells) v = self - v;
  }
  // The disparities are the proximities themselves and stay fixed.
  const SquareMatrix& disparity = matrix;
  if (maxIterations > 0)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j)
        if (i != j && disparity.at(i, j) < 0) throw std::runtime_error("Negative DHat!");
  MdsCoordinates next;
  next.resize(n, Coordinates.cols);
  RowWorkers workers;
  PassResult pass =
      guttmanPass(Coordinates, disparity, maxIterations > 0 ? &next : nullptr, workers);
  Stress = stressOf(pass);
  if (maxIterations <= 0) return;
  for (int iteration = 1;; ++iteration) {
    std::swap(Coordinates.v, next.v);
    const double previous = Stress;
    pass = guttmanPass(Coordinates, disparity, &next, workers);
    Stress = stressOf(pass);
    Iterations = iteration;
    if (OnIteration) OnIteration(iteration);
    const bool goOn =
        iteration <= 1 || (iteration < maxIterations && std::abs(previous - Stress) >= tolerance);
    if (!goOn || StopFlag) break;
  }
}

double TMDS::FitCorrelation(const SquareMatrix& matrix) const {
  const int n = std::min(matrix.n, Coordinates.rows);
  const int dims = std::min(Dimensions == 2 ? 2 : 3, Coordinates.cols);
  double mx = 0, my = 0, sxx = 0, syy = 0, sxy = 0;
  long long k = 0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const double x = i == j ? 0 : matrix.cells[std::size_t(i) * matrix.n + j];
      const double y = i == j ? 0 : distance(Coordinates, i, j, dims);
      ++k;
      const double dx = x - mx, dy = y - my;
      mx += dx / k;
      my += dy / k;
      const double w = double(k - 1) / k;
      sxx += w * dx * dx;
      syy += w * dy * dy;
      sxy += w * dx * dy;
    }
  return sxx * syy > 0 ? sxy / std::sqrt(sxx * syy) : -9.0;
}

}  // namespace vx
