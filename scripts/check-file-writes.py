#!/usr/bin/env python3
"""Lists every place in the programs' sources that opens a file for writing outside the writers
that are allowed to.

A file the user has (one chosen in a "Save as", a setting, a message store) is written beside its
place and renamed over it in one step, through hvReplaceFile (platform/FileWrite.h) or the
helpers built on it (SaveUserFile for a "Save as"), so that a full disk or a kill halfway leaves
the earlier file whole. Opening the file itself for writing (QFile with WriteOnly, ReadWrite,
Append or Truncate, QImage::save to a path, open() with O_WRONLY or O_RDWR, fopen for writing,
std::ofstream) cuts it first. The files listed in ALLOWED below may do it, each for the reason
given; any other such line is reported.

Prints one line per finding and exits 1 when there is any; exits 0 with a summary otherwise.
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The folders of the programs' own code (the tests, the tools and the demos write what they like).
FOLDERS = ['client', 'platform', 'historyviewer', 'imageviewer', 'notify', 'transfernotify', 'sysshim',
           'richview']
SKIPPED = ['richview/demo/']

# The ways of opening a file for writing that a line can show.
PATTERNS = [
    re.compile(r'QIODevice::(WriteOnly|ReadWrite|Append|Truncate)'),
    re.compile(r'\bO_(WRONLY|RDWR)\b'),
    re.compile(r'\bQSaveFile\b'),
    re.compile(r'\bfopen\s*\([^;]*"[wa]'),
    re.compile(r'\bofstream\b'),
    # A picture written straight to a path (a buffer, `&buffer`, is no file).
    re.compile(r'\.save\(\s*(?!&)[A-Za-z_][^,)]*,'),
]

# file: why it may open a file for writing itself.
ALLOWED = {
    'platform/FileWrite.cpp': 'the checked replace itself',
    'platform/SingleInstance.cpp': 'the lock file of the running instance, never read for its content',
    'platform/ConfinedFolder.cpp': 'opens what its callers ask for inside a confined folder; the flags only pass',
    'platform/ConfinedFolder.h': 'the same, its declaration',
    'platform/CameraControls.cpp': 'a camera\'s device node, opened for its controls; nothing is written '
                                   'to it, and anything but a character device is closed at once',
    'client/model/MessageStoreFiles.cpp':
        'the message store: appended record by record (cut back on failure), and a new damaged copy '
        '(O_EXCL)',
    'client/chat/files/hvClientLogs.cpp': 'the history logs, appended record by record',
    'historyviewer/LogFiles.cpp': 'the history logs: records cut back in place, a new copy (O_EXCL)',
    'client/composer/ChatFileStore.cpp': 'received files, each a new file (O_EXCL) under a free name',
    'client/transfer/TransferStream.cpp':
        'files received from a peer: new files (O_EXCL), or a file the user chose to resume or replace '
        'while it arrives',
    'client/protocol/ConnectionSocket.cpp': 'the data folder\'s lock file, made once when missing',
    'client/foundation/text/FileHelpers.cpp': 'AppendFileBytes, which appends to files of the program\'s own',
    'client/foundation/pictures/PictureCodec.cpp': 'a picture encoded into a buffer in memory',
    'client/foundation/dialogs/SaveUserFile.cpp': 'a picture encoded into a buffer before the checked replace',
    'client/foundation/wire/TZlib.cpp': 'a buffer in memory',
    'client/foundation/wire/hvDataGet.cpp': 'a buffer in memory',
    'client/messages/PersonalMessagePackets.cpp': 'a buffer in memory',
    'richview/RichView.cpp': 'a buffer in memory',
    'richview/RVWriters.cpp': 'buffers in memory, and the pictures of an HTML export, written into the '
                              'folder made for that export',
}


def findings():
    out = []
    for folder in FOLDERS:
        for root, _dirs, files in os.walk(os.path.join(TOP, folder)):
            for name in files:
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, TOP).replace(os.sep, '/')
                if any(rel.startswith(s) for s in SKIPPED) or rel in ALLOWED:
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    for number, line in enumerate(f, 1):
                        code = line.split('//', 1)[0]
                        if any(p.search(code) for p in PATTERNS):
                            out.append(f'{rel}:{number}: {line.strip()}')
    return out


def main():
    found = findings()
    for line in found:
        print(line)
    if found:
        print(f'{len(found)} place(s) open a file for writing outside the allowed writers: write a user\'s '
              'file through hvReplaceFile (a "Save as" through SaveUserFile), or add the file to ALLOWED in '
              'scripts/check-file-writes.py with the reason it may.')
        return 1
    print('No file is opened for writing outside the allowed writers.')
    return 0


if __name__ == '__main__':
    sys.exit(main())
