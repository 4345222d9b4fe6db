#!/usr/bin/python3
"""Expected values of MatrixComparisonTest: chi-square, phi and p from SciPy
(chi2_contingency without correction, chi2.sf) on the fixture matrices."""
import math
import numpy as np
from scipy.stats import chi2, chi2_contingency

def chi(a, b, c, d):
    t = np.array([[a, b], [c, d]], dtype=float)
    if (t.sum(0) == 0).any() or (t.sum(1) == 0).any():
        return 0.0
    return chi2_contingency(t, correction=False)[0]

print("large margins (a b c d chi phi p)")
for a, b, c, d in [(30000, 70000, 20000, 100000), (30000, 50000, 20000, 70000),
                   (50000, 1000000, 60000, 900000)]:
    x = chi(a, b, c, d)
    print(a, b, c, d, repr(x), repr(math.sqrt(x / (a + b + c + d))), repr(chi2.sf(x, 1)))

items = ["s", "w1", "w2", "w3", "w4"]
A = {("s", "s"): 40, ("w1", "w1"): 30, ("w2", "w2"): 20, ("w3", "w3"): 25, ("w4", "w4"): 10,
     ("s", "w1"): 20, ("s", "w2"): 5, ("s", "w3"): 10, ("s", "w4"): 4,
     ("w1", "w2"): 3, ("w1", "w3"): 6, ("w2", "w3"): 2}
B = {("s", "s"): 50, ("w1", "w1"): 20, ("w2", "w2"): 30, ("w3", "w3"): 25,
     ("s", "w1"): 10, ("s", "w2"): 25, ("s", "w3"): 13,
     ("w1", "w2"): 4, ("w1", "w3"): 5, ("w2", "w3"): 7}
def get(M, i, j):
    return M.get((i, j), M.get((j, i), 0))

print("company of s (item E F chi phi p)")
s1, s2 = 40, 50
for w in ["w1", "w2", "w3", "w4"]:
    a1 = get(A, w, "s"); c1 = get(B, w, "s")
    x = chi(a1, s1 - a1, c1, s2 - c1)
    print(w, a1 / s1, c1 / s2, repr(x), repr(math.sqrt(x / (s1 + s2))), repr(chi2.sf(x, 1)))

print("row differences, MinFreq 10, NbTopCells 10 (item diff phi chi p)")
def top(entries, nb=10):
    m = len(entries); n = min(nb, m // 2)
    e = sorted(entries)
    lo = sum(v for v, _ in e[:n]) / 10000; hi = sum(v for v, _ in e[m - n:]) / 10000
    return 2 * abs(hi) / n + abs(lo)
bitems = ["s", "w1", "w2", "w3"]
for i in items:
    if i not in bitems or get(A, i, i) < 10 or get(B, i, i) < 10:
        continue
    chis, phis, diffs = [], [], []
    for j in items:
        if j == i or j not in bitems:
            continue
        a = get(A, i, j); b = get(A, i, i) - a; c = get(B, i, j); d = get(B, i, i) - c
        x = chi(a, b, c, d) if (a or c) else 0.0
        p1 = a / get(A, i, i) * 100; p2 = c / get(B, i, i) * 100
        v = round(x * 1000)
        chis.append((v if p1 > p2 else -v, j))
        ph = math.sqrt(x / (a + b + c + d)) if x > 0 else 0
        phis.append((round(ph * 1000), j))
        diffs.append((abs(round((p1 - p2) * 1000)), j))
    cs = top(chis)
    print(i, repr(top(diffs)), repr(top(phis)), repr(cs), "%.3f" % chi2.sf(cs, 1))
