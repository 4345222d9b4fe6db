/*
 * Builds what applying a saved model to a data file needs, and runs the pass over its cases.
 * ScoreVariableNames and ClassifyFieldList give the new variables. LabelValues maps the model's
 * labels to the integers that are written. ClassifyAllCases walks the cases through a
 * ClassifyCaseTarget, asks the model for a label per case and writes the label's value with
 * rounded scores. ModelEngineInstance owns one engine instance configured from the model's lists
 * and settings, and ParseCategoryCounts turns that instance's text output into sorted category
 * counts.
 */
#include "classification/ModelApplication.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

#include "classification/ClassifierText.h"
#include "data/Varorder.h"
#include "engine/TW_Common_Interface.h"
#include "services/Folders.h"

namespace vx {

QStringList ScoreVariableNames(const ClassifyRunOptions& o, const QStringList& labelList) {
  QStringList names;
  // Without SaveScore there are no score variables; with a single score only ScoreVarName is used
  // and the label list is ignored.
  if (!o.SaveScore) return names;
  if (!o.AllClasses) return {o.ScoreVarName};
  QSet<QString> taken;
  for (int i = 0; i < labelList.size(); ++i) {
    QString name = o.UseClassName ? MakeValidVarName(TabField(labelList[i], 2), i + 1)
                                  : o.Prefix + QString::number(i + 1);
    // Two labels may make the same name; the restructure needs distinct ones.
    for (int k = 2; taken.contains(name.toUpper()) && k < 1000; ++k) {
      const QString suffix = QString::number(k);
      name = name.left(std::max<qsizetype>(1, 10 - suffix.size())) + suffix;
    }
    taken.insert(name.toUpper());
    names << name;
  }
  return names;
}

QString ClassifyFieldList(const QString& varName, const QStringList& scoreNames) {
  // For example, "CLASS" with scores S1 and S2 gives
  // "CLASS,I,4,NULL;S1,DOUBLE,8,4,NULL;S2,DOUBLE,8,4,NULL"; with no scores only the first entry
  // remains.
  QString list = varName + QStringLiteral(",I,4,NULL");
  for (const QString& s : scoreNames)
    list += QLatin1Char(';') + s + QStringLiteral(",DOUBLE,8,4,NULL");
  return list;
}

QString OverwriteQuestion(const QStringList& existing) {
  return QStringLiteral("Do you want to overwrite ") + existing.join(QStringLiteral(", ")) +
         QLatin1Char('?');
}

// std::nearbyint follows the current rounding mode, which is round-to-nearest-even by default:
// 0.123456 becomes 1234.56, then 1235, then 0.1235.
double RoundScore(double v) { return std::nearbyint(v * 10000.0) / 10000.0; }

std::map<QString, int> LabelValues(const QStringList& labelList) {
  std::map<QString, int> out;
  for (const QString& line : labelList) {
    bool ok = false;
    // Lines whose first field is not an integer are skipped, and emplace keeps the first value
    // when a label repeats.
    const int value = TabField(line, 1).trimmed().toInt(&ok);
    if (ok) out.emplace(TabField(line, 2), value);
  }
  return out;
}

ClassifyRunResult ClassifyAllCases(TVXModel& model, const TVXModel::Categorizer& categorize,
                                   ClassifyCaseTarget& cases, const ClassifyRunOptions& o,
                                   const QStringList& scoreNames, const QStringList& textVariables,
                                   const std::function<bool(int, int)>& progress) {
  ClassifyRunResult r;
  const std::map<QString, int> values = LabelValues(model.ClassifierOptions.LabelList);
  // total is read once before the pass and is only passed on to progress.
  const int total = cases.recordCount();
  for (cases.first(); !cases.eof(); cases.next()) {
    ++r.processed;
    QString text;
    // A blank follows each variable's text, so "a" and "b" give "a b ", and words of adjacent
    // variables never run together.
    for (const QString& v : textVariables) text += cases.text(v) + QLatin1Char(' ');
    const QString label = model.ClassifyThisText(text, categorize);
    const auto it = values.find(label);
    // A case whose label is empty or not in the label list is counted as processed but left
    // unchanged, so written can be less than processed.
    if (!label.isEmpty() && it != values.end()) {
      cases.edit();
      cases.setInteger(o.VarName, it->second);
      if (o.SaveScore) {
        if (!o.AllClasses) {
          if (!scoreNames.isEmpty())
            cases.setFloat(scoreNames[0], RoundScore(model.PredictedScore()));
        } else {
          const QStringList& labels = model.ClassifierOptions.LabelList;
          // Scores are matched to variables by position in the label list, and ScoreOf is asked by
          // each line's value field; labels or names beyond the shorter list are left out.
          for (int i = 0; i < labels.size() && i < scoreNames.size(); ++i)
            cases.setFloat(scoreNames[i], RoundScore(model.ScoreOf(TabField(labels[i], 1))));
        }
      }
      cases.post();
      ++r.written;
    }
    // Progress is asked after every case, whether it was written or not. Returning true keeps the
    // current case's changes and ends the pass with stopped set.
    if (progress && progress(r.processed, total)) {
      r.stopped = true;
      break;
    }
  }
  return r;
}

std::vector<std::pair<QString, double>> ParseCategoryCounts(const QString& lines) {
  std::vector<std::pair<QString, double>> out;
  // Both LF and CRLF line ends are accepted, and empty lines are dropped.
  for (const QString& line :
       lines.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    // A line with no '=', or with '=' first, has no category and is skipped; an unreadable count
    // becomes 0 and the line is kept.
    if (eq <= 0) continue;
    bool ok = false;
    const double count = line.mid(eq + 1).trimmed().toDouble(&ok);
    out.emplace_back(line.left(eq), ok ? count : 0);
  }
  // Pairs sort by category name and then by count, so "B=1" and "A=2" come back as ("A",2),
  // ("B",1).
  std::sort(out.begin(), out.end());
  return out;
}

ModelEngineInstance::ModelEngineInstance(const TVXModel& model) {
  // Only this instance id is configured and queried, so the program's other instances keep their
  // settings.
  id_ = twCommon_ContentAnalysis_Create();
  const TVXModel::Settings& a = model.Analysis;
  const QString nl = QStringLiteral("\n");
  twCommon_ContentAnalysis_SetExclusionList(model.CexclusionList.join(nl), id_);
  twCommon_ContentAnalysis_SetExclusionIsActive(true, id_);
  twCommon_ContentAnalysis_DictionaryCustom(model.CategorizationList.join(nl), id_);
  twCommon_ContentAnalysis_SetDictionaryIsActive(true, id_);
  // Substitution lines "from TAB to" are passed on as "from=to" lines, and substitution is
  // switched on only when the model has any.
  if (!model.SubstitutionList.isEmpty()) {
    QStringList pairs;
    for (const QString& line : model.SubstitutionList)
      pairs << TabField(line, 1) + QLatin1Char('=') + TabField(line, 2);
    twCommon_ContentAnalysis_SetSubstitutionList(pairs.join(nl), id_);
    twCommon_ContentAnalysis_SetSubstitutionIsActive(true, id_);
  }
  twCommon_ContentAnalysis_SetAcceptedCharacters(a.ValidChars1, id_);
  twCommon_ContentAnalysis_SetAcceptNumericalCharacters(a.ProcessNumeric, id_);
  twCommon_ContentAnalysis_SetEmbeddedCharacters(a.ValidChars2, id_);
  twCommon_ContentAnalysis_SetTextInBracketsOnly(a.InBracket, id_);
  twCommon_ContentAnalysis_SetTextNotInBracesOnly(a.InBraces, id_);
  twCommon_ContentAnalysis_SetTextNotInBracketsOnly(a.IgnoreBracket, id_);
  // Letter case and stemming as the model was trained.
  twCommon_ContentAnalysis_SetCaseSensitive(a.CaseSensitive, id_);
  // The language is set only when stemming is on, while the active flag is set in either case.
  if (a.isStemming) twCommon_ContentAnalysis_SetStemmerLanguage(a.StemmingFile, id_);
  twCommon_ContentAnalysis_SetStemmerIsActive(a.isStemming, id_);
  // Only the last path component of the model's lemmatization file is kept, and it is looked up in
  // the program's proof folder.
  if (a.isLemmatization)
    twCommon_ContentAnalysis_SetLemmatizerFileName(
        QDir(programFolders().ProgramProofFolder).filePath(QDir(a.LemmatizationFile).dirName()),
        id_);
  twCommon_ContentAnalysis_SetLemmatizerIsActive(a.isLemmatization, id_);
}

ModelEngineInstance::~ModelEngineInstance() {
  // Destroy is called only for a non-negative id_.
  if (id_ >= 0) twCommon_ContentAnalysis_Destroy(id_);
}

std::vector<std::pair<QString, double>> ModelEngineInstance::categorize(const QString& text,
                                                                        double& tokens) {
  const QString lines = twCommon_ContentAnalysis_CategoriesAndFrequenciesFromText(text, id_);
  // The token count is read after the categorization call, so it describes this text.
  tokens = twCommon_ContentAnalysis_NumberOfTokensInDocument(id_);
  return ParseCategoryCounts(lines);
}

}  // namespace vx
