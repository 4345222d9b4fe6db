# Expected loadings of NmfTest.cpp: scikit-learn's multiplicative-update NMF from
# a fixed start, rows of H scaled to a largest value of 1.
# Run: /usr/bin/python3 tests/twcommon/nmf_expected.py  (python3-sklearn 1.2.1)
import numpy as np
from sklearn.decomposition import NMF

X = np.array([
    [1.0, 0.8, 0.7, 0.1, 0.0, 0.2, 0.1, 0.0],
    [0.8, 1.0, 0.6, 0.0, 0.1, 0.1, 0.0, 0.2],
    [0.7, 0.6, 1.0, 0.2, 0.0, 0.0, 0.1, 0.1],
    [0.1, 0.0, 0.2, 1.0, 0.9, 0.5, 0.0, 0.1],
    [0.0, 0.1, 0.0, 0.9, 1.0, 0.6, 0.2, 0.0],
    [0.2, 0.1, 0.0, 0.5, 0.6, 1.0, 0.3, 0.2],
    [0.1, 0.0, 0.1, 0.0, 0.2, 0.3, 1.0, 0.7],
    [0.0, 0.2, 0.1, 0.1, 0.0, 0.2, 0.7, 1.0],
])
k = 3
W0 = np.array([[0.5 + 0.1 * ((i * 3 + t * 7) % 5) for t in range(k)] for i in range(8)])
H0 = np.array([[0.4 + 0.1 * ((t * 5 + j * 3) % 7) for j in range(8)] for t in range(k)])
model = NMF(n_components=k, init='custom', solver='mu', max_iter=2000, tol=0)
model.fit_transform(X, W=W0.copy(), H=H0.copy())
H = model.components_
H = H / H.max(axis=1, keepdims=True)
for row in H:
    print('{' + ', '.join('%.10f' % v for v in row) + '},')
