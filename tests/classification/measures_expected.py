#!/usr/bin/python3
"""Expected measures of ClassificationTest.cpp (scikit-learn 1.2 from Debian).

Twelve tested cases with fixed predictions; case 6 got no prediction (counted wrong,
left out of the matrix). Class 4 is never predicted, so it has no precision but still
counts among the K' = 4 classes that divide the sums. Run: /usr/bin/python3 measures_expected.py
"""
import numpy as np
from sklearn.metrics import confusion_matrix, precision_recall_fscore_support

actual = [1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 4, 4]
predicted = [1, 2, 1, 2, 2, None, 3, 1, 3, 3, 1, 2]
labels = [1, 2, 3, 4]
keep = [i for i, p in enumerate(predicted) if p is not None]
a = [actual[i] for i in keep]
p = [predicted[i] for i in keep]
cm = confusion_matrix(a, p, labels=labels)  # rows actual, columns predicted
print("confusion (actual rows, predicted columns):")
print(cm)
# zero_division=0 gives 0 for the never-predicted class; the Part leaves it undefined.
sk_prec, rec, _, _ = precision_recall_fscore_support(a, p, labels=labels, zero_division=0)
predicted_total = cm.sum(axis=0)
actual_total = cm.sum(axis=1)
prec = [cm[k, k] / predicted_total[k] if predicted_total[k] else None for k in range(4)]
rec_check = [cm[k, k] / actual_total[k] if actual_total[k] else None for k in range(4)]
assert all(abs(x - y) < 1e-12 for x, y in zip(rec_check, rec))
assert all(x is None or abs(x - y) < 1e-12 for x, y in zip(prec, sk_prec))
K = len(labels)
avg_p = sum(x for x in prec if x is not None) / K
avg_r = sum(x for x in rec_check if x is not None) / K
f1 = 2 * avg_p * avg_r / (avg_p + avg_r)
correct = sum(1 for x, y in zip(actual, predicted) if x == y)
ordinal = sum(abs(x - y) if y is not None else 1 for x, y in zip(actual, predicted) if x != y)
print("precision", prec)
print("recall", rec_check)
print("avg precision %.12g avg recall %.12g F1 %.12g" % (avg_p, avg_r, f1))
print("accuracy %.12g ordinal accuracy %.12g" % (correct / 12, correct / (ordinal / (K - 1) + correct)))
