// The player's settings kept in localStorage (an emscripten JavaScript library; see page_seam.h):
// only the text, under one key; what it says is the game's (settings.h). A page whose storage is
// unavailable (turned off, full, a private window that refuses it) plays with the defaults.
mergeInto(LibraryManager.library, {
  $PageSettings: {
    key: 'quarvelingdrome.settings',
  },

  page_load_settings__deps: ['$PageSettings'],
  page_load_settings: function(text, size) {
    var kept = null;
    try {
      kept = window.localStorage.getItem(PageSettings.key);
    } catch (e) {
      return -1;
    }
    if (typeof kept !== 'string' || lengthBytesUTF8(kept) >= size) return -1;
    return stringToUTF8(kept, text, size);
  },

  page_store_settings__deps: ['$PageSettings'],
  page_store_settings: function(text) {
    try {
      window.localStorage.setItem(PageSettings.key, UTF8ToString(text));
    } catch (e) {
      // Not kept: the setting holds until the page closes.
    }
  },
});
