// ResetWorld: the tables as the game window's creation leaves them.
#include "game/world.h"

#include "game/platform.h"

namespace {

constexpr int32_t kEnemyStartX = 800;  // just beyond the right edge
constexpr int32_t kEnemyBoxWidth = 48;
constexpr int32_t kEnemyBoxHeight = 47;

}  // namespace

// ResetWorld must run before LevelFlightLoop or any other timed event, since it writes the shared
// enemy fields and the start tick those events read.
void ResetWorld(GameWorld& world) {
  for (BulletSlot& bullet : world.bullets)
    bullet = BulletSlot{};
  // Every enemy slot is cleared first, the shared fields through Store, so the slots past the
  // roster stay free (alive 0) and EnemyPass skips them.
  for (EnemySlot& enemy : world.enemies) {
    enemy.appearMs = 0;
    enemy.alive = 0;
    Store(enemy.sprite, 0);
    Store(enemy.x, 0);
    enemy.y = 0;
    enemy.width = 0;
    enemy.height = 0;
  }
  int slot = 0;
  // The roster fills slots in order from 0, one row each; its five rows take slots 0 to 4.
  for (const RosterRow& row : kRoster) {
    EnemySlot& enemy = world.enemies[slot++];
    enemy.appearMs = row.appearMs;
    enemy.alive = 1;
    Store(enemy.sprite, IDB_ENEMY);
    Store(enemy.x, kEnemyStartX);
    enemy.y = row.y;
    enemy.width = kEnemyBoxWidth;
    enemy.height = kEnemyBoxHeight;
  }
  // Taken last: EnemyPass measures each appearMs from this tick, so slot 1, at 800 ms, shows
  // first.
  world.startTick = SysTickCount();
}
