"""Writes the page's sounds as a script: each cue's whole RIFF WAVE image as base64, under the cue's
number. The page loads it once its first frame is on the screen, served or opened from disk
(file://, where a page may not fetch files but may still run a script beside it).

Usage: python3 sounds_script.py OUT.js NUMBER=FILE.wav...
"""
import base64
import sys


def main():
    script_path, cues = sys.argv[1], sys.argv[2:]
    if not cues:
        sys.exit('sounds_script.py: no sounds given')
    entries = []
    for cue in cues:
        number, _, path = cue.partition('=')
        if not number.isdigit() or not path:
            sys.exit(f'sounds_script.py: "{cue}" is not NUMBER=FILE')
        with open(path, 'rb') as wave:
            data = wave.read()
        if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
            sys.exit(f'sounds_script.py: {path} is not a RIFF WAVE file')
        entries.append(f"  {int(number)}: '{base64.b64encode(data).decode('ascii')}'")
    with open(script_path, 'w', encoding='ascii') as script:
        script.write('// The game\'s sounds as base64 RIFF WAVE images, by cue number.\n')
        script.write('self.quarvelingdromeSounds = {\n' + ',\n'.join(entries) + '\n};\n')


if __name__ == '__main__':
    main()
