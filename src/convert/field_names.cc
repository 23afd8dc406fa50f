/*
 * Checks labelled declarations against what a dictionary field may be, and words a finding for
 * each mismatch in name or type and for labels that fall on one field of one table. PlaceField
 * splits a label and DeclarationType cuts the type out of its naming line; JudgeDeclaration needs
 * only these. Duplicates need the other labels too: SecondFields sorts the labels it is handed,
 * EntryJudge hashes a queue's marked entries up front, and JudgeEntryInList scans the queue for
 * one position. These routes must agree on what makes two labels equal: prefix and field, ignoring
 * case.
 */
#include "convert/field_names.h"

#include <algorithm>
#include <array>

#include "text/item_list.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

// The types a field of the dictionary is declared with.
constexpr std::array kDictionaryTypes = {
    "BYTE"sv,    "SHORT"sv,   "USHORT"sv,  "LONG"sv,     "ULONG"sv,   "SIGNED"sv,
    "UNSIGNED"sv, "SREAL"sv,  "REAL"sv,    "BFLOAT4"sv,  "BFLOAT8"sv, "DECIMAL"sv,
    "PDECIMAL"sv, "STRING"sv, "CSTRING"sv, "PSTRING"sv,  "ASTRING"sv, "DATE"sv,
    "TIME"sv,    "MEMO"sv,    "BLOB"sv,    "GROUP"sv,    "QUEUE"sv,   "LIKE"sv,
};

// Only ASCII letters change, whatever the locale; other bytes pass through. Type lookup, keys and
// hashes all fold case here, so they cannot disagree.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  // The size test must come first: std::equal takes no end for b and would read past a shorter
  // one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return upper(x) == upper(y); });
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A letter or underscore, then letters, digits or underscores: "CUS1" passes, "1CUS" and the empty
// word do not.
bool isLabelWord(std::string_view word) {
  if (word.empty() || !isLetter(word[0])) return false;
  return std::all_of(word.begin() + 1, word.end(), [](char c) { return isLetter(c) || isDigit(c); });
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The base of QUEUE(T) or GROUP(T): what the parentheses after the type hold; empty for none.
std::string_view derivedBase(std::string_view afterType) {
  // For "(BaseQ),PRE(X)" this yields "BaseQ". The cut is at the first comma or closing
  // parenthesis, and with neither the whole rest is taken.
  if (afterType.empty() || afterType[0] != '(') return {};
  afterType.remove_prefix(1);
  return trimBlanks(afterType.substr(0, afterType.find_first_of("),")));
}

// The type finding of a naming line, if it has one.
bool typeFinding(std::string_view namingLine, Finding& out) {
  // At most one finding comes out, and `out` is left alone when the result is false. The empty
  // test has to precede the look at type[0].
  const std::string_view type = DeclarationType(namingLine);
  if (type.empty()) {
    out = {FindingKind::kNotDictType, "has no type"};
    return true;
  }
  // Tested before the dictionary types, since no name there starts with '&' and a reference would
  // otherwise be reported as an unknown type.
  if (type[0] == '&') {
    out = {FindingKind::kReference, "is a reference (" + std::string(type) + ")"};
    return true;
  }
  const bool known = std::any_of(kDictionaryTypes.begin(), kDictionaryTypes.end(),
                                 [type](std::string_view t) { return sameIgnoringCase(t, type); });
  if (!known) {
    out = {FindingKind::kNotDictType, "has type " + std::string(type) + ", not a dictionary type"};
    return true;
  }
  if (sameIgnoringCase(type, "QUEUE") || sameIgnoringCase(type, "GROUP")) {
    // The type is a view into namingLine, so subtracting the data pointers gives its offset. In "Q
    // QUEUE(Base)" the type starts at 2 and is 5 long, so end is 7, the opening parenthesis.
    const auto end = static_cast<std::size_t>(type.data() - namingLine.data()) + type.size();
    if (const std::string_view base = derivedBase(namingLine.substr(end)); !base.empty()) {
      out = {FindingKind::kDerived, "is derived from " + std::string(base)};
      return true;
    }
  }
  return false;
}

Finding secondFieldFinding(const FieldPlace& place) {
  return {FindingKind::kSecondField,
          "is a second field " + std::string(place.field) + " in " + TableName(place.prefix)};
}

// Whether two places are one field of one table.
bool sameField(const FieldPlace& a, const FieldPlace& b) {
  return SamePrefix(a.prefix, b.prefix) && sameIgnoringCase(a.field, b.field);
}

// Appends the key two fields of one label in one table share: the table's prefix and the
// field's label, in upper case, with a colon between (a prefix holds none).
void appendKey(const FieldPlace& place, std::string& to) {
  // The first colon in a key is always the separator, even when the field holds colons itself, so
  // different prefix and field pairs cannot run together into one key.
  for (char c : place.prefix) to += upper(c);
  to += ':';
  for (char c : place.field) to += upper(c);
}

void keyOf(const FieldPlace& place, std::string& key) {
  key.clear();
  appendKey(place, key);
}

}  // namespace

// Splits "CUS:Name" into prefix "CUS" and field "Name", with cut 4, the characters before the
// field. Labels such as "CUS:", "1A:B" or "A:B:C" are not split: the whole label stays the field.
// The global prefix is stored as empty but still counts in cut.
FieldPlace PlaceField(std::string_view label) {
  FieldPlace place;
  place.field = label;
  const std::size_t colon = label.find(':');
  if (colon == std::string_view::npos) return place;
  const std::string_view prefix = label.substr(0, colon);
  const std::string_view name = label.substr(colon + 1);
  if (!isLabelWord(prefix) || name.empty() || name.find(':') != std::string_view::npos) {
    return place;
  }
  place.prefix = SamePrefix(prefix, kGlobalPrefix) ? std::string_view() : prefix;
  place.field = name;
  place.cut = colon + 1;
  return place;
}

bool SamePrefix(std::string_view a, std::string_view b) { return sameIgnoringCase(a, b); }

std::string_view DeclarationType(std::string_view namingLine) {
  std::size_t at = 0;
  // The label: everything up to the first blank.
  while (at < namingLine.size() && !isBlank(namingLine[at])) ++at;
  while (at < namingLine.size() && isBlank(namingLine[at])) ++at;
  if (!namingLine.empty() && isBlank(namingLine[0])) {
    // No label: the blanks skipped above were the line's own, and the type is the first word.
    at = 0;
    while (at < namingLine.size() && isBlank(namingLine[at])) ++at;
  }
  // With no delimiter left, find_first_of gives npos and the minimum turns it into the line's
  // length. A line with a label alone thus gives an empty type. "Name  STRING(20)" gives "STRING".
  const std::size_t end = std::min(namingLine.find_first_of("(, \t", at), namingLine.size());
  return namingLine.substr(at, end - at);
}

std::vector<Finding> JudgeDeclaration(std::string_view label, std::string_view namingLine) {
  std::vector<Finding> findings;
  if (!PlaceField(label).nameKept()) {
    findings.push_back({FindingKind::kName, "will be declared GLO:" + std::string(label)});
  }
  if (Finding type; typeFinding(namingLine, type)) findings.push_back(std::move(type));
  return findings;
}

std::string TableName(std::string_view prefix) {
  return prefix.empty() ? std::string("globales") : "globales_" + std::string(prefix);
}

// Each label is stored in labels_ with its key straight after it: "cus:Name" first gives
// "cus:NameCUS:NAME", at 0 with both lengths 8. Fields keep offsets rather than views, because
// labels_ may move as it grows.
void SecondFields::add(std::int32_t index, std::string_view label) {
  const FieldPlace place = PlaceField(label);
  const std::size_t at = labels_.size();
  labels_.append(label);
  appendKey(place, labels_);
  fields_.push_back({at, static_cast<std::uint32_t>(label.size()),
                     static_cast<std::uint32_t>(labels_.size() - at - label.size()), index});
}

std::string_view SecondFields::labelOf(const Field& f) const {
  return std::string_view(labels_).substr(f.at, f.labelLength);
}

std::string_view SecondFields::keyOf(const Field& f) const {
  return std::string_view(labels_).substr(f.at + f.labelLength, f.keyLength);
}

std::vector<std::pair<std::int32_t, Finding>> SecondFields::findings() const {
  std::vector<std::uint32_t> order(fields_.size());
  for (std::uint32_t f = 0; f < order.size(); ++f) order[f] = f;
  // Sorting indices by key brings equal keys side by side, so one pass finds each group. Every
  // member of a group is reported, the first added included.
  std::sort(order.begin(), order.end(), [this](std::uint32_t x, std::uint32_t y) {
    return keyOf(fields_[x]) < keyOf(fields_[y]);
  });
  std::vector<std::uint32_t> twins;  // then in the order added
  for (std::size_t run = 0; run < order.size();) {
    const std::string_view key = keyOf(fields_[order[run]]);
    std::size_t end = run + 1;
    while (end < order.size() && keyOf(fields_[order[end]]) == key) ++end;
    if (end - run > 1) {
      twins.insert(twins.end(), order.begin() + static_cast<std::ptrdiff_t>(run),
                   order.begin() + static_cast<std::ptrdiff_t>(end));
    }
    run = end;
  }
  // Indices follow the order of add, so sorting them restores that order, which the sort by key
  // had lost.
  std::sort(twins.begin(), twins.end());
  std::vector<std::pair<std::int32_t, Finding>> result;
  result.reserve(twins.size());
  for (std::uint32_t f : twins) {
    // The text is made from the stored label, not the key, so each finding keeps its own label's
    // spelling.
    result.emplace_back(fields_[f].index, secondFieldFinding(PlaceField(labelOf(fields_[f]))));
  }
  return result;
}

bool JudgedEntry::hasTypeFinding() const {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return f.isType(); });
}

bool JudgedEntry::hasNameFinding() const {
  return std::any_of(findings.begin(), findings.end(), [](const Finding& f) { return !f.isType(); });
}

namespace {

// The match is exact: "si" or "SI " does not count as marked.
bool isMarked(MiQueue& queue, std::int32_t position) { return queue.transAt(position) == "SI"sv; }

// The second fields among the marked entries of `queue`, by position. A list may hold a
// million entries: only a hash of each field's key is kept, and the entries whose hashes meet
// are read again to tell a twin from a collision.
std::vector<std::pair<std::int32_t, Finding>> secondFieldsIn(MiQueue& queue) {
  struct Hashed {
    std::uint64_t hash;
    std::int32_t position;
    bool operator<(const Hashed& o) const {
      return hash != o.hash ? hash < o.hash : position < o.position;
    }
  };
  // FNV-1a over the key's bytes, as appendKey would write them.
  auto hashOf = [](const FieldPlace& place) {
    std::uint64_t h = 14695981039346656037ull;
    // Folding case here is what gives "cus:Name" and "CUS:NAME" one hash; without it such twins
    // would never meet. The cast keeps a negative char from being sign-extended into the upper
    // bits.
    auto add = [&h](char c) { h = (h ^ static_cast<unsigned char>(upper(c))) * 1099511628211ull; };
    for (char c : place.prefix) add(c);
    add(':');
    for (char c : place.field) add(c);
    return h;
  };
  std::vector<Hashed> hashed;
  std::string key;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (isMarked(queue, i)) hashed.push_back({hashOf(PlaceField(queue.labelAt(i))), i});
  }
  std::sort(hashed.begin(), hashed.end());
  std::vector<std::pair<std::int32_t, Finding>> twins;
  std::vector<std::pair<std::string, std::int32_t>> run;  // key, position
  for (std::size_t from = 0; from < hashed.size();) {
    std::size_t end = from + 1;
    while (end < hashed.size() && hashed[end].hash == hashed[from].hash) ++end;
    if (end - from > 1) {
      run.clear();
      for (std::size_t k = from; k < end; ++k) {
        keyOf(PlaceField(queue.labelAt(hashed[k].position)), key);
        run.emplace_back(key, hashed[k].position);
      }
      // Entries of one hash may still have different keys. Sorted by key, twins are neighbours: of
      // A:X, A:X and B:Y the first two are reported and the third is dropped as a collision.
      std::sort(run.begin(), run.end());
      for (std::size_t k = 0; k < run.size(); ++k) {
        const bool twin = (k > 0 && run[k - 1].first == run[k].first) ||
                          (k + 1 < run.size() && run[k + 1].first == run[k].first);
        if (!twin) continue;
        const std::int32_t position = run[k].second;
        twins.emplace_back(position, secondFieldFinding(PlaceField(queue.labelAt(position))));
      }
    }
    from = end;
  }
  // EntryJudge::judge does a binary search by position, so this order is required.
  std::sort(twins.begin(), twins.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return twins;
}

}  // namespace

// The twins are worked out once, here. Marks or labels changed in the queue afterwards are not
// seen by this judge.
EntryJudge::EntryJudge(MiQueue& queue) : twins_(secondFieldsIn(queue)) {}

std::vector<Finding> EntryJudge::judge(std::int32_t position, std::string_view label,
                                       std::string_view namingLine) const {
  std::vector<Finding> findings = JudgeDeclaration(label, namingLine);
  // A position is in twins_ at most once, so the first one not less than it decides. Unmarked
  // entries were never hashed and get no second-field finding.
  const auto twin = std::lower_bound(
      twins_.begin(), twins_.end(), position,
      [](const std::pair<std::int32_t, Finding>& t, std::int32_t p) { return t.first < p; });
  if (twin != twins_.end() && twin->first == position) findings.push_back(twin->second);
  return findings;
}

void ForEachJudgedEntry(MiQueue& queue, const std::function<void(const JudgedEntry&)>& visit) {
  const EntryJudge judge(queue);
  // One object is reused for all visits, so a visitor that wants to keep an entry must copy it, as
  // JudgeMarkedEntries does.
  JudgedEntry judged;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!isMarked(queue, i)) continue;
    judged.position = i;
    judged.label.assign(queue.labelAt(i));
    judged.findings = judge.judge(i, judged.label, queue.namingLineAt(i));
    if (!judged.findings.empty()) visit(judged);
  }
}

std::vector<JudgedEntry> JudgeMarkedEntries(MiQueue& queue) {
  std::vector<JudgedEntry> all;
  ForEachJudgedEntry(queue, [&all](const JudgedEntry& e) { all.push_back(e); });
  return all;
}

// Judges one entry by a single pass over the queue, without hashing or sorting the whole list. A
// position outside 1 to itemCount() gives no findings; an unmarked entry is judged on its
// declaration alone.
std::vector<Finding> JudgeEntryInList(MiQueue& queue, std::int32_t position) {
  if (position < 1 || position > queue.itemCount()) return {};
  const std::string label(queue.labelAt(position));
  std::vector<Finding> findings = JudgeDeclaration(label, queue.namingLineAt(position));
  if (!isMarked(queue, position)) return findings;
  const FieldPlace place = PlaceField(label);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    // The entry must skip itself, or it would always match its own label.
    if (i == position || !isMarked(queue, i)) continue;
    if (sameField(place, PlaceField(queue.labelAt(i)))) {
      findings.push_back(secondFieldFinding(place));
      // One twin is enough, as the finding names the field and table and not the other entry.
      break;
    }
  }
  return findings;
}

std::string DeclarationTip(MiQueue& queue, std::int32_t position) {
  const std::vector<Finding> findings = JudgeEntryInList(queue, position);
  std::string tip(queue.namingLineAt(position));
  // One line per finding below the naming line; an entry without findings shows the naming line
  // alone.
  for (const Finding& f : findings) tip.append("\n").append(f.text);
  return tip;
}

}  // namespace velto
