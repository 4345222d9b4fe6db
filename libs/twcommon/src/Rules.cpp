// Proximity rules: "@NAME [target op token ... /A|/Y scopes]".
#include <algorithm>

#include "Engine.h"
#include "Unicode.h"

namespace vx::twc {

namespace {

// Upper bound on the count of operator and word pairs after the target.
constexpr size_t kMaxConditions = 64;

// Trims and uppercases the text, collapses runs of blanks, then compares it with the table. For
// example, "  not   near " becomes "NOT NEAR", which gives NotNear. When nothing matches, op is
// left untouched.
bool parseOperator(U16View text, RuleOp& op) {
  static const struct {
    const char16_t* name;
    RuleOp op;
  } kNames[] = {
      {u"AND", RuleOp::And},
      {u"OR", RuleOp::Or},
      {u"NOT", RuleOp::Not},
      {u"NEAR", RuleOp::Near},
      {u"NOT NEAR", RuleOp::NotNear},
      {u"BEFORE", RuleOp::Before},
      {u"NOT BEFORE", RuleOp::NotBefore},
      {u"AFTER", RuleOp::After},
      {u"NOT AFTER", RuleOp::NotAfter},
      // French and Spanish names of the same operators.
      {u"ET", RuleOp::And},
      {u"OU", RuleOp::Or},
      {u"PAS", RuleOp::Not},
      {u"PROCHE", RuleOp::Near},
      {u"PAS PROCHE", RuleOp::NotNear},
      {u"AVANT", RuleOp::Before},
      {u"PAS AVANT", RuleOp::NotBefore},
      {u"APRÈS", RuleOp::After},
      {u"PAS APRÈS", RuleOp::NotAfter},
      {u"Y", RuleOp::And},
      {u"O", RuleOp::Or},
      {u"NO", RuleOp::Not},
      {u"CERCA", RuleOp::Near},
      {u"NO CERCA", RuleOp::NotNear},
      {u"ANTES", RuleOp::Before},
      {u"NO ANTES", RuleOp::NotBefore},
      {u"DESPUÉS", RuleOp::After},
      {u"NO DESPUÉS", RuleOp::NotAfter},
  };
  U16 up = uni::upper(trim(text));
  // Several blanks between the words of an operator read as one.
  U16 norm;
  for (char16_t c : up) {
    // Drops leading blanks and any blank that follows another blank.
    if (c == u' ' && (norm.empty() || norm.back() == u' ')) continue;
    norm.push_back(c);
  }
  while (!norm.empty() && norm.back() == u' ') norm.pop_back();
  for (const auto& n : kNames)
    if (norm == n.name) {
      op = n.op;
      return true;
    }
  return false;
}

// True for "/A" or "/Y" in any case, with surrounding blanks ignored.
bool isModeField(U16View f) {
  U16 up = uni::upper(trim(f));
  return up == u"/A" || up == u"/Y";
}

// Every operator except And, Not and Or checks token distance and a scope.
bool usesDistance(RuleOp op) { return op != RuleOp::And && op != RuleOp::Not && op != RuleOp::Or; }

bool isNegation(RuleOp op) {
  return op == RuleOp::Not || op == RuleOp::NotNear || op == RuleOp::NotBefore ||
         op == RuleOp::NotAfter;
}

// Fields of a rule body. The no-break space separates them; a body without one
// (typed by hand) is split at blanks, joining "NOT" to the word after it.
std::vector<U16> ruleFields(U16View body) {
  std::vector<U16> fields;
  // In the blank-split case, a negation word is joined to the next word only when the pair is a
  // distance operator. For example, "a NOT NEAR b" gives [a, NOT NEAR, b], while "a NOT b" stays
  // [a, NOT, b], because "NOT B" is not an operator.
  if (body.find(char16_t(0xA0)) != U16View::npos) {
    for (U16View f : split(body, char16_t(0xA0)))
      if (!trim(f).empty()) fields.emplace_back(trim(f));
    return fields;
  }
  std::vector<U16> words;
  for (U16View w : split(body, u' '))
    if (!trim(w).empty()) words.emplace_back(trim(w));
  for (size_t i = 0; i < words.size(); ++i) {
    U16 up = uni::upper(words[i]);
    if ((up == u"NOT" || up == u"PAS" || up == u"NO") && i + 1 < words.size()) {
      U16 next = uni::upper(words[i + 1]);
      RuleOp op;
      if (parseOperator(up + u" " + next, op) && usesDistance(op)) {
        fields.push_back(words[i] + u" " + words[i + 1]);
        ++i;
        continue;
      }
    }
    fields.push_back(words[i]);
  }
  return fields;
}

}  // namespace

// A '#' term names a category, looked up as given, then with " (R)" and then " /R/" appended. If
// all three fail, the id stays kNone and the term never matches. Any other text is parsed into the
// terms lexicon.
RuleTerm Instance::ruleTerm(U16View text) {
  RuleTerm term;
  if (!text.empty() && text[0] == u'#') {
    term.isCategory = true;
    U16View name = trim(text.substr(1));
    uint32_t cat = findCategory(name);
    if (cat == kNone) cat = findCategory(U16(name) + u" (R)");
    if (cat == kNone) cat = findCategory(U16(name) + u" /R/");
    term.id = cat;
    return term;
  }
  Lexicon& terms = model_->terms;
  // The same text used by several rules is matched once.
  if (auto it = model_->termIds.find(U16(text)); it != model_->termIds.end()) {
    term.id = it->second;
    return term;
  }
  // A new term takes the next index in terms.entries as its id. It is cached in termIds only after
  // it parses.
  uint32_t id = uint32_t(terms.entries.size());
  U16 err;
  if (!parseExpression(text, terms, id, 0, false, err)) {
    setLastError(u"Rule term " + U16(text) + u": " + err);
    return term;
  }
  term.id = id;
  model_->termIds.emplace(U16(text), id);
  return term;
}

void Instance::parseRule(U16View category, U16View expr, uint32_t weight) {
  // Only the text between the first '[' and the last ']' is read. Without both brackets the rule
  // is ignored and no error is set.
  size_t open = expr.find(u'['), close = expr.rfind(u']');
  if (open == U16View::npos || close == U16View::npos || close < open) return;
  std::vector<U16> f = ruleFields(expr.substr(open + 1, close - open - 1));
  auto fail = [&](U16View why) { setLastError(u"Rule " + U16(expr) + u": " + U16(why)); };
  if (f.empty()) return fail(u"no target");
  // Fields are laid out as the target, then operator and word pairs, then an optional mode field
  // and an optional scopes field. modeAt is the index of the mode field, or n when there is none.
  size_t n = f.size(), modeAt = n;
  U16 scopes;
  // For example, [t, NEAR, w, /A, /S3] has n=5, so modeAt=3 and scopes="/S3". A mode field in last
  // place carries no scopes.
  if (n >= 3 && isModeField(f[n - 2])) {
    modeAt = n - 2;
    scopes = f[n - 1];
  } else if (n >= 2 && isModeField(f[n - 1])) {
    modeAt = n - 1;
  }
  // The fields between the target and modeAt must form whole pairs. For example, modeAt=3 holds
  // one pair, while modeAt=4 fails. modeAt is never 0, so the subtraction cannot wrap.
  if ((modeAt - 1) % 2 != 0) return fail(u"an operator without its word");
  if ((modeAt - 1) / 2 > kMaxConditions) return fail(u"too many conditions");

  Rule rule;
  rule.category = categoryFor(category, true);
  rule.weight = weight;
  // With no mode field or /A, all conditions must hold. With /Y, any one condition is enough.
  rule.matchAll = modeAt == n || uni::upper(f[modeAt]) != u"/Y";

  struct Scope {
    char16_t letter;
    uint32_t distance;
  };
  std::vector<Scope> parsed;
  // Each '/' starts a scope. The next character is always taken as its letter: D, P or S, with
  // anything else read as C. Digits after the letter set the distance, capped at 1000000, and the
  // default is C with distance 5. For example, "/S3/p" gives {S,3} and {P,5}.
  for (size_t i = 0; i < scopes.size();) {
    if (scopes[i] != u'/') {
      ++i;
      continue;
    }
    Scope s{u'C', 5};
    if (i + 1 < scopes.size()) {
      char16_t l = scopes[i + 1];
      if (l >= u'a' && l <= u'z') l = char16_t(l - 32);
      s.letter = (l == u'D' || l == u'P' || l == u'S') ? l : u'C';
    }
    size_t j = i + 2;
    uint64_t d = 0;
    bool any = false;
    while (j < scopes.size() && scopes[j] >= u'0' && scopes[j] <= u'9') {
      d = std::min<uint64_t>(d * 10 + (scopes[j] - u'0'), 1000000);
      any = true;
      ++j;
    }
    if (any) s.distance = uint32_t(d);
    parsed.push_back(s);
    i = j;
  }

  // Scopes go to the conditions in order. A condition past the last parsed scope keeps
  // RuleCondition's defaults.
  rule.target = ruleTerm(f[0]);
  for (size_t k = 1; k + 1 < modeAt; k += 2) {
    RuleCondition c;
    // An unknown operator drops the whole rule, but terms already parsed and cached for it stay in
    // the lexicon.
    if (!parseOperator(f[k], c.op)) return fail(u"unknown operator " + f[k]);
    c.term = ruleTerm(f[k + 1]);
    size_t idx = (k - 1) / 2;
    if (idx < parsed.size()) {
      c.scope = parsed[idx].letter;
      c.distance = parsed[idx].distance;
    }
    rule.conditions.push_back(std::move(c));
  }
  model_->rules.push_back(std::move(rule));
}

namespace {

bool sameSpan(const Occurrence& a, const Occurrence& b) {
  return a.doc == b.doc && a.tokFirst == b.tokFirst && a.tokLast == b.tokLast;
}

// Orders by document, then first token, then last token. The lower_bound searches in holds depend
// on lists sorted this way.
bool byPosition(const Occurrence& a, const Occurrence& b) {
  if (a.doc != b.doc) return a.doc < b.doc;
  if (a.tokFirst != b.tokFirst) return a.tokFirst < b.tokFirst;
  return a.tokLast < b.tokLast;
}

// Is there an occurrence in `list` (sorted by position) that satisfies the
// condition for target `t`? Occurrences at the target's own span never count.
bool holds(const RuleCondition& c, const Occurrence& t, const std::vector<Occurrence>& list,
           uint32_t maxSpan) {
  if (list.empty()) return false;
  const char16_t scope = c.scope;
  if (!usesDistance(c.op)) {
    // Scope C looks across all documents. Scope D falls through to the same-document loop with no
    // paragraph or sentence filter.
    if (scope == u'C') {
      for (const Occurrence& o : list)
        if (!sameSpan(o, t)) return true;
      return false;
    }
    auto first = std::lower_bound(list.begin(), list.end(), t.doc,
                                  [](const Occurrence& o, uint8_t d) { return o.doc < d; });
    for (auto it = first; it != list.end() && it->doc == t.doc; ++it) {
      if (scope == u'P' && it->para != t.para) {
        // The early break relies on paragraph and sentence numbers rising with token position
        // inside a document.
        if (it->para > t.para) break;
        continue;
      }
      if (scope == u'S' && it->sent != t.sent) {
        if (it->sent > t.sent) break;
        continue;
      }
      if (!sameSpan(*it, t)) return true;
    }
    return false;
  }
  // Distance operators: same document (and paragraph or sentence when asked),
  // at most `distance` token positions apart.
  const int64_t d = c.distance;
  // An occurrence whose end is d tokens before the target can start up to maxSpan tokens earlier.
  // For example, tokFirst=20, d=5 and maxSpan=2 give from=13, and an occurrence at 13..15 has gap
  // 5.
  int64_t from = int64_t(t.tokFirst) - d - int64_t(maxSpan);
  auto first = std::lower_bound(list.begin(), list.end(), std::make_pair(t.doc, from),
                                [](const Occurrence& o, std::pair<uint8_t, int64_t> key) {
                                  if (o.doc != key.first) return o.doc < key.first;
                                  return int64_t(o.tokFirst) < key.second;
                                });
  for (auto it = first; it != list.end() && it->doc == t.doc; ++it) {
    const Occurrence& o = *it;
    // The list is sorted by start token, so once a start lies past tokLast+d, no later occurrence
    // can qualify.
    if (int64_t(o.tokFirst) > int64_t(t.tokLast) + d) break;
    if (sameSpan(o, t)) continue;
    if (scope == u'P' && o.para != t.para) continue;
    if (scope == u'S' && o.sent != t.sent) continue;
    const bool after = o.tokFirst > t.tokLast;
    const bool before = o.tokLast < t.tokFirst;
    int64_t gap =
        after ? int64_t(o.tokFirst) - t.tokLast : (before ? int64_t(t.tokFirst) - o.tokLast : 0);
    if (gap > d) continue;
    switch (c.op) {
      case RuleOp::Near:
      case RuleOp::NotNear:
        return true;
      case RuleOp::Before:
      case RuleOp::NotBefore:
        // o starts after the target ends, so the target stands before the word.
        if (after) return true;  // the target stands before the word
        break;
      case RuleOp::After:
      case RuleOp::NotAfter:
        if (before) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

// For each rule, the target's occurrences and those of every OR word become candidates; they are
// sorted and deduplicated by span. Each remaining condition is tested per candidate, inverted for
// negations, and folded with AND or OR according to matchAll. Surviving candidates are appended to
// b.hits as category hits. Category terms read b.hits while rules run, so a rule can see hits
// added by earlier rules in model_->rules order.
void Instance::evaluateRules(RecordBuffer& b) {
  std::vector<Occurrence> targets, list;
  auto gather = [&](const RuleTerm& term, std::vector<Occurrence>& out) {
    out.clear();
    if (term.id == kNone) return;
    const std::vector<Occurrence>& source = term.isCategory ? b.hits : b.terms;
    for (const Occurrence& o : source)
      if (o.item == term.id) out.push_back(o);
    std::sort(out.begin(), out.end(), byPosition);
  };
  for (const Rule& rule : model_->rules) {
    gather(rule.target, targets);
    for (const RuleCondition& c : rule.conditions)
      if (c.op == RuleOp::Or) {
        gather(c.term, list);
        targets.insert(targets.end(), list.begin(), list.end());
      }
    if (targets.empty()) continue;
    std::sort(targets.begin(), targets.end(), byPosition);
    // Drops candidates with the same span, for example when the target and an OR word match the
    // same tokens.
    targets.erase(std::unique(targets.begin(), targets.end(), sameSpan), targets.end());

    // Starts each candidate at true for all-mode and false for any-mode, the neutral values of AND
    // and OR.
    std::vector<bool> result(targets.size(), rule.matchAll);
    bool anyCondition = false;
    for (const RuleCondition& c : rule.conditions) {
      if (c.op == RuleOp::Or) continue;
      anyCondition = true;
      gather(c.term, list);
      uint32_t maxSpan = 0;
      // The widest span in the list feeds the lower-bound window in holds.
      for (const Occurrence& o : list) maxSpan = std::max(maxSpan, o.tokLast - o.tokFirst);
      for (size_t i = 0; i < targets.size(); ++i) {
        bool v = holds(c, targets[i], list, maxSpan);
        if (isNegation(c.op)) v = !v;
        result[i] = rule.matchAll ? (result[i] && v) : (result[i] || v);
      }
    }
    // A zero weight suppresses the rule's hits, checked after evaluation.
    if (rule.weight != kNone && weights_[rule.weight] == 0) continue;
    for (size_t i = 0; i < targets.size(); ++i) {
      // A rule with no condition other than OR, or with none at all, emits every candidate.
      if (anyCondition && !result[i]) continue;
      Occurrence h = targets[i];
      h.item = rule.category;
      h.weight = rule.weight;
      h.fromRule = true;
      b.hits.push_back(h);
    }
  }
}

}  // namespace vx::twc
