// Compiled with -mavx2 -mfma. Eigen's templates are renamed here so that their
// AVX2 instances never stand in for the generic ones at link time (the linker
// keeps one copy of each inline function).
#define Eigen vxEigenAvx2
#define NMF_PRODUCTS_SUFFIX Avx2
#include "NmfProducts.inc"
