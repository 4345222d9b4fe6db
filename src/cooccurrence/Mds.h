#pragma once
// TMDS: metric multidimensional scaling by majorization. A start configuration
// (classical scaling of the double-centred matrix, or uniform random points), then
// Guttman transforms that lower stress-1 against the proximities themselves until
// the stress settles, the iteration limit is reached or the caller stops it.
// Used by the co-occurrence maps, the link diagram and the topic map.
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "cooccurrence/SquareMatrix.h"

namespace vx {

// n rows by `cols` columns, 1-based.
struct MdsCoordinates {
  int rows = 0, cols = 0;
  std::vector<double> v;
  void resize(int r, int c) {
    rows = r;
    cols = c;
    v.assign(static_cast<std::size_t>(r) * c, 0.0);
  }
  double& operator()(int i, int k) { return v[std::size_t(i - 1) * cols + (k - 1)]; }
  double at(int i, int k) const { return v[std::size_t(i - 1) * cols + (k - 1)]; }
  bool empty() const { return v.empty(); }
};

// The seeded 32-bit generator of the start configurations: its state can be read
// before drawing and set again, so that a seed reproduces a map.
class MdsRandom {
 public:
  void setState(std::uint32_t s) { state_ = s; }
  std::uint32_t state() const { return state_; }
  // Uniform in [0, 1).
  double next();
  // A non-zero state from the clock.
  void seedFromClock();

 private:
  std::uint32_t state_ = 1;
};

class TMDS {
 public:
  // Results.
  MdsCoordinates Coordinates;
  std::vector<double> Eigenvalues;  // of the classical start, kept for inspection
  int Dimensions = 2;
  double Stress = 0;
  int Iterations = 0;
  double ElapsedSeconds = 0;
  std::int32_t SeedUsed = 0;
  // Set when the run ended on a fault ("Negative DHat!"); Coordinates is then empty.
  QString Error;
  std::atomic<bool> Running{false};
  // Set by the caller (from any thread) to end the iterations after the current one.
  std::atomic<bool> StopFlag{false};

  // Settings.
  int ScaleValue = 1;
  bool UseClassicalStart = true;
  std::int32_t Seed = 0;  // 0 = seeded from the clock
  // Called after every iteration on the thread that runs Execute.
  std::function<void(int iteration)> OnIteration;
  // Up to this many items the classical start uses the dense eigen-solver, above it
  // the iterative one (the two give the same pairs).
  int DenseEigenLimit = 400;

  // The whole scaling. `similarity`: larger values are closer; such a matrix is
  // rewritten in place into dissimilarities a(1,1) - a(i,j). Never throws: a fault
  // leaves its message in Error.
  void Execute(SquareMatrix& matrix, bool similarity, int dimensions, double tolerance,
               int maxIterations);
  // Pearson correlation of the matrix values and the map distances over all ordered
  // pairs (the diagonal with both values 0); -9 when either variance is 0.
  double FitCorrelation(const SquareMatrix& matrix) const;
  void FreeResults();

  // Steps, public for tests.
  void ClassicalStart(const SquareMatrix& matrix, bool similarity);
  void NormalizeCoordinates();
  // Raises std::runtime_error("Negative DHat!") on a negative disparity.
  void IterativeScaling(SquareMatrix& matrix, bool similarity, double tolerance, int maxIterations);

 private:
  MdsRandom random_;
};

// Every cell a(i,j) (for dissimilarities first -a(i,j)^2 / 2) minus its row mean and
// column mean plus the grand mean. Row-major n x n.
std::vector<double> DoubleCentre(const SquareMatrix& matrix, bool similarity);

// Stress-1 of a configuration against fixed disparities (pairs i > j).
double StressOne(const MdsCoordinates& x, const SquareMatrix& disparities);

}  // namespace vx
