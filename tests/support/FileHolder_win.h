// Another program that holds a file open for a while (file_holder, built beside the tests), as a
// virus scanner, the search indexer or a sync client does with a file that has just been written;
// and the time a step takes, to tell a step that waited out the hold from one that did not.
// Starting a program and its steps take many times longer on an emulated processor: the waits
// for the holder are stretched by the time scale, and a hold that has to outlast the steps under
// test lasts until the test releases it, however long they take.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/Library.h"
#include "tests/support/TimeScale.h"

namespace test_support {

class FileHolder {
 public:
  // A hold that ends only when the test calls Release (or, should the test never do so, after
  // a minute at the native time scale).
  static constexpr int kUntilReleased = -1;

  // Holds `path` for `ms` milliseconds, or until released, sharing read access only (share "r")
  // or read and write access but not deletion ("rw"); returns once it holds the file, or has
  // ended without.
  FileHolder(const std::string& path, const char* share, int ms) {
    SECURITY_ATTRIBUTES security = {sizeof security, nullptr, TRUE};
    ready_ = ::CreateEventA(&security, TRUE, FALSE, nullptr);
    const std::string program = rt::ExecutableDir() + "\\file_holder.exe";
    std::string command = "\"" + program + "\" \"" + path + "\" " + share + " " +
                          std::to_string(ms == kUntilReleased ? Scaled(60000) : ms) + " " +
                          std::to_string(reinterpret_cast<std::uintptr_t>(ready_));
    if (ms == kUntilReleased) {
      release_ = ::CreateEventA(&security, TRUE, FALSE, nullptr);
      command += " " + std::to_string(reinterpret_cast<std::uintptr_t>(release_));
    }
    // Now and then 64-bit Wine cannot lay out a new process ("failed to map the shared user
    // data"), which then ends before its program runs: a holder that ended without holding the
    // file is started again, twice at the most.
    for (int tries = 0; tries < 3; ++tries) {
      STARTUPINFOA startup = {};
      startup.cb = sizeof startup;
      if (!::CreateProcessA(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                            nullptr, &startup, &process_)) {
        return;
      }
      HANDLE either[] = {ready_, process_.hProcess};
      const DWORD woke = ::WaitForMultipleObjects(2, either, FALSE, StartMs());
      held_ = woke == WAIT_OBJECT_0;
      if (woke != WAIT_OBJECT_0 + 1) return;
      ::CloseHandle(process_.hThread);
      ::CloseHandle(process_.hProcess);
      process_ = {};
    }
  }
  ~FileHolder() {
    if (process_.hProcess) {
      if (::WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) {
        ::TerminateProcess(process_.hProcess, 255);
      }
      ::CloseHandle(process_.hThread);
      ::CloseHandle(process_.hProcess);
    }
    ::CloseHandle(ready_);
    if (release_) ::CloseHandle(release_);
  }
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;

  bool Held() const { return held_; }
  // Ends a hold until released.
  void Release() {
    if (release_) ::SetEvent(release_);
  }
  // Whether it has let the file go and ended as it should.
  bool Ended() const {
    DWORD code = 1;
    return process_.hProcess &&
           ::WaitForSingleObject(process_.hProcess, StartMs()) == WAIT_OBJECT_0 &&
           ::GetExitCodeProcess(process_.hProcess, &code) && code == 0;
  }

 private:
  // What a holder may take to start, or to end once its hold is over.
  static DWORD StartMs() { return static_cast<DWORD>(Scaled(20000)); }

  HANDLE ready_ = nullptr;
  HANDLE release_ = nullptr;
  PROCESS_INFORMATION process_ = {};
  bool held_ = false;
};

// What the steps of writing one file may wait on other programs' holds, all together: about two
// seconds.
constexpr ULONGLONG kHoldWaitMs = 2000;
// The most that writing a file may take while a hold outlasts that wait: the wait, and the steps
// themselves, which take longer on a slower processor.
inline ULONGLONG WaitAndStepsMs() {
  return kHoldWaitMs + static_cast<ULONGLONG>(Scaled(800));
}

// Milliseconds that `step` takes.
template <class Step>
ULONGLONG MsOf(Step step) {
  const ULONGLONG start = ::GetTickCount64();
  step();
  return ::GetTickCount64() - start;
}

}  // namespace test_support
