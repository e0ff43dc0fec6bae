// Holds a file open the way another Windows program would, until its standard input
// closes; tests start it to meet a file in use.
//
//   brelvo_hold_file <path> read|write none|read
//
// Prints "held" once the file is open, or "error <code>" when it cannot be opened.

#include <string>
#include <windows.h>

#include <shellapi.h> // needs <windows.h> first

namespace {

void say(const std::string& line) {
    DWORD written = 0;
    const std::string text = line + "\n";
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                &written, nullptr);
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv || argc != 4) {
        say("error usage");
        return 1;
    }
    const std::wstring access = argv[2], share = argv[3];
    const HANDLE file =
        ::CreateFileW(argv[1], access == L"write" ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                      share == L"read" ? FILE_SHARE_READ : 0, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("error " + std::to_string(::GetLastError()));
        return 2;
    }
    say("held");
    char c;
    DWORD got = 0;
    while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
    }
    ::CloseHandle(file);
    return 0;
}
