#!/usr/bin/python3
# Expected values of the pair coefficients for CoefficientsTest.cpp.
# Run: python3 coefficients_expected.py   (Debian python3-scipy, python3-sklearn)
# Rows whose value is undefined (a zero margin, a + b + c = 0, pxy = 1) get the
# program's documented fallback instead: printed as "rule".
import math
import warnings

import numpy as np
from scipy.spatial.distance import pdist
from scipy.stats import chi2_contingency
from sklearn.metrics import matthews_corrcoef

warnings.simplefilter("ignore")

CASES = [
    (10, 0, 0, 10),
    (0, 10, 10, 0),
    (5, 3, 2, 10),
    (0, 4, 6, 10),
    (3, 2, 1, 0),        # d = 0
    (4, 4, 4, 4),
    (12, 1, 30, 7),
    (0, 0, 0, 10),       # a + b + c = 0
    (0, 0, 5, 5),        # empty margin a + b = 0
    (40000, 10001, 20000, 30000),  # N > 100,000
]


def vectors(a, b, c, d):
    x = np.array([1] * a + [1] * b + [0] * c + [0] * d, dtype=bool)
    y = np.array([1] * a + [0] * b + [1] * c + [0] * d, dtype=bool)
    return x, y


def fmt(v):
    return "kNaN" if v is None else repr(float(v))


for a, b, c, d in CASES:
    n = a + b + c + d
    x, y = vectors(a, b, c, d)
    # Jaccard and Dice: 1 - scipy distance; undefined for two empty vectors -> 0.
    jac = 0.0 if a + b + c == 0 else 1 - pdist(np.vstack([x, y]), "jaccard")[0]
    dice = 0.0 if a + b + c == 0 else 1 - pdist(np.vstack([x, y]), "dice")[0]
    margins = [(a + b), (c + d), (a + c), (b + d)]
    phi = 0.0 if min(margins) == 0 else matthews_corrcoef(x, y)
    if min(margins) == 0:
        chiphi = 0.0
    else:
        chi2 = chi2_contingency(np.array([[a, b], [c, d]]), correction=False)[0]
        chiphi = math.sqrt(chi2 / n)
    # Inclusion index: E = (a+b)(a+c)/d, E = 0 when d = 0.
    e = 0.0 if d == 0 else (a + b) * (a + c) / d
    if a < e:
        inc = 0.0
    else:
        den = min(a + b - e, a + c - e)
        inc = 0.0 if den == 0 else (a - e) / den
    assoc = 0.0 if (a + b) * (a + c) == 0 else a * a / ((a + b) * (a + c))
    spmi = np.log(((a + 1) / n) / (((a + b + 1) / n) * ((a + c + 1) / n)))
    if a == 0:
        npmi = 0.0
    else:
        pxy, px, py = a / n, (a + b) / n, (a + c) / n
        npmi = 1.0 if pxy == 1 else np.log(pxy / (px * py)) / -np.log(pxy)
    yq = None if a * d + b * c == 0 else (a * d - b * c) / (a * d + b * c)
    print("    {%d, %d, %d, %d, %s, %s, %s, %s, %s, %s, %s, %s, %s}," % (
        a, b, c, d, fmt(jac), fmt(dice), fmt(phi), fmt(chiphi), fmt(inc), fmt(assoc),
        fmt(spmi), fmt(npmi), fmt(yq)))
