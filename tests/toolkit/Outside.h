#pragma once
// The world outside the program, for tests: another program that holds the
// clipboard open, what else than text the clipboard may hold, the system
// refusing a step of a clipboard operation, and acts of the user while the
// program waits for the clipboard. Compiled into test and benchmark programs
// only; each toolkit has its own implementation: switches of the in-memory
// toolkit (tests/toolkit/memory), and on Windows the real thing: a helper
// program that holds the clipboard, the system calls themselves failing
// (tests/toolkit/win32).

#include "platform/Toolkit.h"

#include <functional>
#include <memory>

namespace outside {

// Another program that opens the clipboard and holds it open from its
// creation until Release() or its end.
class ClipboardHolder {
  public:
    ClipboardHolder();
    ~ClipboardHolder();
    ClipboardHolder(const ClipboardHolder&) = delete;
    ClipboardHolder& operator=(const ClipboardHolder&) = delete;
    void Release();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Leaves the clipboard holding nothing at all.
void EmptyClipboard();
// Leaves the clipboard holding a small picture and no text.
void PutPictureOnClipboard();

// While it lives, the system fails the next `times` calls of `step` in the
// program's clipboard operations, as it would fail them: each call counts, so
// with Set twice the new text is refused and then the return of the old one.
// On Windows the system call itself fails: GetClipboardData for Read,
// GlobalAlloc, GlobalLock of the program's new memory, EmptyClipboard,
// SetClipboardData. (A clipboard that cannot be opened is a busy one:
// ClipboardHolder.)
class FailingClipboardStep {
  public:
    explicit FailingClipboardStep(tk::clipboard::Step step, int times = 1);
    ~FailingClipboardStep();
    FailingClipboardStep(const FailingClipboardStep&) = delete;
    FailingClipboardStep& operator=(const FailingClipboardStep&) = delete;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// While it lives, `act` runs again and again while the program waits for the
// clipboard, as what the user does meanwhile (press Esc, click).
class WhileClipboardWaits {
  public:
    explicit WhileClipboardWaits(std::function<void()> act);
    ~WhileClipboardWaits();
    WhileClipboardWaits(const WhileClipboardWaits&) = delete;
    WhileClipboardWaits& operator=(const WhileClipboardWaits&) = delete;
};

} // namespace outside
