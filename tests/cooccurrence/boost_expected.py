#!/usr/bin/python3
"""Pull counts and positions of MapsTest.BoostPullsScatteredClusters: a plain loop
of the boost rule (passes of at most five pulls; k-th member at sums / (c + k);
2D: factor 2.6 on distances, 3D: factor 1.4 on square roots of distances)."""
import math


def boost(points, cluster, dims):
    p = [list(x) for x in points]
    n = len(p)
    factor = 1.4 if dims == 3 else 2.6

    def dist(i, j):
        d = math.sqrt(sum((p[i][k] - p[j][k]) ** 2 for k in range(dims)))
        return math.sqrt(d) if dims == 3 else d

    pairs = [(i, j) for i in range(n) for j in range(n) if i != j and cluster[i] == cluster[j]]
    pulls, passes = 0, []
    for _ in range(5):
        ds = [dist(i, j) for i, j in pairs]
        mean, worst = sum(ds) / len(ds), max(range(len(ds)), key=lambda k: (ds[k], -k))
        if not max(ds) > factor * mean:
            break
        c, level = cluster[pairs[worst][0]], 1
        while c:
            members = [i for i in range(n) if cluster[i] == c]
            sums = [sum(p[i][k] for i in members) for k in range(dims)]
            for rank, i in enumerate(members):
                p[i] = [s / (len(members) + rank) for s in sums]
            pulls += 1
            if level > 4:
                break
            threshold, c = factor * mean, 0
            for i, j in pairs:
                if dist(i, j) > threshold:
                    threshold, c = dist(i, j), cluster[i]
            level += 1
        passes.append((p[0][0], p[1][0]))
    return pulls, passes


square = [(10, 10), (10.1, 10), (10, 10.1), (10.1, 10.1)]
print(boost([(0, 0), (4, 0)] + square, [1, 1, 2, 2, 2, 2], 2))
print(boost([(0, 0, 0), (4, 0, 0)] + [s + (10,) for s in square], [1, 1, 2, 2, 2, 2], 3))
