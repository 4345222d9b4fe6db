/*
 * Lists a variable's distinct values for the Recode dialog, keeps the dialog's rule lists while
 * rules are added and removed, and applies the rules to every case. LoadRecodeSource classifies
 * the field as labelled, numeric or string and collects each case's text through CaseReader.
 * RecodeRules starts from those texts and is edited by the dialog. RunRecode reads every case
 * again through the same CaseReader and matches its text against the rules' old values. Rules are
 * matched by text, so the listing and the pass must render a case the same way. The result is
 * written either as integer codes with fresh labels (nominal) or as stored values.
 */
#include "data/Recode.h"

#include <QCollator>
#include <QHash>
#include <algorithm>
#include <cmath>
#include <set>

#include "data/DataModule.h"
#include "data/ProjectPackage.h"
#include "data/VariableTransform.h"
#include "data/Variables.h"
#include "platform/Dbf.h"
#include "services/Messages.h"
#include "services/MissingValues.h"
#include "services/UserInteraction.h"

namespace vx {
namespace {

bool recodeIsIntegerType(int type) {
  return type == ftInteger || type == ftSmallint || type == ftWord;
}

// A number counts as missing when it is NaN, the system missing value, or the integer missing code
// converted to double.
bool isMissingNumber(double v) {
  return std::isnan(v) || v == SystemMissingValue || v == double(IntegerMissingCode);
}

// Both texts are built once on first use. CaseReader compares a numeric field's text with them, so
// a stored missing code reads as an empty value and is not listed as a value.
const QString& integerMissingText() {
  static const QString text = QString::number(IntegerMissingCode);
  return text;
}
const QString& systemMissingText() {
  static const QString text = FormatValueText(SystemMissingValue);
  return text;
}

// What a case's value is called in the lists: for a labelled source its label (through the
// label owner), else its number; for the others the trimmed value text. Empty when missing.
struct CaseReader {
  // field is the column in the data module and index is the entry in the variable list. The two
  // are looked up separately by their callers.
  int field = -1;
  int index = -1;
  RecodeSourceKind kind = RecodeSourceKind::String;

  QString text() const {
    TDM& dm = DM();
    if (dm.IsFieldNull(field)) return QString();
    if (kind == RecodeSourceKind::Labelled) {
      const double v = dm.GetFieldAsFloatByIndex(field);
      if (isMissingNumber(v)) return QString();
      VariableList& list = variableList();
      // The labels come from the label owner's list, so a variable linked to another variable's
      // labels reads them through that variable. A label beginning with '*' is skipped, and the
      // number is shown instead.
      const QString* label = list[list.labelOwner(index)].ValueLabels.find(v);
      if (label && !label->startsWith(u'*')) return *label;
      return FormatValueText(v);
    }
    QString t = dm.GetFieldAsStringByIndex(field);
    // Embedded CR LF pairs are removed before trimming, so a multi-line value matches its one-line
    // entry in the lists.
    t.remove(QStringLiteral("\r\n"));
    t = t.trimmed();
    if (kind == RecodeSourceKind::Numeric &&
        (t == integerMissingText() || t == systemMissingText()))
      return QString();
    return t;
  }
};

// Returns no value when the trimmed text is not a number.
std::optional<double> numberOf(const QString& text) { return ParseValueText(text.trimmed()); }

}  // namespace

RecodeSource LoadRecodeSource(const QString& name) {
  RecodeSource source;
  source.name = name;
  const int index = FindVariableIndex(name);
  if (index < 0) return source;
  TDM& dm = DM();
  const int type = dm.GetFieldType(name);
  // An integer field with labels is labelled. An integer or float field without labels is numeric.
  // Any other field type is string.
  if (recodeIsIntegerType(type) && VarHasLabels(index)) {
    source.kind = RecodeSourceKind::Labelled;
  } else if (recodeIsIntegerType(type) || type == ftFloat) {
    source.kind = RecodeSourceKind::Numeric;
    source.floatingPoint = type == ftFloat;
  } else {
    source.kind = RecodeSourceKind::String;
    const int width = dm.GetFieldLength(name);
    // For example, a width of 10 gives 22 bytes for a wide string field and 11 bytes for any other
    // string field.
    source.byteSize = type == ftWideString ? 2 * width + 2 : width + 1;
  }
  QStringList labels;
  if (source.kind == RecodeSourceKind::Labelled) {
    VariableList& list = variableList();
    // Labels are kept in the order of the label list. A label beginning with '*' and a repeated
    // label text are both dropped.
    for (const ValueLabel& e : list[list.labelOwner(index)].ValueLabels.entries())
      if (!e.label.startsWith(u'*') && !labels.contains(e.label)) labels << e.label;
  }
  // Every case counts, whatever the filter: a value left out here would be lost by the pass.
  VariableWriteScope scope;
  const CaseReader reader{dm.GetFieldIndex(name), index, source.kind};
  // Seeding seen with the labels stops a case whose text equals a label from being listed a second
  // time among the found values.
  QSet<QString> seen(labels.begin(), labels.end());
  QStringList found;
  scope.forEachCase([&] {
    const QString t = reader.text();
    if (t.isEmpty() || seen.contains(t)) return;
    seen.insert(t);
    found << t;
  });
  if (source.kind == RecodeSourceKind::String) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(found.begin(), found.end(), [&](const QString& a, const QString& b) {
      const int c = collator.compare(a, b);
      // When the case-insensitive collator calls two texts equal, plain QString ordering decides.
      // For example, "ABC" and "abc" always come out in the same order.
      return c != 0 ? c < 0 : a < b;
    });
  } else {
    // Numbers (for a labelled source, the values that have no label) in numeric order.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
      // A text that does not parse as a number sorts where the system missing value sorts.
      return numberOf(a).value_or(SystemMissingValue) < numberOf(b).value_or(SystemMissingValue);
    });
  }
  // The labels come first in label-list order, followed by the found values in their sorted order.
  source.values = labels + found;
  return source;
}

// --- Rules -------------------------------------------------------------------------------------

RecodeRules::RecodeRules(const QStringList& existing) : remaining(existing) {}

void RecodeRules::add(const QStringList& selected, const QString& newValue) {
  // An empty selection or a blank new value adds no rule.
  if (selected.isEmpty() || newValue.trimmed().isEmpty()) return;
  for (const QString& value : selected) {
    rules.push_back({value, newValue});
    // "<missing>" is never in remaining, so choosing it hides the separate entry through the flag
    // instead of removing it from the list.
    if (value == kMissingEntry)
      missingListed_ = false;
    else
      remaining.removeOne(value);
  }
  // The new value also leaves the existing values. For example, recoding "a" to "b" removes both
  // "a" and "b" from remaining.
  if (newValue == kMissingEntry)
    missingListed_ = false;
  else
    remaining.removeOne(newValue);
  // newValues keeps the order of first use, with no duplicates and without "<missing>".
  if (newValue != kMissingEntry && !newValues.contains(newValue)) newValues << newValue;
}

void RecodeRules::removeRule(int row) {
  // A row outside the rules is ignored, including -1 when no row is current.
  if (row < 0 || row >= int(rules.size())) return;
  const QString old = rules[size_t(row)].oldValue;
  rules.erase(rules.begin() + row);
  // The old value goes back to the end of remaining rather than to its first place. Removing the
  // rule does not touch newValues or a new value already taken out of remaining.
  if (old == kMissingEntry)
    missingListed_ = true;
  else
    remaining << old;
}

QStringList RecodeRules::newValueChoices() const {
  QStringList choices = remaining;
  for (const QString& value : newValues) {
    if (choices.contains(value)) continue;
    // The search uses case-sensitive code-unit comparison. For example, choices ["a", "c"] and the
    // new value "b" give ["a", "b", "c"]. When no entry sorts after the value, find_if returns end
    // and the value is appended.
    auto at = std::find_if(choices.begin(), choices.end(),
                           [&](const QString& e) { return QString::compare(e, value) > 0; });
    choices.insert(at, value);
  }
  // "<missing>" is always offered as the last choice.
  choices << kMissingEntry;
  return choices;
}

QString RecodeRules::ruleLine(const RecodeRule& rule) {
  return rule.oldValue + QStringLiteral(" -> ") + rule.newValue;
}

// --- Run ---------------------------------------------------------------------------------------

RecodeOutcome RunRecode(const RecodeSource& source, const RecodeRequest& request) {
  TDM& dm = DM();
  // No rules object, or one with no rules, refuses without any message.
  if (!request.rules || request.rules->rules.empty()) return RecodeOutcome::Refused;
  const RecodeRules& rules = *request.rules;
  QString target = source.name;
  if (!request.overwrite) {
    target = request.newName;
    // NormalizeFieldName may rewrite target in place. When it returns false, the name is rejected
    // with a message.
    if (!NormalizeFieldName(target)) {
      ShowMessageText(QStringLiteral("Invalid variable name"));
      return RecodeOutcome::Refused;
    }
  }
  const bool exists = dm.FieldExists(target);
  // An existing target without the modify right ends the dialog instead of refusing, so the user
  // is not left in a dialog that cannot succeed.
  if (exists && !UserHasRight(15)) {
    interaction().showPlainMessage(
        QStringLiteral("Modification of existing variables not allowed!"));
    return RecodeOutcome::CloseDialog;
  }
  if (!MayWriteVariable(target)) return RecodeOutcome::Refused;

  // A labelled source always recodes to codes. A numeric source becomes nominal as soon as one new
  // value is not a number.
  bool nominal = source.kind == RecodeSourceKind::Labelled;
  if (source.kind == RecodeSourceKind::Numeric) {
    for (const QString& v : rules.newValues) {
      if (numberOf(v)) continue;
      // For example, overwriting a float variable with the new value "high" is refused. Storing
      // the same rule into another variable makes that variable nominal.
      if (source.floatingPoint && target == source.name) {
        ShowMessageText(
            QStringLiteral("Cannot transform a floating point variable into a nominal one!"));
        return RecodeOutcome::Refused;
      }
      nominal = true;
      break;
    }
  }
  if (!request.overwrite) {
    // With overwrite off, a normalized name equal to the source name is a conflict.
    if (target == source.name) {
      ShowMessageText(QStringLiteral("Conflict in variable names"));
      return RecodeOutcome::Refused;
    }
    if (exists && !AskYesNo(QStringLiteral("Do you want to overwrite ") + target))
      return RecodeOutcome::Refused;
  }

  VariableWriteScope scope(QStringLiteral("Recoding"));
  if (target != source.name) {
    QString definition;
    // Only a new or replaced field gets a definition. A nominal or integer source gets Integer,
    // and a non-nominal float source gets DOUBLE. A string source is never nominal here, so its
    // string type and byte size override both. When the target is the source itself, the field
    // keeps its type.
    if (nominal || !source.floatingPoint) definition = QStringLiteral("Integer,4,NULL");
    if (!nominal && source.floatingPoint) definition = QStringLiteral("DOUBLE,8,2,NULL");
    if (source.kind == RecodeSourceKind::String)
      definition = StringFieldTypeWord() + u',' + QString::number(source.byteSize);
    scope.addOrReplaceField(target, definition);
  }
  const CaseReader reader{dm.GetFieldIndex(source.name), FindVariableIndex(source.name),
                          source.kind};
  const int out = dm.GetFieldIndex(target);
  const bool sameField = target == source.name;
  const int targetType = dm.GetFieldTypeByIndex(out);
  // numericTarget decides whether values stored outside the nominal path are parsed as numbers.
  const bool numericTarget = recodeIsIntegerType(targetType) || targetType == ftFloat;

  if (nominal) {
    // New labels: the values not recoded, then the new values; label i has code i.
    QStringList labels;
    for (const QString& v : rules.remaining)
      if (v != kMissingEntry && !labels.contains(v)) labels << v;
    for (const QString& v : rules.newValues)
      if (!labels.contains(v)) labels << v;
    QHash<QString, int> code;
    for (int i = 0; i < labels.size(); ++i) code.insert(labels[i], i + 1);
    // The rules then override the code of their old value. "<missing>" on the left maps the empty
    // text, which CaseReader returns for a missing case. "<missing>" on the right maps to the
    // missing code.
    for (const RecodeRule& r : rules.rules) {
      const QString old = r.oldValue == kMissingEntry ? QString() : r.oldValue;
      code.insert(old, r.newValue == kMissingEntry ? IntegerMissingCode : code.value(r.newValue));
    }
    scope.writeEachCase([&](std::size_t) {
      // A text found in neither the labels nor the rules gets the missing code, which clears the
      // field.
      const int c = code.value(reader.text(), IntegerMissingCode);
      if (c == IntegerMissingCode)
        dm.ClearFieldByIndex(out);
      else
        dm.SetFieldAsIntegerByIndex(out, c);
    });
    VariableList& list = variableList();
    const int t = FindVariableIndex(target);
    if (t >= 0) {
      // Variables that shared the target's labels keep their meaning with a copy of their own.
      for (int i = 0; i < list.size(); ++i)
        if (i != t && list[i].LinkTo == t) {
          list[i].ValueLabels = list[t].ValueLabels;
          list[i].LinkTo = -1;
        }
      VariableInfo& info = list[t];
      info.LinkTo = -1;
      info.ValueLabels.clear();
      // The target's label list is rebuilt, so code i + 1 carries labels[i], matching the codes
      // written above.
      for (int i = 0; i < labels.size(); ++i) info.ValueLabels.add(i + 1, labels[i]);
    }
    scope.finish(true);
    return RecodeOutcome::Done;
  }

  // "<missing>" maps to the empty text on both sides. As a key it matches missing cases, and as a
  // value it clears the field in store.
  QHash<QString, QString> newOf;
  for (const RecodeRule& r : rules.rules)
    newOf.insert(r.oldValue == kMissingEntry ? QString() : r.oldValue,
                 r.newValue == kMissingEntry ? QString() : r.newValue);
  const int in = dm.GetFieldIndex(source.name);
  auto store = [&](const QString& value) {
    if (value.isEmpty()) {
      dm.ClearFieldByIndex(out);
    } else if (numericTarget) {
      // A non-numeric new value stored into a numeric field clears the field. For example, "n/a"
      // written into an integer field leaves it empty.
      const std::optional<double> v = numberOf(value);
      if (v)
        dm.SetFieldAsFloatByIndex(out, *v);
      else
        dm.ClearFieldByIndex(out);
    } else {
      dm.SetFieldAsStringByIndex(out, value);
    }
  };
  // Read and written in the same sweep: a case left as it was is written back unchanged.
  scope.writeEachCase([&](std::size_t) {
    const QString text = reader.text();
    const auto it = newOf.constFind(text);
    if (it == newOf.constEnd()) {
      // An unmatched case is left alone when the field is recoded in place. Otherwise the raw
      // source value is copied as a float or a string, not the text that CaseReader returned.
      if (sameField) return;
      if (dm.IsFieldNull(in))
        dm.ClearFieldByIndex(out);
      else if (numericTarget)
        dm.SetFieldAsFloatByIndex(out, dm.GetFieldAsFloatByIndex(in));
      else
        dm.SetFieldAsStringByIndex(out, dm.GetFieldAsStringByIndex(in));
      return;
    }
    // A rule that maps a value to itself skips the write when the field is recoded in place.
    if (sameField && *it == text) return;
    store(*it);
  });
  scope.finish(!sameField);
  return RecodeOutcome::Done;
}

}  // namespace vx
