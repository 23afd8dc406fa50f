// What becomes of a marked declaration in OUTPUT.TXD: the Global table it goes to, the label of
// its field there, and what the dictionary cannot take as it stands.
//
// For a table of usage Global the generator declares each field as the global PREFIX:LABEL. A
// declaration labelled GLO:Pathname therefore becomes the field Pathname of `globales`
// (PRE(GLO)), one labelled GLOT:CustName the field CustName of a table of prefix GLOT: the
// application's code goes on naming them as it does. Any other label stays as it is in
// `globales`, and the global the generator declares is GLO: followed by it.
//
// Only the naming line is judged (a structure by its head): members keep their labels and
// are not looked at. What the rest of the export says of a label (the program's embedded
// source declaring it again) comes from the one who read it (LabelSet).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto {

class MiQueue;

// The prefix of `globales`.
inline constexpr std::string_view kGlobalPrefix = "GLO";

// Where a declaration of label `label` goes. The views are of `label`.
struct FieldPlace {
  // The prefix of the table as the label spells it; empty for `globales`, which a GLO: label
  // (any case) goes to as well as every label without a prefix of its own.
  std::string_view prefix;
  // The label the field is written with: the label without PREFIX: when it has one, else the
  // label as it stands.
  std::string_view field;
  // How many bytes the label loses at its start: the prefix and its colon, or 0.
  std::size_t cut = 0;

  // Whether the generator's global is named as the application names it: the label was
  // PREFIX:NAME. Otherwise the generator prefixes the label with GLO: (a name finding).
  bool nameKept() const { return cut > 0; }
  bool inGlobales() const { return prefix.empty(); }
};

// PREFIX:NAME is a label word (a letter or an underscore, then letters, digits or underscores),
// one colon, and a NAME that is not empty and holds no further colon, whatever its bytes.
FieldPlace PlaceField(std::string_view label);

// Whether two prefixes name one table: case does not matter in labels. ASCII letters only;
// a prefix is made of nothing else.
bool SamePrefix(std::string_view a, std::string_view b);

// A label word alone: a letter or an underscore, then letters, digits or underscores; no
// colon. A marked declaration so labelled leaves the application too: its uses there are
// renamed GLO:LABEL (use_renaming.h).
bool IsPlainLabel(std::string_view label);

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
// Whether the line has any attribute (a comma) to look at for EXTERNAL: nearly every exported
// declaration's has none, and is told so without a call.
inline bool MayBeExternal(std::string_view namingLine) {
  return namingLine.find(',') != std::string_view::npos;
}

// The declaration's type as the naming line gives it: the word after the label, up to "(",
// ",", a blank or the line's end. A line that begins with a blank has no label: its first word
// is the type.
std::string_view DeclarationType(std::string_view namingLine);

enum class FindingKind : std::uint8_t {
  kName,            // "will be declared GLO:szRoot[; its uses are renamed in OUTPUT.TXA]"
  kReference,       // "is a reference (&WINDOW)"
  kNotDictType,     // "has type CriticalSection, not a dictionary type"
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
  // Every finding but the name one says that the field will not be what the application
  // declared: those are the ones the user is asked about.
  bool isType() const { return kind != FindingKind::kName; }
  // Whether the declaration stays in the application for it: every type finding but EXTERNAL,
  // which the dictionary gives back where the application asks for it.
  bool keepsDeclaration() const { return isType() && kind != FindingKind::kExternal; }
  bool operator==(const Finding&) const = default;
};

// What the declaration by itself comes to (all but the second-field finding, which needs the
// other marked declarations): its name finding, if any, then its type findings, if any.
// `declaredInProgram`, when known, holds the labels the program's embedded source declares.
std::vector<Finding> JudgeDeclaration(std::string_view label, std::string_view namingLine,
                                      const LabelSet* declaredInProgram = nullptr);

// Whether a marked declaration of `label` with `findings` leaves the application: the
// dictionary declares it under the name the application uses (PREFIX:NAME), or as GLO:LABEL
// for a plain label whose uses are then renamed; and no finding keeps it there.
bool LeavesApplication(std::string_view label, const std::vector<Finding>& findings);

// The name of the table a field of prefix `prefix` goes to: "globales" or "globales_P".
std::string TableName(std::string_view prefix);

// The second-field finding, over the marked declarations in the list's order: two of them that
// would be fields of one label (case ignored) in one table would make the generator declare one
// global twice; each of them gets the finding.
class SecondFields {
 public:
  // The next declaration; `index` is what findings() names it by (its position, say).
  void add(std::int32_t index, std::string_view label);
  // The declarations that are second fields, by index in the order added, each with its
  // finding. Call once every declaration is in.
  std::vector<std::pair<std::int32_t, Finding>> findings() const;

 private:
  struct Field {
    std::size_t at;  // in labels_: the label, then its key
    std::uint32_t labelLength;
    std::uint32_t keyLength;
    std::int32_t index;
  };
  std::string_view labelOf(const Field& f) const;
  std::string_view keyOf(const Field& f) const;
  std::vector<Field> fields_;
  // Of each field, end to end in one allocation: the label, then the key two fields of one
  // label in one table share (the table's prefix and the field's label, in upper case).
  std::string labels_;
};

// One marked declaration with what it comes to.
struct JudgedEntry {
  std::int32_t position = 0;  // in the list
  std::string label;          // as the export has it
  std::vector<Finding> findings;
  bool hasTypeFinding() const;
  bool hasNameFinding() const;
};

// Judges every entry of `queue` marked "SI", in the list's order, second fields included, and
// hands `visit` each one that has a finding, as soon as it is judged. The list's item buffer
// and current entry are left alone. Two passes over the marked entries: the second fields are
// known only once all of them are seen.
void ForEachJudgedEntry(MiQueue& queue, const std::function<void(const JudgedEntry&)>& visit,
                        const LabelSet* declaredInProgram = nullptr);
// The same, all of them at once.
std::vector<JudgedEntry> JudgeMarkedEntries(MiQueue& queue,
                                            const LabelSet* declaredInProgram = nullptr);

// A hash of the key two fields of one label in one table share (the table's prefix and the
// field's label, case ignored), by which EntryJudge tells fields apart before it compares
// their keys.
using FieldKeyHash = std::uint64_t (*)(const FieldPlace& place);
std::uint64_t HashFieldKey(const FieldPlace& place);

// The same judgement one marked entry at a time, for a reader that has each naming line in
// hand anyway (a writer copying the texts): made over the list's marks, whose second fields it
// finds from the labels alone, it then judges each entry it is told of. The marks must not
// change in between.
class EntryJudge {
 public:
  // `hash` is for tests, which give a poor one so that keys that differ meet.
  explicit EntryJudge(MiQueue& queue, FieldKeyHash hash = HashFieldKey,
                      const LabelSet* declaredInProgram = nullptr);
  // The findings of the marked entry at `position`, labelled `label`, named by `namingLine`.
  std::vector<Finding> judge(std::int32_t position, std::string_view label,
                             std::string_view namingLine) const;

 private:
  std::vector<std::pair<std::int32_t, Finding>> twins_;  // by position
  const LabelSet* declaredInProgram_;
};

// The findings of the entry at `position` as the list stands now: its own, and, when it is
// marked, whether it is a second field beside another marked entry. For showing one row.
std::vector<Finding> JudgeEntryInList(MiQueue& queue, std::int32_t position,
                                      const LabelSet* declaredInProgram = nullptr);

// The tip of a row: the line that named the entry, whole, and under it each of its findings
// (JudgeEntryInList), one a line; the lines end with "\n" but for the last.
std::string DeclarationTip(MiQueue& queue, std::int32_t position,
                           const LabelSet* declaredInProgram = nullptr);

}  // namespace velto
