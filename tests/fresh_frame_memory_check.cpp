// Built with ThreadSanitizer and with the Linux program's shmat: a shared-memory segment attached
// where a finished thread's stack was is written without a race report.
//
// It sets up what the game met on a busy machine: a thread runs on a stack of its own and ends
// (never joined, as the timed events' threads are not), its stack is unmapped behind the
// detector's back (as the C library unmaps a cached stack), and a segment of the same size is
// attached with the place left to the kernel, as SDL attaches its frame. Without the program's
// shmat, ThreadSanitizer reports the write below as a race with the dead thread and the check
// exits 66; with it, it exits 0. Exits 77 (skipped) when the kernel put the segment elsewhere, so
// that nothing was shown.
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/shm.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t kStackBytes = 1 << 20;

// Relaxed: the thread's end must not be ordered before the write below by the check itself.
std::atomic<long> finishedThread{0};

void* RecordThreadId(void*) {
  finishedThread.store(syscall(SYS_gettid), std::memory_order_relaxed);
  return nullptr;
}

bool ThreadIsGone(long tid) {
  return syscall(SYS_tgkill, getpid(), tid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int main() {
  void* stack =
      mmap(nullptr, kStackBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (stack == MAP_FAILED) return 1;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, kStackBytes);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  if (pthread_create(&thread, &attributes, RecordThreadId, nullptr) != 0) return 1;
  long tid = 0;
  while ((tid = finishedThread.load(std::memory_order_relaxed)) == 0)
    sched_yield();
  while (!ThreadIsGone(tid))
    sched_yield();

  syscall(SYS_munmap, stack, kStackBytes);  // unseen by the detector
  int id = shmget(IPC_PRIVATE, kStackBytes, IPC_CREAT | 0600);
  if (id < 0) return 1;
  void* frame = shmat(id, nullptr, 0);
  shmctl(id, IPC_RMID, nullptr);
  if (frame == reinterpret_cast<void*>(-1)) return 1;
  if (frame != stack) {
    std::printf("SKIP: the segment was attached at %p, not where the stack was (%p)\n", frame,
                stack);
    return 77;
  }
  std::memset(frame, 0x2a, kStackBytes);
  std::printf("the segment over the dead thread's stack was written without a report\n");
  shmdt(frame);
  return 0;
}
