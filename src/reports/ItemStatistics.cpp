/*
 * Turns an analysis run's per-case item frequencies into values and writes them as new variables
 * of the project's data or as separate files. ItemStatisticsPerCase turns a case's frequencies
 * into one of four layouts: one value per item, numbered code slots, text slots, or one compound
 * text. PlanItemAppend and AppendItemStatistics add those values to the open table, or to the
 * Stata data through AppendItemStatisticsToStata. ItemStatisticsTable builds a grid in ascending
 * case order for the generic table writers. WriteItemStataFile and the two-reading ItemRows source
 * write Stata and SPSS files directly. WriteItemStatisticsFile picks among these by the file
 * dialog's entry.
 */
#include "reports/ItemStatistics.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "data/DataModule.h"
#include "data/StataObj2.h"
#include "data/Variables.h"
#include "data/Varorder.h"
#include "platform/Dbf.h"
#include "reports/ExportModule.h"
#include "reports/GridTable.h"
#include "reports/SaveInfo.h"
#include "reports/TableWriters.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/UserInteraction.h"

namespace vx {

// The least frequency counted as an occurrence. Positive is handled by Occurs with a strict "> 0"
// instead.
double OccurrenceThreshold(OccurrenceCriterion criterion) {
  switch (criterion) {
    case OccurrenceCriterion::Positive:
      return 0;
    case OccurrenceCriterion::Half:
      return 0.5;
    case OccurrenceCriterion::One:
      // A frequency of 0.99995 counts under One, while 0.5 counts only under Half.
      return 0.9999;
  }
  return 0;
}

// Positive: any frequency above 0, even 0.01. Other criteria compare with ">=" against the
// threshold.
bool Occurs(double frequency, OccurrenceCriterion criterion) {
  if (criterion == OccurrenceCriterion::Positive) return frequency > 0;
  return frequency >= OccurrenceThreshold(criterion);
}

QChar DelimiterFor(QChar wanted, QChar decimalSeparator) {
  // Example: a locale with ',' as its decimal separator and ',' wanted gives ';'; with '.' as
  // separator ',' stays.
  return wanted == decimalSeparator ? QChar(u';') : wanted;
}

// "A\B\word" gives "word"; a text without a backslash comes back whole, since lastIndexOf gives
// -1.
QString ItemShortText(const QString& text) { return text.mid(text.lastIndexOf(u'\\') + 1); }

// A null value gives an empty text. Doubles take their shortest exact form, so 2.0 gives "2" and
// 0.1 gives "0.1".
QString ItemValueText(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::Double)
    return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
  return value.toString();
}

ItemStatisticsPerCase::ItemStatisticsPerCase(const AnalysisRun& run,
                                             const ItemStatisticsOptions& options,
                                             EngineQueries& engine)
    : run_(run), options_(options), engine_(engine) {
  for (const RunItem& item : run_.items) itemTexts_ << item.text;
  // Bounds the number of code or text slots, and the items joined in the compound text, to 1..99.
  options_.nbVar = std::clamp(options_.nbVar, 1, 99);
}

// The name of a new variable for an item. Without `useWord` it is prefix plus position, such as
// "ITEM3". When not appending it is the item text itself, whose names WriteItemStataFile settles
// later. When appending it is the short text, unless rejected.
QString ItemStatisticsPerCase::itemName(int position, const QString& text, bool appending,
                                        QStringList& taken) const {
  const QString byPrefix = options_.prefix + QString::number(position);
  if (!options_.useWord) return byPrefix;
  if (!appending) return text;
  QString name = ItemShortText(text);
  // A keyword that cannot be a field name, or one another new variable already took.
  if (!NormalizeFieldName(name) || taken.contains(name, Qt::CaseInsensitive)) return byPrefix;
  taken << name;
  return name;
}

std::vector<ItemVariable> ItemStatisticsPerCase::Variables(bool appending) const {
  std::vector<ItemVariable> vars;
  // Compound: one text variable named by the prefix alone. Polynomial or Strings: `nbVar` slots
  // prefix1..prefixN.
  const OccurrenceLayout layout = options_.effectiveLayout();
  if (layout == OccurrenceLayout::Compound) {
    vars.push_back({options_.prefix, {}, 'S'});
    return vars;
  }
  if (layout == OccurrenceLayout::Polynomial || layout == OccurrenceLayout::Strings) {
    for (int k = 1; k <= options_.nbVar; ++k)
      vars.push_back({options_.prefix + QString::number(k),
                      {},
                      layout == OccurrenceLayout::Strings ? 'S' : '0'});
    return vars;
  }
  // The remaining layout gives one variable per item. Rate and TF*IDF values are written with two
  // decimals, frequency and occurrence as whole numbers.
  QString labelForm;
  char code = '0';
  switch (options_.kind) {
    case ItemDataKind::Frequency:
      labelForm = QStringLiteral("Frequency of %1");
      break;
    case ItemDataKind::Occurrence:
      labelForm = QStringLiteral("Occurrence of %1");
      break;
    case ItemDataKind::Rate:
      labelForm = QStringLiteral("Percent of %1");
      code = '2';
      break;
    case ItemDataKind::TfIdf:
      labelForm = QStringLiteral("TF*IDF of %1");
      code = '2';
      break;
  }
  QStringList taken;
  QStringList texts = itemTexts_;
  // Empty categories are appended after the items, so their variables follow the items' in the
  // same order as ValuesFrom's zeros.
  if (options_.saveEmpty) texts << run_.emptyCategories;
  for (int i = 0; i < texts.size(); ++i)
    vars.push_back({itemName(i + 1, texts[i], appending, taken), labelForm.arg(texts[i]), code});
  return vars;
}

double ItemStatisticsPerCase::valueOf(double frequency, int item, const RunCase& c) const {
  switch (options_.kind) {
    case ItemDataKind::Frequency:
      return frequency;
    case ItemDataKind::Occurrence:
      return Occurs(frequency, options_.criterion) ? 1 : 0;
    case ItemDataKind::Rate:
      // Occurrences per 10,000 words: frequency 3 in a case of 600 words gives 50; a case of no
      // words gives 0.
      return c.totalWords > 0 ? frequency / c.totalWords * 10000 : 0;
    case ItemDataKind::TfIdf: {
      const int withItem = run_.items[std::size_t(item)].cases;
      if (withItem <= 0 || run_.caseCount <= 0) return 0;
      // Example: frequency 2, 100 cases, 10 of them with the item gives 2 * log10(10) = 2. An item
      // found in every case gives 0.
      const double w = frequency * std::log10(double(run_.caseCount) / withItem);
      return std::isfinite(w) ? w : 0;
    }
  }
  return 0;
}

// Item indices with a frequency that rounds above 0, so 0.4 is left out and 0.6 kept.
std::vector<int> ItemStatisticsPerCase::PresentItems(const std::vector<double>& frequencies) const {
  std::vector<int> present;
  for (int i = 0; i < int(frequencies.size()) && i < int(itemTexts_.size()); ++i)
    if (std::round(frequencies[std::size_t(i)]) > 0) present.push_back(i);
  if (options_.orderByFreq)
    std::stable_sort(present.begin(), present.end(), [&](int a, int b) {
      const double fa = frequencies[std::size_t(a)], fb = frequencies[std::size_t(b)];
      if (fa != fb) return fa > fb;
      return QString::compare(itemTexts_[a], itemTexts_[b], Qt::CaseSensitive) < 0;
    });
  // At most `nbVar` items survive, the highest first when ordered by frequency.
  if (int(present.size()) > options_.nbVar) present.resize(std::size_t(options_.nbVar));
  return present;
}

int ItemStatisticsPerCase::LongestItemText() const {
  int longest = 0;
  for (const QString& t : itemTexts_) longest = std::max(longest, int(t.size()));
  return longest;
}

std::vector<double> ItemStatisticsPerCase::FrequenciesOf(int index) const {
  // The engine's answer is padded with zeros, or cut, to exactly one frequency per item.
  std::vector<double> freq =
      engine_.CategoryFrequency(itemTexts_, run_.cases[std::size_t(index)].record);
  freq.resize(std::size_t(itemTexts_.size()), 0.0);
  return freq;
}

std::vector<QVariant> ItemStatisticsPerCase::ValuesOf(int index) const {
  return ValuesFrom(index, FrequenciesOf(index));
}

std::vector<QVariant> ItemStatisticsPerCase::ValuesFrom(int index,
                                                        const std::vector<double>& freq) const {
  // A shorter vector is padded with zeros once and handled by the recursive call.
  if (freq.size() < std::size_t(itemTexts_.size())) {
    std::vector<double> all = freq;
    all.resize(std::size_t(itemTexts_.size()), 0.0);
    return ValuesFrom(index, all);
  }
  const RunCase& c = run_.cases[std::size_t(index)];
  std::vector<QVariant> values;
  const OccurrenceLayout layout = options_.effectiveLayout();
  if (layout == OccurrenceLayout::Dichotomous) {
    for (int i = 0; i < itemTexts_.size(); ++i) {
      const double v = valueOf(freq[std::size_t(i)], i, c);
      if (options_.kind == ItemDataKind::Occurrence)
        values.emplace_back(int(v));
      else
        values.emplace_back(v);
    }
    if (options_.saveEmpty)
      for (qsizetype k = 0; k < run_.emptyCategories.size(); ++k) values.emplace_back(0);
    return values;
  }
  const std::vector<int> present = PresentItems(freq);
  if (layout == OccurrenceLayout::Compound) {
    // Example: items "tax" (3) and "vote" (1) give "tax (3); vote (1)" with includeFreq, else
    // "tax; vote".
    QStringList parts;
    for (int i : present) {
      QString part = itemTexts_[i];
      if (options_.includeFreq)
        part += QStringLiteral(" (") + ItemValueText(freq[std::size_t(i)]) + u')';
      parts << part;
    }
    values.emplace_back(parts.join(QStringLiteral("; ")));
    return values;
  }
  for (int k = 0; k < options_.nbVar; ++k) {
    if (k >= int(present.size())) {
      // Slots beyond the present items stay null and are written as missing.
      values.emplace_back();
    } else if (layout == OccurrenceLayout::Polynomial) {
      // Polynomial slots hold the item's 1-based position in the run, which the value labels later
      // name.
      values.emplace_back(present[std::size_t(k)] + 1);
    } else {
      values.emplace_back(itemTexts_[present[std::size_t(k)]]);
    }
  }
  return values;
}

}  // namespace vx

namespace vx {
namespace {

// The most fields the table may have after new ones are added; checked in AppendItemStatistics.
constexpr int kMaxAppendedFields = 2020;
const QString kTotalWords = QStringLiteral("TOTWORDS");

bool isIntegerType(int type) {
  return type == ftInteger || type == ftSmallint || type == ftLargeint || type == ftWord;
}
bool isFloatType(int type) { return type == ftFloat || type == ftCurrency || type == ftBCD; }
bool isTextType(int type) { return type == ftString || type == ftWideString; }

// The width of a text variable: the longest item, times `NbVar` for the compound text.
int textWidth(const ItemStatisticsPerCase& stats) {
  // At least 1; the compound text allows `nbVar` items of the longest length, capped at 1000.
  // Example: longest 12 and nbVar 10 give 120.
  const int longest = std::max(1, stats.LongestItemText());
  if (stats.options().effectiveLayout() != OccurrenceLayout::Compound) return longest;
  return std::min(1000, longest * stats.options().nbVar);
}

bool isRecordIdName(const QString& name) {
  return name.compare(QLatin1String("R3C_N0"), Qt::CaseInsensitive) == 0;
}

// A case the table no longer holds gives missing values.
bool goToCase(int caseNo) {
  // Case numbers start at 1; moving to a record that fails gives false, not an exception.
  if (caseNo < 1) return false;
  try {
    DM().GoToRecord(caseNo);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

// Every listed variable except the record-id field and those of unknown, memo, blob or graphic
// type.
QStringList ItemAddableVariables() {
  TDM& dm = DM();
  QStringList names;
  const VariableList& list = variableList();
  for (int i = 0; i < list.size(); ++i) {
    const QString& name = list[i].Name;
    if (isRecordIdName(name)) continue;
    const int type = dm.GetFieldType(name);
    if (type == ftUnknown || type == ftMemo || type == ftBlob || type == ftGraphic) continue;
    names << name;
  }
  return names;
}

// Describes the chosen variables and gives two functions that read one case's values or texts.
// Names without a field or variable info, or of a type not handled, are skipped. The functions
// share the column list through a shared pointer, so they stay usable after this returns.
AddedVariableSource AddedVariablesOf(const QStringList& names) {
  TDM& dm = DM();
  struct Column {
    int field;
    int list;
    char code;
    bool labelled;
  };
  // Each entry records the field index, the variable list position (-1 when absent), the type code
  // and whether the variable has labels.
  auto columns = std::make_shared<std::vector<Column>>();
  AddedVariableSource source;
  const VariableList& list = variableList();
  for (const QString& name : names) {
    const int field = dm.GetFieldIndex(name);
    const VariableInfo* info = FindVariableInfo(name);
    if (field < 0 || !info) continue;
    const int type = dm.GetFieldTypeByIndex(field);
    AddedVariable v;
    v.name = name;
    v.label = info->ShortDesc;
    // Type codes: "S" text with the field's length, "0" whole numbers and booleans, "2" reals with
    // the variable's decimals, "D" dates, "T" date-times and times.
    if (isTextType(type)) {
      v.typeCode = 'S';
      v.size = std::max(1, dm.GetFieldLength(name));
    } else if (isIntegerType(type) || type == ftBoolean || type == ftWord || type == ftAutoInc) {
      v.typeCode = '0';
    } else if (isFloatType(type)) {
      v.typeCode = '2';
      v.size = info->NbDec;
    } else if (type == ftDate) {
      v.typeCode = 'D';
    } else if (type == ftDateTime || type == ftTime) {
      v.typeCode = 'T';
    } else {
      continue;
    }
    int index = -1;
    for (int i = 0; i < list.size(); ++i)
      if (list[i].Name.compare(name, Qt::CaseInsensitive) == 0) index = i;
    const bool labelled = v.typeCode != 'S' && index >= 0 && VarHasLabels(index);
    if (labelled && (v.typeCode == '0' || v.typeCode == '2')) {
      QStringList lines;
      GetValueLabelList(name, lines, false);
      for (const QString& line : lines) {
        const auto tab = line.indexOf(u'\t');
        // Each label line is "value TAB text". Lines without a tab, with the tab first, or with a
        // value that does not parse are dropped. Values are rounded to 32-bit integers.
        const auto value = ParseValueText(line.left(tab));
        if (tab > 0 && value)
          v.valueLabels.emplace_back(qint32(std::llround(*value)), line.mid(tab + 1));
      }
    }
    columns->push_back({field, index, v.typeCode, labelled});
    source.variables.push_back(std::move(v));
  }
  source.values = [columns](int caseNo) {
    TDM& dm = DM();
    std::vector<QVariant> values;
    // A case that cannot be reached gives one null value per column.
    if (!goToCase(caseNo)) return std::vector<QVariant>(columns->size());
    for (const Column& c : *columns) {
      if (dm.IsFieldNull(c.field)) {
        values.emplace_back();
      } else if (c.code == 'S') {
        values.emplace_back(dm.GetFieldAsStringByIndex(c.field));
      } else {
        const double x = dm.GetFieldAsFloatByIndex(c.field);
        // NaN, the system-missing value, and for whole numbers the integer missing code all give
        // null.
        const bool missing =
            std::isnan(x) || x == SystemMissingValue || (c.code == '0' && x == IntegerMissingCode);
        values.emplace_back(missing ? QVariant() : QVariant(x));
      }
    }
    return values;
  };
  source.texts = [columns](int caseNo) {
    TDM& dm = DM();
    QStringList texts;
    if (!goToCase(caseNo)) return QStringList(qsizetype(columns->size()), QString());
    for (const Column& c : *columns) {
      if (dm.IsFieldNull(c.field)) {
        texts << QString();
      } else if (c.code == '0' || c.code == '2') {
        const double x = dm.GetFieldAsFloatByIndex(c.field);
        if (std::isnan(x) || x == SystemMissingValue || (c.code == '0' && x == IntegerMissingCode))
          texts << QString();
        else if (c.list >= 0)
          texts << FormatVariableValue(c.list, x);
        else
          texts << FormatValueText(x);
      } else {
        // Texts as stored; dates and date-times keep their time.
        texts << dm.GetFieldAsStringByIndex(c.field);
      }
    }
    return texts;
  };
  return source;
}

// Sorts each new variable into fields to add and existing fields to replace. Existing fields get a
// type change only when their type, or a text's length, does not fit. Each field spec ends with
// ';'.
ItemAppendPlan PlanItemAppend(const ItemStatisticsPerCase& stats) {
  TDM& dm = DM();
  ItemAppendPlan plan;
  auto place = [&](const QString& name, char code) {
    const int type = dm.GetFieldType(name);
    if (type == ftUnknown) {
      plan.added << name;
      if (code == 'S')
        plan.fieldsToAdd += name + QStringLiteral(",NVARCHAR,%1,0,NULL;").arg(textWidth(stats));
      else if (code == '2')
        plan.fieldsToAdd += name + QStringLiteral(",B,8,2,NULL;");
      else
        plan.fieldsToAdd += name + QStringLiteral(",I,4,0,NULL;");
      return;
    }
    plan.replaced << name;
    QString change;
    if (code == 'S' && !isTextType(type))
      change = QStringLiteral("NVARCHAR,%1,0,NULL").arg(textWidth(stats));
    else if (code == 'S' && dm.GetFieldLength(name) < textWidth(stats))
      change = QStringLiteral("NVARCHAR,%1,0,NULL").arg(textWidth(stats));
    else if (code == '2' && !isFloatType(type))
      change = QStringLiteral("DOUBLE,8,2,NULL");
    else if (code == '0' && !isIntegerType(type))
      change = QStringLiteral("INTEGER,4,0,NULL");
    if (!change.isEmpty()) plan.fieldsToChange += name + u',' + name + u',' + change + u';';
  };
  // Frequencies may be weighted, so the table keeps them with decimals.
  const bool asFloat = stats.options().kind != ItemDataKind::Occurrence;
  // Every non-occurrence value, counts included, is planned as "2", so it keeps decimals.
  for (const ItemVariable& v : stats.Variables(true)) place(v.name, asFloat ? '2' : v.typeCode);
  if (stats.options().saveTotal) place(kTotalWords, '0');
  // The count after adding, used to refuse plans above kMaxAppendedFields.
  plan.totalFields = dm.GetFieldCount() + int(plan.added.size());
  return plan;
}

namespace {

// The Stata file is rewritten with the new variables (same-named ones are dropped and made
// again), so every new variable starts missing and only the run's cases get values.
bool AppendItemStatisticsToStata(const ItemStatisticsPerCase& stats) {
  TDM& dm = DM();
  const ItemStatisticsOptions& o = stats.options();
  const std::vector<ItemVariable> vars = stats.Variables(true);
  const bool polynomial = o.effectiveLayout() == OccurrenceLayout::Polynomial;
  const int longest = std::max(1, stats.LongestItemText());
  // Example: compound with nbVar 5, longest item 10 and includeFreq gives 5 * 12 + 20 = 80
  // characters. Other text slots take the longest item; both are capped at 2000.
  const int textSize =
      o.effectiveLayout() == OccurrenceLayout::Compound
          ? std::min(2000, o.nbVar * (longest + 2) + (o.includeFreq ? o.nbVar * 4 : 0))
          : std::min(2000, longest);
  QString list;
  for (const ItemVariable& v : vars) {
    // Frequencies may be weighted, so they keep their decimals as on the project table.
    const QString type = v.isText() ? QStringLiteral("C\t%1").arg(textSize)
                         : o.kind == ItemDataKind::Occurrence ? QStringLiteral("I\t4")
                                                              : QStringLiteral("B\t8");
    // One line per variable: name, type, size and label separated by tabs, ended by CR LF.
    list += v.name + u'\t' + type + u'\t' + v.label + QStringLiteral("\r\n");
  }
  if (o.saveTotal) list += kTotalWords + QStringLiteral("\tI\t4\tTotal number of words\r\n");

  QStringList itemTexts;
  for (const RunItem& item : stats.run().items) itemTexts << item.text;
  interaction().showProgress(QStringLiteral("Creating new variables"), false, 0);
  // The pending list must be set before AddStataVariables runs and cleared after, on failure too,
  // where the progress is also cleared before rethrowing.
  PendingFieldList() = list;
  try {
    // The item texts are passed only for the polynomial layout.
    dm.AddStataVariables(*dm.StataData, polynomial, QString(), polynomial ? &itemTexts : nullptr);
  } catch (...) {
    PendingFieldList().clear();
    interaction().showProgress(QString(), false, 0);
    throw;
  }
  PendingFieldList().clear();

  QStringList names;
  for (const ItemVariable& v : vars) names << v.name;
  std::vector<int> fields;
  // A name the data does not know gets -1, and its values are skipped below.
  for (const QString& n : names) fields.push_back(dm.GetFieldIndex(n));
  const int totalField = o.saveTotal ? dm.GetFieldIndex(kTotalWords) : -1;
  const AnalysisRun& run = stats.run();
  const int count = int(run.cases.size());
  for (int i = 0; i < count; ++i) {
    // Progress is updated only every 200 cases.
    if (i % 200 == 0)
      interaction().showProgress(QStringLiteral("Entering new values"), false,
                                 100.0 * i / std::max(1, count));
    const RunCase& c = run.cases[std::size_t(i)];
    try {
      const std::vector<QVariant> values = stats.ValuesOf(i);
      dm.GoToRecord(c.caseNo);
      dm.EditRecord();
      for (std::size_t k = 0; k < values.size() && k < fields.size(); ++k) {
        const QVariant& v = values[k];
        // Null values are skipped, leaving the newly made variable missing.
        if (fields[k] < 0 || v.isNull()) continue;
        if (vars[k].isText())
          dm.SetFieldAsStringByIndex(fields[k], v.toString());
        else if (o.kind != ItemDataKind::Occurrence)
          dm.SetFieldAsFloatByIndex(fields[k], v.toDouble());
        else
          dm.SetFieldAsIntegerByIndex(fields[k], v.toInt());
      }
      if (totalField >= 0) dm.SetFieldAsIntegerByIndex(totalField, int(std::lround(c.totalWords)));
      dm.PostRecord();
    } catch (const std::exception&) {
      // A case that cannot be stored keeps no value; the others go on.
      try {
        dm.CancelRecord();
      } catch (...) {
      }
    }
  }
  interaction().showProgress(QString(), false, 0);
  // Marks the Stata data as changed and reloads the variable list so the new variables appear.
  dm.StataModified = true;
  ReloadVariableListFromDM();
  interaction().setStatusPanelText(0, QStringLiteral("Data saved"));
  return true;
}

}  // namespace

bool AppendItemStatistics(const ItemStatisticsPerCase& stats) {
  TDM& dm = DM();
  const ItemAppendPlan plan = PlanItemAppend(stats);
  // Nothing is changed when the plan would exceed the field limit or the user declines.
  if (plan.totalFields > kMaxAppendedFields) {
    ShowErrorMessage(QStringLiteral("Too many variables"));
    return false;
  }
  if (!AskYesNo(QStringLiteral("Add %1 and replace %2 variables?")
                    .arg(plan.added.size())
                    .arg(plan.replaced.size())))
    return false;
  // Data backend 2 goes through the Stata path; every other backend restructures the table file.
  if (dm.DataBackend == 2) return AppendItemStatisticsToStata(stats);

  const QString path = dm.Table1.filePath();
  if (!plan.fieldsToAdd.isEmpty() || !plan.fieldsToChange.isEmpty()) {
    // The table is closed before restructuring and opened again afterwards. ReopenDatafile is
    // preferred when set, else the file is opened from its saved path.
    dm.CloseDataTable();
    interaction().showProgress(QStringLiteral("Creating new variables"), false, 0);
    dm.RestructureTable(plan.fieldsToAdd, QString(), plan.fieldsToChange);
    if (dm.ReopenDatafile)
      dm.ReopenDatafile();
    else
      dm.OpenDataFile(path);
  }

  const std::vector<ItemVariable> vars = stats.Variables(true);
  QStringList names;
  for (const ItemVariable& v : vars) names << v.name;
  if (stats.options().saveTotal) names << kTotalWords;
  std::vector<int> fields;
  // Throws when a planned field is missing after the restructuring, before any record is touched.
  for (const QString& n : names) fields.push_back(dm.Table1.fieldIndexOrThrow(n));
  const AnalysisRun& run = stats.run();
  const bool whole = stats.options().kind == ItemDataKind::Occurrence;
  const bool total = stats.options().saveTotal;

  // One sweep over the table: the run's cases take their values, every other case (filtered
  // out, sampled, failed) keeps no value rather than 0.
  interaction().showProgress(QStringLiteral("Initializing values"), false, 0);
  const int physical = int(dm.Table1.file().recordCount());
  // Maps physical record numbers (1-based) to positions in the run's cases; -1 means not in the
  // run. Case numbers outside 1..physical are ignored.
  std::vector<int> caseAt(std::size_t(physical) + 1, -1);
  for (std::size_t i = 0; i < run.cases.size(); ++i) {
    const int caseNo = run.cases[i].caseNo;
    if (caseNo >= 1 && caseNo <= physical) caseAt[std::size_t(caseNo)] = int(i);
  }
  std::vector<int> records;
  records.reserve(std::size_t(physical));
  // Deleted records are skipped unless they belong to the run.
  for (int r = 1; r <= physical; ++r)
    if (caseAt[std::size_t(r)] >= 0 || !DbfTable::isDeleted(dm.Table1.file().record(r)))
      records.push_back(r);
  auto clearAll = [&] {
    for (int f : fields) dm.ClearFieldByIndex(f);
  };
  interaction().showProgress(QStringLiteral("Entering new values"), false, 0);
  std::size_t done = 0;
  // Records outside the run have all new fields cleared, so stale values from a replaced field do
  // not remain.
  dm.UpdateRecords(records, [&](int record) {
    if (++done % 200 == 0)
      interaction().showProgress(QStringLiteral("Entering new values"), false,
                                 100.0 * double(done) / double(records.size()));
    const int i = caseAt[std::size_t(record)];
    if (i < 0) {
      clearAll();
      return;
    }
    try {
      const std::vector<QVariant> values = stats.ValuesOf(i);
      for (std::size_t k = 0; k < fields.size(); ++k) {
        const QVariant v = k < values.size() ? values[k] : QVariant();
        // With saveTotal the last field is TOTWORDS and takes the rounded word count, whatever the
        // values hold.
        if (total && k + 1 == fields.size())
          dm.SetFieldAsIntegerByIndex(fields[k],
                                      int(std::lround(run.cases[std::size_t(i)].totalWords)));
        else if (v.isNull())
          dm.ClearFieldByIndex(fields[k]);
        else if (vars[k].isText())
          dm.SetFieldAsStringByIndex(fields[k], v.toString());
        else if (!whole)
          dm.SetFieldAsFloatByIndex(fields[k], v.toDouble());
        else
          dm.SetFieldAsIntegerByIndex(fields[k], v.toInt());
      }
    } catch (const std::exception&) {
      // A case that cannot be stored keeps no value; the others go on.
      clearAll();
    }
  });
  interaction().showProgress(QString(), false, 0);

  // Labels and the polynomial codes' value labels through the variable list's own writers.
  ReloadVariableListFromDM();
  VariableList& list = variableList();
  const bool polynomial = stats.options().effectiveLayout() == OccurrenceLayout::Polynomial;
  for (int i = 0; i < list.size(); ++i) {
    VariableInfo& info = list[i];
    const auto at = names.indexOf(info.Name);
    if (at < 0) continue;
    // TOTWORDS gets its fixed label only when it is the appended total, the last name.
    if (info.Name == kTotalWords && stats.options().saveTotal && at == names.size() - 1) {
      info.ShortDesc = QStringLiteral("Total number of words");
      continue;
    }
    if (!vars[std::size_t(at)].label.isEmpty()) info.ShortDesc = vars[std::size_t(at)].label;
    if (polynomial) {
      // Polynomial codes get their own value labels, 1..n for the run's items, and lose any link
      // to another variable's labels.
      info.LinkTo = -1;
      info.ValueLabels.clear();
      for (std::size_t k = 0; k < run.items.size(); ++k)
        info.ValueLabels.add(double(k + 1), run.items[k].text);
    }
  }
  SaveVariableList();
  // The value label file is saved only when polynomial labels were written.
  if (polynomial) SaveValueLabelFile();
  interaction().setStatusPanelText(0, QStringLiteral("Data saved"));
  return true;
}

}  // namespace vx

namespace vx {

int ItemFileTableEntry(int entry) {
  // The table saver's entry for each entry of this dialog, 1..13. Any other entry gives 2.
  static const int table[] = {2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return entry >= 1 && entry <= 13 ? table[entry - 1] : 2;
}

QString ItemFileFilter() {
  const QStringList saver = TableSaverFilter(false).split(u'|');
  // The table saver's entries 8 to 15: two parts each.
  return QStringLiteral(
             "Tab Separated File (*.tab)|*.TAB|Comma Separated File (*.csv)|*.CSV|HTML file "
             "(*.htm;*.html)|*.HTML;*.HTM|XML file (*.xml)|*.XML|JSON file(*.json)|*.json|") +
         saver.mid(14, 16).join(u'|');
}

namespace {

// Ascending case order of the run's cases.
std::vector<int> caseOrder(const AnalysisRun& run) {
  std::vector<int> order(run.cases.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // Stable, so cases of equal number keep their run order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return run.cases[std::size_t(a)].caseNo < run.cases[std::size_t(b)].caseNo;
  });
  return order;
}

// "Saving data file     Percent: " and "Exporting", at most every 200 ms.
class WriterProgress {
 public:
  explicit WriterProgress(bool on) : on_(on) {}
  // Clears progress and status text when the writer ends, also when an exception leaves the
  // writer.
  ~WriterProgress() {
    if (!on_) return;
    interaction().showProgress(QString(), false, 0);
    interaction().setStatusPanelText(0, QString());
  }
  void step(int done, int total) {
    // The first call always shows because the timer is not yet started; later calls within 200 ms
    // are dropped.
    if (!on_ || (timer_.isValid() && timer_.elapsed() < 200)) return;
    timer_.start();
    // Example: 150 of 600 cases done gives 25.
    const int percent = int(100.0 * done / std::max(1, total));
    interaction().setStatusPanelText(
        0, QStringLiteral("Saving data file     Percent: ") + QString::number(percent));
    interaction().showProgress(QStringLiteral("Exporting"), false, percent);
  }

 private:
  bool on_;
  QElapsedTimer timer_;
};

}  // namespace

GridTable ItemStatisticsTable(const ItemStatisticsPerCase& stats, QChar decimal, int maxCases,
                              bool progress) {
  GridTable t;
  // Columns: CASENO, the added variables, the item variables, then TOTWORDS when saveTotal.
  // ItemRows and WriteItemSavFile follow the same order.
  QStringList heading{QStringLiteral("CASENO")};
  const AddedVariableSource& added = stats.addedVariables();
  for (const AddedVariable& v : added.variables) heading << v.name;
  const std::vector<ItemVariable> vars = stats.Variables(false);
  for (const ItemVariable& v : vars) heading << v.name;
  if (stats.options().saveTotal) heading << kTotalWords;
  t.cells.push_back(heading);
  const AnalysisRun& run = stats.run();
  std::vector<int> order = caseOrder(run);
  // A negative `maxCases` keeps every case; otherwise only the lowest case numbers are kept.
  if (maxCases >= 0 && int(order.size()) > maxCases) order.resize(std::size_t(maxCases));
  auto number = [decimal](const QVariant& v) {
    QString s = ItemValueText(v);
    // Only double values take the decimal separator: 0.25 becomes "0,25" with ','. Whole numbers
    // and texts stay as they are.
    if (decimal != u'.' && v.typeId() == QMetaType::Double) s.replace(u'.', decimal);
    return s;
  };
  WriterProgress meter(progress);
  const bool withAdded = !added.variables.empty() && added.texts;
  for (std::size_t n = 0; n < order.size(); ++n) {
    meter.step(int(n), int(order.size()));
    const int i = order[n];
    const RunCase& c = run.cases[std::size_t(i)];
    QStringList row{QString::number(c.caseNo)};
    if (withAdded) {
      QStringList texts = added.texts(c.caseNo);
      // Padded or cut to one text per added variable so the columns stay aligned.
      texts.resize(qsizetype(added.variables.size()));
      row << texts;
    }
    for (const QVariant& v : stats.ValuesOf(i)) row << number(v);
    if (stats.options().saveTotal) row << QString::number(std::lround(c.totalWords));
    t.cells.push_back(row);
  }
  t.columnWidths.assign(std::size_t(heading.size()), 64);
  return t;
}

void WriteItemStataFile(const ItemStatisticsPerCase& stats, const QString& fileName, int version) {
  const ItemStatisticsOptions& o = stats.options();
  const std::vector<ItemVariable> vars = stats.Variables(false);
  const AddedVariableSource& added = stats.addedVariables();
  const int nAdded = added.values ? int(added.variables.size()) : 0;
  const bool polynomial = o.effectiveLayout() == OccurrenceLayout::Polynomial;
  // Text variables hold at most 244 characters before version 13 and 2045 from it on.
  const int maxText = version < 13 ? 244 : 2045;
  const int textSize = std::min(maxText, textWidth(stats));
  TStataObj w;
  w.StataVersion = version;
  // Keywords become names here; the names are settled together so that they stay unique.
  QStringList wanted{QStringLiteral("CASENO")};
  for (int k = 0; k < nAdded; ++k) wanted << added.variables[std::size_t(k)].name;
  for (const ItemVariable& v : vars) wanted << v.name;
  if (o.saveTotal) wanted << kTotalWords;
  for (const QString& name : wanted) {
    TVarInfo v;
    v.vname = name;
    w.varList.push_back(v);
  }
  // All names are fixed together so they stay unique. The list is then emptied and rebuilt by
  // AddVariable in the same order.
  w.FixVariableNames();
  QStringList names;
  for (const TVarInfo& v : w.varList) names << v.vname;
  w.varList.clear();

  w.CreateStataFile(fileName, version);
  // Positions: 0 is CASENO, 1..nAdded the added variables, then the item variables, and TOTWORDS
  // last.
  auto add = [&](int at, const QString& label, VarType type, int size) {
    w.AddVariable(names[at], label, type, size);
    // Restores the fixed name in case AddVariable changed it.
    w.varList.back().vname = names[at];
  };
  add(0, QStringLiteral("Case number"), vtLongInt, 0);
  for (int k = 0; k < nAdded; ++k) {
    const AddedVariable& a = added.variables[std::size_t(k)];
    switch (a.typeCode) {
      case 'S':
        add(k + 1, a.label, vtString, std::clamp(a.size, 1, maxText));
        break;
      case '0':
        add(k + 1, a.label, vtLongInt, 0);
        break;
      case '2':
        add(k + 1, a.label, vtDouble, a.size);
        break;
      case 'D':
        add(k + 1, a.label, vtDate, 0);
        break;
      default:
        add(k + 1, a.label, vtDateTime, 0);
        break;
    }
    // Each labelled variable gets a label list of its own name.
    if (!a.valueLabels.empty()) {
      for (const auto& [value, text] : a.valueLabels) w.AddLabel(names[k + 1], value, text);
      w.AssociateLabelList(names[k + 1], names[k + 1]);
    }
  }
  const int first = nAdded + 1;
  for (std::size_t k = 0; k < vars.size(); ++k)
    add(first + int(k), vars[k].label, vars[k].isText() ? vtString : vtDouble,
        vars[k].isText() ? textSize : 2);
  // The last name is TOTWORDS only when saveTotal added it.
  if (o.saveTotal)
    add(int(names.size()) - 1, QStringLiteral("Total number of words"), vtLongInt, 0);
  if (polynomial) {
    const AnalysisRun& run = stats.run();
    for (std::size_t k = 0; k < run.items.size(); ++k)
      w.AddLabel(QStringLiteral("Content"), qint32(k + 1), run.items[k].text);
    for (std::size_t k = 0; k < vars.size(); ++k)
      w.AssociateLabelList(names[first + int(k)], QStringLiteral("Content"));
  }
  // Positions are reindexed and the header stored once all variables exist, before any row is
  // appended.
  w.ReindexVarAndPositions();
  w.StoreHeader(0);

  const AnalysisRun& run = stats.run();
  const std::vector<int> order = caseOrder(run);
  WriterProgress meter(true);
  for (std::size_t n = 0; n < order.size(); ++n) {
    meter.step(int(n), int(order.size()));
    const int i = order[n];
    const RunCase& c = run.cases[std::size_t(i)];
    w.Append();
    w.SaveAsInteger(0, c.caseNo);
    if (nAdded > 0) {
      const std::vector<QVariant> own = added.values(c.caseNo);
      for (int k = 0; k < nAdded && k < int(own.size()); ++k) {
        const QVariant& v = own[std::size_t(k)];
        if (v.isNull()) continue;
        switch (added.variables[std::size_t(k)].typeCode) {
          case 'S':
            w.SaveAsString(k + 1, v.toString().left(maxText));
            break;
          case '0':
            // Whole numbers beyond about 2.1 billion in size are not stored, so the cell stays
            // missing.
            if (std::fabs(v.toDouble()) < 2.1e9) w.SaveAsInteger(k + 1, std::llround(v.toDouble()));
            break;
          case '2':
            w.SaveAsDouble(k + 1, v.toDouble());
            break;
          default:
            w.SaveAsDate(k + 1, v.toDouble());
            break;
        }
      }
    }
    const std::vector<QVariant> values = stats.ValuesOf(i);
    for (std::size_t k = 0; k < values.size() && k < vars.size(); ++k) {
      const QVariant& v = values[k];
      if (v.isNull()) continue;  // a code slot without an item stays missing
      if (vars[k].isText())
        w.SaveAsString(first + int(k), v.toString().left(textSize));
      else
        w.SaveAsDouble(first + int(k), v.toDouble());
    }
    if (o.saveTotal) w.SaveAsInteger(int(names.size()) - 1, std::lround(c.totalWords));
    w.Post(true);
  }
  // Finalizing comes before closing the file.
  w.FinalizeStataFile(true);
  w.CloseStataFile();
}

namespace {

// The cases' frequencies between the two readings of the SPSS writer, in a private temporary
// file: the engine answers once per case and memory does not grow with the cases.
class FrequencyStore {
 public:
  explicit FrequencyStore(std::size_t perCase) : perCase_(perCase) {
    if (!file_.open())
      throw std::runtime_error(QStringLiteral("Cannot write a temporary file: %1")
                                   .arg(file_.errorString())
                                   .toStdString());
  }
  void add(const std::vector<double>& f) {
    // Copies exactly `perCase_` frequencies, so `f` must hold at least that many. A full buffer of
    // kBlock doubles is written out.
    buffer_.insert(buffer_.end(), f.begin(), f.begin() + qsizetype(perCase_));
    if (buffer_.size() >= kBlock) flush();
  }
  void rewind() {
    // Writes the buffered rest, then starts reading from the file's beginning with an empty
    // buffer.
    flush();
    if (!file_.seek(0)) fail();
    buffer_.clear();
    at_ = 0;
  }
  void next(std::vector<double>& f) {
    // When fewer than a case's frequencies remain, the unread tail moves to the front. The buffer
    // is then refilled to max(kBlock, perCase_) doubles, and a short read throws.
    if (at_ + perCase_ > buffer_.size()) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + qsizetype(at_));
      at_ = 0;
      const std::size_t have = buffer_.size();
      buffer_.resize(std::max(kBlock, perCase_));
      const qint64 bytes = qint64((buffer_.size() - have) * sizeof(double));
      const qint64 got = file_.read(reinterpret_cast<char*>(buffer_.data() + have), bytes);
      if (got < 0) fail();
      buffer_.resize(have + std::size_t(got) / sizeof(double));
      if (buffer_.size() < perCase_) fail();
    }
    f.assign(buffer_.begin() + qsizetype(at_), buffer_.begin() + qsizetype(at_ + perCase_));
    at_ += perCase_;
  }

 private:
  // 131,072 doubles, 1 MiB, per write.
  static constexpr std::size_t kBlock = 1 << 17;  // doubles
  void flush() {
    if (buffer_.empty()) return;
    const qint64 bytes = qint64(buffer_.size() * sizeof(double));
    if (file_.write(reinterpret_cast<const char*>(buffer_.data()), bytes) != bytes) fail();
    buffer_.clear();
  }
  // Any failed write, seek or read throws with the file's error text.
  [[noreturn]] void fail() {
    throw std::runtime_error(
        QStringLiteral("Cannot use a temporary file: %1").arg(file_.errorString()).toStdString());
  }
  std::size_t perCase_;
  QTemporaryFile file_;
  std::vector<double> buffer_;
  std::size_t at_ = 0;
};

// The rows of ItemStatisticsTable one at a time, numbers kept as numbers.
class ItemRows final : public SavRowSource {
 public:
  // The temporary store holds one frequency per run item and case, matching FrequenciesOf's size.
  explicit ItemRows(const ItemStatisticsPerCase& stats)
      : stats_(stats),
        order_(caseOrder(stats.run())),
        store_(std::size_t(stats.run().items.size())),
        meter_(true) {
    const AddedVariableSource& added = stats.addedVariables();
    // Added variables count only when their text function exists, as in ItemStatisticsTable.
    if (!added.variables.empty() && added.texts) added_ = int(added.variables.size());
  }
  int rowCount() const override { return int(order_.size()); }
  void rewind() override {
    // The first rewind starts the first reading; only later ones go back to the store's start.
    if (++readings_ > 1) store_.rewind();
    n_ = 0;
  }
  void next(std::vector<SavCell>& cells) override {
    const int i = order_[n_];
    const RunCase& c = stats_.run().cases[std::size_t(i)];
    // The first reading asks the engine, stores the frequencies and drives the progress. Later
    // readings read them back in the same case order.
    if (readings_ <= 1) {
      meter_.step(int(n_), int(order_.size()));
      freq_ = stats_.FrequenciesOf(i);
      store_.add(freq_);
    } else {
      store_.next(freq_);
    }
    ++n_;
    cells.clear();
    // The case number is a whole number, so the writer need not parse it.
    cells.push_back({SavCell::Whole, {}, double(c.caseNo)});
    if (added_ > 0) {
      QStringList texts = stats_.addedVariables().texts(c.caseNo);
      texts.resize(added_);
      for (QString& t : texts) cells.push_back({SavCell::Text, std::move(t), 0});
    }
    for (const QVariant& v : stats_.ValuesFrom(i, freq_)) {
      // Null values become empty text cells, doubles real, ints whole; other values go through
      // ItemValueText as text.
      if (v.isNull())
        cells.push_back({});
      else if (v.typeId() == QMetaType::Double)
        cells.push_back({SavCell::Real, {}, v.toDouble()});
      else if (v.typeId() == QMetaType::Int)
        cells.push_back({SavCell::Whole, {}, double(v.toInt())});
      else
        cells.push_back({SavCell::Text, ItemValueText(v), 0});
    }
    if (stats_.options().saveTotal)
      cells.push_back({SavCell::Whole, {}, double(std::lround(c.totalWords))});
  }

 private:
  const ItemStatisticsPerCase& stats_;
  std::vector<int> order_;
  FrequencyStore store_;
  WriterProgress meter_;
  std::vector<double> freq_;
  int added_ = 0;
  int readings_ = 0;
  std::size_t n_ = 0;
};

// ItemStatisticsTable written by WriteGridAsSav, without the table.
void WriteItemSavFile(const ItemStatisticsPerCase& stats, const QString& fileName) {
  QStringList headings{QStringLiteral("CASENO")};
  for (const AddedVariable& v : stats.addedVariables().variables) headings << v.name;
  for (const ItemVariable& v : stats.Variables(false)) headings << v.name;
  if (stats.options().saveTotal) headings << kTotalWords;
  ItemRows rows(stats);
  // No column is kept as text, so every text column may become coded.
  WriteRowsAsSav(headings, rows, fileName);
}

}  // namespace

bool WriteItemStatisticsFile(const ItemStatisticsPerCase& stats, const QString& fileName,
                             int entry) {
  const int tableEntry = ItemFileTableEntry(entry);
  // CASENO and TOTWORDS are always counted, so the check allows for the total even when it is not
  // saved.
  const int columns =
      int(stats.Variables(false).size()) + int(stats.addedVariables().variables.size()) + 2;
  if (TableTooBigFor(tableEntry, int(stats.run().cases.size()) + 1, columns)) {
    ShowErrorMessage(QStringLiteral("Table too big for the selected file format!"));
    return false;
  }
  // Table entry 3: delimited text with the locale's decimal separator, and ',' between fields
  // unless that is the separator, then ';'.
  if (tableEntry == 3) {
    const QChar decimal = QLocale().decimalPoint().front();
    WriteGridDelimited(ItemStatisticsTable(stats, decimal, -1, true), fileName,
                       DelimiterFor(u',', decimal));
    return true;
  }
  // Table entry 12 streams the rows to SPSS without building the grid.
  if (tableEntry == 12) {
    WriteItemSavFile(stats, fileName);
    return true;
  }
  if (entry >= 11 && entry <= 13) {
    // Entries 11, 12 and 13 write Stata versions 8, 13 and 14.
    WriteItemStataFile(stats, fileName, entry == 11 ? 8 : entry == 12 ? 13 : 14);
    return true;
  }
  // Every other format takes the grid with '.' as the decimal separator.
  WriteTableFile(ItemStatisticsTable(stats, u'.', -1, true), fileName, tableEntry, {});
  return true;
}

}  // namespace vx
