// The last line of quarvelingdrome.js: reached only when the whole script arrived and ran, so a
// script cut short (a broken download) is told apart from one that loaded.
Module.page.scriptComplete = true;
