# Readings of the item-statistics Stata files by pandas (run once, pasted into
# ItemStatisticsTest.cpp): python3 item_files_read.py <folder the test left>
import sys

import pandas as pd

folder = sys.argv[1]
for name in ("m8.dta", "m13.dta", "m14.dta", "codes.dta"):
    with pd.io.stata.StataReader(f"{folder}/{name}") as r:
        frame = r.read(convert_categoricals=(name == "codes.dta"))
        print(name, r.format_version if hasattr(r, "format_version") else "")
        print("  labels:", r.variable_labels())
        print("  value labels:", r.value_labels())
    print(frame.to_string())
