#include "toolchain.hpp"

#include <cctype>
#include <optional>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace catgen {

// The header set lives beside the generator's sources: headers/catalogue.h, then
// headers/callable.h (the headers that carry the rest of the callable API). Every tool
// that compiles this file, the generator and the data checks alike, reads those files.
const std::string& CataloguePrelude() {
  static const std::string text = [] {
    const std::string folder = std::string(__FILE__).substr(0, std::string(__FILE__).rfind("/src/")) + "/headers/";
    std::string set;
    for (const char* file : {"catalogue.h", "callable.h"}) {
      const std::string part = ReadWholeFile(folder + file);
      if (part.empty()) throw std::runtime_error("cannot read the header set " + folder + file);
      set += part;
    }
    return set;
  }();
  return text;
}

namespace {

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsIdentChar(char c) { return IsIdentStart(c) || (c >= '0' && c <= '9'); }

// The form of a macro body or enumerator value that is one literal, perhaps wrapped
// in parentheses, casts and a sign: "(0x0004)", "((DWORD)0x80000000L)", "-1".
// An identifier is returned in `alias` so that the caller can follow it.
LiteralForm FormOf(std::string body, std::string* alias) {
  auto trim = [](std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    size_t b = s.find_last_not_of(" \t");
    s = a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
  };
  for (int guard = 0; guard < 16; ++guard) {
    trim(body);
    if (body.empty()) return LiteralForm::None;
    if (body[0] == '-' || body[0] == '+') {
      body.erase(0, 1);
      continue;
    }
    if (body[0] == '(') {
      // Either wrapping parentheses or a cast "(TYPE)rest".
      int depth = 0;
      size_t close = std::string::npos;
      for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '(') ++depth;
        if (body[i] == ')' && --depth == 0) {
          close = i;
          break;
        }
      }
      if (close == std::string::npos) return LiteralForm::None;
      if (close == body.size() - 1) {
        body = body.substr(1, close - 1);
        continue;
      }
      std::string inner = body.substr(1, close - 1);
      bool castLike = !inner.empty();
      for (char c : inner)
        if (!(IsIdentChar(c) || c == ' ' || c == '*')) castLike = false;
      if (!castLike) return LiteralForm::None;
      body = body.substr(close + 1);
      continue;
    }
    break;
  }
  if (body.empty()) return LiteralForm::None;
  if (body[0] >= '0' && body[0] <= '9') {
    size_t end = 0;
    bool hex = body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X');
    end = hex ? 2 : 0;
    while (end < body.size() && (hex ? std::isxdigit(uint8_t(body[end])) : std::isdigit(uint8_t(body[end])))) ++end;
    while (end < body.size() && (body[end] == 'u' || body[end] == 'U' || body[end] == 'l' || body[end] == 'L')) ++end;
    if (end != body.size()) return LiteralForm::None;
    return hex ? LiteralForm::Hex : LiteralForm::Decimal;
  }
  if (IsIdentStart(body[0])) {
    size_t end = 0;
    while (end < body.size() && IsIdentChar(body[end])) ++end;
    if (end == body.size() && alias) *alias = body;
  }
  return LiteralForm::None;
}

struct Token {
  std::string text;
  bool ident = false;
  int file = 0;  // index into the header files seen
};

void Tokenize(const std::string& line, std::vector<Token>& out) {
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (IsIdentStart(c)) {
      size_t j = i;
      while (j < line.size() && IsIdentChar(line[j])) ++j;
      out.push_back({line.substr(i, j - i), true});
      i = j;
    } else if (std::isdigit(uint8_t(c))) {
      size_t j = i;
      while (j < line.size() && (IsIdentChar(line[j]) || line[j] == '.')) ++j;
      out.push_back({line.substr(i, j - i), false});
      i = j;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < line.size() && line[j] != c) j += line[j] == '\\' ? 2 : 1;
      out.push_back({line.substr(i, j + 1 - i), false});
      i = j + 1;
    } else {
      out.push_back({std::string(1, c), false});
      ++i;
    }
  }
}

}  // namespace

std::string Preprocess(const std::string& source, const ProbeTarget& target, const std::string& includeFolder) {
  char cPath[] = "/tmp/catgen-headers-XXXXXX.c", cxxPath[] = "/tmp/catgen-headers-XXXXXX.cpp";
  char* path = target.cxx ? cxxPath : cPath;
  int fd = mkstemps(path, target.cxx ? 4 : 2);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  const bool written = write(fd, source.data(), source.size()) == ssize_t(source.size());
  close(fd);
  if (!written) {
    std::remove(path);
    throw std::runtime_error("write failed");
  }
  std::string command = target.arch + "-w64-mingw32-" + (target.cxx ? "g++ -std=c++17" : "gcc") + " -E -dD" +
                        (includeFolder.empty() ? "" : " -isystem '" + includeFolder + "'") + " '" + path + "'";
  int status = 0;
  const std::string text = RunCommand(command, &status);
  std::remove(path);
  if (status != 0) throw std::runtime_error("the preprocessor failed: " + command);
  return text;
}

HeaderFacts ScanHeaders(const std::string& includeFolder) { return ScanHeaders(includeFolder, CataloguePrelude()); }

HeaderFacts ScanHeaders(const std::string& includeFolder, const std::string& prelude) {
  return ScanPreprocessed(Preprocess(prelude, ProbeTarget{}, includeFolder));
}

HeaderFacts ScanPreprocessed(const std::string& text) {
  HeaderFacts facts;
  std::map<std::string, std::string> macros;  // name -> body, as last defined
  std::map<std::string, LiteralForm> enumerators;
  std::vector<Token> code;
  std::vector<std::string> files;  // header files by index, as the line markers name them
  std::map<std::string, int> fileIndex;
  int file = 0;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("#define ", 0) == 0) {
      size_t a = 8, b = a;
      while (b < line.size() && IsIdentChar(line[b])) ++b;
      if (b < line.size() && line[b] == '(') continue;  // function-like
      const std::string name = line.substr(a, b - a);
      macros[name] = b < line.size() ? line.substr(b) : std::string();
      if (!files.empty()) facts.constantHeader[name] = files[file];
    } else if (line.rfind("#undef ", 0) == 0) {
      macros.erase(line.substr(7));
    } else if (line.rfind("# ", 0) == 0) {
      // Line marker: `# 12 "<include folder>/winuser.h" 1 3`; the path names the header.
      size_t q = line.find('"'), r = line.rfind('"');
      if (q == std::string::npos || r <= q) continue;
      auto [it, added] = fileIndex.emplace(line.substr(q + 1, r - q - 1), static_cast<int>(files.size()));
      if (added) files.push_back(it->first);
      file = it->second;
    } else if (!line.empty() && line[0] != '#') {
      const size_t before = code.size();
      Tokenize(line, code);
      for (size_t i = before; i < code.size(); ++i) code[i].file = file;
    }
  }

  // Enumerators "NAME = literal" and typedef names "typedef ... } NAME, *PNAME;".
  int depth = 0;
  bool inTypedef = false;
  int typedefDepth = 0;
  // Inside an enum's braces an enumerator may take its value implicitly
  // ("ComputerNameNetBIOS,"): it counts up from the one before, a decimal value.
  std::vector<int> enumBodies;  // depths of the enum bodies we are in
  for (size_t i = 0; i < code.size(); ++i) {
    const Token& t = code[i];
    if (t.text == "{") {
      ++depth;
      if ((i >= 1 && code[i - 1].text == "enum") || (i >= 2 && code[i - 1].ident && code[i - 2].text == "enum"))
        enumBodies.push_back(depth);
    } else if (t.text == "}") {
      if (!enumBodies.empty() && enumBodies.back() == depth) enumBodies.pop_back();
      --depth;
    }
    else if (t.ident && t.text == "typedef") {
      inTypedef = true;
      typedefDepth = depth;
    } else if (t.text == ";" && inTypedef && depth == typedefDepth) {
      inTypedef = false;
    }
    if (!t.ident || i + 1 >= code.size()) continue;
    const std::string& next = code[i + 1].text;
    if (inTypedef && depth == typedefDepth && (next == ";" || next == "," || next == "[" || next == ")")) {
      facts.typeNames.insert(t.text);
      if (!files.empty()) facts.declarationHeader.emplace(t.text, files[t.file]);
    }
    if (!inTypedef && depth == 0 && next == "(") {
      facts.functionNames.insert(t.text);
      if (!files.empty()) facts.declarationHeader.emplace(t.text, files[t.file]);
    }
    if (depth > 0 && next == "=" && (i == 0 || code[i - 1].text == "{" || code[i - 1].text == ",")) {
      std::string value;
      for (size_t j = i + 2; j < code.size() && code[j].text != "," && code[j].text != "}"; ++j)
        value += code[j].text;
      if (!enumerators.count(t.text)) {
        enumerators[t.text] = FormOf(value, nullptr);
        if (!files.empty()) facts.constantHeader.emplace(t.text, files[t.file]);
      }
    } else if (!enumBodies.empty() && enumBodies.back() == depth && (next == "," || next == "}") && i > 0 &&
               (code[i - 1].text == "{" || code[i - 1].text == ",")) {
      if (!enumerators.count(t.text)) {
        enumerators[t.text] = LiteralForm::Decimal;
        if (!files.empty()) facts.constantHeader.emplace(t.text, files[t.file]);
      }
    }
  }

  for (const auto& [name, form] : enumerators) facts.constantForms[name] = form;
  for (const auto& [name, body] : macros) {
    std::string target;
    if (FormOf(body, &target) == LiteralForm::None && !target.empty()) facts.aliases[name] = target;
    size_t a = body.find_first_not_of(" \t"), b = body.find_last_not_of(" \t");
    if (a == std::string::npos) continue;
    const std::string word = body.substr(a, b - a + 1);
    if (facts.functionNames.count(word)) facts.functionNames.insert(name);
    // `#define BROWSEINFO __MINGW_NAME_AW(BROWSEINFO)`: without UNICODE the plain name is
    // the ANSI typedef, as for the records the headers typedef under the plain name.
    if (word == "__MINGW_NAME_AW(" + name + ")" && facts.typeNames.count(name + "A")) facts.typeNames.insert(name);
  }
  for (const auto& [name, body] : macros) {
    std::string current = body;
    LiteralForm form = LiteralForm::None;
    for (int hop = 0; hop < 8; ++hop) {
      std::string alias;
      form = FormOf(current, &alias);
      if (form != LiteralForm::None || alias.empty()) break;
      if (auto m = macros.find(alias); m != macros.end()) {
        current = m->second;
      } else {
        if (auto e = enumerators.find(alias); e != enumerators.end()) form = e->second;
        break;
      }
    }
    facts.constantForms[name] = form;
  }
  return facts;
}

}  // namespace catgen

namespace catgen {

namespace {
std::string Prelude() { return CataloguePrelude() + "#include <stddef.h>\n"; }
}  // namespace

// The parameter types of a declared function, from the headers' own prototype:
// QvParams<decltype(&DescribePixelFormat)>::size[1] is sizeof its second parameter.
// On 32-bit x86 a WINAPI function's pointer type carries stdcall. C++ headers pass
// REFIID as a reference, which C passes as a pointer: a reference is pointer-wide.
const char* const kParameterPrelude = R"(
template <class T> struct QvWidth { static constexpr unsigned value = sizeof(T); };
template <class T> struct QvWidth<T&> { static constexpr unsigned value = sizeof(void*); };
template <class T> struct QvParams;
template <class R, class... A> struct QvParams<R (*)(A...)> {
  static constexpr unsigned n = sizeof...(A);
  static constexpr unsigned size[sizeof...(A) + 1] = {QvWidth<A>::value..., 0};
};
#ifdef __i386__
template <class R, class... A> struct QvParams<R(__attribute__((stdcall)) *)(A...)> {
  static constexpr unsigned n = sizeof...(A);
  static constexpr unsigned size[sizeof...(A) + 1] = {QvWidth<A>::value..., 0};
};
#endif
template <unsigned... W> struct QvList {};
template <class T> struct QvSig;
template <class R, class... A> struct QvSig<R (*)(A...)> { using type = QvList<QvWidth<A>::value...>; };
#ifdef __i386__
template <class R, class... A> struct QvSig<R(__attribute__((stdcall)) *)(A...)> {
  using type = QvList<QvWidth<A>::value...>;
};
#endif
template <class A, class B> struct QvSame { static constexpr bool value = false; };
template <class A> struct QvSame<A, A> { static constexpr bool value = true; };
)";

std::string ParameterWidthsProbe(const std::string& function, const std::vector<int>& widths) {
  // Comparing two types is far cheaper for the compiler than a constexpr loop.
  std::string line = "static_assert(QvSame<QvSig<decltype(&" + function + ")>::type, QvList<";
  for (size_t i = 0; i < widths.size(); ++i) line += (i ? ", " : "") + std::to_string(widths[i]);
  return line + ">>::value, \"\");";
}

std::string ParameterNotWidthProbe(const std::string& function, int index, int bytes) {
  return "static_assert(QvParams<decltype(&" + function + ")>::size[" + std::to_string(index) +
         "] != " + std::to_string(bytes) + ", \"\");";
}

namespace {

// The headers of each probe target compiled once a run into a precompiled header: a batch
// then loads them in a fraction of the time it takes to read them as text. The builds start
// when first asked for, the three the generator uses at once from PrepareProbes. Each is about 500 MB.
//
// By default they live in a folder of the run's own, removed at exit. With CATGEN_PCH_CACHE
// naming a folder they are kept there between runs and shared by runs at the same time (the
// tests run the generator several times at once): an entry is named by a digest of everything
// that decides its bytes (the header text, the compiler's version, the include folder's
// files), is built under a lock by one process while the others wait, and appears by a rename
// only when complete, so a run killed mid-build leaves nothing that a later run would read.
class PrecompiledPreludes {
 public:
  ~PrecompiledPreludes() {
    for (auto& [key, build] : builds_) build.wait();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  // The header a batch names with -include (its .gch beside it).
  std::string For(const ProbeTarget& target, const std::string& includeFolder) {
    return Start(target, includeFolder).get();
  }

  std::shared_future<std::string> Start(const ProbeTarget& target, const std::string& includeFolder) {
    std::lock_guard<std::mutex> lock(mutex_);
    const char* cache = std::getenv("CATGEN_PCH_CACHE");
    const bool cached = cache && *cache;
    if (!cached && folder_.empty()) {
      char folder[] = "/tmp/catgen-pch-XXXXXX";
      if (!mkdtemp(folder)) throw std::runtime_error("cannot create a temporary folder");
      folder_ = folder;
    }
    // A target's headers are those of the include folder its probe names.
    const std::string key = target.arch + (target.cxx ? "-cxx" : "-c");
    auto it = builds_.find(key + "\n" + includeFolder);
    if (it == builds_.end()) {
      const std::string file = key + "-" + std::to_string(builds_.size());  // unique in the run's folder
      auto build = cached ? std::async(std::launch::async, BuildShared, std::string(cache), key, target, includeFolder)
                          : std::async(std::launch::async, Build, folder_ + "/" + file + ".h", target, includeFolder);
      it = builds_.emplace(key + "\n" + includeFolder, build.share()).first;
    }
    return it->second;
  }

 private:
  static std::string HeaderText(const ProbeTarget& target) {
    std::string text = Prelude();
    if (target.cxx) text += kParameterPrelude;
    return text;
  }

  static std::string CompileCommand(const std::string& header, const ProbeTarget& target, const std::string& includeFolder) {
    return target.arch + "-w64-mingw32-" + (target.cxx ? "g++ -std=c++17 -x c++-header" : "gcc -x c-header") +
           " -w -isystem '" + includeFolder + "' '" + header + "' -o '" + header + ".gch' 2>&1";
  }

  static std::string Build(const std::string& header, const ProbeTarget& target, const std::string& includeFolder) {
    std::ofstream(header, std::ios::binary) << HeaderText(target);
    const std::string command = CompileCommand(header, target, includeFolder);
    int status = -1;
    const std::string out = RunCommand(command, &status);
    if (status != 0) {
      std::remove((header + ".gch").c_str());
      throw std::runtime_error("the headers do not compile: " + command + "\n" + out.substr(0, 2000));
    }
    return header;
  }

  // What decides a precompiled header's bytes, as one digest (FNV-1a, 64 bits).
  static std::string Digest(const ProbeTarget& target, const std::string& includeFolder) {
    uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const std::string& text) {
      for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
      h = (h ^ 0xff) * 1099511628211ull;
    };
    mix(HeaderText(target));
    mix(CompileCommand("", target, includeFolder));
    mix(RunCommand(target.arch + "-w64-mingw32-" + (target.cxx ? "g++" : "gcc") + " --version 2>&1"));
    std::vector<std::string> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(includeFolder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (!it->is_regular_file(error)) continue;
      const auto time = std::filesystem::last_write_time(it->path(), error).time_since_epoch().count();
      files.push_back(it->path().string() + " " + std::to_string(it->file_size(error)) + " " + std::to_string(time));
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) mix(f);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
  }

  static std::string BuildShared(const std::string& cache, const std::string& key, const ProbeTarget& target,
                                 const std::string& includeFolder) {
    namespace fs = std::filesystem;
    fs::create_directories(cache);
    const std::string name = key + "-" + Digest(target, includeFolder);
    const fs::path entry = fs::path(cache) / name, header = entry / "prelude.h";
    const std::string lockPath = (fs::path(cache) / (key + ".lock")).string();
    const int lock = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0) throw std::runtime_error("cannot open the lock " + lockPath);
    while (flock(lock, LOCK_EX) != 0)
      if (errno != EINTR) {
        close(lock);
        throw std::runtime_error("cannot lock " + lockPath);
      }
    try {
      std::error_code error;
      if (!fs::exists(fs::path(header.string() + ".gch"), error)) {
        // Entries of this target for other headers or compilers, and any build a killed run
        // left, go first: the folder holds one entry a target.
        for (const auto& old : fs::directory_iterator(cache))
          if (old.is_directory() && old.path().filename().string().rfind(key + "-", 0) == 0) fs::remove_all(old.path());
        const fs::path building = fs::path(cache) / (name + ".building");
        fs::create_directories(building);
        Build((building / "prelude.h").string(), target, includeFolder);
        fs::rename(building, entry);
      }
    } catch (...) {
      close(lock);  // releases the lock
      throw;
    }
    close(lock);
    return header.string();
  }

  std::mutex mutex_;
  std::string folder_;
  std::map<std::string, std::shared_future<std::string>> builds_;
};

PrecompiledPreludes& Preludes() {
  static PrecompiledPreludes preludes;
  return preludes;
}

std::map<size_t, ProbeFailure> CompileProbeBatch(const std::string& includeFolder, const std::vector<std::string>& lines,
                                                 const ProbeTarget& target) {
  if (lines.empty()) return {};
  char cPath[] = "/tmp/catgen-probe-XXXXXX.c", cxxPath[] = "/tmp/catgen-probe-XXXXXX.cpp";
  char* path = target.cxx ? cxxPath : cPath;
  int fd = mkstemps(path, target.cxx ? 4 : 2);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  const std::string prelude = Preludes().For(target, includeFolder);
  const size_t firstLine = 1;
  std::string source;
  for (const auto& l : lines) source += l + "\n";
  if (write(fd, source.data(), source.size()) != ssize_t(source.size())) throw std::runtime_error("write failed");
  close(fd);
  std::string command = target.arch + "-w64-mingw32-" + (target.cxx ? "g++ -std=c++17" : "gcc") +
                        " -fsyntax-only -w -fmax-errors=0 -fno-diagnostics-show-caret -isystem '" + includeFolder +
                        "' -include '" + prelude + "' '" + path + "' 2>&1";
  int status = -1;
  const std::string text = RunCommand(command, &status);
  std::remove(path);
  // The compiler exits with 1 when a probe line fails, which is how rows are refused. Any
  // other end (a signal, an internal error, a missing compiler) leaves rows unprobed, and
  // reading them as passed would keep rows nothing checked.
  if (status < 0 || status > 1)
    throw std::runtime_error("the compiler did not finish its probe batch (" +
                             (status < 0 ? std::string("no normal exit") : "exit status " + std::to_string(status)) +
                             "): " + command + "\n" + text.substr(0, 2000));

  std::map<size_t, ProbeFailure> failures;
  const std::string marker = std::string(path) + ":";
  std::istringstream in(text);
  std::string line;
  bool probeError = false;
  std::set<size_t> memberErrors;  // lines with a "has no member named" error
  while (std::getline(in, line)) {
    if (line.find("error:") == std::string::npos) continue;
    size_t number = line.rfind(marker, 0) == 0 ? std::strtoul(line.c_str() + marker.size(), nullptr, 10) : 0;
    // An error in a header or the prelude: the batch says nothing about its lines.
    if (number < firstLine) throw std::runtime_error("the probe batch failed outside its lines: " + line);
    probeError = true;
    size_t index = number - firstLine;
    ProbeFailure kind = ProbeFailure::Other;
    if (line.find("static assertion failed") != std::string::npos) kind = ProbeFailure::AssertionFailed;
    else if (line.find("undeclared") != std::string::npos || line.find("was not declared") != std::string::npos)
      kind = ProbeFailure::Undeclared;
    else if (line.find("has no member named") != std::string::npos) {
      memberErrors.insert(index);
      continue;
    } else if (line.find("not an integer") != std::string::npos) {
      // It follows another error of the line. After a member the record lacks it is
      // passed over as that error is; after none it fails the line: the compiler names an
      // undeclared identifier once, so msopc.h's FACILITY_OPC, which nothing defines,
      // leaves only this on the lines after the first that use it.
      if (!memberErrors.count(index)) failures.emplace(index, ProbeFailure::Other);
      continue;
    }
    auto it = failures.find(index);
    if (it == failures.end() || kind == ProbeFailure::AssertionFailed) failures[index] = kind;
  }
  if (status != 0 && !probeError)
    throw std::runtime_error("the compiler failed without an error on a probe line: " + command + "\n" +
                             text.substr(0, 2000));
  return failures;
}

}  // namespace

// A large probe runs as a few batches at once, each after its own copy of the headers: the
// compiler reads the headers once a batch and spends the rest a line at a time, so a small
// pool of jobs (no more than the cores, at most 4) shortens the run.
void PrepareProbes(const std::string& i686IncludeFolder, const std::string& x64IncludeFolder) {
  Preludes().Start(ProbeTarget{"i686", false}, i686IncludeFolder);
  Preludes().Start(ProbeTarget{"i686", true}, i686IncludeFolder);
  Preludes().Start(ProbeTarget{"x86_64", false}, x64IncludeFolder);
}

std::map<size_t, ProbeFailure> CompileProbe(const std::string& includeFolder, const std::vector<std::string>& lines,
                                            const ProbeTarget& target) {
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t jobs = std::min<size_t>({cores, 4, lines.size() / 1500 + 1});
  if (jobs <= 1) return CompileProbeBatch(includeFolder, lines, target);
  std::vector<std::vector<std::string>> parts(jobs);
  std::vector<size_t> first(jobs);
  const size_t per = (lines.size() + jobs - 1) / jobs;
  for (size_t k = 0; k < jobs; ++k) {
    first[k] = k * per;
    const size_t end = std::min(lines.size(), first[k] + per);
    if (first[k] < end) parts[k].assign(lines.begin() + first[k], lines.begin() + end);
  }
  std::vector<std::future<std::map<size_t, ProbeFailure>>> running;
  for (size_t k = 0; k < jobs; ++k)
    running.push_back(std::async(std::launch::async, CompileProbeBatch, includeFolder, parts[k], target));
  std::map<size_t, ProbeFailure> failures;
  for (size_t k = 0; k < jobs; ++k)
    for (const auto& [line, failure] : running[k].get()) failures[first[k] + line] = failure;
  return failures;
}

}  // namespace catgen

namespace catgen {


X64Prototypes X64PrototypeWidths(const std::vector<std::string>& functions) {
  const std::string compiler = "x86_64-w64-mingw32-g++ -std=c++17 -w";
  char path[] = "/tmp/catgen-widths-XXXXXX.cpp";
  int fd = mkstemps(path, 4);
  if (fd < 0) throw std::runtime_error("cannot create a temporary file");
  close(fd);
  const std::string prelude = Prelude();
  // The identifiers of the preprocessed headers first: asking the compiler about a name
  // they lack costs it a search for a similar one. Read once a run.
  static std::set<std::string> identifiers;
  if (identifiers.empty()) {
    std::ofstream(path, std::ios::binary) << prelude;
    int status = 0;
    const std::string headers = RunCommand(compiler + " -E -P '" + path + "' 2>/dev/null", &status);
    if (status != 0) throw std::runtime_error("the x86-64 preprocessor failed: " + compiler);
    identifiers = IdentifiersIn(headers);
  }
  int status = 0;
  // `auto qv_3 = *qv::Of(&GetWindowTextW);` fails with "'qv::Widths<4, 8, 8, 4> qv_3' has
  // incomplete type": the result's width, then the parameters'.
  std::string source = prelude + R"(#include <type_traits>
namespace qv {
template <class T> constexpr unsigned long long SizeOf() {
  if constexpr (std::is_void_v<T>) return 0;
  else if constexpr (std::is_reference_v<T>) return sizeof(void*);  // REFIID is passed as an address
  else return sizeof(T);
}
template <unsigned long long... N> struct Widths;
template <class R, class... A> Widths<SizeOf<R>(), SizeOf<A>()...>* Of(R (*)(A...));
}  // namespace qv
)";
  std::vector<std::string> asked;
  for (const auto& f : functions) {
    if (!identifiers.count(f)) continue;
    source += "auto qv_" + std::to_string(asked.size()) + " = *qv::Of(&" + f + ");\n";
    asked.push_back(f);
  }
  std::ofstream(path, std::ios::binary) << source;
  const std::string out =
      RunCommand(compiler + " -fsyntax-only -fmax-errors=0 -fno-diagnostics-show-caret '" + path + "' 2>&1", &status);
  std::remove(path);
  X64Prototypes answer;
  auto& widths = answer.widths;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const size_t open = line.find("qv::Widths<"), close = line.find("> qv_");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    const size_t index = std::strtoul(line.c_str() + close + 5, nullptr, 10);
    if (index >= asked.size()) continue;
    std::vector<int> w;
    std::istringstream list(line.substr(open + 11, close - open - 11));
    std::string item;
    while (std::getline(list, item, ',')) w.push_back(std::atoi(item.c_str()));
    widths[asked[index]] = w;
  }
  if (!asked.empty() && widths.empty()) throw std::runtime_error("the x86-64 prototype probe gave no answer: " + out.substr(0, 400));
  for (const auto& f : asked)
    if (!widths.count(f)) answer.unanswered.insert(f);
  return answer;
}

}  // namespace catgen
