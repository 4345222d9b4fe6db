// The two large products of an NMF update, over a slice of X. Built twice: for
// any x86-64 and for processors with AVX2 and FMA, which run them about three
// times faster; nmfProducts() picks the one the processor can run.
#pragma once
#include <cstddef>

namespace vx::twc {

struct NmfProducts {
  // num[b:e, :] = x[b:e, :] * ht; x rows x cols, ht cols x k, num rows x k (row-major).
  void (*rowsTimes)(const double* x, size_t rows, size_t cols, const double* ht, size_t k,
                    double* num, size_t b, size_t e);
  // num[:, b:e] = wt * x[:, b:e]; wt k x rows, num k x cols (row-major).
  void (*timesCols)(const double* wt, size_t k, const double* x, size_t rows, size_t cols,
                    double* num, size_t b, size_t e);
};

const NmfProducts& nmfProducts();

}  // namespace vx::twc
