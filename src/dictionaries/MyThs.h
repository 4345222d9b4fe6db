#pragma once
// The two thesaurus formats: packages ".vth" (a zip of ".flex" forms, ".sidx"
// synonym keys and ".sdat" synonym records) and the legacy "ENGLISH.THS".
//
// A package is never unpacked as it stands: only its three expected members
// are read, the forms and keys into memory and the synonym records into a
// private temporary folder, and a package holding anything else (other
// members, folders, links, members that expand past the limit) is refused.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class TThesaurus {
 public:
  // Largest size a member may expand to.
  static constexpr qint64 MaxMemberSize = qint64(256) << 20;

  // Opens the package (its extension is replaced by ".vth"); `folder` receives
  // the private folder of the synonym records (the work folder when empty).
  // Throws std::runtime_error when the package is refused or ".sdat" is missing.
  explicit TThesaurus(const QString& fileName, const QString& folder = QString());
  virtual ~TThesaurus();
  TThesaurus(const TThesaurus&) = delete;
  TThesaurus& operator=(const TThesaurus&) = delete;

  // The headword(s) of a form, one per line; the form itself when unknown.
  QString GetHeadwords(const QString& form) const;
  // The headword, then each of its forms, joined by CR LF.
  QString GetForms(const QString& headword) const;
  // Each synonym followed by CR LF; empty without an entry.
  QString GetSynonyms(const QString& word) const;
  // Sorted, without repeats: the synonyms and every form of each, each line ending in CR LF.
  QString GetSynonymsWithForms(const QString& word) const;

  int HeadwordCount() const { return int(headwords_.size()); }
  int FormCount() const { return int(forms_.size()); }
  QString BasePath() const { return basePath_; }

 private:
  struct Headword {
    QString word;
    std::vector<int> forms;
  };
  struct Form {
    QString form;
    int headword;
  };
  struct Key {
    QString key;
    quint32 position;
  };
  void loadForms(const QByteArray& text);
  void loadIndex(const QByteArray& text);
  int findHeadword(const QString& word) const;
  QStringList synonymList(const QString& word) const;

  QTemporaryDir dir_;
  QString basePath_;
  std::vector<Headword> headwords_;
  std::vector<Form> forms_;
  std::vector<Key> index_;
  mutable QFile data_;
};

// Splits the CR LF text of the lookups into its lines.
QStringList ThesaurusLines(const QString& text);

// --- Legacy "ENGLISH.THS" --------------------------------------------------------------

struct Entry {
  QString Wrd;
  quint16 WPlc = 0;
  int SCnt = 0;  // at most 90 kept
  quint8 Back = 0;
  int CLen = 0;
  std::array<QString, 91> Lst;  // 1..90
  std::array<int, 91> SSCnt{};
  std::array<quint16, 91> Place{};
};

struct ThesaurusData {
  QStringList MasterList;  // sorted, no repeats: the last lookup's synonyms
  bool ThesaurusOpen = false;
  QFile ThesaurusFile;
  std::array<quint16, 26 * 26> Bases{};
  Entry MasterPointer;
};

std::unique_ptr<ThesaurusData> LegacyThesaurusCreate();
// True when the file opened and its signature matched.
bool LegacyThesaurusOpen(ThesaurusData& data, const QString& fileName);
// Fills MasterList with the synonyms of the word and returns it; a read that
// fails inside an entry throws.
const QStringList& LegacyThesaurusSynonyms(ThesaurusData& data, const QString& word);
void LegacyThesaurusClose(ThesaurusData& data);
void LegacyThesaurusFree(std::unique_ptr<ThesaurusData>& data);

// The letter group of a code byte 128 to 252 of the legacy file; empty otherwise.
QString LegacyLetterGroup(quint8 code);

}  // namespace vx
