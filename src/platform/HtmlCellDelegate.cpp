/*
 * Draws item-view cells whose text is the program's small HTML by laying that text out in a
 * QTextDocument; every other cell is left to the standard delegate. paint and sizeHint both pick
 * the text through htmlOf and then call layout. layout converts the text with toRichText and
 * caches the resulting document by width, font and text. The highlight colour is baked into cached
 * documents, which is why setHighlightColor empties the cache.
 */
#include "platform/HtmlCellDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QRegularExpression>

namespace vx {
namespace {

// The colour constants of the grids' cell texts.
QString colourName(const QString& name) {
  // Names are matched in lower case, and an unknown name comes back unchanged: "clRed" gives
  // "#FF0000", while "clOrange" stays "clOrange".
  static const QHash<QString, QString> names = {
      {"clblack", "#000000"}, {"clmaroon", "#800000"},  {"clgreen", "#008000"},
      {"clolive", "#808000"}, {"clnavy", "#000080"},    {"clpurple", "#800080"},
      {"clteal", "#008080"},  {"clgray", "#808080"},    {"clsilver", "#C0C0C0"},
      {"clred", "#FF0000"},   {"cllime", "#00FF00"},    {"clyellow", "#FFFF00"},
      {"clblue", "#0000FF"},  {"clfuchsia", "#FF00FF"}, {"claqua", "#00FFFF"},
      {"clwhite", "#FFFFFF"},
  };
  return names.value(name.toLower(), name);
}

}  // namespace

HtmlCellDelegate::HtmlCellDelegate(QObject* parent, int htmlRole)
    : QStyledItemDelegate(parent), htmlRole_(htmlRole) {}

void HtmlCellDelegate::setHighlightColor(const QColor& color) {
  highlight_ = color;
  cache_.clear();
}

// The cheap search for '<' skips the regular expression on plain text. The word boundary after
// font and p keeps tags such as <pre> from counting, and closing tags alone never match.
bool HtmlCellDelegate::holdsTags(const QString& text) {
  static const QRegularExpression tags(QStringLiteral("<(b|i|u|hi|font\\b|p\\b)[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption);
  return text.contains(u'<') && tags.match(text).hasMatch();
}

// <HI> and </HI> become a span with the current highlight as background. Then each color=clX
// attribute, quoted or not, is rebuilt by copying the text between matches, so color=clNavy
// becomes color="#000080".
QString HtmlCellDelegate::toRichText(const QString& html) const {
  QString rich = html;
  static const QRegularExpression hiOpen(QStringLiteral("<hi>"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression hiClose(QStringLiteral("</hi>"),
                                          QRegularExpression::CaseInsensitiveOption);
  rich.replace(hiOpen,
               QStringLiteral("<span style=\"background-color:%1\">").arg(highlight_.name()));
  rich.replace(hiClose, QStringLiteral("</span>"));
  static const QRegularExpression colour(QStringLiteral("color\\s*=\\s*\"?(cl[A-Za-z]+)\"?"),
                                         QRegularExpression::CaseInsensitiveOption);
  QString out;
  qsizetype at = 0;
  auto it = colour.globalMatch(rich);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    out += QStringView(rich).mid(at, m.capturedStart() - at);
    out += QStringLiteral("color=\"%1\"").arg(colourName(m.captured(1)));
    at = m.capturedEnd();
  }
  out += QStringView(rich).mid(at);
  return out;
}

// The model's HTML role wins. The display text is used only when tag detection is on and the text
// holds a recognised tag; an empty result tells callers to draw plain text.
QString HtmlCellDelegate::htmlOf(const QModelIndex& index) const {
  const QVariant html = index.data(htmlRole_);
  if (html.isValid() && !html.toString().isEmpty()) return html.toString();
  if (detectTags_) {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (holdsTags(text)) return text;
  }
  return QString();
}

QTextDocument* HtmlCellDelegate::layout(const QString& html, const QFont& font, int width) const {
  // The unit separator keeps width, font key and text apart in the key. Width -1 (from sizeHint)
  // leaves the document unwrapped so it measures its ideal width. The cache owns the documents and
  // evicts past 2000 entries, so the returned pointer is used right away.
  const QString key = QString::number(width) + u'\x1f' + font.key() + u'\x1f' + html;
  if (QTextDocument* cached = cache_.object(key)) return cached;
  auto* doc = new QTextDocument;
  doc->setDefaultFont(font);
  doc->setDocumentMargin(2);
  doc->setHtml(toRichText(html));
  if (width > 0) doc->setTextWidth(width);
  cache_.insert(key, doc);
  return doc;
}

void HtmlCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const QString html = htmlOf(index);
  if (html.isEmpty()) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  // Clearing the text lets the style draw background, selection and focus without the raw markup.
  opt.text.clear();
  const QWidget* widget = opt.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

  QTextDocument* doc = layout(html, opt.font, opt.rect.width());
  painter->save();
  // A document shorter than the cell is centred vertically; a taller one starts at the top and is
  // clipped to the cell.
  const int top = opt.rect.top() + std::max(0, (opt.rect.height() - int(doc->size().height())) / 2);
  painter->translate(opt.rect.left(), top);
  painter->setClipRect(QRect(0, 0, opt.rect.width(), opt.rect.height()));
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = opt.palette;
  // Selected cells draw their text in the palette's highlighted-text colour.
  if (opt.state & QStyle::State_Selected)
    context.palette.setColor(QPalette::Text, opt.palette.color(QPalette::HighlightedText));
  doc->documentLayout()->draw(painter, context);
  painter->restore();
}

QSize HtmlCellDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QString html = htmlOf(index);
  if (html.isEmpty()) return QStyledItemDelegate::sizeHint(option, index);
  QTextDocument* doc = layout(html, option.font, -1);
  // The size is measured from the unwrapped layout, so it reports the width the text needs on one
  // line per paragraph.
  return QSize(int(doc->idealWidth()), int(doc->size().height()));
}

}  // namespace vx
