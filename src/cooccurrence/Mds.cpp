#include "cooccurrence/Mds.h"

#include <Spectra/SymEigsSolver.h>

#include <Eigen/Dense>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <thread>

namespace vx {
namespace {

// Rows [0, n) split over the cores; small jobs stay on the calling thread.
template <typename F>
void forRows(int n, long long workPerRow, F&& body) {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  if (cores == 1 || static_cast<long long>(n) * workPerRow < 200000) {
    body(0, n);
    return;
  }
  const int parts = static_cast<int>(std::min<long long>(cores, n));
  std::vector<std::thread> threads;
  threads.reserve(parts);
  for (int p = 0; p < parts; ++p) {
    const int from = static_cast<int>(static_cast<long long>(n) * p / parts);
    const int to = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
    threads.emplace_back([&body, from, to] { body(from, to); });
  }
  for (std::thread& t : threads) t.join();
}

// y = A x for the symmetric double-centred matrix, rows spread over the cores.
class ParallelSymProduct {
 public:
  using Scalar = double;
  explicit ParallelSymProduct(const Eigen::Map<const Eigen::MatrixXd>& a) : a_(a) {}
  Eigen::Index rows() const { return a_.rows(); }
  Eigen::Index cols() const { return a_.cols(); }
  void perform_op(const double* x, double* y) const {
    const int n = static_cast<int>(a_.rows());
    Eigen::Map<const Eigen::VectorXd> xv(x, n);
    // The matrix is symmetric: row i equals column i, which is contiguous.
    forRows(n, n, [&](int from, int to) {
      for (int i = from; i < to; ++i) y[i] = a_.col(i).dot(xv);
    });
  }

 private:
  const Eigen::Map<const Eigen::MatrixXd>& a_;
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

// One pass over the pairs: stress terms of `x` and, when `next` is given, its
// Guttman transform (1/n) B x. Sums are kept per row and added in row order, so
// the result does not depend on the number of threads.
PassResult guttmanPass(const MdsCoordinates& x, const SquareMatrix& disparity,
                       MdsCoordinates* next) {
  const int n = x.rows, dims = x.cols;
  std::vector<double> misfit(n, 0.0), total(n, 0.0);
  forRows(n, static_cast<long long>(n) * dims, [&](int from, int to) {
    std::vector<double> acc(dims);
    for (int i = from; i < to; ++i) {
      std::fill(acc.begin(), acc.end(), 0.0);
      double bsum = 0;
      const double* row = &disparity.cells[std::size_t(i) * n];
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const double d = distance(x, i, j, dims);
        const double target = row[j];
        if (j < i) {
          misfit[i] += (d - target) * (d - target);
          total[i] += d * d;
        }
        if (!next || d == 0) continue;
        const double b = -target / d;
        bsum += b;
        const double* xj = &x.v[std::size_t(j) * dims];
        for (int k = 0; k < dims; ++k) acc[k] += b * xj[k];
      }
      if (!next) continue;
      const double* xi = &x.v[std::size_t(i) * dims];
      double* out = &next->v[std::size_t(i) * dims];
      for (int k = 0; k < dims; ++k) out[k] = (acc[k] - bsum * xi[k]) / n;
    }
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
  forRows(n, n, [&](int from, int to) {
    for (int i = from; i < to; ++i) {
      double* row = &a[std::size_t(i) * n];
      for (int j = 0; j < n; ++j) row[j] += grand - rowMean[i] - colMean[j];
    }
  });
  return a;
}

double StressOne(const MdsCoordinates& x, const SquareMatrix& disparities) {
  return stressOf(guttmanPass(x, disparities, nullptr));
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
    ParallelSymProduct op(a);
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
  PassResult pass = guttmanPass(Coordinates, disparity, maxIterations > 0 ? &next : nullptr);
  Stress = stressOf(pass);
  if (maxIterations <= 0) return;
  for (int iteration = 1;; ++iteration) {
    std::swap(Coordinates.v, next.v);
    const double previous = Stress;
    pass = guttmanPass(Coordinates, disparity, &next);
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
