#pragma once
// The composition: what the user collected, as an ordered list of pieces under
// one scope keyword and in one dialect, and its rendering. A piece is a
// catalogue entry (kind and table position) or text the user typed. The
// composition area shows the rendering, as a text editor's window shows its
// document; the area's text is never read back as the composition.
//
// Rendering: an entry's text in the dialect in force, with the scope keyword
// before every line that opens a statement, then an empty line (the constants
// one Add brings stand together: only the last of them has the empty line
// after it). Typed text stands as typed, whatever the scope and the dialect.
//
// Every change is a step that Undo takes back; a step holds what it changed
// (the pieces it replaced, or the scope or dialect before it), never the text.

#include "catalogue/Catalog.h"
#include "catalogue/EntryNeeds.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

// The scope keywords by their position in the option group.
enum class Scope : std::int16_t { Private = 0, Public = 1 };

// "Private " or "Public ", with the blank that follows it.
std::u16string_view ScopeKeyword(Scope scope);

// The first line that Add really adds of an entry's text under the scope
// keyword: the first statement, with the keyword before it, past an #If line
// or an attribute line above it; of a text without a statement (a comment, an
// empty record) its first line as Add gives it.
std::u16string FirstAddedLine(std::u16string_view entryText, Scope scope);

class Composition {
  public:
    struct Piece {
        bool typed = false;         // text the user typed, kept as typed
        EntryRef entry;             // otherwise the catalogue entry
        std::u16string text;        // what was typed
        bool blankLineAfter = true; // an entry's empty line after it
    };
    static Piece Entry(EntryRef entry, bool blankLineAfter = true);
    static Piece Typed(std::u16string text);

    // Undo keeps this many steps; the oldest go first.
    static constexpr std::size_t kUndoDepth = 200;

    // Entries render from `catalog`, which must outlive the composition.
    explicit Composition(const Catalog& catalog);

    const std::vector<Piece>& Pieces() const { return pieces_; }
    bool Empty() const { return pieces_.empty(); }
    Scope CurrentScope() const { return scope_; }
    std::u16string_view CurrentScopeKeyword() const { return ScopeKeyword(scope_); }
    Dialect CurrentDialect() const { return dialect_; }
    // The entries among the pieces: what is collected.
    std::set<EntryRef> Entries() const;

    // The rendering, rendered again after a change of scope or dialect or an Undo.
    const std::u16string& Text();

    // Appends pieces as one step and returns their rendering: what the end of
    // the text gained. Nothing to append is no step.
    std::u16string Append(std::vector<Piece> pieces);
    // Removes every piece, as one step; false when there was none.
    bool Clear();
    // A new scope or dialect renders every entry anew. Either is a step, with
    // or without entries; true when the rendering changed.
    bool SetScope(Scope scope);
    bool SetDialect(Dialect dialect);
    // The user edited the rendering into `shown`. The pieces wholly before and
    // wholly after the edit stay as they are; the pieces it touched, with what
    // was typed, become one typed piece, joined with typed neighbours. Typing
    // that goes on in the piece the last edit made is the same step. Afterwards
    // Text() is `shown`. False when `shown` is the rendering already.
    bool TakeEdit(std::u16string_view shown);

    bool CanUndo() const { return !steps_.empty(); }
    std::size_t UndoSteps() const { return steps_.size(); }
    // Takes the latest step back; false when there is none.
    bool Undo();

  private:
    struct Step {
        enum class What { Pieces, Scope, Dialect } what = What::Pieces;
        // Pieces: [at, at + inserted) replaced `removed`.
        std::size_t at = 0, inserted = 0;
        std::vector<Piece> removed;
        Scope scope = Scope::Private;   // Scope: the one before
        Dialect dialect = Dialect::VB6; // Dialect: the one before
        bool typing = false;            // a user's edit, which more typing may extend
    };

    bool HoldsEntry() const;
    std::pair<std::size_t, std::size_t> Touched(std::size_t start, std::size_t end) const;
    void Record(Step step);
    bool Switched(Step step);
    void AppendRendering(std::u16string& out, const Piece& piece) const;
    void Render();
    std::size_t StartOf(std::size_t piece) const { return piece == 0 ? 0 : ends_[piece - 1]; }

    const Catalog& catalog_;
    std::vector<Piece> pieces_;
    Scope scope_ = Scope::Private;
    Dialect dialect_ = Dialect::VB6;
    std::vector<Step> steps_;
    // The rendering and where each piece ends in it; stale after a change
    // that renders everything anew.
    std::u16string text_;
    std::vector<std::size_t> ends_;
    bool stale_ = false;
};

} // namespace quorvel
