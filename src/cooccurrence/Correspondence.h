#pragma once
// Correspondence analysis of a table of non-negative numbers (rows: variables,
// columns: cases). Plain analysis takes its axes from the singular value
// decomposition of the standardised residuals (Spectra for the leading axes of a
// large table); the detrended analysis runs reciprocal averaging with detrending
// by segments, rescaling and down-weighting of rare variables.
#include <Eigen/Core>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vx {

// Scaling of the final scores (ordinals fixed).
enum class TScale {
  SByCase = 0,
  SByVariable = 1,
  SSymmetrical = 2,
  SByCaseHill = 3,
  SByVariableHill = 4,
  SSymmetricalHill = 5
};

struct TOptParams {
  double Tolerance = 1e-7;
  bool Detrend = false;
  bool Downweight_rare = false;
  TScale Scaling = TScale::SByVariable;
  int Segments = 30;  // 5 .. 54
  int Rescale = 4;
  // Plain analysis by reciprocal averaging instead of the decomposition; the
  // detrended analysis always averages.
  bool ReciprocalAveraging = false;
};

struct TCAResults {
  TCAResults(int vars, int cases, int axes);
  bool NotCalcWarning = false;
  bool TolerWarning = false;
  QStringList TolerWarningAxes;
  Eigen::MatrixXd VarResultsMatrix;   // variables x axes
  Eigen::MatrixXd CaseResultsMatrix;  // axes x cases
  // Row 0 eigenvalue, 1 percentage of the total inertia, 2 cumulative percentage.
  Eigen::MatrixXd EigenResults;  // 3 x axes
};

// The three faults of a run, all floating-point math errors.
class ECAMathError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
class EInvalidMatrixMult : public ECAMathError {
 public:
  EInvalidMatrixMult() : ECAMathError("Invalid matrix multiplication") {}
};
class ENegDatumFound : public ECAMathError {
 public:
  explicit ENegDatumFound(int variable);
};
class EVarCaseZero : public ECAMathError {
 public:
  EVarCaseZero(bool variable, int number);
};

// `results` is made before any check, so it belongs to the caller even when the
// run raises. `numAxes` may come back lower. With down-weighting `matrix` changes.
void RunCorrespondenceAnalysis(Eigen::MatrixXd& matrix, int& numAxes,
                               std::unique_ptr<TCAResults>& results,
                               const TOptParams* params = nullptr);

// Smoothing of a detrending profile (z[0] .. z[n-1]); returns the passes made.
int SmoothProfile(std::vector<double>& z);

// Table size from which the plain analysis finds its axes by Lanczos iterations.
inline constexpr int kCorrespondenceDenseLimit = 400;

}  // namespace vx
