#include "ui/main/Composition.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace quorvel {

namespace {

constexpr std::u16string_view kLineBreak = u"\r\n";

// A line that opens a statement, which takes the scope keyword.
bool OpensStatement(std::u16string_view line) {
    for (const std::u16string_view word : {u"Declare ", u"Type ", u"Structure ", u"Const ", u"Delegate "})
        if (line.substr(0, word.size()) == word)
            return true;
    return false;
}

// Appends an entry's text with the scope keyword before every line that opens a
// statement, and before nothing else: not before an attribute line, an #If line, a
// member or a comment. A text without such a line (an empty record, the padding
// entry) gets the keyword in front, unless it is a comment, a directive or an attribute.
void AppendUnderScope(std::u16string& out, std::u16string_view entry, std::u16string_view scope) {
    bool scoped = false;
    std::size_t start = 0;
    const std::size_t first = out.size();
    while (start < entry.size()) {
        std::size_t end = entry.find(kLineBreak, start);
        end = end == std::u16string_view::npos ? entry.size() : end + kLineBreak.size();
        const std::u16string_view line = entry.substr(start, end - start);
        if (OpensStatement(line)) {
            out.append(scope);
            scoped = true;
        }
        out.append(line);
        start = end;
    }
    const char16_t lead = entry.empty() ? u'\0' : entry[0];
    if (!scoped && lead != u'\'' && lead != u'#' && lead != u'<')
        out.insert(first, scope);
}

} // namespace

std::u16string_view ScopeKeyword(Scope scope) {
    return scope == Scope::Public ? u"Public " : u"Private ";
}

std::u16string FirstAddedLine(std::u16string_view entryText, Scope scope) {
    std::u16string added;
    AppendUnderScope(added, entryText, ScopeKeyword(scope));
    const std::u16string_view text = added, keyword = ScopeKeyword(scope);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(kLineBreak, start), text.size());
        const std::u16string_view line = text.substr(start, end - start);
        if (line.substr(0, keyword.size()) == keyword)
            return std::u16string(line);
        start = end + kLineBreak.size();
    }
    return std::u16string(text.substr(0, text.find(kLineBreak)));
}

Composition::Piece Composition::Entry(EntryRef entry, bool blankLineAfter) {
    Piece piece;
    piece.entry = entry;
    piece.blankLineAfter = blankLineAfter;
    return piece;
}

Composition::Piece Composition::Typed(std::u16string text) {
    Piece piece;
    piece.typed = true;
    piece.text = std::move(text);
    return piece;
}

Composition::Composition(const Catalog& catalog) : catalog_(catalog) {}

std::set<EntryRef> Composition::Entries() const {
    std::set<EntryRef> entries;
    for (const Piece& piece : pieces_)
        if (!piece.typed)
            entries.insert(piece.entry);
    return entries;
}

bool Composition::HoldsEntry() const {
    return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& piece) { return !piece.typed; });
}

void Composition::AppendRendering(std::u16string& out, const Piece& piece) const {
    if (piece.typed) {
        out.append(piece.text);
        return;
    }
    AppendUnderScope(out, catalog_.EntryText(piece.entry.kind, piece.entry.index, dialect_),
                     ScopeKeyword(scope_));
    if (piece.blankLineAfter)
        out.append(kLineBreak);
}

void Composition::Render() {
    text_.clear();
    ends_.clear();
    ends_.reserve(pieces_.size());
    for (const Piece& piece : pieces_) {
        AppendRendering(text_, piece);
        ends_.push_back(text_.size());
    }
    stale_ = false;
}

const std::u16string& Composition::Text() {
    if (stale_)
        Render();
    return text_;
}

void Composition::Record(Step step) {
    steps_.push_back(std::move(step));
    if (steps_.size() > kUndoDepth)
        steps_.erase(steps_.begin(),
                     steps_.begin() + static_cast<std::ptrdiff_t>(steps_.size() - kUndoDepth));
}

std::u16string Composition::Append(std::vector<Piece> pieces) {
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(),
                                [](const Piece& piece) { return piece.typed && piece.text.empty(); }),
                 pieces.end());
    std::u16string added;
    if (pieces.empty())
        return added;
    const std::size_t base = text_.size();
    for (const Piece& piece : pieces) {
        AppendRendering(added, piece);
        if (!stale_)
            ends_.push_back(base + added.size());
    }
    if (!stale_)
        text_.append(added);
    Step step;
    step.at = pieces_.size();
    step.inserted = pieces.size();
    Record(std::move(step));
    pieces_.insert(pieces_.end(), std::make_move_iterator(pieces.begin()),
                   std::make_move_iterator(pieces.end()));
    return added;
}

bool Composition::Clear() {
    if (pieces_.empty())
        return false;
    Step step;
    step.removed = std::move(pieces_);
    Record(std::move(step));
    pieces_.clear();
    text_.clear();
    ends_.clear();
    stale_ = false;
    return true;
}

// A switch is always a step, collected or not, so each Undo gives back the
// state before its step; true when it renders an entry differently.
bool Composition::Switched(Step step) {
    Record(std::move(step));
    if (!HoldsEntry())
        return false;
    stale_ = true;
    return true;
}

bool Composition::SetScope(Scope scope) {
    if (scope == scope_)
        return false;
    Step step;
    step.what = Step::What::Scope;
    step.scope = std::exchange(scope_, scope);
    return Switched(std::move(step));
}

bool Composition::SetDialect(Dialect dialect) {
    if (dialect == dialect_)
        return false;
    Step step;
    step.what = Step::What::Dialect;
    step.dialect = std::exchange(dialect_, dialect);
    return Switched(std::move(step));
}

// The pieces an edit of old[start, end) touches, [first, last): those that
// overlap what went; text put in strictly inside a piece touches that piece,
// text put in between two pieces touches neither.
std::pair<std::size_t, std::size_t> Composition::Touched(std::size_t start, std::size_t end) const {
    const auto first =
        static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), start) - ends_.begin());
    if (end > start)
        return {first,
                static_cast<std::size_t>(std::lower_bound(ends_.begin(), ends_.end(), end) - ends_.begin()) +
                    1};
    return {first, first < pieces_.size() && StartOf(first) < start ? first + 1 : first};
}

bool Composition::TakeEdit(std::u16string_view shown) {
    const std::u16string& old = Text();
    const std::size_t n = shown.size(), m = old.size(), common = std::min(n, m);
    std::size_t prefix = 0;
    while (prefix < common && shown[prefix] == old[prefix])
        ++prefix;
    if (prefix == n && prefix == m)
        return false;
    std::size_t suffix = 0;
    while (suffix < common - prefix && shown[n - 1 - suffix] == old[m - 1 - suffix])
        ++suffix;
    if (prefix + suffix == common) {
        // Text only put in or only taken out may have gone at several places
        // that give the same text (a line break typed after a line break): the
        // place is taken where the fewest pieces are touched, the latest of those.
        std::size_t longest = suffix;
        while (longest < common && shown[n - 1 - longest] == old[m - 1 - longest])
            ++longest;
        const std::size_t earliest = common - longest, length = std::max(n, m) - common;
        const auto touches = [&](std::size_t at) {
            const auto [first, last] = Touched(at, m > n ? at + length : at);
            return last - first;
        };
        std::size_t best = prefix, fewest = touches(prefix);
        // The candidates are the pieces' starts, from the last at or before `prefix`.
        auto piece =
            static_cast<std::size_t>(std::upper_bound(ends_.begin(), ends_.end(), prefix) - ends_.begin());
        for (;;) {
            const std::size_t start = StartOf(piece);
            if (fewest == 0 || start < earliest)
                break;
            if (const std::size_t touched = touches(start); touched < fewest) {
                best = start;
                fewest = touched;
            }
            if (piece == 0)
                break;
            --piece;
        }
        suffix += prefix - best;
        prefix = best;
    }
    // old[prefix, removedEnd) became shown[prefix, n - suffix).
    const std::size_t removedEnd = m - suffix;
    auto [first, last] = Touched(prefix, removedEnd);
    // Typed text next to it joins the new piece, so typed pieces never stand side by side.
    if (first > 0 && pieces_[first - 1].typed)
        --first;
    if (last < pieces_.size() && pieces_[last].typed)
        ++last;
    const std::size_t from = first < last ? StartOf(first) : prefix;
    const std::size_t to = first < last ? ends_[last - 1] : prefix;

    std::u16string typed(old.substr(from, prefix - from));
    typed.append(shown.substr(prefix, n - suffix - prefix));
    typed.append(old.substr(removedEnd, to - removedEnd));

    Step step;
    step.at = first;
    step.inserted = typed.empty() ? 0 : 1;
    step.typing = true;
    step.removed.assign(std::make_move_iterator(pieces_.begin() + static_cast<std::ptrdiff_t>(first)),
                        std::make_move_iterator(pieces_.begin() + static_cast<std::ptrdiff_t>(last)));
    if (!steps_.empty() && steps_.back().typing && steps_.back().inserted == 1 && first <= steps_.back().at &&
        steps_.back().at < last) {
        // Typing goes on in the piece the last edit made: one step, which
        // takes back to the pieces before the first keystroke.
        Step& previous = steps_.back();
        const auto mine = step.removed.begin() + static_cast<std::ptrdiff_t>(previous.at - first);
        std::vector<Piece> removed(std::make_move_iterator(step.removed.begin()),
                                   std::make_move_iterator(mine));
        removed.insert(removed.end(), std::make_move_iterator(previous.removed.begin()),
                       std::make_move_iterator(previous.removed.end()));
        removed.insert(removed.end(), std::make_move_iterator(mine + 1),
                       std::make_move_iterator(step.removed.end()));
        previous.at = first;
        previous.inserted = step.inserted;
        previous.removed = std::move(removed);
    } else {
        Record(std::move(step));
    }

    const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(first);
    pieces_.erase(at, pieces_.begin() + static_cast<std::ptrdiff_t>(last));
    // Where the pieces end: those before stay, those after move by the change in length.
    std::vector<std::size_t> ends(ends_.begin(), ends_.begin() + static_cast<std::ptrdiff_t>(first));
    if (!typed.empty()) {
        ends.push_back(from + typed.size());
        pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), Typed(std::move(typed)));
    }
    for (std::size_t i = last; i < ends_.size(); ++i)
        ends.push_back(ends_[i] + n - m);
    ends_ = std::move(ends);
    text_.assign(shown);
    return true;
}

bool Composition::Undo() {
    if (steps_.empty())
        return false;
    Step step = std::move(steps_.back());
    steps_.pop_back();
    switch (step.what) {
    case Step::What::Pieces: {
        const auto at = pieces_.begin() + static_cast<std::ptrdiff_t>(step.at);
        const auto put = pieces_.erase(at, at + static_cast<std::ptrdiff_t>(step.inserted));
        pieces_.insert(put, std::make_move_iterator(step.removed.begin()),
                       std::make_move_iterator(step.removed.end()));
        break;
    }
    case Step::What::Scope:
        scope_ = step.scope;
        break;
    case Step::What::Dialect:
        dialect_ = step.dialect;
        break;
    }
    stale_ = true;
    return true;
}

} // namespace quorvel
