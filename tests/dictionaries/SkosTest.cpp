// SKOS taxonomies: both readers against rdflib, the laid-out tree, hostile
// and broken input, and the concept tree dialog's rules over its rows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ScriptedInteraction.h"
#include "TestEnv.h"
#include "dictionaries/SkosUnit.h"

namespace vx {
namespace {

// Separates the fields inside one entry: in a label entry the text comes first and the language
// second, and the hierarchy lines below join text, language name and kind letter with it.
const QString RS(kSkosRecordSep);

// Chooses the reader by extension alone: only names ending in ".rdf" go to the RDF/XML reader, so
// "missing.ttl" and every other name reach the Turtle reader.
void load(TSkos& skos, const QString& name) {
  const QString file = test::fixture("skos/" + name);
  if (name.endsWith(".rdf"))
    skos.LoadSkosFile(file);
  else
    skos.LoadTurtleFile(file);
}

// The identifier as the file wrote it, before the common prefix was taken off.
QString fullId(const TSkos& skos, const QString& id) {
  if (id.startsWith("http:") || id.startsWith("urn:")) return id;
  // An identifier that was the whole prefix is stored as "/", as the single concept of single.rdf
  // shows, so it maps back to the prefix itself.
  return id == "/" ? skos.RemovedPrefix : skos.RemovedPrefix + id;
}

// The reader's content in the lines of make_expected.py beside the fixtures.
QStringList describe(const TSkos& skos) {
  QStringList out;
  for (int i = 0; i < skos.Count(); ++i) {
    const ConceptInfo& c = skos.Info(i);
    // Schemes and entries that are not SKOS concepts have no counterpart in the expected files, so
    // they are skipped.
    if (c.IsAScheme || !c.IsSkos) continue;
    const QString id = fullId(skos, skos.ConceptList[i]);
    out << "concept " + id;
    for (const QString& b : SplitEntryList(c.BroaderConcepts))
      out << "broader " + id + " " + fullId(skos, b);
    for (const QString& p : SplitEntryList(c.PrefLabels)) {
      // A label entry splits into its text (field 0) and its language (field 1); the line puts the
      // language before the text and escapes newlines, so each fact stays on one line of the
      // expected file, which is split on newlines.
      const QStringList f = p.split(RS);
      out << "pref " + id + " " + f[1] + " " + QString(f[0]).replace("\n", "\\n");
    }
  }
  // Sorting makes the comparison independent of the order in which a reader stores concepts and
  // labels; the expected file is compared as read, so it has to be sorted the same way.
  out.sort();
  return out;
}

TEST(Skos, ReadersAgreeWithRdflib) {
  for (const char* name : {"animals.rdf", "single.rdf", "plants.ttl", "deep.ttl"}) {
    SCOPED_TRACE(name);
    TSkos skos;
    load(skos, name);
    ASSERT_TRUE(skos.Loaded);
    QFile f(test::fixture(QString("skos/%1.expected").arg(name)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty lines, such as the one after a final newline, are dropped so the list holds facts
    // only.
    const QStringList expected = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(describe(skos), expected);
  }
}

TEST(Skos, EntryLists) {
  QString list;
  // Appending skips an entry already present: the second "a" adds nothing, while "ab" is kept
  // apart from "a", so entries match whole and not by prefix.
  AppendListEntry("a", list);
  AppendListEntry("ab", list);
  AppendListEntry("a", list);
  AppendListEntry("b", list);
  EXPECT_EQ(SplitEntryList(list), QStringList({"a", "ab", "b"}));
  // A null list splits into nothing rather than into one empty entry.
  EXPECT_TRUE(SplitEntryList(QString()).isEmpty());
}

TEST(Skos, LanguageNamesComeFromIsoCodes) {
  TSkos skos;
  // Two- and three-letter codes are both understood, in either case; "fre" and "deu" are the two
  // different kinds of ISO 639-2 code.
  EXPECT_EQ(LanguageName("en"), "English");
  EXPECT_EQ(LanguageName("FR"), "French");
  EXPECT_EQ(LanguageName("fre"), "French");
  EXPECT_EQ(LanguageName("deu"), "German");
  EXPECT_EQ(LanguageName(""), "");
  // An unknown code is not dropped: its name starts with the code itself and a space.
  EXPECT_TRUE(LanguageName("qq").startsWith("qq "));
}

TEST(Skos, RdfXmlTreeWithCaptionsPrefixesAndMissingTargets) {
  TSkos skos;
  load(skos, "animals.rdf");
  // The prefix shared by the identifiers is taken off, so concepts are reached by short names such
  // as "cat".
  EXPECT_EQ(skos.RemovedPrefix, "http://example.org/animals/");
  EXPECT_EQ(skos.LangList, QStringList({"de", "en", "es", "fr"}));  // xml:lang is inherited
  // Chat (fr) then Cat (en) gives Cat; Gato (es) then Chat (fr) gives Gato.
  EXPECT_EQ(skos.Info(skos.ConceptPos["cat"]).ConceptLabel, "Cat");
  EXPECT_EQ(skos.Info(skos.ConceptPos["kitten"]).ConceptLabel, "Gato");
  // The file gives cat no narrower links, yet Gato still sits under Cat in the tree below.
  EXPECT_EQ(skos.Info(skos.ConceptPos["cat"]).NarrowerConcepts, "");
  // The label keeps its run of spaces as the reader gives it.
  const QString big = "Big       dog";
  // Each concept line shows its caption at its depth in tabs and is followed, one tab deeper, by
  // its labels as text, language name from LanguageName and a kind letter.
  const QStringList expected{
      "Animals",
      "\tAnimals" + RS + "English" + RS + "P",
      "\tSäugetier",
      "\t\tSäugetier" + RS + "German" + RS + "P",
      "\t\t" + big,
      "\t\t\t" + big + RS + "German" + RS + "P",
      "\t\tCat",
      "\t\t\tCat" + RS + "English" + RS + "P",
      "\t\t\tMoggy" + RS + "English" + RS + "A",
      "\t\t\tkat" + RS + "English" + RS + "H",
      "\t\t\tChat" + RS + "French" + RS + "P",
      "\t\t\tGato",
      "\t\t\t\tChat" + RS + "French" + RS + "P",
      "\t\t\t\tGato" + RS + "Spanish; Castilian" + RS + "P",
      // Targets declared nowhere are top entries named by their identifiers.
      "birds",
      "\tBird",
      "\t\tBird" + RS + "English" + RS + "P",
      "vertebrate",
      "\tFish",
      "\t\tFish" + RS + "German" + RS + "P",
  };
  EXPECT_EQ(skos.BuildSkosHierarchyLines(), expected);
}

TEST(Skos, TurtleTreeJoinsPrefixedAndFullNames) {
  TSkos skos;
  load(skos, "plants.ttl");
  // Untagged labels add an empty language, which sorts before every tagged one.
  EXPECT_EQ(skos.LangList, QStringList({"", "de", "en", "es", "la"}));
  // ferns and spore have no labels and appear under their identifiers; Fern's untagged label has
  // an empty language name, so two separators meet, and the Latin alternative keeps its trailing
  // space.
  const QStringList expected{
      "ferns",
      "spore",
      "\tFern",
      "\t\tFern" + RS + RS + "P",
      "Tree",
      "\tTree" + RS + "English" + RS + "P",
      "\tBaum" + RS + "German" + RS + "P",
      "\tOak",
      "\t\tOak" + RS + "English" + RS + "P",
      "\t\tQuercus robur. " + RS + "Latin" + RS + "A",
      "\tRose",
      "\t\tRose" + RS + "English" + RS + "P",
      "\t\trosse" + RS + "English" + RS + "H",
      "\t\tRosa" + RS + "Spanish; Castilian" + RS + "P",
  };
  EXPECT_EQ(skos.BuildSkosHierarchyLines(), expected);
}

TEST(Skos, SingleEntryAndDepthLimit) {
  TSkos single;
  load(single, "single.rdf");
  // The only concept's identifier is the whole common prefix, so its short name is "/".
  EXPECT_EQ(single.ConceptList, QStringList({"/"}));
  // With an alternative label and no preferred one, the caption falls back to the full identifier
  // rather than to "Lonely".
  EXPECT_EQ(single.BuildSkosHierarchyLines(),
            QStringList({"http://example.org/only", "\tLonely" + RS + "English" + RS + "A"}));

  TSkos deep;
  load(deep, "deep.ttl");
  // Twenty lines are ten concepts each followed by its label; lines[18] is the tenth concept under
  // nine tabs, and nothing named L10 is shown, so concepts below the tenth level are left out.
  const QStringList lines = deep.BuildSkosHierarchyLines();
  // Ten levels of concepts, each with its label one level below.
  ASSERT_EQ(lines.size(), 20);
  EXPECT_EQ(lines[18], QString(9, '\t') + "L9");
  EXPECT_FALSE(lines.join('\n').contains("L10"));
}

TEST(Skos, TreeBeforeLoadingIsRefused) {
  TSkos skos;
  // Without a load there is nothing to lay out, and the call throws instead of returning an empty
  // tree.
  EXPECT_THROW(skos.BuildSkosHierarchy(), std::runtime_error);
}

TEST(Skos, BrokenAndHostileFilesLoadNothing) {
  struct Case {
    const char* file;
    const char* where;  // start of the message: file and line
  } cases[] = {
      {"truncated.ttl", "truncated.ttl:"},
      {"badsyntax.ttl", "badsyntax.ttl:3:"},
      {"undefined-prefix.ttl", "undefined-prefix.ttl"},
      {"unclosed.rdf", "unclosed.rdf:"},
      {"laughs.rdf", "laughs.rdf:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TSkos skos;
    // Loading animals.rdf first shows that a failed load also clears what an earlier one left:
    // Loaded turns false and Count drops to zero.
    load(skos, "animals.rdf");
    try {
      load(skos, c.file);
      ADD_FAILURE() << "no error";
    } catch (const SkosSyntaxError& e) {
      // The message starts with the file name and a colon, and for badsyntax.ttl also with the
      // line number 3.
      EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(c.where)) << e.what();
    }
    EXPECT_FALSE(skos.Loaded);
    EXPECT_EQ(skos.Count(), 0);
  }
  TSkos skos;
  // A file that cannot be found fails with std::runtime_error before any parsing.
  EXPECT_THROW(load(skos, "missing.ttl"), std::runtime_error);
}

TEST(Skos, ExternalEntitiesAreNotFetched) {
  // The machine's host name serves as a known text that a fetched external entity would bring into
  // the labels; the test needs that file to exist.
  QFile host("/etc/hostname");
  ASSERT_TRUE(host.open(QIODevice::ReadOnly));
  const QString secret = QString::fromUtf8(host.readAll()).trimmed();
  TSkos skos;
  try {
    load(skos, "external.rdf");
  } catch (const SkosSyntaxError&) {
    return;  // refusing the file is fine too
  }
  // If the file loads, no preferred label may contain the host name; an empty host name makes the
  // check pass without looking.
  for (int i = 0; i < skos.Count(); ++i)
    EXPECT_FALSE(!secret.isEmpty() && skos.Info(i).PrefLabels.contains(secret));
}

// --- The dialog's rules ---------------------------------------------------------------------

// level, text, language, kind (0: concept), has children
std::vector<SkosRow> sampleRows() {
  auto row = [](int level, const char* text, const char* lang, char kind, bool children) {
    SkosRow r;
    r.level = level;
    r.text = text;
    r.language = lang;
    // A kind of 0 becomes a null QChar, which marks a concept row; label rows carry P or A.
    r.kind = kind ? QChar(kind) : QChar();
    r.hasChildren = children;
    return r;
  };
  // The rows form Animals, Mammal and Cat nested in that order with their labels under them, and
  // Lonely as a top concept without children.
  return {
      row(0, "Animals", "", 0, true),  // 0
      row(1, "Animals", "English", 'P', false),
      row(1, "Mammal", "", 0, true),  // 2
      row(2, "Säugetier", "German", 'P', false),
      row(2, "Cat", "", 0, true),            // 4
      row(3, "Cat", "English", 'P', false),  // 5
      row(3, "CAT", "English", 'A', false),  // 6
      row(3, "Chat", "French", 'P', false),  // 7
      row(3, "Mieze", "", 'A', false),       // 8
      row(0, "Lonely", "", 0, false),        // 9
  };
}

TEST(SkosDialogRules, ChosenLinesFollowTheChecks) {
  // Each case checks some rows, hides some, and expects the written lines: concepts as
  // tab-indented names, labels as their text followed by " (1)".
  struct Case {
    const char* name;
    std::vector<int> checked;
    std::vector<int> hidden;
    QStringList lines;
  } cases[] = {
      {"a label brings its unchecked ancestors",
       {7},
       {},
       {"Animals", "\tMammal", "\t\tCat", "\t\t\tChat (1)"}},
      {"spellings differing in case are one word",
       {5, 6, 7},
       {},
       {"Animals", "\tMammal", "\t\tCat", "\t\t\tCat (1)", "\t\t\tChat (1)"}},
      {"a checked concept without checked labels is an empty category",
       {4, 1},
       {},
       {"Animals", "\tAnimals (1)", "\tMammal", "\t\tCat"}},
      {"a concept whose labels are all hidden",
       {4, 5, 6, 7, 8, 1},
       {5, 6, 7, 8},
       {"Animals", "\tAnimals (1)", "\tMammal", "\t\tCat"}},
      {"a top entry without labels is a word at level 0", {9}, {}, {"Lonely (1)"}},
      {"hidden labels are not written", {3, 7}, {7}, {"Animals", "\tMammal", "\t\tSäugetier (1)"}},
  };
  // Cat and CAT give one line that keeps the first spelling, and in the last case the hidden Chat
  // leaves Cat's whole branch out, since Cat itself is unchecked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SkosRow> rows = sampleRows();
    // Flags are set on a fresh copy for each case, so no case sees another's checks.
    for (int i : c.checked) rows[size_t(i)].checked = true;
    for (int i : c.hidden) rows[size_t(i)].hidden = true;
    EXPECT_EQ(SkosChosenLines(rows), c.lines);
  }
}

TEST(SkosDialogRules, SelectionSummary) {
  std::vector<SkosRow> rows = sampleRows();
  for (int i : {2, 5, 8, 9}) rows[size_t(i)].checked = true;
  rows[8].hidden = true;
  // Categories are the three concepts with children, rows 0, 2 and 4, of which only Mammal is
  // checked; the hidden but checked Mieze is not among the two selected items.
  const SkosSelection s = SkosCountSelection(rows);
  EXPECT_EQ(SkosSelectionText(s), "1 of 3 categories and 2 of 6 items currently selected.");
}

TEST(SkosDialogRules, LanguageFilterCaptionsAndHides) {
  std::vector<SkosRow> rows = sampleRows();
  // Captions come from English preferred labels and only English and untagged labels stay visible,
  // so the German and French rows are hidden.
  SkosFilterLanguage(rows, "English", "English", {"English"});
  EXPECT_EQ(rows[4].text, "Cat");
  EXPECT_EQ(rows[2].text, "Mammal");
  EXPECT_TRUE(rows[3].hidden);
  EXPECT_TRUE(rows[7].hidden);
  EXPECT_FALSE(rows[5].hidden);
  EXPECT_FALSE(rows[8].hidden);  // untagged labels stay

  rows = sampleRows();
  // With French as the caption language Cat takes its French label, while Mammal, which has only a
  // German label, keeps its own text; German stays hidden because it is not in the list.
  SkosFilterLanguage(rows, "French", "English", {"English", "French"});
  EXPECT_EQ(rows[4].text, "Chat");
  EXPECT_EQ(rows[2].text, "Mammal");  // no French preferred label
  EXPECT_EQ(rows[0].text, "Animals");
  EXPECT_FALSE(rows[7].hidden);
  EXPECT_TRUE(rows[3].hidden);
}

TEST(SkosDialogRules, WrittenFileIsReplaced) {
  const QString dir = test::freshFolder("skos-write");
  const QString file = dir + "/temp.cat";
  // A first write leaves an older file in place for the second one to replace.
  SkosWriteLines({"old"}, file);
  SkosWriteLines({"A", "\tb (1)"}, file);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // Every line ends in CR LF, the last one included, and nothing of "old" remains.
  EXPECT_EQ(f.readAll(), QByteArray("A\r\n\tb (1)\r\n"));
  // No side file is left in the folder after the replacement.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList({"temp.cat"}));
}

}  // namespace
}  // namespace vx
