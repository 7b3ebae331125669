// Writes the page's facts, as a script module for the page's other scripts
// to import:
//   page_facts OUT.js
// Everything in it comes from the program's own constants and rules, so
// that the page's script never restates them.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "host/live/shortcuts.h"
#include "host/page/page_facts.h"
#include "layout/layout_files.h"
#include "machine/memory_image.h"
#include "session/journal_store.h"

namespace {

using namespace brindell;

std::string jsonString(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string boolean(bool on) { return on ? "true" : "false"; }

std::string facts() {
  std::string out = "{\n";
  // A layout file: its size, and the bytes of its header that are always
  // the same, each as [offset, value].
  const auto header = imageHeader(kLayoutBytes);
  out += "  \"layoutFile\": {\"bytes\": " + std::to_string(kImageHeaderBytes + kLayoutBytes) + ", \"marks\": [";
  for (const std::size_t at : {std::size_t{0}, kImageLengthAt, kImageLengthAt + 1}) {
    out += (at == 0 ? "" : ", ") + std::string("[") + std::to_string(at) + ", " + std::to_string(header[at]) + "]";
  }
  out += "]},\n";
  // The characters the save prompt takes in a name (it upper-cases what is
  // typed first), and what it puts at a name's end.
  std::string chars;
  for (char c = ' '; c < 127; ++c)
    if (checkLayoutName(std::string_view(&c, 1))) chars += c;
  out += "  \"layoutNameChars\": " + jsonString(chars) + ",\n";
  out += "  \"layoutSuffix\": " + jsonString(kLayoutSuffix) + ",\n";
  out += "  \"dataFolder\": " + jsonString(kPageDataFolder) + ",\n";
  out += "  \"layoutsFolder\": " + jsonString(kPageLayoutsFolder) + ",\n";
  // A journal's name: the local time its tree began, by strftime's codes.
  out += "  \"journalStamp\": " + jsonString(kJournalStamp) + ",\n";
  out += "  \"journalSuffix\": " + jsonString(kJournalSuffix) + ",\n";
  out += "  \"requests\": {";
  for (const PageRequest r : kPageRequests) {
    out += (r == kPageRequests[0] ? "" : ", ") + jsonString(pageRequestName(r)) + ": " +
           std::to_string(static_cast<int>(r));
  }
  out += "},\n";
  out += "  \"shortcuts\": [\n";
  for (const ShortcutKey& s : kShortcutKeys) {
    out += std::string(&s == kShortcutKeys ? "" : ",\n") +
           "    {\"shortcut\": " + jsonString(shortcutName(s.shortcut)) + ", \"key\": " + jsonString(s.key) +
           ", \"ctrl\": " + boolean(s.ctrl) + ", \"shift\": " + boolean(s.shift) + ", \"alt\": " + boolean(s.alt) + "}";
  }
  out += "\n  ]\n}";
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: page_facts OUT.js\n";
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << "// Made by the build from the program's own constants (tools/page_facts).\n"
      << "export const facts = Object.freeze(" << facts() << ");\n";
  out.close();
  if (!out) {
    std::cerr << "page_facts: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
