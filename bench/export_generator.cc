#include "export_generator.h"

#include <array>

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
    buf_.reserve(kChunk + 4096);
  }
  ~Writer() { flush(); }
  void line(std::string_view a, std::string_view b = {}, std::string_view c = {},
            std::string_view d = {}, std::string_view e = {}) {
    buf_.append(a).append(b).append(c).append(d).append(e).append("\r\n");
    if (buf_.size() >= kChunk) flush();
  }
  void flush() {
    if (!buf_.empty()) sink_(buf_);
    buf_.clear();
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  const std::function<void(std::string_view)>& sink_;
  std::string buf_;
};

std::string padTo(std::string s, std::size_t width) {
  if (s.size() < width)
    s.append(width - s.size(), ' ');
  else
    s.push_back(' ');
  return s;
}

std::string use(const char* pattern, const std::string& name) {
  std::string out(pattern);
  out.replace(out.find("%s"), 2, name);
  return out;
}

}  // namespace

void GenerateExport(const ExportShape& shape, const std::function<void(std::string_view)>& sink) {
  Writer w(sink);
  for (const char* l :
       {"[APPLICATION]", "VERSION 34", "HLP 'Grande.hlp'", "DICTIONARY 'Grande.dct'",
        "PROCEDURE Main", "[COMMON]", "FROM ABC ABC", "[PROJECT]", "#noedit", "#system win32",
        "#model clwin", "#compile \"Grande_RD.clw\" -- GENERATED", "#link \"Grande.EXE\"",
        "[PROGRAM]", "[COMMON]", "FROM ABC ABC", "[DATA]"}) {
    w.line(l);
  }
  for (std::int64_t i = 0; i < shape.declarations; ++i) {
    const Kind& k = kKinds[static_cast<std::size_t>(i) % kKinds.size()];
    const std::string n = std::to_string(i + 1);
    const std::string name = "GLO:Variable" + n;
    const std::string prompt = "'Variable n\xba " + n + ":'";
    w.line("[SCREENCONTROLS]");
    w.line("! PROMPT(", prompt, "),USE(?", name, ":Prompt)");
    w.line("! ", use(k.entry, name));
    w.line("[REPORTCONTROLS]");
    w.line("! STRING(", k.picture, "),USE(", name, "),RIGHT(1)");
    w.line(padTo(name, 25), k.type);
    w.line("!!> IDENT(", n, "),PROMPT(", prompt,
           "),HEADER('Variable " + n + "'),PICTURE(" + std::string(k.picture) +
               "),JUSTIFY(RIGHT,1),MSG('V" + n + "')");
  }
  if (shape.giantLines > 0) {
    w.line("GLO:Grupo                GROUP,PRE(GRP)");
    for (std::int64_t i = 0; i < shape.giantLines; ++i) {
      const std::string n = std::to_string(i + 1);
      w.line(padTo("Campo" + n, 27), "STRING(20)");
    }
    w.line("                         END");
    w.line("!!> IDENT(999999),PROMPT('Grupo:'),HEADER('Grupo a\xf1o')");
  }
  for (const char* l :
       {"[PROMPTS]", "%GlobalUseABCClasess LONG  (1)", "[MODULE]", "[COMMON]", "FROM ABC GENERATED",
        "[PROCEDURE]", "NAME Main", "[COMMON]", "FROM ABC Window", "[DATA]",
        "LOC:Total                DECIMAL(13,2)", "!!> IDENT(4294967294),PROMPT('Total:')",
        "[PROMPTS]", "[WINDOW]", "AppFrame APPLICATION('Grande'),AT(,,400,240),SYSTEM,MAX,RESIZE",
        "     END"}) {
    w.line(l);
  }
}

std::string GenerateExport(const ExportShape& shape) {
  std::string out;
  GenerateExport(shape, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace velto::bench
