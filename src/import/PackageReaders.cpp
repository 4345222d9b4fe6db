/*
 * Reads text out of zip-based document packages. EPUB chapters are appended to a QTextDocument;
 * XPS pages become plain text with running headers, footers and page numbers dropped; PowerPoint
 * slides become text with a form feed after each slide, a legacy ".ppt" first being converted to
 * ".pptx". Each reader opens the archive with ZipMemberReader and parses parts with pugixml
 * through parseMember, which throws on malformed XML. Parts are found by following relationship
 * files or references resolved to stay inside the package, and a missing part is mostly skipped.
 * Errors leave as std::runtime_error, so callers must catch it. The EPUB and PowerPoint readers
 * report progress about every half second and clear it unless a batch import is running.
 */
#include "import/PackageReaders.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QUrl>
#include <cstring>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>

#include "import/DocumentLoader.h"
#include "import/HtmlToRtf.h"
#include "platform/XmlNames.h"
#include "platform/ZipMembers.h"
#include "services/OfficeConverter.h"
#include "services/UserInteraction.h"

namespace vx {

using namespace xmlnames;

namespace {

[[noreturn]] void packageReadersFail(const QString& text) {
  // The message becomes the runtime_error text through toStdString, as UTF-8.
  throw std::runtime_error(text.toStdString());
}

QString packageReadersFolderOf(const QString& path) {
  // Everything before the last slash, e.g. "OEBPS/text/ch1.xhtml" gives "OEBPS/text"; a root-level
  // name gives "".
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash < 0 ? QString() : path.left(slash);
}

// A part of the package parsed; false (with the document empty) when the part is missing.
bool parseMember(pugi::xml_document& doc, const ZipMemberReader& zip, const QString& path) {
  // find gives the stored name, or "" when there is no such member; that case returns false
  // instead of throwing.
  const QString stored = zip.find(path);
  if (stored.isEmpty()) return false;
  const QByteArray bytes = zip.read(stored);
  // RefuseDoctype checks the bytes before any parsing.
  RefuseDoctype(bytes, stored);
  // parse_ws_pcdata keeps whitespace-only text nodes, so a run holding only a space still adds its
  // space to the text.
  const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                   pugi::parse_default | pugi::parse_ws_pcdata);
  if (!r)
    packageReadersFail(
        QStringLiteral("the part %1 is not well-formed XML (%2)").arg(stored, r.description()));
  return true;
}

// Relationship targets of a part by id, and the first target of a type ending in `typeEnd`.
struct Relationships {
  std::map<QString, QString> byId;
  std::vector<std::pair<QString, QString>> byType;  // type, target
  // The first match in file order wins, matched on the end of the type. For example,
  // "/officeDocument" matches a full relationship type URI ending in it.
  QString firstOfType(const QString& typeEnd) const {
    for (const auto& [type, target] : byType)
      if (type.endsWith(typeEnd)) return target;
    return QString();
  }
};

// The relationships of `part`, targets resolved inside the package ("" when refused).
Relationships readRelationships(const ZipMemberReader& zip, const QString& part) {
  Relationships rels;
  const QString folder = packageReadersFolderOf(part);
  // For example, "ppt/presentation.xml" gives "ppt/_rels/presentation.xml.rels", and an empty part
  // gives "_rels/.rels", the package's root relationships.
  const QString relsPath =
      (folder.isEmpty() ? QString() : folder + u'/') + QStringLiteral("_rels/") +
      part.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
  pugi::xml_document doc;
  // A part without a relationships file yields an empty result, not an error.
  if (!parseMember(doc, zip, relsPath)) return rels;
  for (pugi::xml_node r = child(doc, "Relationships").first_child(); r; r = r.next_sibling()) {
    // External targets are skipped, so only package parts are resolved.
    if (!is(r, "Relationship") || attrText(r, "TargetMode") == QLatin1String("External")) continue;
    QString target = attrText(r, "Target");
    // Parts of office packages name their neighbours with "..": kept when it stays inside.
    QStringList parts = folder.isEmpty() ? QStringList() : folder.split(u'/');
    // A target holding "://" is still recorded, but with an empty path.
    bool refused = target.contains(QLatin1String("://"));
    // A leading slash starts from the package root instead of the part's folder.
    if (target.startsWith(u'/')) {
      parts.clear();
      target = target.mid(1);
    }
    for (const QString& seg : QUrl::fromPercentEncoding(target.toUtf8()).split(u'/')) {
      if (seg.isEmpty() || seg == QLatin1String(".")) continue;
      // ".." removes one folder and is refused only when it would climb above the root. For
      // example, from "ppt/slides", "../media/a.png" gives "ppt/media/a.png".
      if (seg == QLatin1String("..")) {
        if (parts.isEmpty())
          refused = true;
        else
          parts.removeLast();
      } else {
        parts << seg;
      }
    }
    const QString resolved = refused ? QString() : parts.join(u'/');
    // Refused targets are stored as "" so their ids still resolve, and callers test for emptiness.
    // A repeated Id keeps the later target.
    rels.byId[attrText(r, "Id")] = resolved;
    rels.byType.emplace_back(attrText(r, "Type"), resolved);
  }
  return rels;
}

}  // namespace

QString ResolvePackageReference(const QString& folder, const QString& reference,
                                bool rootRelativeAllowed) {
  // The fragment is cut first, e.g. folder "OEBPS" and "text/ch1.xhtml#p3" give
  // "OEBPS/text/ch1.xhtml".
  QString ref = reference.trimmed();
  const qsizetype hash = ref.indexOf(u'#');
  if (hash >= 0) ref.truncate(hash);
  // URLs, backslashes and data: URIs never name a member, so they resolve to "".
  if (ref.isEmpty() || ref.contains(QLatin1String("://")) || ref.contains(u'\\') ||
      ref.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
    return QString();
  // Decoding comes after the checks above, but before the segment test. An encoded ".." is
  // therefore still caught there.
  ref = QUrl::fromPercentEncoding(ref.toUtf8());
  QStringList parts;
  if (ref.startsWith(u'/')) {
    // A root-relative reference is taken from the package root only when the caller allows it.
    if (!rootRelativeAllowed) return QString();
    ref = ref.mid(1);
  } else if (!folder.isEmpty()) {
    parts = folder.split(u'/', Qt::SkipEmptyParts);
  }
  for (const QString& seg : ref.split(u'/')) {
    if (seg.isEmpty() || seg == QLatin1String(".")) continue;
    // Stricter than the relationship reader: any ".." or any segment with a colon refuses the
    // whole reference.
    if (seg == QLatin1String("..") || seg.contains(u':')) return QString();
    parts << seg;
  }
  return parts.join(u'/');
}

// --- EPUB

QString TEpubBook::OpenEpub(const QString& fileName, QTextDocument& buffer) {
  // Both lists are reset, so after a call they describe only this book.
  FManifestList.clear();
  refused_.clear();
  const QFileInfo info(fileName);
  // A name that is not an existing ".epub" file returns without touching the buffer.
  if (!info.isFile() || info.suffix().compare(QLatin1String("epub"), Qt::CaseInsensitive) != 0)
    return QString();
  ZipMemberReader zip(fileName);

  pugi::xml_document container;
  if (!parseMember(container, zip, QStringLiteral("META-INF/container.xml")))
    packageReadersFail(
        QStringLiteral("the package document cannot be opened (no META-INF/container.xml)"));
  const pugi::xml_node rootfile =
      child(child(child(container, "container"), "rootfiles"), "rootfile");
  const QString opfPath = ResolvePackageReference(QString(), attrText(rootfile, "full-path"));
  pugi::xml_document opf;
  // An empty or refused full-path fails in the same way as a missing package document.
  if (opfPath.isEmpty() || !parseMember(opf, zip, opfPath))
    packageReadersFail(QStringLiteral("the package document cannot be opened"));
  const QString opfFolder = packageReadersFolderOf(opfPath);
  const pugi::xml_node package = child(opf, "package");

  std::map<QString, QString> manifest;  // id -> href
  for (pugi::xml_node item = child(package, "manifest").first_child(); item;
       item = item.next_sibling())
    if (is(item, "item")) manifest[attrText(item, "id")] = attrText(item, "href");
  for (pugi::xml_node ref = child(package, "spine").first_child(); ref; ref = ref.next_sibling()) {
    if (!is(ref, "itemref")) continue;
    const QString idref = attrText(ref, "idref");
    // An itemref without idref ends the spine, while an unknown idref only skips that entry.
    if (idref.isEmpty()) break;
    const auto it = manifest.find(idref);
    if (it == manifest.end()) continue;
    const QString path = ResolvePackageReference(opfFolder, it->second);
    // Hrefs that resolve outside the package are kept in refused_ for the caller.
    if (path.isEmpty())
      refused_ << it->second;
    else
      FManifestList << path;
  }
  // With no chapter path the buffer stays untouched.
  if (FManifestList.isEmpty()) return QString();

  UserInteraction& ui = interaction();
  QElapsedTimer clock;
  const QString name = info.fileName();
  QTextCursor cursor(&buffer);
  // One edit block for all chapters, appended after any existing content.
  cursor.beginEditBlock();
  cursor.movePosition(QTextCursor::End);
  // A non-empty buffer gets a block break before the first chapter. Every later chapter also
  // starts in a new block.
  bool first = buffer.isEmpty();
  const qsizetype count = FManifestList.size();
  for (qsizetype i = 0; i < count; ++i) {
    // Shown for the first chapter and then every 500 ms, as the share of chapters done before this
    // one, e.g. i = 3 of 12 gives 25.
    if (!clock.isValid() || clock.elapsed() >= 500) {
      clock.restart();
      ui.showProgress(name, false, 100.0 * double(i) / double(count));
    }
    const QString stored = zip.find(FManifestList[i]);
    // A spine path with no member is skipped and gets no empty block.
    if (stored.isEmpty()) continue;
    const std::unique_ptr<QTextDocument> chapter =
        HtmlToTextDocument(DecodeHtmlBytes(zip.read(stored), -1));
    if (!first) cursor.insertBlock();
    first = false;
    cursor.insertFragment(QTextDocumentFragment(chapter.get()));
  }
  cursor.endEditBlock();
  if (!documentImportOptions().BatchImportActive) ui.showProgress(QString(), false, 0);
  return QString();
}

// --- XPS

QString LineShape(const QString& line) {
  // Letters are kept, each run of digits becomes "{#}", and everything else is dropped. For
  // example, "Page 12 of 30" and "Page 3 of 30" both give "Page{#}of{#}". A line of only
  // punctuation gives "", which is never treated as repeated.
  QString shape;
  bool inDigits = false;
  for (const QChar c : line) {
    if (c >= u'0' && c <= u'9') {
      if (!inDigits) shape += QLatin1String("{#}");
      inDigits = true;
    } else if (c.isLetter()) {
      shape += c;
      inDigits = false;
    }
  }
  return shape;
}

namespace {

void collectGlyphs(const pugi::xml_node& canvas, std::vector<pugi::xml_node>& runs) {
  // A canvas's own Glyphs come first, then those of nested canvases, depth first. So when runs and
  // canvases interleave, the order differs from file order.
  for (pugi::xml_node n = canvas.first_child(); n; n = n.next_sibling())
    if (is(n, "Glyphs")) runs.push_back(n);
  for (pugi::xml_node n = canvas.first_child(); n; n = n.next_sibling())
    if (is(n, "Canvas")) collectGlyphs(n, runs);
}

QString glyphText(const pugi::xml_node& run) {
  QString t = attrText(run, "UnicodeString");
  if (t.startsWith(QLatin1String("{}"))) t = t.mid(2);  // escape of a text starting with "{"
  return t;
}

// The text of one page, lines separated by "\n".
QString readXpsPage(const ZipMemberReader& zip, const QString& pagePath, const QString& docFolder) {
  // A missing page gives "", which the caller skips while still counting the page.
  pugi::xml_document page;
  if (!parseMember(page, zip, pagePath)) return QString();
  QStringList order, paragraphEnds;
  std::set<QString> headerFooter;
  // For example, docFolder "Documents/1" and page ".../Pages/1.fpage" give
  // "Documents/1/Structure/Fragments/1.frag".
  const QString fragPath = (docFolder.isEmpty() ? QString() : docFolder + u'/') +
                           QStringLiteral("Structure/Fragments/") +
                           QFileInfo(pagePath).completeBaseName() + QStringLiteral(".frag");
  pugi::xml_document frag;
  // A page without its fragment file is read without structure rather than dropped.
  if (parseMember(frag, zip, fragPath)) {
    const pugi::xml_node root = frag.document_element();
    for (pugi::xml_node story = root.first_child(); story; story = story.next_sibling()) {
      if (!is(story, "StoryFragment")) continue;
      const QString type = attrText(story, "FragmentType");
      const bool edge = type == QLatin1String("Header") || type == QLatin1String("Footer");
      for (pugi::xml_node para = story.first_child(); para; para = para.next_sibling()) {
        if (!is(para, "ParagraphStructure")) continue;
        QStringList names;
        for (pugi::xml_node el = para.first_child(); el; el = el.next_sibling())
          if (is(el, "NamedElement")) names << attrText(el, "NameReference");
        for (qsizetype i = 0; i < names.size(); ++i) {
          // Header and footer names are only collected so they can be skipped. Other names keep
          // story order, and the last name of each paragraph marks where a newline goes.
          if (edge) {
            headerFooter.insert(names[i]);
          } else {
            order << names[i];
            if (i == names.size() - 1) paragraphEnds << names[i];
          }
        }
      }
    }
  }
  std::vector<pugi::xml_node> runs;
  // Top-level Glyphs are taken directly. Other elements are searched through their Glyphs and
  // nested Canvas children.
  for (pugi::xml_node n = page.document_element().first_child(); n; n = n.next_sibling()) {
    if (is(n, "Glyphs"))
      runs.push_back(n);
    else if (n.type() == pugi::node_element)
      collectGlyphs(n, runs);
  }
  // Each structure name moves the first run with that Name to the end, in structure order. Unnamed
  // or unlisted runs stay in front in page order.
  if (!order.isEmpty()) {
    std::vector<pugi::xml_node> moved;
    for (const QString& name : order) {
      for (auto it = runs.begin(); it != runs.end(); ++it) {
        if (attrText(*it, "Name") == name) {
          moved.push_back(*it);
          runs.erase(it);
          break;
        }
      }
    }
    runs.insert(runs.end(), moved.begin(), moved.end());
  }
  const std::set<QString> ends(paragraphEnds.begin(), paragraphEnds.end());
  QString text;
  QString previousY;
  bool any = false;
  for (const pugi::xml_node& run : runs) {
    const QString name = attrText(run, "Name");
    if (!name.isEmpty() && headerFooter.count(name)) continue;
    QString t = glyphText(run);
    // With structure, newlines follow only paragraph-end runs. Without structure, a new line
    // starts when OriginY, compared as text, changes.
    if (!ends.empty()) {
      if (ends.count(name)) t += u'\n';
    } else {
      // Without structure a new baseline starts a new line.
      const QString y = attrText(run, "OriginY");
      if (any && y != previousY && !text.endsWith(u'\n')) text += u'\n';
      previousY = y;
      any = true;
    }
    text += t;
  }
  // Every non-empty page text ends in "\n", which ExtractXpsText chops off before splitting.
  if (!text.isEmpty() && !text.endsWith(u'\n')) text += u'\n';
  return text;
}

// Lines that stand at the top or bottom of enough pages go: running headers, footers, page
// numbers. `lines` ends up without them.
void removeRepeatedLines(QStringList& lines, const std::map<QString, int>& tally, int pages) {
  // Fewer than 4 pages give a threshold of at most 1, so nothing is removed. 4 or 5 pages give 2,
  // and 6 or more give 3.
  const int threshold = std::min(pages / 2, 3);
  // Too few pages to tell a running line from a heading.
  if (threshold < 2) return;
  std::set<QString> shapes;
  for (const auto& [shape, count] : tally)
    if (count >= threshold) shapes.insert(shape);
  if (shapes.empty()) return;
  // Walked backwards, so removals do not shift lines not yet visited. The guard skips an index
  // left past the end by the removals around a match.
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (i >= lines.size()) continue;
    const QString shape = LineShape(lines[i]);
    if (shape.isEmpty() || !shapes.count(shape)) continue;
    lines.removeAt(i);
    while (i < lines.size() - 1 && lines[i].isEmpty()) lines.removeAt(i);
    if (i < lines.size() - 1 && i > 1 && lines[i - 1].isEmpty()) lines.removeAt(i - 1);
  }
}

}  // namespace

QString ExtractXpsText(const QString& fileName) {
  // Any file not named ".xps" gives "".
  if (QFileInfo(fileName).suffix().toLower() != QLatin1String("xps")) return QString();
  ZipMemberReader zip(fileName);
  // The root sequence file is tried first, then the package's root relationship of type
  // ".../fixedrepresentation".
  QString seqPath = zip.find(QStringLiteral("FixedDocSeq.fdseq"));
  if (seqPath.isEmpty())
    seqPath = readRelationships(zip, QString()).firstOfType(QStringLiteral("/fixedrepresentation"));
  pugi::xml_document seq;
  if (seqPath.isEmpty() || !parseMember(seq, zip, seqPath))
    packageReadersFail(QStringLiteral("is not an XPS document (no fixed document sequence)"));
  QStringList all;
  for (pugi::xml_node ref = seq.document_element().first_child(); ref; ref = ref.next_sibling()) {
    if (!is(ref, "DocumentReference")) continue;
    const QString docPath =
        ResolvePackageReference(packageReadersFolderOf(seqPath), attrText(ref, "Source"), true);
    pugi::xml_document doc;
    if (docPath.isEmpty() || !parseMember(doc, zip, docPath)) continue;
    const QString docFolder = packageReadersFolderOf(docPath);
    QStringList docLines;
    std::map<QString, int> tally;
    int pages = 0;
    for (pugi::xml_node pc = doc.document_element().first_child(); pc; pc = pc.next_sibling()) {
      if (!is(pc, "PageContent")) continue;
      const QString pagePath = ResolvePackageReference(docFolder, attrText(pc, "Source"), true);
      if (pagePath.isEmpty()) continue;
      // Every resolvable PageContent counts toward the threshold, even one whose text is empty.
      ++pages;
      QString text = readXpsPage(zip, pagePath, docFolder);
      if (text.isEmpty()) continue;
      // The trailing newline is dropped so the split gives no empty last line.
      text.chop(1);
      const QStringList lines = text.split(u'\n');
      // Each shape counts once per page, however short the page.
      std::set<QString> edge;
      // The first four and last four lines of each page. On a page of 2 lines both ends give the
      // same two lines, and the set counts each shape once.
      for (qsizetype i = 0; i < 4; ++i) {
        if (i < lines.size()) edge.insert(LineShape(lines[i]));
        if (lines.size() - 1 - i >= 0) edge.insert(LineShape(lines[lines.size() - 1 - i]));
      }
      for (const QString& s : edge)
        if (!s.isEmpty()) ++tally[s];
      docLines << lines;
    }
    // The tally, and the removal, are kept separately for each fixed document.
    removeRepeatedLines(docLines, tally, pages);
    all << docLines;
  }
  // Lines of all documents are joined with CRLF, with no extra break between documents.
  return all.join(QLatin1String("\r\n"));
}

// --- PowerPoint

namespace {

QString paragraphsText(const pugi::xml_node& txBody) {
  // Runs and fields add their text, and line breaks add "\n". Paragraphs are joined with "\n", so
  // empty paragraphs remain as empty lines.
  QStringList paragraphs;
  for (pugi::xml_node p = txBody.first_child(); p; p = p.next_sibling()) {
    if (!is(p, "p")) continue;
    QString line;
    for (pugi::xml_node r = p.first_child(); r; r = r.next_sibling()) {
      if (is(r, "r") || is(r, "fld"))
        line += QString::fromUtf8(child(r, "t").text().get());
      else if (is(r, "br"))
        line += u'\n';
    }
    paragraphs << line;
  }
  return paragraphs.join(u'\n');
}

// Texts of the text frames under a shape tree, in shape order.
void shapeTexts(const pugi::xml_node& tree, QStringList& out) {
  // Groups are read in place, and tables cell by cell in row order. Frames whose text is only
  // whitespace are left out, and other shapes are ignored.
  for (pugi::xml_node n = tree.first_child(); n; n = n.next_sibling()) {
    if (is(n, "sp")) {
      const pugi::xml_node body = child(n, "txBody");
      if (body) {
        const QString t = paragraphsText(body);
        if (!t.trimmed().isEmpty()) out << t;
      }
    } else if (is(n, "grpSp")) {
      shapeTexts(n, out);
    } else if (is(n, "graphicFrame")) {
      const pugi::xml_node tbl = child(child(child(n, "graphic"), "graphicData"), "tbl");
      for (pugi::xml_node tr = tbl.first_child(); tr; tr = tr.next_sibling()) {
        if (!is(tr, "tr")) continue;
        for (pugi::xml_node tc = tr.first_child(); tc; tc = tc.next_sibling()) {
          if (!is(tc, "tc")) continue;
          const QString t = paragraphsText(child(tc, "txBody"));
          if (!t.trimmed().isEmpty()) out << t;
        }
      }
    }
  }
}

QStringList partTexts(const ZipMemberReader& zip, const QString& part) {
  QStringList out;
  pugi::xml_document doc;
  // A missing or empty part, such as a slide without notes, gives an empty list.
  if (part.isEmpty() || !parseMember(doc, zip, part)) return out;
  shapeTexts(child(child(doc.document_element(), "cSld"), "spTree"), out);
  return out;
}

bool isWholeNumber(const QString& text) {
  // True only for digits after trimming; notes texts made only of digits, such as a slide number,
  // are dropped.
  const QString t = text.trimmed();
  if (t.isEmpty()) return false;
  for (const QChar c : t)
    if (c < u'0' || c > u'9') return false;
  return true;
}

}  // namespace

void ImportPowerPointSlides(const QString& fileName, QTextDocument& buffer, bool includeNotes) {
  // Cleared first, unlike the EPUB reader, which appends.
  buffer.clear();
  QString source = fileName;
  OfficeConverter converter;
  if (QFileInfo(fileName).suffix().compare(QLatin1String("ppt"), Qt::CaseInsensitive) == 0) {
    converter.setTimeoutMs(officeConversionTimeoutMs());
    QString error;
    // A conversion prepared earlier is reused; otherwise the file is converted here under the
    // configured timeout.
    if (const OfficeConversionResult* prepared = PreparedConversion(fileName)) {
      source = prepared->output;
      error = prepared->error;
    } else {
      source = converter.ConvertOne(fileName, QStringLiteral("pptx"), &error);
    }
    // An empty output path means the conversion failed. The missing-LibreOffice case is reported
    // once before the error is thrown.
    if (source.isEmpty()) {
      if (error == OfficeConverter::notInstalledText()) ReportLibreOfficeMissingOnce();
      packageReadersFail(error);
    }
  }
  ZipMemberReader zip(source);
  // The root relationships name the main part; the usual path is the fallback.
  QString presentation =
      readRelationships(zip, QString()).firstOfType(QStringLiteral("/officeDocument"));
  if (presentation.isEmpty()) presentation = QStringLiteral("ppt/presentation.xml");
  pugi::xml_document pres;
  if (!parseMember(pres, zip, presentation))
    packageReadersFail(QStringLiteral("is not a PowerPoint presentation (no presentation part)"));
  // Maps the slides' relationship ids to their part paths.
  const Relationships rels = readRelationships(zip, presentation);
  QStringList slides;
  for (pugi::xml_node id = child(pres.document_element(), "sldIdLst").first_child(); id;
       id = id.next_sibling()) {
    if (!is(id, "sldId")) continue;
    // The relationship id is the prefixed "id"; the plain one is the slide's number.
    QString rid;
    // Slide order follows sldIdLst.
    for (pugi::xml_attribute a = id.first_attribute(); a; a = a.next_attribute())
      if (std::strchr(a.name(), ':') && std::strcmp(localName(a.name()), "id") == 0)
        rid = QString::fromUtf8(a.value());
    const auto it = rels.byId.find(rid);
    // Ids with no target, or with a refused one, are skipped.
    if (it != rels.byId.end() && !it->second.isEmpty()) slides << it->second;
  }
  UserInteraction& ui = interaction();
  QElapsedTimer clock;
  clock.start();
  const QString name = QFileInfo(fileName).fileName();
  QString text;
  for (qsizetype i = 0; i < slides.size(); ++i) {
    if (clock.elapsed() >= 500) {
      clock.restart();
      // The share includes the current slide, e.g. slide index 4 of 10 shows 50.
      ui.showProgress(name, false, 100.0 * double(i + 1) / double(slides.size()));
    }
    // Each text frame or table cell becomes a line of its own.
    for (const QString& t : partTexts(zip, slides[i])) text += t + u'\n';
    if (includeNotes) {
      const QString notes =
          readRelationships(zip, slides[i]).firstOfType(QStringLiteral("/notesSlide"));
      for (const QString& t : partTexts(zip, notes))
        if (!isWholeNumber(t)) text += t + u'\n';
    }
    // A form feed closes every slide, even one without text, so the n-th "\f" ends slide n.
    text += u'\f';
  }
  if (!documentImportOptions().BatchImportActive) ui.showProgress(QString(), false, 0);
  // The text replaces the whole buffer at once.
  buffer.setPlainText(text);
}

}  // namespace vx
