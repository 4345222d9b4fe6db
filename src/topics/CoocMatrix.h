#pragma once
// A square single-precision matrix between n items, clustered by average
// linkage: the merges, their levels and a leaf order in which every cluster
// formed is one contiguous block. The topic enrichment orders its topics by it.
#include <cstdint>
#include <vector>

namespace vx {

using CMatrix = std::vector<std::vector<float>>;

struct ClusterType {
  // Merges[0][s], Merges[1][s]: the items (1-based) standing for the two clusters
  // joined at step s; a cluster stands under its smallest item number.
  std::vector<std::int32_t> Merges[2];
  std::vector<float> Levels;
  std::vector<std::int32_t> Order;  // items (1-based) in leaf order
};

class TCoocMatrix {
 public:
  explicit TCoocMatrix(int n = 0);

  int Count = 0;
  bool IsSimilarity = true;
  CMatrix Data;
  ClusterType Clusters;

  void Cluster(bool isSimilarity);
  void Agglomerate();
  void LeafOrder();
};

}  // namespace vx
