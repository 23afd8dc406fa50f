#include "convert/export_grammar.h"

#include <gtest/gtest.h>

#include <string>

namespace velto::grammar {
namespace {

// The kinds of a declaration's lines, by their first characters only.
TEST(LineKind, ByTheFirstCharacters) {
  struct Case {
    std::string line;
    LineKind kind;
  };
  const Case cases[] = {
      {"!!> IDENT(3),PICTURE(@s20)", LineKind::kAttributes},
      {"!!", LineKind::kAttributes},
      {"! ENTRY(@s20),USE(GLO:X)", LineKind::kRemark},
      {"!", LineKind::kRemark},
      {"! !", LineKind::kRemark},
      {"[SCREENCONTROLS]", LineKind::kBlock},
      {"[", LineKind::kBlock},
      {"GLO:X LONG", LineKind::kDeclaration},
      {"  END", LineKind::kDeclaration},
      {" !! not at the start", LineKind::kDeclaration},
      {"", LineKind::kDeclaration},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(lineKindOf(c.line), c.kind);
    EXPECT_EQ(beginsWithBang(c.line),
              c.kind == LineKind::kAttributes || c.kind == LineKind::kRemark);
  }
}

// One split of a declaration line into its label and its type, for the judging's type and
// for the structures the scan groups: both read the same word.
TEST(DeclarationLine, TheTypeIsTheWordAfterTheLabel) {
  struct Case {
    std::string line;
    std::string type;
    Nesting nesting;
  };
  const Case cases[] = {
      {"GLO:Contador             LONG", "LONG", Nesting::kNone},
      {"GLO:NombreDelClienteActual STRING(60)", "STRING", Nesting::kNone},
      {"EditorQueue QUEUE(EditorQueueType),PRE(EQ)", "QUEUE", Nesting::kOpens},
      {"Q queue,PRE(Q)", "queue", Nesting::kOpens},
      {"G                        GROUP", "GROUP", Nesting::kOpens},
      {"AppFrameRef &WINDOW", "&WINDOW", Nesting::kNone},
      {"RefQ &QUEUE", "&QUEUE", Nesting::kNone},
      {"x LONG  ! a comment", "LONG", Nesting::kNone},
      {"   LONG", "LONG", Nesting::kNone},            // no label
      {"                         END", "END", Nesting::kCloses},
      {" .", ".", Nesting::kCloses},
      {"Grp GROUP,PRE(G). ! closed on its line", "GROUP", Nesting::kOpens},
      {"GROUP LONG", "LONG", Nesting::kNone},         // a label is no type
      {"Alone", "", Nesting::kNone},
      {"Trailing   ", "", Nesting::kNone},
      {"[SCREENCONTROLS] QUEUE", "QUEUE", Nesting::kNone},  // a block is no declaration
      {"", "", Nesting::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(declarationType(c.line), c.type);
    EXPECT_EQ(c.line.substr(typeStart(c.line), c.type.size()), c.type);
    EXPECT_EQ(nestingOf(c.line), c.nesting);
  }
}

}  // namespace
}  // namespace velto::grammar
