// Quiet while SDL probes (see stderr_mute.h): stderr goes to /dev/null and comes back.
#include "shell/sdl/stderr_mute.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

int MuteStderr() {
  std::fflush(stderr);
  const int saved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}
