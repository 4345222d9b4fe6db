/*
 * Turns a merge list and a leaf list into a DendrogramDrawing of placed labels, frequency bars and
 * bracket lines, then paints that drawing or finds the leaf on a picture row. LayoutDendrogram
 * measures text only through a DendrogramMetrics, so it computes all geometry without painting.
 * PaintDendrogram and RenderDendrogram replay the stored bars, lines and texts. DendrogramLeafAt
 * reads back the leaf list and line height the layout kept, so a drawing must come from
 * LayoutDendrogram before it is painted or queried.
 */
#include "cooccurrence/DendrogramLayout.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <QSet>
#include <cmath>

namespace vx {
namespace {

constexpr QChar kDendrogramLayoutUnit(31);

// std::nearbyint follows the current rounding mode, which by default sends ties to even: 2.5 gives
// 2 and 3.5 gives 4.
int dendrogramLayoutRoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

QFont dendrogramFont(int size, bool bold) {
  QFont f(QStringLiteral("Tahoma"));
  f.setPointSize(std::max(1, size));
  f.setBold(bold);
  f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

// Scales each channel and caps it at 255, so a factor below 1 darkens; the alpha channel is not
// carried over.
QColor darker(QColor c, double factor) {
  return QColor(std::min(255, int(c.red() * factor)), std::min(255, int(c.green() * factor)),
                std::min(255, int(c.blue() * factor)));
}

}  // namespace

int FontDendrogramMetrics::textHeight(int fontSize) const {
  // Measuring "Hg" makes the height cover both a capital and a descender.
  return QFontMetrics(dendrogramFont(fontSize, false)).boundingRect(QStringLiteral("Hg")).height();
}

int FontDendrogramMetrics::textWidth(const QString& text, int fontSize, bool bold) const {
  return QFontMetrics(dendrogramFont(fontSize, bold)).horizontalAdvance(text);
}

DendrogramDrawing LayoutDendrogram(const DendrogramInput& in, const DendrogramMetrics& metrics) {
  DendrogramDrawing d;
  QStringList display = in.displayList;
  QStringList merges = in.mergeLines;
  QStringList names = in.itemNames;
  std::vector<int> clusters = in.itemClusters;
  std::vector<double> freqs = in.frequencies;
  // Pads the per-item cluster and frequency lists with zeros to the name count, so indexing them
  // by item never runs past their end.
  clusters.resize(static_cast<std::size_t>(names.size()), 0);
  freqs.resize(static_cast<std::size_t>(names.size()), 0);
  if (display.isEmpty()) return d;
  const int n0 = display[0].toInt();

  if (in.cutMode) {
    // Drops the last clusterCount - 1 merges, the ones above the cut; with 3 clusters the two
    // final merges go.
    for (int s = 0; s < in.clusterCount - 1 && !merges.isEmpty(); ++s) merges.removeLast();
    QSet<QString> joined;
    // A name still in a remaining merge belongs to a cluster of two or more; a name missing here
    // is a single-item cluster and is dropped.
    for (const QString& line : merges) {
      const QStringList f = line.split(u'\t');
      if (f.size() >= 2) joined << f[0] << f[1];
    }
    QStringList keptNames;
    std::vector<int> keptClusters;
    std::vector<double> keptFreqs;
    std::vector<int> newNumber(static_cast<std::size_t>(names.size()) + 1, 0);
    int dropped = 0, leafEnd = n0;
    for (int i = 0; i < names.size(); ++i) {
      if (joined.contains(names[i])) {
        keptNames << names[i];
        keptClusters.push_back(clusters[i]);
        keptFreqs.push_back(freqs[i]);
        // newNumber maps an item's old 1-based number to its number among the kept items, and
        // stays 0 for a dropped item.
        newNumber[i + 1] = keptNames.size();
      } else {
        ++dropped;
        const int line = display.indexOf(names[i], 1);
        if (line > 0 && line <= leafEnd) {
          display.removeAt(line);
          --leafEnd;
        }
        // Each dropped leaf also takes one trailing merge line, so the list keeps n leaves
        // followed by at most n - 1 merges.
        if (display.size() > leafEnd + 1) display.removeLast();
      }
    }
    d.droppedLeaves = dropped;
    const int kept = keptNames.size();
    display[0] = QString::number(kept);
    // Rewrites each "a b" merge line after the kept leaves with the new item numbers; a number
    // outside the old range becomes 0.
    for (int k = kept + 1; k < display.size(); ++k) {
      const QStringList f = display[k].split(u' ', Qt::SkipEmptyParts);
      if (f.size() < 2) continue;
      const int a = f[0].toInt(), b = f[1].toInt();
      const auto renumber = [&](int item) {
        return item >= 1 && item < int(newNumber.size()) ? newNumber[item] : 0;
      };
      display[k] = QString::number(renumber(a)) + u' ' + QString::number(renumber(b));
    }
    names = keptNames;
    clusters = keptClusters;
    freqs = keptFreqs;
  }
  d.displayList = display;
  const int leaves = names.size();
  d.leafCount = leaves;

  int fontSize = in.fontSize;
  // The line height is 1.2 times the text height; the loop lowers the font until merge count times
  // line height fits in 55000 pixels or the size reaches 1.
  int h = dendrogramLayoutRoundEven(metrics.textHeight(fontSize) * 1.2);
  while (merges.size() * h > 55000 && fontSize > 1) {
    --fontSize;
    h = dendrogramLayoutRoundEven(metrics.textHeight(fontSize) * 1.2);
  }
  d.fontSize = fontSize;
  d.lineHeight = h;
  d.width = std::max(50, in.controlWidth - 25);
  // Four extra lines below the leaves hold the scale, its labels and the title; the notice about
  // dropped leaves needs one more line when the scale is drawn.
  d.height = (leaves + 4) * h;
  if (in.cutMode && d.droppedLeaves > 0 && in.similarityScale) d.height += h;

  const bool bars = in.barsMode == 1;
  int widest = 0;
  for (int k = 1; k <= leaves && k < display.size(); ++k)
    widest = std::max(widest, metrics.textWidth(display[k], fontSize, true));
  // Labels are right-aligned at labelWidth; with bars, 202 pixels on the left are reserved for
  // them, with the axis line at x 201.
  const int labelWidth = widest + 5 + (bars ? 202 : 0);
  d.labelWidth = labelWidth;
  if (bars) d.lines.push_back({201, 10, 201, leaves * h + 20, 1, false, Qt::black});

  QHash<QString, int> itemOf;
  // Because inserting replaces earlier entries, inserting from the end maps a repeated name to its
  // first item.
  for (int i = names.size() - 1; i >= 0; --i) itemOf.insert(names[i], i);
  int counter = 1, previous = -1;
  for (int k = 1; k <= leaves && k < display.size(); ++k) {
    const QString& name = display[k];
    const int item = itemOf.value(name, -1);
    const int cluster = item >= 0 ? clusters[item] : 0;
    // The colour counter steps each time the cluster number changes between neighbouring leaves,
    // so colours follow leaf order rather than cluster numbers: clusters 4, 4, 1 give counters 1,
    // 1, 2.
    if (k > 1 && cluster != previous) ++counter;
    previous = cluster;
    const QColor base = in.clusterColor ? in.clusterColor(counter) : QColor(Qt::black);
    const QColor color = darker(base, 0.85);
    const bool selected =
        in.selection.contains(kDendrogramLayoutUnit + name + kDendrogramLayoutUnit);
    d.texts.push_back({labelWidth, k * h, name, selected ? QColor(Qt::black) : color, selected,
                       DendrogramDrawing::Align::Right});
    if (bars && item >= 0 && in.largestFrequency > 0) {
      // A bar's length is its frequency's share of 200 pixels, drawn leftwards from x 202:
      // frequency 50 against a largest 200 gives w 50, spanning x 152 to 202.
      const int w = dendrogramLayoutRoundEven(freqs[item] / in.largestFrequency * 200);
      if (w > 0) d.bars.push_back({202 - w, k * h - h / 2 + 2, 202, k * h + h / 2 - 2, color});
    }
  }

  // For each leaf row, ax and ay hold where the next bracket touching that row starts: at first,
  // just right of the label at the row centre.
  std::vector<int> ax(static_cast<std::size_t>(leaves) + 1),
      ay(static_cast<std::size_t>(leaves) + 1);
  QHash<QString, int> position;
  for (int k = 1; k <= leaves; ++k) {
    ax[k] = labelWidth + 5;
    ay[k] = k * h;
    if (k < display.size() && !position.contains(display[k])) position.insert(display[k], k);
  }
  const int W = d.width - (labelWidth + 5) - 25;
  const int M = merges.size();
  double K = 1, lo = 0;
  if (in.similarityScale && M > 0) {
    // K is the level on the first merge line, at least 1; lo sits K/50 below zero, so level 0
    // still stops short of the right edge.
    K = std::max(1.0, merges[0].section(u'\t', 2, 2).replace(u',', u'.').toDouble());
    lo = -K / 50;
  }
  const int cutFrom = M - in.clusterCount + 1;  // merges after this one are cut
  for (int s = 1; s <= M; ++s) {
    const QStringList f = merges[s - 1].split(u'\t');
    if (f.size() < 3) continue;
    const int P = position.value(f[0], 0), R = position.value(f[1], 0);
    // A merge naming a leaf that is not among the drawn rows draws nothing.
    if (P < 1 || R < 1) continue;
    const double level = QString(f[2]).replace(u',', u'.').toDouble();
    // With the scale, level K lands at the left and lower levels further right: with K 10 and lo
    // -0.2, level 0 gives 1 - 0.2/10.2, about 0.98 of W. Without the scale, merge s of M sits at
    // s/M of W.
    const int x =
        in.similarityScale
            ? dendrogramLayoutRoundEven(labelWidth + 5 + W * (1 - (level - lo) / (K - lo)) + 5)
            : dendrogramLayoutRoundEven(double(s) * W / M) + labelWidth + 5;
    const bool bothSelected =
        in.selection.contains(kDendrogramLayoutUnit + f[0] + kDendrogramLayoutUnit) &&
        in.selection.contains(kDendrogramLayoutUnit + f[1] + kDendrogramLayoutUnit);
    // With 3 clusters and 9 merges, cutFrom is 7 and merges 8 and 9 lie past the cut. Outside cut
    // mode those are drawn grey and dotted, and only merges up to the cut get the 2-pixel pen when
    // both names are selected.
    const int pen = bothSelected && s <= cutFrom ? 2 : 1;
    const bool dotted = !in.cutMode && s > cutFrom;
    const QColor color = dotted ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::black);
    d.lines.push_back({ax[P], ay[P], x, ay[P], pen, dotted, color});
    d.lines.push_back({x, ay[P], x, ay[R], pen, dotted, color});
    d.lines.push_back({x, ay[R], ax[R], ay[R], pen, dotted, color});
    // After a merge, every row between the two joined rows starts its next bracket at this merge's
    // vertical line, at their mid height; this relies on each cluster's leaves being contiguous in
    // the leaf list.
    const int mid = dendrogramLayoutRoundEven((ay[P] + ay[R]) / 2.0);
    for (int k = std::min(P, R); k <= std::max(P, R); ++k) {
      ay[k] = mid;
      ax[k] = x;
    }
  }

  const int titleY = (in.similarityScale ? leaves + 3 : leaves + 1) * h;
  d.texts.push_back({labelWidth + 5 + W / 2, titleY, in.title, Qt::black, true,
                     DendrogramDrawing::Align::Center});
  if (in.similarityScale) {
    const int y = (leaves + 1) * h;
    d.lines.push_back({labelWidth + 5, y, labelWidth + 5 + W, y, 1, false, Qt::black});
    // Six ticks split W into fifths, labelled from K down to 0 with one decimal and the locale's
    // decimal point: K 10 gives 10.0, 8.0, 6.0, 4.0, 2.0 and 0.0.
    for (int t = 0; t <= 5; ++t) {
      const int x = labelWidth + 5 + dendrogramLayoutRoundEven(W * t / 5.0);
      d.lines.push_back({x, y, x, y + h / 2, 1, false, Qt::black});
      QString label = QString::number(K - K * t / 5, 'f', 1);
      label.replace(u'.', QLocale().decimalPoint());
      d.texts.push_back({x, y + h, label, Qt::black, false, DendrogramDrawing::Align::Center});
    }
  }
  if (in.cutMode && d.droppedLeaves > 0) {
    const int y = h * (in.similarityScale ? leaves + 4 : leaves + 2);
    d.texts.push_back(
        {10, y, QString::number(d.droppedLeaves) + QStringLiteral(" SINGLE WORD CLUSTERS REMOVED"),
         Qt::black, true, DendrogramDrawing::Align::Left});
  }
  return d;
}

void PaintDendrogram(QPainter& p, const DendrogramDrawing& d) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  // Bars are painted first, then lines, then texts, so labels stay on top.
  p.fillRect(0, 0, d.width, d.height, Qt::white);
  for (const auto& b : d.bars)
    p.fillRect(b.left, b.top, b.right - b.left, b.bottom - b.top, b.color);
  for (const auto& l : d.lines) {
    QPen pen(l.color, l.width, l.dotted ? Qt::DotLine : Qt::SolidLine);
    p.setPen(pen);
    p.drawLine(l.x1, l.y1, l.x2, l.y2);
  }
  for (const auto& t : d.texts) {
    const QFont font = dendrogramFont(d.fontSize, t.bold);
    p.setFont(font);
    p.setPen(t.color);
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(t.text);
    int x = t.x;
    if (t.align == DendrogramDrawing::Align::Right) x -= w;
    if (t.align == DendrogramDrawing::Align::Center) x -= w / 2;
    // Text y is the vertical centre, so the baseline is moved up by half the font height and down
    // by the ascent.
    p.drawText(x, t.y - fm.height() / 2 + fm.ascent(), t.text);
  }
}

QImage RenderDendrogram(const DendrogramDrawing& d) {
  // Both sides are at least 1 pixel, so an empty drawing still gives a valid image.
  QImage image(std::max(1, d.width), std::max(1, d.height), QImage::Format_RGB16);
  image.fill(Qt::white);
  QPainter p(&image);
  PaintDendrogram(p, d);
  return image;
}

QString DendrogramLeafAt(const DendrogramDrawing& d, int pictureY) {
  if (d.lineHeight <= 0) return {};
  const int line = (pictureY + 7) / d.lineHeight;
  if (line < 1 || line > d.leafCount || line >= d.displayList.size()) return {};
  return d.displayList[line];
}

}  // namespace vx
