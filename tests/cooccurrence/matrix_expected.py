#!/usr/bin/python3
# Expected values for MatrixTest.cpp (Debian python3-numpy).
# Run: python3 matrix_expected.py
import numpy as np

np.set_printoptions(precision=10, suppress=True)

# 1. TF-IDF cosine of cases: 4 cases x 3 items; idf = log10(C / cases of the item),
#    applied to the positive cells; cosine of the weighted rows (0 for a zero row).
F = np.array([[2, 0, 1], [1, 3, 0], [0, 0, 0], [4, 1, 1]], dtype=float)
cases = np.array([3, 2, 2], dtype=float)  # cases holding each item
W = F * np.log10(4 / cases)
norms = np.linalg.norm(W, axis=1)
print("// case cosines (upper triangle)")
for i in range(4):
    for j in range(i + 1, 4):
        d = norms[i] * norms[j]
        print("    {%d, %d, %.10f}," % (i + 1, j + 1, 0.0 if d == 0 else W[i] @ W[j] / d))

# 2. Second-order profiles of a first-order matrix (diagonal ignored): the cosine
#    of rows i and j over the other items k != i, j; rescale 2 maps x to 2x - 1.
S = np.array([[9.0, 0.5, 0.2, 0.7, 0.1],
              [0.5, 9.0, 0.4, 0.3, 0.6],
              [0.2, 0.4, 9.0, 0.8, 0.25],
              [0.7, 0.3, 0.8, 9.0, 0.15],
              [0.1, 0.6, 0.25, 0.15, 9.0]])
for rescale in (1, 2):
    print("// profiles, rescale", rescale)
    n = len(S)
    for i in range(n):
        for j in range(i + 1, n):
            k = [t for t in range(n) if t not in (i, j)]
            x, y = S[i, k], S[j, k]
            if rescale == 2:
                x, y = 2 * x - 1, 2 * y - 1
            print("    {%d, %d, %.10f}," % (i + 1, j + 1,
                  x @ y / np.sqrt((x @ x) * (y @ y))))

# 3. The five-document corpus of EngineCorpus: squared cosines of the item frequency
#    vectors over the units (items A, B, C).
vectors = {
    "R": [[2, 2, 0, 1], [2, 0, 1, 1], [2, 1, 0, 1]],
    "D": [[2, 0, 2, 0, 1], [1, 1, 0, 1, 1], [1, 1, 1, 0, 1]],
    "P": [[1, 1, 0, 2, 0, 1], [1, 0, 1, 0, 1, 1], [1, 0, 1, 1, 0, 1]],
    "S": [[1, 0, 1, 0, 1, 1, 0, 1], [1, 0, 0, 1, 0, 0, 1, 1], [0, 1, 0, 1, 0, 1, 0, 1]],
}
print("// squared cosines AB, AC, BC")
for unit, v in vectors.items():
    v = np.array(v, dtype=float)
    c = lambda a, b: (v[a] @ v[b]) ** 2 / ((v[a] @ v[a]) * (v[b] @ v[b]))
    print('    {"%s", %.12f, %.12f, %.12f},' % (unit, c(0, 1), c(0, 2), c(1, 2)))

# 4. The same vectors, the engine's frequency matrix option 0: [i][j] = frequency of
#    item j summed over the units holding item i, rounded half to even.
print("// option 0 rows A, B, C")
for unit, v in vectors.items():
    v = np.array(v, dtype=float)
    m = np.rint((v > 0).astype(float) @ v.T).astype(int)
    print('    {"%s", {%s}},' % (unit, ", ".join(str(x) for x in m.flatten())))
