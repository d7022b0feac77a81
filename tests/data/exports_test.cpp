// Check 3: every declaration, in both dialects, names a stdcall export of its DLL's
// 32-bit import library, and its parameters take exactly the export's argument bytes.
#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <set>
#include <sstream>

#include "c_probe.hpp"
#include "test_support.hpp"
#include "vb_reading.hpp"

namespace catalogue_data {
namespace {

// The stdcall exports of an i686 import library: AbortDoc -> 4.
std::map<std::string, int> StdcallExports(const std::string& lib, bool& found) {
  std::map<std::string, int> exports;
  for (const auto& [name, bytes] : LibraryExports(Arch::I686, QV_MINGW_LIB_DIR, lib, found))
    if (bytes >= 0) exports.emplace(name, bytes);
  return exports;
}

// The widths of a declared function's parameters, from the headers' prototype, as a list
// of bytes: a reference (C++'s REFIID) is an address; a structure of 8 bytes by value
// counts as the two 4-byte values a 32-bit caller pushes for it.
const char* const kWidthPrelude = R"(
template <unsigned... W> struct QvdList {};
template <class... L> struct QvdCat;
template <unsigned... A> struct QvdCat<QvdList<A...>> { using type = QvdList<A...>; };
template <unsigned... A, unsigned... B, class... R> struct QvdCat<QvdList<A...>, QvdList<B...>, R...> {
  using type = typename QvdCat<QvdList<A..., B...>, R...>::type;
};
template <class T, bool Split = __is_class(T) && sizeof(T) == 8> struct QvdParam { using type = QvdList<sizeof(T)>; };
template <class T> struct QvdParam<T, true> { using type = QvdList<4, 4>; };
template <class T> struct QvdParam<T&, false> { using type = QvdList<sizeof(void*)>; };
template <class T> struct QvdOf;
template <class R, class... A> struct QvdOf<R (*)(A...)> {
  using type = typename QvdCat<QvdList<>, typename QvdParam<A>::type...>::type;
};
#ifdef __i386__
template <class R, class... A> struct QvdOf<R(__attribute__((stdcall)) *)(A...)> {
  using type = typename QvdCat<QvdList<>, typename QvdParam<A>::type...>::type;
};
#endif
template <class A, class B> struct QvdSame { enum { value = 0 }; };
template <class A> struct QvdSame<A, A> { enum { value = 1 }; };
)";

// The bytes a parameter takes in the callee's frame, by the dialect's reading; a
// callback's delegate is a function pointer.
std::optional<int> ParamWidth(const VbParam& p, Dialect dialect, const std::set<std::string>& delegates) {
  if (!p.byVal || p.array) return 4;  // an address
  if (dialect == Dialect::Net && delegates.count(p.type)) return 4;
  static const std::map<std::string, int> vb6 = {{"Byte", 1},   {"Integer", 2}, {"Long", 4},    {"Single", 4},
                                                 {"String", 4}, {"Currency", 8}, {"Double", 8}};
  static const std::map<std::string, int> net = {{"Byte", 1},   {"Short", 2},  {"Integer", 4}, {"Single", 4},
                                                 {"String", 4}, {"Long", 8},   {"Double", 8},
                                                 {"System.Text.StringBuilder", 4}, {"IntPtr", 4},
                                                 {"Boolean", 4}};
  const auto& table = dialect == Dialect::Vb6 ? vb6 : net;
  auto it = table.find(p.type);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// Exports without a prototype in the Windows headers: kernel32's that the headers
// define as macros over the C library (the overlay's CopyMemory, ZeroMemory, FillMemory),
// ntdll's RtlGetVersion and RtlAdjustPrivilege, which only the driver kit declares, and
// user32's undocumented MessageBoxTimeoutA/W.
const std::set<std::string> kMacroExports = {"RtlMoveMemory",      "RtlZeroMemory",      "RtlFillMemory",
                                             "RtlGetVersion",      "RtlAdjustPrivilege", "MessageBoxTimeoutA",
                                             "MessageBoxTimeoutW"};

TEST(CatalogueExports, EveryParameterIsAsWideAsInC) {
  if (!CrossCompilerAvailable())
    QV_MISSING("the mingw-w64 toolchain (Debian g++-mingw-w64-i686-posix, mingw-w64-i686-dev) is missing");
  const Catalogue& c = Committed();
  const std::set<std::string> callbacks = CallbackNames(c);
  std::vector<std::string> lines, labels;
  size_t unchecked = 0;
  for (const auto& [file, dialect] : {std::pair{&c.vb6Declarations, Dialect::Vb6}, {&c.netDeclarations, Dialect::Net}}) {
    for (const std::string& line : file->Entries()) {
      if (Lacks32BitWindows(line)) continue;  // VB.NET x64 and VBA 7's Win64 branch declare it
      std::string error;
      auto d = ParseDeclare(line, dialect, error);
      ASSERT_TRUE(d) << line << ": " << error;
      std::string function = d->alias;
      if (function[0] == '#') function = d->name;  // bound by ordinal: the function it names
      if (kMacroExports.count(function)) {
        ++unchecked;
        continue;
      }
      // The Declare and each of its overloads (VB.NET) pass what the prototype takes.
      std::vector<const VbDeclaration*> forms{&*d};
      for (const VbDeclaration& o : d->overloads) forms.push_back(&o);
      for (const VbDeclaration* form : forms) {
        std::string widths;
        for (const VbParam& p : form->params) {
          auto w = ParamWidth(p, dialect, callbacks);
          ASSERT_TRUE(w) << line << ": parameter " << p.name;
          widths += (widths.empty() ? "" : ", ") + std::to_string(*w);
        }
        lines.push_back("static_assert(QvdSame<QvdOf<decltype(&" + function + ")>::type, QvdList<" + widths +
                        ">>::value, \"\");");
        labels.push_back(line);
      }
    }
  }
  ProbeResult probe = CompileChecks(lines, Arch::I686, kWidthPrelude);
  ASSERT_TRUE(probe.compiled) << "the C++ compiler did not run";
  size_t failures = 0;
  for (const auto& [line, messages] : probe.errors)
    if (failures++ < 40) ADD_FAILURE() << labels[line] << ": " << messages.front();
  EXPECT_EQ(failures, 0u);
  std::cout << lines.size() - failures << " declarations (VB 6 and VB.NET) have every parameter as wide as the C "
            << "prototype of i686-w64-mingw32-g++; " << unchecked << " have no prototype there\n";
}

TEST(CatalogueExports, EveryDeclarationMatchesItsExport) {
  if (!CrossCompilerAvailable())
    QV_MISSING("the mingw-w64 toolchain (Debian gcc-mingw-w64-i686-posix, mingw-w64-i686-dev) is missing");
  const Catalogue& c = Committed();
  std::map<std::string, int> records;
  const std::set<std::string> callbacks = CallbackNames(c);
  for (const auto& name : c.typeNames.Entries())
    if (!callbacks.count(name)) records[name] = 0;
  std::map<std::string, std::map<std::string, int>> libraries;
  std::map<std::string, int> perDll;
  size_t checked = 0, ordinals = 0;
  for (const auto& [file, dialect] : {std::pair{&c.vb6Declarations, Dialect::Vb6}, {&c.netDeclarations, Dialect::Net}}) {
    for (const std::string& line : file->Entries()) {
      if (Lacks32BitWindows(line)) continue;  // VB.NET x64 and VBA 7's Win64 branch declare it
      std::string error;
      auto d = ParseDeclare(line, dialect, error);
      ASSERT_TRUE(d) << line << ": " << error;
      EXPECT_EQ(d->lib, Lowered(d->lib)) << line;
      EXPECT_TRUE(d->lib.find(".dll") == std::string::npos) << line;
      const std::string libFile = d->lib.substr(0, d->lib.find('.'));
      if (!libraries.count(libFile)) {
        bool found = false;
        libraries[libFile] = StdcallExports(libFile, found);
        EXPECT_TRUE(found) << "no import library lib" << libFile << ".a";
      }
      auto bytes = StackBytes(*d, dialect, records, error, callbacks);
      EXPECT_TRUE(bytes) << line << ": " << error;
      for (const VbDeclaration& o : d->overloads) {
        const auto overloadBytes = StackBytes(o, dialect, records, error, callbacks);
        EXPECT_TRUE(overloadBytes && bytes && *overloadBytes == *bytes) << line << ": an overload's bytes " << error;
      }
      // `Alias "#730"` binds an export by ordinal; the function is then the one the
      // declaration names (its ANSI form for a plain name), exported with its bytes.
      std::string exportName = d->alias;
      if (!exportName.empty() && exportName[0] == '#') {
        const std::string digits = exportName.substr(1);
        const bool number = !digits.empty() && digits.size() <= 5 && digits[0] != '0' &&
                            digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) <= 65535;
        EXPECT_TRUE(number) << line << ": not an ordinal";
        exportName = libraries[libFile].count(d->name) ? d->name : d->name + "A";
        if (dialect == Dialect::Vb6) ++ordinals;
      }
      auto exported = libraries[libFile].find(exportName);
      if (exported == libraries[libFile].end()) {
        ADD_FAILURE() << line << ": lib" << libFile << ".a has no stdcall export " << exportName;
        continue;
      }
      if (bytes) {
        EXPECT_EQ(*bytes, exported->second) << line << ": @" << exported->second;
      }
      if (dialect == Dialect::Vb6) ++perDll[d->lib];
      ++checked;
    }
  }
  std::cout << checked << " declarations checked (VB 6 and VB.NET) against " << libraries.size()
            << " import libraries, " << ordinals << " of them bound by ordinal:\n";
  for (const auto& [dll, n] : perDll) std::cout << "  " << dll << ": " << n << " x 2\n";
}

}  // namespace
}  // namespace catalogue_data
