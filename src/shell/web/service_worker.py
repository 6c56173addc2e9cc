"""Writes the page's service worker, SITE_DIR/service-worker.js, from its template: the list of the
files it keeps for playing offline, each with the hash of its bytes, and the hash of them all,
which names its cache. Run after every other file of the page is in place, so that a build that
changes any byte of the page is a new worker with a new cache.

Every file in the folder is kept except the worker itself and the WebAssembly as a script, which
only a page opened from disk loads (and there is no service worker there).

Usage: python3 service_worker.py TEMPLATE SITE_DIR
"""
import base64
import hashlib
import json
import os
import sys

WORKER = 'service-worker.js'
NOT_KEPT = {WORKER, 'quarvelingdrome.wasm.js'}
MARKER = '/* BUILD */ null'


def main():
    template_path, site_dir = sys.argv[1:3]
    with open(template_path, encoding='utf-8') as template:
        text = template.read()
    if text.count(MARKER) != 1:
        sys.exit(f'{template_path}: expected the marker "{MARKER}" once')

    files = []
    whole = hashlib.sha256()
    for name in sorted(os.listdir(site_dir)):
        path = os.path.join(site_dir, name)
        if name in NOT_KEPT or not os.path.isfile(path):
            continue
        with open(path, 'rb') as file:
            digest = hashlib.sha256(file.read()).digest()
        files.append({'name': name,
                      'integrity': 'sha256-' + base64.b64encode(digest).decode('ascii')})
        whole.update(name.encode('utf-8') + b'\0' + digest)
    if 'index.html' not in [file['name'] for file in files]:
        sys.exit(f'{site_dir}: no index.html to keep')

    build = {'hash': whole.hexdigest()[:16], 'files': files}
    text = text.replace(MARKER, json.dumps(build, indent=2))
    with open(os.path.join(site_dir, WORKER), 'w', encoding='utf-8') as worker:
        worker.write(text)


if __name__ == '__main__':
    main()
