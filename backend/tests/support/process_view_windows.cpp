/*
 * Answers the same questions about processes through the Win32 API. A process counts as running
 * when it can be opened and its handle is not yet signalled. Parent ids come from a process
 * snapshot, and thread counts come from a thread snapshot filtered to this process. process_gone
 * is the negation of running, so a process that cannot be opened also counts as gone.
 */
#include "support/fake_cores.h"

#include <windows.h>

#include <tlhelp32.h>

namespace nimbra::testing {
namespace {

// Returns whether the process with this id exists and has not ended.
bool running(DWORD pid) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) {
    return false;
  }
  // A zero timeout only polls: WAIT_TIMEOUT means the process has not ended, and WAIT_OBJECT_0
  // means it has exited even though its id still opens.
  const bool alive = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return alive;
}

DWORD parent_of(DWORD pid) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    // 0 stands for "no parent found", which is not this process's id, so runs_as_own_child then
    // answers false.
    return 0;
  }
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD parent = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == pid) {
      parent = entry.th32ParentProcessID;
      break;
    }
  }
  CloseHandle(snapshot);
  return parent;
}

}  // namespace

bool process_running(int pid) {
  return running(static_cast<DWORD>(pid));
}

bool process_gone(int pid) {
  return !running(static_cast<DWORD>(pid));
}

bool runs_as_own_child(int pid) {
  const auto id = static_cast<DWORD>(pid);
  return running(id) && parent_of(id) == GetCurrentProcessId();
}

void kill_process(int pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (process != nullptr) {
    TerminateProcess(process, 1);
    // Waits up to five seconds for the process to end, so a check made right after the kill sees
    // it gone.
    WaitForSingleObject(process, 5000);
    CloseHandle(process);
  }
}

int thread_count() {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) {
    // -1 marks a failed snapshot and differs from any real count.
    return -1;
  }
  THREADENTRY32 entry{};
  entry.dwSize = sizeof(entry);
  int count = 0;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    // The snapshot lists every thread on the system, so only those owned by this process are
    // counted.
    count += entry.th32OwnerProcessID == GetCurrentProcessId() ? 1 : 0;
  }
  CloseHandle(snapshot);
  return count;
}

}  // namespace nimbra::testing
