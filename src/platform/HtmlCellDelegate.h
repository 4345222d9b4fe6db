#pragma once
// Grid cells holding the program's small HTML: <B>, <I>, <U>, <FONT color=...>
// (colour names like "clRed" too), <HI> (highlight, green background unless
// set otherwise) and <p align=...>. A cell is drawn as HTML when the model
// gives a text under htmlRole(), or, with detectTags, when its display text
// holds one of those tags. Layouts are cached per text and width.
#include <QCache>
#include <QColor>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace vx {

class HtmlCellDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit HtmlCellDelegate(QObject* parent = nullptr, int htmlRole = Qt::UserRole + 40);

  void setDetectTags(bool on) { detectTags_ = on; }
  void setHighlightColor(const QColor& color);
  // The cell text as Qt rich text: <HI> to a coloured span, colour names to #rrggbb.
  QString toRichText(const QString& html) const;
  // True when the text holds one of the tags this delegate draws.
  static bool holdsTags(const QString& text);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QString htmlOf(const QModelIndex& index) const;
  QTextDocument* layout(const QString& html, const QFont& font, int width) const;

  int htmlRole_;
  bool detectTags_ = true;
  QColor highlight_ = QColor(0x00, 0xD5, 0x00);
  mutable QCache<QString, QTextDocument> cache_{2000};
};

}  // namespace vx
