// The player's settings on the page: the settings text (settings.h) that settings.js keeps in
// localStorage, read once at the start, written again whenever the player changes one. On the page
// only mute applies; the Linux window's settings in the text are kept as they came.
#include <string_view>

#include "shell/controls/settings.h"
#include "shell/web/page_seam.h"
#include "shell/web/web_shell.h"

namespace {

PlayerSettings settings;

void ApplyMute() {
  SetCuesMuted(settings.muted);
  page_show_mute(settings.muted ? 1 : 0);
}

}  // namespace

void LoadPageSettings() {
  char text[kMaxSettingsBytes + 1];
  const int length = page_load_settings(text, static_cast<int>(sizeof text));
  // Text that is not settings (damaged, or another program's) leaves the defaults: the game plays.
  if (length >= 0) ReadSettings(std::string_view(text, static_cast<size_t>(length)), settings);
  ApplyMute();
}

void TogglePageMute() {
  settings.muted = !settings.muted;
  ApplyMute();
  page_store_settings(FormatSettings(settings).c_str());
}
