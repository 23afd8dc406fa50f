#include "convert/use_renaming.h"

#include <algorithm>
#include <array>
#include <unordered_set>
#include <utility>

#include "convert/export_grammar.h"
#include "convert/label_text.h"
#include "text/place_check.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

using label_text::isBlank;
using label_text::isDigit;
using label_text::sameIgnoringCase;
using label_text::trimBlanks;
using label_text::upper;

constexpr bool isNameStart(char c) { return label_text::isLetter(c); }
constexpr bool isNameByte(char c) { return isNameStart(c) || isDigit(c) || c == ':'; }

// Calls `name(at, token, before, after, depth)` for each name token of `line` from `from` on (a
// letter or an underscore, then letters, digits, underscores and colons): `before` and `after`
// are the bytes beside it (0 at either end of the line), `depth` the parentheses open around
// it, counted on from what `depth` holds (a statement continued from the line before). Strings
// ('...', '' a quote inside), the comment (from a "!" outside a string), numbers (0FFh, 1.5e3)
// and pictures (@n-14.2) are passed over. Whether the line goes on on the next: its last byte
// of code is "|".
template <typename F>
bool forEachName(std::string_view line, std::size_t from, int& depth, F&& name) {
  const std::size_t n = line.size();
  char last = 0;
  std::size_t i = from;
  while (i < n) {
    const char c = line[i];
    if (c == '\'') {
      i = label_text::stringEnd(line, i) + 1;
      last = '\'';
      continue;
    }
    if (c == '!') break;
    if (isNameStart(c)) {
      std::size_t end = i + 1;
      while (end < n && isNameByte(line[end])) ++end;
      name(i, line.substr(i, end - i), i > 0 ? line[i - 1] : '\0', end < n ? line[end] : '\0',
           depth);
      last = line[end - 1];
      i = end;
      continue;
    }
    if (isDigit(c) || c == '@') {
      // (Not past a colon: S[1:nLen] slices up to a name.)
      std::size_t end = i + 1;
      while (end < n && line[end] != ':' &&
             (isNameByte(line[end]) || (c == '@' && (line[end] == '.' || line[end] == '-')))) {
        ++end;
      }
      last = line[end - 1];
      i = end;
      continue;
    }
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      if (depth > 0) --depth;
    }
    if (!isBlank(c)) last = c;
    ++i;
  }
  return last == '|';
}

// The name tokens of a text that is no code (a template value), as a plain search: strings and
// comments mean nothing there.
template <typename F>
void forEachWord(std::string_view text, F&& word) {
  for (std::size_t i = 0; i < text.size();) {
    if (!isNameStart(text[i]) || (i > 0 && isNameByte(text[i - 1]))) {
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < text.size() && isNameByte(text[end])) ++end;
    word(i, text.substr(i, end - i));
    i = end;
  }
}

// The labels to rename, found from a name token: by its length and first byte first (most
// tokens of an export are no such label), then compared with those of its length.
class Targets {
 public:
  explicit Targets(const std::vector<std::string>& labels) : labels_(labels) {
    for (std::size_t i = 0; i < labels_.size(); ++i) {
      const std::string& label = labels_[i];
      if (label.empty()) continue;
      first_[static_cast<unsigned char>(upper(label[0]))] = true;
      byLength_[std::min(label.size(), kLongest)].push_back(static_cast<std::uint32_t>(i));
    }
  }
  std::size_t size() const { return labels_.size(); }
  const std::string& label(std::uint32_t i) const { return labels_[i]; }
  // The index of the label `token` is, case ignored; kNone for none.
  static constexpr std::uint32_t kNone = static_cast<std::uint32_t>(-1);
  std::uint32_t find(std::string_view token) const {
    if (token.empty() || !first_[static_cast<unsigned char>(upper(token[0]))]) return kNone;
    for (std::uint32_t i : byLength_[std::min(token.size(), kLongest)]) {
      if (sameIgnoringCase(labels_[i], token)) return i;
    }
    return kNone;
  }

 private:
  static constexpr std::size_t kLongest = 64;  // longer ones share the last list
  std::vector<std::string> labels_;
  std::array<bool, 256> first_{};
  std::array<std::vector<std::uint32_t>, kLongest + 1> byLength_;
};

// What tells a line of the export from a line of code: the export's own bracketed lines.
bool isSection(std::string_view line) {
  static constexpr std::string_view kSections[] = {
      "[APPLICATION]"sv, "[PROJECT]"sv,      "[PROGRAM]"sv,        "[MODULE]"sv,
      "[PROCEDURE]"sv,   "[COMMON]"sv,       "[DATA]"sv,           "[FILES]"sv,
      "[PROMPTS]"sv,     "[EMBED]"sv,        "[INSTANCES]"sv,      "[DEFINITION]"sv,
      "[SOURCE]"sv,      "[END]"sv,          "[WINDOW]"sv,         "[REPORT]"sv,
      "[CALLS]"sv,       "[ADDITION]"sv,     "[INSTANCE]"sv,       "[SCREENCONTROLS]"sv,
      "[REPORTCONTROLS]"sv, "[LONGDESC]"sv,  "[USEROPTION]"sv,
  };
  return std::find(std::begin(kSections), std::end(kSections), line) != std::end(kSections);
}

enum class Mode : std::uint8_t {
  kNone,
  kProcedureHead,  // NAME, PROTOTYPE, PARAMETERS
  kData,           // declaration lines
  kControls,       // the "!" lines of a [SCREENCONTROLS] or [REPORTCONTROLS]
  kDescription,    // the "!" lines of a [LONGDESC] or [USEROPTION]: text, not code
  kPrompts,
  kEmbed,          // its keys
  kSourceHead,     // after [SOURCE]: its properties, if any, then its code
  kProperties,
  kCode,
  kStructure,      // [WINDOW], [REPORT]
};

enum class ScopeKind : std::uint8_t { kNone, kProgram, kModule, kProcedure };

// What is known of one label in the scope being read.
enum Flag : std::uint8_t {
  kDeclares = 1,       // the scope declares the label itself
  kUseControl = 2,     // its window or report has a control USE(label)
  kEquateControl = 4,  // ... or one USE(?label): the equate ?label is that control's own
};

// One reading of the export: the scopes (the program, each module's own part, each
// procedure), the blocks of each, and in them the uses of the labels. Each scope's uses are
// kept until it ends, when what it declares and what its window holds are known.
class UseScanner {
 public:
  // `targets` null: the labels the program's code declares are collected instead, and the
  // reading stops at the first module or procedure.
  UseScanner(const Targets* targets, UseRenaming* result, LabelSet* declared)
      : targets_(targets), result_(result), declared_(declared) {
    const std::size_t n = targets_ ? targets_->size() : 0;
    flags_.assign(n, 0);
    moduleDeclares_.assign(n, 0);
    dead_.assign(n, 0);
    if (result_) {
      result_->uses.resize(n);
      for (std::size_t i = 0; i < n; ++i) result_->uses[i].label = targets_->label(static_cast<std::uint32_t>(i));
    }
    if (!targets_) begin(ScopeKind::kProgram, "the program");
  }

  // The next line, without its line end, which begins at byte `at` of the file and is its
  // line `number` (from 1). False once no more lines are wanted.
  bool line(std::int64_t at, std::int64_t number, std::string_view text);
  void finish() { endScope(); }

 private:
  struct Candidate {
    std::int64_t at;
    std::uint32_t label;
    bool equate;  // a field equate, renamed only where the control gives it
  };
  struct Mention {
    std::uint32_t label;
    std::string what;  // "template value %Symbol", "embed key '...'"
  };

  void begin(ScopeKind kind, std::string name) {
    scope_ = kind;
    scopeName_ = std::move(name);
    std::fill(flags_.begin(), flags_.end(), 0);
  }
  void endScope();
  void tell(std::uint32_t label, std::string_view text) {
    std::string line = targets_->label(label) + ": " + scopeName_ + std::string(text);
    if (told_.insert(line).second) result_->told.push_back(std::move(line));
  }

  bool section(std::string_view head, std::int64_t number);
  void procedureHead(std::string_view text);
  void parameters(std::string_view text);
  void dataLine(std::int64_t at, std::string_view text);
  void codeLine(std::int64_t at, std::string_view text);
  void structureLine(std::int64_t at, std::string_view text);
  void embedLine(std::int64_t at, std::string_view text);
  void promptLine(std::int64_t at, std::string_view text);
  void promptItem(std::int64_t at, std::string_view text, std::size_t from, std::size_t to);
  void promptString(std::int64_t at, std::size_t offset, std::string_view content);
  void mentions(std::string_view text, const std::string& what);

  // Where the line's label ends when it declares one (a label, blanks, then a letter, an
  // underscore or "&"): noted for the scope; 0 when it declares nothing.
  std::size_t declaration(std::string_view text);
  void declares(std::string_view label) {
    if (!targets_) {
      if (declared_) declared_->add(label);
      return;
    }
    if (const std::uint32_t i = targets_->find(label); i != Targets::kNone) flags_[i] |= kDeclares;
  }
  void found(std::int64_t at, std::string_view token, bool equate) {
    if (!targets_) return;
    const std::uint32_t i = targets_->find(token);
    if (i != Targets::kNone && !dead_[i]) candidates_.push_back({at, i, equate});
  }
  // The tokens of a structure or a declaration from `from` on: uses only inside parentheses;
  // in a window or report, also the controls' USE(...).
  bool structureTokens(std::int64_t at, std::string_view text, std::size_t from, bool window);
  bool codeTokens(std::int64_t at, std::string_view text);

  const Targets* targets_;
  UseRenaming* result_;
  LabelSet* declared_;
  bool stopped_ = false;
  bool programSeen_ = false;
  bool another_ = false;  // past the start of another export's [APPLICATION] or [PROGRAM]

  Mode mode_ = Mode::kNone;
  bool continued_ = false;  // the last line of code ended with "|"
  int depth_ = 0;           // parentheses open in a statement continued

  ScopeKind scope_ = ScopeKind::kNone;
  std::string scopeName_;
  std::vector<std::uint8_t> flags_;           // of each label, in this scope
  std::vector<std::uint8_t> moduleDeclares_;  // of each label, in this module
  std::vector<std::uint8_t> dead_;            // the program declares it again: never renamed
  std::vector<Candidate> candidates_;
  std::vector<Mention> mentions_;
  std::unordered_set<std::string> told_;

  struct PromptState {
    std::string symbol;   // the template symbol whose values these are
    bool field = false;   // of type FIELD: a value names a field, unquoted
    bool inGroup = false;  // inside a "(...)" of values or of a key
    bool key = false;      // that group is a WHEN key
    bool nextIsKey = false;
    int depth = 0;
    std::size_t itemStart = 0;
    bool itemQuoted = false;
  };
  PromptState prompt_;
  bool promptContinued_ = false;
};

bool UseScanner::line(std::int64_t at, std::int64_t number, std::string_view text) {
  if (!text.empty() && text[0] == '[' && section(trimBlanks(text), number)) return !stopped_;
  switch (mode_) {
    case Mode::kNone:
      break;
    case Mode::kProcedureHead:
      procedureHead(trimBlanks(text));
      break;
    case Mode::kData:
    case Mode::kControls:
    case Mode::kDescription:
      dataLine(at, text);
      break;
    case Mode::kPrompts:
      promptLine(at, text);
      break;
    case Mode::kEmbed:
      embedLine(at, text);
      break;
    case Mode::kSourceHead:
      if (trimBlanks(text) == "PROPERTY:BEGIN"sv) {
        mode_ = Mode::kProperties;
        break;
      }
      mode_ = Mode::kCode;  // a source without properties: its code begins at once
      codeLine(at, text);
      break;
    case Mode::kProperties:
      if (trimBlanks(text) == "PROPERTY:END"sv) mode_ = Mode::kCode;
      break;
    case Mode::kCode:
      codeLine(at, text);
      break;
    case Mode::kStructure:
      structureLine(at, text);
      break;
  }
  return !stopped_;
}

// A bracketed line: true when it is one of the export's own and has been taken as such. In
// embedded code only [END] and the export's own lines end the code; in a [DATA] other
// bracketed lines belong to a declaration, as the scan takes them.
bool UseScanner::section(std::string_view head, std::int64_t number) {
  bool known = isSection(head);
  // The program's global data end where the scan ended them, and nowhere else; a procedure's
  // also where its template parts and its structures begin.
  if (known && (mode_ == Mode::kData || mode_ == Mode::kControls || mode_ == Mode::kDescription) &&
      !grammar::endsData(head) && head != "[SCREENCONTROLS]"sv && head != "[REPORTCONTROLS]"sv &&
      head != "[LONGDESC]"sv && head != "[USEROPTION]"sv) {
    known = scope_ != ScopeKind::kProgram &&
            (head == "[WINDOW]"sv || head == "[REPORT]"sv || head == "[CALLS]"sv ||
             head == "[ADDITION]"sv);
  }
  if (!known) {
    switch (mode_) {
      case Mode::kCode:
      case Mode::kData:
      case Mode::kControls:
      case Mode::kDescription:
      case Mode::kEmbed:
        return false;
      default:
        mode_ = Mode::kNone;
        return true;
    }
  }
  const bool inCode =
      mode_ == Mode::kCode || mode_ == Mode::kSourceHead || mode_ == Mode::kProperties;
  continued_ = false;
  depth_ = 0;
  if (head == "[PROGRAM]"sv || head == "[MODULE]"sv || head == "[PROCEDURE]"sv ||
      head == "[APPLICATION]"sv || head == "[PROJECT]"sv) {
    endScope();
    if (!targets_) {  // the program's own part is over
      stopped_ = true;
      return true;
    }
    mode_ = Mode::kNone;
    // Another export goes on from here: its program is not the one whose globals were read,
    // so nothing of it is changed, and each label says so.
    if ((head == "[PROGRAM]"sv || head == "[APPLICATION]"sv) && programSeen_ && !another_) {
      another_ = true;
      for (std::uint32_t i = 0; i < targets_->size(); ++i) {
        if (dead_[i]) continue;
        const std::string line = targets_->label(i) + ": line " + std::to_string(number) +
                                 " begins another " + std::string(head) +
                                 ": the uses from there on are left as they are";
        if (told_.insert(line).second) result_->told.push_back(line);
      }
    }
    if (another_) {
      begin(ScopeKind::kNone, {});
      return true;
    }
    programSeen_ = programSeen_ || head == "[PROGRAM]"sv;
    if (head == "[PROCEDURE]"sv) {
      // Named by its NAME line, which comes next.
      begin(ScopeKind::kProcedure, "the procedure at line " + std::to_string(number));
      mode_ = Mode::kProcedureHead;
      return true;
    }
    std::fill(moduleDeclares_.begin(), moduleDeclares_.end(), 0);
    if (head == "[PROGRAM]"sv) {
      begin(ScopeKind::kProgram, "the program");
    } else if (head == "[MODULE]"sv) {
      begin(ScopeKind::kModule, "the module at line " + std::to_string(number));
    } else {
      begin(ScopeKind::kNone, {});
    }
    return true;
  }
  if (head == "[DATA]"sv) {
    mode_ = Mode::kData;
  } else if (head == "[SCREENCONTROLS]"sv || head == "[REPORTCONTROLS]"sv) {
    mode_ = Mode::kControls;
  } else if (head == "[LONGDESC]"sv || head == "[USEROPTION]"sv) {
    mode_ = Mode::kDescription;
  } else if (head == "[PROMPTS]"sv) {
    mode_ = Mode::kPrompts;
    promptContinued_ = false;
  } else if (head == "[EMBED]"sv || head == "[INSTANCES]"sv || head == "[DEFINITION]"sv) {
    mode_ = Mode::kEmbed;
  } else if (head == "[SOURCE]"sv) {
    mode_ = Mode::kSourceHead;
  } else if (head == "[END]"sv) {
    mode_ = inCode || mode_ == Mode::kEmbed ? Mode::kEmbed : Mode::kNone;
  } else if (head == "[WINDOW]"sv || head == "[REPORT]"sv) {
    mode_ = Mode::kStructure;
  } else {
    mode_ = Mode::kNone;  // [COMMON], [FILES], [CALLS], [ADDITION], ...
  }
  return true;
}

void UseScanner::endScope() {
  if (!targets_) return;
  const std::size_t n = targets_->size();
  // What keeps a label's uses in this scope as they are, and each such place told.
  std::vector<std::uint8_t> leave(n, 0);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (dead_[i]) {
      leave[i] = 1;
      continue;
    }
    switch (scope_) {
      case ScopeKind::kNone:
        leave[i] = 1;
        break;
      case ScopeKind::kProgram:
        if (flags_[i] & kDeclares) {
          dead_[i] = leave[i] = 1;
          result_->declaredAgain.push_back(targets_->label(i));
        }
        break;
      case ScopeKind::kModule:
        if (flags_[i] & kDeclares) {
          moduleDeclares_[i] = leave[i] = 1;
          tell(i, " declares its own " + targets_->label(i) + ": its uses there are left as they are");
        }
        break;
      case ScopeKind::kProcedure:
        if (moduleDeclares_[i]) {
          leave[i] = 1;
        } else if (flags_[i] & kDeclares) {
          leave[i] = 1;
          tell(i, " declares its own " + targets_->label(i) + ": its uses there are left as they are");
        }
        break;
    }
  }
  std::vector<std::int64_t> kept(n, 0);
  for (const Candidate& c : candidates_) {
    if (leave[c.label]) continue;
    // A field equate is the control's implicit one only where the control USE(label) gives
    // it and no control names ?label itself.
    if (c.equate && ((flags_[c.label] & kUseControl) == 0 || (flags_[c.label] & kEquateControl))) {
      continue;
    }
    result_->insertAt.push_back(c.at);
    ++kept[c.label];
  }
  for (std::uint32_t i = 0; i < n; ++i) {
    LabelUses& uses = result_->uses[i];
    uses.uses += kept[i];
    if (scope_ == ScopeKind::kProcedure) {
      uses.procedures += kept[i] > 0 ? 1 : 0;
    } else {
      uses.outside += kept[i];
    }
  }
  for (const Mention& m : mentions_) {
    if (!leave[m.label]) tell(m.label, ": " + m.what + " mentions " + targets_->label(m.label) + ": not renamed");
  }
  candidates_.clear();
  mentions_.clear();
  scope_ = ScopeKind::kNone;
}

void UseScanner::procedureHead(std::string_view text) {
  auto keyword = [&text](std::string_view word) {
    return text.size() > word.size() && text.substr(0, word.size()) == word &&
           isBlank(text[word.size()]);
  };
  if (keyword("NAME"sv)) {
    scopeName_ = "procedure " + std::string(trimBlanks(text.substr(4)));
  } else if (keyword("PROTOTYPE"sv) || keyword("PARAMETERS"sv)) {
    parameters(text);
  }
}

// The names a PROTOTYPE '(LONG pId, <*STRING pName>)' or PARAMETERS gives its parameters: of
// each one, the last of its words when it has more than one (a lone word is a type).
void UseScanner::parameters(std::string_view text) {
  const std::size_t open = text.find('(');
  if (open == std::string_view::npos) return;
  int depth = 0;
  std::size_t start = open + 1;
  for (std::size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')' && depth > 0) {
      --depth;
      continue;
    }
    if ((c != ',' && c != ')') || (c == ',' && depth > 0)) continue;
    std::string_view part = text.substr(start, i - start);
    part = part.substr(0, part.find('='));  // a default value
    std::string_view last;
    int words = 0;
    forEachWord(part, [&](std::size_t, std::string_view word) {
      last = word;
      ++words;
    });
    if (words > 1) declares(last);
    start = i + 1;
    if (c == ')') break;
  }
}

std::size_t UseScanner::declaration(std::string_view text) {
  if (text.empty() || !isNameStart(text[0])) return 0;
  std::size_t end = 1;
  while (end < text.size() && isNameByte(text[end])) ++end;
  std::size_t next = end;
  while (next < text.size() && isBlank(text[next])) ++next;
  if (next == end || next == text.size()) return 0;
  if (!isNameStart(text[next]) && text[next] != '&') return 0;
  declares(text.substr(0, end));
  return end;
}

void UseScanner::dataLine(std::int64_t at, std::string_view text) {
  if (continued_) {
    continued_ = structureTokens(at, text, 0, false);
    return;
  }
  if (text.empty() || text[0] == '[') return;
  if (text[0] == '!') {
    // An attribute line, a comment, a description: not code. A control line is, after its "!".
    if (mode_ == Mode::kControls && !(text.size() > 1 && text[1] == '!')) {
      continued_ = structureTokens(at, text, 1, false);
    }
    return;
  }
  mode_ = Mode::kData;
  std::size_t from = 0;
  if (!isBlank(text[0])) {
    // A declaration of the program's own [DATA] is the global itself: only another scope's
    // declares the label again.
    if (scope_ != ScopeKind::kProgram) declaration(text);
    from = 1;
    while (from < text.size() && !isBlank(text[from])) ++from;
  }
  continued_ = structureTokens(at, text, from, false);
}

void UseScanner::codeLine(std::int64_t at, std::string_view text) {
  // A statement continued from the line before declares nothing.
  if (!continued_) declaration(text);
  continued_ = codeTokens(at, text);
}

void UseScanner::structureLine(std::int64_t at, std::string_view text) {
  std::size_t from = 0;
  if (!continued_) from = declaration(text);
  continued_ = structureTokens(at, text, from, true);
}

bool UseScanner::codeTokens(std::int64_t at, std::string_view text) {
  int depth = 0;
  return forEachName(text, 0, depth, [&](std::size_t i, std::string_view token, char before,
                                         char after, int) {
    if (before == '?') {
      found(at + static_cast<std::int64_t>(i), token, true);
      return;
    }
    if (before == '.' || before == '#') return;  // a member, a template's attribute
    if (after == '#' || after == '$' || after == '"' || after == '(') return;
    found(at + static_cast<std::int64_t>(i), token, false);
  });
}

bool UseScanner::structureTokens(std::int64_t at, std::string_view text, std::size_t from,
                                 bool window) {
  std::size_t useParen = std::string_view::npos;  // of the last USE( seen
  if (!continued_) depth_ = 0;
  return forEachName(text, from, depth_, [&](std::size_t i, std::string_view token, char before,
                                             char after, int depth) {
    if (window && useParen != std::string_view::npos) {
      // USE(label) or USE(?label): the control that gives the equate, or names it.
      const std::string_view between = text.substr(useParen + 1, i - useParen - 1);
      const std::string_view blanks = before == '?' ? between.substr(0, between.size() - 1) : between;
      if (trimBlanks(blanks).empty() && (after == ')' || after == ',' || isBlank(after))) {
        if (targets_) {
          if (const std::uint32_t t = targets_->find(token); t != Targets::kNone) {
            flags_[t] |= before == '?' ? kEquateControl : kUseControl;
          }
        }
      }
      useParen = std::string_view::npos;
    }
    if (after == '(' && sameIgnoringCase(token, "USE"sv)) useParen = i + token.size();
    if (before == '?') {
      found(at + static_cast<std::int64_t>(i), token, true);
      return;
    }
    if (before == '.' || before == '#') return;
    if (after == '#' || after == '$' || after == '"' || after == '(') return;
    // Outside parentheses a word is a type, a control or an attribute.
    if (depth > 0) found(at + static_cast<std::int64_t>(i), token, false);
  });
}

// An embed's key: WHEN '?szRoot' ties the embed to its control, whose equate it names.
void UseScanner::embedLine(std::int64_t at, std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isBlank(text[i])) ++i;
  if (text.size() < i + 5 || !sameIgnoringCase(text.substr(i, 4), "WHEN"sv)) return;
  const std::size_t open = text.find('\'', i + 4);
  if (open == std::string_view::npos) return;
  std::size_t close = open + 1;
  while (close < text.size() && text[close] != '\'') ++close;
  const std::string_view key = text.substr(open + 1, close - open - 1);
  if (!targets_) return;
  if (key.size() > 1 && key[0] == '?' && targets_->find(key.substr(1)) != Targets::kNone) {
    found(at + static_cast<std::int64_t>(open + 2), key.substr(1), true);
    return;
  }
  mentions(key, "embed key '" + std::string(key) + "'");
}

// A line of template values: "%Symbol TYPE (value)", "%Symbol DEPEND %Other TYPE TIMES n" with
// its "WHEN (key) (value)" lines, lists of values, "|" going on on the next line.
void UseScanner::promptLine(std::int64_t at, std::string_view text) {
  if (!targets_) return;
  const std::size_t n = text.size();
  std::size_t i = 0;
  PromptState& p = prompt_;
  if (!promptContinued_) {
    p.inGroup = p.key = p.nextIsKey = false;
    p.depth = 0;
    while (i < n && isBlank(text[i])) ++i;
    if (i < n && text[i] == '%') {
      std::size_t end = i + 1;
      while (end < n && !isBlank(text[end]) && text[end] != '(') ++end;
      p.symbol.assign(text.substr(i, end - i));
      p.field = false;
      // The words before its values: DEPEND %Other, MULTI, its type.
      for (i = end; i < n && text[i] != '(';) {
        if (!isNameStart(text[i])) {
          ++i;
          continue;
        }
        std::size_t w = i;
        while (w < n && isNameByte(text[w])) ++w;
        if (sameIgnoringCase(text.substr(i, w - i), "FIELD"sv)) p.field = true;
        i = w;
      }
    }
  }
  p.itemStart = i;
  p.itemQuoted = false;
  char last = 0;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t open = i;
      i = label_text::stringEnd(text, open);
      promptString(at, open + 1, text.substr(open + 1, i - open - 1));
      p.itemQuoted = true;
      last = '\'';
      continue;
    }
    if (c == '(') {
      if (!p.inGroup) {
        p.inGroup = true;
        p.key = p.nextIsKey;
        p.nextIsKey = false;
        p.itemStart = i + 1;
        p.itemQuoted = false;
      } else {
        ++p.depth;
      }
    } else if (c == ')' && p.inGroup) {
      if (p.depth > 0) {
        --p.depth;
      } else {
        promptItem(at, text, p.itemStart, i);
        p.inGroup = false;
      }
    } else if (c == ',' && p.inGroup && p.depth == 0) {
      promptItem(at, text, p.itemStart, i);
      p.itemStart = i + 1;
      p.itemQuoted = false;
    } else if (!p.inGroup && (c == 'W' || c == 'w') && (i == 0 || !isNameByte(text[i - 1])) &&
               i + 4 <= n && sameIgnoringCase(text.substr(i, 4), "WHEN"sv) &&
               (i + 4 == n || !isNameByte(text[i + 4]))) {
      p.nextIsKey = true;
      i += 3;
    }
    if (!isBlank(c)) last = c;
  }
  if (p.inGroup && last == '|') promptItem(at, text, p.itemStart, n);
  promptContinued_ = last == '|';
}

// A value written without quotes: the field a FIELD value names, or anything else.
void UseScanner::promptItem(std::int64_t at, std::string_view text, std::size_t from,
                            std::size_t to) {
  if (prompt_.itemQuoted || from >= to) return;
  std::string_view item = trimBlanks(text.substr(from, to - from));
  if (!item.empty() && item.back() == '|') item = trimBlanks(item.substr(0, item.size() - 1));
  if (item.empty()) return;
  if (prompt_.field && !prompt_.key && targets_->find(item) != Targets::kNone) {
    found(at + static_cast<std::int64_t>(item.data() - text.data()), item, false);
    return;
  }
  mentions(item, "template value " + prompt_.symbol);
}

// A quoted value or key: 'szRoot' and '?szRoot' are the label and its equate; any other text
// that holds the label is only told.
void UseScanner::promptString(std::int64_t at, std::size_t offset, std::string_view content) {
  if (targets_->find(content) != Targets::kNone) {
    found(at + static_cast<std::int64_t>(offset), content, false);
    return;
  }
  if (content.size() > 1 && content[0] == '?' && targets_->find(content.substr(1)) != Targets::kNone) {
    found(at + static_cast<std::int64_t>(offset + 1), content.substr(1), true);
    return;
  }
  mentions(content, "template value " + prompt_.symbol);
}

void UseScanner::mentions(std::string_view text, const std::string& what) {
  forEachWord(text, [&](std::size_t, std::string_view word) {
    const std::uint32_t i = targets_->find(word);
    if (i == Targets::kNone || dead_[i]) return;
    for (const Mention& m : mentions_) {
      if (m.label == i && m.what == what) return;
    }
    mentions_.push_back({i, what});
  });
}

// Hands each line of `source` from `from` on to `take(at, number, text)` (its line end, LF or
// CR LF, left off), a megabyte at a time; a line the buffer cuts is put together. Lines end as
// the export's reader ends them: a Ctrl-Z inside a line ends it too, and one at the start of a
// line ends the text (the bytes after it are still read, into `check`, but no line of them is
// handed on). Every byte read goes into `check`. `take` returns false to stop. 0, or the
// error of a read.
template <typename F>
int forEachLine(os::File& source, std::int64_t from, PlaceCheck* check, std::int64_t* size,
                F&& take) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  constexpr char kCtrlZ = 26;
  std::vector<char> buffer(kPiece);
  std::string carried;  // the beginning of a line the last piece cut
  std::int64_t carriedAt = from;
  std::int64_t number = 1;
  std::int64_t at = from;
  bool ended = false;  // a Ctrl-Z began a line
  const std::int64_t end = source.size();
  auto give = [&](std::int64_t lineAt, std::string_view text) {
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    return take(lineAt, number++, text);
  };
  while (at < end) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(end - at, kPiece));
    std::size_t got = 0;
    if (int err = source.readAt(at, buffer.data(), want, &got)) return err;
    if (got == 0) return os::kFileChanged;  // it shrank under us
    if (check) check->add(buffer.data(), got);
    std::string_view piece(buffer.data(), got);
    std::int64_t pieceAt = at;
    at += static_cast<std::int64_t>(got);
    std::size_t ctrlZ = piece.find(kCtrlZ);  // mostly none: looked for once a piece
    while (!ended) {
      const std::size_t lineEnd = std::min(piece.find('\n'), ctrlZ);
      if (lineEnd == 0 && ctrlZ == 0 && carried.empty()) {
        ended = true;
        break;
      }
      if (lineEnd == std::string_view::npos) {
        if (carried.empty()) carriedAt = pieceAt;
        carried.append(piece);
        break;
      }
      bool more;
      if (!carried.empty()) {
        carried.append(piece.substr(0, lineEnd));
        more = give(carriedAt, carried);
        carried.clear();
      } else {
        more = give(pieceAt, piece.substr(0, lineEnd));
      }
      if (!more) return 0;
      piece.remove_prefix(lineEnd + 1);
      pieceAt += static_cast<std::int64_t>(lineEnd + 1);
      if (ctrlZ != std::string_view::npos) {
        ctrlZ = ctrlZ == lineEnd ? piece.find(kCtrlZ) : ctrlZ - (lineEnd + 1);
      }
    }
  }
  if (size) *size = at;
  if (!carried.empty() && !ended) give(carriedAt, carried);
  return 0;
}

}  // namespace

LabelSet ReadProgramDeclarations(os::File& source, std::int64_t from, int* error) {
  LabelSet declared;
  UseScanner scanner(nullptr, nullptr, &declared);
  const int err = forEachLine(source, from, nullptr, nullptr,
                              [&](std::int64_t at, std::int64_t number, std::string_view text) {
                                return scanner.line(at, number, text);
                              });
  if (error) *error = err;
  return declared;
}

std::string LabelUses::told() const {
  auto count = [](std::int64_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
  };
  std::string text = label + ": ";
  if (uses == 0) return text + "no uses to rename";
  text += count(uses, "use", "uses");
  if (procedures > 0) text += " in " + count(procedures, "procedure", "procedures");
  if (outside > 0) text += procedures > 0 ? " and " + std::to_string(outside) + " outside them"
                                          : " outside procedures";
  return text;
}

UseRenaming RenameUses(os::File& source, const std::vector<std::string>& labels,
                       const std::vector<ByteRange>& leftOut, std::int64_t program) {
  UseRenaming result;
  if (labels.empty()) return result;
  result.read = true;
  const Targets targets(labels);
  UseScanner scanner(&targets, &result, nullptr);
  PlaceCheck check;
  auto gone = leftOut.begin();
  result.readError = forEachLine(source, 0, &check, &result.size,
                                 [&](std::int64_t at, std::int64_t number, std::string_view text) {
                                   if (at < program) return true;
                                   while (gone != leftOut.end() && gone->end <= at) ++gone;
                                   if (gone != leftOut.end() && gone->at <= at) return true;
                                   return scanner.line(at, number, text);
                                 });
  scanner.finish();
  result.check = check.whole();
  std::sort(result.insertAt.begin(), result.insertAt.end());
  return result;
}

std::vector<std::size_t> ControlLineUses(std::string_view text, std::string_view label) {
  std::vector<std::size_t> at;
  bool controls = false;
  bool continued = false;
  int depth = 0;
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view head = line;
    while (!head.empty() && isBlank(head.back())) head.remove_suffix(1);
    if (head == "[SCREENCONTROLS]"sv || head == "[REPORTCONTROLS]"sv) {
      controls = true;
    } else if (controls && (continued || (!line.empty() && line[0] == '!' &&
                                          !(line.size() > 1 && line[1] == '!')))) {
      if (!continued) depth = 0;
      continued = forEachName(line, continued ? 0 : 1, depth,
                              [&](std::size_t i, std::string_view token, char before, char after,
                                  int d) {
        if (before == '?') {
          const bool prompt = token.size() == label.size() + 7 &&
                              sameIgnoringCase(token.substr(label.size()), ":Prompt"sv);
          if (sameIgnoringCase(token.substr(0, label.size()), label) &&
              (token.size() == label.size() || prompt)) {
            at.push_back(start + i);
          }
          return;
        }
        if (before == '.' || before == '#') return;
        if (after == '#' || after == '$' || after == '"' || after == '(') return;
        if (d > 0 && sameIgnoringCase(token, label)) at.push_back(start + i);
      });
    } else {
      controls = false;
      continued = false;
    }
    start = end + 1;
  }
  return at;
}

}  // namespace velto
