# Merge heights of average linkage (UPGMA) for the random distance matrices of
# EnrichmentTest's clustering table. Run: /usr/bin/python3 cluster_expected.py
import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import squareform

rng = np.random.default_rng(20261213)
for n in (5, 8):
    a = np.round(rng.uniform(0.05, 0.95, size=(n, n)), 3)
    d = np.triu(a, 1)
    d = d + d.T
    print("n =", n)
    print("matrix (upper triangle, row after row):",
          ", ".join(f"{d[i, j]:.3f}" for i in range(n) for j in range(i + 1, n)))
    z = linkage(squareform(d, checks=False), "average")
    print("heights:", ", ".join(f"{h:.6f}" for h in z[:, 2]))
