// The judging of a declaration: what the dictionary cannot take as it stands, what the
// generator will name otherwise, and whether the declaration leaves the application.
//
// Only the naming line is judged (a structure by its head): members keep their labels and
// are not looked at. Each declaration is judged once per read of the export, as the scan
// lists it (Judging): the list keeps the verdict in a few bits beside the entry, and the texts
// of what was found are kept only for the few that have a finding. Whether a marked
// declaration is a second field depends on the other marks: it is found as the marks stand
// (MarkedVerdicts), among the few entries whose field key the scan saw more than once. What
// the rest of the export says of a label (the program's embedded source declaring it again)
// comes from the one who read it (LabelSet).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/field_key.h"
#include "convert/field_place.h"
#include "os/large_block.h"
#include "text/item_list.h"

namespace velto {

// Labels, case ignored: those the program's own embedded source declares, say.
class LabelSet {
 public:
  void add(std::string_view label);
  bool contains(std::string_view label) const;
  bool empty() const { return upper_.empty(); }

 private:
  // In upper case; sorted at the first look after an add (a program's source may declare
  // thousands of labels, added one by one).
  mutable std::vector<std::string> upper_;
  mutable bool sorted_ = true;
};

// Where the attributes EXTERNAL and DLL stand in a naming line that has EXTERNAL among its
// attributes, each with the comma before it, as [from, to) of the line in file order; none
// for a line without EXTERNAL. The generator makes a dictionary's global external itself, in
// the applications that ask for external global data: the field is written without them.
std::vector<std::pair<std::size_t, std::size_t>> ExternalAttributes(std::string_view namingLine);

enum class FindingKind : std::uint8_t {
  kName,            // "will be declared GLO:szRoot[; its uses are renamed in OUTPUT.TXA]"
  kReference,       // "is a reference (&WINDOW)"
  kNotDictType,     // "has type CriticalSection, not a dictionary type", "has no type"
  kDerived,         // "is derived from EditorQueueType"
  kSecondField,     // "is a second field X in globales"
  kLabel,           // "has a label a dictionary cannot take"
  kFileCounter,     // "is the usage counter of file Students"
  kNoOwnPrefix,     // "has no prefix of its own for its members"
  kDeclaredAgain,   // "is declared again in the program's embedded source"
  kExternal,        // "is EXTERNAL: the dictionary declares it external only where ..."
};

struct Finding {
  FindingKind kind = FindingKind::kName;
  std::string text;
  // Whether the declaration will not arrive in the dictionary as it stands: every finding but
  // the name one, which only says what the generator calls the global. Those are the ones the
  // user is asked about.
  bool notAsItStands() const { return kind != FindingKind::kName; }
  // Whether the declaration stays in the application for it: every one that is not as it
  // stands but EXTERNAL, which the dictionary gives back where the application asks for it.
  bool keepsDeclaration() const { return notAsItStands() && kind != FindingKind::kExternal; }
  bool operator==(const Finding&) const = default;
};

// What a declaration comes to by itself (all but the second field, which needs the other
// marked declarations): the form of its label, which says its place and whether the generator
// names it otherwise, and its own findings, each of which is not as it stands.
struct Judgement {
  LabelForm form = LabelForm::kOther;
  std::uint16_t kinds = 0;  // of its own findings, a bit for each FindingKind
  std::string detail;       // what its type finding names: the type, or the base
  bool has(FindingKind kind) const {
    return (kinds >> static_cast<unsigned>(kind) & 1u) != 0;
  }
  bool hasOwnFindings() const { return kinds != 0; }
  // The generator names its global as the application does (PREFIX:NAME): no name finding.
  bool nameKept() const { return form == LabelForm::kGlobal || form == LabelForm::kPrefixed; }
};

// Judges the declaration of label `label` (as MiQueue::labelAt gives it) named by `namingLine`
// (as MiQueue::namingLineAt gives it). `declaredInProgram`, when known, holds the labels the
// program's embedded source declares. Nearly every declaration has no finding: it is told so
// without an allocation.
Judgement JudgeDeclaration(std::string_view label, std::string_view namingLine,
                           const LabelSet* declaredInProgram = nullptr);

// Whether a marked declaration so judged leaves the application: the dictionary declares it
// under the name the application uses (PREFIX:NAME), or as GLO:LABEL for a plain label whose
// uses are then renamed; and nothing keeps it there (a finding, or being a second field).
bool LeavesApplication(const Judgement& judgement, bool secondField);

// Its findings in the words the user reads, in the order they are told: the name finding,
// what the label says, the type, what the program declares, EXTERNAL, the second field.
std::vector<Finding> FindingsOf(std::string_view label, const Judgement& judgement,
                                bool secondField);

// The judging of one read of an export. The scan judges each declaration as it appends it;
// the verdict goes into the entry (MiQueue::judgementAt), the texts of its findings stay here.
// An entry the list holds no verdict for (one appended by anyone but a judging scan, or whose
// text was stored since) is judged when it is asked for, every time.
class Judging {
 public:
  explicit Judging(FieldKeyHash hashOfKeys = HashFieldKey) : hash_(hashOfKeys) {}

  // Forgets every verdict kept here: a new scan begins.
  void clear();
  // The scan's: judges the declaration just appended as the list's last entry, labelled
  // `label`, named by `namingLine` (both as the list will give them), whose text begins at
  // byte `at` of the export. `typeStart`, when the scan has split the line already, is where
  // its type begins (grammar::splitDeclaration).
  void judgeLast(MiQueue& queue, std::string_view label, std::string_view namingLine,
                 std::int64_t at, const std::size_t* typeStart = nullptr);
  // The scan's, once every entry is in: notes the entries whose field key another entry of
  // the list shares, the only ones that can be second fields.
  void scanEnded(MiQueue& queue);
  // The labels the program's own code declares (use_renaming.h), read after the scan: each
  // plain label among them stays in the application, and is told so.
  void setProgramDeclarations(MiQueue& queue, LabelSet declared);
  // Those labels, once set; null before.
  const LabelSet* programDeclarations() const { return programKnown_ ? &declared_ : nullptr; }

  // What the entry at `position` comes to by itself.
  Judgement judgementAt(MiQueue& queue, std::int32_t position) const;
  FieldKeyHash keyHash() const { return hash_; }

 private:
  // The findings of one entry that has any, by where its text begins in the export.
  struct Noted {
    std::int64_t at;
    std::uint16_t kinds;
    std::uint32_t detailLength;
    std::size_t detailAt;  // in details_
  };
  const Noted* notedAt(std::int64_t at) const;
  Noted* notedAt(std::int64_t at);
  void note(std::int64_t at, std::uint16_t kinds, std::string_view detail);

  FieldKeyHash hash_;
  std::vector<Noted> noted_;  // by `at`
  std::string details_;
  // The fingerprint of every entry's key, during the scan, by position: in blocks of huge
  // pages, as the list's entries are, which are never moved nor cleared (fresh memory is
  // zero, and 0 is no print). Where memory ran out, every entry may share its key.
  class KeyPrints {
   public:
    // They serve only the scan that makes them: a judging copied takes none.
    KeyPrints() = default;
    KeyPrints(const KeyPrints&) {}
    KeyPrints& operator=(const KeyPrints&) {
      clear();
      return *this;
    }
    void clear() {
      blocks_.clear();
      lost_ = false;
    }
    void set(std::size_t index, std::uint32_t print);
    std::uint32_t operator[](std::size_t index) const {
      const std::size_t block = index / kPerBlock;
      return block < blocks_.size()
                 ? reinterpret_cast<const std::uint32_t*>(blocks_[block].data())[index % kPerBlock]
                 : 0;
    }
    bool lost() const { return lost_; }

   private:
    static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;
    static constexpr std::size_t kPerBlock = kBlockBytes / sizeof(std::uint32_t);
    std::vector<os::LargeBlock> blocks_;
    bool lost_ = false;
  };
  KeyPrints keyPrints_;
  LabelSet declared_;
  bool programKnown_ = false;
};

// The verdict of the judging as the list keeps it beside an entry, in five bits
// (MiQueue::judgementAt): whether there is one, the form of the label, whether the
// declaration has findings of its own (their texts are the judging's), and whether another
// entry of the list has its field key, without which it can be no second field.
struct VerdictBits {
  static constexpr std::uint8_t kJudged = 1;
  static constexpr unsigned kFormShift = 1;  // two bits
  static constexpr std::uint8_t kOwnFindings = 8;
  static constexpr std::uint8_t kSharesKey = 16;
  static constexpr LabelForm formOf(std::uint8_t bits) {
    return static_cast<LabelForm>(bits >> kFormShift & 3u);
  }
};

// The marked declarations as the marks stand when it is made, for one export, one question,
// one check or one row's tip. It finds the second fields once, and tells of each entry what
// it comes to from its verdict, reading nothing more for nearly every one.
// `alsoDeclared`, given where the judging was not told what the program declares, holds the
// labels it does.
class MarkedVerdicts {
 public:
  MarkedVerdicts(MiQueue& queue, const Judging& judging, const LabelSet* alsoDeclared = nullptr);
  MarkedVerdicts(const MarkedVerdicts&) = delete;
  MarkedVerdicts& operator=(const MarkedVerdicts&) = delete;

  // Of the entry at `position`, marked or not (a second field only when marked). Every
  // export asks of every marked entry: where its verdict's bits tell, inline.
  LabelForm formAt(std::int32_t position) const {
    const std::uint8_t bits = plainBits(position);
    return bits ? VerdictBits::formOf(bits) : judgementAt(position).form;
  }
  bool secondFieldAt(std::int32_t position) const {
    return !secondFields_.empty() && isSecondField(position);
  }
  // Whether it has any finding at all, the name one included.
  bool hasFindingsAt(std::int32_t position) const {
    const std::uint8_t bits = plainBits(position);
    if (!bits) return anyFindingAt(position);
    const LabelForm form = VerdictBits::formOf(bits);
    return (form != LabelForm::kGlobal && form != LabelForm::kPrefixed) || secondFieldAt(position);
  }
  // Whether it has a finding that says it will not arrive as it stands.
  bool notAsItStandsAt(std::int32_t position) const {
    return plainBits(position) ? secondFieldAt(position) : ownOrSecondAt(position);
  }
  bool leavesApplicationAt(std::int32_t position) const {
    const std::uint8_t bits = plainBits(position);
    if (!bits) return LeavesApplication(judgementAt(position), secondFieldAt(position));
    return VerdictBits::formOf(bits) != LabelForm::kOther && !secondFieldAt(position);
  }
  // Whether its naming line loses EXTERNAL and DLL in the dictionary.
  bool externalAt(std::int32_t position) const {
    return !plainBits(position) && judgementAt(position).has(FindingKind::kExternal);
  }
  Judgement judgementAt(std::int32_t position) const;
  std::vector<Finding> findingsAt(std::int32_t position) const;

 private:
  // The verdict's bits where they tell all there is (judged, with no findings of its own and
  // nothing `alsoDeclared` could add), else 0: then the judgement is looked at.
  std::uint8_t plainBits(std::int32_t position) const;
  bool isSecondField(std::int32_t position) const;
  bool anyFindingAt(std::int32_t position) const;
  bool ownOrSecondAt(std::int32_t position) const;

  MiQueue& queue_;
  const Judging& judging_;
  const LabelSet* alsoDeclared_;
  std::vector<std::int32_t> secondFields_;  // ascending
};

inline std::uint8_t MarkedVerdicts::plainBits(std::int32_t position) const {
  const std::uint8_t bits = queue_.judgementAt(position);
  if (!(bits & VerdictBits::kJudged) || (bits & VerdictBits::kOwnFindings)) return 0;
  if (alsoDeclared_ && VerdictBits::formOf(bits) == LabelForm::kPlain) return 0;
  return bits;
}

// The tip of a row: the line that named the entry, whole, and under it each of its findings as
// the list stands now, one a line; the lines end with "\n" but for the last.
std::string DeclarationTip(MiQueue& queue, const Judging& judging, std::int32_t position);

}  // namespace velto
