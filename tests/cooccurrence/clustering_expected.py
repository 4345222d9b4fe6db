#!/usr/bin/python3
# Expected merges of the average-linkage clustering for ClusteringTest.cpp.
# Run: python3 clustering_expected.py   (Debian python3-scipy)
# The similarity matrix s has distinct off-diagonal values; SciPy clusters the
# distances 1 - s with method 'average' (UPGMA), and a merge's level is
# 1 - height. Each SciPy cluster is named by its smallest item (1-based).
import numpy as np
from scipy.cluster.hierarchy import fcluster, linkage
from scipy.spatial.distance import squareform

rng = np.random.default_rng(7)
n = 9
values = rng.permutation(np.arange(1, n * (n - 1) // 2 + 1)) / 40.0
s = np.zeros((n, n))
s[np.triu_indices(n, 1)] = values
s = s + s.T
np.fill_diagonal(s, 1.0)
print("// similarity matrix")
for row in s:
    print("    {" + ", ".join("%.3ff" % v for v in row) + "},")

z = linkage(squareform(1 - s, checks=False), "average")
names = {i: i + 1 for i in range(n)}
print("// merges: first, second, level")
for k, (p, q, h, _) in enumerate(z):
    a, b = names[int(p)], names[int(q)]
    names[n + k] = min(a, b)
    print("    {%d, %d, %.7f}," % (min(a, b), max(a, b), 1 - h))
for k in (2, 3, 4):
    print("// fcluster maxclust", k, list(fcluster(z, k, "maxclust")))
