#include "convert/field_names.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "convert/label_text.h"
#include "text/item_list.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

using label_text::isBlank;
using label_text::isDigit;
using label_text::isLetter;
using label_text::sameIgnoringCase;
using label_text::trimBlanks;
using label_text::upper;

// A word of up to 8 bytes in upper case, its first byte lowest: every declaration is judged
// by its type, and a few compares of such numbers tell it, where comparing the word byte by
// byte with each of the 24 types was a third of the judging's instructions. No two words
// without a NUL byte pack alike; 0 stands for one that cannot be packed (longer, or with one).
constexpr std::uint64_t packUpper(std::string_view word) {
  if (word.size() > 8) return 0;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (word[i] == '\0') return 0;
    packed |= std::uint64_t{static_cast<unsigned char>(upper(word[i]))} << (8 * i);
  }
  return packed;
}

// The types a field of the dictionary is declared with, packed and sorted for a binary search.
constexpr auto kDictionaryTypes = [] {
  constexpr std::string_view names[] = {
      "BYTE",     "SHORT",  "USHORT",  "LONG",    "ULONG",   "SIGNED",  "UNSIGNED", "SREAL",
      "REAL",     "BFLOAT4", "BFLOAT8", "DECIMAL", "PDECIMAL", "STRING", "CSTRING",  "PSTRING",
      "ASTRING",  "DATE",   "TIME",    "MEMO",    "BLOB",    "GROUP",   "QUEUE",    "LIKE",
  };
  std::array<std::uint64_t, std::size(names)> packed{};
  for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = packUpper(names[i]);
  std::sort(packed.begin(), packed.end());
  return packed;
}();
constexpr std::uint64_t kQueue = packUpper("QUEUE");
constexpr std::uint64_t kGroup = packUpper("GROUP");

bool isDictionaryType(std::uint64_t packed) {
  return packed != 0 &&
         std::binary_search(kDictionaryTypes.begin(), kDictionaryTypes.end(), packed);
}

// The bytes a label word goes on with, looked up: every marked label's prefix is read three
// times on its way to OUTPUT.TXD, and the compares for each byte were a quarter of that.
constexpr auto kWordBytes = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    word[static_cast<std::size_t>(c)] = isLetter(byte) || isDigit(byte);
  }
  return word;
}();
bool isWordByte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// Whether a prefix is GLO in any case: a byte with bit 5 set is g only when it is G or g.
bool isGlobalPrefix(std::string_view prefix) {
  static_assert(kGlobalPrefix == "GLO");
  return prefix.size() == 3 && (prefix[0] | 0x20) == 'g' && (prefix[1] | 0x20) == 'l' &&
         (prefix[2] | 0x20) == 'o';
}

// The base of QUEUE(T) or GROUP(T): what the parentheses after the type hold; empty for none.
std::string_view derivedBase(std::string_view afterType) {
  // For "(BaseQ),PRE(X)" this yields "BaseQ". The cut is at the first comma or closing
  // parenthesis, and with neither the whole rest is taken.
  if (afterType.empty() || afterType[0] != '(') return {};
  afterType.remove_prefix(1);
  return trimBlanks(afterType.substr(0, afterType.find_first_of("),")));
}

// The type finding of a naming line, if it has one. Its text is made only for a finding:
// nearly every line has none.
bool typeFinding(std::string_view namingLine, Finding& out) {
  const std::string_view type = DeclarationType(namingLine);
  if (type.empty()) {
    out = {FindingKind::kNotDictType, "has no type"};
    return true;
  }
  if (type[0] == '&') {
    out = {FindingKind::kReference, "is a reference (" + std::string(type) + ")"};
    return true;
  }
  const std::uint64_t packed = packUpper(type);
  if (!isDictionaryType(packed)) {
    out = {FindingKind::kNotDictType, "has type " + std::string(type) + ", not a dictionary type"};
    return true;
  }
  if (packed == kQueue || packed == kGroup) {
    const auto end = static_cast<std::size_t>(type.data() - namingLine.data()) + type.size();
    if (const std::string_view base = derivedBase(namingLine.substr(end)); !base.empty()) {
      out = {FindingKind::kDerived, "is derived from " + std::string(base)};
      return true;
    }
  }
  return false;
}

// What the label itself says, before the type: a byte no label may hold (a control byte),
// or the counter the generator declares for a file, NAME::Used (case ignored), which is no
// global of the user's. Most labels hold neither: one pass over their bytes tells.
// Whether any of the eight bytes is a control byte: below 32 (its top bit clear, so that the
// subtraction borrows) or 127. Labels are looked at eight bytes at a time: every exported
// declaration's is.
bool holdsControlByte(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  const std::uint64_t below32 = (x - 0x20 * kOnes) & ~x & kHigh;
  const std::uint64_t del = x ^ (0x7f * kOnes);
  return (below32 | ((del - kOnes) & ~del & kHigh)) != 0;
}

bool hasControlByte(std::string_view label) {
  std::size_t i = 0;
  for (; i + 8 <= label.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, label.data() + i, 8);
    if (holdsControlByte(word)) return true;
  }
  for (; i < label.size(); ++i) {
    const auto byte = static_cast<unsigned char>(label[i]);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

void labelFindings(std::string_view label, std::vector<Finding>& out) {
  if (hasControlByte(label)) {
    out.push_back({FindingKind::kLabel, "has a label a dictionary cannot take"});
    return;
  }
  constexpr std::string_view kUsed = "::USED";
  if (label.size() <= kUsed.size() || (label.back() | 0x20) != 'd') return;
  const std::string_view file = label.substr(0, label.size() - kUsed.size());
  if (!sameIgnoringCase(label.substr(file.size()), kUsed) ||
      file.find(':') != std::string_view::npos) {
    return;
  }
  out.push_back({FindingKind::kFileCounter, "is the usage counter of file " + std::string(file)});
}

// Calls `attribute(name, args)` for each attribute of a naming line after its type (the
// word after the label with its parentheses), with the comma before it and its end, as
// offsets of the line: `name` is its word, `args` what its parentheses hold (empty for
// none). Strings and nested parentheses are passed over, and a comment ends the line.
template <typename F>
void forEachAttribute(std::string_view line, F&& attribute) {
  const std::string_view type = DeclarationType(line);
  if (type.empty()) return;
  const std::size_t n = line.size();
  std::size_t comma = std::string_view::npos;
  auto finish = [&](std::size_t end) {
    if (comma == std::string_view::npos) return;
    while (end > comma && isBlank(line[end - 1])) --end;
    std::size_t at = comma + 1;
    while (at < end && isBlank(line[at])) ++at;
    std::size_t word = at;
    while (word < end && isWordByte(line[word])) ++word;
    std::string_view args;
    if (word < end && line[word] == '(' && line[end - 1] == ')') {
      args = line.substr(word + 1, end - word - 2);
    }
    attribute(line.substr(at, word - at), args, comma, end);
  };
  int depth = 0;
  std::size_t i = static_cast<std::size_t>(type.data() - line.data()) + type.size();
  for (; i < n; ++i) {
    const char c = line[i];
    if (c == '\'') {
      i = label_text::stringEnd(line, i);
    } else if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    } else if (c == '!') {
      break;
    } else if (c == ',' && depth == 0) {
      finish(i);
      comma = i;
    }
  }
  finish(std::min(i, n));
}

// Whether a structure's members have no prefix of their own: a GROUP or QUEUE without
// PRE(...), or with PRE() empty. Its members are then named with the structure's label or
// bare, and what the generator names them once the dictionary declares it is not known.
bool membersWithoutPrefix(std::string_view namingLine) {
  const std::uint64_t packed = packUpper(DeclarationType(namingLine));
  if (packed != kQueue && packed != kGroup) return false;
  bool own = false;
  forEachAttribute(namingLine, [&own](std::string_view name, std::string_view args,
                                      std::size_t, std::size_t) {
    if (sameIgnoringCase(name, "PRE") && !trimBlanks(args).empty()) own = true;
  });
  return !own;
}

constexpr std::string_view kRenamedNote = "; its uses are renamed in OUTPUT.TXA";

// The name finding's text, once every other finding is known: a plain label that nothing
// keeps in the application leaves it, its uses renamed.
void settleNameFinding(std::string_view label, std::vector<Finding>& findings) {
  if (findings.empty() || findings[0].kind != FindingKind::kName) return;
  std::string& text = findings[0].text;
  text.assign("will be declared GLO:").append(label);
  if (LeavesApplication(label, findings)) text.append(kRenamedNote);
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

FieldPlace PlaceField(std::string_view label) {
  FieldPlace place;
  place.field = label;
  // The prefix is the label word the label begins with, if a colon ends it: one pass over it
  // (every marked label is placed several times on its way to OUTPUT.TXD).
  if (label.empty() || !isLetter(label[0])) return place;
  std::size_t colon = 1;
  while (colon < label.size() && isWordByte(label[colon])) ++colon;
  if (colon == label.size() || label[colon] != ':') return place;
  const std::string_view prefix = label.substr(0, colon);
  const std::string_view name = label.substr(colon + 1);
  if (name.empty() || name.find(':') != std::string_view::npos) return place;
  place.prefix = isGlobalPrefix(prefix) ? std::string_view() : prefix;
  place.field = name;
  place.cut = colon + 1;
  return place;
}

bool SamePrefix(std::string_view a, std::string_view b) { return sameIgnoringCase(a, b); }

bool IsPlainLabel(std::string_view label) {
  if (label.empty() || !isLetter(label[0])) return false;
  return std::all_of(label.begin() + 1, label.end(), isWordByte);
}

namespace {

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

}  // namespace

void LabelSet::add(std::string_view label) {
  upper_.push_back(upperCase(label));
  sorted_ = false;
}

bool LabelSet::contains(std::string_view label) const {
  if (!sorted_) {
    std::sort(upper_.begin(), upper_.end());
    upper_.erase(std::unique(upper_.begin(), upper_.end()), upper_.end());
    sorted_ = true;
  }
  return std::binary_search(upper_.begin(), upper_.end(), upperCase(label));
}

std::vector<std::pair<std::size_t, std::size_t>> ExternalAttributes(std::string_view namingLine) {
  // Nearly every line has no attribute at all, or none with an X in it: every exported
  // declaration is looked at, and those two looks are all that most take.
  if (!MayBeExternal(namingLine) ||
      (namingLine.find('X') == std::string_view::npos &&
       namingLine.find('x') == std::string_view::npos)) {
    return {};
  }
  std::vector<std::pair<std::size_t, std::size_t>> found;
  bool external = false;
  forEachAttribute(namingLine, [&](std::string_view name, std::string_view, std::size_t from,
                                   std::size_t to) {
    const bool isExternal = sameIgnoringCase(name, "EXTERNAL");
    if (isExternal || sameIgnoringCase(name, "DLL")) found.emplace_back(from, to);
    external = external || isExternal;
  });
  if (!external) found.clear();
  return found;
}

std::string_view DeclarationType(std::string_view namingLine) {
  // Every exported declaration is judged by it: the label's end is found by memchr, the
  // padding after it skipped eight spaces at a time (find_first_of looked each byte up in its
  // set, a quarter of all the judging's instructions).
  const std::size_t n = namingLine.size();
  // The label: everything up to the first blank; a line that begins with a blank has none.
  std::size_t at = std::min({namingLine.find(' '), namingLine.find('\t'), n});
  while (at + 8 <= n && std::memcmp(namingLine.data() + at, "        ", 8) == 0) at += 8;
  while (at < n && isBlank(namingLine[at])) ++at;
  std::size_t end = at;
  while (end < n && !isBlank(namingLine[end]) && namingLine[end] != '(' && namingLine[end] != ',') {
    ++end;
  }
  return namingLine.substr(at, end - at);
}

std::vector<Finding> JudgeDeclaration(std::string_view label, std::string_view namingLine,
                                      const LabelSet* declaredInProgram) {
  std::vector<Finding> findings;
  const bool kept = PlaceField(label).nameKept();
  if (!kept) findings.push_back({FindingKind::kName, {}});
  labelFindings(label, findings);
  const bool plain = !kept && IsPlainLabel(label);
  if (Finding type; typeFinding(namingLine, type)) {
    findings.push_back(std::move(type));
  } else if (plain && membersWithoutPrefix(namingLine)) {
    findings.push_back({FindingKind::kNoOwnPrefix, "has no prefix of its own for its members"});
  }
  if (plain && declaredInProgram && declaredInProgram->contains(label)) {
    findings.push_back(
        {FindingKind::kDeclaredAgain, "is declared again in the program's embedded source"});
  }
  if (MayBeExternal(namingLine) && !ExternalAttributes(namingLine).empty()) {
    findings.push_back({FindingKind::kExternal,
                        "is EXTERNAL: the dictionary declares it external only where the "
                        "application asks for external global data"});
  }
  settleNameFinding(label, findings);
  return findings;
}

bool LeavesApplication(std::string_view label, const std::vector<Finding>& findings) {
  if (std::any_of(findings.begin(), findings.end(),
                  [](const Finding& f) { return f.keepsDeclaration(); })) {
    return false;
  }
  return PlaceField(label).nameKept() || IsPlainLabel(label);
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

// Eight bytes in upper case at once, as upper() makes each (ASCII letters only): every
// marked label is hashed for the second fields, and a byte at a time took three times the
// instructions.
// `lower` has the top bit of each byte from a to z set: its low seven bits are at least 'a'
// and not past 'z' (the sums carry no bit into the next byte), and its own top bit is clear.
std::uint64_t upper8(std::uint64_t x) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  const std::uint64_t low7 = x & (0x7f * kOnes);
  const std::uint64_t fromA = low7 + (0x80 - 'a') * kOnes;
  const std::uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kOnes;
  const std::uint64_t lower = fromA & ~pastZ & ~x & (0x80 * kOnes);
  return x - (lower >> 2);  // 0x20 off each of them
}

// `text` in upper case mixed into `h`, eight bytes at a time (the last eight overlapping
// the ones before where the length is no multiple of 8), then its length.
std::uint64_t mixUpper(std::uint64_t h, std::string_view text) {
  auto mix = [&h](std::uint64_t word) {
    h = (h ^ word) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 29;
  };
  auto wordAt = [text](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    return upper8(word);
  };
  if (text.size() >= 8) {
    for (std::size_t at = 0; at + 8 < text.size(); at += 8) mix(wordAt(at));
    mix(wordAt(text.size() - 8));
  } else {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      word |= std::uint64_t{static_cast<unsigned char>(upper(text[i]))} << (8 * i);
    }
    mix(word);
  }
  mix(text.size());
  return h;
}

// The fingerprints of field keys seen so far: 32 bits of each key's hash, in a table with
// half again as many slots as the list has entries (open addressing, the next slot taken
// when one is full). A million entries take 6 MB and no sort, where a sorted list of their
// 64-bit hashes and positions took 16 bytes each and a fifth of what judging added to --all.
class Fingerprints {
 public:
  explicit Fingerprints(std::size_t keys) : slots_(keys + keys / 2 + 1, 0) {}

  // The first slot a hash may take: the low half of the hash, scaled to the table's size
  // (which stays under 2^32).
  std::size_t home(std::uint64_t hash) const {
    return static_cast<std::size_t>(
        (std::uint64_t{static_cast<std::uint32_t>(hash)} * slots_.size()) >> 32);
  }
  // Asks for the slot of `hash` to be brought into the cache, where the compiler can.
  void prefetch(std::uint64_t hash) const {
#if defined(__GNUC__)
    __builtin_prefetch(&slots_[home(hash)]);
#else
    (void)hash;
#endif
  }
  static std::uint32_t of(std::uint64_t hash) {
    return static_cast<std::uint32_t>(hash >> 32) | 1;  // never 0, the empty slot
  }
  // Adds the fingerprint of `hash`; true when it was there already: most likely the key of a
  // twin, possibly another key whose hash only shares those bits.
  bool add(std::uint64_t hash) {
    const std::uint32_t print = of(hash);
    std::size_t at = home(hash);
    // More slots than keys: an empty one is always found.
    for (;;) {
      if (slots_[at] == 0) {
        slots_[at] = print;
        return false;
      }
      if (slots_[at] == print) return true;
      if (++at == slots_.size()) at = 0;
    }
  }

 private:
  std::vector<std::uint32_t> slots_;
};

// The fingerprints that two or more marked entries of `queue` share, sorted; nearly always
// none, and then no entry is read twice.
std::vector<std::uint32_t> fingerprintsMet(MiQueue& queue, FieldKeyHash hash) {
  std::vector<std::uint32_t> met;
  Fingerprints seen(static_cast<std::size_t>(queue.itemCount()));
  // The hashes of a few entries first, their slots asked for, then the slots: the table's
  // cache misses overlap. Looked up as each hash was made, one miss at a time, they took 9 %
  // of an export of 700,000 declarations; now under 2 %.
  constexpr std::size_t kBatch = 16;
  std::array<std::uint64_t, kBatch> batch;
  for (std::int32_t i = 1; i <= queue.itemCount();) {
    std::size_t n = 0;
    for (; n < kBatch && i <= queue.itemCount(); ++i) {
      if (!isMarked(queue, i)) continue;
      batch[n] = hash(PlaceField(queue.labelAt(i)));
      seen.prefetch(batch[n++]);
    }
    for (std::size_t k = 0; k < n; ++k) {
      if (seen.add(batch[k])) met.push_back(Fingerprints::of(batch[k]));
    }
  }
  std::sort(met.begin(), met.end());
  met.erase(std::unique(met.begin(), met.end()), met.end());
  return met;
}

// The second fields among the marked entries of `queue`, by position: of the entries whose
// fingerprints met, the ones whose keys are equal.
std::vector<std::pair<std::int32_t, Finding>> secondFieldsIn(MiQueue& queue, FieldKeyHash hash) {
  const std::vector<std::uint32_t> met = fingerprintsMet(queue, hash);
  if (met.empty()) return {};
  std::vector<std::pair<std::string, std::int32_t>> suspects;  // key, position
  std::string key;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!isMarked(queue, i)) continue;
    const FieldPlace place = PlaceField(queue.labelAt(i));
    if (!std::binary_search(met.begin(), met.end(), Fingerprints::of(hash(place)))) continue;
    keyOf(place, key);
    suspects.emplace_back(key, i);
  }
  std::sort(suspects.begin(), suspects.end());
  std::vector<std::pair<std::int32_t, Finding>> twins;
  for (std::size_t k = 0; k < suspects.size(); ++k) {
    const bool twin = (k > 0 && suspects[k - 1].first == suspects[k].first) ||
                      (k + 1 < suspects.size() && suspects[k + 1].first == suspects[k].first);
    if (!twin) continue;
    const std::int32_t position = suspects[k].second;
    twins.emplace_back(position, secondFieldFinding(PlaceField(queue.labelAt(position))));
  }
  std::sort(twins.begin(), twins.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  return twins;
}

}  // namespace

std::uint64_t HashFieldKey(const FieldPlace& place) {
  // The prefix, then the field; their lengths keep "AB" + "C" apart from "A" + "BC". The last
  // steps of MurmurHash3 make both halves depend on every byte: the low one places the key
  // in the table, the high one is what the table keeps.
  std::uint64_t h = mixUpper(mixUpper(0x243f6a8885a308d3ull, place.prefix), place.field);
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

EntryJudge::EntryJudge(MiQueue& queue, FieldKeyHash hash, const LabelSet* declaredInProgram)
    : twins_(secondFieldsIn(queue, hash)), declaredInProgram_(declaredInProgram) {}

std::vector<Finding> EntryJudge::judge(std::int32_t position, std::string_view label,
                                       std::string_view namingLine) const {
  std::vector<Finding> findings = JudgeDeclaration(label, namingLine, declaredInProgram_);
  const auto twin = std::lower_bound(
      twins_.begin(), twins_.end(), position,
      [](const std::pair<std::int32_t, Finding>& t, std::int32_t p) { return t.first < p; });
  if (twin != twins_.end() && twin->first == position) {
    findings.push_back(twin->second);
    settleNameFinding(label, findings);
  }
  return findings;
}

void ForEachJudgedEntry(MiQueue& queue, const std::function<void(const JudgedEntry&)>& visit,
                        const LabelSet* declaredInProgram) {
  const EntryJudge judge(queue, HashFieldKey, declaredInProgram);
  JudgedEntry judged;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!isMarked(queue, i)) continue;
    judged.position = i;
    judged.label.assign(queue.labelAt(i));
    judged.findings = judge.judge(i, judged.label, queue.namingLineAt(i));
    if (!judged.findings.empty()) visit(judged);
  }
}

std::vector<JudgedEntry> JudgeMarkedEntries(MiQueue& queue, const LabelSet* declaredInProgram) {
  std::vector<JudgedEntry> all;
  ForEachJudgedEntry(queue, [&all](const JudgedEntry& e) { all.push_back(e); },
                     declaredInProgram);
  return all;
}

std::vector<Finding> JudgeEntryInList(MiQueue& queue, std::int32_t position,
                                      const LabelSet* declaredInProgram) {
  if (position < 1 || position > queue.itemCount()) return {};
  const std::string label(queue.labelAt(position));
  std::vector<Finding> findings =
      JudgeDeclaration(label, queue.namingLineAt(position), declaredInProgram);
  if (!isMarked(queue, position)) return findings;
  const FieldPlace place = PlaceField(label);
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (i == position || !isMarked(queue, i)) continue;
    if (sameField(place, PlaceField(queue.labelAt(i)))) {
      findings.push_back(secondFieldFinding(place));
      settleNameFinding(label, findings);
      break;
    }
  }
  return findings;
}

std::string DeclarationTip(MiQueue& queue, std::int32_t position,
                           const LabelSet* declaredInProgram) {
  const std::vector<Finding> findings = JudgeEntryInList(queue, position, declaredInProgram);
  std::string tip(queue.namingLineAt(position));
  for (const Finding& f : findings) tip.append("\n").append(f.text);
  return tip;
}

}  // namespace velto
