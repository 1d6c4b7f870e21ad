// sdl_start.cpp -- what the Linux game does before anything else runs, and its own lines on stderr.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/os.h"

namespace {

// A standard descriptor that was closed for us would be handed to the next open: the X connection
// would take descriptor 2 and our lines would go into its socket. Each closed one is opened on
// /dev/null first, read-only for input and write-only for output, as a shell redirect would.
void OpenClosedStandardDescriptors(int, char**, char**) {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      // A lower descriptor was closed too and took this open; it gets its own in its turn.
      dup2(opened, fd);
      close(opened);
    }
  }
}

// Run from the executable's pre-initialisation array: before any shared library's constructor,
// so before any library can open a descriptor of its own.
[[gnu::used,
  gnu::section(".preinit_array")]] void (*const gOpenClosedStandardDescriptors)(int, char**,
                                                                                char**) = OpenClosedStandardDescriptors;

}  // namespace

namespace os {

void ReportLine(const char* ALine) {
  std::string line = ALine;
  line += '\n';
  // Written only when the descriptor can take it now; a line shorter than a pipe's atomic size
  // then goes out whole without waiting. A pipe nobody reads, or one whose reader has gone, drops it.
  pollfd out{STDERR_FILENO, POLLOUT, 0};
  if (poll(&out, 1, 0) != 1 || (out.revents & (POLLERR | POLLHUP | POLLNVAL)) || !(out.revents & POLLOUT)) return;
  // A reader that goes away between the poll and the write would end the program with SIGPIPE.
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  if (write(STDERR_FILENO, line.data(), line.size()) < 0 && errno == EPIPE && !wasPending) {
    const timespec none{};
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace os
