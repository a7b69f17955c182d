// Turns the table of the system's Japanese literals (UTF-8) into a header of
// CP932 byte strings. The build fails when a literal has a character that
// CP932 cannot hold, or one that does not come back unchanged.
//
// Table lines:   Name = text      ('#' starts a comment line; the text may use
// the escapes \n \r \t \\ and \" ; it runs to the end of the line).
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool Convert(const char* to, const char* from, const std::string& in, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return false;
  out.clear();
  std::vector<char> buf(in.size() * 4 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == (size_t)-1 || srcLeft != 0) return false;
  out.assign(buf.data(), buf.size() - dstLeft);
  return true;
}

std::string Unescape(const std::string& s, bool& ok) {
  std::string out;
  ok = true;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\') { out += s[i]; continue; }
    if (++i >= s.size()) { ok = false; break; }
    switch (s[i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      default: ok = false;
    }
  }
  return out;
}

// Every byte outside plain printable ASCII becomes a three-digit octal escape,
// which can never swallow the character after it.
std::string CLiteral(const std::string& bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      out += esc;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: jagen TABLE HEADER\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::ostringstream body, table;
  std::set<std::string> names;
  std::string line;
  int lineNo = 0, errors = 0, count = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      std::cerr << argv[1] << ":" << lineNo << ": expected 'Name = text'\n";
      ++errors;
      continue;
    }
    std::string name = line.substr(first, eq - first);
    bool ok = true;
    std::string utf8 = Unescape(line.substr(eq + 3), ok);
    std::string cp932, back;
    if (!ok || name.empty() || !names.insert(name).second) {
      std::cerr << argv[1] << ":" << lineNo << ": bad escape, empty or repeated name '" << name << "'\n";
      ++errors;
      continue;
    }
    if (!Convert("CP932", "UTF-8", utf8, cp932) || !Convert("UTF-8", "CP932", cp932, back) || back != utf8) {
      std::cerr << argv[1] << ":" << lineNo << ": '" << name << "' has a character CP932 cannot hold exactly\n";
      ++errors;
      continue;
    }
    body << "inline constexpr char " << name << "[] = " << CLiteral(cp932) << ";\n";
    table << "  {\"" << name << "\", " << CLiteral(utf8) << ", " << name << "},\n";
    ++count;
  }
  if (errors) return 1;
  std::ofstream out(argv[2]);
  out << "// Generated from src/resources/ja_text.def. Do not edit.\n#pragma once\n\n"
      << "namespace ja {\n\n" << body.str()
      << "\nstruct Entry { const char* name; const char* utf8; const char* cp932; };\n"
      << "inline constexpr Entry kAll[] = {\n" << table.str() << "  {nullptr, nullptr, nullptr},\n};\n"
      << "inline constexpr int kCount = " << count << ";\n\n}  // namespace ja\n";
  return out ? 0 : 1;
}
