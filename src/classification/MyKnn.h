// k nearest neighbours by cosine similarity over an inverted index: only the
// examples sharing a feature with the query are touched.
#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <vector>

#include "classification/ClassList.h"

namespace vx {

struct LearnedValues {
  QString Class;
  int Group = -1;  // fold or record number when learned, -1 when loaded
  double Norm = 0;
  QString Description;
};

struct Posting {
  double Value = 0;
  int Example = 0;
};

// Scratch of one classification: example scores and the class votes. One per
// worker, so several threads can classify against the same learned examples.
struct KnnQuery {
  std::vector<long double> Score;
  std::vector<std::size_t> Touched;    // examples whose score left 0
  std::vector<int> VoteCount;          // parallel to ClassesList
  std::vector<double> VoteSimilarity;  // parallel to ClassesList
  QString OrdinalClass;                // chosen by the last ordinal rule
};

class TKNN {
 public:
  explicit TKNN(int n = 0);

  void Reset(int n);
  void Clear();
  void SetActive(int feature, bool flag);
  bool IsActive(int feature) const;

  // Throws std::out_of_range for a vector shorter than n.
  void AddExample(int exampleId, int group, const QString& description, const QString& className,
                  std::span<const double> values);
  // The class chosen for the vector, or empty. The votes stay in the classifier.
  QString Classify(std::span<const double> values);
  // The same with example m (1-based) and its group left out, and the ordinal
  // rule; m outside 1..examples leaves nothing out.
  QString ClassifyLeaveOut(std::span<const double> values, int m);
  // Thread-safe forms: the votes go to `query`.
  QString Classify(std::span<const double> values, KnnQuery& query) const;
  QString ClassifyLeaveOut(std::span<const double> values, int m, KnnQuery& query) const;
  int GetClassVotes(int classIndex) const;
  double GetClassSimilarity(int classIndex) const;

  void SaveToStrings(QStringList& list, QChar decimal = QChar()) const;
  // Lines after "[INVERTED INDEX]"; clears first. Throws std::runtime_error for
  // an example index that is not an integer.
  void LoadInvertedIndex(const QStringList& lines);
  // Lines after "[KNN INDEX]"; appends.
  void LoadExamples(const QStringList& lines);

  int FeatureCount = 0;
  int NumberOfNeighbours = 3;
  bool OrdinalRule = false;
  std::vector<bool> ActiveFeatures;
  std::vector<std::vector<Posting>> Postings;
  ClassNameList ClassesList;
  QStringList ExampleIds;  // LearnedExamples: text = id
  std::vector<LearnedValues> Examples;
  QString LastOrdinalClass;

 private:
  QString score(std::span<const double> values, int leftOutGroupOf, KnnQuery& query) const;
  QString ordinal(const QString& voted, KnnQuery& query) const;
  KnnQuery own_;
};

}  // namespace vx
