#!/usr/bin/python3
# Expected values for HeatMapTest.cpp: the cosine of row and column profiles of a
# small crosstab (column shares), and the average linkage of 1 - cosine (SciPy):
# the merge similarities and the partitions into 2 and 3 clusters.
import numpy as np
from scipy.cluster.hierarchy import linkage, fcluster
from scipy.spatial.distance import pdist, squareform

counts = np.array([
    [12, 3, 0, 5],
    [10, 4, 1, 6],
    [1, 9, 8, 2],
    [0, 7, 9, 1],
    [4, 4, 4, 4],
    [0, 0, 0, 0],
], dtype=float)
X = counts / counts.sum(axis=0)  # column shares
for name, M in (("rows", X), ("columns", X.T)):
    keep = [i for i in range(len(M)) if M[i].any()]
    D = pdist(M[keep], "cosine")
    S = 1 - squareform(D)
    print(name, "cosine")
    for i in range(len(M)):
        print("  {" + ", ".join("%.7f" % (S[keep.index(i), keep.index(j)] if i in keep and j in keep else (1.0 if i == j else 0.0)) for j in range(len(M))) + "},")
    Z = linkage(squareform(1 - S, checks=False), "average")
    print(name, "merge similarities", ", ".join("%.7f" % (1 - z) for z in Z[:, 2]))
    for k in (2, 3):
        print(name, k, [int(c) for c in fcluster(Z, k, "maxclust")], "over", [i + 1 for i in keep])

# Heat colours at x = 0, 25, 50, 75, 100 (round half to even, as the table says).
def heat(scheme, x):
    r = g = b = 0
    if scheme == 0: r = g = round(x / 100 * 255)
    elif scheme == 1:
        if x <= 50: r = g = round(x / 50 * 255)
        else: r = g = 255; b = round((x - 50) / 50 * 255)
    elif scheme == 2:
        if x <= 25: b = round(10.2 * x)
        elif x <= 50: r = g = round(10.2 * (x - 25)); b = 255
        elif x <= 75: r = g = 255; b = 255 - round(10.2 * (x - 50))
        else: r = 255; g = 255 - round(10.2 * (x - 75))
    elif scheme == 3:
        if x < 50: g = round(5.1 * x); b = 255 - g
        else: r = 255; g = 255 - round(5.1 * (x - 50))
    elif scheme == 4:
        if x <= 50: g = 255 - round(x / 50 * 255)
        else: r = round((x - 50) / 50 * 255)
    else: r = g = b = round(x / 100 * 255)
    return (r & 255, g & 255, b & 255)
for s in range(6):
    print("  {" + ", ".join("{%d, %d, %d}" % heat(s, x) for x in (0, 25, 50, 75, 100)) + "},")
