# Reference values of VariableChartTest's box plots: quartiles by numpy's
# percentile(method="weibull"), the positions (n + 1) p of the sorted sample held at its
# ends; fences at 1.5 and 3 IQR. Run with Debian's python3-numpy:
#   /usr/bin/python3 tests/charts/box_expected.py
import numpy as np

samples = {
    "spread": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 25, 100],
    "single": [5],
    "two": [2, 8],
    "skewed": [10, 11, 11, 12, 13, 13, 13, 14, 15, 16, 25, 41, -30, 2],
}
for name, x in samples.items():
    x = np.array(sorted(x), dtype=float)
    q1, med, q3 = (np.percentile(x, p, method="weibull") for p in (25, 50, 75))
    iqr = q3 - q1
    lo, hi = q1 - 1.5 * iqr, q3 + 1.5 * iqr
    olo, ohi = q1 - 3 * iqr, q3 + 3 * iqr
    inside = x[(x >= lo) & (x <= hi)]
    extreme = x[(x < olo) | (x > ohi)]
    mild = x[((x < lo) & (x >= olo)) | ((x > hi) & (x <= ohi))]
    print(name, q1, med, q3, inside.min(), inside.max(), list(mild), list(extreme))
