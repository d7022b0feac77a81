// Reading VBA 7 text as the VBA compiler does: conditional compilation evaluated for
// 32-bit (Win64 false) or 64-bit (Win64 true) Office, then the Declare statements and
// Type records of the branch that compiles, with each architecture's sizes.
// Written apart from the generator, so that one mistake cannot hide in both.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "c_probe.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {

const char* ArchName(Arch arch);  // "32-bit", "64-bit"

struct ConditionalStats {
  int blocks = 0;    // #If ... #End If
  int comments = 0;  // comment lines among the lines that compile
};

// The lines of an entry (joined by LF) that VBA compiles with Win64 = (arch == X64):
// #If / #ElseIf / #Else / #End If evaluated (conditions Win64, VBA7, with Not), inactive
// lines dropped. Empty with `error` set when a directive is malformed or unbalanced.
std::optional<std::vector<std::string>> ActiveLines(const std::string& entry, Arch arch, std::string& error,
                                                    ConditionalStats* stats = nullptr);

bool IsComment(const std::string& line);

// "Declare PtrSafe Function ..." (or Sub); empty with `error` when malformed.
std::optional<VbDeclaration> ParseVbaDeclare(const std::string& line, std::string& error);

// The bytes 32-bit VBA pushes for the call; empty with `error` when a parameter cannot
// be passed so (LongLong in 32-bit VBA, a structure ByVal). `records` are type names.
std::optional<int> VbaStackBytes(const VbDeclaration& d, const std::map<std::string, int>& records,
                                 std::string& error);

// The width 64-bit VBA gives each parameter in its register or stack slot (a reference
// is a pointer: 8) and the result's width (0 for a Sub).
struct VbaWidths {
  std::vector<int> params;
  int result = 0;
};
std::optional<VbaWidths> VbaWidths64(const VbDeclaration& d, const std::map<std::string, int>& records,
                                     std::string& error);

// Layouts of the records by the architecture's VBA rules: a member aligned to its size
// up to 4 (32-bit) or 8 (64-bit); LongPtr and String (a pointer) 4 or 8 bytes; a fixed
// string a byte a character.
std::map<std::string, RecordLayout> VbaLayouts(const std::vector<VbRecord>& records, Arch arch,
                                               std::vector<std::string>& errors);

}  // namespace catalogue_data
