// Holds a file open for a while, as a virus scanner, the search indexer or a sync client does with
// a file that has just been written:
//   file_holder PATH SHARE MS READY [RELEASE]
// opens PATH for reading, sharing read access only (SHARE "r") or read and write access but not
// deletion (SHARE "rw"), sets the inherited event whose handle value READY is once it holds the
// file, holds it MS milliseconds, or until the inherited event RELEASE is set when that is given,
// and ends with 0. Ends with 1 when it cannot open the file.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

HANDLE HandleOf(const char* value) {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(value, nullptr, 10)));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 && argc != 6) return 2;
  const DWORD share =
      std::strcmp(argv[2], "rw") == 0 ? FILE_SHARE_READ | FILE_SHARE_WRITE : FILE_SHARE_READ;
  const DWORD hold = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10));
  HANDLE file = ::CreateFileA(argv[1], GENERIC_READ, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  ::SetEvent(HandleOf(argv[4]));
  if (argc == 6) {
    ::WaitForSingleObject(HandleOf(argv[5]), hold);
  } else {
    ::Sleep(hold);
  }
  ::CloseHandle(file);
  return 0;
}
