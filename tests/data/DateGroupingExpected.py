#!/usr/bin/env python3
# Expected week starts, ISO weeks and day numbers of DateGroupingTest's week table:
# python3 tests/data/DateGroupingExpected.py
import datetime as d

for s in ["2020-05-17", "2021-01-03", "2019-12-31", "2024-02-29"]:
    x = d.date.fromisoformat(s)
    monday = x - d.timedelta(days=x.weekday())
    print(s, monday.isoformat(), x.isocalendar()[1], (x - d.date(1899, 12, 30)).days)
print("day 44000 is", (d.date(1899, 12, 30) + d.timedelta(days=44000)).isoformat())
