#include "convert/declaration_judging.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "convert/export_grammar.h"
#include "convert/label_text.h"
#include "text/ascii.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

using label_text::isBlank;
using label_text::isDigit;
using label_text::isLetter;
using label_text::sameIgnoringCase;
using label_text::trimBlanks;
using label_text::upper;

constexpr std::uint16_t bitOf(FindingKind kind) {
  return static_cast<std::uint16_t>(1u << static_cast<unsigned>(kind));
}

// ---------------------------------------------------------------------------------------------
// One declaration by itself.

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

bool isAttributeWordByte(char c) { return isLetter(c) || isDigit(c); }

// The base of QUEUE(T) or GROUP(T): what the parentheses after the type hold; empty for none.
std::string_view derivedBase(std::string_view afterType) {
  if (afterType.empty() || afterType[0] != '(') return {};
  afterType.remove_prefix(1);
  return trimBlanks(afterType.substr(0, afterType.find_first_of("),")));
}

// Where `type` (a view of `line`) ends in it.
std::size_t endOf(std::string_view line, std::string_view type) {
  return static_cast<std::size_t>(type.data() - line.data()) + type.size();
}

// The type finding of a naming line whose type is `type`, if it has one, into `j`.
bool typeFinding(std::string_view line, std::string_view type, Judgement& j) {
  if (type.empty()) {
    j.kinds |= bitOf(FindingKind::kNotDictType);  // with no detail: "has no type"
    return true;
  }
  if (type[0] == '&') {
    j.kinds |= bitOf(FindingKind::kReference);
    j.detail.assign(type);
    return true;
  }
  const std::uint64_t packed = packUpper(type);
  if (!isDictionaryType(packed)) {
    j.kinds |= bitOf(FindingKind::kNotDictType);
    j.detail.assign(type);
    return true;
  }
  if (packed == kQueue || packed == kGroup) {
    if (const std::string_view base = derivedBase(line.substr(endOf(line, type))); !base.empty()) {
      j.kinds |= bitOf(FindingKind::kDerived);
      j.detail.assign(base);
      return true;
    }
  }
  return false;
}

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
  const std::size_t n = label.size();
  if (n >= 8) {
    // The last eight overlap the ones before.
    for (std::size_t i = 0;; i += 8) {
      if (i + 8 > n) i = n - 8;
      std::uint64_t word;
      std::memcpy(&word, label.data() + i, 8);
      if (holdsControlByte(word)) return true;
      if (i + 8 == n) return false;
    }
  }
  for (char c : label) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

// The counter the generator declares for a file, NAME::Used (case ignored), which is no global
// of the user's: the file's name, or empty for any other label.
constexpr std::string_view kUsed = "::USED";
std::string_view counterFile(std::string_view label) {
  if (label.size() <= kUsed.size() || ascii::upper(label.back()) != 'D') return {};
  const std::string_view file = label.substr(0, label.size() - kUsed.size());
  if (!sameIgnoringCase(label.substr(file.size()), kUsed) ||
      file.find(':') != std::string_view::npos) {
    return {};
  }
  return file;
}

// Calls `attribute(name, args, from, to)` for each attribute of a naming line after its type
// (`type`, a view of the line, with its parentheses), with the comma before it and its end,
// as offsets of the line: `name` is its word, `args` what its parentheses hold (empty for
// none). Strings and nested parentheses are passed over, and a comment ends the line.
template <typename F>
void forEachAttribute(std::string_view line, std::string_view type, F&& attribute) {
  if (type.empty()) return;
  const std::size_t n = line.size();
  std::size_t comma = std::string_view::npos;
  auto finish = [&](std::size_t end) {
    if (comma == std::string_view::npos) return;
    while (end > comma && isBlank(line[end - 1])) --end;
    std::size_t at = comma + 1;
    while (at < end && isBlank(line[at])) ++at;
    std::size_t word = at;
    while (word < end && isAttributeWordByte(line[word])) ++word;
    std::string_view args;
    if (word < end && line[word] == '(' && line[end - 1] == ')') {
      args = line.substr(word + 1, end - word - 2);
    }
    attribute(line.substr(at, word - at), args, comma, end);
  };
  int depth = 0;
  std::size_t i = endOf(line, type);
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

// Whether the line may have EXTERNAL among its attributes at all: nearly every exported
// declaration's has no attribute after its type, or none with an X in it, and is told so by
// two looks.
bool mayBeExternal(std::string_view line, std::string_view type) {
  if (type.empty()) return false;
  const std::size_t comma = label_text::findByte(line, ',', endOf(line, type));
  return comma != std::string_view::npos &&
         (label_text::findByte(line, 'X', comma) != std::string_view::npos ||
          label_text::findByte(line, 'x', comma) != std::string_view::npos);
}

bool namesExternal(std::string_view line, std::string_view type) {
  if (!mayBeExternal(line, type)) return false;
  bool external = false;
  forEachAttribute(line, type, [&external](std::string_view name, std::string_view, std::size_t,
                                           std::size_t) {
    external = external || sameIgnoringCase(name, "EXTERNAL");
  });
  return external;
}

// Whether a structure's members have no prefix of their own: a GROUP or QUEUE without
// PRE(...), or with PRE() empty. Its members are then named with the structure's label or
// bare, and what the generator names them once the dictionary declares it is not known.
bool membersWithoutPrefix(std::string_view line, std::string_view type) {
  const std::uint64_t packed = packUpper(type);
  if (packed != kQueue && packed != kGroup) return false;
  bool own = false;
  forEachAttribute(line, type, [&own](std::string_view name, std::string_view args, std::size_t,
                                      std::size_t) {
    if (sameIgnoringCase(name, "PRE") && !trimBlanks(args).empty()) own = true;
  });
  return !own;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upper(c);
  return out;
}

// The judging of a declaration whose naming line `line` has the type `type` (a view of it);
// the place of its label into `place`.
Judgement judge(std::string_view label, std::string_view line, std::string_view type,
                const LabelSet* declaredInProgram, FieldPlace& place) {
  Judgement j;
  j.form = FormOf(label, &place);
  if (hasControlByte(label)) {
    j.kinds |= bitOf(FindingKind::kLabel);
  } else if (!counterFile(label).empty()) {
    j.kinds |= bitOf(FindingKind::kFileCounter);
  }
  const bool plain = j.form == LabelForm::kPlain;
  if (!typeFinding(line, type, j) && plain && membersWithoutPrefix(line, type)) {
    j.kinds |= bitOf(FindingKind::kNoOwnPrefix);
  }
  if (plain && declaredInProgram && declaredInProgram->contains(label)) {
    j.kinds |= bitOf(FindingKind::kDeclaredAgain);
  }
  if (namesExternal(line, type)) j.kinds |= bitOf(FindingKind::kExternal);
  return j;
}

// ---------------------------------------------------------------------------------------------
// The verdict as the list keeps it: five bits.

constexpr std::uint8_t kJudged = VerdictBits::kJudged;
constexpr std::uint8_t kOwnFindings = VerdictBits::kOwnFindings;
constexpr std::uint8_t kSharesKey = VerdictBits::kSharesKey;
static_assert(MiQueue::kJudgementBits >= 5, "the verdict needs five bits");

std::uint8_t verdictBits(const Judgement& j) {
  return static_cast<std::uint8_t>(kJudged |
                                   static_cast<unsigned>(j.form) << VerdictBits::kFormShift |
                                   (j.hasOwnFindings() ? kOwnFindings : 0));
}
constexpr LabelForm formOf(std::uint8_t bits) { return VerdictBits::formOf(bits); }

// ---------------------------------------------------------------------------------------------
// Second fields: two marked declarations that would be fields of one label in one table.

// What is kept of a key's hash to find the keys met more than once: its high half, never 0
// (a table's empty slot). Four bytes an entry; keys whose hashes only share those bits meet
// too (one pair in a few thousand million), which their comparison then sorts out.
std::uint32_t fingerprintOf(std::uint64_t hash) {
  return static_cast<std::uint32_t>(hash >> 32) | 1;
}

// The fingerprints that two or more of the first `count` of `prints` are, sorted; nearly
// always none. A table with half again as many slots as prints (open addressing, the next slot
// taken when one is full, the first one placed by the print itself): a million take 6 MB and
// no sort, where a sorted list of 64-bit hashes and positions took 16 bytes each. Fresh memory
// is zero, the empty slot. False where the table's memory cannot be had.
template <typename Prints>
bool fingerprintsMet(const Prints& prints, std::size_t count, std::vector<std::uint32_t>& met) {
  met.clear();
  const std::size_t slotCount = count + count / 2 + 1;
  const os::LargeBlock table(slotCount * sizeof(std::uint32_t));
  if (!table.data()) return false;
  std::uint32_t* const slots = reinterpret_cast<std::uint32_t*>(table.data());
  auto home = [slotCount](std::uint32_t print) {
    return static_cast<std::size_t>((std::uint64_t{print} * slotCount) >> 32);
  };
  // A few slots are asked for ahead of their look: the table's cache misses, one at a time,
  // were 9 % of an export of 700,000 declarations, overlapped under 2 %.
  constexpr std::size_t kAhead = 16;
  for (std::size_t i = 0; i < count; ++i) {
#if defined(__GNUC__)
    if (i + kAhead < count) __builtin_prefetch(&slots[home(prints[i + kAhead])]);
#endif
    const std::uint32_t print = prints[i];
    if (print == 0) continue;  // none kept
    // More slots than prints: an empty one is always found.
    for (std::size_t at = home(print);;) {
      if (slots[at] == 0) {
        slots[at] = print;
        break;
      }
      if (slots[at] == print) {
        met.push_back(print);
        break;
      }
      if (++at == slotCount) at = 0;
    }
  }
  std::sort(met.begin(), met.end());
  met.erase(std::unique(met.begin(), met.end()), met.end());
  return true;
}

// The fingerprints met more than once, asked of every entry once they are known: the
// sorted list is searched only for a print whose bit is set in a filter of at least 64 bits
// per print met, which nearly every entry's is not (a search for each of 700,000 entries was
// 8 % of an export's time).
class MetPrints {
 public:
  explicit MetPrints(const std::vector<std::uint32_t>& met) : met_(met) {
    std::size_t words = 1;
    while (words < met.size() && words < kMostWords) words *= 2;
    mask_ = words * 64 - 1;
    filter_.assign(words, 0);
    for (std::uint32_t print : met) {
      const std::size_t bit = slot(print);
      filter_[bit / 64] |= std::uint64_t{1} << (bit % 64);
    }
  }
  bool contains(std::uint32_t print) const {
    const std::size_t bit = slot(print);
    if (!(filter_[bit / 64] >> (bit % 64) & 1)) return false;
    return std::binary_search(met_.begin(), met_.end(), print);
  }

 private:
  static constexpr std::size_t kMostWords = std::size_t{1} << 14;  // 128 KB
  // The low bit of a print is always set.
  std::size_t slot(std::uint32_t print) const { return (print >> 1) & mask_; }

  const std::vector<std::uint32_t>& met_;
  std::vector<std::uint64_t> filter_;
  std::size_t mask_ = 0;
};

// Of the marked entries `suspects`, ascending, those that are second fields, ascending: whose
// keys are equal. Equal keys hash alike; only those that do are compared.
std::vector<std::int32_t> twinsAmong(MiQueue& queue, const std::vector<std::int32_t>& suspects,
                                     FieldKeyHash hash) {
  if (suspects.size() < 2) return {};
  struct Suspect {
    std::uint64_t hash;
    std::int32_t position;
    std::string label;  // a view of the list's would not last
  };
  std::vector<Suspect> all;
  all.reserve(suspects.size());
  for (std::int32_t position : suspects) {
    std::string label(queue.labelAt(position));
    const std::uint64_t h = hash(PlaceField(label));
    all.push_back({h, position, std::move(label)});
  }
  std::sort(all.begin(), all.end(),
            [](const Suspect& a, const Suspect& b) { return a.hash < b.hash; });
  std::vector<std::int32_t> twins;
  for (std::size_t run = 0; run < all.size();) {
    std::size_t end = run + 1;
    while (end < all.size() && all[end].hash == all[run].hash) ++end;
    for (std::size_t i = run; i < end; ++i) {
      const FieldPlace place = PlaceField(all[i].label);
      for (std::size_t k = run; k < end; ++k) {
        if (k != i && SameFieldKey(place, PlaceField(all[k].label))) {
          twins.push_back(all[i].position);
          break;
        }
      }
    }
    run = end;
  }
  std::sort(twins.begin(), twins.end());
  return twins;
}

// The second fields among the marked entries of `queue`, ascending: the entries whose key the
// scan saw more than once compared by their keys. Where any marked entry has no verdict, its
// key may be anyone's: the marked entries' keys are hashed first, as the scan hashes them.
std::vector<std::int32_t> secondFieldsIn(MiQueue& queue, FieldKeyHash hash) {
  std::vector<std::int32_t> suspects;
  bool allJudged = true;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    if (!queue.isMarked(i)) continue;
    const std::uint8_t bits = queue.judgementAt(i);
    if (!(bits & kJudged)) {
      allJudged = false;
      break;
    }
    if (bits & kSharesKey) suspects.push_back(i);
  }
  if (!allJudged) {
    suspects.clear();
    std::vector<std::int32_t> marked;
    std::vector<std::uint32_t> prints;
    for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
      if (!queue.isMarked(i)) continue;
      marked.push_back(i);
      prints.push_back(fingerprintOf(hash(PlaceField(queue.labelAt(i)))));
    }
    std::vector<std::uint32_t> met;
    const bool found = fingerprintsMet(prints, prints.size(), met);
    const MetPrints metPrints(met);
    for (std::size_t k = 0; k < marked.size() && (!found || !met.empty()); ++k) {
      if (!found || metPrints.contains(prints[k])) {
        suspects.push_back(marked[k]);
      }
    }
  }
  return twinsAmong(queue, suspects, hash);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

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
  // Compared in upper case as it goes: a label looked up is not copied.
  auto less = [](std::string_view kept, std::string_view sought) {
    const std::size_t n = std::min(kept.size(), sought.size());
    for (std::size_t i = 0; i < n; ++i) {
      const auto a = static_cast<unsigned char>(kept[i]);
      const auto b = static_cast<unsigned char>(upper(sought[i]));
      if (a != b) return a < b;
    }
    return kept.size() < sought.size();
  };
  const auto it = std::lower_bound(upper_.begin(), upper_.end(), label,
                                   [&less](const std::string& kept, std::string_view sought) {
                                     return less(kept, sought);
                                   });
  return it != upper_.end() && sameIgnoringCase(*it, label);
}

std::vector<std::pair<std::size_t, std::size_t>> ExternalAttributes(std::string_view namingLine) {
  const std::string_view type = grammar::declarationType(namingLine);
  if (!namesExternal(namingLine, type)) return {};
  std::vector<std::pair<std::size_t, std::size_t>> found;
  forEachAttribute(namingLine, type, [&](std::string_view name, std::string_view, std::size_t from,
                                         std::size_t to) {
    if (sameIgnoringCase(name, "EXTERNAL") || sameIgnoringCase(name, "DLL")) {
      found.emplace_back(from, to);
    }
  });
  return found;
}

Judgement JudgeDeclaration(std::string_view label, std::string_view namingLine,
                           const LabelSet* declaredInProgram) {
  FieldPlace place;
  return judge(label, namingLine, grammar::declarationType(namingLine), declaredInProgram, place);
}

bool LeavesApplication(const Judgement& judgement, bool secondField) {
  const bool keeps = secondField || (judgement.kinds & ~bitOf(FindingKind::kExternal)) != 0;
  return !keeps && (judgement.nameKept() || judgement.form == LabelForm::kPlain);
}

std::vector<Finding> FindingsOf(std::string_view label, const Judgement& j, bool secondField) {
  std::vector<Finding> out;
  if (!j.nameKept()) out.push_back({FindingKind::kName, "will be declared GLO:" + std::string(label)});
  if (j.has(FindingKind::kLabel)) {
    out.push_back({FindingKind::kLabel, "has a label a dictionary cannot take"});
  } else if (j.has(FindingKind::kFileCounter)) {
    out.push_back({FindingKind::kFileCounter,
                   "is the usage counter of file " + std::string(counterFile(label))});
  }
  if (j.has(FindingKind::kReference)) {
    out.push_back({FindingKind::kReference, "is a reference (" + j.detail + ")"});
  } else if (j.has(FindingKind::kNotDictType)) {
    out.push_back({FindingKind::kNotDictType,
                   j.detail.empty() ? std::string("has no type")
                                    : "has type " + j.detail + ", not a dictionary type"});
  } else if (j.has(FindingKind::kDerived)) {
    out.push_back({FindingKind::kDerived, "is derived from " + j.detail});
  } else if (j.has(FindingKind::kNoOwnPrefix)) {
    out.push_back({FindingKind::kNoOwnPrefix, "has no prefix of its own for its members"});
  }
  if (j.has(FindingKind::kDeclaredAgain)) {
    out.push_back(
        {FindingKind::kDeclaredAgain, "is declared again in the program's embedded source"});
  }
  if (j.has(FindingKind::kExternal)) {
    out.push_back({FindingKind::kExternal,
                   "is EXTERNAL: the dictionary declares it external only where the "
                   "application asks for external global data"});
  }
  if (secondField) {
    const FieldPlace place = PlaceOfForm(label, j.form);
    out.push_back({FindingKind::kSecondField, "is a second field " + std::string(place.field) +
                                                  " in " + TableName(place.prefix)});
  }
  // A plain label that nothing keeps in the application leaves it, its uses renamed.
  if (!j.nameKept() && LeavesApplication(j, secondField)) {
    out.front().text.append("; its uses are renamed in OUTPUT.TXA");
  }
  return out;
}

// ---------------------------------------------------------------------------------------------

void Judging::clear() {
  noted_.clear();
  details_.clear();
  keyPrints_.clear();
  declared_ = {};
  programKnown_ = false;
}

void Judging::note(std::int64_t at, std::uint16_t kinds, std::string_view detail) {
  noted_.push_back({at, kinds, static_cast<std::uint32_t>(detail.size()), details_.size()});
  details_.append(detail);
}

void Judging::judgeLast(MiQueue& queue, std::string_view label, std::string_view namingLine,
                        std::int64_t at, const std::size_t* typeStart) {
  const std::int32_t position = queue.itemCount();
  FieldPlace place;
  const std::string_view type = typeStart ? grammar::typeAt(namingLine, *typeStart)
                                          : grammar::declarationType(namingLine);
  const Judgement j = judge(label, namingLine, type, programDeclarations(), place);
  queue.setJudgementAt(position, verdictBits(j));
  if (j.hasOwnFindings()) note(at, j.kinds, j.detail);
  // One hash an entry, in the list's order (an entry the list could not take is not judged).
  keyPrints_.set(static_cast<std::size_t>(position) - 1, fingerprintOf(hash_(place)));
}

void Judging::KeyPrints::set(std::size_t index, std::uint32_t print) {
  const std::size_t block = index / kPerBlock;
  while (!lost_ && blocks_.size() <= block) {
    os::LargeBlock added(kBlockBytes);
    if (!added.data()) {
      lost_ = true;
      break;
    }
    try {
      blocks_.push_back(std::move(added));
    } catch (const std::bad_alloc&) {
      lost_ = true;
    }
  }
  if (lost_) return;
  reinterpret_cast<std::uint32_t*>(blocks_[block].data())[index % kPerBlock] = print;
}

void Judging::scanEnded(MiQueue& queue) {
  const auto count = static_cast<std::size_t>(queue.itemCount());
  std::vector<std::uint32_t> met;
  // Without the prints, or the memory to compare them, any entry may share its key: its
  // marks' keys are compared when the second fields are asked for.
  const bool found = !keyPrints_.lost() && fingerprintsMet(keyPrints_, count, met);
  const MetPrints metPrints(met);
  for (std::size_t i = 0; i < count && (!found || !met.empty()); ++i) {
    if (found && !metPrints.contains(keyPrints_[i])) continue;
    const auto position = static_cast<std::int32_t>(i + 1);
    queue.setJudgementAt(position, queue.judgementAt(position) | kSharesKey);
  }
  keyPrints_.clear();
}

void Judging::setProgramDeclarations(MiQueue& queue, LabelSet declared) {
  declared_ = std::move(declared);
  programKnown_ = true;
  if (declared_.empty()) return;
  // The findings of those that had none are added once every one is looked up: the noted
  // ones stay in their order until then.
  std::vector<std::int64_t> added;
  for (std::int32_t i = 1; i <= queue.itemCount(); ++i) {
    const std::uint8_t bits = queue.judgementAt(i);
    if (!(bits & kJudged) || formOf(bits) != LabelForm::kPlain) continue;
    if (!declared_.contains(queue.labelAt(i))) continue;
    const std::int64_t at = queue.spanAt(i).at;
    if (Noted* noted = notedAt(at)) {
      noted->kinds |= bitOf(FindingKind::kDeclaredAgain);
    } else {
      added.push_back(at);
    }
    queue.setJudgementAt(i, bits | kOwnFindings);
  }
  if (added.empty()) return;
  for (std::int64_t at : added) note(at, bitOf(FindingKind::kDeclaredAgain), {});
  std::sort(noted_.begin(), noted_.end(),
            [](const Noted& a, const Noted& b) { return a.at < b.at; });
}

const Judging::Noted* Judging::notedAt(std::int64_t at) const {
  if (at < 0) return nullptr;
  const auto it = std::lower_bound(noted_.begin(), noted_.end(), at,
                                   [](const Noted& n, std::int64_t a) { return n.at < a; });
  return it != noted_.end() && it->at == at ? &*it : nullptr;
}

Judging::Noted* Judging::notedAt(std::int64_t at) {
  return const_cast<Noted*>(static_cast<const Judging&>(*this).notedAt(at));
}

Judgement Judging::judgementAt(MiQueue& queue, std::int32_t position) const {
  const std::uint8_t bits = queue.judgementAt(position);
  if (bits & kJudged) {
    Judgement j;
    j.form = formOf(bits);
    if (!(bits & kOwnFindings)) return j;
    if (const Noted* noted = notedAt(queue.spanAt(position).at)) {
      j.kinds = noted->kinds;
      j.detail.assign(details_, noted->detailAt, noted->detailLength);
      return j;
    }
    // A verdict this judging did not make: the entry is judged afresh.
  }
  // The label is copied: reading the naming line may take its view.
  const std::string label(queue.labelAt(position));
  return JudgeDeclaration(label, queue.namingLineAt(position), programDeclarations());
}

// ---------------------------------------------------------------------------------------------

MarkedVerdicts::MarkedVerdicts(MiQueue& queue, const Judging& judging,
                               const LabelSet* alsoDeclared)
    : queue_(queue),
      judging_(judging),
      alsoDeclared_(alsoDeclared),
      secondFields_(secondFieldsIn(queue, judging.keyHash())) {}

bool MarkedVerdicts::isSecondField(std::int32_t position) const {
  return std::binary_search(secondFields_.begin(), secondFields_.end(), position);
}

bool MarkedVerdicts::anyFindingAt(std::int32_t position) const {
  const Judgement j = judgementAt(position);
  return !j.nameKept() || j.hasOwnFindings() || secondFieldAt(position);
}

bool MarkedVerdicts::ownOrSecondAt(std::int32_t position) const {
  return secondFieldAt(position) || judgementAt(position).hasOwnFindings();
}

Judgement MarkedVerdicts::judgementAt(std::int32_t position) const {
  Judgement j = judging_.judgementAt(queue_, position);
  if (alsoDeclared_ && j.form == LabelForm::kPlain && alsoDeclared_->contains(queue_.labelAt(position))) {
    j.kinds |= bitOf(FindingKind::kDeclaredAgain);
  }
  return j;
}

std::vector<Finding> MarkedVerdicts::findingsAt(std::int32_t position) const {
  const Judgement j = judgementAt(position);
  return FindingsOf(queue_.labelAt(position), j, secondFieldAt(position));
}

std::string DeclarationTip(MiQueue& queue, const Judging& judging, std::int32_t position) {
  if (position < 1 || position > queue.itemCount()) return {};
  // Only a marked entry whose key another entry may share can be a second field: the marks
  // are looked at for no other row.
  bool secondField = false;
  if (const std::uint8_t bits = queue.judgementAt(position);
      queue.isMarked(position) && (!(bits & kJudged) || (bits & kSharesKey))) {
    const std::vector<std::int32_t> twins = secondFieldsIn(queue, judging.keyHash());
    secondField = std::binary_search(twins.begin(), twins.end(), position);
  }
  const Judgement j = judging.judgementAt(queue, position);
  const std::vector<Finding> findings = FindingsOf(queue.labelAt(position), j, secondField);
  std::string tip(queue.namingLineAt(position));
  for (const Finding& f : findings) tip.append("\n").append(f.text);
  return tip;
}

}  // namespace velto
