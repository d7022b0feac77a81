// The VB.NET x64 rendering rules (NET64 100 and NET64 101): declarations for 64-bit
// .NET processes, Unicode where Windows offers it, IntPtr for everything pointer-sized.
// The entries keep the shared names of the other dialects; every rule lives in
// render_net64.cpp next to the row it produces.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "metadata.hpp"
#include "render.hpp"

namespace catgen {

// `Runtime.InteropServices.` + name: resolves through the System import that every
// VB.NET project has, so the rows compile without an Imports line of their own.
std::string Interop(const std::string& name);

// Rule "optional pointers" in VB.NET (both dialects): a pointer to a number, a handle or a
// structure that may be null is a one-element array, in and out:
// `<Runtime.InteropServices.In, Runtime.InteropServices.Out> ByVal lpdwProcessId As Integer()`.
// The caller passes Nothing for null or `Dim pid(0) As Integer`; no scalar converts to it,
// so a call that passes the value itself does not compile.
std::string OptionalPointerParameter(const std::string& name, const std::string& type);

struct Net64Record {
    std::string body; // the lines after `Structure NAME`, joined by LF, `End Structure` included
    bool unicode = false;
    int pack = 8; // C's packing: below 8 the record says `Pack:=`
    int size = 0, align = 1;
    std::vector<std::pair<std::string, int>> offsets; // C member name -> offset, for the C check
    std::vector<std::string> types;                   // the types its member lines name, in order

    // The whole record under `name`, its attribute line first where it holds wide text.
    std::string Text(const std::string& name) const;
};

struct Net64Declaration {
    std::string text;
    std::vector<int> widths;    // bytes on x86-64: the result's (0 for a Sub), then each parameter's
    std::vector<bool> integral; // which of them are plain numbers, whose width C decides
    std::vector<std::string> types; // the types the line names, in its order
};

class Net64Renderer {
  public:
    // `x64` reads the metadata for x86-64.
    explicit Net64Renderer(const Metadata& x64) : md_(x64) {}

    // The shared catalogue names of x64 records, by their metadata definition.
    void SetRecordNames(std::map<const Json*, std::string> names) { recordNames_ = std::move(names); }
    void SetGuidAvailable(bool available) { guidAvailable_ = available; }

    Result<Net64Record> Record(const Json& def);
    // The catalogue name of a record this dialect can write, else nothing.
    std::optional<std::string> Named(const Json& def) {
        auto named = recordNames_.find(&def);
        if (named == recordNames_.end() || !Record(def).value)
            return std::nullopt;
        return named->second;
    }
    bool GuidAvailable() const { return guidAvailable_; }
    // The callback types the catalogue may carry, by their x64 definition.
    void SetCallbacks(const CallbackTable* callbacks) { callbacks_ = callbacks; }
    // `Delegate Function WNDENUMPROC(ByVal hwnd As IntPtr, ByVal n As IntPtr) As Integer`, with
    // the types it names; or why this dialect cannot write it.
    Result<std::pair<std::string, std::vector<std::string>>> Callback(const Json& def);
    std::optional<std::string> CallbackName(const Json& def) {
        if (!callbacks_ || !callbacks_->count(&def) || !Callback(def).value)
            return std::nullopt;
        return callbacks_->at(&def).name;
    }

    // `fn` (the x64 definition of the export to call) under the shared name `name`, called
    // as `alias` in `lib`; `unicode` when fn is the W form of an A/W pair. `cWidths` (result first, then the
    // parameters) are the x86-64 C prototype's: a number takes C's width. `wideTwin`, for an
    // ANSI entry, tells its text from bytes.
    Result<Net64Declaration> Declaration(const Json& fn, const std::string& name, const std::string& lib,
                                         const std::string& alias, bool unicode,
                                         const std::vector<int>* cWidths = nullptr,
                                         const Json* wideTwin = nullptr);

    // The one comment line of an entry this dialect cannot express:
    // `' FLOATING_SAVE_AREA: 64-bit Windows lacks this structure`.
    static std::string Comment(const std::string& name, const std::string& why);

  private:
    const Metadata& md_;
    std::map<const Json*, std::string> recordNames_;
    std::map<const Json*, Result<Net64Record>> records_;
    std::map<const Json*, bool> inProgress_;
    bool guidAvailable_ = false;
    const CallbackTable* callbacks_ = nullptr;
    std::map<const Json*, Result<std::pair<std::string, std::vector<std::string>>>> callbackTexts_;
};

} // namespace catgen
