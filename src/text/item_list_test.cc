/*
 * Exercises a list whose entries are read and written through one item buffer, the MIQ_ fields and
 * namingLineStart. Appending copies the buffer into a new entry, fetching copies an entry back and
 * makes it current, and storing writes the buffer over the current entry, so most tests turn on
 * which entry is current at that moment. Positions count from 1. Later tests cover reuse of the
 * list's memory, sorting by the 20-character name, and labels longer than that name, which are
 * found again in the entry's text.
 */
#include "text/item_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velto {
namespace {

// Sets all three fields each time, so an omitted text or mark goes in blank instead of keeping
// what the buffer held. It overwrites the buffer and leaves namingLineStart as it is.
void add(MiQueue& q, std::string_view name, std::string_view text = {},
         std::string_view mark = {}) {
  q.MIQ_VARIABLE.assign(name);
  q.MIQ_TRANS.assign(mark);
  q.MIQ_EXTRADATA.assign(text);
  // A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
  ASSERT_TRUE(q.appendItem());
}

std::vector<std::string> names(const MiQueue& q) {
  std::vector<std::string> out;
  for (std::int32_t i = 1; i <= q.itemCount(); ++i) out.emplace_back(clip(q.variableAt(i)));
  return out;
}

// Three entries a, b, c with texts "text a" ...; the item buffer left holding "buffer".
class ThreeEntries : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* n : {"a", "b", "c"}) add(q, n, std::string("text ") + n);
    // These values match no entry, so a stray store into the list or a stray fetch into the buffer
    // shows up.
    q.MIQ_VARIABLE.assign("buffer");
    q.MIQ_TRANS.assign("XX");
    q.MIQ_EXTRADATA = "buffer text";
  }
  void expectUntouched() {
    for (std::int32_t i = 1; i <= 3; ++i) {
      const std::string n(1, static_cast<char>('a' + i - 1));
      EXPECT_EQ(clip(q.variableAt(i)), n);
      // A mark is read at its full width of two, so a blank one is two spaces, not an empty
      // string.
      EXPECT_EQ(q.transAt(i), "  ");
      EXPECT_EQ(q.extraDataAt(i), "text " + n);
    }
  }
  void expectBufferUntouched() {
    EXPECT_EQ(q.MIQ_VARIABLE.clipped(), "buffer");
    EXPECT_EQ(q.MIQ_TRANS.clipped(), "XX");
    EXPECT_EQ(q.MIQ_EXTRADATA, "buffer text");
  }
  MiQueue q;
};

TEST(ItemList, NewListIsEmptyWithBlankBuffer) {
  MiQueue q;
  EXPECT_EQ(q.itemCount(), 0);
  EXPECT_EQ(q.MIQ_VARIABLE.view(), std::string(20, ' '));
  EXPECT_EQ(q.MIQ_TRANS.view(), "  ");
  EXPECT_TRUE(q.MIQ_EXTRADATA.empty());
  // Nothing has been appended or fetched, so there is no current entry to store into.
  EXPECT_FALSE(q.storeItem());
  EXPECT_FALSE(q.fetchItem(1));
}

TEST_F(ThreeEntries, FetchOfZeroThenStoreChangesNothing) {
  // Entry 2 is made current first, so that the fetch of 0 has something to let go. If it stayed
  // current, the store below would rename "b" to "buffer".
  q.fetchItem(2);
  q.MIQ_VARIABLE.assign("buffer");
  q.MIQ_TRANS.assign("XX");
  q.MIQ_EXTRADATA = "buffer text";
  EXPECT_FALSE(q.fetchItem(0));
  expectBufferUntouched();
  EXPECT_FALSE(q.storeItem());
  expectUntouched();
}

TEST_F(ThreeEntries, FetchPastTheEndKeepsBufferAndCurrentEntry) {
  ASSERT_TRUE(q.fetchItem(2));
  q.MIQ_TRANS.assign("SI");
  // Unlike 0, positions outside the list leave the current entry as it was: 4 is just past the
  // three entries, and 1 << 30 is far past them.
  for (std::int32_t bad : {4, -1, 1 << 30}) {
    EXPECT_FALSE(q.fetchItem(bad));
    EXPECT_EQ(q.MIQ_TRANS.clipped(), "SI");
    EXPECT_EQ(q.MIQ_EXTRADATA, "text b");
  }
  // Entry 2 is still current after the three failed fetches, so the changed mark lands there.
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(q.transAt(2), "SI");
}

TEST_F(ThreeEntries, StoreOfAMarkChangesOnlyThatEntryInPlace) {
  ASSERT_TRUE(q.fetchItem(2));
  EXPECT_EQ(q.MIQ_VARIABLE.clipped(), "b");
  EXPECT_EQ(q.MIQ_EXTRADATA, "text b");
  q.MIQ_TRANS.assign("SI");
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(names(q), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(q.transAt(1), "  ");
  EXPECT_EQ(q.transAt(2), "SI");
  EXPECT_EQ(q.transAt(3), "  ");
  EXPECT_EQ(q.extraDataAt(2), "text b");
}

TEST_F(ThreeEntries, SetTransAtLeavesBufferAndCurrentEntryAlone) {
  ASSERT_TRUE(q.fetchItem(1));
  q.MIQ_TRANS.assign("XX");
  EXPECT_TRUE(q.setTransAt(2, "SI"));
  // A mark longer than the field is cut to two characters: "SIN" is kept as "SI".
  EXPECT_TRUE(q.setTransAt(3, "SIN"));
  EXPECT_FALSE(q.setTransAt(0, "SI"));
  EXPECT_FALSE(q.setTransAt(4, "SI"));
  EXPECT_EQ(q.transAt(2), "SI");
  EXPECT_EQ(q.transAt(3), "SI");
  EXPECT_EQ(q.MIQ_TRANS.clipped(), "XX");
  ASSERT_TRUE(q.storeItem());  // still entry 1
  EXPECT_EQ(q.transAt(1), "XX");
  // An empty mark blanks the field to two spaces and leaves the entry's text alone.
  EXPECT_TRUE(q.setTransAt(2, ""));
  EXPECT_EQ(q.transAt(2), "  ");
  EXPECT_EQ(q.extraDataAt(2), "text b");
}

TEST_F(ThreeEntries, AppendedEntryIsACopyOfTheBuffer) {
  add(q, "d", "text d");
  // Changing the buffer after the append must not reach entry 4 until storeItem is called.
  q.MIQ_TRANS.assign("SI");
  q.MIQ_EXTRADATA = "changed";
  EXPECT_EQ(q.transAt(4), "  ");
  EXPECT_EQ(q.extraDataAt(4), "text d");
  // The appended entry is the current one.
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(q.transAt(4), "SI");
  EXPECT_EQ(q.extraDataAt(4), "changed");
  expectUntouched();
}

TEST_F(ThreeEntries, StoredTextsOfAnyLengthLeaveTheOthersAlone) {
  const std::string longer(70000, 'x');  // past what shares a block
  // Entry 2 goes from 6 characters to 1, 0, 18, 70000 and then 11, so its text shrinks, empties,
  // outgrows its old place and shrinks again between two neighbours that must not change.
  for (const std::string& text :
       {std::string("t"), std::string(""), std::string("much longer text b"), longer,
        std::string("short again")}) {
    ASSERT_TRUE(q.fetchItem(2));
    q.MIQ_EXTRADATA = text;
    ASSERT_TRUE(q.storeItem());
    // Overwritten so that the comparison below can only succeed with text fetched from the list.
    q.MIQ_EXTRADATA = "scratch";
    ASSERT_TRUE(q.fetchItem(2));
    EXPECT_EQ(q.MIQ_EXTRADATA, text);
    EXPECT_EQ(q.extraDataAt(1), "text a");
    EXPECT_EQ(q.extraDataAt(3), "text c");
  }
}

TEST_F(ThreeEntries, ClearKeepsTheBuffer) {
  q.clearItems();
  EXPECT_EQ(q.itemCount(), 0);
  expectBufferUntouched();
  // Clearing also drops the current entry, though the buffer keeps its values.
  EXPECT_FALSE(q.storeItem());
  EXPECT_TRUE(q.variableAt(1).empty());
  add(q, "again", "new");
  EXPECT_EQ(q.extraDataAt(1), "new");
}

// A reader that takes the entries as they come and forgets them: the next ones are kept in
// the memory the forgotten ones took, texts of every size among them, and read back whole.
TEST(ItemList, EntriesForgottenMakeRoomForTheNext) {
  MiQueue q;
  for (int round = 0; round < 4; ++round) {
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
      // Six texts a round, at i = 7, 507 up to 2507, have 70007 to 72507 characters; the others
      // have 1 to 900. The letter moves on with the round, entry 0 being 'a' and then 'b', so
      // bytes left from the round before are noticed.
      texts.push_back(std::string(i % 500 == 7 ? 70000 + i : 1 + i % 900, static_cast<char>('a' + (round + i) % 26)));
      add(q, "n" + std::to_string(i), texts.back());
    }
    ASSERT_EQ(q.itemCount(), 3000);
    for (std::int32_t i = 1; i <= q.itemCount(); ++i) {
      ASSERT_EQ(q.extraDataAt(i), texts[static_cast<std::size_t>(i - 1)]) << round << " " << i;
    }
    q.forgetEntries();
    EXPECT_EQ(q.itemCount(), 0);
  }
}

TEST(ItemList, TextIsKeptWholeWithoutTrailingSpaces) {
  MiQueue q;
  std::string big;
  for (int i = 0; i < 200; ++i) big += "GLO:Line" + std::to_string(i) + " LONG\r\n";
  big += "!!> IDENT(3)";
  // Guards the test's own input: the 200 lines and the closing mark come to 3502 characters.
  ASSERT_GT(big.size(), 3000u);
  add(q, "big", big + "     ");
  add(q, "huge", std::string(200000, 'h'));
  // A text of nothing but spaces is kept as an empty one.
  add(q, "spaces", "     ");
  EXPECT_EQ(q.extraDataAt(1), big);
  EXPECT_EQ(q.extraDataAt(2).size(), 200000u);
  EXPECT_EQ(q.extraDataAt(3), "");
  ASSERT_TRUE(q.fetchItem(1));
  EXPECT_EQ(q.MIQ_EXTRADATA, big);
}

TEST(ItemList, ReadAccessGivesFullWidthsAndLeavesTheBufferAlone) {
  MiQueue q;
  add(q, "GLO:NombreDelClienteActual STRING(60)", "x", "SI");
  q.MIQ_VARIABLE.assign("buffer");
  // The first 20 characters, "GLO:" and 16 more; "Actual" and the type are lost from the name.
  EXPECT_EQ(q.variableAt(1), "GLO:NombreDelCliente");
  add(q, "n", "y");
  EXPECT_EQ(q.variableAt(2), "n" + std::string(19, ' '));
  EXPECT_EQ(q.transAt(1), "SI");
  EXPECT_EQ(q.transAt(2), "  ");
  // With two entries, 3 is the first position past the end. All three reads give an empty result
  // there, which differs from the spaces of a blank field.
  for (std::int32_t bad : {0, 3, -1}) {
    EXPECT_TRUE(q.variableAt(bad).empty());
    EXPECT_TRUE(q.transAt(bad).empty());
    EXPECT_TRUE(q.extraDataAt(bad).empty());
  }
  EXPECT_EQ(q.MIQ_VARIABLE.clipped(), "n");
}

// One order of appending and the order expected after the sort. Names must fit in 20 characters
// and have no trailing spaces, because the test rebuilds each text from the name the list gives
// back. `what` becomes part of the test's name, so it must be unique and hold only letters, digits
// or underscores.
struct SortCase {
  const char* what;
  std::vector<std::string> appended;
  std::vector<std::string> sorted;
};

class ItemListSort : public ::testing::TestWithParam<SortCase> {};

TEST_P(ItemListSort, OrdersByUnsignedBytesOfTheName) {
  MiQueue q;
  for (const std::string& n : GetParam().appended) add(q, n, "text of " + n);
  q.sortItems();
  EXPECT_EQ(names(q), GetParam().sorted);
  // Every text travels with its name.
  for (std::int32_t i = 1; i <= q.itemCount(); ++i) {
    EXPECT_EQ(q.extraDataAt(i), "text of " + std::string(clip(q.variableAt(i))));
  }
}

// The byte values decide: 'Z' (90) comes before '_' (95) and 'a' (97). "ab" is padded with spaces
// (32), so it falls between "ab\x01" and "ab!" (33). \xf1 counts as 241 and follows 'z' (122); as
// a signed char it would be negative and come first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemListSort,
    ::testing::Values(
        SortCase{"CaseCounts",
                 {"Zeta LONG", "alfa LONG", "Beta LONG"},
                 {"Beta LONG", "Zeta LONG", "alfa LONG"}},
        SortCase{"QuestionMarksBetweenDigitsAndLetters",
                 {"Alfa", "????", "9lives"},
                 {"9lives", "????", "Alfa"}},
        SortCase{"UnderscoreBetweenCases", {"a_b", "A_B", "_x", "Zz"}, {"A_B", "Zz", "_x", "a_b"}},
        SortCase{
            "ColonAndSpaceBeforeLetters", {"GLOA", "GLO:B", "GLO B"}, {"GLO B", "GLO:B", "GLOA"}},
        SortCase{"ShorterIsPaddedWithSpaces", {"ab!", "ab", "ab\x01"}, {"ab\x01", "ab", "ab!"}},
        SortCase{"HighBytesAfterAscii", {"\xf1o", "zo", "\xbaN"}, {"zo", "\xbaN", "\xf1o"}},
        SortCase{"Empty", {}, {}}, SortCase{"One", {"only"}, {"only"}}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(ItemList, KeysEqualInTheirFirstTwentyCharactersAreEqual) {
  MiQueue q;
  // The two names differ only in their 21st character, which the key does not hold. Their order is
  // not checked here, only that "GLO:A" precedes both.
  add(q, "GLO:NombreDelCliente2 LONG", "second");
  add(q, "GLO:NombreDelCliente1 LONG", "first");
  add(q, "GLO:A", "a");
  q.sortItems();
  EXPECT_EQ(q.itemCount(), 3);
  EXPECT_EQ(q.extraDataAt(1), "a");
  EXPECT_EQ(q.variableAt(2), q.variableAt(3));
}

TEST(ItemList, SortLeavesNoCurrentEntry) {
  MiQueue q;
  add(q, "b", "b");
  add(q, "a", "a");
  q.sortItems();
  q.MIQ_TRANS.assign("SI");
  // Before the sort the last appended entry, "a", was current. Sorting moves entries, so the store
  // is refused rather than marking whichever entry now has that place.
  EXPECT_FALSE(q.storeItem());
  EXPECT_EQ(q.transAt(1), "  ");
  EXPECT_EQ(q.transAt(2), "  ");
}

TEST(ItemList, ManyEntriesStayIntact) {
  MiQueue q;
  constexpr int kCount = 100000;
  for (int i = 0; i < kCount; ++i) {
    // Names run down from V100000 to V1, so the sort has real work to do. The result is in byte
    // order, not by number: V10 comes before V2.
    q.MIQ_VARIABLE.assign("V" + std::to_string(kCount - i));
    q.MIQ_EXTRADATA = "text " + std::to_string(i);
    ASSERT_TRUE(q.appendItem());
  }
  ASSERT_EQ(q.itemCount(), kCount);
  for (int i = 0; i < kCount; i += 997)
    EXPECT_EQ(q.extraDataAt(i + 1), "text " + std::to_string(i));
  q.sortItems();
  // Stops one short of the count because each step also reads entry i + 1.
  for (int i = 1; i < kCount; ++i) {
    ASSERT_LE(compare(q.variableAt(i), q.variableAt(i + 1)), 0) << i;
  }
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// An entry appended as the scan appends one: its name from the naming line at `start` in
// its text.
void addNamed(MiQueue& q, std::string_view text, std::size_t start) {
  q.MIQ_EXTRADATA.assign(text);
  q.namingLineStart = start;
  if (start == MiQueue::kNoNamingLine) {
    q.MIQ_VARIABLE.assign("????");
  } else {
    const std::size_t end = text.find("\r\n", start);
    // A last line without CR LF runs to the end of the text; otherwise the line end is left out.
    // The name field then cuts the line to 20 characters.
    q.MIQ_VARIABLE.assign(text.substr(start, end == std::string_view::npos ? end : end - start));
  }
  ASSERT_TRUE(q.appendItem());
}

// The label is the naming line up to its first blank, "GLO:X" from "GLO:X LONG", while the name
// keeps as much of the whole line as fits.
struct LabelCase {
  const char* what;
  std::string text;
  std::size_t start;       // of the naming line
  std::string name;        // the list's 20 characters, without trailing spaces
  std::string label;
  std::string namingLine;
};

class ItemListLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(ItemListLabels, AreWholeWhereTheNameIsCut) {
  const LabelCase& c = GetParam();
  MiQueue q;
  // A second entry with a known label, so that a sort which mixed up the two entries' naming lines
  // would show.
  addNamed(q, "GLO:Before LONG\r\n!!> IDENT(3)", 0);
  addNamed(q, c.text, c.start);
  EXPECT_EQ(clip(q.variableAt(2)), c.name);
  EXPECT_EQ(q.labelAt(2), c.label);
  EXPECT_EQ(q.namingLineAt(2), c.namingLine);
  // The same after the entry went through the item buffer and back, and after a sort.
  ASSERT_TRUE(q.fetchItem(2));
  q.MIQ_TRANS.assign("SI");
  ASSERT_TRUE(q.storeItem());
  q.sortItems();
  const std::int32_t at = clip(q.variableAt(1)) == "GLO:Before LONG" ? 2 : 1;
  EXPECT_EQ(q.labelAt(at), c.label);
  EXPECT_EQ(q.namingLineAt(at), c.namingLine);
  EXPECT_EQ(q.labelAt(3 - at), "GLO:Before");
}

// In LongerThanTheName the naming line starts at 34, after lines of 18 and 16 bytes with their CR
// LF.
INSTANTIATE_TEST_SUITE_P(
    Cases, ItemListLabels,
    ::testing::Values(
        LabelCase{"Short", "GLO:X LONG\r\n!!> IDENT(4)", 0, "GLO:X LONG", "GLO:X", "GLO:X LONG"},
        LabelCase{"LongerThanTheName",
                  "[SCREENCONTROLS]\r\n! ENTRY(@n-14)\r\nglo:RestorePointTimerInterval LONG\r\n!!> IDENT(4)",
                  34, "glo:RestorePointTime", "glo:RestorePointTimerInterval",
                  "glo:RestorePointTimerInterval LONG"},
        LabelCase{"ExactlyTwentyCharacters", "GLO:ABCDEFGHIJKLMNOP LONG\r\n!!> IDENT(4)", 0,
                  "GLO:ABCDEFGHIJKLMNOP", "GLO:ABCDEFGHIJKLMNOP", "GLO:ABCDEFGHIJKLMNOP LONG"},
        LabelCase{"LabelIsTheWholeLine", "GLO:AVeryLongLabelWithoutAType\r\n!!> IDENT(4)", 0,
                  "GLO:AVeryLongLabelWi", "GLO:AVeryLongLabelWithoutAType",
                  "GLO:AVeryLongLabelWithoutAType"},
        LabelCase{"StructureByItsHeadLine",
                  "Q                        QUEUE,PRE()\r\n!!> IDENT(4)\r\nA LONG\r\n!!> IDENT(5)\r\n END\r\n!!> IDENT(6)",
                  0, "Q", "Q", "Q                        QUEUE,PRE()"},
        // Where the naming line begins with a blank, or none named the entry: the name.
        LabelCase{"WithoutALabel", "  ID                      LONG,DIM(40)\r\n!!> IDENT(4)", 0,
                  "  ID", "  ID", "  ID                      LONG,DIM(40)"},
        LabelCase{"Unnamed", "! only a comment\r\n!!> IDENT(4)", MiQueue::kNoNamingLine, "????",
                  "????", "????"}),
    [](const auto& instance) { return std::string(instance.param.what); });

TEST(ItemList, TwoLabelsSharingTheirFirstTwentyCharactersStayApart) {
  MiQueue q;
  addNamed(q, "glo:RestorePointTimerThread LONG\r\n!!> IDENT(3)", 0);
  addNamed(q, "glo:RestorePointTimerInterval LONG\r\n!!> IDENT(4)", 0);
  // Both names are cut to "glo:RestorePointTime", so only the labels tell the entries apart.
  EXPECT_EQ(q.variableAt(1), q.variableAt(2));
  EXPECT_EQ(std::string(q.labelAt(1)), "glo:RestorePointTimerThread");
  EXPECT_EQ(std::string(q.labelAt(2)), "glo:RestorePointTimerInterval");
}

// Entries made without a naming line, or whose text changed since, give their name.
TEST(ItemList, LabelsFallBackToTheName) {
  MiQueue q;
  add(q, "GLO:Plain LONG", "GLO:Plain LONG");  // no naming line known
  addNamed(q, "glo:RestorePointTimerThread LONG\r\n!!> IDENT(3)", 0);
  // The fallback is the name as it stands, type included, and is not shortened to "GLO:Plain".
  EXPECT_EQ(q.labelAt(1), "GLO:Plain LONG");
  EXPECT_EQ(q.namingLineAt(1), "GLO:Plain LONG");
  ASSERT_TRUE(q.fetchItem(2));
  // The name stays while the text at the recorded start no longer begins with it, so the label
  // must not be taken from the new text.
  q.MIQ_EXTRADATA = "something else entirely\r\n!!> IDENT(3)";
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(q.labelAt(2), "glo:RestorePointTime");
  EXPECT_EQ(q.namingLineAt(2), "glo:RestorePointTime");
  q.namingLineStart = 1u << 20;  // past the text
  ASSERT_TRUE(q.fetchItem(2));
  // A fetch replaces the start in the buffer with the entry's own, which is 0 here.
  EXPECT_EQ(q.namingLineStart, 0u);
  q.namingLineStart = 1u << 20;
  // The store accepts a start past the end of the text; reading the label then gives the name.
  ASSERT_TRUE(q.storeItem());
  EXPECT_EQ(q.labelAt(2), "glo:RestorePointTime");
  EXPECT_EQ(q.labelAt(0), "");
  EXPECT_EQ(q.namingLineAt(3), "");
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// More entries than one chunk of the list holds, with few keys: the sort moves every entry
// whole (name, mark, text) and keeps equal keys in their order of appending.
TEST(ItemList, SortAcrossChunksMovesWholeEntriesStably) {
  MiQueue q;
  constexpr int kCount = 150000;
  for (int i = 0; i < kCount; ++i) {
    // 7919 leaves 2 when divided by 13, so the keys run K0, K2, K4 and on through all 13. The
    // largest product, about 1.19 billion, still fits an int.
    q.MIQ_VARIABLE.assign("K" + std::to_string((i * 7919) % 13));
    q.MIQ_TRANS.assign(i % 3 == 0 ? "SI" : "");
    // The text records the order of appending, from which the name and mark expected at each
    // sorted position are worked out again.
    q.MIQ_EXTRADATA = std::to_string(i);
    ASSERT_TRUE(q.appendItem());
  }
  q.sortItems();
  ASSERT_EQ(q.itemCount(), kCount);
  std::vector<bool> seen(kCount);
  int previous = -1;
  for (std::int32_t p = 1; p <= kCount; ++p) {
    const int i = std::stoi(q.extraDataAt(p));
    // No number may turn up twice; over kCount positions this also means that no entry is missing.
    ASSERT_FALSE(seen[static_cast<std::size_t>(i)]) << p;
    seen[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(clip(q.variableAt(p)), "K" + std::to_string((i * 7919) % 13)) << p;
    EXPECT_EQ(q.transAt(p), i % 3 == 0 ? "SI" : "  ") << p;
    // Equal keys lie side by side after the sort, so comparing each entry with the one before it
    // is enough to check their order.
    if (p > 1 && q.variableAt(p) == q.variableAt(p - 1)) {
      EXPECT_LT(previous, i) << "equal keys keep their order, at " << p;
    }
    previous = i;
  }
}

}  // namespace
}  // namespace velto
