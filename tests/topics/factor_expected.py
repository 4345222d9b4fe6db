# Expected loadings of FactorTest.cpp: principal components by numpy's eigh,
# varimax as R's stats::varimax(normalize = TRUE, eps = 1e-8) does it (ported
# line by line below, R is not needed), then the program's final sign rule; the
# test matches columns by their largest correlation.
# Run: /usr/bin/python3 tests/topics/factor_expected.py  (python3-numpy 1.24)
import numpy as np

def similarity():
    n = 12
    S = np.full((n, n), 0.1)
    for b in range(3):
        S[4*b:4*b+4, 4*b:4*b+4] = 0.6
    for i in range(n):
        for j in range(n):
            if i != j:
                S[i, j] += 0.01 * ((i * 7 + j * 7) % 5)
    np.fill_diagonal(S, 1.0)
    return S

def r_varimax(x, eps=1e-8):
    nc = x.shape[1]
    if nc < 2:
        return x
    sc = np.sqrt((x ** 2).sum(axis=1))
    x = x / sc[:, None]
    p = x.shape[0]
    TT = np.eye(nc)
    d = 0
    for _ in range(1000):
        z = x @ TT
        B = x.T @ (z ** 3 - z @ np.diag((z ** 2).sum(axis=0)) / p)
        u, s, vt = np.linalg.svd(B)
        TT = u @ vt
        dpast, d = d, s.sum()
        if d < dpast * (1 + eps):
            break
    return (x @ TT) * sc[:, None]

def sign_rule(L):
    for f in range(L.shape[1]):
        s = np.sort(np.round(L[:, f] * 10000))
        if s[:3].sum() + s[-3:].sum() < 0:
            L[:, f] = -L[:, f]
    return L

S = similarity()
for k in (3, 1):
    vals, vecs = np.linalg.eigh(S)
    vals = np.abs(vals)
    order = np.argsort(-vals, kind='stable')
    vals, vecs = vals[order], vecs[:, order]
    L = vecs[:, :k] * np.sqrt(vals[:k])
    L = sign_rule(r_varimax(L))
    print('k =', k, 'eigenvalues', ', '.join('%.6f' % v for v in vals[:k]),
          'pct', ', '.join('%.6f' % (v / vals.sum()) for v in vals[:k]))
    for row in L:
        print('{' + ', '.join('%.6f' % v for v in row) + '},')
