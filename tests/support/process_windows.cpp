/*
 * Has another process hold a file open for as long as a HeldOpen object lives. Two pipes join the
 * two sides: the helper's answer comes back through one, and the write end of the other is kept
 * until the destructor closes it. The constructor returns only once the helper has answered or its
 * output has ended, so held_ is settled by then. The destructor closes its pipe end first and then
 * waits for the process.
 */
#include "heldfile_windows.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace testsupport {

namespace {

std::wstring widen(const std::string& utf8) {
    // The first call only measures. The length is passed explicitly, so n counts no terminating
    // null and the result has none to spoil the joined command line.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

} // namespace

std::string holdFilePath() {
    const char* value = std::getenv("BRELVO_HOLD_FILE");
    return value ? value : "";
}

HeldOpen::HeldOpen(const std::string& path, const std::string& access, const std::string& share,
                   int milliseconds) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childIn = nullptr, childOut = nullptr, fromChild = nullptr, toChild = nullptr;
    if (!::CreatePipe(&childIn, &toChild, &inherit, 0) ||
        !::CreatePipe(&fromChild, &childOut, &inherit, 0)) {
        error_ = "CreatePipe failed";
        return;
    }
    // Only the child's ends are inherited.
    ::SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);

    std::wstring command = L"\"" + widen(holdFilePath()) + L"\" \"" + widen(path) + L"\" " +
                           widen(access) + L" " + widen(share);
    if (milliseconds > 0)
        command += L" " + std::to_wstring(milliseconds);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childIn;
    startup.hStdOutput = childOut;
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer. The
    // parent's copies of the child's ends are closed next: with childOut still open here, the read
    // loop would never see the pipe end if the helper died without answering.
    const bool started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &startup, &info) != 0;
    ::CloseHandle(childIn);
    ::CloseHandle(childOut);
    if (!started) {
        error_ = "cannot start the helper: error " + std::to_string(::GetLastError());
        ::CloseHandle(toChild);
        ::CloseHandle(fromChild);
        return;
    }
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    release_ = toChild;

    // The helper says "held" once the file is open, or "error <code>".
    std::string reply;
    char c;
    DWORD got = 0;
    while (::ReadFile(fromChild, &c, 1, &got, nullptr) && got == 1 && c != '\n')
        reply += c;
    ::CloseHandle(fromChild);
    held_ = reply == "held";
    if (!held_)
        error_ = reply.empty() ? "the helper said nothing" : reply;
}

HeldOpen::~HeldOpen() {
    if (release_)
        ::CloseHandle(static_cast<HANDLE>(release_));
    // The wait has no time limit, so the pipe has to be closed before it.
    if (process_) {
        ::WaitForSingleObject(static_cast<HANDLE>(process_), INFINITE);
        ::CloseHandle(static_cast<HANDLE>(process_));
    }
}

} // namespace testsupport
