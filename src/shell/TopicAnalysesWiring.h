#pragma once

namespace vx {

// The topic window's crosstab, co-occurrence, Tableau and Power BI, and map commands:
// each runs on the topics as the categories of a temporary analysis.
void WireTopicAnalyses();

}  // namespace vx
