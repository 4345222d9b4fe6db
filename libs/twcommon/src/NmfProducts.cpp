// Picks at first call, by a runtime CPU check on x86-64 with GCC-style compilers, between the
// generic and the AVX2/FMA builds of the two NMF products; other platforms always get the generic
// build.
#define NMF_PRODUCTS_SUFFIX Generic
#include "NmfProducts.inc"

namespace vx::twc {

void nmfRowsTimesAvx2(const double*, size_t, size_t, const double*, size_t, double*, size_t,
                      size_t);
void nmfTimesColsAvx2(const double*, size_t, const double*, size_t, size_t, double*, size_t,
                      size_t);

const NmfProducts& nmfProducts() {
  static const NmfProducts generic{nmfRowsTimesGeneric, nmfTimesColsGeneric};
  static const NmfProducts avx2{nmfRowsTimesAvx2, nmfTimesColsAvx2};
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool fast = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return fast ? avx2 : generic;
#else
  return generic;
#endif
}

}  // namespace vx::twc
