// Non-negative matrix factorization by Lee and Seung's multiplicative updates
// under the Frobenius norm, X (rows x cols) ~ W (rows x k) H (k x cols).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vx::twc {

// The smallest positive float32 step; a zero denominator is replaced by it so a
// factor that reached 0 stays finite.
inline constexpr double kNmfEpsilon = 1.1920928955078125e-07;

// Row-major dense matrices.
struct NmfProblem {
  const double* x = nullptr;  // rows x cols, no negative entry (the caller clamps)
  size_t rows = 0;
  size_t cols = 0;
  size_t k = 0;
};

// Runs `iterations` updates from the given start, W first then H in each one.
// w: rows x k, h: k x cols, both updated in place. `threads` <= 0 picks the
// hardware count.
void nmfMultiplicative(const NmfProblem& p, int iterations, std::vector<double>& w,
                       std::vector<double>& h, int threads = 0);

// The random start: every entry of W then of H is sqrt(mean(X) / k) times
// (u + 0.5) / 2^32, u the next output of std::mt19937 seeded with `seed`.
void nmfRandomStart(const NmfProblem& p, uint32_t seed, std::vector<double>& w,
                    std::vector<double>& h);

// Scales every row of h (k x cols) so that its largest value is 1; an all-zero
// row stays 0.
void nmfScaleRows(std::vector<double>& h, size_t k, size_t cols);

}  // namespace vx::twc
