#!/usr/bin/python3
# Expected silhouettes and cophenetic correlations for ClusterQualityTest.cpp.
# Silhouettes in similarity form from scikit-learn's silhouette_samples on the
# distances 1 - S: s * max(a, b) = s_sklearn * (1 - min(a, b)), a and b the mean
# similarities to the own and the nearest other cluster. Singletons are left out.
# Cophenetic: SciPy's cophenet of the average linkage of 1 - S, which equals the
# correlation of the merge similarities with S.
import numpy as np
from scipy.cluster.hierarchy import linkage, cophenet
from scipy.spatial.distance import squareform
from sklearn.metrics import silhouette_samples

S = np.array([
    [1.0, 0.62, 0.55, 0.12, 0.08, 0.20, 0.05],
    [0.62, 1.0, 0.47, 0.15, 0.11, 0.09, 0.14],
    [0.55, 0.47, 1.0, 0.30, 0.26, 0.18, 0.07],
    [0.12, 0.15, 0.30, 1.0, 0.71, 0.44, 0.10],
    [0.08, 0.11, 0.26, 0.71, 1.0, 0.52, 0.13],
    [0.20, 0.09, 0.18, 0.44, 0.52, 1.0, 0.16],
    [0.05, 0.14, 0.07, 0.10, 0.13, 0.16, 1.0],
])

def text_silhouettes(labels):
    keep = [i for i in range(len(labels)) if list(labels).count(labels[i]) > 1]
    sub = S[np.ix_(keep, keep)]
    lab = np.array([labels[i] for i in keep])
    ssk = silhouette_samples(1 - sub, lab, metric="precomputed")
    out = []
    for p, i in enumerate(keep):
        own = [q for q in range(len(keep)) if lab[q] == lab[p] and q != p]
        a = sub[p, own].mean()
        b = max(sub[p, [q for q in range(len(keep)) if lab[q] == c]].mean()
                for c in set(lab) if c != lab[p])
        out.append((i + 1, ssk[p] * (1 - min(a, b)) / max(a, b)))
    return out

for labels in ([1, 1, 1, 2, 2, 2, 3], [1, 1, 2, 2, 2, 1, 3]):
    print(labels)
    for item, s in text_silhouettes(labels):
        print("  {%d, %.10f}," % (item, s))
D = squareform(1 - S, checks=False)
Z = linkage(D, "average")
print("cophenetic %.10f" % cophenet(Z, D)[0])
