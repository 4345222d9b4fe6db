#!/usr/bin/python3
"""Expected numbers of FeatureStatisticsTest.cpp (SciPy 1.10, scikit-learn 1.2 from Debian).

30 cases in three classes of 10 ("Alpha", "Beta", "Gamma"), 6 features. Prints the
fixture (counts per case, words per case) and, per base statistic, the global
chi-square with its p, the chi-square of the class a feature points to with its
p, and which class that is. Run: /usr/bin/python3 statistics_expected.py
"""
import numpy as np
from scipy.stats import chi2, chi2_contingency
from sklearn.feature_selection import chi2 as sk_chi2

rng = np.random.default_rng(105)
labels = ["Alpha", "Beta", "Gamma"]
y = np.repeat([0, 1, 2], 10)
N, K = 30, 3
X = np.zeros((N, 6))
X[[0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24], 0] = 1           # same share everywhere
X[:, 1] = np.where(y == 0, rng.poisson(3, N), rng.binomial(1, 0.2, N))       # points to Alpha
X[:, 2] = np.where(y == 2, rng.binomial(1, 0.1, N), 1 + rng.poisson(1, N))   # absent from Gamma
X[:, 3] = rng.poisson(0.8, N)
X[[0, 1, 2, 3, 4, 5, 10, 11, 12, 13, 14, 15, 20], 4] = 2                     # Alpha and Beta tie
X[:, 5] = rng.poisson(np.where(y == 1, 2.5, 0.7))
words = rng.integers(40, 160, N).astype(float)
print("const double kCounts[30][6] = {" + ",\n".join("{" + ", ".join("%g" % v for v in r) + "}" for r in X) + "};")
print("const double kWords[30] = {" + ", ".join("%g" % v for v in words) + "};")

n_c = np.array([np.sum(y == c) for c in range(K)], float)
W_c = np.array([words[y == c].sum() for c in range(K)])
W = words.sum()
sk_stat, _ = sk_chi2(X, y)
for mode in range(3):
    print("// mode %d: GlobalChi2, GlobalP, MaxChi2, MaxP, class, positive" % mode)
    for f in range(6):
        F1, F2 = X[:, f].sum(), np.sum(X[:, f] > 0)
        if mode == 0:
            v = np.array([np.sum((X[:, f] > 0) & (y == c)) for c in range(K)], float)
            g, p, _, _ = chi2_contingency(np.vstack([v, n_c - v]), correction=False)
            rate = v / n_c
            best, worst = int(np.argmax(rate)), int(np.argmin(rate))
            def two(c):
                a = v[c]; b = n_c[c] - a; cc = F2 - a; d = N - a - b - cc
                t = np.array([[a, b], [cc, d]])
                return chi2_contingency(t, correction=False)[0] if t.sum(0).all() and t.sum(1).all() else 0.0
            cb, cw = two(best), two(worst)
            pos = cb - cw > 1e-6 or (abs(cb - cw) < 1e-6 and v[worst] <= v[best])
            mx, cls = (cb, best) if pos else (cw, worst)
        else:
            v = np.array([X[y == c, f].sum() for c in range(K)])
            E = (n_c / N * F1) if mode == 1 else (W_c / W * F1)
            g = float(np.sum((v - E) ** 2 / E))
            if mode == 1:
                assert abs(g - sk_stat[f]) < 1e-9 * max(1, g)
            p = chi2.sf(g, K - 1) if g != 0 else 1.0
            rate = v / (n_c if mode == 1 else W_c)
            best = int(np.argmax(rate))
            e = n_c[best] / N * F1
            mx = (v[best] - e) ** 2 / e + ((F1 - v[best]) - (F1 - e)) ** 2 / (F1 - e)
            cls, pos = best, True
        mp = chi2.sf(mx, 1) if mx > 0 else 1.0
        print("{%.12g, %.12g, %.12g, %.12g, %d, %s}," % (g, p, mx, mp, cls, "true" if pos else "false"))
