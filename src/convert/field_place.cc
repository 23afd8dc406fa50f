#include "convert/field_place.h"

#include <array>

#include "convert/label_text.h"
#include "text/ascii.h"

namespace velto {

namespace {

using label_text::isDigit;
using label_text::isLetter;

// The bytes a label word goes on with, looked up: every exported label is placed, and the
// compares for each byte were a quarter of that.
constexpr auto kWordBytes = [] {
  std::array<bool, 256> word{};
  for (int c = 0; c < 256; ++c) {
    const char byte = static_cast<char>(c);
    word[static_cast<std::size_t>(c)] = isLetter(byte) || isDigit(byte);
  }
  return word;
}();
bool isWordByte(char c) { return kWordBytes[static_cast<unsigned char>(c)]; }

// Whether a prefix is GLO in any case. (Every exported label's is asked: kGlobalPrefix is in
// upper case, so only the prefix's letters are made so.)
bool isGlobalPrefix(std::string_view prefix) {
  if (prefix.size() != kGlobalPrefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii::upper(prefix[i]) != kGlobalPrefix[i]) return false;
  }
  return true;
}

}  // namespace

FieldPlace PlaceField(std::string_view label) {
  FieldPlace place;
  FormOf(label, &place);
  return place;
}

LabelForm FormOf(std::string_view label, FieldPlace* place) {
  // One pass: the label word it begins with is all of it, or is its prefix if a colon ends it
  // (every exported label is placed as it is listed).
  const std::size_t n = label.size();
  std::size_t colon = 0;
  if (n > 0 && isLetter(label[0])) {
    colon = 1;
    while (colon < n && isWordByte(label[colon])) ++colon;
  }
  const bool prefixed = colon > 0 && colon + 1 < n && label[colon] == ':' &&
                        label_text::findByte(label, ':', colon + 1) == std::string_view::npos;
  if (!prefixed) {
    if (place) *place = {{}, label, 0};
    return colon > 0 && colon == n ? LabelForm::kPlain : LabelForm::kOther;
  }
  const bool global = isGlobalPrefix(label.substr(0, colon));
  if (place) {
    *place = {global ? std::string_view() : label.substr(0, colon), label.substr(colon + 1),
              colon + 1};
  }
  return global ? LabelForm::kGlobal : LabelForm::kPrefixed;
}

FieldPlace PlaceOfForm(std::string_view label, LabelForm form) {
  FieldPlace place;
  place.field = label;
  if (form != LabelForm::kGlobal && form != LabelForm::kPrefixed) return place;
  const std::size_t colon = label_text::findByte(label, ':');
  if (form == LabelForm::kPrefixed) place.prefix = label.substr(0, colon);
  place.field = label.substr(colon + 1);
  place.cut = colon + 1;
  return place;
}

std::string TableName(std::string_view prefix) {
  return prefix.empty() ? std::string("globales") : "globales_" + std::string(prefix);
}

}  // namespace velto
