#!/usr/bin/python3
# Expected cells of the item-by-item matrix for ItemMatrixTest.cpp.
# Run: /usr/bin/python3 item_matrix_expected.py   (Debian python3-scipy)
# Rows: a (units of both), ni (column item), nj (row item), n (all units).
# "Adjusted Phi" is Cramer's V of the 2 x 2 table, which is |phi|.
import numpy as np
from scipy.stats.contingency import association

CASES = [
    (7, 20, 10, 50),
    (0, 5, 8, 30),
    (12, 12, 40, 100),
    (3, 9, 4, 10),
    (25, 30, 28, 40),
]

for a, ni, nj, n in CASES:
    table = np.array([[a, ni - a], [nj - a, n - nj - (ni - a)]])
    cells = [
        "%d" % a,
        "%.1f%%" % (100 * a / ni),
        "%.1f%%" % (100 * a / nj),
        "%.3f" % (a / (nj + ni - a)),
        "%.3f" % (2 * a / (ni + nj)),
        "%.3f" % association(table, method="cramer", correction=False),
        "%.3f" % (a / min(ni, nj)),
    ]
    print("{%d, %d, %d, %d, {%s}}," % (a, ni, nj, n, ", ".join('"%s"' % c for c in cells)))
