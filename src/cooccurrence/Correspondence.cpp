/*
 * Runs a correspondence analysis, optionally detrended and rescaled, of a non-negative table whose
 * rows are variables and whose columns are cases, and fills TCAResults with variable scores, case
 * scores and eigenvalue rows. RunCorrespondenceAnalysis drives one Working object through a fixed
 * order: totals, zero checks, optional downweighting, trace, then the axes. Axes come either from
 * reciprocal averaging with a small Krylov acceleration (detrending or reciprocal averaging
 * chosen) or from a singular value decomposition, and a final pass scales every kept axis. Working
 * holds a reference to the caller's matrix, so downweighting changes that matrix in place. Large
 * tables spread their matrix products over threads by blocks of columns.
 */
#include "cooccurrence/Correspondence.h"

#include <Spectra/SymEigsSolver.h>

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <thread>

namespace vx {

ENegDatumFound::ENegDatumFound(int variable)
    : ECAMathError("A negative data value was found in variable " + std::to_string(variable) +
                   "; this analysis cannot be used with negative data.") {}

EVarCaseZero::EVarCaseZero(bool variable, int number)
    : ECAMathError(std::string(variable ? "Variable " : "Case ") + std::to_string(number) +
                   " has a total of 0; this analysis cannot be computed.") {}

// EigenResults rows hold, per axis, the eigenvalue, its percentage of the trace and the cumulative
// percentage; with zero axes all three matrices are empty.
TCAResults::TCAResults(int vars, int cases, int axes)
    : VarResultsMatrix(Eigen::MatrixXd::Zero(vars, axes)),
      CaseResultsMatrix(Eigen::MatrixXd::Zero(axes, cases)),
      EigenResults(Eigen::MatrixXd::Zero(3, axes)) {}

// Smooths in place with weights 1/4, 1/2, 1/4 (3/4 and 1/4 at the ends) and returns the number of
// passes; fewer than two values are left alone and 0 is returned.
int SmoothProfile(std::vector<double>& z) {
  const int n = int(z.size());
  if (n < 2) return 0;
  int stop = 1, passes = 0;
  std::vector<double> old;
  // Stops after three passes in a row in which every value from index 1 on was positive before the
  // pass (index 0 is not checked); any non-positive value resets the count, and 50 passes is the
  // cap.
  while (passes < 50 && stop < 4) {
    old = z;
    z[0] = 0.75 * old[0] + 0.25 * old[1];
    for (int k = 1; k < n - 1; ++k) z[k] = 0.5 * (old[k] + 0.5 * (old[k - 1] + old[k + 1]));
    z[n - 1] = 0.25 * old[n - 2] + 0.75 * old[n - 1];
    for (int k = 1; k < n; ++k)
      if (old[k] <= 0) stop = 0;
    ++stop;
    ++passes;
  }
  return passes;
}

namespace {

using Vec = Eigen::VectorXd;

// Products with a large table run over blocks of columns on every core: the
// Lanczos steps read the whole table twice each.
int workerCount(int columns) {
  // hardware_concurrency may report 0, so the core count is held to 1..16; one worker per 256
  // columns at most, e.g. 1000 columns on 8 cores gives 3 workers.
  const int cores = int(std::max(1u, std::min(16u, std::thread::hardware_concurrency())));
  return std::min(cores, std::max(1, columns / 256));
}

// Splits 0..n into t contiguous ranges, k covering n*k/t up to n*(k+1)/t, computed in 64 bits so
// n*k cannot overflow; n=1000, t=3 gives [0,333), [333,666), [666,1000).
void inBlocks(int n, const std::function<void(int, int, int)>& body) {
  const int t = workerCount(n);
  std::vector<std::thread> pool;
  for (int k = 1; k < t; ++k)
    pool.emplace_back(body, k, int(std::int64_t(n) * k / t), int(std::int64_t(n) * (k + 1) / t));
  // Block 0 runs on the calling thread, and every worker is joined before return, so body may
  // capture locals by reference.
  body(0, 0, int(std::int64_t(n) / t));
  for (std::thread& th : pool) th.join();
}

// M is the caller's matrix (variables x cases); the weights sum to 1, so wmean, wnorm and wdot are
// means and products weighted by case mass.
struct Working {
  Eigen::MatrixXd& M;
  const TOptParams& op;
  TCAResults& car;
  int vars, cases;
  double trace = 0, grand = 0;
  Vec rowTotal, rowWeights, colTotal, colWeights;
  Eigen::MatrixXi IX;  // axes x cases, segments from 1

  Working(Eigen::MatrixXd& m, const TOptParams& o, TCAResults& r, int axes)
      : M(m),
        op(o),
        car(r),
        vars(int(m.rows())),
        cases(int(m.cols())),
        rowTotal(Vec::Zero(vars)),
        rowWeights(Vec::Zero(vars)),
        colTotal(Vec::Zero(cases)),
        colWeights(Vec::Zero(cases)),
        IX(Eigen::MatrixXi::Zero(std::max(axes, 1), cases)) {}

  double wmean(const Vec& x) const { return colWeights.dot(x); }
  double wnorm(const Vec& x) const { return std::sqrt(colWeights.dot(x.cwiseProduct(x))); }
  double wdot(const Vec& a, const Vec& b) const { return colWeights.dot(a.cwiseProduct(b)); }

  // Row and column totals accumulate before the sign test, so the thrown variable number is
  // 1-based and refers to the first negative value met in row order.
  void computeTotals() {
    grand = 0;
    for (int i = 0; i < vars; ++i) {
      for (int j = 0; j < cases; ++j) {
        const double v = M(i, j);
        rowTotal[i] += v;
        colTotal[j] += v;
        if (v < 0) throw ENegDatumFound(i + 1);
      }
      grand += rowTotal[i];
    }
    // Computed before the zero checks; an all-zero table gives grand 0, but checkZeroTotals then
    // throws on its first row.
    colWeights = colTotal / grand;
    rowWeights = rowTotal / grand;
  }

  void checkZeroTotals() const {
    for (int i = 0; i < vars; ++i)
      if (rowTotal[i] == 0) throw EVarCaseZero(true, i + 1);
    for (int j = 0; j < cases; ++j)
      if (colTotal[j] == 0) throw EVarCaseZero(false, j + 1);
  }

  // Totals and weights stay those of the table as passed in.
  void downweightRareVariables() {
    // e is the square of a row's sum over its sum of squares: k equal non-zero values give e = k,
    // and 1e-15 keeps an all-zero row from dividing by zero.
    Vec e(vars);
    for (int i = 0; i < vars; ++i) {
      const double s = M.row(i).sum();
      const double q = 1e-15 + M.row(i).squaredNorm();
      e[i] = s * s / q;
    }
    // Rows below a fifth of the largest e are scaled by e/t: with a largest e of 50, t is 10 and a
    // row with e = 4 is multiplied by 0.4.
    const double t = e.maxCoeff() / 5;
    for (int i = 0; i < vars; ++i)
      if (e[i] < t) M.row(i) *= e[i] / t;
  }

  // Sum of p_ij squared over r_i c_j, minus 1, using the current M with the totals taken before
  // any downweighting; zero cells are skipped.
  void computeTrace() {
    double t = 0;
    for (int j = 0; j < cases; ++j)
      for (int i = 0; i < vars; ++i) {
        const double v = M(i, j);
        if (v != 0) t += v * v * grand / (colTotal[j] * rowTotal[i]);
      }
    trace = t / grand - 1;
  }

  // ---- Reciprocal averaging ----
  void averagingStep(const Vec& xin, Vec& xout, Vec& y, int axis) {
    // Variable scores are the M-weighted means of the case scores and case scores the means of
    // those; xin and xout may be the same vector because y is formed first.
    y = (M * xin).cwiseQuotient(rowTotal);
    xout = (M.transpose() * y).cwiseQuotient(colTotal);
    if (axis > 1) {
      if (op.Detrend) {
        // Detrending removes the segment trends of every earlier axis, then of the earlier axes
        // again in reverse order, the last earlier axis once.
        for (int a = 1; a <= axis - 1; ++a) detrendBySegments(xout, a);
        for (int a = axis - 2; a >= 1; --a) detrendBySegments(xout, a);
      } else {
        for (int a = 1; a <= axis - 1; ++a) {
          // CaseResultsMatrix rows still hold the unit-norm case scores of earlier axes here,
          // because computeAxes scales them only after every axis is extracted.
          const Vec z = car.CaseResultsMatrix.row(a - 1).transpose();
          xout -= wdot(xout, z) * z;
        }
      }
    }
  }

  static void findMaxMin(const Vec& v, double& mx, double& mn) {
    mx = -1e307;
    mn = 1e307;
    for (double e : v) {
      if (e > mx) mx = e;
      if (e < mn) mn = e;
    }
  }

  void assignSegments(const Vec& x, int a) {
    const int s = op.Segments;
    double mx, mn;
    findMaxMin(x, mx, mn);
    // Segments 3..s-2 are used, leaving two empty ones on each side for the three-wide windows of
    // detrendBySegments; a range under 1e-10 puts every case in segment 3.
    double width = (mx - mn) / (s - 4);
    if (width < 1e-10) width = 1;
    for (int j = 0; j < cases; ++j) {
      const int g = int(std::trunc((x[j] - mn) / width)) + 3;
      IX(a - 1, j) = std::clamp(g, 3, s - 2);
    }
  }

  // Y is the mass-weighted mean of x over three neighbouring segments and T the average of three Y
  // values; each case loses the T of its own segment, and 1e-15 covers empty windows.
  void detrendBySegments(Vec& x, int a) const {
    const int s = op.Segments;
    std::vector<double> A(s + 2, 0), B(s + 2, 0), Y(s + 2, 0), T(s + 2, 0);
    for (int j = 0; j < cases; ++j) {
      const int g = IX(a - 1, j);
      A[g] += colTotal[j] * x[j];
      B[g] += colTotal[j];
    }
    for (int g = 2; g <= s - 1; ++g)
      Y[g] = (A[g - 1] + A[g] + A[g + 1]) / (B[g - 1] + B[g] + B[g + 1] + 1e-15);
    for (int g = 3; g <= s - 2; ++g) T[g] = (Y[g - 1] + Y[g] + Y[g + 1]) / 3;
    for (int j = 0; j < cases; ++j) x[j] -= T[IX(a - 1, j)];
  }

  // Shifts both score vectors by the minimum case score so cases start at 0, then sums per segment
  // the within-case spread of variable scores (zv) and 1 minus the case's squared concentration,
  // capped at 0.9999 (zn).
  void fitSegments(Vec& x, Vec& y, int n, std::vector<double>& zn, std::vector<double>& zv) {
    zn.assign(n, -1e-20);
    zv.assign(n, -1e-20);
    double mx, mn;
    findMaxMin(x, mx, mn);
    const double width = (mx - mn) / n;
    x.array() -= mn;
    y.array() -= mn;
    for (int j = 0; j < cases; ++j) {
      const double k = colTotal[j];
      double sqcorr = M.col(j).squaredNorm() / (k * k);
      if (sqcorr > 0.9999) sqcorr = 0.9999;
      // M-weighted mean squared distance of the variable scores from this case's score; 2e-20
      // keeps it above zero.
      const double sumsq = (2e-20 + (M.col(j).array() * (x[j] - y.array()).square()).sum()) / k;
      int g = width > 0 ? int(std::trunc(x[j] / width)) + 1 : 1;
      g = std::clamp(g, 1, n);
      zv[g - 1] += sumsq;
      zn[g - 1] += 1 - sqcorr;
    }
  }

  // Two passes; each divides both score vectors by the smoothed mean within-case spread and ends
  // by centring y on the row weights and taking x as case averages of y.
  void rescaleAxis(Vec& x, Vec& y) {
    std::vector<double> zn, zv;
    for (int pass = 1; pass <= 2; ++pass) {
      int n = 20;
      fitSegments(x, y, n, zn, zv);
      SmoothProfile(zv);
      SmoothProfile(zn);
      double sum = 0;
      for (int k = 0; k < n; ++k) sum += zv[k] / zn[k];
      // Square root of the mean of zv/zn over the 20 segments, so after the division the average
      // within-case standard deviation is about 1.
      const double sd = std::sqrt(sum / n);
      x /= sd;
      y /= sd;
      double L = 0;
      for (double v : x) L = std::max(L, v);
      if (pass == 1) {
        // The second fit uses one segment per fifth of the axis length, held to 10..45: L = 2
        // gives 11 segments, L = 10 gives 45.
        n = std::clamp(int(std::trunc(5 * L)) + 1, 10, 45);
        fitSegments(x, y, n, zn, zv);
        SmoothProfile(zv);
        SmoothProfile(zn);
        std::vector<double> u(n), c(n + 1, 0);
        double su = 0;
        for (int k = 0; k < n; ++k) {
          // Each segment is stretched in inverse proportion to its local spread, then the
          // stretches are scaled to sum to L so the axis keeps its length; c holds their running
          // sums.
          u[k] = 1 / std::sqrt(0.2 / L + zv[k] / zn[k]);
          su += u[k];
        }
        for (int k = 0; k < n; ++k) {
          u[k] *= L / su;
          c[k + 1] = c[k] + u[k];
        }
        const double h = L / n;
        for (int i = 0; i < vars; ++i) {
          const int g = std::clamp(int(std::trunc(y[i] / h)) + 1, 1, n);
          // Piecewise-linear remap: a score at fraction f of segment g moves to c[g-1] + f *
          // u[g-1].
          y[i] = (y[i] / h - (g - 1)) * u[g - 1] + c[g - 1];
        }
      }
      y.array() -= rowWeights.dot(y);
      x = (M.transpose() * y).cwiseQuotient(colTotal);
    }
  }

  struct Axis {
    double eigenvalue = 0;
    bool notComputable = false, notConverged = false;
  };

  // Iterates a four-vector Krylov step on the averaging operator, at most 17 rounds, until the
  // residual b1 falls under ten times the tolerance; x, y are overwritten with the axis scores.
  Axis extractAxis(Vec& x, Vec& y, int axis) {
    Axis r;
    const double tol10 = 10 * op.Tolerance;
    // Case order 1..n, with a small negative first value, starts the iteration away from the
    // constant trivial solution.
    for (int j = 0; j < cases; ++j) x[j] = j + 1;
    x[0] = -0.1;
    averagingStep(x, x, y, axis);
    Vec q1(cases), q2(cases), q3 = Vec::Zero(cases), q4(cases), yb = y;
    double E = 0, a11 = 0, b1 = 0;
    for (int p = 1;; ++p) {
      x.array() -= wmean(x);
      const double s = wnorm(x);
      if (s < 1e-15) {
        x.setZero();
        y.setZero();
        r.notComputable = true;
        break;
      }
      x /= s;
      averagingStep(x, q1, y, axis);
      yb = y;
      const double m1 = wmean(q1);
      a11 = wdot(x, q1);
      // At convergence q1 = λx with x of weighted norm 1, so E, the weighted variance of q1, tends
      // to λ² and the eigenvalue below is its square root.
      E = colWeights.dot((q1.array() - m1).square().matrix());
      q1 = q1.array() - m1;
      q1 -= a11 * x;
      b1 = wnorm(q1);
      // Leaving here on the round limit keeps b1 above the threshold, which marks the axis as not
      // converged.
      if (b1 < tol10 || p >= 17) break;
      q1 /= b1;
      averagingStep(q1, q2, y, axis);
      const double m2 = wmean(q2), a22 = wdot(q1, q2), d02 = wdot(x, q2);
      q2 = q2.array() - m2;
      q2 -= a22 * q1 + d02 * x;
      double b2 = wnorm(q2), a33 = 0, b3 = 0, a44 = 0;
      if (b2 <= tol10) {
        b2 = 0;
      } else {
        q2 /= b2;
        averagingStep(q2, q3, y, axis);
        a33 = wdot(q2, q3);
        const double d03 = wdot(x, q3), d13 = wdot(q1, q3), m3 = wmean(q3);
        q3 = q3.array() - m3;
        q3 -= a33 * q2 + d03 * x + d13 * q1;
        b3 = wnorm(q3);
        if (b3 <= tol10) {
          b3 = 0;
        } else {
          q3 /= b3;
          averagingStep(q3, q4, y, axis);
          a44 = wdot(q3, q4);
        }
      }
      // Tridiagonal 4x4 matrix of the Krylov basis; zeroed b2 or b3 cut it short.
      Eigen::Matrix4d T = Eigen::Matrix4d::Zero();
      T.diagonal() << a11, a22, a33, a44;
      T(0, 1) = T(1, 0) = b1;
      T(1, 2) = T(2, 1) = b2;
      T(2, 3) = T(3, 2) = b3;
      Eigen::Vector4d u(1, 0.1, 0.01, 0.001), w;
      // Power iteration on T squared converges to T's eigenvector of largest absolute value; every
      // fifth step it stops when u matches w/√sn.
      for (int k = 1; k <= 100; ++k) {
        w = T * u;
        u = T * w;
        const double sn = u.norm();
        if (sn == 0) break;
        u /= sn;
        if (k % 5 == 0 && (u - w / std::sqrt(sn)).norm() < op.Tolerance) break;
      }
      // A basis vector that was not normalised would otherwise add stale content to the new x.
      if (b2 == 0) q2.setZero();
      if (b3 == 0) q3.setZero();
      x = u[0] * x + u[1] * q1 + u[2] * q2 + u[3] * q3;
    }
    if (!r.notComputable) {
      r.eigenvalue = std::sqrt(E);
      r.notConverged = b1 > tol10;
      if (r.eigenvalue < 1e-15) {
        x.setZero();
        y.setZero();
        r.eigenvalue = 0;
        r.notComputable = true;
      }
    }
    if (r.notComputable) return r;
    // With detrending and a positive Rescale, y keeps its rescaled units and is not divided below,
    // even when a11 above 0.999 skipped the rescaling.
    const bool rescaled = op.Detrend && op.Rescale > 0;
    if (op.Detrend && op.Rescale != 0) {
      y = yb;
      x = (M.transpose() * y).cwiseQuotient(colTotal);
      if (a11 <= 0.999)
        for (int k = 0; k < op.Rescale; ++k) rescaleAxis(x, y);
    } else {
      double mx, mn;
      findMaxMin(x, mx, mn);
      // Flips the axis so its largest absolute case score is positive.
      if (-mn > mx) x = -x;
      averagingStep(x, x, y, axis);
      x.array() -= wmean(x);
    }
    const double n = wnorm(x);
    x /= n;
    if (!rescaled) y /= n;
    return r;
  }

  // ---- Decomposition ----
  // The leading singular triplets of S = Dr^-1/2 (P - r c') Dc^-1/2.
  void decompose(int want, Vec& sigma, Eigen::MatrixXd& caseVectors) {
    // sr and sc are the square roots of the row and column masses, the scalings in S.
    const Vec sr = rowWeights.cwiseSqrt(), sc = colWeights.cwiseSqrt();
    const int small = std::min(vars, cases);
    // The iterative path also needs want + 2 < small, which keeps ncv above want.
    if (small > kCorrespondenceDenseLimit && want + 2 < small) {
      // S'S or SS' applied without forming S: only M is kept in memory.
      struct GramOp {
        const Working& w;
        const Vec &sr, &sc;
        bool rowSide;
        using Scalar = double;
        Eigen::Index rows() const { return rowSide ? w.vars : w.cases; }
        Eigen::Index cols() const { return rows(); }
        // S times z equals Dr^-1/2 (P v - r (c'v)) with v = Dc^-1/2 z and P = M/grand; St is its
        // transpose.
        Vec S(const Vec& z) const {  // cases -> vars
          const Vec v = z.cwiseQuotient(sc);
          return (timesM(v) / w.grand).cwiseQuotient(sr) - sr * w.colWeights.dot(v);
        }
        Vec St(const Vec& x) const {  // vars -> cases
          const Vec u = x.cwiseQuotient(sr);
          return (timesMt(u) / w.grand).cwiseQuotient(sc) - sc * w.rowWeights.dot(u);
        }
        // Each worker fills its own partial vector and the parts are summed afterwards, so no two
        // threads write the same entries.
        Vec timesM(const Vec& v) const {
          const int t = workerCount(w.cases);
          std::vector<Vec> part(std::size_t(t), Vec::Zero(w.vars));
          inBlocks(w.cases, [&](int k, int from, int to) {
            part[std::size_t(k)] = w.M.middleCols(from, to - from) * v.segment(from, to - from);
          });
          Vec r = Vec::Zero(w.vars);
          for (const Vec& p : part) r += p;
          return r;
        }
        Vec timesMt(const Vec& u) const {
          Vec r(w.cases);
          // Each worker writes only the entries of its own column range.
          inBlocks(w.cases, [&](int, int from, int to) {
            for (int j = from; j < to; ++j) r[j] = w.M.col(j).dot(u);
          });
          return r;
        }
        void perform_op(const double* in, double* out) const {
          const Eigen::Map<const Vec> x(in, rows());
          Eigen::Map<Vec> y(out, rows());
          y = rowSide ? S(St(x)) : St(S(x));
        }
      };
      // Works on the smaller of SS' and S'S; from the row side, case vectors are recovered as S'u
      // divided by the singular value.
      const bool rowSide = vars <= cases;
      GramOp g{*this, sr, sc, rowSide};
      const int ncv = std::min(small, std::max(2 * want + 1, 20));
      Spectra::SymEigsSolver<GramOp> solver(g, want, ncv);
      solver.init();
      solver.compute(Spectra::SortRule::LargestAlge, 1000, 1e-12);
      if (solver.info() != Spectra::CompInfo::Successful)
        throw ECAMathError("The axes could not be computed.");
      const Vec values = solver.eigenvalues();
      const Eigen::MatrixXd vectors = solver.eigenvectors();
      // Negative eigenvalues from rounding become singular value 0; axes with value 0 keep zero
      // case vectors.
      sigma = values.cwiseMax(0).cwiseSqrt();
      caseVectors = Eigen::MatrixXd::Zero(cases, want);
      for (int a = 0; a < want; ++a) {
        if (sigma[a] <= 0) continue;
        caseVectors.col(a) = rowSide ? Vec(g.St(vectors.col(a)) / sigma[a]) : vectors.col(a);
      }
      return;
    }
    // Dense path: forms S in full; fewer singular values than wanted leave the rest 0.
    Eigen::MatrixXd S = M / grand - rowWeights * colWeights.transpose();
    S = sr.cwiseInverse().asDiagonal() * S * sc.cwiseInverse().asDiagonal();
    Eigen::BDCSVD<Eigen::MatrixXd> svd(S, Eigen::ComputeThinV);
    const int found = std::min<int>(want, int(svd.singularValues().size()));
    sigma = Vec::Zero(want);
    caseVectors = Eigen::MatrixXd::Zero(cases, want);
    sigma.head(found) = svd.singularValues().head(found);
    caseVectors.leftCols(found) = svd.matrixV().leftCols(found);
  }

  // NotCalcWarning reflects only the most recent axis; marker keeps the count of axes before the
  // first non-computable one.
  void record(int a, const Axis& r, double& cumulative, int& marker, const Vec& x, const Vec& y) {
    car.NotCalcWarning = r.notComputable;
    if (r.notComputable) {
      if (marker == vars) marker = a - 1;
    } else {
      car.EigenResults(0, a - 1) = r.eigenvalue;
      car.EigenResults(1, a - 1) = 100 * r.eigenvalue / trace;
      cumulative += r.eigenvalue;
      car.EigenResults(2, a - 1) = 100 * cumulative / trace;
    }
    if (r.notConverged) car.TolerWarningAxes << QString::number(a);
    car.CaseResultsMatrix.row(a - 1) = x.transpose();
    car.VarResultsMatrix.col(a - 1) = y;
  }

  void computeAxes(int& numAxes) {
    Vec x = Vec::Zero(cases), y = Vec::Zero(vars);
    double cumulative = 0;
    int marker = vars;
    // Detrending always uses reciprocal averaging, whatever ReciprocalAveraging says.
    const bool averaging = op.Detrend || op.ReciprocalAveraging;
    if (averaging) {
      for (int a = 1; a <= numAxes; ++a) {
        const Axis r = extractAxis(x, y, a);
        if (op.Detrend) assignSegments(x, a);
        record(a, r, cumulative, marker, x, y);
      }
    } else if (numAxes > 0) {
      Vec sigma;
      Eigen::MatrixXd v;
      decompose(numAxes, sigma, v);
      for (int a = 1; a <= numAxes; ++a) {
        Axis r;
        const double lambda = sigma[a - 1] * sigma[a - 1];
        if (lambda < 1e-15) {
          r.notComputable = true;
          x.setZero();
          y.setZero();
        } else {
          r.eigenvalue = lambda;
          // Dividing by the square root of the column masses gives case scores of weighted norm 1.
          x = v.col(a - 1).cwiseQuotient(colWeights.cwiseSqrt());
          double mx, mn;
          findMaxMin(x, mx, mn);
          if (-mn > mx) x = -x;
          y = (M * x).cwiseQuotient(rowTotal) / lambda;
        }
        record(a, r, cumulative, marker, x, y);
      }
    }
    car.TolerWarning = !car.TolerWarningAxes.isEmpty();
    // Axes from the first non-computable one on are dropped from the count, though their zeroed
    // columns stay in the results.
    if (marker < numAxes) numAxes = marker;
    for (int a = 1; a <= numAxes; ++a) {
      Vec xa = (M.transpose() * car.VarResultsMatrix.col(a - 1)).cwiseQuotient(colTotal);
      Vec ya = car.VarResultsMatrix.col(a - 1);
      // Rescaled detrended axes are shifted so the smallest case score is 0.
      if (op.Detrend && op.Rescale > 0) {
        double m = 1e307;
        for (double v : xa) m = std::min(m, v);
        xa.array() -= m;
        ya.array() -= m;
      } else if (op.Detrend) {
        double sum = 0;
        for (int j = 0; j < cases; ++j)
          sum += (M.col(j).array() * (xa[j] - ya.array()).square()).sum();
        // Scales so the M-weighted squared distances between case and variable scores sum to
        // grand, a mean of 1 per unit of mass.
        const double f = std::sqrt(grand / sum);
        xa *= f;
        ya *= f;
      } else {
        const double lambda = car.EigenResults(0, a - 1);
        const int s = int(op.Scaling);
        // λ = 0.36 with Scaling 0 gives both factors 0.6; with Scaling 3, f = 1/√0.64 = 1.25 and
        // both factors are 0.75; Scaling 1 or 4 leaves cases at f and variables at λf.
        const double f = s >= 3 && lambda < 0.999 ? 1 / std::sqrt(1 - lambda) : 1;
        double cf = f, vf = lambda * f;
        if (s == 0 || s == 3) {
          cf = std::sqrt(lambda) * f;
          vf = std::sqrt(lambda) * f;
        } else if (s == 2 || s == 5) {
          cf = std::sqrt(lambda) * f;
        }
        xa *= cf;
        ya *= vf;
      }
      car.CaseResultsMatrix.row(a - 1) = xa.transpose();
      car.VarResultsMatrix.col(a - 1) = ya;
    }
  }
};

}  // namespace

void RunCorrespondenceAnalysis(Eigen::MatrixXd& matrix, int& numAxes,
                               std::unique_ptr<TCAResults>& results, const TOptParams* params) {
  // numAxes is both input and output: held to 0..255 here and possibly lowered by computeAxes.
  numAxes = std::clamp(numAxes, 0, 255);
  results = std::make_unique<TCAResults>(int(matrix.rows()), int(matrix.cols()), numAxes);
  const TOptParams defaults;
  // A null params pointer uses default-constructed options.
  Working w(matrix, params ? *params : defaults, *results, numAxes);
  w.computeTotals();
  w.checkZeroTotals();
  // Downweighting runs after the totals and checks, so weights and totals describe the table as
  // passed in.
  if (w.op.Downweight_rare) w.downweightRareVariables();
  w.computeTrace();
  w.computeAxes(numAxes);
}

}  // namespace vx
