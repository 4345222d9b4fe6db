#pragma once
// Network files for social-network programs: the pair grid of the statistics page as
// UCINET DL, Pajek, NetDraw VNA or NTF, and the network of the last computation
// (CROSSDAT.1 and CROSSDAT.2, filtered by a minimum edge value) as GEXF 1.3 or VNA.
// Every number is written with a point, whatever the locale.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "cooccurrence/CrossArray.h"

namespace vx {

enum class NetworkFileFormat { Dl = 0, Net = 1, Vna = 2, Ntf = 3 };

// The save dialog's filter; its entry (1..4) chooses the format.
QString NetworkFileFilter();
QString NetworkFileExtension(NetworkFileFormat format);
// The name with its extension replaced.
QString WithExtension(const QString& fileName, const QString& extension);

// The grid shown: n labels, the value of pair (i, j) (1-based, i < j) and its decimals.
// `pairs` false writes the header lines only (another sheet is shown).
struct NetworkGrid {
  QStringList labels;
  std::function<double(int i, int j)> value;
  int decimals = 0;
  bool pairs = true;
};
// UTF-8 with byte-order mark, CR LF. `title` is the NTF title (project name).
QByteArray NetworkFileText(NetworkFileFormat format, const NetworkGrid& grid, const QString& title);
// Raises std::runtime_error when the file cannot be written.
void WriteNetworkFile(const QString& fileName, NetworkFileFormat format, const NetworkGrid& grid,
                      const QString& title);

// The network dialog's state over the pair table of the last computation.
struct NetworkData {
  QStringList NetworkItems;
  std::vector<int> edgeCounts;  // per item, above the minimum
  TCrossArray pairs;
  int n = 0;
  double EdgeLow = -1, EdgeHigh = -1, EdgeStep = 0, EdgeMinimum = 0;
  int EdgeDecimals = 0;
  double PairCount = 0;
  int IsolatedCount = 0;
  int edges = 0;

  // CROSSDAT.1 and CROSSDAT.2 of the folder; raises WorkFileError.
  void Load(const QString& folder);
  // The range, decimals and step from the pairs.
  void ComputeRange();
  // The minimum slider (0..500).
  void SetPosition(int position);
  QString MinimumText() const;  // "Minimum value: ..."
  QString EdgeText() const;     // "e edges (p%)  -  k isolated nodes"
  bool CanRun() const { return IsolatedCount < n; }
  double value(int i, int j) const { return pairs[PairIndex(i, j, n)].Value; }
  int count(int i, int j) const { return pairs[PairIndex(i, j, n)].Count; }
};

// Rounding to `decimals` places (tens with -1), halves to even.
double RoundTo(double value, int decimals);

struct ItemAttributes {
  double frequency = 0, cases = 0, tfidf = 0;
};
struct CaseVariable {
  QString name;
  QString gexfType;  // "string", "integer", "float", "boolean", "date", "datetime"
};
struct NetworkWriteInput {
  bool caseMode = false;
  bool frequency = true, similarity = false;
  QStringList removed;                      // labels left out
  QHash<QString, ItemAttributes> itemInfo;  // keyword mode, found by label
  std::vector<int> itemCluster;             // cluster of item s at [s - 1]
  std::function<QColor(int cluster)> clusterColor;
  std::vector<CaseVariable> variables;  // case mode
  // The values of the chosen variables for a case label (empty when it has no number).
  std::function<QStringList(const QString& label)> caseValues;
};
// Items whose cluster no other item shares.
QStringList SingleClusterItems(const QStringList& items, const std::vector<int>& itemCluster);

// GEXF 1.3 (UTF-8 with mark). Node ids are the CROSSDAT.1 positions. Raises
// std::runtime_error when the file cannot be written.
void WriteGexf(const NetworkData& data, const NetworkWriteInput& in, const QString& fileName);
// VNA in UTF-8.
void WriteVna(const NetworkData& data, const NetworkWriteInput& in, const QString& fileName);

// GEXF attribute type of a project variable: every type is declared (wide strings and
// unknown kinds as "string"); integers with value labels are strings.
QString GexfTypeOfField(int fieldType, bool hasValueLabels);
// The project variables offered as attributes (no memo, blob, picture or "R3C_N0").
QStringList NetworkAttributeVariables();
std::vector<CaseVariable> NetworkCaseVariables(const QStringList& names);
// Values of the variables for a case label ending in "#" and the case number; dates as
// yyyy-mm-dd, floats with 4 decimals trimmed, integers through their value labels.
QStringList NetworkCaseValues(const std::vector<CaseVariable>& variables, const QString& label);

// The settings of the network dialog (project options, section NETWORK).
struct NetworkSettings {
  bool removeIsolated = true;
  bool visibleOnly = false;
  int weight = 1;  // 1 frequency, 2 similarity, 3 both
  QString variables;
  int position = 0;
  void read();
  void write() const;
};

}  // namespace vx
