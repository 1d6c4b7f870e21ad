// png_posix.cpp -- the PNG files on Linux and in the browser's file system; Windows has its own in
// platform/png/wic.
#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/png/png_coder.h"

std::FILE* OpenRegularFile(const std::string& APath) {
  // Opening a FIFO or a device would wait for a writer, or read forever: it is opened without
  // waiting and looked at before any byte is read.
  const int fd = open(APath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat info;
  std::FILE* file = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? fdopen(fd, "rb") : nullptr;
  if (!file) close(fd);
  return file;
}

std::FILE* CreateFileForWriting(const std::string& APath) { return std::fopen(APath.c_str(), "wb"); }
#endif
