// The place of a marked declaration in OUTPUT.TXD: the Global table it goes to and the label
// of its field there.
//
// For a table of usage Global the generator declares each field as the global PREFIX:LABEL. A
// declaration labelled GLO:Pathname therefore becomes the field Pathname of `globales`
// (PRE(GLO)), one labelled GLOT:CustName the field CustName of a table of prefix GLOT: the
// application's code goes on naming them as it does. Any other label stays as it is in
// `globales`, and the global the generator declares is GLO: followed by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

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

// What a label is, as far as its place goes: GLO:NAME, P:NAME of another prefix, a plain label
// (a label word alone: a letter or an underscore, then letters, digits or underscores; no
// colon), or anything else (Students::Used, A:B:C), which stays as it is in `globales`. A
// marked declaration with a plain label leaves the application too: its uses there are
// renamed GLO:LABEL (use_renaming.h).
enum class LabelForm : std::uint8_t { kOther, kGlobal, kPrefixed, kPlain };
LabelForm FormOf(std::string_view label, FieldPlace* place = nullptr);  // and its place
// The place of `label`, whose form is known, without reading the label again: its prefix is
// what comes before its first colon.
FieldPlace PlaceOfForm(std::string_view label, LabelForm form);

// The name of the table a field of prefix `prefix` goes to: "globales" or "globales_P".
std::string TableName(std::string_view prefix);

}  // namespace velto
