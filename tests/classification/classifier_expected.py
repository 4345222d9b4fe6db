#!/usr/bin/python3
"""Expected numbers of ClassifierTest.cpp (scikit-learn 1.2, Debian python3-sklearn).

Prints the fixtures and the expected tables as C++ initialisers; the output was
pasted into the test once. Run: /usr/bin/python3 classifier_expected.py
"""
import numpy as np
from sklearn.naive_bayes import MultinomialNB
from sklearn.neighbors import KNeighborsClassifier

rng = np.random.default_rng(78)

def arr(a, fmt="%.17g"):
    return "{" + ", ".join(fmt % v for v in a) + "}"

# --- Naive Bayes: 40 vectors, 12 features, 3 classes; features 3 and 7 inactive.
n, m, classes = 40, 12, ["A", "B", "C"]
y = np.array([classes[i % 3] for i in range(n)])
rates = rng.uniform(0.2, 3.0, size=(3, m))
X = np.array([rng.poisson(rates[classes.index(c)]) for c in y]).astype(float)
folds = np.array([1 + (i * 7) % 4 for i in range(n)])  # 4 folds
active = [j for j in range(m) if j not in (3, 7)]
V = len(active)
Xa = X[:, active]
print("// naive Bayes fixture")
print("const double kNbX[40][12] = {" + ",\n".join(arr(r, "%g") for r in X) + "};")
print("const char* const kNbY = \"" + "".join(y) + "\";")
print("const int kNbFold[40] = " + arr(folds, "%d") + ";")

# Plain classification, uniform prior.
nb = MultinomialNB(alpha=1.0 / V, fit_prior=True, class_prior=[1 / 3] * 3).fit(Xa, y)
print("// uniform prior: predicted class, P(A), P(B), P(C)")
for i in range(n):
    p = nb.predict_proba(Xa[i:i + 1])[0]
    print("{'%s', %s}," % (nb.predict(Xa[i:i + 1])[0], ", ".join("%.12g" % v for v in p)))

# Hold-out by fold and leave one out: refit without the fold / the case, prior of all 40.
prior = np.array([np.mean(y == c) for c in classes])
def held_out(train_mask, x):
    m2 = MultinomialNB(alpha=1.0 / V).fit(Xa[train_mask], y[train_mask])
    jll = x @ m2.feature_log_prob_.T + np.log(prior)
    p = np.exp(jll - jll.max()); p /= p.sum()
    return classes[int(np.argmax(jll))], p
print("// 4-fold hold-out: predicted, probabilities")
for i in range(n):
    c, p = held_out(folds != folds[i], Xa[i])
    print("{'%s', %s}," % (c, ", ".join("%.12g" % v for v in p)))
print("// leave one out: predicted, probabilities")
for i in range(n):
    mask = np.ones(n, bool); mask[i] = False
    # Only the case's own class loses its values; the others keep all cases.
    c, p = held_out(mask, Xa[i])
    print("{'%s', %s}," % (c, ", ".join("%.12g" % v for v in p)))

# --- k nearest neighbours: 30 dense vectors (every pair shares a feature), 8 features.
kn, km, k = 30, 8, 5
ky = np.array([classes[(i * 2) % 3] for i in range(kn)])
K = 1.0 + rng.poisson(np.tile(rng.uniform(0.5, 4, size=(3, km)), (1, 1))[[classes.index(c) for c in ky]])
Q = 1.0 + rng.poisson(rng.uniform(0.5, 4, size=(6, km)))
kfold = np.array([1 + i % 3 for i in range(kn)])
print("// kNN fixture")
print("const double kKnnX[30][8] = {" + ",\n".join(arr(r, "%g") for r in K) + "};")
print("const char* const kKnnY = \"" + "".join(ky) + "\";")
print("const double kKnnQ[6][8] = {" + ",\n".join(arr(r, "%g") for r in Q) + "};")
def votes(train_mask, q):
    Xt, yt = K[train_mask], ky[train_mask]
    knn = KNeighborsClassifier(n_neighbors=k, metric="cosine", algorithm="brute").fit(Xt, yt)
    dist, idx = knn.kneighbors(q.reshape(1, -1))
    v = [int(np.sum(yt[idx[0]] == c)) for c in classes]
    return knn.predict(q.reshape(1, -1))[0], v, sorted(1 - dist[0])
print("// queries: predicted, votes A B C")
for q in Q:
    c, v, s = votes(np.ones(kn, bool), q)
    print("{'%s', %s}, // similarities %s" % (c, arr(v, "%d"), ", ".join("%.6f" % x for x in s)))
print("// leave-out of example i (its fold of 3 removed): predicted, votes")
for i in range(kn):
    c, v, s = votes(kfold != kfold[i], K[i])
    print("{'%s', %s}, // %s" % (c, arr(v, "%d"), ", ".join("%.6f" % x for x in s)))
