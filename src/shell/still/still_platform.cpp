// The still platform (see still_platform.h): the platform services of src/game/platform.h, doing
// nothing but tell the time it was set to.
#include "shell/still/still_platform.h"

#include "game/platform.h"

namespace {

uint32_t stillTick = 0;

}  // namespace

void SetStillTick(uint32_t tick) {
  stillTick = tick;
}

uint32_t SysTickCount() {
  return stillTick;
}

void SysSleep(uint32_t) {}

void SysStartThread(TimedEvent, EventRoutine, GameWorld&, int32_t) {}  // the event does not happen

CueWave SysFindCue(CueId) {
  return {};
}
void SysStartCue(const CueWave&) {}
void SysReleaseCue(const CueWave&) {}
