// Writes the English thesaurus package and the English lemma list from the
// WordNet database, run at build time:
//   vx_make_thesaurus <wordnet folder> <American.pdct> <WordNet.vth> <English.lemm>
// Headwords are WordNet's one-word lemmas; their forms come from the
// exception lists and from regular inflection, a regular form only when the
// spelling dictionary knows it (a missing dictionary leaves regular forms out).
// Synonyms are the one-word members of the same synsets; record references are
// 16-bit, so the keys are limited to words that have synonyms.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <map>

#include "dictionaries/TwSpellcheck.h"
#include "dictionaries/WordNet.h"
#include "platform/AnsiCodec.h"
#include "platform/Zip.h"

namespace {

using vx::WordNet;
using vx::WordNetPos;

// Only lowercase a, e, i, o and u count, so y is treated as a consonant.
bool isVowel(QChar c) { return QStringLiteral("aeiou").contains(c); }

bool endsWithAny(const QString& w, std::initializer_list<const char*> endings) {
  for (const char* e : endings)
    if (w.endsWith(QLatin1String(e))) return true;
  return false;
}

// Produces candidate spellings only: words shorter than two letters give none, and both spellings
// of some forms are produced. For example, the verb "stop" gives stops, stoped, stoping, stopped
// and stopping, and run keeps only the forms the spelling dictionary knows.
QStringList regularForms(const QString& w, WordNetPos pos) {
  QStringList out;
  if (w.size() < 2) return out;
  const QChar last = w.back();
  // For "carry" the letter before y is r, so this is true and the plural is "carries"; for "play"
  // it is a, so the plural is "plays".
  const bool consonantY = last == u'y' && !isVowel(w[w.size() - 2]);
  const QString stemY = w.left(w.size() - 1);
  auto plural = [&] {
    if (consonantY)
      out << stemY + QStringLiteral("ies");
    else if (endsWithAny(w, {"s", "x", "z", "ch", "sh"}))
      out << w + QStringLiteral("es");
    else
      out << w + QStringLiteral("s");
  };
  switch (pos) {
    case WordNetPos::Noun:
      plural();
      break;
    case WordNetPos::Verb:
      plural();
      // For "tie" this gives tied and tying, for "agree" agreed and agreeing, for "bake" baked and
      // baking.
      if (last == u'e') {
        out << w + QStringLiteral("d");
        if (w.endsWith(QLatin1String("ie")))
          out << w.left(w.size() - 2) + QStringLiteral("ying");
        else if (w.endsWith(QLatin1String("ee")))
          out << w + QStringLiteral("ing");
        else
          out << stemY + QStringLiteral("ing");
      } else if (consonantY) {
        out << stemY + QStringLiteral("ied") << w + QStringLiteral("ing");
      } else {
        out << w + QStringLiteral("ed") << w + QStringLiteral("ing");
        // These are the doubled-consonant variants, for example "stopped" next to "stoped".
        out << w + last + QStringLiteral("ed") << w + last + QStringLiteral("ing");
      }
      break;
    case WordNetPos::Adjective:
      // For "large" this gives larger and largest, for "happy" happier and happiest, and for "big"
      // biger, bigest, bigger and biggest.
      if (last == u'e')
        out << w + QStringLiteral("r") << w + QStringLiteral("st");
      else if (consonantY)
        out << stemY + QStringLiteral("ier") << stemY + QStringLiteral("iest");
      else
        out << w + QStringLiteral("er") << w + QStringLiteral("est")
            << w + last + QStringLiteral("er") << w + last + QStringLiteral("est");
      break;
    case WordNetPos::Adverb:
      break;
  }
  return out;
}

bool oneWord(const QString& w) { return !w.isEmpty() && !w.contains(u' '); }

void writeFile(const QString& file, const QByteArray& bytes) {
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + file.toStdString());
}

int run(const QStringList& args) {
  const WordNet db(args[1]);
  if (!db.isOpen()) throw std::runtime_error("no WordNet database in " + args[1].toStdString());
  vx::TTwSpeller speller;
  if (QFileInfo::exists(args[2])) speller.AddDictionary(args[2]);
  // Without a dictionary file, or with an empty one, every regular form is kept.
  const bool checkForms = speller.WordCount() > 0;

  // Headwords and their forms; the lemma of each form, verbs first.
  std::map<QString, QStringList> forms;  // headword -> forms (the headword first)
  // Maps each form to its headword. It keeps the first headword a form gets, and verbs come first
  // in order, so a form shared by a verb and a noun headword maps to the verb.
  QHash<QString, QString> lemmaOf;
  const WordNetPos order[] = {WordNetPos::Verb, WordNetPos::Noun, WordNetPos::Adjective,
                              WordNetPos::Adverb};
  // The headword is always the first entry of its list; duplicate forms are skipped, and the
  // headword itself never enters lemmaOf.
  auto addForm = [&](const QString& headword, const QString& form) {
    QStringList& list = forms[headword];
    if (list.isEmpty()) list << headword;
    if (!list.contains(form)) list << form;
    if (form != headword && !lemmaOf.contains(form)) lemmaOf.insert(form, headword);
  };
  // Synonyms by synset: every one-word member of a synset with at least two.
  QHash<QString, QSet<QString>> synonyms;
  for (WordNetPos pos : order) {
    // seen is created again for each part of speech, so each synset offset is expanded only once
    // per part of speech.
    QSet<quint32> seen;
    db.ForEachLemma(pos, [&](const QString& lemma, const std::vector<quint32>& offsets) {
      if (!oneWord(lemma)) return;
      addForm(lemma, lemma);
      for (const QString& f : regularForms(lemma, pos))
        if (!checkForms || speller.WordExists(f)) addForm(lemma, f);
      for (quint32 offset : offsets) {
        if (seen.contains(offset)) continue;
        seen.insert(offset);
        const std::optional<vx::WordNetSynset> s = db.Synset(pos, offset);
        if (!s) continue;
        QStringList members;
        for (QString w : s->words) {
          // Members are uppercased and underscores become spaces, so oneWord drops multi-word
          // members. The synonym keys are therefore uppercase, while the form lists stay as
          // WordNet gives them.
          w.replace(u'_', u' ');
          w = w.toUpper();
          if (oneWord(w) && !members.contains(w)) members << w;
        }
        if (members.size() < 2) continue;
        // Every ordered pair is stored: members A, B and C give A to {B, C}, B to {A, C} and C to
        // {A, B}.
        for (const QString& a : members)
          for (const QString& b : members)
            if (a != b) synonyms[a].insert(b);
      }
    });
    // An exception form is added under each of its bases that is a one-word lemma of the same part
    // of speech.
    db.ForEachException(pos, [&](const QString& form, const QStringList& bases) {
      if (!oneWord(form)) return;
      for (const QString& base : bases)
        if (oneWord(base) && db.IsLemma(base, pos)) addForm(base, form);
    });
  }

  // ".flex": headword TAB stem length, then TAB ending per form.
  QString flex;
  // The stem length is the longest prefix the headword shares with all of its forms. For example,
  // "carry" with carries, carried and carrying gives 4, so the output is CARRY TAB 4, then Y, IES,
  // IED and YING. std::map gives the headwords in sorted order.
  for (const auto& [headword, list] : forms) {
    int stem = int(headword.size());
    for (const QString& f : list) {
      int i = 0;
      while (i < stem && i < f.size() && f[i] == headword[i]) ++i;
      stem = i;
    }
    flex += headword.toUpper() + u'\t' + QString::number(stem) + u'\n';
    for (const QString& f : list) flex += u'\t' + f.mid(stem).toUpper() + u'\n';
  }

  // ".sidx" and ".sdat": sorted keys, then one record per key in key order.
  QStringList keys = synonyms.keys();
  std::sort(keys.begin(), keys.end());
  // Key indices and counts are written as 16-bit values, so at most 65534 keys are allowed; the
  // highest index is then 65533.
  if (keys.size() >= 65535) throw std::runtime_error("too many synonym keys for 16-bit records");
  QHash<QString, int> keyIndex;
  for (int i = 0; i < keys.size(); ++i) keyIndex.insert(keys[i], i);
  QString sidx;
  QByteArray sdat;
  auto put16 = [&sdat](quint16 v) {
    char b[2];
    qToLittleEndian(v, b);
    sdat.append(b, 2);
  };
  for (const QString& key : keys) {
    // The offset counts 16-bit values, not bytes. For example, the first key gets 0 and, with
    // three synonyms, its record holds four values, so the next key gets 4.
    sidx += key + u'\t' + QString::number(sdat.size() / 2) + u'\n';
    QList<int> refs;
    // The pairs are stored both ways, so every synonym is itself a key and keyIndex finds it.
    for (const QString& s : synonyms.value(key)) refs << keyIndex.value(s);
    std::sort(refs.begin(), refs.end());
    put16(quint16(std::min<qsizetype>(refs.size(), 65535)));
    for (int r : refs) put16(quint16(r));
  }

  QTemporaryDir tmp;
  if (!tmp.isValid()) throw std::runtime_error("no temporary folder");
  // The three parts take the archive's name without its last suffix; for example, "WordNet.vth"
  // gives WordNet.flex, WordNet.sidx and WordNet.sdat.
  const QString base = QFileInfo(args[3]).completeBaseName();
  const QString stem = tmp.path() + u'/' + base;
  // The two text parts are encoded with toAnsi, while .sdat is written as raw bytes.
  writeFile(stem + QStringLiteral(".flex"), vx::toAnsi(flex));
  writeFile(stem + QStringLiteral(".sidx"), vx::toAnsi(sidx));
  writeFile(stem + QStringLiteral(".sdat"), sdat);
  QDir().mkpath(QFileInfo(args[3]).path());
  vx::WriteZipArchive(args[3], {{base + QStringLiteral(".flex"), stem + QStringLiteral(".flex")},
                                {base + QStringLiteral(".sidx"), stem + QStringLiteral(".sidx")},
                                {base + QStringLiteral(".sdat"), stem + QStringLiteral(".sdat")}});

  // One "form=headword" line per form, sorted, written as UTF-8 with a final newline.
  QStringList lemmaLines;
  for (auto it = lemmaOf.cbegin(); it != lemmaOf.cend(); ++it)
    lemmaLines << it.key() + u'=' + it.value();
  std::sort(lemmaLines.begin(), lemmaLines.end());
  QDir().mkpath(QFileInfo(args[4]).path());
  writeFile(args[4], (lemmaLines.join(u'\n') + u'\n').toUtf8());
  std::printf("%s: %d headwords, %d synonym keys; %s: %d forms\n", qPrintable(args[3]),
              int(forms.size()), int(keys.size()), qPrintable(args[4]), int(lemmaLines.size()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  // Exactly four arguments must follow the program name.
  if (args.size() != 5) {
    std::fprintf(stderr,
                 "usage: vx_make_thesaurus <wordnet folder> <American.pdct> <WordNet.vth> "
                 "<English.lemm>\n");
    return 2;
  }
  try {
    // Any exception from run is printed and ends the program with status 1.
    return run(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
}
