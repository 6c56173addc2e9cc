// Under ThreadSanitizer only: the shared memory that carries each frame to the X server is known to
// the race detector as fresh memory, so no thread that used those addresses before is taken for a
// rival of the frame's writer.
//
// SDL attaches its MIT-SHM frame with shmat(id, nullptr, 0), and the kernel may place the segment
// where a finished thread's stack was (a timed event's thread, unmapped by the C library without
// the detector seeing it). ThreadSanitizer does not watch shmat, so its shadow still holds the dead
// thread's stack writes, and the first frame copied in reads as a data race with a thread that no
// longer exists: a false report. Here, when the caller leaves the place to the kernel, the
// segment's size is first reserved with mmap, which the detector does watch and records as freshly
// written by the calling thread, and the segment is attached over that reservation (SHM_REMAP).
// Built without ThreadSanitizer this file is empty: the program calls the C library's shmat
// directly.
#if defined(__SANITIZE_THREAD__)
#define QUARVELINGDROME_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUARVELINGDROME_THREAD_SANITIZER 1
#endif
#endif

#ifdef QUARVELINGDROME_THREAD_SANITIZER
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/shm.h>

#include <cerrno>

namespace {

using ShmAtFunction = void* (*)(int, const void*, int);

void* const kShmFailed = reinterpret_cast<void*>(-1);

}  // namespace

extern "C" void* shmat(int id, const void* address, int flags) noexcept {
  // The C library's own shmat: the next definition after this program's.
  static const auto libraryShmAt = reinterpret_cast<ShmAtFunction>(dlsym(RTLD_NEXT, "shmat"));
  if (libraryShmAt == nullptr) {
    errno = ENOSYS;  // SDL then sends frames without shared memory
    return kShmFailed;
  }
  shmid_ds segment{};
  if (address != nullptr || shmctl(id, IPC_STAT, &segment) != 0 || segment.shm_segsz == 0) {
    return libraryShmAt(id, address, flags);
  }
  void* place = mmap(nullptr, segment.shm_segsz, PROT_NONE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (place == MAP_FAILED) return libraryShmAt(id, address, flags);
  void* attached = libraryShmAt(id, place, flags | SHM_REMAP);
  if (attached == kShmFailed) {
    munmap(place, segment.shm_segsz);
    return libraryShmAt(id, address, flags);
  }
  return attached;
}
#endif
