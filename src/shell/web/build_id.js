// First in quarvelingdrome.js: the id of the build this script belongs to, written over the
// placeholder by build_id.py after the link. The WebAssembly carries the same id in its custom
// section "quarvelingdrome.build"; start.js compares them before it starts the game.
Module['buildId'] = '@QUARVELINGDROME_BUILD_ID@';
