/*
 * Writes a chart widget to disk in one of the six kinds. SaveChartToDisk checks ExportAllowed,
 * asks for a file with the remembered kind preselected, settles the kind from the dialog entry or
 * else from the extension, stores it, completes the name and calls WriteChartFile, showing any
 * std::runtime_error it throws as an error message. WriteChartFile dispatches on the kind: the
 * JSON file from ChartDocumentOf on the QChart found in the widget, SVG and PDF by rendering
 * through a QPainter into a QSaveFile, bitmaps through grab() and SavePicture. HiddenBorder takes
 * a frame's border away for the time of the write.
 */
#include "shell/ChartFileFrm.h"

#include <QAbstractBarSeries>
#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFileInfo>
#include <QFrame>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QPieSlice>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QValueAxis>
#include <QXYSeries>
#include <stdexcept>

#include "services/Messages.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"
#include "shell/GridOutput.h"

namespace vx {
namespace {

constexpr Translator trChartFileFrm{"vx::ChartFile"};

// The widget itself when it is a QChartView, else its first descendant chart view; a null widget
// gives null.
QChartView* chartViewOf(QWidget* widget) {
  if (auto* view = qobject_cast<QChartView*>(widget)) return view;
  return widget ? widget->findChild<QChartView*>() : nullptr;
}

// Caught in SaveChartToDisk, where this text is shown to the user.
void fail(const QString& fileName) {
  throw std::runtime_error(trChartFileFrm("Cannot write %1").arg(fileName).toStdString());
}

// All six bar types collapse to "bar", so stacking, percent and horizontal layout are not kept;
// any type not listed gives "other".
QString seriesKind(const QAbstractSeries* s) {
  switch (s->type()) {
    case QAbstractSeries::SeriesTypeLine:
      return QStringLiteral("line");
    case QAbstractSeries::SeriesTypeSpline:
      return QStringLiteral("spline");
    case QAbstractSeries::SeriesTypeScatter:
      return QStringLiteral("scatter");
    case QAbstractSeries::SeriesTypeArea:
      return QStringLiteral("area");
    case QAbstractSeries::SeriesTypePie:
      return QStringLiteral("pie");
    case QAbstractSeries::SeriesTypeBar:
    case QAbstractSeries::SeriesTypeStackedBar:
    case QAbstractSeries::SeriesTypePercentBar:
    case QAbstractSeries::SeriesTypeHorizontalBar:
    case QAbstractSeries::SeriesTypeHorizontalStackedBar:
    case QAbstractSeries::SeriesTypeHorizontalPercentBar:
      return QStringLiteral("bar");
    default:
      return QStringLiteral("other");
  }
}

// The chart's frame is left out of the file and shown again afterwards.
class HiddenBorder {
 public:
  // A widget that is not a QFrame leaves frame_ null and both constructor and destructor do
  // nothing; a QChartView is a QFrame through QAbstractScrollArea.
  explicit HiddenBorder(QWidget* widget) : frame_(qobject_cast<QFrame*>(widget)) {
    if (frame_) {
      shape_ = frame_->frameShape();
      frame_->setFrameShape(QFrame::NoFrame);
    }
  }
  ~HiddenBorder() {
    if (frame_) frame_->setFrameShape(shape_);
  }

 private:
  QFrame* frame_;
  QFrame::Shape shape_ = QFrame::NoFrame;
};

}  // namespace

ChartDocument ChartDocumentOf(const QChart* chart) {
  ChartDocument doc;
  // A null chart gives an empty document: no title, axes or series.
  if (!chart) return doc;
  doc.title = chart->title();
  for (const QAbstractAxis* a : chart->axes()) {
    ChartAxisData axis;
    axis.orientation = a->orientation() == Qt::Horizontal ? QStringLiteral("horizontal")
                                                          : QStringLiteral("vertical");
    axis.title = a->titleText();
    if (const auto* v = qobject_cast<const QValueAxis*>(a)) {
      axis.kind = QStringLiteral("value");
      axis.min = v->min();
      axis.max = v->max();
    } else if (const auto* l = qobject_cast<const QLogValueAxis*>(a)) {
      axis.kind = QStringLiteral("log");
      axis.min = l->min();
      axis.max = l->max();
    } else if (const auto* c = qobject_cast<const QBarCategoryAxis*>(a)) {
      axis.kind = QStringLiteral("category");
      // categories() is not a const member of QBarCategoryAxis, so the axis is reached through a
      // cast.
      axis.categories = const_cast<QBarCategoryAxis*>(c)->categories();
    } else if (const auto* d = qobject_cast<const QDateTimeAxis*>(a)) {
      axis.kind = QStringLiteral("datetime");
      // Date-time bounds are stored as milliseconds since the epoch.
      axis.min = double(d->min().toMSecsSinceEpoch());
      axis.max = double(d->max().toMSecsSinceEpoch());
    } else {
      axis.kind = QStringLiteral("other");
    }
    doc.axes.push_back(axis);
  }
  for (const QAbstractSeries* s : chart->series()) {
    if (const auto* bars = qobject_cast<const QAbstractBarSeries*>(s)) {
      // One series per bar set: its values stand at the category positions.
      for (const QBarSet* set : bars->barSets()) {
        // A set labelled "2020" with values 4 and 7 gives series "2020" with points (0,4) and
        // (1,7), its kind taken from the parent bar series.
        ChartSeriesData data{set->label(), seriesKind(s), {}};
        for (int i = 0; i < set->count(); ++i) data.points.push_back({double(i), set->at(i), {}});
        doc.series.push_back(data);
      }
      continue;
    }
    ChartSeriesData data{s->name(), seriesKind(s), {}};
    if (const auto* xy = qobject_cast<const QXYSeries*>(s)) {
      for (const QPointF& p : xy->points()) data.points.push_back({p.x(), p.y(), {}});
    } else if (const auto* area = qobject_cast<const QAreaSeries*>(s)) {
      // Only the upper boundary is kept; a missing upper series leaves the points empty.
      if (area->upperSeries())
        for (const QPointF& p : area->upperSeries()->points())
          data.points.push_back({p.x(), p.y(), {}});
    } else if (const auto* pie = qobject_cast<const QPieSeries*>(s)) {
      const QList<QPieSlice*> slices = pie->slices();
      // Slices A=3 and B=5 give points (0,3,"A") and (1,5,"B").
      for (int i = 0; i < slices.size(); ++i)
        data.points.push_back({double(i), slices[i]->value(), slices[i]->label()});
    }
    // Series of other types are still written, with name and kind but no points.
    doc.series.push_back(data);
  }
  return doc;
}

void WriteChartFile(QWidget* chart, const QString& fileName, int kind) {
  if (!chart) fail(fileName);
  switch (kind) {
    case ChartFileNative: {
      // The JSON kind needs a Qt Charts chart; any other widget can only be saved as a picture.
      QChartView* view = chartViewOf(chart);
      if (!view || !view->chart())
        throw std::runtime_error(
            trChartFileFrm(
                "Only charts with series can be saved as a chart file; choose a picture format.")
                .toStdString());
      // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
      // untouched.
      QSaveFile file(fileName);
      if (!file.open(QIODevice::WriteOnly)) fail(fileName);
      file.write(ChartDocumentJson(ChartDocumentOf(view->chart())));
      if (!file.commit()) fail(fileName);
      return;
    }
    case ChartFileSvg: {
      QSaveFile file(fileName);
      if (!file.open(QIODevice::WriteOnly)) fail(fileName);
      QSvgGenerator svg;
      svg.setOutputDevice(&file);
      // Size and view box equal the widget's pixel size, one SVG unit per pixel.
      svg.setSize(chart->size());
      svg.setViewBox(QRect(QPoint(0, 0), chart->size()));
      svg.setTitle(chart->windowTitle());
      {
        // The painter is closed by the end of this block before commit, so the generator has
        // finished writing into the file.
        QPainter painter(&svg);
        chart->render(&painter);
      }
      if (!file.commit()) fail(fileName);
      return;
    }
    case ChartFilePdf: {
      QSaveFile file(fileName);
      if (!file.open(QIODevice::WriteOnly)) fail(fileName);
      {
        QPdfWriter pdf(&file);
        const int dpi = 96;
        pdf.setResolution(dpi);
        pdf.setPageSize(
            QPageSize(QSizeF(chart->width(), chart->height()) * 72.0 / dpi, QPageSize::Point));
        pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&pdf);
        chart->render(&painter);
      }
      if (!file.commit()) fail(fileName);
      return;
    }
    case ChartFileBmp:
    case ChartFilePng:
    case ChartFileJpeg: {
      // grab() captures the widget as it is shown; JPEG and BMP are chosen explicitly, PNG
      // otherwise.
      const QImage picture = chart->grab().toImage();
      const PictureFormat format = kind == ChartFileBmp    ? PictureFormat::Bmp
                                   : kind == ChartFileJpeg ? PictureFormat::Jpeg
                                                           : PictureFormat::Png;
      SavePicture(picture, fileName, format);
      return;
    }
    default:
      // Kinds outside 1 to 6 throw like a failed write.
      fail(fileName);
  }
}

QString SaveChartToDisk(QWidget* chart) {
  // No dialog is shown when there is no widget or export is not allowed.
  if (!chart || !ExportAllowed()) return QString();
  int kind = ChartImageFormat();
  const QString chosen = interaction().chooseSaveFileEntry(trChartFileFrm("Save chart"), QString(),
                                                           ChartFileFilter(), kind);
  if (chosen.isEmpty()) return QString();
  // A dialog that does not tell its entry leaves the kind to the name's extension.
  if (kind < ChartFileNative || kind > ChartFileJpeg) {
    // The upper-cased suffix with its dot compares directly with ChartFileExtension; ".jpeg" also
    // counts as JPEG. "plot.svg" gives ".SVG", kind 3.
    const QString suffix = QLatin1Char('.') + QFileInfo(chosen).suffix().toUpper();
    // Reset first, so a name with no known extension keeps the remembered kind.
    kind = ChartImageFormat();
    for (int k = ChartFileNative; k <= ChartFileJpeg; ++k)
      if (ChartFileExtension(k) == suffix || (k == ChartFileJpeg && suffix == ".JPEG")) kind = k;
  }
  // The border stays hidden until the function returns, on success or error alike.
  const HiddenBorder border(chart);
  // The kind is remembered before writing, so it is kept even when the write fails.
  SetChartImageFormat(kind);
  // "plot" saved as kind 4 becomes "plot.PDF"; "plot.txt" keeps its name and is still written in
  // the chosen kind.
  const QString fileName = EnsureChartFileExtension(chosen, ChartFileExtension(kind));
  try {
    WriteChartFile(chart, fileName, kind);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return QString();
  }
  // The name actually written, with any extension that was added.
  return fileName;
}

}  // namespace vx
