// The last line of quarvelingdrome.js: reached only when the whole script arrived and ran, so a
// script cut short (a broken download) is told apart from one that loaded (start.js looks).
Module['scriptComplete'] = true;
