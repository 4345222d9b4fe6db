/*
 * Writes a classification model as TAB-separated text sections and reads one back to classify new
 * texts. ClassifierModelText builds the lines: the categorization description, the classifier
 * settings, the labels and attributes, then the sections of the chosen classifier.
 * WriteClassifierModel stores those lines both as a plain text file and as an archive.
 * TVXModel::LoadModel gets the lines from either form and passes them to LoadModelText, which
 * fills Analysis, the word lists and ClassifierOptions, then loads naive Bayes or kNN according to
 * the method's first letter. ClassifyThisText works only after a load that set Loaded; it records
 * PredictedValue, which ScoreOf and PredictedScore read afterwards.
 */
#include "classification/ClassificationModel.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "classification/Classification.h"
#include "classification/ClassifierText.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/TextLines.h"
#include "platform/Zip.h"
#include "services/TextUtilities.h"

namespace vx {

namespace {

// Ends every line of the written model text and every line of InfoStr.
const QString kCrLf = QStringLiteral("\r\n");

// Returns the value unchanged when its trimmed form parses as a number, else an empty string; for
// example "3" can label itself while "abc" yields "".
QString numberOrValue(const QString& value) {
  bool ok = false;
  value.trimmed().toDouble(&ok);
  return ok ? value : QString();
}

// A non-integer field throws instead of giving 0, and the loader turns that into a ModelLoadError
// carrying the step reached; surrounding spaces are accepted.
int intField(const QString& text) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok) throw std::runtime_error("not an integer");
  return v;
}

}  // namespace

// --- Writing -----------------------------------------------------------------------------------

QStringList ClassifierModelText(ClassificationState& state, const ClassifierModelInput& input) {
  // Labels first: a model whose classes cannot be told apart by label is refused.
  QStringList labelLines;
  // seen catches duplicate labels; labelOf maps each class value to its final label, which the
  // naive Bayes classes receive below.
  QSet<QString> seen;
  std::map<QString, QString> labelOf;
  for (const auto& [value, rawLabel] : input.classLabels) {
    QString label = rawLabel;
    // Quotes are removed before the emptiness test, so a label made only of quotes counts as
    // missing.
    label.remove(QLatin1Char('"'));
    if (label.isEmpty()) {
      label = numberOrValue(value);
      if (label.isEmpty())
        throw std::runtime_error(
            QStringLiteral("The class \"%1\" has no value label.").arg(value).toStdString());
    }
    // Labels are compared after quote removal, so "A" and A collide and the model is refused.
    if (seen.contains(label))
      throw std::runtime_error(
          QStringLiteral("Two classes have the label \"%1\".").arg(label).toStdString());
    seen.insert(label);
    labelOf[value] = label;
    // One "value TAB label" line per class, in classLabels order; GetLabel reads these back as
    // fields 1 and 2.
    labelLines << value + QLatin1Char('\t') + label;
  }

  // The five settings lines keep a fixed order (Method, Data, Weight, NbKN, Uniform) because
  // LoadModelText reads them by position, classifier[0] to classifier[4].
  QStringList text = input.categorizationLines;
  const ClassificationOptions& o = state.Learned;
  // The learned method, not the currently selected one, decides which classifier's active features
  // and sections are written.
  const bool bayes = o.Method == ClassificationOptions::NaiveBayes;
  text << QStringLiteral("[Classifier settings]") << QStringLiteral("Method\t") + input.methodText
       << QStringLiteral("Data\t") + QString::number(o.LearnUsing)
       << QStringLiteral("Weight\t") + QString::number(state.Options.Weighting)
       << QStringLiteral("NbKN\t") + input.neighboursText
       << QStringLiteral("Uniform\t") +
              (state.Options.UniformPrior ? QStringLiteral("T") : QStringLiteral("F"));

  // Only features marked active in the chosen classifier are listed, each with its weight; a
  // feature past the end of the active vector is skipped. This order fixes the attribute indexes
  // the loader assigns.
  QStringList attributes{QStringLiteral("[Attributes]")};
  const QStringList features = state.Features.Data.Features;
  const std::vector<bool>& used = bayes ? state.Nb.ActiveFeatures : state.Knn.ActiveFeatures;
  for (int f = 0; f < features.size(); ++f)
    if (static_cast<std::size_t>(f) < used.size() && used[static_cast<std::size_t>(f)])
      attributes << features[f] + QLatin1Char('\t') +
                        ModelNumberText(state.FeatureWeightOf(f), input.decimal);

  QStringList classifier;
  if (bayes) {
    text << QStringLiteral("[Labels]") << labelLines << attributes;
    // Each naive Bayes class stat gets the label of its value, or the raw value when classLabels
    // does not name it, before it is serialized.
    for (int i = 0; i < state.Nb.ClassCount(); ++i) {
      const auto it = labelOf.find(state.Nb.Classes.at(i));
      state.Nb.Stat(i).Label = it != labelOf.end() ? it->second : state.Nb.Classes.at(i);
    }
    state.Nb.SaveToStrings(classifier, input.decimal);
  } else {
    // [Database] has three positional lines: the data file name without its folder, the document
    // variables joined by TAB, and the predicted variable.
    text << attributes << QStringLiteral("[Database]") << QFileInfo(input.dataFile).fileName()
         << input.documentVariables.join(QLatin1Char('\t')) << state.Variable;
    text << QStringLiteral("[Labels]") << labelLines;
    state.Knn.SaveToStrings(classifier, input.decimal);
  }
  text << classifier;
  return text;
}

// QSaveFile replaces the text file only on commit; a failed open, a short write or a failed commit
// throws.
void WriteClassifierModel(const QStringList& lines, const QString& base, const QString& versionText,
                          const QString& workFolder) {
  const QString textFile = base + kModelTextExtension;
  QSaveFile f(textFile);
  // The output starts with the UTF-8 byte order mark, and each line is followed by CR LF.
  QByteArray bytes("\xEF\xBB\xBF");
  for (const QString& line : lines) bytes += (line + kCrLf).toUtf8();
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw std::runtime_error(QStringLiteral("Cannot write %1").arg(textFile).toStdString());
  // The archive writer leaves its member files behind: they go to a folder of their own.
  QTemporaryDir work(workFolder.isEmpty()
                         ? QDir::tempPath() + QStringLiteral("/model-XXXXXX")
                         : QDir(workFolder).filePath(QStringLiteral("model-XXXXXX")));
  // The QTemporaryDir removes its folder when it goes out of scope, taking the archive writer's
  // leftover member files with it.
  if (!work.isValid())
    throw std::runtime_error(
        QStringLiteral("Cannot write %1: no work folder").arg(base).toStdString());
  // The archive holds the same lines and is written with the current password from the archive
  // settings.
  ZipStringList(lines, base + kModelArchiveFileExtension, QString(), versionText, work.path(),
                ModelArchivePasswordSettings().current);
}

// --- Reading -----------------------------------------------------------------------------------

QString ModelHeaderField(const QString& line, int n) { return TabField(line, n); }

// Only the first matching header counts. With exact false, section lines that contain the header
// are skipped too. A missing header yields an empty list; for example {"[A]","x","[B]"} with "[A]"
// gives {"x"}.
QStringList ModelSection(const QStringList& lines, const QString& header, bool exact) {
  QStringList out;
  qsizetype start = -1;
  for (qsizetype i = 0; i < lines.size(); ++i)
    if (exact ? lines[i] == header : lines[i].contains(header)) {
      start = i;
      break;
    }
  if (start < 0) return out;
  for (qsizetype i = start + 1; i < lines.size(); ++i) {
    if (lines[i].startsWith(QLatin1Char('['))) break;
    if (!exact && lines[i].contains(header)) continue;
    out << lines[i];
  }
  return out;
}

void TVXModel::Clear() {
  NaiveBayes.Clear();
  Knn.Clear();
  SubstitutionList.clear();
  CexclusionList.clear();
  RuleList.clear();
  CinclusionList.clear();
  ClassifierOptions = ClassifierSettings{};
  InfoStr.clear();
  Loaded = false;
}

// Scans LabelList for the first line whose field 1 equals the value; a value with no such line is
// returned as it is.
QString TVXModel::GetLabel(const QString& value) const {
  for (const QString& line : ClassifierOptions.LabelList)
    if (TabField(line, 1) == value) return TabField(line, 2);
  return value;
}

// Resets state before reading, so a failed load leaves Loaded false and no extracted files from an
// earlier model.
void TVXModel::LoadModel(const QString& fileName) {
  Analysis = Settings{};
  Loaded = false;
  InfoStr.clear();
  ExtractedFiles.clear();
  ExtractFolder.clear();
  if (fileName.isEmpty()) {
    Clear();
    return;
  }
  const QString shown = QFileInfo(fileName).fileName();
  QStringList lines;
  bool before2015 = false;
  try {
    // A name containing the text extension anywhere is read as text; every other name is treated
    // as an archive.
    if (fileName.contains(kModelTextExtension)) {
      QFile f(fileName);
      if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Cannot read %1").arg(fileName).toStdString());
      lines = DecodeTextLines(f.readAll()).lines;
    } else {
      lines = UnZipStringList(fileName);
      // Members written before 2015 carry an older version number in the header.
      QDateTime written = ZipMemberModified(fileName, kModelTextUtf8);
      if (!written.isValid()) written = ZipMemberModified(fileName, kModelTextAnsi);
      before2015 = written.isValid() && written.date() < QDate(2015, 1, 1);
      // Members are extracted only when the caller set WorkFolder; autoRemove is off so
      // ExtractFolder outlives this scope.
      if (!WorkFolder.isEmpty()) {
        // Every other member goes into a folder of its own; unsafe names are refused.
        QTemporaryDir dir(QDir(WorkFolder).filePath(QStringLiteral("model-XXXXXX")));
        dir.setAutoRemove(false);
        if (dir.isValid()) {
          ExtractFolder = dir.path();
          const ModelArchivePasswords p = ModelArchivePasswordSettings();
          // Each of the three passwords is tried with overwrite Never, so a file already extracted
          // by an earlier attempt is not replaced.
          for (const QByteArray& password : {p.current, p.older, QByteArray()})
            ExtractZip(fileName, ExtractFolder, QString(), ZipOverwrite::Never, false, password);
          QDir folder(ExtractFolder);
          // Model text members are deleted from the folder, compared case-insensitively, since
          // their lines are already read; the rest go into ExtractedFiles with full paths.
          for (const QString& name : folder.entryList(QDir::Files)) {
            if (name.compare(kModelTextAnsi, Qt::CaseInsensitive) == 0 ||
                name.compare(kModelTextUtf8, Qt::CaseInsensitive) == 0)
              folder.remove(name);
            else
              ExtractedFiles << folder.filePath(name);
          }
        }
      }
    }
  } catch (const std::exception& e) {
    // Reading failures are reported as step 2, the step that LoadModelText starts from.
    throw ModelLoadError(QStringLiteral("%1: Error on line #2 (%2)")
                             .arg(shown, QString::fromUtf8(e.what()))
                             .toStdString());
  }
  LoadModelText(lines, shown, before2015);
}

void TVXModel::LoadModelText(const QStringList& linesIn, const QString& shownName,
                             bool archiveDate2014) {
  // The lines are copied because the header line may be rewritten below.
  QStringList lines = linesIn;
  Analysis = Settings{};
  Loaded = false;
  CategorizationList.clear();
  CexclusionList.clear();
  SubstitutionList.clear();
  RuleList.clear();
  ClassifierOptions = ClassifierSettings{};
  InfoStr = QStringLiteral("Filename:\t") + shownName + kCrLf + kCrLf;
  // step_ is set before each phase that may throw; the catch puts its value into the error
  // message.
  step_ = 2;
  try {
    if (lines.isEmpty()) throw std::runtime_error("no model text");
    // fields[10] is header field 11; for older archive members "7" becomes "6", which lowers
    // VerbolexVersion and switches the rule layout read below.
    if (archiveDate2014) {
      QStringList fields = lines[0].split(QLatin1Char('\t'));
      if (fields.size() > 10 && fields[10] == QLatin1String("7")) {
        fields[10] = QStringLiteral("6");
        lines[0] = fields.join(QLatin1Char('\t'));
      }
    }
    HeaderLine = lines[0];
    Settings& a = Analysis;
    step_ = 3;
    // Header fields are 1-based TAB fields; a non-empty field 2 turns exclusion on.
    a.IsExclusionActive = !ModelHeaderField(HeaderLine, 2).isEmpty();
    a.PreprocessingRoutine = ModelHeaderField(HeaderLine, 4);
    a.isPreprocessing = !a.PreprocessingRoutine.isEmpty();
    a.LemmatizationFile = ModelHeaderField(HeaderLine, 3);
    a.isLemmatization = !a.LemmatizationFile.isEmpty();
    InfoStr += QStringLiteral("Preprocessing:\t") +
               (a.isPreprocessing ? a.PreprocessingRoutine : QStringLiteral("<none>")) + kCrLf;
    InfoStr += QStringLiteral("Lemmatization:\t") +
               (a.isLemmatization ? a.LemmatizationFile : QStringLiteral("<none>")) + kCrLf;
    step_ = 4;
    const QString options = ModelHeaderField(HeaderLine, 6);
    if (options.isEmpty()) throw std::runtime_error("empty option field");
    // flag(i) tests 1-based character i of the option field for 'T'; positions past the end are
    // false. For example, with "FFTF", flag(3) is true and flag(7) is false.
    const auto flag = [&options](int i) {
      return options.size() >= i && options[i - 1] == QLatin1Char('T');
    };
    a.isOverlap = flag(3);
    a.InBraces = flag(7);
    a.IgnoreBracket = flag(8);
    a.InBracket = flag(9);
    a.ProcessNumeric = flag(11);
    a.CaseSensitive = flag(12);
    const QString chars = ModelHeaderField(HeaderLine, 9);
    // Field 9 is split at the first character code 1: ValidChars1 gets the part before it,
    // ValidChars2 at most 255 characters after it; without the separator everything goes to
    // ValidChars1.
    const qsizetype one = chars.indexOf(QChar(1));
    a.ValidChars1 = one < 0 ? chars : chars.left(one);
    a.ValidChars2 = one < 0 ? QString() : chars.mid(one + 1, 255);
    bool ok = false;
    const int version = ModelHeaderField(HeaderLine, 11).trimmed().toInt(&ok);
    // A missing, non-numeric or zero version is read as 7.
    a.VerbolexVersion = ok && version != 0 ? version : 7;
    a.StemmingFile = ModelHeaderField(HeaderLine, 12);
    a.isStemming = !a.StemmingFile.isEmpty();
    a.DictVersion = ModelHeaderField(HeaderLine, 13);
    const int stemmer = ModelHeaderField(HeaderLine, 14).trimmed().toInt(&ok);
    a.StemmerIndex = ok ? stemmer : -1;

    step_ = 5;
    const QStringList settings = ModelSection(lines, QStringLiteral("[SETTINGS]"), true);
    for (const QString& line : settings)
      if (line.startsWith(QLatin1String("Description="))) {
        // Takes the text after the 12 characters of "Description=" on the first such line only.
        a.ModelDescription = DecodeIniText(line.mid(12));
        break;
      }
    // These sections are found by containment, not by exact header match.
    CexclusionList = ModelSection(lines, QStringLiteral("[Exclusion list]"), false);
    step_ = 51;
    InfoStr += QStringLiteral("Excluded words:\t%1").arg(CexclusionList.size()) + kCrLf;
    SubstitutionList = ModelSection(lines, QStringLiteral("[Substitution list]"), false);
    // The count shown includes lines that the next step drops because they have no TAB.
    InfoStr += QStringLiteral("Substitutions: \t%1").arg(SubstitutionList.size()) + kCrLf;
    SubstitutionList.removeIf([](const QString& l) { return !l.contains(QLatin1Char('\t')); });
    step_ = 52;
    QSet<QString> dictionary;
    // Keeps only the first occurrence of each whole line, in input order.
    const auto addDictionaryLine = [this, &dictionary](const QString& line) {
      if (dictionary.contains(line)) return;
      dictionary.insert(line);
      CategorizationList << line;
    };
    const QStringList categorization =
        ModelSection(lines, QStringLiteral("[Categorization list]"), false);
    // Fields are reordered to 2, 1, 3; for example "a TAB b TAB c" becomes "b TAB a TAB c".
    for (const QString& line : categorization)
      addDictionaryLine(TabField(line, 2) + QLatin1Char('\t') + TabField(line, 1) +
                        QLatin1Char('\t') + TabField(line, 3));
    step_ = 53;
    InfoStr += QStringLiteral("Categorization:\t%1").arg(categorization.size()) + kCrLf;
    step_ = 6;
    for (const QString& line : ModelSection(lines, QStringLiteral("[Rules]"), false)) {
      ModelRuleInfo r;
      r.Name = TabField(line, 1);
      r.TargetItem = TabField(line, 2);
      // Versions below 7 take MatchAll from field 5 and count one condition, or two when field 7
      // is non-empty; from version 7 on, fields 3 and 4 hold the count and the flag.
      if (a.VerbolexVersion < 7) {
        r.MatchAll = intField(TabField(line, 5)) != 0;
        r.NbConditions = TabField(line, 7).isEmpty() ? 1 : 2;
      } else {
        r.NbConditions = intField(TabField(line, 3));
        r.MatchAll = intField(TabField(line, 4)) != 0;
      }
      RuleList.push_back(r);
    }
    step_ = 69;
    InfoStr += QStringLiteral("Rules:\t%1").arg(RuleList.size()) + kCrLf;
    step_ = 7;
    const QStringList statistics = ModelSection(lines, QStringLiteral("[Statistics]"), false);
    // The first three lines give cases, words and processed, in that order, from field 2. The
    // comma-to-dot parse only checks the field: the first unreadable field stops the loop, leaving
    // later totals at 0.
    if (statistics.size() >= 3) {
      double* totals[] = {&a.TotalCases, &a.TotalWords, &a.TotalProcessed};
      for (int i = 0; i < 3; ++i) {
        const QString field = TabField(statistics[i], 2).trimmed();
        bool good = false;
        QString(field).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&good);
        if (!good) break;
        *totals[i] = ReadModelNumber(field);
      }
    }
    CinclusionList.clear();
    const QStringList inclusion = ModelSection(lines, QStringLiteral("[Inclusion list]"), false);
    // bare is a snapshot of the dictionary lines taken before the inclusion items. An item not
    // found there as a whole line is added as "item TAB item TAB 1".
    const QSet<QString> bare(CategorizationList.begin(), CategorizationList.end());
    for (const QString& line : inclusion) {
      const QString item = TabField(line, 1);
      // Every inclusion line is kept with its value, duplicates included; the list is sorted at
      // the end.
      CinclusionList.emplace_back(item, ReadModelNumber(TabField(line, 2)));
      if (!bare.contains(item))
        addDictionaryLine(item + QLatin1Char('\t') + item + QStringLiteral("\t1"));
    }
    step_ = 8;
    InfoStr += QStringLiteral("Dictionary items:\t%1").arg(inclusion.size()) + kCrLf + kCrLf;

    ClassifierSettings& c = ClassifierOptions;
    const QStringList classifier =
        ModelSection(lines, QStringLiteral("[Classifier settings]"), true);
    if (classifier.isEmpty()) {
      InfoStr += QStringLiteral("Classifier:\t<none>") + kCrLf;
    } else {
      // Settings are read by position; fewer than five lines, or a non-integer Data, Weight or
      // NbKN, throws.
      if (classifier.size() < 5) throw std::runtime_error("classifier settings incomplete");
      c.Method = TabField(classifier[0], 2);
      c.DataType = intField(TabField(classifier[1], 2));
      c.FeatureWeight = intField(TabField(classifier[2], 2));
      c.KNNv = intField(TabField(classifier[3], 2));
      c.isUniform = TabField(classifier[4], 2) == QLatin1String("T");
      static const char* const kinds[] = {"Occurrence", "Frequency", "% of Words", "% of Keywords"};
      static const char* const weights[] = {"", " x IDF", " x CHI", " x MAX"};
      InfoStr += QStringLiteral("Classifier:\t") + c.Method + kCrLf;
      // DataType and FeatureWeight are clamped to 0 to 3 only to pick the text shown; the stored
      // values are unchanged.
      InfoStr += QStringLiteral("Data:\t") + QLatin1String(kinds[std::clamp(c.DataType, 0, 3)]) +
                 QLatin1String(weights[std::clamp(c.FeatureWeight, 0, 3)]) + kCrLf;
    }
    step_ = 9;
    for (const QString& line : ModelSection(lines, QStringLiteral("[Attributes]"), true)) {
      const QString name = TabField(line, 1);
      c.AttributeList << name;
      const QString w = TabField(line, 2).trimmed();
      bool good = false;
      QString(w).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&good);
      // A missing or unreadable weight becomes 1.0, so AttributeWeights stays parallel to
      // AttributeList.
      c.AttributeWeights.push_back(good ? ReadModelNumber(w) : 1.0);
    }
    InfoStr += QStringLiteral("Attributes:\t%1").arg(c.AttributeList.size()) + kCrLf;
    step_ = 10;
    const int n = static_cast<int>(c.AttributeList.size());
    // B has one slot per attribute and is refilled by each ClassifyThisText call.
    B.assign(static_cast<std::size_t>(n), 0.0);
    // The first letter 'N' selects naive Bayes and 'K' kNN; any other method loads no classifier,
    // and both predicates in ClassifyThisText then fail.
    if (c.Method.startsWith(QLatin1Char('N'))) {
      step_ = 11;
      c.LabelList = ModelSection(lines, QStringLiteral("[Labels]"), true);
      step_ = 13;
      NaiveBayes.Reset(n);
      NaiveBayes.UniformPrior = c.isUniform;
      step_ = 14;
      NaiveBayes.LoadFromStrings(ModelSection(lines, QStringLiteral("[Naive bayes]"), true));
      step_ = 10;
      InfoStr += QStringLiteral("Number of classes:\t%1").arg(NaiveBayes.ClassCount()) + kCrLf;
    } else if (c.Method.startsWith(QLatin1Char('K'))) {
      // The writer puts the text variables on line 2 and the variable to predict on line 3.
      const QStringList database = ModelSection(lines, QStringLiteral("[Database]"), true);
      // value() yields an empty string when the section is shorter than three lines.
      c.DatabaseName = database.value(0);
      c.IndepVar = database.value(1);
      c.Depvar = database.value(2);
      Knn.Reset(n);
      c.LabelList = ModelSection(lines, QStringLiteral("[Labels]"), true);
      Knn.LoadInvertedIndex(ModelSection(lines, QStringLiteral("[INVERTED INDEX]"), true));
      const QStringList examples = ModelSection(lines, QStringLiteral("[KNN INDEX]"), true);
      Knn.LoadExamples(examples);
      Knn.NumberOfNeighbours = c.KNNv;
      InfoStr += QStringLiteral("Number of neighbors:\t%1").arg(c.KNNv) + kCrLf;
      InfoStr += QStringLiteral("Indexed documents:\t%1").arg(examples.size()) + kCrLf;
      InfoStr += QStringLiteral(" Number of classes:\t%1").arg(Knn.ClassesList.size()) + kCrLf;
    }
    step_ = 16;
    if (!a.ModelDescription.isEmpty()) InfoStr += kCrLf + kCrLf + a.ModelDescription;
    // Maps each attribute name to its position; a repeated name keeps its last position.
    for (int i = 0; i < n; ++i) c.AttributeIndex[c.AttributeList[i]] = i;
    // Pairs sort by item, then by value.
    std::sort(CinclusionList.begin(), CinclusionList.end());
    step_ = 17;
    // Loaded becomes true only after every step has passed.
    Loaded = true;
  } catch (const std::exception& e) {
    // Any exception, including those from the classifier loaders, becomes a ModelLoadError naming
    // the file and the step.
    throw ModelLoadError(QStringLiteral("%1: Error on line #%2 (%3)")
                             .arg(shownName)
                             .arg(step_)
                             .arg(QString::fromUtf8(e.what()))
                             .toStdString());
  }
}

// The earlier prediction is cleared first, so an early return leaves no stale value for ScoreOf.
QString TVXModel::ClassifyThisText(const QString& text, const Categorizer& categorize) {
  PredictedKNN.clear();
  PredictedValue.clear();
  if (!Loaded || !categorize) return {};
  double tokens = 0;
  // Letter case is kept when the model was trained so.
  const std::vector<std::pair<QString, double>> found =
      categorize(Analysis.CaseSensitive ? text : text.toUpper(), tokens);
  if (found.empty()) return {};
  double keywords = 0;
  // The sum of positive counts goes to TransformValue together with the token count.
  for (const auto& [name, count] : found) keywords += count > 0 ? count : 0;
  // B is zeroed on each call so that attributes absent from this text stay 0.
  std::fill(B.begin(), B.end(), 0.0);
  const ClassifierSettings& c = ClassifierOptions;
  bool any = false;
  for (const auto& [name, count] : found) {
    const auto it = c.AttributeIndex.find(name);
    // Categories that are not model attributes are ignored; if none match, no prediction is made.
    if (it == c.AttributeIndex.end()) continue;
    const auto i = static_cast<std::size_t>(it->second);
    // The same transform and weights as the window that trained the model.
    const double weight = i < c.AttributeWeights.size() ? c.AttributeWeights[i] : 1.0;
    B[i] = TransformValue(count, c.DataType, tokens, keywords, weight);
    any = true;
  }
  if (!any) return {};
  // kNN is checked before naive Bayes. PredictedValue keeps the raw class value, while the
  // returned text is its label.
  if (isKnn()) {
    PredictedKNN = Knn.Classify(B);
    PredictedValue = PredictedKNN;
    return PredictedKNN.isEmpty() ? QString() : GetLabel(PredictedKNN);
  }
  if (isBayes()) {
    PredictedValue = NaiveBayes.Classify(B);
    return PredictedValue.isEmpty() ? QString() : GetLabel(PredictedValue);
  }
  return {};
}

// For kNN the score is the class's votes divided by the neighbour count, for example 3 of 5 gives
// 0.6; for naive Bayes it is the class's stored probability. An unknown value, or zero neighbours,
// gives 0.
double TVXModel::ScoreOf(const QString& value) const {
  if (isKnn()) {
    const int i = Knn.ClassesList.indexOf(value);
    return i >= 0 && Knn.NumberOfNeighbours > 0
               ? static_cast<double>(Knn.GetClassVotes(i)) / Knn.NumberOfNeighbours
               : 0;
  }
  if (isBayes()) {
    const int i = NaiveBayes.Classes.indexOf(value);
    return i >= 0 ? static_cast<double>(NaiveBayes.Stat(i).Probability) : 0;
  }
  return 0;
}

// Score of the last prediction; with no prediction the lookup of the empty value returns 0 unless
// a class has an empty value.
double TVXModel::PredictedScore() const { return ScoreOf(PredictedValue); }

}  // namespace vx
