/*
 * Turns a table of item pairs into network files for other tools: one function writes edge lists
 * in four text formats from a value callback, and the GEXF and VNA writers read NetworkData
 * directly. NetworkData::Load reads the pair table, ComputeRange splits the value range into 500
 * steps, and SetPosition turns a slider position into the threshold EdgeMinimum, counting edges
 * and isolated nodes. Both writers use that threshold to pick ties and leave out items in the
 * sorted removed list. Node attributes come from itemInfo, or in case mode from data-module
 * records found through the number after '#' in the label. Every writer starts its text with the
 * same leading bytes and writes through QSaveFile, throwing std::runtime_error on failure, while
 * the dialog's choices live in the project's NETWORK section.
 */
#include "cooccurrence/NetworkExport.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <stdexcept>

#include "cooccurrence/WorkFiles.h"
#include "data/DataModule.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Settings.h"

namespace vx {

namespace {

// Prefix that every exported file carries ahead of its UTF-8 text, in NetworkFileText, WriteGexf
// and WriteVna alike.
const QByteArray kBom("\xEF\xBB\xBF");

// Fixed notation with a point, trailing zeros (and a bare point) trimmed.
QString trimmedFixed(double v, int decimals) {
  // Example: 2.5 at 5 decimals prints 2.50000 and comes back as 2.5, and 3.0 becomes 3. Trimming
  // only runs when a point is present, so an integer such as 100 keeps its zeros.
  QString s = QString::number(v, 'f', decimals);
  if (s.contains(u'.')) {
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
  }
  // A small negative such as -0.001 at 2 decimals prints -0.00, trims to -0 and is shown as 0.
  if (s == QLatin1String("-0")) s = QStringLiteral("0");
  return s;
}

// A label inside double quotes; a quote in it is doubled (Pajek: backslash) so the
// field cannot end early.
QString quoted(const QString& label, bool backslash = false) {
  QString s = label;
  // Example: a"b becomes "a""b", or "a\"b" for Pajek.
  s.replace(u'"', backslash ? QStringLiteral("\\\"") : QStringLiteral("\"\""));
  return u'"' + s + u'"';
}

void networkExportWriteAll(const QString& fileName, const QByteArray& bytes) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed open,
  // a short write or a failed commit leaves any earlier file untouched and throws.
  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(("Unable to write to " + fileName).toStdString());
}

bool keptItem(const QStringList& removed, const QString& label) {
  // removed must be sorted for the binary search; an empty list keeps every item.
  return removed.isEmpty() || !std::binary_search(removed.begin(), removed.end(), label);
}

}  // namespace

QString NetworkFileFilter() {
  // Descriptions and patterns alternate, separated by bars, one pair per format.
  return QStringLiteral(
      "UCINET file (*.dl)|*.dl|Pajek Network (.net)|*.net|NetDraw (.vna)|*.vna|NTF (.ntf)|*.ntf");
}

QString NetworkFileExtension(NetworkFileFormat f) {
  switch (f) {
    case NetworkFileFormat::Dl:
      return QStringLiteral(".dl");
    case NetworkFileFormat::Net:
      return QStringLiteral(".net");
    case NetworkFileFormat::Vna:
      return QStringLiteral(".vna");
    case NetworkFileFormat::Ntf:
      return QStringLiteral(".ntf");
  }
  // Reached only for a value outside the enumeration; the result is then empty.
  return {};
}

QString WithExtension(const QString& fileName, const QString& extension) {
  // Only the text after the last point of the file-name part counts: report.txt and report both
  // give report.dl, and archive.tar.gz gives archive.tar.dl.
  const QFileInfo info(fileName);
  const QString base = info.suffix().isEmpty()
                           ? fileName
                           : fileName.left(fileName.size() - info.suffix().size() - 1);
  return base + extension;
}

QByteArray NetworkFileText(NetworkFileFormat format, const NetworkGrid& grid,
                           const QString& title) {
  // Items are numbered 1..n in label order, and the DL, Pajek and NTF formats refer to them by
  // these numbers, while VNA uses labels.
  const int n = int(grid.labels.size());
  QStringList lines;
  // Visits the upper triangle only (i < j), so each undirected pair is written once; without the
  // pairs flag or the value callback the file holds headers and labels only.
  auto eachPair = [&](const std::function<void(int, int, const QString&)>& line) {
    if (!grid.pairs || !grid.value) return;
    for (int i = 1; i < n; ++i)
      for (int j = i + 1; j <= n; ++j) {
        const double v = grid.value(i, j);
        if (!(v > 0)) continue;  // zero and negative cells are no ties
        // Weights use grid.decimals fixed digits with trailing zeros kept, unlike trimmedFixed.
        line(i, j, QString::number(v, 'f', grid.decimals));
      }
  };
  switch (format) {
    case NetworkFileFormat::Dl: {
      // The edgelist1 data lines read "i j value" with 1-based numbers, after a quoted,
      // comma-separated label list.
      lines << QStringLiteral("dl n = %1 format = edgelist1").arg(n) << QStringLiteral("labels:");
      QStringList labels;
      for (const QString& l : grid.labels) labels << quoted(l);
      lines << labels.join(QStringLiteral(", ")) << QStringLiteral("data:");
      eachPair([&](int i, int j, const QString& v) {
        lines << QStringLiteral("%1 %2 %3").arg(i).arg(j).arg(v);
      });
      break;
    }
    case NetworkFileFormat::Net: {
      lines << QStringLiteral("*Vertices %1").arg(n);
      for (int i = 1; i <= n; ++i)
        lines << QStringLiteral(" %1 %2").arg(i).arg(quoted(grid.labels[i - 1], true));
      // Undirected ties.
      lines << QStringLiteral("*Edges");
      eachPair([&](int i, int j, const QString& v) {
        lines << QStringLiteral(" %1  %2 %3").arg(i).arg(j).arg(v);
      });
      break;
    }
    case NetworkFileFormat::Vna:
      lines << QStringLiteral("*tie data");
      eachPair([&](int i, int j, const QString& v) {
        // VNA tie lines name both ends by quoted label instead of by number.
        lines << quoted(grid.labels[i - 1]) + u' ' + quoted(grid.labels[j - 1]) + u' ' + v;
      });
      break;
    case NetworkFileFormat::Ntf: {
      QStringList labels;
      // Commas become spaces because NODELIST is comma-separated; the loop variable is a copy, so
      // grid.labels is not changed. The title is written as given.
      for (QString l : grid.labels) labels << l.replace(u',', u' ');
      lines << QStringLiteral("NTF=2.4") << QStringLiteral("TITLE=") + title
            << QStringLiteral("N=%1").arg(n) << QStringLiteral("NODELIST=") + labels.join(u',')
            << QString() << QStringLiteral("ADJ#=1") << QStringLiteral("ADJNAME=Coding")
            << QString() << QStringLiteral("TYPE=WLIST") << QStringLiteral("DIRECTION=NO")
            << QStringLiteral("WEIGHT=YES") << QString() << QStringLiteral("DATA");
      eachPair([&](int i, int j, const QString& v) {
        lines << QStringLiteral("%1,%2,%3").arg(i).arg(j).arg(v);
      });
      lines << QString() << QStringLiteral("/DATA");
      break;
    }
  }
  // Every line ends in CRLF, the last one included.
  QByteArray out = kBom;
  for (const QString& l : lines) out += l.toUtf8() + "\r\n";
  return out;
}

void WriteNetworkFile(const QString& fileName, NetworkFileFormat format, const NetworkGrid& grid,
                      const QString& title) {
  networkExportWriteAll(fileName, NetworkFileText(format, grid, title));
}

// ---- Network dialog data
// ----------------------------------------------------------------------------

double RoundTo(double value, int decimals) {
  // A negative count of decimals rounds to tens, hundreds and so on: RoundTo(1234.5, -1) takes
  // 123.45 to 123 and divides by 0.1, giving 1230. std::nearbyint follows the current rounding
  // mode, by default to nearest with ties to even.
  const double scale = std::pow(10.0, decimals);
  return std::nearbyint(value * scale) / scale;
}

void NetworkData::Load(const QString& folder) {
  // Replaces the items and the pair table, resets edgeCounts to n zeros and recomputes the range,
  // so SetPosition can follow straight after.
  PairTableFiles files = ReadPairTableFiles(folder);
  NetworkItems = files.names;
  pairs = std::move(files.table);
  n = files.n;
  edgeCounts.assign(std::size_t(n), 0);
  ComputeRange();
}

void NetworkData::ComputeRange() {
  // -1 marks that no positive value has been seen yet. With no positive cell at all, the range
  // stays -1..-1, r is 0 and EdgeDecimals becomes 5.
  EdgeLow = EdgeHigh = -1;
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const double v = value(i, j);
      if (!(v > 0)) continue;
      if (EdgeLow < 0) {
        EdgeLow = EdgeHigh = v;
      } else {
        EdgeLow = std::min(EdgeLow, v);
        EdgeHigh = std::max(EdgeHigh, v);
      }
    }
  const double r = (EdgeHigh - EdgeLow) / 1000.0;
  // Decimals grow as the range shrinks, judged on a thousandth of it. Example: values 2 to 1502
  // give r = 1.5 and so 1 decimal; low and high are then rounded to 0 decimals (2 and 1502), and
  // the step to RoundTo(3, 0) = 3.
  EdgeDecimals = r > 10 ? 0 : r > 1 ? 1 : r > 0.1 ? 2 : r > 0.01 ? 3 : r > 0.001 ? 4 : 5;
  EdgeLow = RoundTo(EdgeLow, EdgeDecimals - 1);
  EdgeHigh = RoundTo(EdgeHigh, EdgeDecimals - 1);
  // The step divides the range into 500 slider positions, the same upper bound that
  // NetworkSettings::read clamps position to.
  EdgeStep = RoundTo((EdgeHigh - EdgeLow) / 500.0, EdgeDecimals - 1);
  // Number of unordered pairs n(n-1)/2, e.g. 45 for 10 items.
  PairCount = std::nearbyint((double(n) * n - n) / 2.0);
}

void NetworkData::SetPosition(int position) {
  // With the range above, position 100 gives 100 * 3 + 2 = 302. The test below is strict, so a tie
  // equal to the minimum is left out; WriteGexf and WriteVna likewise keep only pairs above
  // EdgeMinimum.
  EdgeMinimum = position * EdgeStep + EdgeLow;
  edgeCounts.assign(std::size_t(n), 0);
  edges = 0;
  // Each tie counts once in edges and once at each end in edgeCounts; an item left with a count of
  // 0 is isolated.
  for (int i = 1; i <= n; ++i)
    for (int j = i + 1; j <= n; ++j)
      if (value(i, j) > EdgeMinimum) {
        ++edgeCounts[std::size_t(i - 1)];
        ++edgeCounts[std::size_t(j - 1)];
        ++edges;
      }
  IsolatedCount = int(std::count(edgeCounts.begin(), edgeCounts.end(), 0));
}

QString NetworkData::MinimumText() const {
  // Prints at the decimals ComputeRange chose, so the threshold shows at the precision of the
  // range.
  return QStringLiteral("Minimum value: ") + QString::number(EdgeMinimum, 'f', EdgeDecimals);
}

QString NetworkData::EdgeText() const {
  // Shows the edges as a share of all PairCount pairs with two decimals, or 0 when there are no
  // pairs; the isolated note is appended only when some exist.
  QString t = QStringLiteral("%1 edges (%2%)")
                  .arg(edges)
                  .arg(QString::number(PairCount > 0 ? edges / PairCount * 100 : 0, 'f', 2));
  if (IsolatedCount > 0) t += QStringLiteral("  -  %1 isolated nodes").arg(IsolatedCount);
  return t;
}

QStringList SingleClusterItems(const QStringList& items, const std::vector<int>& itemCluster) {
  // First counts the members of each cluster number, then keeps the items whose cluster has
  // exactly one, so clusters 1,2,1 return only the second item. Positions past the shorter of the
  // two lists are ignored, and the result is sorted.
  std::map<int, int> members;
  for (int c : itemCluster) ++members[c];
  QStringList out;
  for (int s = 0; s < items.size() && s < int(itemCluster.size()); ++s)
    if (members[itemCluster[std::size_t(s)]] == 1) out << items[s];
  std::sort(out.begin(), out.end());
  return out;
}

// ---- GEXF
// ------------------------------------------------------------------------------------------

namespace {

struct ByteWriter : pugi::xml_writer {
  // Must point at the target buffer before the writer is passed to save; each call appends the
  // bytes pugixml produces.
  QByteArray* out;
  void write(const void* data, size_t size) override {
    out->append(static_cast<const char*>(data), qsizetype(size));
  }
};

QColor colourOf(const NetworkWriteInput& in, int s) {
  // Items past the end of itemCluster fall into cluster 0; without a clusterColor callback every
  // node is gray.
  const int cluster = s - 1 < int(in.itemCluster.size()) ? in.itemCluster[std::size_t(s - 1)] : 0;
  return in.clusterColor ? in.clusterColor(cluster) : QColor(Qt::gray);
}

int networkExportClusterOf(const NetworkWriteInput& in, int s) {
  return s - 1 < int(in.itemCluster.size()) ? in.itemCluster[std::size_t(s - 1)] : 0;
}

double largestCases(const NetworkData& data, const NetworkWriteInput& in) {
  double maxCases = 0;
  // Largest case count over all items, removed ones included, starting from 0; node sizes are
  // scaled against its square root.
  for (const QString& label : data.NetworkItems)
    maxCases = std::max(maxCases, in.itemInfo.value(label.trimmed()).cases);
  return maxCases;
}

}  // namespace

void WriteGexf(const NetworkData& data, const NetworkWriteInput& in, const QString& fileName) {
  pugi::xml_document doc;
  // The document is first built without edges: an XML comment stands where they go, and the edges
  // are streamed into that spot when the file is written.
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  auto gexf = doc.append_child("gexf");
  gexf.append_attribute("xmlns") = "http://gexf.net/1.3";
  gexf.append_attribute("xmlns:viz") = "http://gexf.net/1.3/viz";
  gexf.append_attribute("version") = "1.3";
  auto graph = gexf.append_child("graph");
  graph.append_attribute("mode") = "static";
  graph.append_attribute("defaultedgetype") = "undirected";
  auto attributes = graph.append_child("attributes");
  attributes.append_attribute("class") = "node";
  auto declare = [&](int id, const QString& title, const char* type) {
    auto a = attributes.append_child("attribute");
    a.append_attribute("id") = id;
    a.append_attribute("title") = title.toUtf8().constData();
    a.append_attribute("type") = type;
  };
  // Outside case mode, four fixed attributes with ids 0 to 3 are declared. In case mode there is
  // one per variable, with its index as id and string as type when no GEXF type is set.
  if (!in.caseMode) {
    declare(0, QStringLiteral("frequency"), "float");
    declare(1, QStringLiteral("nb cases"), "integer");
    declare(2, QStringLiteral("tf.idf"), "float");
    declare(3, QStringLiteral("cluster"), "integer");
  } else {
    for (std::size_t k = 0; k < in.variables.size(); ++k)
      declare(int(k), in.variables[k].name,
              in.variables[k].gexfType.isEmpty() ? "string"
                                                 : in.variables[k].gexfType.toUtf8().constData());
  }
  auto nodes = graph.append_child("nodes");
  const double r = std::sqrt(largestCases(data, in));
  // Node ids are positions in the full item list, so they stay the same when items are removed and
  // match the source and target numbers of the edges.
  for (int s = 1; s <= data.n; ++s) {
    const QString label = data.NetworkItems[s - 1];
    if (!keptItem(in.removed, label)) continue;
    auto node = nodes.append_child("node");
    node.append_attribute("id") = s;
    node.append_attribute("label") = label.trimmed().toUtf8().constData();
    const ItemAttributes info = in.itemInfo.value(label.trimmed());
    if (!in.caseMode) {
      auto values = node.append_child("attvalues");
      auto att = [&](const char* id, const QString& v) {
        auto a = values.append_child("attvalue");
        a.append_attribute("for") = id;
        a.append_attribute("value") = v.toUtf8().constData();
      };
      att("0", trimmedFixed(info.frequency, 5));
      att("1", QString::number(qint64(std::nearbyint(info.cases))));
      att("2", trimmedFixed(info.tfidf, 5));
      att("3", QString::number(networkExportClusterOf(in, s)));
    } else if (!in.variables.empty() && in.caseValues) {
      const QStringList v = in.caseValues(label);
      if (!v.isEmpty()) {
        auto values = node.append_child("attvalues");
        for (int k = 0; k < v.size() && k < int(in.variables.size()); ++k) {
          auto a = values.append_child("attvalue");
          a.append_attribute("for") = k;
          a.append_attribute("value") = v[k].toUtf8().constData();
        }
      }
    }
    const QColor c = colourOf(in, s);
    auto color = node.append_child("viz:color");
    color.append_attribute("r") = c.red();
    color.append_attribute("g") = c.green();
    color.append_attribute("b") = c.blue();
    color.append_attribute("a") = "0.3";
    if (!in.caseMode) {
      // Size runs from 1 to 3 with the square root of the case count: 25 cases against a largest
      // 100 give 5 / 10 * 2 + 1 = 2. Case mode writes no size.
      const double size = r > 0 ? std::sqrt(info.cases) / r * 2 + 1 : 1;
      node.append_child("viz:size").append_attribute("value") =
          trimmedFixed(size, 2).toUtf8().constData();
    }
  }
  auto edges = graph.append_child("edges");
  edges.append_child(pugi::node_comment).set_value("EDGES");

  QByteArray head;
  ByteWriter writer;
  writer.out = &head;
  // Saving the edge-less tree yields everything around the EDGES comment. lineStart and lineEnd
  // bracket the comment's line so it can be replaced, and the whitespace before the comment
  // becomes the indent of each edge line.
  doc.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
  const qsizetype mark = head.indexOf("<!--EDGES-->");
  if (mark < 0) throw std::runtime_error("GEXF");
  qsizetype lineStart = head.lastIndexOf('\n', mark) + 1;
  const qsizetype lineEnd = head.indexOf('\n', mark) + 1;
  const QByteArray indent = head.mid(lineStart, mark - lineStart);

  QSaveFile f(fileName);
  if (!f.open(QIODevice::WriteOnly))
    throw std::runtime_error(("Unable to write to " + fileName).toStdString());
  f.write(kBom);
  f.write(head.left(lineStart));
  // Edges are streamed one element at a time: a large network never sits in memory.
  std::vector<char> kept(std::size_t(data.n) + 1, 0);
  for (int s = 1; s <= data.n; ++s)
    kept[std::size_t(s)] = keptItem(in.removed, data.NetworkItems[s - 1]);
  pugi::xml_document scratch;
  QByteArray chunk;
  ByteWriter edgeWriter;
  edgeWriter.out = &chunk;
  auto edge = [&](int i, int j, const char* kind, const QByteArray& weight) {
    // Each edge is serialised alone from a scratch document, raw and without a declaration, then
    // indented and ended with a newline to fit the pretty-printed text around it.
    scratch.reset();
    auto e = scratch.append_child("edge");
    e.append_attribute("source") = i;
    e.append_attribute("target") = j;
    e.append_attribute("kind") = kind;
    e.append_attribute("weight") = weight.constData();
    chunk += indent;
    scratch.save(edgeWriter, "", pugi::format_raw | pugi::format_no_declaration,
                 pugi::encoding_utf8);
    chunk += '\n';
  };
  for (int i = 1; i <= data.n; ++i) {
    if (!kept[std::size_t(i)]) continue;
    for (int j = i + 1; j <= data.n; ++j) {
      if (!kept[std::size_t(j)]) continue;
      const TCrossArrayItem& p = data.pairs[PairIndex(i, j, data.n)];
      // Only kept pairs above the threshold are written. A pair can yield both a frequency edge
      // and a similarity edge, told apart by kind.
      if (!(p.Value > data.EdgeMinimum)) continue;
      const qint64 count = qint64(std::nearbyint(double(p.Count)));
      // Frequency edges need a rounded count above 0; similarity edges carry the value with up to
      // 3 decimals.
      if (in.frequency && count > 0) edge(i, j, "frequency", QByteArray::number(count));
      if (in.similarity) edge(i, j, "similarity", trimmedFixed(p.Value, 3).toUtf8());
    }
    // After each row, the buffer is flushed once it passes 1 MiB (1 << 20 bytes).
    if (chunk.size() > (1 << 20)) {
      f.write(chunk);
      chunk.clear();
    }
  }
  f.write(chunk);
  // The tail after the comment's line closes edges, graph and gexf; commit then replaces the
  // target.
  f.write(head.mid(lineEnd));
  if (!f.commit()) throw std::runtime_error(("Unable to write to " + fileName).toStdString());
}

void WriteVna(const NetworkData& data, const NetworkWriteInput& in, const QString& fileName) {
  QStringList lines;
  lines << QStringLiteral("*node data");
  const double r = std::sqrt(largestCases(data, in));
  auto kept = [&](int s) { return keptItem(in.removed, data.NetworkItems[s - 1]); };
  if (!in.caseMode) {
    lines << QStringLiteral("ID Frequency NbCases tf.idf cluster");
    for (int s = 1; s <= data.n; ++s) {
      if (!kept(s)) continue;
      const QString label = data.NetworkItems[s - 1];
      const ItemAttributes info = in.itemInfo.value(label.trimmed());
      // Frequency is written with up to 1 decimal and tf.idf with up to 2, fewer than the 5 used
      // in GEXF.
      lines << quoted(label) + u' ' + trimmedFixed(info.frequency, 1) + u' ' +
                   QString::number(qint64(std::nearbyint(info.cases))) + u' ' +
                   trimmedFixed(info.tfidf, 2) + u' ' +
                   QString::number(networkExportClusterOf(in, s));
    }
    lines << QStringLiteral("*Node properties") << QStringLiteral("ID size color");
    for (int s = 1; s <= data.n; ++s) {
      if (!kept(s)) continue;
      const QString label = data.NetworkItems[s - 1];
      const ItemAttributes info = in.itemInfo.value(label.trimmed());
      // Sizes run from 2 to 12: 25 cases against a largest 100 give 5 / 10 * 10 + 2 = 7, written
      // without decimals.
      const double size = r > 0 ? std::sqrt(info.cases) / r * 10 + 2 : 2;
      const QColor c = colourOf(in, s);
      // The colour is packed as red + green * 256 + blue * 65536, so pure red is 255 and pure blue
      // 16711680.
      lines << quoted(label) + u' ' + trimmedFixed(size, 0) + u' ' +
                   QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
    }
  } else {
    // Variable names and values that contain a space are quoted so they stay one field. Missing
    // values are written empty, and each line ends with the cluster number.
    auto field = [](const QString& v) { return v.contains(u' ') ? quoted(v) : v; };
    QString header = QStringLiteral("ID");
    for (const CaseVariable& v : in.variables) header += u' ' + field(v.name);
    lines << header + QStringLiteral(" cluster");
    for (int s = 1; s <= data.n; ++s) {
      if (!kept(s)) continue;
      const QString label = data.NetworkItems[s - 1];
      QString line = quoted(label);
      const QStringList values =
          in.caseValues && !in.variables.empty() ? in.caseValues(label) : QStringList();
      for (std::size_t k = 0; k < in.variables.size(); ++k)
        line += u' ' + field(int(k) < values.size() ? values[int(k)] : QString());
      lines << line + u' ' + QString::number(networkExportClusterOf(in, s));
    }
  }
  lines << QStringLiteral("*tie data");
  // The header follows the chosen weights; with neither chosen, the similarity header is used.
  lines << (in.frequency && in.similarity ? QStringLiteral("from to frequency similarity")
            : in.frequency                ? QStringLiteral("from to frequency")
                                          : QStringLiteral("from to similarity"));
  for (int i = 1; i <= data.n; ++i) {
    if (!kept(i)) continue;
    for (int j = i + 1; j <= data.n; ++j) {
      if (!kept(j)) continue;
      const TCrossArrayItem& p = data.pairs[PairIndex(i, j, data.n)];
      if (!(p.Value > data.EdgeMinimum)) continue;
      QString weight;
      if (in.frequency) weight = u' ' + QString::number(qint64(std::nearbyint(double(p.Count))));
      // With both weights chosen, a count of 5 and a value of 0.25 give the fields 5 0.25; the
      // value keeps up to 4 decimals.
      if (in.similarity) weight = weight.trimmed() + u' ' + trimmedFixed(p.Value, 4);
      const QString a = quoted(data.NetworkItems[i - 1]), b = quoted(data.NetworkItems[j - 1]);
      lines << a + u' ' + b + u' ' + weight;
      // Each undirected tie is written in both directions.
      lines << b + u' ' + a + u' ' + weight;
    }
  }
  QByteArray out = kBom;
  for (const QString& l : lines) out += l.toUtf8() + "\r\n";
  networkExportWriteAll(fileName, out);
}

// ---- Case attributes ----------------------------------------------------------------

QString GexfTypeOfField(int fieldType, bool hasValueLabels) {
  switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      // Integer fields with value labels are typed string.
      return hasValueLabels ? QStringLiteral("string") : QStringLiteral("integer");
    case ftBoolean:
      return QStringLiteral("boolean");
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return QStringLiteral("float");
    case ftDate:
      return QStringLiteral("date");
    case ftDateTime:
      return QStringLiteral("datetime");
    default:
      return QStringLiteral("string");
  }
}

QStringList NetworkAttributeVariables() {
  QStringList names;
  TDM& dm = DM();
  for (int i = 0; i < dm.GetFieldCount(); ++i) {
    const QString name = dm.GetFieldName(i);
    const int type = dm.GetFieldTypeByIndex(i);
    // Leaves out the field named R3C_N0 in any letter case, as well as memo, blob and graphic
    // fields.
    if (name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0 || type == ftMemo ||
        type == ftBlob || type == ftGraphic)
      continue;
    names << name;
  }
  return names;
}

std::vector<CaseVariable> NetworkCaseVariables(const QStringList& names) {
  std::vector<CaseVariable> out;
  for (const QString& n : names)
    out.push_back({n, GexfTypeOfField(DM().GetFieldType(n), VarHasLabelsByName(n))});
  return out;
}

QStringList NetworkCaseValues(const std::vector<CaseVariable>& variables, const QString& label) {
  // The record number is the text after the last # in the label, so Case #12 reads record 12. A
  // label without # or without a number gives an empty list, and so does an empty variable list.
  const qsizetype hash = label.lastIndexOf(u'#');
  bool ok = false;
  const int record = hash >= 0 ? label.mid(hash + 1).trimmed().toInt(&ok) : 0;
  if (!ok || variables.empty()) return {};
  TDM& dm = DM();
  // Moves the data module's current record and leaves it there.
  dm.GoToRecord(record);
  QStringList values;
  for (const CaseVariable& v : variables) {
    const int type = dm.GetFieldType(v.name);
    const QString text = dm.GetFieldAsString(v.name);
    // One value per variable, in order: integers through FormatFieldValue, floats with up to 4
    // decimals, dates as yyyy-MM-dd after trying the short date format and then ISO (empty when
    // neither parses), and everything else as its text.
    if (type == ftInteger || type == ftSmallint || type == ftLargeint || type == ftWord) {
      values << FormatFieldValue(v.name, text);
    } else if (type == ftFloat) {
      values << trimmedFixed(dm.GetFieldAsFloat(v.name), 4);
    } else if (type == ftDate) {
      QDate d = QDate::fromString(text.trimmed(), dm.ShortDateFormat);
      if (!d.isValid()) d = QDate::fromString(text.trimmed(), Qt::ISODate);
      values << (d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString());
    } else {
      values << text;
    }
  }
  return values;
}

// ---- Settings
// ----------------------------------------------------------------------------------------

void NetworkSettings::read() {
  const QString s = QStringLiteral("NETWORK");
  removeIsolated = ReadProjectBool(s, QStringLiteral("Remove Isolated"), true);
  visibleOnly = ReadProjectBool(s, QStringLiteral("Visible only"), false);
  weight = ReadProjectInteger(s, QStringLiteral("Weight"), 1);
  // A weight outside 1..3 falls back to 1, and the position is clamped to 0..500 to match the 500
  // steps of ComputeRange.
  if (weight < 1 || weight > 3) weight = 1;
  variables = ReadProjectString(s, QStringLiteral("Variables"));
  position = std::clamp(ReadProjectInteger(s, QStringLiteral("Position"), 0), 0, 500);
}

void NetworkSettings::write() const {
  const QString s = QStringLiteral("NETWORK");
  // Values are stored unchecked; read applies the bounds when loading.
  WriteProjectBool(s, QStringLiteral("Remove Isolated"), removeIsolated);
  WriteProjectBool(s, QStringLiteral("Visible only"), visibleOnly);
  WriteProjectInteger(s, QStringLiteral("Weight"), weight);
  WriteProjectString(s, QStringLiteral("Variables"), variables);
  WriteProjectInteger(s, QStringLiteral("Position"), position);
}

}  // namespace vx
