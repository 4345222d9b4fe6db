#!/usr/bin/python3
"""Expected numbers of MdsTest.cpp: classical start from numpy.linalg.eigh of the
double-centred matrix, Guttman iterates from a 15-line numpy loop, cross-checked
against scikit-learn's smacof(metric=True, init=X0, n_init=1). Run with Debian's
python3 (python3-numpy, python3-sklearn) and paste the output into MdsTest.cpp."""
import numpy as np
from sklearn.manifold import smacof

# Dissimilarities of seven items (symmetric, zero diagonal, not Euclidean).
D = np.array([
    [0.00, 0.35, 0.62, 0.80, 0.91, 0.58, 0.77],
    [0.35, 0.00, 0.41, 0.73, 0.88, 0.69, 0.52],
    [0.62, 0.41, 0.00, 0.38, 0.66, 0.84, 0.49],
    [0.80, 0.73, 0.38, 0.00, 0.33, 0.71, 0.95],
    [0.91, 0.88, 0.66, 0.33, 0.00, 0.47, 0.86],
    [0.58, 0.69, 0.84, 0.71, 0.47, 0.00, 0.64],
    [0.77, 0.52, 0.49, 0.95, 0.86, 0.64, 0.00]])
# Similarities (topic-map input): cell (1,1) is the reference self-similarity.
S = 1.0 - D
np.fill_diagonal(S, 1.0)


def centre(a):
    n = len(a)
    return a - a.mean(axis=1, keepdims=True) - a.mean(axis=0, keepdims=True) + a.mean()


def classical(a, dims, similarity):
    b = centre(a if similarity else -a * a / 2)
    w, v = np.linalg.eigh(b)
    order = np.argsort(-np.abs(w), kind="stable")[:dims]
    x = v[:, order].copy()
    for k in range(dims):  # divide by the largest-magnitude component, later one on ties
        m = np.abs(x[:, k])
        best = len(m) - 1 - np.argmax(m[::-1])
        x[:, k] /= x[best, k]
    return x, w[order]


def normalize(x, scale=1.0):
    return x * (scale / np.abs(x).max(axis=0))


def stress1(x, d):
    dist = np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(-1))
    iu = np.tril_indices(len(d), -1)
    return np.sqrt(((dist - d)[iu] ** 2).sum() / (dist[iu] ** 2).sum())


def guttman(x, d, iterations):
    n = len(d)
    for _ in range(iterations):
        dist = np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(-1))
        with np.errstate(divide="ignore", invalid="ignore"):
            b = np.where(dist > 0, -d / dist, 0.0)
        np.fill_diagonal(b, 0.0)
        np.fill_diagonal(b, -b.sum(axis=1))
        x = b @ x / n
    return x


def fit(x, d):
    dist = np.sqrt(((x[:, None, :] - x[None, :, :]) ** 2).sum(-1))
    return np.corrcoef(d.ravel(), dist.ravel())[0, 1]


def table(name, x):
    print(f"// {name}")
    for row in x:
        print("    {" + ", ".join(f"{v:.12f}" for v in row) + "},")


for dims in (2, 3):
    x0, w = classical(D, dims, False)
    x0 = normalize(x0)
    print(f"// eigenvalues {dims}D:", ", ".join(f"{v:.12f}" for v in w))
    table(f"classical start {dims}D, normalized", x0)
    xk = guttman(x0, D, 5)
    ref, _ = smacof(D, metric=True, n_components=dims, init=x0, n_init=1, max_iter=5,
                    eps=-1e9, normalized_stress=False)
    assert np.allclose(ref, xk, atol=1e-12), "smacof disagrees"
    print(f"// stress-1 of the start {stress1(x0, D):.12f}, after 5 iterations "
          f"{stress1(xk, D):.12f}")
    xn = normalize(xk)
    table(f"5 iterations {dims}D, normalized", xn)
    print(f"// fit correlation {fit(xn, D):.12f}")

# Similarity input: classical start on the similarities as they stand, iterations on
# a(1,1) - a(i,j).
xs, _ = classical(S, 2, True)
xs = normalize(xs, 20)
ds = S[0, 0] - S
xk = guttman(xs, ds, 3)
print(f"// similarity input: stress after 3 iterations {stress1(xk, ds):.12f}")
table("similarity input, 3 iterations, scale 20", normalize(xk, 20))
