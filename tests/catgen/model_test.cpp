// The dialect-neutral model of a function on hand-made metadata: what each parameter IS,
// and the text each dialect's emitter makes of the same model.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

#include "emit.hpp"
#include "model.hpp"
#include "render.hpp"
#include "render_net64.hpp"
#include "vba.hpp"

namespace catgen {
namespace {

Json Ref(const char* name) {
  return {{"Kind", "ApiRef"}, {"Name", name}, {"TargetKind", "Default"}, {"Api", "Foundation"}, {"Parents", Json::array()}};
}
Json Native(const char* name) { return {{"Kind", "Native"}, {"Name", name}}; }
Json PointerTo(Json child) { return {{"Kind", "PointerTo"}, {"Child", std::move(child)}}; }
Json Param(const char* name, Json type, Json attrs = Json::array()) {
  return {{"Name", name}, {"Type", std::move(type)}, {"Attrs", std::move(attrs)}};
}
Json Function(const char* name, Json params, Json result = Native("Int32")) {
  return {{"Name", name}, {"DllImport", "USER32.dll"}, {"ReturnType", std::move(result)}, {"Architectures", Json::array()},
          {"Attrs", Json::array()}, {"Params", std::move(params)}};
}
Json Typedef(const char* name, Json def) { return {{"Name", name}, {"Kind", "NativeTypedef"}, {"Architectures", Json::array()}, {"Def", std::move(def)}}; }
Json Record(const char* name, Json fields, const char* kind = "Struct", Json nested = Json::array()) {
  return {{"Name", name}, {"Kind", kind}, {"Architectures", Json::array()}, {"Size", 0}, {"PackingSize", 0},
          {"Fields", std::move(fields)}, {"NestedTypes", std::move(nested)}};
}
Json Struct(const char* name, std::vector<const char*> fields) {
  Json f = Json::array();
  for (const char* n : fields) f.push_back(Param(n, Native("Int32")));
  return Record(name, f);
}
Json Callback(const char* name, Json params, Json result) {
  return {{"Name", name}, {"Kind", "FunctionPointer"}, {"Architectures", Json::array()}, {"Attrs", Json::array()},
          {"ReturnType", std::move(result)}, {"ReturnAttrs", Json::array()}, {"Params", std::move(params)}};
}
Json FunctionPointerRef(const char* name) {
  return {{"Kind", "ApiRef"}, {"Name", name}, {"TargetKind", "FunctionPointer"}, {"Api", "Foundation"}, {"Parents", Json::array()}};
}
Json ArrayOf(Json child, int size) { return {{"Kind", "Array"}, {"Shape", {{"Size", size}}}, {"Child", std::move(child)}}; }

// One namespace written as the metadata's files are, read by the generator's own reader.
class ModelOnFixtures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char folder[] = "/tmp/catgen-model-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    folder_ = folder;
    std::filesystem::create_directories(folder_ + "/api");
    const Json types = Json::array({Typedef("HWND", Native("IntPtr")), Typedef("HANDLE", Native("IntPtr")),
                                    Typedef("BOOL", Native("Int32")), Typedef("PWSTR", PointerTo(Native("Char"))),
                                    Struct("POINT", {"x", "y"}), Struct("RECT", {"left", "top", "right", "bottom"}),
                                    Struct("CHOOSECOLORA", {"lStructSize", "hwndOwner", "rgbResult"}),
                                    Typedef("CHAR", Native("Byte")), Struct("UNCATALOGUED", {"a"}),
                                    Struct("BLOB_HEAD", {"cb"}),
                                    Json{{"Name", "SHOW_WINDOW_CMD"}, {"Kind", "Enum"}, {"Architectures", Json::array()},
                                         {"IntegerBase", "Int32"}, {"Flags", false},
                                         {"Values", Json::array({{{"Name", "SW_HIDE"}, {"Value", 0}}})}},
                                    // One member of each kind, an anonymous union and an anonymous struct.
                                    Record("ITEM",
                                           {Param("cbSize", Native("UInt32")), Param("szName", ArrayOf(Ref("CHAR"), 6)),
                                            Param("szWide", ArrayOf(Native("Char"), 4)),
                                            Param("lpszText", PointerTo(Ref("CHAR"))), Param("rc", Ref("RECT")),
                                            Param("Anonymous1", Ref("_Anonymous1_e__Union")),
                                            Param("Anonymous2", Ref("_Anonymous2_e__Struct")), Param("Next", Native("UInt16"))},
                                           "Struct",
                                           {Record("_Anonymous1_e__Union", {Param("hwnd", Ref("HWND")), Param("cmd", Ref("SHOW_WINDOW_CMD"))}, "Union"),
                                            Struct("_Anonymous2_e__Struct", {"x", "y"})}),
                                    Record("USES_LEFT_OUT", {Param("u", Ref("UNCATALOGUED"))}),
                                    // Callback types, and a record that holds one.
                                    Callback("WNDENUMPROC", {Param("param0", Ref("HWND")), Param("param1", Native("IntPtr"))},
                                             Ref("BOOL")),
                                    Callback("PROPENUMPROCW", {Param("hwnd", Ref("HWND")), Param("lpszString", Ref("PWSTR")),
                                                               Param("hData", PointerTo(Native("Void")))},
                                             Ref("BOOL")),
                                    Callback("TIMERPROC", {Param("param0", Ref("HWND")), Param("param1", Native("UInt32"))},
                                             Native("Void")),
                                    Record("WNDCLASS_", {Param("style", Native("UInt32")),
                                                         Param("lpfnWndProc", FunctionPointerRef("TIMERPROC"))}),
                                    Struct("SAME_NAMES", {"value", "Value"})});
    const Json wideOut = {{"Kind", "LPArray"}, {"Child", Native("Char")}};
    const Json functions = Json::array({
        Function("GetTextW", {Param("hWnd", Ref("HWND")), Param("lpString", wideOut, {"Out"}), Param("nMaxCount", Native("Int32"))}),
        Function("GetWindowThreadProcessId",
                 {Param("hWnd", Ref("HWND")), Param("lpdwProcessId", PointerTo(Native("UInt32")), {"Out", "Optional"})},
                 Native("UInt32")),
        Function("SQLFreeHandle", {Param("HandleType", Native("Int16")), Param("Handle", PointerTo(Native("Void")))}, Native("Int16")),
        Function("ShowWindow", {Param("hWnd", Ref("HWND")), Param("nCmdShow", Ref("SHOW_WINDOW_CMD"))}, Ref("BOOL")),
        Function("PtInRect", {Param("lprc", PointerTo(Ref("RECT"))), Param("pt", Ref("POINT"))}, Ref("BOOL")),
        Function("glVertexPointer", {Param("array", PointerTo(Native("Single"))), Param("stride", Native("Int32"))}, Native("Void")),
        Function("ChooseColorA", {Param("param0", PointerTo(Ref("CHOOSECOLORA")))}, Ref("BOOL")),
        Function("EnumWindows", {Param("lpEnumFunc", FunctionPointerRef("WNDENUMPROC")), Param("lParam", Native("IntPtr"))},
                 Ref("BOOL")),
        Function("CopyRect", {Param("RECT", PointerTo(Ref("RECT"))), Param("lprcSrc", PointerTo(Ref("RECT")), {"In", "Optional"})},
                 Ref("BOOL")),
        // Pointers a function hands out: UNCATALOGUED as ILCreateFromPath's ITEMIDLIST, BLOB_HEAD
        // through an out pointer, but also taken as a buffer another parameter sizes.
        Function("ILCreate", {}, PointerTo(Ref("UNCATALOGUED"))),
        Function("ILFree", {Param("pidl", PointerTo(Ref("UNCATALOGUED")), {"In", "Optional"})}, Native("Void")),
        Function("CoTaskMemFree", {Param("pv", PointerTo(Native("Void")), {"Optional"})}, Native("Void")),
        Function("ReadBytes", {Param("lpBuffer", PointerTo(Native("Void")), {"Out"}), Param("cb", Native("UInt32"))}),
        Function("GetBlob", {Param("ppBlob", PointerTo(PointerTo(Ref("BLOB_HEAD"))), {"Out"})}),
        Function("SetBlob", {Param("pBlob", PointerTo(Ref("BLOB_HEAD")), Json::array({"In", {{"Kind", "MemorySize"}, {"BytesParamIndex", 1}}})),
                             Param("cb", Native("UInt32"))}),
        Function("FreeBlob", {Param("pBlob", PointerTo(Ref("BLOB_HEAD")), {"In"})}),
    });
    std::ofstream(folder_ + "/api/Foundation.json") << Json{{"Types", types}, {"Functions", functions}, {"Constants", Json::array()}};
    x86_ = std::make_unique<Metadata>(folder_);
    // The generator's mend where the C prototype types `void*` as a handle (SQLHANDLE).
    ASSERT_EQ(x86_->MendParameter("SQLFreeHandle", "Handle", Ref("HANDLE")), 1);
    x64_ = std::make_unique<Metadata>(*x86_, Arch::X64);
  }
  static void TearDownTestSuite() {
    x64_.reset();
    x86_.reset();
    std::filesystem::remove_all(folder_);
  }

  static const Json& Fn(const std::string& name) {
    for (const auto& f : x86_->Namespaces()[0].doc["Functions"])
      if (f["Name"] == name) return f;
    throw std::runtime_error("no fixture function " + name);
  }
  static const Json& Type(const char* name) { return *x86_->FindType("Foundation", name); }
  // The catalogue names of the fixture's records; CHOOSECOLOR takes the underscore it
  // has beside the function ChooseColor.
  static std::map<const Json*, std::string> RecordNames() {
    return {{&Type("POINT"), "POINT"}, {&Type("RECT"), "RECT"}, {&Type("CHOOSECOLORA"), "CHOOSECOLOR_"}};
  }
  static ModelContext Context() {
    ModelContext context;
    context.record = [names = RecordNames()](const Json& def) -> std::optional<std::string> {
      auto it = names.find(&def);
      if (it == names.end()) return std::nullopt;
      return it->second;
    };
    return context;
  }
  static ModelFunction Model(const std::string& name) { return FunctionModel(*x86_, Fn(name), nullptr, name, Context()); }

  static inline std::string folder_;
  static inline std::unique_ptr<Metadata> x86_, x64_;
};

TEST_F(ModelOnFixtures, SaysWhatEachParameterIs) {
  struct Case {
    const char* function;
    size_t index;
    ParamKind kind;
    const char* name;
    bool out, optional;
    const char* what;  // the record it points to, or the typedef of the value
  };
  const Case cases[] = {
      {"GetTextW", 1, ParamKind::WideText, "lpString", true, false, ""},
      {"GetWindowThreadProcessId", 0, ParamKind::Number, "hWnd", false, false, "HWND"},
      {"GetWindowThreadProcessId", 1, ParamKind::NumberRef, "lpdwProcessId", true, true, ""},
      // void* that the C prototype types SQLHANDLE: a handle by value, not a buffer.
      {"SQLFreeHandle", 1, ParamKind::Number, "Handle", false, false, "HANDLE"},
      {"PtInRect", 0, ParamKind::RecordRef, "lprc", false, false, "RECT"},
      {"PtInRect", 1, ParamKind::RecordValue, "pt", false, false, ""},
      // `array` is reserved in VB 6 and VBA.
      {"glVertexPointer", 0, ParamKind::NumberRef, "array_", false, false, ""},
      // Unnamed: named from its record without the A, in the catalogue's record name.
      {"ChooseColorA", 0, ParamKind::RecordRef, "lpchoosecolor", false, false, "CHOOSECOLOR_"},
      // Named as its record: renamed; one that may be null keeps its name.
      {"CopyRect", 0, ParamKind::RecordRef, "RECT_", false, false, "RECT"},
      {"CopyRect", 1, ParamKind::RecordRef, "lprcSrc", false, true, "RECT"},
      // Held as values: a record the catalogue does not lay out that a function hands out,
      // and a void pointer the callee frees (marked neither in nor out).
      {"ILFree", 0, ParamKind::PointerValue, "pidl", false, true, ""},
      {"CoTaskMemFree", 0, ParamKind::PointerValue, "pv", false, true, ""},
      // The caller's own bytes: a void pointer marked out, and a record some function takes
      // as a sized buffer, where it is sized and where it is not.
      {"ReadBytes", 0, ParamKind::Buffer, "lpBuffer", true, false, ""},
      {"SetBlob", 0, ParamKind::Buffer, "pBlob", false, false, ""},
      {"FreeBlob", 0, ParamKind::Buffer, "pBlob", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " parameter " + std::to_string(c.index));
    const ModelFunction f = Model(c.function);
    ASSERT_LT(c.index, f.params.size());
    const ModelParam& p = f.params[c.index];
    EXPECT_EQ(p.kind, c.kind);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.out, c.out);
    EXPECT_EQ(p.optional, c.optional);
    if (c.kind == ParamKind::RecordRef) {
      EXPECT_EQ(p.record, c.what);
    }
    if (c.kind == ParamKind::Number) {
      EXPECT_EQ(p.value.typedefName, c.what);
      EXPECT_TRUE(p.value.isHandle && p.value.pointerSized);
    }
  }
  EXPECT_TRUE(Model("GetTextW").unicode);  // its only text is wide
  // What the entry needs: the enumeration a parameter takes.
  const ModelFunction show = Model("ShowWindow");
  EXPECT_EQ(show.params[0].enumeration, nullptr);
  EXPECT_EQ(show.params[1].enumeration, &Type("SHOW_WINDOW_CMD"));
  EXPECT_TRUE(show.params[1].enumValue);
  const ModelFunction pt = Model("PtInRect");
  EXPECT_EQ(pt.params[1].fields, (std::vector<std::string>{"ptX", "ptY"}));
  EXPECT_EQ(Model("glVertexPointer").params[0].value.shape, Shape::Float);
}

TEST_F(ModelOnFixtures, EachDialectWritesTheSameModel) {
  Renderer vb(*x86_);
  vb.SetRecordNames(RecordNames());
  Net64Renderer net64(*x64_);
  net64.SetRecordNames(RecordNames());  // the fixture's definitions apply to both architectures
  VbaRenderer vba(*x86_, *x64_);
  vba.SetRecordNames(RecordNames(), false, [](const Json&) { return true; }, {});
  struct Case {
    const char* function;
    const char* vb6;
    const char* net;
    const char* vba;
    const char* net64;
    // The records each dialect's line names, in its order (VB 6 | VB.NET | VBA 7 | VB.NET x64):
    // what the entry needs comes from these, not from reading the lines.
    const char* records = "|||";
  };
  const Case cases[] = {
      // An optional out pointer: by reference in VB.NET, with an overload that passes null.
      {"GetWindowThreadProcessId",
       R"(Declare Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As Long, lpdwProcessId As Any) As Long)",
       R"(Public Declare Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As Integer, ByRef lpdwProcessId As Integer) As Integer)"
       "\n"
       R"(Declare Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As Integer, ByVal lpdwProcessId As IntPtr) As Integer)",
       R"(Declare PtrSafe Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As LongPtr, lpdwProcessId As Any) As Long)",
       R"(Declare Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As IntPtr, ByRef lpdwProcessId As Integer) As Integer)"
       "\n"
       R"(Declare Function GetWindowThreadProcessId Lib "user32" Alias "GetWindowThreadProcessId" (ByVal hWnd As IntPtr, ByVal lpdwProcessId As IntPtr) As Integer)"},
      // A POINT by value: two Longs on the 32-bit stack, one register in 64-bit VBA, itself in
      // VB.NET x64. BOOL is Boolean in VB.NET.
      {"PtInRect",
       R"(Declare Function PtInRect Lib "user32" Alias "PtInRect" (lprc As RECT, ByVal ptX As Long, ByVal ptY As Long) As Long)",
       R"(Public Declare Function PtInRect Lib "user32" Alias "PtInRect" (ByRef lprc As RECT, ByVal ptX As Integer, ByVal ptY As Integer) As Boolean)",
       "#If Win64 Then\n"
       R"(Declare PtrSafe Function PtInRect Lib "user32" Alias "PtInRect" (lprc As RECT, ByVal pt As LongLong) As Long)"
       "\n#Else\n"
       R"(Declare PtrSafe Function PtInRect Lib "user32" Alias "PtInRect" (lprc As RECT, ByVal ptX As Long, ByVal ptY As Long) As Long)"
       "\n#End If",
       R"(Declare Function PtInRect Lib "user32" Alias "PtInRect" (ByRef lprc As RECT, ByVal pt As POINT) As Boolean)",
       "RECT|RECT|RECT RECT|RECT POINT"},  // VBA 7: the 64-bit line, then the 32-bit one
      // A pointer that may be null names its record in VB.NET only (VB 6 and VBA pass `As Any`).
      {"CopyRect",
       R"(Declare Function CopyRect Lib "user32" Alias "CopyRect" (RECT_ As RECT, lprcSrc As Any) As Long)",
       R"(Public Declare Function CopyRect Lib "user32" Alias "CopyRect" (ByRef RECT_ As RECT, ByRef lprcSrc As RECT) As Boolean)"
       "\n"
       R"(Declare Function CopyRect Lib "user32" Alias "CopyRect" (ByRef RECT_ As RECT, ByVal lprcSrc As IntPtr) As Boolean)",
       R"(Declare PtrSafe Function CopyRect Lib "user32" Alias "CopyRect" (RECT_ As RECT, lprcSrc As Any) As Long)",
       R"(Declare Function CopyRect Lib "user32" Alias "CopyRect" (ByRef RECT_ As RECT, ByRef lprcSrc As RECT) As Boolean)"
       "\n"
       R"(Declare Function CopyRect Lib "user32" Alias "CopyRect" (ByRef RECT_ As RECT, ByVal lprcSrc As IntPtr) As Boolean)",
       "RECT|RECT RECT|RECT|RECT RECT"},
      // A pointer held as a value: what ILCreate gave, passed as the caller holds it.
      {"ILFree", R"(Declare Sub ILFree Lib "user32" Alias "ILFree" (ByVal pidl As Long))",
       R"(Public Declare Sub ILFree Lib "user32" Alias "ILFree" (ByVal pidl As Integer))",
       R"(Declare PtrSafe Sub ILFree Lib "user32" Alias "ILFree" (ByVal pidl As LongPtr))",
       R"(Declare Sub ILFree Lib "user32" Alias "ILFree" (ByVal pidl As IntPtr))"},
      // The caller's own buffer: `As Any`, a Byte array in both VB.NET dialects.
      {"ReadBytes", R"(Declare Function ReadBytes Lib "user32" Alias "ReadBytes" (lpBuffer As Any, ByVal cb As Long) As Long)",
       R"(Public Declare Function ReadBytes Lib "user32" Alias "ReadBytes" (lpBuffer As Byte(), ByVal cb As Integer) As Integer)",
       R"(Declare PtrSafe Function ReadBytes Lib "user32" Alias "ReadBytes" (lpBuffer As Any, ByVal cb As Long) As Long)",
       R"(Declare Function ReadBytes Lib "user32" Alias "ReadBytes" (lpBuffer As Byte(), ByVal cb As Integer) As Integer)"},
  };
  auto records = [names = RecordNames()](const std::vector<std::string>& types) {
    std::string out;
    for (const std::string& t : types)
      for (const auto& [def, name] : names)
        if (t == name) out += (out.empty() ? "" : " ") + t;
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.function);
    const Json& fn = Fn(c.function);
    const auto text = vb.Declaration(fn, nullptr, c.function, "user32", c.function);
    ASSERT_TRUE(text.value) << text.why;
    EXPECT_EQ(text.value->vb6, c.vb6);
    EXPECT_EQ(text.value->net, c.net);
    EXPECT_EQ(vba.Declaration(c.function, "user32", {&fn, nullptr, c.function, "", c.function},
                              {&fn, nullptr, c.function, "", c.function}, text.value->stackBytes),
              c.vba);
    const auto x64 = net64.Declaration(fn, c.function, "user32", c.function, false);
    ASSERT_TRUE(x64.value) << x64.why;
    EXPECT_EQ(x64.value->text, c.net64);
    EXPECT_EQ(vba.FinalDeclaration(c.function), c.vba);
    EXPECT_EQ(records(text.value->vb6Types) + "|" + records(text.value->netTypes) + "|" +
                  records(vba.DeclarationTypes(c.function)) + "|" + records(x64.value->types),
              c.records);
  }
}

// A callback type: a delegate in both VB.NET dialects, which the parameter and the member
// that take it are typed by; in VB 6 and VBA 7 the procedure to write, its text and its
// untyped pointer as pointer-sized values, and the parameter stays pointer-sized.
TEST_F(ModelOnFixtures, CallbackTypesAreDelegatesInVbNetAndProceduresInVb6AndVba) {
  CallbackTable callbacks;
  for (const char* name : {"WNDENUMPROC", "PROPENUMPROCW", "TIMERPROC"}) callbacks[&Type(name)] = {name, Type(name)};
  // The C typedef names WNDENUMPROC's parameters; TIMERPROC's stay named from their types.
  callbacks[&Type("WNDENUMPROC")].named["Params"][0]["Name"] = "hwnd";
  callbacks[&Type("WNDENUMPROC")].named["Params"][1]["Name"] = "lParam";
  Renderer vb(*x86_);
  vb.SetRecordNames(RecordNames());
  vb.SetCallbacks(&callbacks);
  Net64Renderer net64(*x64_);
  net64.SetRecordNames(RecordNames());
  net64.SetCallbacks(&callbacks);  // the fixture's definitions apply to both architectures
  VbaRenderer vba(*x86_, *x64_);
  vba.SetRecordNames(RecordNames(), false, [](const Json&) { return true; }, {});
  const std::string heading = ": a callback; write this procedure in a standard module and pass AddressOf it\n";
  const struct {
    const char* name;
    const char* vb6;
    const char* net;
    const char* vba;
    const char* net64;
  } cases[] = {
      {"WNDENUMPROC", "' Function WNDENUMPROC(ByVal hwnd As Long, ByVal lParam As Long) As Long",
       "Delegate Function WNDENUMPROC(ByVal hwnd As Integer, ByVal lParam As Integer) As Boolean",
       "' Function WNDENUMPROC(ByVal hwnd As LongPtr, ByVal lParam As LongPtr) As Long",
       "Delegate Function WNDENUMPROC(ByVal hwnd As IntPtr, ByVal lParam As IntPtr) As Boolean"},
      // Wide text is marked as in an ANSI Declare; a VB procedure and a delegate take C text
      // and untyped pointers as the pointer they are.
      {"PROPENUMPROCW",
       "' Function PROPENUMPROCW(ByVal hwnd As Long, ByVal lpszString As Long, ByVal hData As Long) As Long",
       "Delegate Function PROPENUMPROCW(ByVal hwnd As Integer, "
       "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)> ByVal lpszString As String, "
       "ByVal hData As Integer) As Boolean",
       "' Function PROPENUMPROCW(ByVal hwnd As LongPtr, ByVal lpszString As LongPtr, ByVal hData As LongPtr) As Long",
       "Delegate Function PROPENUMPROCW(ByVal hwnd As IntPtr, "
       "<Runtime.InteropServices.MarshalAs(Runtime.InteropServices.UnmanagedType.LPWStr)> ByVal lpszString As String, "
       "ByVal hData As IntPtr) As Boolean"},
      {"TIMERPROC", "' Sub TIMERPROC(ByVal hwnd As Long, ByVal n As Long)",
       "Delegate Sub TIMERPROC(ByVal hwnd As Integer, ByVal n As Integer)",
       "' Sub TIMERPROC(ByVal hwnd As LongPtr, ByVal n As Long)", "Delegate Sub TIMERPROC(ByVal hwnd As IntPtr, ByVal n As Integer)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto text = vb.Callback(Type(c.name));
    ASSERT_TRUE(text.value) << text.why;
    EXPECT_EQ(text.value->vb6, "' " + std::string(c.name) + heading + c.vb6);
    EXPECT_EQ(text.value->net, c.net);
    const Json& named = callbacks.at(&Type(c.name)).named;
    EXPECT_EQ(vba.Callback(c.name, &named, &named), "' " + std::string(c.name) + heading + c.vba);
    const auto x64 = net64.Callback(Type(c.name));
    ASSERT_TRUE(x64.value) << x64.why;
    EXPECT_EQ(x64.value->first, c.net64);
  }
  // What takes a callback is typed by it in VB.NET, and names it (what the entry needs).
  const auto enumWindows = vb.Declaration(Fn("EnumWindows"), nullptr, "EnumWindows", "user32", "EnumWindows");
  ASSERT_TRUE(enumWindows.value);
  EXPECT_EQ(enumWindows.value->vb6,
            R"(Declare Function EnumWindows Lib "user32" Alias "EnumWindows" (ByVal lpEnumFunc As Long, ByVal lParam As Long) As Long)");
  EXPECT_EQ(enumWindows.value->net,
            R"(Public Declare Function EnumWindows Lib "user32" Alias "EnumWindows" (ByVal lpEnumFunc As WNDENUMPROC, ByVal lParam As Integer) As Boolean)");
  EXPECT_EQ(enumWindows.value->netTypes.front(), "WNDENUMPROC");
  const auto enum64 = net64.Declaration(Fn("EnumWindows"), "EnumWindows", "user32", "EnumWindows", false);
  ASSERT_TRUE(enum64.value);
  EXPECT_EQ(enum64.value->text,
            R"(Declare Function EnumWindows Lib "user32" Alias "EnumWindows" (ByVal lpEnumFunc As WNDENUMPROC, ByVal lParam As IntPtr) As Boolean)");
  const auto record = vb.Record(Type("WNDCLASS_"));
  ASSERT_TRUE(record.value) << record.why;
  EXPECT_EQ(record.value->vb6, "Type WNDCLASS_\n  style As Long\n  lpfnWndProc As Long\nEnd Type");
  EXPECT_EQ(record.value->net, "Structure WNDCLASS_\n  Dim style As Integer\n  Dim lpfnWndProc As TIMERPROC\nEnd Structure");
  const auto record64 = net64.Record(Type("WNDCLASS_"));
  ASSERT_TRUE(record64.value) << record64.why;
  EXPECT_EQ(record64.value->Text("WNDCLASS_"),
            "Structure WNDCLASS_\n  Dim style As Integer\n  Dim lpfnWndProc As TIMERPROC\nEnd Structure");
  // Without an entry for it (a cdecl callback, one a dialect cannot write) it stays pointer-sized.
  Renderer plain(*x86_);
  EXPECT_EQ(plain.Declaration(Fn("EnumWindows"), nullptr, "EnumWindows", "user32", "EnumWindows").value->net,
            R"(Public Declare Function EnumWindows Lib "user32" Alias "EnumWindows" (ByVal lpEnumFunc As Integer, ByVal lParam As Integer) As Boolean)");
}

TEST_F(ModelOnFixtures, SaysWhatEachRecordMemberIs) {
  for (const Metadata* md : {x86_.get(), x64_.get()}) {
    const int pointer = md == x86_.get() ? 4 : 8;
    SCOPED_TRACE(pointer);
    const RecordModel r = RecordModelOf(*md, Type("ITEM"), Context());
    ASSERT_TRUE(r.layout.ok);
    ASSERT_EQ(r.why, "");
    EXPECT_TRUE(r.wideText);  // the WCHAR array
    struct Expected {
      const char* name;
      MemberKind kind;
      int count;
    };
    // The anonymous struct's members stand in ITEM itself; `Next` is a keyword.
    const Expected expected[] = {{"cbSize", MemberKind::Number, 0},    {"szName", MemberKind::AnsiChars, 6},
                                 {"szWide", MemberKind::WideChars, 4}, {"lpszText", MemberKind::AnsiText, 0},
                                 {"rc", MemberKind::Record, 0},        {"Anonymous1", MemberKind::Union, 0},
                                 {"x", MemberKind::Number, 0},         {"y", MemberKind::Number, 0},
                                 {"Next_", MemberKind::Number, 0}};
    ASSERT_EQ(r.members.size(), std::size(expected));
    for (size_t i = 0; i < r.members.size(); ++i) {
      SCOPED_TRACE(expected[i].name);
      EXPECT_EQ(r.members[i].name, expected[i].name);
      EXPECT_EQ(r.members[i].kind, expected[i].kind);
      EXPECT_EQ(r.members[i].count, expected[i].count);
    }
    EXPECT_EQ(r.members[4].record, "RECT");
    // The union: pointer-sized, it holds the handle, so 64-bit VBA can write it as one LongPtr.
    EXPECT_EQ(r.members[5].size, pointer);
    EXPECT_EQ(r.members[5].unit, pointer);
    EXPECT_TRUE(r.members[5].holdsPointer);
    EXPECT_EQ(r.members[6].offset, r.members[5].offset + pointer);
    EXPECT_EQ(r.members[7].offset, r.members[6].offset + 4);
    // The union's member takes an enumeration: the record needs its values.
    EXPECT_EQ(r.enumerations, std::vector<const Json*>{&Type("SHOW_WINDOW_CMD")});
  }
  EXPECT_EQ(RecordModelOf(*x86_, Type("USES_LEFT_OUT"), Context()).why, "uses a type left out: UNCATALOGUED");
  EXPECT_EQ(RecordModelOf(*x86_, Type("SAME_NAMES"), Context()).why, "member names equal ignoring case");
}

TEST(PlaceMembers, PadsToCOffsetsAndSizeOrSaysWhatADialectCannotReach) {
  struct Member : MemberPlace {
    int align = 1;
  };
  auto member = [](int offset, int size, int align) {
    Member m;
    m.offset = offset;
    m.size = size;
    m.align = align;
    return m;
  };
  struct Case {
    const char* what;
    std::vector<Member> members;
    int cSize;
    std::string slots;  // m<i> a member, p<n> a pad of n bytes
    Placement::Fault fault;
  };
  const Case cases[] = {
      {"aligned as C", {member(0, 1, 1), member(4, 4, 4)}, 8, "m0 m1", Placement::kNone},
      // VB 6 aligns a Double to 4; C puts it at 8.
      {"a gap before a member", {member(0, 4, 4), member(8, 8, 4)}, 16, "m0 p4 m1", Placement::kNone},
      // C rounds { double; int; } to 16; VB 6, aligning to 4, would stop at 12.
      {"a gap at the end", {member(0, 8, 4), member(8, 4, 4)}, 16, "m0 m1 p4", Placement::kNone},
      // C packs a 4-byte member at 2 (BITMAPFILEHEADER); the dialect aligns it to 4.
      {"a member past C's offset", {member(0, 2, 2), member(2, 4, 4)}, 6, "", Placement::kOffset},
      {"a size past C's", {member(0, 4, 4), member(4, 2, 2)}, 6, "m0 m1", Placement::kSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Placement p = PlaceMembers(c.members, [](const Member& m) { return m.align; }, c.cSize);
    EXPECT_EQ(p.fault, c.fault);
    if (c.fault == Placement::kOffset) {
      EXPECT_EQ(p.at, 1u);
      continue;
    }
    std::string slots;
    for (const auto& slot : p.slots)
      slots += (slots.empty() ? "" : " ") +
               (slot.member < 0 ? "p" + std::to_string(slot.pad) : "m" + std::to_string(slot.member));
    EXPECT_EQ(slots, c.slots);
  }
}

// The one line of a constant that VB 6, VBA 7 and both VB.NET dialects read as C's 32 bits,
// from the model of it; and the values no such line can carry.
TEST(ConstantModel, OneLineEveryDialectReadsAsCsBitsOrWhyNot) {
  struct Case {
    Json value;
    const char* type;
    LiteralForm form;
    bool flags;
    const char* line;  // nullptr: left out
    const char* why;
  };
  const Case cases[] = {
      {3, "Int32", LiteralForm::Decimal, false, "Const C = 3", ""},
      {4, "UInt32", LiteralForm::Hex, false, "Const C = &H4", ""},
      {4, "Int32", LiteralForm::None, true, "Const C = &H4", ""},  // a flag without a header form: hex
      {0x8000, "Int32", LiteralForm::Hex, false, "Const C = 32768", ""},  // &H8000 is an Integer in VB 6
      {0x80000000u, "UInt32", LiteralForm::Decimal, false, "Const C = &H80000000", ""},
      {-2147483647 - 1, "Int32", LiteralForm::Decimal, false, "Const C = &H80000000", ""},
      {-1, "Int32", LiteralForm::Decimal, false, "Const C = -1", ""},
      {-1, "Int32", LiteralForm::Hex, false, "Const C = &HFFFFFFFF", ""},
      {"say \"hi\"", "String", LiteralForm::None, false, "Const C = \"say \"\"hi\"\"\"", ""},
      {"tab\there", "String", LiteralForm::None, false, nullptr, "string not printable ASCII"},
      {0x100000000ull, "UInt64", LiteralForm::Hex, false, nullptr, "64-bit value"},
  };
  for (const auto& c : cases) {
    const ModelConstant model{"C", "C_IN_C", &c.value, c.type, c.form, c.flags, "", "", ""};
    const auto text = Renderer::Constant(model);
    if (c.line) {
      EXPECT_EQ(text.value.value_or("(left out: " + text.why + ")"), c.line) << c.value.dump();
    } else {
      EXPECT_FALSE(text.value) << c.value.dump() << " gave " << *text.value;
      EXPECT_EQ(text.why, c.why) << c.value.dump();
    }
  }
}

}  // namespace
}  // namespace catgen
