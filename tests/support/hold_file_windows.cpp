// Holds a file open the way another Windows program would, until its standard input
// closes or, when a time is given, for that many milliseconds; tests start it to meet a
// file in use.
//
//   brelvo_hold_file <path> read|write <sharing> [<milliseconds>]
//
// sharing: none, read, read+write or read+write+delete (what the holder lets others do).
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

bool shareModeOf(const std::wstring& name, DWORD& mode) {
    if (name == L"none")
        mode = 0;
    else if (name == L"read")
        mode = FILE_SHARE_READ;
    else if (name == L"read+write")
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE;
    else if (name == L"read+write+delete")
        mode = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    else
        return false;
    return true;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    DWORD share = 0;
    if (!argv || argc < 4 || argc > 5 || !shareModeOf(argv[3], share)) {
        say("error usage");
        return 1;
    }
    const std::wstring access = argv[2];
    const DWORD milliseconds = argc == 5 ? static_cast<DWORD>(std::stoul(argv[4])) : 0;
    const HANDLE file =
        ::CreateFileW(argv[1], access == L"write" ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                      share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("error " + std::to_string(::GetLastError()));
        return 2;
    }
    say("held");
    if (milliseconds > 0) {
        ::Sleep(milliseconds);
    } else {
        char c;
        DWORD got = 0;
        while (::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), &c, 1, &got, nullptr) && got > 0) {
        }
    }
    ::CloseHandle(file);
    return 0;
}
