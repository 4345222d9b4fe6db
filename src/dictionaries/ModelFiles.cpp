/*
 * Lists the model files of one folder, runs the Open, Save, Save as, New and Delete commands on
 * the current model, publishes it as a model archive, merges dictionaries and codebooks into its
 * category tree, and takes and restores a work copy of it. State is shared through
 * modelFileState() and programState(), and windows plug in through modelFileHooks(), each hook
 * being called only when it is set. FillCategorizationList must run before
 * CategorizationListChange, because the latter builds the model path from DictionariesFolder plus
 * the selected name. RestoreCurrentDict reads what SaveCurrentDict stored, so the two must be
 * called as a pair, in that order.
 */
#include "dictionaries/ModelFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <stdexcept>

#include "data/ProjectPackage.h"
#include "dictionaries/ActiveModel.h"
#include "dictionaries/CategorizationModel.h"
#include "dictionaries/ItemSyntax.h"
#include "dictionaries/ModelArchive.h"
#include "dictionaries/ProcessFile.h"
#include "dictionaries/TextLines.h"
#include "platform/Zip.h"
#include "services/ExternalPrograms.h"
#include "services/Folders.h"
#include "services/ListFiles.h"
#include "services/Messages.h"
#include "services/Progress.h"
#include "services/StringList.h"
#include "services/SystemServices.h"
#include "services/TextUtilities.h"
#include "services/Translate.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

template <class F>
void call(const F& hook) {
  // An empty std::function converts to false, so an unset hook just leaves its step out.
  if (hook) hook();
}

QString workFile(const QString& name) { return QDir(programFolders().WorkFolder).filePath(name); }

// The trailing slash lets callers append a file name directly, e.g. "/m/a.vmodel" gives "/m/".
QString folderOf(const QString& file) { return QFileInfo(file).absolutePath() + u'/'; }

void afterListChange() { call(modelFileHooks().listChanged); }

void modelShown() { call(modelFileHooks().modelShown); }

void addToRecent() { call(modelFileHooks().addToRecent); }

// Offers to save a changed model first (the list choice does, Open does not).
void askSaveChanged() {
  // Either change mark counts, since the program state and the model can be marked separately.
  bool changed = programState().ModelChanged || currentModel().isModified();
  // The current file name is still the old model's here, so the save callback writes the old
  // model, and not as a work copy.
  AskSaveCategorizationProcess(programState().CurrentModelFile, changed, programState().StartingUp,
                               [](const QString& file) { SaveCategorizationProcess(file, false); });
  // When nothing was changed, both marks are cleared so that they agree again.
  if (!changed) SetModelChanged(false);
}

bool sameFile(const QString& a, const QString& b) {
  // An empty name never matches, so an unsaved model is never treated as the same file as
  // anything.
  if (a.isEmpty() || b.isEmpty()) return false;
  if (a.compare(b, Qt::CaseInsensitive) == 0) return true;
  // Falls back to canonical paths, which are empty for files that do not exist, so two missing
  // files match only by text.
  const QString ca = QFileInfo(a).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// "a/b.vmodel" gives ".VMODEL"; a name with no suffix gives ".".
QString upperExtension(const QString& file) { return u'.' + QFileInfo(file).suffix().toUpper(); }

}  // namespace

ModelFileState& modelFileState() {
  // Created on first use and shared by every caller, as are the hooks below.
  static ModelFileState state;
  return state;
}

ModelFileHooks& modelFileHooks() {
  static ModelFileHooks hooks;
  return hooks;
}

void SetModelChanged(bool changed) {
  programState().ModelChanged = changed;
  currentModel().setModified(changed);
}

std::pair<int, int> TreeItemCounts(const CategoryTree& tree) {
  int items = 0, categories = 0;
  // Entry texts count as items; every other node counts as a category.
  tree.forEach([&](CategoryItem& item) { (IsEntryText(item.text) ? items : categories) += 1; });
  return {items, categories};
}

QStringList ModelCompanionFiles(const QString& modelFile) {
  const QFileInfo info(modelFile);
  // completeBaseName strips only the last suffix, so "d/x.y.vmodel" gives the stem "d/x.y".
  const QString stem = info.path() + u'/' + info.completeBaseName();
  return {modelFile, stem + QStringLiteral(".~at"), stem + QStringLiteral(".chg")};
}

// --- The list -------------------------------------------------------------------------------

void FillCategorizationList(const QString& fileName) {
  ModelFileState& s = modelFileState();
  ProgramFolders& f = programFolders();
  // The list is emptied first, so it stays empty on each early return.
  s.models.clear();
  // The folder of the given name is used only when that name is an existing file; otherwise the
  // current dictionaries folder is listed.
  const QString folder = !fileName.isEmpty() && QFileInfo(fileName).isFile() ? folderOf(fileName)
                                                                             : f.DictionariesFolder;
  const QDir dir(folder);
  if (folder.isEmpty() || !dir.exists()) {
    // The message is shown only for a named folder that is missing; an empty folder name is
    // silent.
    if (!folder.isEmpty()) ShowMessageText(untranslated("Cannot read dictionary"));
    s.selected = -1;
    afterListChange();
    return;
  }
  s.models =
      dir.entryList({QStringLiteral("*.vmodel")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
  // The folder is stored with a trailing slash so that CategorizationListChange can append a
  // listed name.
  f.DictionariesFolder = QDir(folder).absolutePath() + u'/';
  // The selection moves to the given file when it is listed; otherwise the old index stays, and it
  // is reset to -1 when it lies past the new end.
  const int index = s.models.indexOf(QFileInfo(fileName).fileName());
  if (index >= 0) s.selected = index;
  if (s.selected >= s.models.size()) s.selected = -1;
  afterListChange();
}

void CategorizationListChange() {
  // Selection changes are ignored while the language-switching hook reports true.
  if (modelFileHooks().languageSwitching && modelFileHooks().languageSwitching()) return;
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  const QString text = s.selectedText();
  // With nothing selected, the current file is forgotten and the display refreshed, without
  // loading anything.
  if (text.isEmpty()) {
    ps.CurrentModelFile.clear();
    modelShown();
    return;
  }
  // This must come before CurrentModelFile is replaced, since the save offer uses the current
  // name.
  askSaveChanged();
  ps.CurrentModelFile = programFolders().DictionariesFolder + text;
  // A failed load is reported, but the recent list, the project mark and the display are still
  // updated.
  try {
    LoadCategorizationProcess(ps.CurrentModelFile, false);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  addToRecent();
  // The project is marked modified because it now refers to another model.
  ps.ProjectModified = true;
  modelShown();
}

void OpenModelFile(const QString& file) {
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  ps.CurrentModelFile = file;
  // Refilling first shows the file's own folder in the list and makes it the dictionaries folder.
  FillCategorizationList(file);
  s.normsFolder = folderOf(file);
  try {
    LoadCategorizationProcess(file, false);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  addToRecent();
  // After loading, the category choice is flagged for reload, the comments are applied, and the
  // drop panel is flagged for reload.
  s.ReloadCategoryChoice = true;
  currentModel().LoadComments();
  s.DropPanelLoaded = false;
  modelShown();
}

void OpenCategorizationBtnClick(const QString& startFolder) {
  ModelFileState& s = modelFileState();
  const QString current = programState().CurrentModelFile;
  QString start = s.InitialDictionariesFolder;
  // Precedence: startFolder, then the current model file, then InitialDictionariesFolder.
  if (!current.isEmpty()) start = QFileInfo(current).path().isEmpty() ? start : current;
  if (!startFolder.isEmpty()) start = startFolder;
  const QString file = interaction().chooseOpenFile(
      untranslated("Open"), start, untranslated("Categorization models (*.vmodel *.VMODEL)"));
  if (file.isEmpty()) return;
  OpenModelFile(file);
}

void SaveCategorizationDlgClick() {
  ProgramState& ps = programState();
  // A name is asked for only when the model has none yet; otherwise it is saved in place.
  if (ps.CurrentModelFile.isEmpty()) {
    const QString file =
        interaction().chooseSaveFile(untranslated("Save"), programFolders().DictionariesFolder,
                                     untranslated("Verbolex categorization process (*.vmodel)"));
    if (file.isEmpty()) return;
    ps.CurrentModelFile = ModelFileName(file);
  }
  SaveCategorizationProcess(ps.CurrentModelFile, false);
  // The list is refilled so that the saved file appears and is selected.
  FillCategorizationList(ps.CurrentModelFile);
  addToRecent();
}

void SaveCategorizationAsBtnClick() {
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  QString start = s.saveFolder;
  // Precedence: the folder of the current model, then the last Save-as folder, then the
  // dictionaries folder.
  if (!ps.CurrentModelFile.isEmpty()) start = folderOf(ps.CurrentModelFile);
  if (start.isEmpty()) start = programFolders().DictionariesFolder;
  const QString file = interaction().chooseSaveFile(
      untranslated("Save as"), start, untranslated("Verbolex categorization process (*.vmodel)"));
  if (file.isEmpty()) return;
  ps.CurrentModelFile = ModelFileName(file);
  SaveCategorizationProcess(ps.CurrentModelFile, false);
  FillCategorizationList(ps.CurrentModelFile);
  // The folder is remembered only after a name was chosen.
  s.saveFolder = folderOf(ps.CurrentModelFile);
  addToRecent();
}

void NewCategorizationBtnClick() {
  TCategorizationModel& model = currentModel();
  KeepItemsChoice keep;
  keep.exclusionCount = static_cast<int>(model.exclusionList.size());
  std::tie(keep.itemCount, keep.categoryCount) = TreeItemCounts(model.tree);
  // Rows with an empty word are not counted.
  for (const SubstitutionRow& row : model.substitutions)
    if (!row.word.isEmpty()) ++keep.substitutionCount;
  // The keep dialog is offered only when some list holds something.
  const bool anything = keep.exclusionCount > 0 || keep.itemCount + keep.categoryCount > 0 ||
                        keep.substitutionCount > 0;
  struct Reload {
    // The destructor runs on every exit, cancels included, so the drop panel is always reloaded.
    ~Reload() { call(modelFileHooks().reloadDropPanel); }
  } reload;
  // Without the dialog every list is kept.
  bool asked = false;
  if (anything && modelFileHooks().keepItems) {
    if (!modelFileHooks().keepItems(keep)) return;
    asked = true;
  }
  const QString file =
      interaction().chooseSaveFile(untranslated("New"), programFolders().DictionariesFolder,
                                   untranslated("Verbolex categorization process (*.vmodel)"));
  if (file.isEmpty()) return;
  // The lists are cleared only after the dialog was answered; the model information (description,
  // version, locks) is reset then too.
  if (asked) {
    if (!keep.exclusion) model.exclusionList.clear();
    if (!keep.categorization) model.tree.clear();
    if (!keep.substitution) model.clearSubstitutions();
    model.info.Clear();
  }
  ProgramState& ps = programState();
  ps.CurrentModelFile = ModelFileName(file);
  SaveCategorizationProcess(ps.CurrentModelFile, false);
  FillCategorizationList(ps.CurrentModelFile);
  addToRecent();
  modelShown();
}

void DeleteCategorizationDlgClick() {
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  // Does nothing without a current model, or when its name is not an existing file.
  if (ps.CurrentModelFile.isEmpty() || !QFileInfo(ps.CurrentModelFile).isFile()) return;
  const QString shown =
      s.selectedText().isEmpty() ? QFileInfo(ps.CurrentModelFile).fileName() : s.selectedText();
  if (!AskYesNo(untranslated("Are you sure you want to delete %1?").arg(shown))) return;
  // Removes the model and its ".~at" and ".chg" companions; a companion that does not exist is
  // skipped without notice.
  for (const QString& file : ModelCompanionFiles(ps.CurrentModelFile)) QFile::remove(file);

  TCategorizationModel& model = currentModel();
  // Marks are cleared before emptying the model and again at the end, so CategorizationListChange
  // finds nothing to offer for saving.
  SetModelChanged(false);
  // Journal entries with the mark 'A' are purged.
  changeJournal().PurgeJournalEntries(u'A');
  model.tree.clear();
  activeModel().clear();
  model.settings().CategorizationActive = false;

  // Example: the list [a, b, c] minus c (at 2) becomes [a, b], and the selection becomes min(2, 1)
  // = 1, i.e. b; an unlisted file keeps the old index, clamped to the list.
  const int at = s.models.indexOf(QFileInfo(ps.CurrentModelFile).fileName());
  if (at >= 0) s.models.removeAt(at);
  if (s.models.isEmpty())
    s.selected = -1;
  else
    s.selected = std::min(at < 0 ? s.selected : at, static_cast<int>(s.models.size()) - 1);
  ps.CurrentModelFile.clear();
  SetModelChanged(false);
  afterListChange();
  // Opens the newly selected neighbour, or shows an empty model when the list is now empty.
  CategorizationListChange();
}

// --- Publish --------------------------------------------------------------------------------

void ContentAnalysisModel1Click() {
  ModelFileHooks& h = modelFileHooks();
  TCategorizationModel& model = currentModel();
  TextProcessingSettings& t = model.settings();
  // The export hook, when set, can refuse the publish.
  if (h.exportAllowed && !h.exportAllowed()) return;
  if (model.tree.isEmpty()) {
    interaction().showPlainMessage(untranslated("Categorization is empty!"));
    return;
  }
  // An inactive categorization is activated only on Yes, and the documents are reprocessed before
  // the active model is built.
  if (!t.CategorizationActive) {
    if (!AskYesNo(untranslated("Categorization not active! Do you want to apply it!"))) return;
    t.CategorizationActive = true;
    call(h.processDocuments);
  }
  BuildActiveCategorizationModel();

  ModelFileState& s = modelFileState();
  // The first publish starts in the models folder; later ones start in the last folder chosen.
  if (s.publishFolder.isEmpty()) s.publishFolder = programFolders().ModelsFolder;
  const QString chosen =
      interaction().chooseSaveFile(untranslated("Publish categorization model"), s.publishFolder,
                                   untranslated("Verbolex categorization model (*.vcat)"));
  if (chosen.isEmpty()) return;
  s.publishFolder = folderOf(chosen);

  CategorizationInfoInput in;
  // A missing hook gives an empty signature or description.
  in.settingsSignature = h.settingsSignature ? h.settingsSignature() : QString();
  in.settingsDescription = h.settingsDescription ? h.settingsDescription() : QString();
  in.exclusionActive = t.ExclusionActive;
  in.substitutionActive = t.SubstitutionActive;
  in.categorizationActive = t.CategorizationActive;
  in.model = &model;
  in.active = &activeModel();
  // The run figures hook, when set, fills the last run's counts into the input before the info is
  // built.
  if (h.runFigures) h.runFigures(in);
  CategorizationInfo info = GetCategorizationInfo(in);
  // Each empty-condition rule is shown on its own, while all the warnings share one message.
  for (const QString& entry : info.emptyConditionRules) interaction().showPlainMessage(entry);
  if (!info.warnings.isEmpty()) ShowMessageText(info.warnings.join(u'\n'));
  info.lines << QStringLiteral("[End]");

  const QString work = programFolders().WorkFolder;
  try {
    QString extra;
    // The lemmatization list is packed only when it is active, named and located; otherwise extra
    // stays empty and nothing is added.
    if (t.LemmatizationActive && !t.LemmatizationList.isEmpty()) {
      const QString source = LocateProofFile(t.LemmatizationList, QStringLiteral(".lem"));
      if (!source.isEmpty()) {
        extra = QDir(work).filePath(QFileInfo(t.LemmatizationList).completeBaseName() +
                                    QStringLiteral(".lem"));
        PackLemmatizationList(source, extra, s.LexiconFolder, work);
      }
    }
    const QFileInfo target(chosen);
    // The archive takes the chosen name with kModelArchiveExtension: "x/m.vcat" gives "x/m" plus
    // that extension.
    const QString archive =
        target.path() + u'/' + target.completeBaseName() + kModelArchiveExtension;
    ZipStringList(info.lines, archive, extra, model.info.version, work,
                  ModelArchivePasswordSettings().current);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
}

// --- Merge ----------------------------------------------------------------------------------

QString MergeFileFilter() {
  // The first four filters are always offered; the table and SKOS filters appear only while their
  // import hooks are set, and the entries are joined with ";;" as Qt file dialogs expect.
  QStringList filters{
      untranslated("Verbolex Categorization formats (*.vmodel *.cat)"),
      untranslated("Verbolex Categorization Model (*.vmodel)"),
      untranslated("Verbolex Categorization Dictionary (*.cat)"),
      untranslated("Haldemir Codebook (*.tpj *.tprj *.vpj *.qcb)"),
  };
  if (modelFileHooks().importTableFile)
    filters << untranslated("Comma Separated Value (*.csv)")
            << untranslated("Tab Separated Value (*.tab *.tsv)")
            << untranslated("Excel Spreadsheet (*.xls *.xlsx)") << untranslated("XML files (*.xml)")
            << untranslated("MS Access (*.mdb *.accdb)");
  if (modelFileHooks().importSkos) filters << untranslated("SKOS files (*.rdf *.ttl)");
  return filters.join(QStringLiteral(";;"));
}

MergeReport MergeDictionaryLines(CategoryTree& tree, const QStringList& lines,
                                 const std::optional<QStringList>& chosenPaths, bool overlap) {
  MergeReport report;
  CategoryTree source;
  // The lines are parsed into a separate tree, whose items are then walked in order.
  source.fromTabLines(lines);
  const std::vector<CategoryItem*> sourceItems = source.items();

  std::optional<QSet<QString>> chosen;
  // Without a path list, every category counts as chosen.
  if (chosenPaths) chosen = QSet<QString>(chosenPaths->begin(), chosenPaths->end());
  auto isChosen = [&chosen](const QString& path) { return !chosen || chosen->contains(path); };

  // Categories by path, words (letter case ignored) with the categories they stand in.
  QHash<QString, CategoryItem*> categories;
  // Upper-cased word expressions map to the categories holding them; one word may sit in several
  // categories, hence the multi-hash.
  QMultiHash<QString, CategoryItem*> words;
  tree.forEach([&](CategoryItem& item) {
    if (IsEntryText(item.text))
      words.insert(EntryExpression(item.text).toUpper(), item.parent());
    else
      categories.insert(item.fullName(), &item);
  });

  // k is the category that new entries go under; it follows the source's categories as they are
  // met.
  CategoryItem* k = tree.itemAt(0);
  QElapsedTimer shown;
  shown.start();
  const int total = static_cast<int>(sourceItems.size());
  for (int i = 0; i < total; ++i) {
    const CategoryItem* item = sourceItems[i];
    // Progress is shown at most every 500 ms.
    if (shown.elapsed() >= 500) {
      ShowProgress(untranslated("Importing"), false, 100.0 * i / total);
      shown.restart();
    }
    if (!IsEntryText(item->text)) {
      const QString path = item->fullName();
      if (!isChosen(path)) continue;
      // An existing category only becomes the current target, so the entries after it land there.
      if (CategoryItem* existing = categories.value(path)) {
        k = existing;
        continue;
      }
      // A new category goes under the existing category with its parent's path, and is recorded so
      // that its own children find it.
      CategoryItem* parent = categories.value(item->parent()->fullName());
      k = tree.add(parent, item->text);
      categories.insert(k->fullName(), k);
      ++report.categories;
      continue;
    }
    // Top-level entries belong to the root path "\".
    const QString parent = item->level() > 0 ? item->parent()->fullName() : QStringLiteral("\\");
    if (!isChosen(parent)) continue;
    const QString word = EntryExpression(item->text).toUpper();
    const bool known = words.contains(word);
    // Without overlap, any word already in the tree counts as a duplicate.
    if (known && !overlap) {
      ++report.duplicates;
      continue;
    }
    CategoryItem* target = k;
    // Example: with k at "\A\B" and the word's source category "A", the climb stops at "A"; at the
    // top level it stops whatever the name.
    if (!known) {
      // Up to the nearest item named like the word's category; the top level ends the climb.
      const QString parentText = item->parent()->text;
      while (target && target->text != parentText && target->level() > 0) target = target->parent();
    } else {
      // With overlap, a known word is skipped only when k already holds it; otherwise it is added
      // to k.
      bool inTarget = false;
      for (auto it = words.constFind(word); it != words.cend() && it.key() == word; ++it)
        if (it.value() == k) inTarget = true;
      if (inTarget) {
        ++report.duplicates;
        continue;
      }
    }
    tree.add(target, item->text);
    // The new word is recorded so that later copies of it are caught.
    words.insert(word, target);
    ++report.items;
  }
  // Clears the progress display.
  ShowProgress(QString(), false, 0);
  return report;
}

QStringList ConvertCodebookToDictionary(const QString& fileName, const QString& workFolder) {
  QStringList file;
  // ".QCB" anywhere in the upper-cased name selects the scrambled list reader.
  if (fileName.toUpper().contains(QStringLiteral(".QCB"))) {
    TStringList list;
    LoadScrambledStringList(list, fileName);
    for (int i = 0; i < list.Count(); ++i) file << list[i];
  } else if (IsProjectPackage(fileName)) {
    const QString folder = QDir(workFolder).filePath(QStringLiteral("TT"));
    // Only ".tpj" packages are opened with a password.
    const QByteArray password = fileName.endsWith(QStringLiteral(".tpj"), Qt::CaseInsensitive)
                                    ? LegacyPackagePassword().toUtf8()
                                    : QByteArray();
    const ZipExtractResult r = ExtractZip(fileName, folder, QStringLiteral("HLDProj.vpj"),
                                          ZipOverwrite::Always, false, password);
    const QStringList found = QDir(folder).entryList({QStringLiteral("HLDProj.vpj")}, QDir::Files);
    // Throws when extraction fails or when the options file is absent.
    if (!r.ok || found.isEmpty())
      throw std::runtime_error(QStringLiteral("%1 holds no codebook")
                                   .arg(QDir::toNativeSeparators(fileName))
                                   .toStdString());
    const QString options = QDir(folder).filePath(found.first());
    file = ReadTextFileLines(options).lines;
    // The extracted options file is removed after reading.
    QFile::remove(options);
  } else {
    file = ReadTextFileLines(fileName).lines;
  }
  int begin = file.indexOf(QStringLiteral("[CODES]"));
  // Non-QCB files need a "[CODES]" header; a QCB file without one is read from its first line.
  if (begin < 0 && !fileName.toUpper().contains(QStringLiteral(".QCB"))) return {};
  // An options file whose "[CODES]" is its first line yields nothing.
  if (begin == 0 && !fileName.toUpper().contains(QStringLiteral(".QCB"))) return {};
  // Reading starts after the header: a header at index 5 starts the codes at index 6.
  begin = begin < 0 ? 0 : begin + 1;
  QStringList out;
  // The codes end at the next line starting with "[".
  for (int i = begin; i < file.size() && !file[i].startsWith(u'['); ++i) {
    const QString& line = file[i];
    int depth = 0;
    while (depth < line.size() && line[depth] == u'\t') ++depth;
    const QStringList fields = line.mid(depth).split(u'\t');
    const QString indent(depth, u'\t');
    out << indent + fields.value(0);
    // The fourth field holds the words; an empty one or a whole integer adds none.
    const QString description = fields.value(3);
    bool integer = false;
    description.toLongLong(&integer);
    if (description.isEmpty() || integer) continue;
    // Example: depth 1 and the field "cat†dog" give "\t\tcat (1)" and "\t\tdog (1)", one level
    // below the code.
    for (const QString& word : description.split(QChar(0x2020)))
      out << indent + u'\t' + word + QStringLiteral(" (1)");
  }
  return out;
}

void MergeCategorizationFiles(const QString& fileName, bool ask) {
  ModelFileHooks& h = modelFileHooks();
  // Hides the suggestions before anything else.
  call(h.hideSuggestions);
  TCategorizationModel& model = currentModel();
  const bool overlap = model.settings().Overlap;
  if (sameFile(fileName, programState().CurrentModelFile)) {
    ShowMessageText(untranslated("Cannot append a dictionary to itself!"));
    return;
  }
  QStringList lines;
  try {
    const QString ext = upperExtension(fileName);
    // Codebooks are converted, and the converted lines are also saved to TEMP.CAT in the work
    // folder.
    if (ext == u".VPJ" || ext == u".QCB" || IsProjectPackage(fileName)) {
      lines = ConvertCodebookToDictionary(fileName, programFolders().WorkFolder);
      SaveLinesUtf8(lines, workFile(kMergeWorkFile));
    } else if (ext == u".CAT") {
      lines = ReadTextFileLines(fileName).lines;
    } else {
      // Model files contribute only their "[CATEGORIZATION]" section.
      lines = SectionLines(ReadTextFileLines(fileName).lines, QStringLiteral("[CATEGORIZATION]"));
    }
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
    return;
  }
  // An empty tree simply takes the lines as they are: no category dialog and no report.
  if (model.tree.isEmpty()) {
    model.tree.fromTabLines(lines);
    SetModelChanged(true);
  } else {
    std::optional<QStringList> chosen;
    // The category dialog runs only when asked for and its hook is set; Cancel ends the merge with
    // no change.
    if (ask && h.selectCategories) {
      chosen = h.selectCategories(lines);
      if (!chosen) return;
    }
    interaction().setBusyCursor(true);
    const MergeReport r = MergeDictionaryLines(model.tree, lines, chosen, overlap);
    interaction().setBusyCursor(false);
    QString text =
        untranslated("%1 items(s) and %2 categories(s) added.").arg(r.items).arg(r.categories);
    if (r.duplicates > 0)
      text += u'\n' + untranslated("%1 duplicated items(s) ignored.").arg(r.duplicates);
    ShowMessageText(text);
    SetModelChanged(true);
  }
  modelFileState().DropPanelLoaded = false;
}

void MergeBtnClick() {
  ModelFileHooks& h = modelFileHooks();
  ModelFileState& s = modelFileState();
  // A leftover Temp.cat is removed from the work folder first.
  QFile::remove(workFile(QStringLiteral("Temp.cat")));
  QString start = s.importFolder;
  // Starts in the last import folder, else in the current model's folder.
  if (start.isEmpty()) start = folderOf(programState().CurrentModelFile);
  struct Finally {
    // Runs on every exit, cancel and unsupported files included, adjusting the tree's max level,
    // marking the model changed and redrawing.
    ~Finally() {
      currentModel().AdjustMaxLevel();
      SetModelChanged(true);
      modelShown();
    }
  } finally;
  const QString file =
      interaction().chooseOpenFile(untranslated("Merge"), start, MergeFileFilter());
  if (file.isEmpty()) return;
  const QString ext = upperExtension(file);
  static const QStringList direct{".CAT", ".VMODEL", ".TPJ", ".TPRJ", ".VPJ", ".QCB"};
  static const QStringList skos{".RDF", ".TTL"};
  if (direct.contains(ext)) {
    MergeCategorizationFiles(file, true);
  } else if (skos.contains(ext) && h.importSkos) {
    const QString made = h.importSkos(file);
    if (!made.isEmpty() && QFileInfo::exists(made)) MergeCategorizationFiles(made, false);
  } else if (h.importTableFile) {
    const QString made = h.importTableFile(file);
    if (!made.isEmpty() && QFileInfo::exists(made)) {
      MergeCategorizationFiles(made, true);
      QFile::remove(made);
    }
  } else {
    ShowMessageText(
        untranslated("This kind of file cannot be merged: %1").arg(QFileInfo(file).fileName()));
    return;
  }
  // Reached only for handled kinds, after which the import folder is remembered and the matching
  // words are marked stale.
  currentModel().NotifyDictionaryChanged();
  s.importFolder = folderOf(file);
  s.MatchingWordsStale = true;
}

// --- Work copy ------------------------------------------------------------------------------

void SaveCurrentDict() {
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  TCategorizationModel& model = currentModel();
  // The flag is set before saving, and the model is written as a work copy.
  model.workingOnTemporaryCopy = true;
  SaveCategorizationProcess(workFile(kWorkCopyFile), true);
  // Keeps the real file name and the journal, then points the current name at the temporary model.
  s.SavedModelFile = ps.CurrentModelFile;
  ps.CurrentModelFile = workFile(kTemporaryModelFile);
  s.SavedChangeJournal = changeJournal().entries();
}

void RestoreCurrentDict() {
  ModelFileState& s = modelFileState();
  ProgramState& ps = programState();
  TCategorizationModel& model = currentModel();
  try {
    // A failed reload is reported, but the name, the journal and the flag are still restored.
    LoadCategorizationProcess(workFile(kWorkCopyFile), true);
  } catch (const std::exception& e) {
    ShowErrorMessage(QString::fromUtf8(e.what()));
  }
  ps.CurrentModelFile = s.SavedModelFile;
  changeJournal().setEntries(std::move(s.SavedChangeJournal));
  // The moved-from vector is cleared, so it is left empty.
  s.SavedChangeJournal.clear();
  s.SavedModelFile.clear();
  model.workingOnTemporaryCopy = false;
  modelShown();
}

}  // namespace vx
