#pragma once
// Factor analysis of the topic run: principal components of the item
// similarity matrix, loadings rotated by varimax with Kaiser normalization,
// signs fixed so that each factor reads positive, written to FACTORS.OUT.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <vector>

namespace vx {

// Set by the run dialog's Stop; cleared when a factor analysis starts.
std::atomic<bool>& FactorStopFlag();

class TDewFactorAnalysis {
 public:
  explicit TDewFactorAnalysis(int n);

  int NbVar = 0;
  int NbFactor = 0;
  double VarimaxPrecision = 1e-6;
  QStringList VarList;
  // n x n, row-major; released by the eigen extraction.
  std::vector<double> Similarity;

  struct FactorialResult {
    std::vector<double> RotatedMatrix;  // n x k, row-major: [v * k + f]
    std::vector<double> EigenMatrix;    // n x k eigenvectors, one per column
    std::vector<double> EigenVector;    // n; the first k hold the eigenvalues
    std::vector<double> PctVector;      // n; the first k hold each share of the total
  } Results;

  // Sweeps end when this says so (the run dialog's Stop), checked between sweeps.
  std::function<bool()> runStopRequested;
  // "Optimization: Tolerance = ..." at most every 0.5 s.
  std::function<void(const QString&)> progress;

  // FirstOrder has no effect. False when stopped right after the extraction
  // (the results are then empty).
  bool ComputeFactor(int NbF, bool rotation, bool FirstOrder = true);
  void SaveResultsToDisk(const QString& fileName) const;

  double loading(int v, int f) const { return Results.RotatedMatrix[size_t(v) * NbFactor + f]; }

 private:
  void varimax();
};

// Varimax with Kaiser normalization on an n x k row-major loading matrix,
// including both sign rules; exposed for tests.
void VarimaxRotate(std::vector<double>& loadings, int n, int k, double precision,
                   const std::function<bool()>& stop = {},
                   const std::function<void(const QString&)>& progress = {});

}  // namespace vx
