"""Writes the page's WebAssembly as a script, for the page opened from disk (file://), where the
browser refuses to fetch the .wasm but still runs a script beside the page.

Usage: python3 wasm_script.py GAME.wasm OUT.wasm.js
"""
import base64
import sys


def main():
    wasm_path, script_path = sys.argv[1:3]
    with open(wasm_path, 'rb') as wasm:
        text = base64.b64encode(wasm.read()).decode('ascii')
    with open(script_path, 'w', encoding='ascii') as script:
        script.write('// The game\'s WebAssembly as base64, for the page opened from disk.\n')
        script.write("self.quarvelingdromeWasm = '" + text + "';\n")


if __name__ == '__main__':
    main()
