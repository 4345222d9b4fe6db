#!/usr/bin/python3
"""Expected numbers of CorrespondenceTest.cpp, from a plain numpy SVD of the
standardised residuals. It mirrors, in R:
    FactoMineR::CA(tab, ncp = 3, graph = FALSE)$eig   (eigenvalues, %, cumulative %)
    ca::ca(tab)$rowcoord, $colcoord                    (standard coordinates)
Rows of tab are the engine's variables, columns its cases. Each axis is turned so
that the largest case coordinate is not smaller than minus the smallest. Run with
Debian's python3 (python3-numpy) and paste the output into the test."""
import numpy as np

T1 = np.array([
    [12, 3, 0, 7, 5, 1],
    [4, 9, 2, 1, 6, 3],
    [0, 2, 11, 4, 1, 8],
    [6, 1, 3, 10, 2, 2],
    [2, 7, 5, 2, 9, 0]], dtype=float)
T2 = np.array([[10, 2], [3, 8]], dtype=float)
T3 = np.array([[1, 2, 3, 4], [2, 4, 6, 8], [3, 6, 9, 12]], dtype=float)
T4 = np.array([[5, 1, 0, 2, 3, 1], [1, 4, 2, 0, 1, 3], [0, 2, 6, 3, 1, 1]], dtype=float)


def ca(tab):
    P = tab / tab.sum()
    r = P.sum(axis=1)
    c = P.sum(axis=0)
    S = (P - np.outer(r, c)) / np.sqrt(np.outer(r, c))
    U, s, Vt = np.linalg.svd(S, full_matrices=False)
    keep = s ** 2 > 1e-15
    s = s[keep]
    row_std = U[:, keep] / np.sqrt(r)[:, None]
    col_std = Vt.T[:, keep] / np.sqrt(c)[:, None]
    for a in range(len(s)):
        if -col_std[:, a].min() > col_std[:, a].max():
            col_std[:, a] *= -1
            row_std[:, a] *= -1
    lam = s ** 2
    inertia = (S ** 2).sum()
    return lam, 100 * lam / inertia, 100 * np.cumsum(lam) / inertia, row_std, col_std


def fmt(v):
    return ", ".join("%.10f" % x for x in np.ravel(v))


for name, tab in (("T1", T1), ("T2", T2), ("T3", T3), ("T4", T4)):
    lam, pct, cum, rs, cs = ca(tab)
    print("%s axes %d" % (name, len(lam)))
    print("  eig  {%s}" % fmt(lam[:3]))
    print("  pct  {%s}" % fmt(pct[:3]))
    print("  cum  {%s}" % fmt(cum[:3]))

# Scores of T1 on two axes for every scaling: case factor and variable factor of
# the standard coordinates (cases from colcoord, variables from rowcoord).
lam, pct, cum, rs, cs = ca(T1)
lam, rs, cs = lam[:2], rs[:, :2], cs[:, :2]
sig = np.sqrt(lam)
hill = 1 / np.sqrt(1 - lam)
scalings = [
    ("SByCase", sig, np.ones(2)),            # cases principal, variables standard
    ("SByVariable", np.ones(2), sig),        # cases standard, variables principal
    ("SSymmetrical", sig, sig),              # both principal
    ("SByCaseHill", sig * hill, hill),
    ("SByVariableHill", hill, sig * hill),
    ("SSymmetricalHill", sig * hill, sig * hill)]
for name, cf, vf in scalings:
    print(name)
    print("  cases {%s}" % fmt(cs * cf))
    print("  vars  {%s}" % fmt(rs * vf))

# The window's table is T1 (groups x keywords); its statistics page shows three
# axes scaled by variable: groups in principal, keywords in standard coordinates.
lam, pct, cum, rs, cs = ca(T1)
sig = np.sqrt(lam[:3])
print("window groups")
for row in rs[:, :3] * sig:
    print("  " + "".join(" %7.3f" % v for v in row))
print("window keywords")
for row in cs[:, :3]:
    print("  " + "".join(" %7.3f" % v for v in row))

# The whole statistics text of the window on T1 (groups g1..g5, keywords k1..k6).
header = "   Eigenvalues     Percentages    Cumul. Percent"
lines = ["", "EIGENVALUES", "", header,
         "   -----------     -----------    -------------- "]  # by hand
for a in range(3):
    lines.append("%12.3f %15.3f %16.3f" % (lam[a], pct[a], cum[a]))
axes = "                  Item.                Axis 1  Axis 2  Axis 3"
dashes = "   ----------------------------------  ------  ------  ------"
lines += ["", "VARIABLES COORDINATES", "", axes, dashes]
for i, row in enumerate(rs[:, :3] * sig):
    lines.append(("   g%d" % (i + 1)).ljust(34) + "".join(" %7.3f" % v for v in row))
lines += ["", "WORDS/CATEGORIES COORDINATES", "", axes, dashes]
for j, row in enumerate(cs[:, :3]):
    lines.append(("   k%d" % (j + 1)).ljust(34) + "".join(" %7.3f" % v for v in row))
print("window memo")
for line in lines:
    print('    "%s",' % line)

# The table too large for the dense decomposition (420 x 1100, the engine's dense
# limit plus 20 rows): its first three eigenvalues.
n, cols = 420, 1100
i, j = np.meshgrid(np.arange(n), np.arange(cols), indexing="ij")
large = 1.0 + (i * 13 + j * 7 + (i ^ j)) % 9
print("large eig {%s}" % ", ".join("%.17g" % x for x in ca(large)[0][:3]))
