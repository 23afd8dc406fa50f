// Names for the cases of a parameterised table, so that gtest and ctest call a case the same
// from one run and one build to the next (ctest --rerun-failed, a history of timings): without
// them a case is its index, and ctest would name it by the bytes gtest prints of a case it has
// no printer for, pointers included. Every table gives its INSTANTIATE_TEST_SUITE_P one of
// these; the tests' CMake takes gtest's names as they are (NO_PRETTY_VALUES).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "text/ascii.h"

namespace velto::testing {

// `what` as a test name: its words run together, each begun with a capital, every character
// but letters and digits left out ("first '=' splits" -> "FirstSplits").
inline std::string caseName(std::string_view what) {
  std::string name;
  bool wordStart = true;
  for (const char c : what) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9')) {
      wordStart = true;
      continue;
    }
    name += wordStart ? ascii::upper(c) : c;
    wordStart = false;
  }
  return name.empty() ? "Unnamed" : name;
}

// A text as a test name, every byte of it told: letters and digits as they are, the usual
// signs by name ("-12.5" -> "Minus12Point5"), any other byte by its value ("x" and two hex
// digits); "Empty" for none.
inline std::string spelledName(std::string_view text) {
  static constexpr struct {
    char c;
    const char* name;
  } kSigns[] = {
      {' ', "Space"},  {'\t', "Tab"},    {'\r', "Cr"},        {'\n', "Lf"},       {'-', "Minus"},
      {'+', "Plus"},   {'.', "Point"},   {':', "Colon"},      {'*', "Star"},      {'?', "Query"},
      {'[', "Open"},   {']', "Close"},   {'!', "Bang"},       {'^', "Caret"},     {'\\', "Escape"},
      {'"', "Quote"},  {'\'', "Apos"},   {'=', "Equals"},     {',', "Comma"},     {';', "Semi"},
      {'(', "Paren"},  {')', "Unparen"}, {'_', "Underscore"},
  };
  if (text.empty()) return "Empty";
  std::string name;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
      continue;
    }
    const char* sign = nullptr;
    for (const auto& s : kSigns) {
      if (s.c == c) sign = s.name;
    }
    if (sign) {
      name += sign;
    } else {
      constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      name += 'x';
      name += kHex[byte >> 4];
      name += kHex[byte & 15];
    }
  }
  return name;
}

// For INSTANTIATE_TEST_SUITE_P: each case named by caseName of its `field` ("what", "name").
template <typename Case, typename Field>
auto namedBy(Field Case::*field) {
  return [field](const ::testing::TestParamInfo<Case>& info) {
    return caseName(info.param.*field);
  };
}

}  // namespace velto::testing
