// The rules both toolkits follow; see Policy.h.
#include "platform/shared/Policy.h"

#include <algorithm>

namespace tk::policy {

// Turns facts about controls, fetched through the TraitsOf callback, into decisions on focus and
// dialog keys, and guards list positions and counts by throwing the errors built here. Nothing is
// kept between calls and no control is changed. TabStops builds a fresh list for NextStop to walk,
// while DialogKeyFor only names an action and, for a press, its button.
Error OutOfMemory() {
    return Error(kOutOfMemory, u"Out of memory");
}
Error NoWindowForControl() {
    return Error(kObjectNotSet, u"The control's window does not exist");
}
Error InvalidPropertyValue() {
    return Error(kInvalidPropertyValue, u"Invalid property value");
}

void CheckListIndex(std::int32_t position, std::int32_t count) {
    // An empty list accepts only -1, because position 0 already equals the count.
    if (position < -1 || position >= count)
        throw InvalidPropertyValue();
}
void CheckItem(std::int32_t position, std::int32_t count) {
    if (position < 0 || position >= count)
        throw InvalidPropertyValue();
}
void CheckRoomForItem(std::int32_t count) {
    // kMaxItems is the largest signed 32-bit value, so one more item would overflow the count.
    if (count >= kMaxItems)
        throw OutOfMemory();
}
void CheckItemCount(std::int32_t count) {
    if (count < 0)
        throw InvalidPropertyValue();
}

std::vector<Control*> TabStops(const std::vector<Control*>& controls, const TraitsOf& traits) {
    std::vector<Control*> stops;
    for (Control* c : controls) {
        const ControlTraits t = traits(*c);
        if (!t.takesFocus)
            continue;
        if (t.group) {
            // Each element of a group that takes the focus gets here and works out the same stop;
            // only the element that is that stop is added, so the group never appears twice.
            Control* stop = nullptr;
            for (std::int16_t i = 0; i < t.group->Count(); ++i)
                if (t.group->Value(i))
                    stop = &t.group->Element(i);
            if (!stop)
                for (std::int16_t i = 0; i < t.group->Count(); ++i) {
                    Control& e = t.group->Element(i);
                    if (!stop || e.TabIndex() < stop->TabIndex())
                        stop = &e;
                }
            if (stop != c)
                continue;
        }
        stops.push_back(c);
    }
    // Stable, so controls that share a TabIndex keep their order in `controls`.
    std::stable_sort(stops.begin(), stops.end(),
                     [](Control* a, Control* b) { return a->TabIndex() < b->TabIndex(); });
    return stops;
}

Control* NextStop(const std::vector<Control*>& stops, const Control* focused, bool backwards) {
    if (stops.empty())
        return nullptr;
    const auto at = std::find(stops.begin(), stops.end(), focused);
    if (at == stops.end())
        return backwards ? stops.back() : stops.front();
    const std::size_t here = static_cast<std::size_t>(at - stops.begin());
    // Adding the size before taking 1 keeps the unsigned index from wrapping: with 3 stops, back
    // from 0 gives (0 + 3 - 1) % 3 = 2, and forward from 2 gives 0.
    return stops[backwards ? (here + stops.size() - 1) % stops.size() : (here + 1) % stops.size()];
}

namespace {
Button* FindButton(const std::vector<Control*>& controls, const TraitsOf& traits, bool wantDefault) {
    for (Control* c : controls) {
        const ControlTraits t = traits(*c);
        // The unchecked cast below relies on traits setting isButton for Button objects only. The
        // first match in list order wins, whatever its TabIndex.
        if (t.isButton && (wantDefault ? t.isDefault : t.isCancel))
            return static_cast<Button*>(c);
    }
    return nullptr;
}
} // namespace

Button* DefaultButton(const std::vector<Control*>& controls, const TraitsOf& traits) {
    return FindButton(controls, traits, true);
}
Button* CancelButton(const std::vector<Control*>& controls, const TraitsOf& traits) {
    return FindButton(controls, traits, false);
}

DialogKey DialogKeyFor(std::int16_t virtualKey, bool shift, bool ctrl, Control& focused,
                       const std::vector<Control*>& controls, const TraitsOf& traits) {
    DialogKey result;
    switch (virtualKey) {
    case key::Tab:
        if (!ctrl) {
            result.action = DialogKey::Action::MoveFocus;
            result.backwards = shift;
        }
        break;
    case key::Return: {
        const ControlTraits t = traits(focused);
        // Leaves the action at None, so the key stays with the control.
        if (t.wantsEnter)
            break;
        // A focused button takes precedence over the default one.
        result.button = t.isButton ? static_cast<Button*>(&focused) : DefaultButton(controls, traits);
        if (result.button)
            result.action = DialogKey::Action::Press;
        break;
    }
    case key::Escape:
        result.button = CancelButton(controls, traits);
        if (result.button)
            result.action = DialogKey::Action::Press;
        break;
    default:
        break;
    }
    return result;
}

} // namespace tk::policy
