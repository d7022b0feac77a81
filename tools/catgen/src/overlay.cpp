/*
 * Reads the overlay text file in one pass, line by line, into the maps of an Overlay. A header
 * line selects the target map and opens an entry, and the bar lines after it fill that entry until
 * the next header. Corrections take a separate path, where the header only sets a group and each
 * line becomes a record of its own. Malformed input throws with the path and, during the pass, the
 * line number, so no partial result is returned.
 */
#include "overlay.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace catgen {

Overlay ReadOverlay(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Overlay overlay;
  // At most one of `entry` and `group` is in force. `entry` stays valid while its map grows,
  // because std::map never moves its nodes.
  std::map<std::string, OverlayEntry>* kind = nullptr;
  OverlayEntry* entry = nullptr;
  std::string line, group;
  int number = 0;
  auto fail = [&](const std::string& why) {
    throw std::runtime_error(path + ":" + std::to_string(number) + ": " + why);
  };
  auto append = [](std::string& to, const std::string& text) {
    if (!to.empty()) to += '\n';
    to += text;
  };
  while (std::getline(in, line)) {
    ++number;
    // Binary mode can leave the CR of a CRLF ending, which would otherwise end up in names and
    // texts.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      size_t space = line.find(' ', 2);
      if (space == std::string::npos) fail("entry without a name");
      std::string what = line.substr(2, space - 2), name = line.substr(space + 1);
      if (what == "declaration") kind = &overlay.declarations;
      else if (what == "constant") kind = &overlay.constants;
      else if (what == "type") kind = &overlay.types;
      else if (what == "layout") {
        kind = &overlay.types;
        overlay.laidOut.insert(name);
      }
      else if (what == "ordinal") kind = &overlay.ordinals;
      else if (what == "enumeration") kind = &overlay.enumerations;
      else if (what == "parameters") kind = &overlay.parameters;
      else if (what == "optional") kind = &overlay.optional;
      else if (what == "values") {
        // Its lines are corrections of their own, kept by constant name.
        group = name;
        // With no current entry, a `vb6|` line under this header fails instead of landing in the
        // previous entry.
        kind = nullptr;
        entry = nullptr;
        continue;
      } else fail("unknown kind " + what);
      group.clear();
      if (kind->count(name)) fail("entry given twice: " + name);
      entry = &(*kind)[name];
      entry->name = name;
      continue;
    }
    // Only the first bar splits, so the text may hold more.
    size_t bar = line.find('|');
    if (bar == std::string::npos) fail("line without a bar");
    std::string key = line.substr(0, bar), text = line.substr(bar + 1);
    if (key == "value") {
      if (group.empty()) fail("value| outside a \"= values\" entry");
      std::istringstream fields(text);
      ValueCorrection v;
      std::string documented, headers, extra;
      if (!(fields >> v.name >> documented >> headers >> v.source) || (fields >> extra))
        fail("value| wants NAME DOCUMENTED HEADERS SOURCE");
      if (v.source.rfind("https://", 0) != 0) fail("the source of " + v.name + " is not a web address");
      // Base 0 takes 0x10 as 16 and 010 as 8. "12x" stops after 2 of 3 characters and is rejected,
      // as is a value beyond 64 bits.
      auto number = [&](const std::string& s) {
        size_t used = 0;
        int64_t n = 0;
        try {
          n = std::stoll(s, &used, 0);
        } catch (const std::exception&) {
          used = 0;
        }
        if (used == 0 || used != s.size()) fail("not a number: " + s);
        return n;
      };
      if (documented != "-") v.documented = number(documented);
      v.headers = number(headers);
      // An empty `documented` (given as "-") never equals a number, so it passes.
      if (v.documented == v.headers) fail(v.name + ": the documented value is the headers' own");
      v.group = group;
      if (!overlay.values.emplace(v.name, v).second) fail("value given twice: " + v.name);
      continue;
    }
    if (!entry) fail("line outside an entry");
    if (key == "vb6") append(entry->vb6, text);
    else if (key == "net") append(entry->net, text);
    else if (key == "net64") append(entry->net64, text);
    else if (key == "vba") append(entry->vba, text);
    else if (key == "text") entry->text = text;
    else fail("unknown key " + key);
  }
  // Checked after the pass, since the size follows its header. Six digits at most allow up to
  // 999999.
  for (const std::string& name : overlay.laidOut) {
    const std::string& size = overlay.types[name].text;
    if (size.empty() || size.size() > 6 || size.find_first_not_of("0123456789") != std::string::npos)
      throw std::runtime_error(path + ": layout " + name + " needs text|SIZE, its size in bytes");
  }
  return overlay;
}

}  // namespace catgen
