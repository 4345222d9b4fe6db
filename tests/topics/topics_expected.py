# Expected numbers of TopicRunTest.cpp: pair similarities by metric and the
# coherence, diversity and entropy of two topics over a 20-item matrix.
# Run: /usr/bin/python3 tests/topics/topics_expected.py  (python3-numpy, python3-scipy)
import numpy as np
from scipy.spatial.distance import jaccard

def cells(a, fi, fj, N):
    b, c = fi - a, fj - a
    return a, b, c, max(0.0, N - (fi + fj - a))

def phi(a, b, c, d):
    # the 2x2 table's Pearson correlation of the two indicator vectors
    x = np.array([1] * int(a) + [1] * int(b) + [0] * int(c) + [0] * int(d))
    y = np.array([1] * int(a) + [0] * int(b) + [1] * int(c) + [0] * int(d))
    if x.std() == 0 or y.std() == 0:
        return 0.0
    return float(np.corrcoef(x, y)[0, 1])

def jac(a, b, c, d):
    x = np.array([1] * int(a) + [1] * int(b) + [0] * int(c) + [0] * int(d), dtype=bool)
    y = np.array([1] * int(a) + [0] * int(b) + [1] * int(c) + [0] * int(d), dtype=bool)
    return 1.0 - jaccard(x, y)

def yule(a, b, c, d):
    return 0.0 if a * d + b * c == 0 else (a * d - b * c) / (a * d + b * c)

def npmi(a, fi, fj, N):
    if a == 0:
        return 0.0
    p = a / N
    return np.log(p / ((fi / N) * (fj / N))) / -np.log(p)

print('similarity rows (a, fi, fj, N): phi, PMI^2, NPMI^2, Jaccard, Incl, AdjIncl, Q, Q^2')
for a, fi, fj, N in [(10, 30, 20, 100), (5, 30, 20, 100), (5, 5, 10, 10), (0, 10, 0, 50),
                     (5, 8, 9, 10), (12, 15, 14, 40)]:
    A, b, c, d = cells(a, fi, fj, N)
    if fi == 0 or fj == 0:
        print((a, fi, fj, N), [0] * 8)
        continue
    pmi = np.log(((a + 1) / N) / (((fi + 1) / N) * ((fj + 1) / N)))
    E = fi * fj / N
    adj = 0.0 if a < E or min(fi, fj) == E else (a - E) / (min(fi, fj) - E)  # failed arithmetic: 0
    q = yule(A, b, c, d)
    print((a, fi, fj, N), ['%.6f' % v for v in
          (phi(A, b, c, d), pmi ** 2, npmi(a, fi, fj, N) ** 2, jac(A, b, c, d),
           a / min(fi, fj), adj, q, q * q)])

# 20 items, N = 60 segments
n, N = 20, 60.0
M = np.zeros((n, n))
for i in range(n):
    M[i, i] = 10 + (i * 7) % 13
for i in range(n):
    for j in range(i + 1, n):
        M[i, j] = M[j, i] = np.floor(min(M[i, i], M[j, j]) * ((i + 2 * j) % 5) / 5)
print('diag', [int(v) for v in np.diag(M)])
topics = [list(range(0, 10)), list(range(5, 15))]

def scores(x, y):
    a, fx, fy = M[x, y], M[x, x], M[y, y]
    b, c = fx - a, fy - a
    d = N - (a + b + c)
    bc = (b + 1) * (c + 1)
    q = (a * d - bc) / (a * d + bc)
    r = phi(a, b, c, d)
    return np.array([q, npmi(a, fx, fy, N), r])

def sroot(s):
    return np.where(s > 0, np.sqrt(np.abs(s)), -np.sqrt(np.abs(s)))

for signed in (True, False):
    U_all, A_all = [], []
    for r, words in enumerate(topics):
        within = [scores(words[i], words[j]) for i in range(10) for j in range(i + 1, 10)]
        others = [w for o, ws in enumerate(topics) if o != r for w in ws]
        between = [scores(x, y) for x in words for y in others]
        agg = (lambda s: (lambda m: m * np.abs(m))(np.mean(sroot(np.array(s)), axis=0))) if signed \
            else (lambda s: np.mean(np.array(s), axis=0))
        U, V = agg(within), agg(between)
        e = np.array([0.1, 0.04, 0.01])
        A = np.where(V > 0, (U + e) / (V + e), (U + e) / e)
        U_all.append(U); A_all.append(A)
        print('signed' if signed else 'plain', 'topic', r + 1, 'U(Q,NPMI,R) =',
              ', '.join('%.8f' % v for v in U))
    print('  mean U', ', '.join('%.8f' % v for v in np.mean(U_all, axis=0)),
          'mean A', ', '.join('%.8f' % v for v in np.mean(A_all, axis=0)))
print('distinct', len(set(topics[0]) | set(topics[1])), 'slots', 20)

# Entropy: loadings of item j on topic t = ((j * 3 + t * 5) % 11) / 10, item 0 on topic 1 = 0.
L = np.array([[((j * 3 + t * 5) % 11) / 10 for j in range(n)] for t in (1, 2)])
L[0, 0] = 0.0
H = []
for t, words in enumerate(topics):
    l = L[t, words]
    p = l[l > 0] / l.sum()
    H.append(-(p * np.log2(p)).sum())
print('entropy', '%.8f' % np.mean(H))
