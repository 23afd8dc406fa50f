/*
 * Builds a made-up application text export line by line and hands it to a sink in buffered pieces.
 * GenerateExport writes the sections in file order: the header, the program's data, an optional
 * giant group, the sections that end the data, a Main procedure and, when the shape asks for uses,
 * further procedures. The text goes through one Writer, which procedures shares, so the order of
 * the calls is the order of the file. What is still buffered reaches the sink when the Writer is
 * destroyed on return. Nothing is random: equal shapes give equal bytes.
 */
#include "export_generator.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velto::bench {

namespace {

struct Kind {
  const char* type;
  const char* picture;
  const char* entry;  // the screen control
};

// A mix of what global data usually holds.
constexpr std::array<Kind, 6> kKinds = {{
    {"LONG", "@n-14", "ENTRY(@n-14),USE(%s),RIGHT(1)"},
    {"STRING(40)", "@s40", "ENTRY(@s40),USE(%s)"},
    {"DATE", "@d6", "ENTRY(@d6),USE(%s)"},
    {"DECIMAL(13,2)", "@n-15.2", "ENTRY(@n-15.2),USE(%s),DECIMAL(12)"},
    {"BYTE", "@n3", "CHECK('Activo'),USE(%s),VALUE('1','0')"},
    {"SHORT", "@n-7", "SPIN(@n-7),USE(%s),RIGHT(1),RANGE(0,9999),STEP(1)"},
}};

class Writer {
 public:
  explicit Writer(const std::function<void(std::string_view)>& sink) : sink_(sink) {
    // A flush comes only after a line has been appended, so the buffer can pass kChunk by one
    // line; the extra 4096 bytes spare it a reallocation while that line is no longer than this.
    buf_.reserve(kChunk + 4096);
  }
  ~Writer() { flush(); }
  void line(std::string_view a, std::string_view b = {}, std::string_view c = {},
            std::string_view d = {}, std::string_view e = {}) {
    buf_.append(a).append(b).append(c).append(d).append(e).append("\r\n");
    if (buf_.size() >= kChunk) flush();
  }
  void flush() {
    // The sink gets a view of buf_, which is cleared right after, so it must use or copy the bytes
    // before it returns.
    if (!buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  // Held by reference: the function must outlive the Writer, whose destructor still calls it.
  const std::function<void(std::string_view)>& sink_;
  std::string buf_;
};

// A name as long as the column or longer still gets one space, so that the type after it stays a
// word of its own. "GLO:Variable1" (13 characters) gets 12 spaces at width 25.
std::string padTo(std::string s, std::size_t width) {
  if (s.size() < width)
    s.append(width - s.size(), ' ');
  else
    s.push_back(' ');
  return s;
}

// The pattern must hold "%s": without it find gives npos and replace throws.
std::string use(const char* pattern, const std::string& name) {
  std::string out(pattern);
  out.replace(out.find("%s"), 2, name);
  return out;
}

// The procedures of an application whose code uses the plain globals: each its data, its
// template values, an embed of code lines (most of them using none) and a window with two
// controls on globals. The uses are spread evenly, one to a line or a control.
void procedures(const ExportShape& shape, Writer& w) {
  std::int64_t used = 0;
  std::int64_t next = 0;  // the global the next use names
  auto global = [&] {
    const std::string name = "Variable" + std::to_string(next % shape.plainGlobals + 1);
    ++next;
    ++used;
    return name;
  };
  // None of these lines names a plain global, so they leave the number of uses as counted.
  constexpr const char* kFiller[] = {
      "LOC:Count = LOC:Count + 1  ! counts what was read",
      "IF LOC:Name = '' THEN LOC:Name = 'ninguno'.",
      "Access:Clientes.Fetch(CLI:PorCodigo)",
      "DISPLAY(?LOC:Name)",
      "SELF.Update()",
      "LOOP WHILE LOC:Count < 10 ; LOC:Count += 1 ; END",
  };
  for (std::int64_t p = 0; p < shape.procedures; ++p) {
    const std::string n = std::to_string(p + 1);
    // What this procedure's share of the uses leaves for its code, after its two controls.
    const std::int64_t share = (shape.uses * (p + 1)) / shape.procedures - used;
    // The share is the running target less what was really used, so rounding, or uses that found
    // no line, pass to the next procedure. 2,000 uses over 100 procedures give 20 each: 18 in the
    // code, 2 in the window.
    const std::int64_t inCode = std::max<std::int64_t>(0, share - 2);
    w.line("[PROCEDURE]");
    w.line("NAME Proceso", n);
    for (const char* l :
         {"PROTOTYPE '(LONG pId)'", "[COMMON]", "FROM ABC Window", "[DATA]", "LOC:Count                LONG",
          "!!> IDENT(1),PROMPT('Count:')", "LOC:Name                 STRING(40)",
          "!!> IDENT(2),PROMPT('Name:')", "[PROMPTS]",
          "%ButtonAction DEPEND %Control STRING TIMES 1", "WHEN  ('?Ok') ('No Special Action')",
          "[EMBED]", "EMBED %WindowManagerMethodCodeSection", "[INSTANCES]", "WHEN 'Init'",
          "[DEFINITION]", "[SOURCE]", "PROPERTY:BEGIN", "PRIORITY 5000", "PROPERTY:END"}) {
      w.line(l);
    }
    for (std::int64_t line = 0; line < shape.codeLines; ++line) {
      // The uses come every so many lines (one a line at most), the rest is code that names
      // none.
      if ((line * inCode) / shape.codeLines != ((line + 1) * inCode) / shape.codeLines) {
        w.line("LOC:Name = CLIP(LOC:Name) & ", global(), "  ! a use");
      } else {
        w.line(kFiller[static_cast<std::size_t>(line) % std::size(kFiller)]);
      }
    }
    w.line("[END]");
    w.line("[END]");
    w.line("[END]");
    w.line("[WINDOW]");
    w.line("Window WINDOW('Proceso ", n, "'),AT(,,260,100),GRAY");
    w.line("       ENTRY(@s20),AT(8,8),USE(", global(), ")");
    w.line("       ENTRY(@s20),AT(8,24),USE(", global(), ")");
    w.line("       BUTTON('OK'),AT(200,80),USE(?Ok),DEFAULT");
    w.line("     END");
  }
}

}  // namespace

void GenerateExport(const ExportShape& shape, const std::function<void(std::string_view)>& sink) {
  Writer w(sink);
  for (const char* l :
       {"[APPLICATION]", "VERSION 34", "HLP 'Grande.hlp'", "DICTIONARY 'Grande.dct'",
        "PROCEDURE Main", "[COMMON]", "FROM ABC ABC", "[PROJECT]", "#noedit", "#system win32",
        "#model clwin", "#compile \"Grande_RD.clw\" -- GENERATED", "#link \"Grande.EXE\"",
        "[PROGRAM]", "[COMMON]", "FROM ABC ABC"}) {
    w.line(l);
  }
  // Belongs to the program's common part, so it must come before the bracketed line that ends that
  // part.
  if (shape.recent) w.line("MODIFIED '2024/06/09' ' 9:05:06'");
  w.line("[DATA]");
  // The attribute line's identity: a number, or a GUID made from the number.
  auto identity = [&](const std::string& n) {
    if (!shape.recent) return "IDENT(" + n + ")";
    std::string hex = "00000000" + n;
    // Keeps the last eight characters: "12" becomes "00000012".
    hex = hex.substr(hex.size() - 8);
    return "GUID('" + hex + "-3d0e-4b8e-9a41-6f2f0e5d9c10')";
  };
  // One declaration: its screen and report controls, its line and its attributes.
  auto declaration = [&](const Kind& k, const std::string& n, const std::string& name,
                         std::size_t labelWidth) {
    const std::string prompt = "'Variable n\xba " + n + ":'";
    w.line("[SCREENCONTROLS]");
    w.line("! PROMPT(", prompt, "),USE(?", name, ":Prompt)");
    w.line("! ", use(k.entry, name));
    w.line("[REPORTCONTROLS]");
    w.line("! STRING(", k.picture, "),USE(", name, "),RIGHT(1)");
    w.line(padTo(name, labelWidth), k.type);
    w.line("!!> ", identity(n), ",PROMPT(" + prompt + "),HEADER('Variable " + n + "'),PICTURE(" +
                                    std::string(k.picture) + "),JUSTIFY(RIGHT,1),MSG('V" + n +
                                    "')");
  };
  // Shuffled: i times a large prime that does not divide the count, modulo the count, which
  // takes every number once.
  std::uint64_t step = 1;
  if (shape.shuffled) {
    for (std::uint64_t prime : {2654435761u, 2246822519u, 3266489917u}) {
      if (shape.declarations % static_cast<std::int64_t>(prime) != 0) {
        step = prime;
        break;
      }
    }
  }
  const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(shape.declarations, 1));
  for (std::int64_t i = 0; i < shape.declarations; ++i) {
    const Kind& k = kKinds[static_cast<std::size_t>(i) % kKinds.size()];
    // With 1,000 declarations, shuffled, the step acts as 761 and the numbers begin 1, 762, 523;
    // unshuffled they are 1, 2, 3.
    const std::string n = std::to_string(static_cast<std::uint64_t>(i) * step % count + 1);
    // The queue takes the place of a plain declaration, so it counts as one of `declarations`,
    // whatever its members add.
    if (shape.recent && i % 10 == 9) {
      const std::string queue = "GLO:Cola" + n;
      w.line(padTo(queue, 25), "QUEUE,PRE(Q", n, ")");
      w.line("!!> ", identity(n), ",PROMPT('Cola:'),HEADER('Cola')");
      for (int m = 1; m <= 3; ++m) {
        const std::string member = "Campo" + std::to_string(m);
        declaration(kKinds[static_cast<std::size_t>(m) % kKinds.size()], n + std::to_string(m),
                    member, 27);
      }
      w.line("                         END");
      w.line("!!> ", identity(n + "0"));
      continue;
    }
    declaration(k, n, (i < shape.plainGlobals ? "Variable" : "GLO:Variable") + n, 25);
  }
  // The fields carry no attribute line; the only "!!" line comes after END, which keeps the group
  // a single item however many fields it has.
  if (shape.giantLines > 0) {
    w.line("GLO:Grupo                GROUP,PRE(GRP)");
    for (std::int64_t i = 0; i < shape.giantLines; ++i) {
      const std::string n = std::to_string(i + 1);
      w.line(padTo("Campo" + n, 27), "STRING(20)");
    }
    w.line("                         END");
    w.line("!!> ", identity("999999"), ",PROMPT('Grupo:'),HEADER('Grupo a\xf1o')");
  }
  if (shape.recent) {
    for (const char* l : {"[EMBED]", "EMBED %ProgramSetup", "[DEFINITION]", "[SOURCE]",
                          "PROPERTY:BEGIN", "PRIORITY 4000", "PROPERTY:END", "  GLO:Variable1 = 1",
                          "[END]", "[END]"}) {
      w.line(l);
    }
  } else {
    w.line("[PROMPTS]");
    w.line("%GlobalUseABCClasess LONG  (1)");
  }
  for (const char* l :
       {"[MODULE]", "[COMMON]", "FROM ABC GENERATED",
        "[PROCEDURE]", "NAME Main", "[COMMON]", "FROM ABC Window", "[DATA]",
        "LOC:Total                DECIMAL(13,2)", "!!> IDENT(4294967294),PROMPT('Total:')",
        "[PROMPTS]", "[WINDOW]", "AppFrame APPLICATION('Grande'),AT(,,400,240),SYSTEM,MAX,RESIZE",
        "     END"}) {
    w.line(l);
  }
  // The guard also protects the divisions in procedures: plainGlobals and procedures are divisors
  // there.
  if (shape.uses > 0 && shape.plainGlobals > 0 && shape.procedures > 0) procedures(shape, w);
}

std::string GenerateExport(const ExportShape& shape) {
  std::string out;
  // The inner call's Writer has flushed by the time it returns, so `out` is complete.
  GenerateExport(shape, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace velto::bench
