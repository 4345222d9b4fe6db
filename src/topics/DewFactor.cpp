/*
 * Extracts factors from a symmetric item similarity matrix and optionally rotates them.
 * ComputeFactor takes the eigen decomposition, ranks the components by absolute eigenvalue, and
 * scales each kept eigenvector by the root of its eigenvalue to get loadings. It hands those to
 * VarimaxRotate, which works on a transposed, row-normalized copy and writes the result back in
 * place. The shared stop flag and the runStopRequested callback let a run be interrupted.
 * SaveResultsToDisk writes the loadings with eigenvalues and shares as a tab-separated table.
 */
#include "topics/DewFactor.h"

#include <Eigen/Eigenvalues>
#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "topics/TopicFiles.h"

namespace vx {

// One process-wide flag, created on first use and shared by every analysis.
std::atomic<bool>& FactorStopFlag() {
  static std::atomic<bool> flag{false};
  return flag;
}

TDewFactorAnalysis::TDewFactorAnalysis(int n) : NbVar(n) {
  Similarity.assign(size_t(n) * size_t(n), 0.0);
}

bool TDewFactorAnalysis::ComputeFactor(int NbF, bool rotation, bool) {
  FactorStopFlag() = false;
  const int n = NbVar;
  // The number of factors asked for is clamped to 0..NbVar. All result vectors are zero-filled
  // first, so an early return leaves zeros of the right sizes.
  const int k = std::clamp(NbF, 0, n);
  NbFactor = k;
  Results.RotatedMatrix.assign(size_t(n) * k, 0.0);
  Results.EigenMatrix.assign(size_t(n) * k, 0.0);
  Results.EigenVector.assign(size_t(n), 0.0);
  Results.PctVector.assign(size_t(n), 0.0);
  if (n == 0) return true;

  std::vector<double> values(static_cast<size_t>(n));
  Eigen::MatrixXd vectors;
  {
    // The buffer is read column-major, which for a symmetric matrix is the same as its row-major
    // layout.
    Eigen::Map<const Eigen::MatrixXd> s(Similarity.data(), n, n);  // symmetric
    Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(s);
    if (solver.info() != Eigen::Success) throw std::runtime_error("Eigen decomposition failed");
    // Absolute values are ranked, so a large negative eigenvalue counts as large.
    for (int i = 0; i < n; ++i) values[size_t(i)] = std::abs(solver.eigenvalues()[i]);
    vectors = solver.eigenvectors();
  }
  // Swapping with an empty vector releases the similarity data; they must be loaded again before
  // another extraction.
  std::vector<double>().swap(Similarity);

  std::vector<int> order(static_cast<size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // The stable sort keeps the lower index first among equal eigenvalues.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return values[size_t(a)] > values[size_t(b)]; });
  if (FactorStopFlag()) return false;

  const double total = std::accumulate(values.begin(), values.end(), 0.0);
  for (int f = 0; f < k; ++f) {
    const double value = values[size_t(order[size_t(f)])];
    // The share divides by the sum of all n absolute eigenvalues, not only the kept ones:
    // eigenvalues 3 and 1 give 0.75 and 0.25.
    Results.PctVector[size_t(f)] = value / total;
    const double root = std::sqrt(value);
    // Each loading is the eigenvector component times sqrt(eigenvalue), stored at [v*k+f].
    for (int v = 0; v < n; ++v)
      Results.RotatedMatrix[size_t(v) * k + f] = vectors(v, order[size_t(f)]) * root;
  }
  if (rotation)
    VarimaxRotate(Results.RotatedMatrix, n, k, VarimaxPrecision, runStopRequested, progress);
  // EigenMatrix and EigenVector keep the unrotated eigenvectors and eigenvalues, whatever the
  // rotation did.
  for (int f = 0; f < k; ++f) {
    Results.EigenVector[size_t(f)] = values[size_t(order[size_t(f)])];
    for (int v = 0; v < n; ++v)
      Results.EigenMatrix[size_t(v) * k + f] = vectors(v, order[size_t(f)]);
  }
  return true;
}

namespace {

QString toleranceText(double mean) {
  // Smaller means get more decimals: 0.0005 shows 4 decimals, and anything from 0.1 up shows 1.
  int decimals = 1;
  if (mean < 0.00001)
    decimals = 6;
  else if (mean < 0.0001)
    decimals = 5;
  else if (mean < 0.001)
    decimals = 4;
  else if (mean < 0.01)
    decimals = 3;
  else if (mean < 0.1)
    decimals = 2;
  return QStringLiteral("Optimization: Tolerance = ") + FixedNumber(mean, decimals);
}

}  // namespace

void VarimaxRotate(std::vector<double>& loadings, int n, int k, double precision,
                   const std::function<bool()>& stop,
                   const std::function<void(const QString&)>& progress) {
  // One factor per row of n loadings.
  Eigen::MatrixXd rows(k, n);
  for (int v = 0; v < n; ++v)
    for (int f = 0; f < k; ++f) rows(f, v) = loadings[size_t(v) * k + f];

  // First sign rule: a factor whose loadings are more than half negative is flipped, for example 3
  // negatives out of 5.
  for (int f = 0; f < k; ++f) {
    const auto negatives = (rows.row(f).array() < 0).count();
    if (negatives > n / 2.0) rows.row(f) *= -1;
  }
  Eigen::VectorXd h(n);
  // Kaiser normalization divides each variable's loadings by their norm h, so every nonzero row
  // has length 1 during the rotation. Zero rows stay zero, and every row is scaled back by h at
  // the end.
  for (int v = 0; v < n; ++v) {
    h(v) = std::sqrt(rows.col(v).squaredNorm());
    if (h(v) > 0)
      rows.col(v) /= h(v);
    else
      rows.col(v).setZero();
  }

  constexpr double pi = 3.14159265358979;
  // The ring keeps the largest angle of each of the last ten sweeps. It starts at 1.0, so the
  // first message shows a tolerance of 1.0.
  double ring[10];
  std::fill(std::begin(ring), std::end(ring), 1.0);
  QElapsedTimer shown;
  shown.start();
  bool first = true;
  bool rotated = true;
  // Sweeps continue until no pair turns by at least precision, or until stop returns true.
  for (int sweep = 1; rotated && !(stop && stop()); ++sweep) {
    if (progress && (first || shown.elapsed() > 500)) {
      progress(toleranceText(std::accumulate(std::begin(ring), std::end(ring), 0.0) / 10));
      shown.restart();
      first = false;
    }
    rotated = false;
    double sweepMax = 0;
    for (int j = 0; j < k - 1; ++j) {
      for (int r = j + 1; r < k; ++r) {
        const Eigen::ArrayXd x = rows.row(j).array(), y = rows.row(r).array();
        const Eigen::ArrayXd u = x.square() - y.square(), w = 2 * x * y;
        const double A = u.sum(), B = w.sum(), C = u.square().sum(), D = w.square().sum(),
                     E = (u * w).sum();
        const double num = 2 * E - 2 * A * B / n;
        const double den = (C - D) - (A * A - B * B) / n;
        // atan alone covers only half the circle. When den < 0, adding pi or -pi by the sign of
        // num gives the four-quadrant angle, and phi is a quarter of it.
        double angle = std::atan(num / den);
        if (den < 0) angle += num >= 0 ? pi : -pi;
        const double phi = angle / 4;
        if (std::abs(phi) >= precision) {
          rotated = true;
          sweepMax = std::max(sweepMax, std::abs(phi));
          const double c = std::cos(phi), s = std::sin(phi);
          rows.row(r) = (y * c - x * s).matrix().transpose();
          rows.row(j) = (x * c + y * s).matrix().transpose();
        }
        FactorStopFlag() = false;
      }
    }
    // sweep starts at 1, so the slots fill from index 1 and wrap after ten sweeps.
    ring[sweep % 10] = sweepMax;
  }

  for (int v = 0; v < n; ++v) rows.col(v) *= h(v);
  // Second sign rule: the loadings are scaled by 10000 and rounded, then the three lowest and
  // three highest are summed, and a negative sum flips the factor. For n = 3 every value is
  // counted twice, so the sign of the total decides.
  for (int f = 0; f < k; ++f) {
    std::vector<long long> scaled(static_cast<size_t>(n));
    for (int v = 0; v < n; ++v) scaled[size_t(v)] = std::llround(rows(f, v) * 10000);
    std::sort(scaled.begin(), scaled.end());
    long long sum = 0;
    const int m = std::min(3, n);
    for (int i = 0; i < m; ++i) sum += scaled[size_t(i)] + scaled[size_t(n - 1 - i)];
    if (sum < 0) rows.row(f) *= -1;
  }
  for (int v = 0; v < n; ++v)
    for (int f = 0; f < k; ++f) loadings[size_t(v) * k + f] = rows(f, v);
}

// Writes one line per factor: its loadings over all variables to 4 decimals, then its eigenvalue
// and share, under a heading of the variable names. Lines end in CR LF and the file gets a UTF-8
// BOM.
void TDewFactorAnalysis::SaveResultsToDisk(const QString& fileName) const {
  QString text;
  for (const QString& name : VarList) text += name + QLatin1Char('\t');
  text += QStringLiteral("Eigenvalue\tPctVar\r\n");
  for (int f = 0; f < NbFactor; ++f) {
    for (int v = 0; v < NbVar; ++v) text += FixedNumber(loading(v, f), 4) + QLatin1Char('\t');
    text += FixedNumber(Results.EigenVector[size_t(f)], 4) + QLatin1Char('\t') +
            FixedNumber(Results.PctVector[size_t(f)], 4) + QStringLiteral("\r\n");
  }
  WriteUtf8BomFile(fileName, text);
}

}  // namespace vx
