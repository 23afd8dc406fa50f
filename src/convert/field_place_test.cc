/*
 * Holds the placing of labels to one table of expected results, each row going through PlaceField,
 * FormOf without a place, and PlaceOfForm. The rows cover labels of each form, with the ones that
 * nearly have a prefix among them. A second test checks the table name made from a prefix, whose
 * letters keep their case.
 */
#include "convert/field_place.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

// Where a label goes, read once for its form (as the scan does) and again from that form (as
// the writer does): both must give the place PlaceField gives.
TEST(PlaceField, PrefixNameAndTable) {
  // The strings own their bytes: the views in a FieldPlace point into `label`, so the row has to
  // outlive the places made from it.
  struct Case {
    std::string label;
    std::string prefix;  // "" for globales
    std::string field;
    std::size_t cut;
    LabelForm form;
  };
  // The cut counts the colon: GLO: gives 3 + 1 = 4, though its prefix is empty. In the row "GLO:"
  // the colon is at 3 and 3 + 1 < 4 fails, so nothing is cut.
  const Case cases[] = {
      {"GLO:Pathname", "", "Pathname", 4, LabelForm::kGlobal},
      {"Glo:SliderPos", "", "SliderPos", 4, LabelForm::kGlobal},
      {"glo:szNull", "", "szNull", 4, LabelForm::kGlobal},
      {"GLO:NombreDelClienteActual", "", "NombreDelClienteActual", 4, LabelForm::kGlobal},
      {"GLOT:CustName", "GLOT", "CustName", 5, LabelForm::kPrefixed},
      {"glot:Other", "glot", "Other", 5, LabelForm::kPrefixed},
      {"_p9:x", "_p9", "x", 4, LabelForm::kPrefixed},
      {"GL:X", "GL", "X", 3, LabelForm::kPrefixed},
      {"GLO:\xe9t\xe9", "", "\xe9t\xe9", 4, LabelForm::kGlobal},  // NAME is whatever its bytes
      {"GLO:a b", "", "a b", 4, LabelForm::kGlobal},
      {"szRoot", "", "szRoot", 0, LabelForm::kPlain},
      {"_x", "", "_x", 0, LabelForm::kPlain},
      {"A1_b2", "", "A1_b2", 0, LabelForm::kPlain},
      {"1abc", "", "1abc", 0, LabelForm::kOther},
      {"a b", "", "a b", 0, LabelForm::kOther},
      {"Students::Used", "", "Students::Used", 0, LabelForm::kOther},
      {"A:B:C", "", "A:B:C", 0, LabelForm::kOther},
      {"GLO:", "", "GLO:", 0, LabelForm::kOther},
      {":X", "", ":X", 0, LabelForm::kOther},
      {"9P:X", "", "9P:X", 0, LabelForm::kOther},
      {"P-Q:X", "", "P-Q:X", 0, LabelForm::kOther},
      {"a-b", "", "a-b", 0, LabelForm::kOther},
      {"\xe9t\xe9", "", "\xe9t\xe9", 0, LabelForm::kOther},
      {"????", "", "????", 0, LabelForm::kOther},
      {"", "", "", 0, LabelForm::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const FieldPlace place = PlaceField(c.label);
    EXPECT_EQ(place.prefix, c.prefix);
    EXPECT_EQ(place.field, c.field);
    EXPECT_EQ(place.cut, c.cut);
    EXPECT_EQ(place.nameKept(), c.cut > 0);
    EXPECT_EQ(place.inGlobales(), c.prefix.empty());
    EXPECT_EQ(FormOf(c.label), c.form);
    // The form comes from the row, not from FormOf, so a wrong answer there does not carry over
    // into these checks.
    const FieldPlace fromForm = PlaceOfForm(c.label, c.form);
    EXPECT_EQ(fromForm.prefix, c.prefix);
    EXPECT_EQ(fromForm.field, c.field);
    EXPECT_EQ(fromForm.cut, c.cut);
  }
}

TEST(TableName, GlobalesAndOnePerPrefix) {
  EXPECT_EQ(TableName(""), "globales");
  EXPECT_EQ(TableName("GLOT"), "globales_GLOT");
  EXPECT_EQ(TableName("glot"), "globales_glot");
}

}  // namespace
}  // namespace velto
