"""Marks the page's script and its WebAssembly as one build: an id made from the bytes of both, as
the link left them, is appended to the WebAssembly as a custom section and written into the script
in place of its placeholder (build_id.js). start.js compares the two before it starts the game, so
a page whose files come from different builds says so instead of failing in some stranger way.
The id depends on nothing but the two files, so the same sources build the same bytes.

Run once after each link, before the WebAssembly is copied anywhere (wasm_script.py, the service
worker).

Usage: python3 build_id.py GAME.js GAME.wasm
"""
import hashlib
import sys

PLACEHOLDER = b'@QUARVELINGDROME_BUILD_ID@'
SECTION = b'quarvelingdrome.build'


def leb128(value):
    out = bytearray()
    while True:
        byte = value & 0x7f
        value >>= 7
        out.append(byte | (0x80 if value else 0))
        if not value:
            return bytes(out)


def main():
    script_path, wasm_path = sys.argv[1:3]
    with open(script_path, 'rb') as script:
        text = script.read()
    with open(wasm_path, 'rb') as wasm:
        module = wasm.read()
    if text.count(PLACEHOLDER) != 1:
        sys.exit(f'{script_path}: expected the build id placeholder once (is it marked already?)')
    if module[:4] != b'\0asm':
        sys.exit(f'{wasm_path}: not WebAssembly')

    build_id = hashlib.sha256(text + b'\0' + module).hexdigest()[:16].encode('ascii')
    name = leb128(len(SECTION)) + SECTION
    section = b'\0' + leb128(len(name) + len(build_id)) + name + build_id
    with open(wasm_path, 'wb') as wasm:
        wasm.write(module + section)
    with open(script_path, 'wb') as script:
        script.write(text.replace(PLACEHOLDER, build_id))


if __name__ == '__main__':
    main()
