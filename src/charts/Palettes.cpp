/*
 * Maps the dialogs' palette list items and chart palette indexes to colour lists, and wraps point
 * and cluster numbers around those lists. Named custom palettes are stored in the PALETTE section
 * of the program settings file as integer keys "<name>-1", "<name>-2" and so on. Load, save and
 * delete each open the file anew; save and delete then flush it with UpdateFile. The cluster
 * palette index and the single colour live in function-local statics that start at their defaults.
 * ReadClusterPaletteSettings replaces them and WriteClusterPaletteSettings stores them back, so
 * the read must come before the first ClusterPaletteColor if stored values are to count.
 */
#include "charts/Palettes.h"

#include "platform/IniFile.h"
#include "services/Folders.h"
#include "services/Settings.h"

namespace vx {
namespace {

const QString kPaletteSection = QStringLiteral("PALETTE");
const QString kClusterSection = QStringLiteral("CLUSTER");

// Builds a palette key such as "Warm-3" from the name and the 1-based colour number.
QString colorKey(const QString& name, int i) {
  return name + QLatin1Char('-') + QString::number(i);
}

// A function-local static keeps the single colour alive across calls and lets
// ReadClusterPaletteSettings assign it through the returned reference.
TColor& singleColor() {
  static TColor color = 0x4A4A4A;
  return color;
}

}  // namespace

QStringList PaletteListNames() {
  return {QStringLiteral("Excel"),        QStringLiteral("Victorian"), QStringLiteral("Pastel"),
          QStringLiteral("Solid"),        QStringLiteral("Classic"),   QStringLiteral("Web"),
          QStringLiteral("Modern"),       QStringLiteral("Rainbow"),   QStringLiteral("Windows XP"),
          QStringLiteral("Mac OS"),       QStringLiteral("Vista"),     QStringLiteral("Gray Scale"),
          QStringLiteral("Opera"),        QStringLiteral("Warm"),      QStringLiteral("Cool"),
          QStringLiteral("BlackOnBlack"), QStringLiteral("Metro"),     QStringLiteral("iOS"),
          QStringLiteral("Android"),      QStringLiteral("Lookout"),   QStringLiteral("Seewash"),
          QStringLiteral("Custom...")};
}

std::vector<TColor> PaletteItemColors(int item) {
  // The custom item is checked before the range test, because item 21 lies outside the named
  // range.
  if (item == kCustomPaletteItem) return CustomColors();
  if (item < 0 || item >= kNamedPaletteCount) return {};
  return PaletteColors(static_cast<TtwColorPalette>(item));
}

QColor ChartPaletteColor(int paletteIndex, int point) {
  const std::vector<TColor> colors =
      PaletteItemColors(paletteIndex == 0 ? kCustomPaletteItem : paletteIndex - 1);
  if (colors.empty()) return QColor(Qt::black);
  // Points wrap around the list, and negative points take the first colour: with 10 colours, point
  // 23 gets colour 3.
  return ColorOf(colors[size_t(point < 0 ? 0 : point) % colors.size()]);
}

const CustomPanels& BuiltInCustomColors() {
  static const CustomPanels colors = {0x67B037, 0xADE2BB, 0xBC9662, 0xD5D2B9, 0x0DB4ED,
                                      0x9DD3EE, 0x7266EB, 0xA7A7EE, 0xAE8C9F, 0xDBCAD0,
                                      0xB8D16B, 0xC8EEA6, 0x966C37, 0xDCC08D, 0x1A79E3,
                                      0x97C0FF, 0xCC9DEE, 0xDDC9F1, 0x5E769F, 0xB1C1DA};
  return colors;
}

bool ValidPaletteName(const QString& name) {
  if (name.trimmed().isEmpty()) return false;
  for (QChar c : name)
    if (c == u'=' || c == u'[' || c == u']' || c == u'\r' || c == u'\n') return false;
  return true;
}

QStringList StoredPaletteNames() {
  const TIniFile ini(programFolders().ProgramIniFile);
  QStringList names;
  // Each line is taken as "key=value" text, and only the part before the first "-1=" counts, so
  // "Warm-1=255" yields "Warm". A key starting with "-1=" is skipped because at is then 0. A name
  // seen before is not added twice.
  for (const QString& line : ini.ReadSectionValues(kPaletteSection)) {
    const qsizetype at = line.indexOf(QStringLiteral("-1="));
    if (at > 0 && !names.contains(line.left(at))) names << line.left(at);
  }
  return names;
}

int LoadCustomPalette(const QString& name, CustomPanels& panels) {
  const TIniFile ini(programFolders().ProgramIniFile);
  for (int i = 1; i <= kMaxCustomColors; ++i) {
    const int color = ini.ReadInteger(kPaletteSection, colorKey(name, i), -1);
    // A missing key ends the read: with keys 1 to 3 stored, i reaches 4 and 3 is returned. With no
    // keys stored, 1 is returned and the panels are left unchanged.
    if (color == -1) return std::max(1, i - 1);
    panels[size_t(i - 1)] = color;
  }
  return kMaxCustomColors;
}

void SaveCustomPalette(const QString& name, const CustomPanels& panels, int count) {
  TIniFile ini(programFolders().ProgramIniFile);
  for (int i = 1; i <= kMaxCustomColors; ++i) {
    // Keys above count are deleted, so a later LoadCustomPalette stops at count. Saving 5 colours
    // over 8 removes keys 6 to 8.
    if (i <= count)
      ini.WriteInteger(kPaletteSection, colorKey(name, i), panels[size_t(i - 1)]);
    else
      ini.DeleteKey(kPaletteSection, colorKey(name, i));
  }
  ini.UpdateFile();
}

void DeleteCustomPalette(const QString& name) {
  TIniFile ini(programFolders().ProgramIniFile);
  for (int i = 1; i <= kMaxCustomColors; ++i) ini.DeleteKey(kPaletteSection, colorKey(name, i));
  ini.UpdateFile();
}

QString CurrentCustomPaletteName() {
  return ReadIniString(QStringLiteral("VERBOLEX"), QStringLiteral("Custom Palette"),
                       QStringLiteral("Custom"));
}

void SetCurrentCustomPaletteName(const QString& name) {
  WriteIniString(QStringLiteral("VERBOLEX"), QStringLiteral("Custom Palette"), name);
}

// Holds a list item for PaletteItemColors, so 21 selects the custom colours; out-of-range items
// give black colours.
int& ClusterPaletteIndex() {
  static int index = 10;
  return index;
}

QColor ClusterPaletteColor(int cluster) {
  const std::vector<TColor> colors = PaletteItemColors(ClusterPaletteIndex());
  if (colors.empty()) return QColor(Qt::black);
  return ColorOf(colors[size_t(cluster < 0 ? 0 : cluster) % colors.size()]);
}

void ReadClusterPaletteSettings() {
  ClusterPaletteIndex() = ReadIniInteger(kClusterSection, QStringLiteral("Palette"), 10);
  singleColor() = ReadIniInteger(kClusterSection, QStringLiteral("Single color"), 0x4A4A4A);
}

void WriteClusterPaletteSettings() {
  WriteIniInteger(kClusterSection, QStringLiteral("Palette"), ClusterPaletteIndex());
  WriteIniInteger(kClusterSection, QStringLiteral("Single color"), singleColor());
}

TColor ClusterSingleColor() { return singleColor(); }

}  // namespace vx
