#!/usr/bin/env python3
"""Lists every place in the programs' sources where Qt could read a text as markup without the
code having decided that it may.

Qt guesses: a hint (tool tip, "What's this"), a label in its default format and a message box
show a text as rich text when it merely looks like markup (Qt::mightBeRichText), and then draw its
tags and read the pictures it names, even /dev/zero. A window title drops a "[*]". What a peer or
the server sends (a name, a topic, a state text, a link's text, a reason) reaches many of these,
so every one of them decides, where the code makes it:

- hints: setToolTip, setWhatsThis, setTabToolTip and QToolTip::showText take PlainHint(...) (platform/PlainText.h)
  or an empty text; a model's Qt::ToolTipRole answer goes through PlainHint within a few lines;
- labels: every QLabel made (new QLabel, a QLabel on the stack, a class derived from QLabel) has
  its setTextFormat in the same file (the derived class: in its own files); Qt::RichText only
  where RICH below says why; Qt::AutoText never;
- message boxes: a QMessageBox made has setTextFormat(Qt::PlainText); its static helpers
  (QMessageBox::warning and the like, automatic format) are not used;
- window titles: setWindowTitle takes PlainTitle(...), a string literal, an empty text, another
  window's title, or one call of a language lookup (the program's own texts);
- rich text fed by code (setHtml, insertHtml) and desktop notifications (a "Notify" call over
  D-Bus, whose body is markup) only in the files RICH and NOTIFY below name, each with its reason.

Prints one line per finding (file:line: what) and exits 1 when there is any; exits 0 with a
summary otherwise.
"""
import os
import re
import sys

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FOLDERS = ['client', 'platform', 'historyviewer', 'imageviewer', 'notify', 'transfernotify', 'richview']
SKIPPED = ['richview/demo/']

# (file, what the line holds): why the code may show rich text there.
RICH = {
    ('client/messages/TfForum.cpp', 'setTextFormat(Qt::RichText)'):
        'the board\'s path of links: the program\'s own anchors around section names escaped with '
        'toHtmlEscaped',
    ('client/media/hvScreenStreamSend.cpp', 'setTextFormat(Qt::RichText)'):
        'the sharing window\'s name line: the program\'s link around the name escaped with toHtmlEscaped',
    ('client/accounts/TfAuthorisation.cpp', 'setHtml('):
        'the language file\'s remember-password text: its [b] parts in the program\'s own bold, every '
        'part escaped with toHtmlEscaped',
}

# file: why it may send a desktop notification.
NOTIFY = {
    'notify/NotifierPresence.cpp': 'the summary is the notifier\'s window title (plain by the '
                                   'notification protocol); the body, the one field read as markup, '
                                   'is empty',
}

# (file, what the line holds): a hint not shown by Qt's tool tip.
HINT_EXCEPTIONS = {
    ('client/shell/ShellTrayPart.cpp', 'tray->setToolTip(TrayTipShown)'):
        'the tray icon\'s hint: handed to the desktop\'s tray, which shows it as text; the program\'s '
        'name and the server address the user typed',
    ('client/mainform/ShellWindowPart.cpp', 'MainTrayIcon->setToolTip('):
        'the tray icon\'s hint, the program\'s name',
}

# (file, what the line holds): a window title that keeps Qt's reading of "[*]".
TITLE_EXCEPTIONS = {
    ('client/language/LanguageBindings.cpp', 'w->setWindowTitle(text)'):
        'the language file\'s window captions, the program\'s own texts',
    ('client/transfer/TfFilesTransfer.cpp', 'setWindowTitle(t)'):
        'the transfer\'s progress caption, read back as the transfer notifier\'s text',
    ('notify/NotifierWindow.cpp', 'setWindowTitle('):
        'the notifier\'s caption, which it draws itself and sends as the notification\'s summary: '
        'both read the title back as set',
    ('transfernotify/TransferNotifyWindow.cpp', 'setWindowTitle(caption)'):
        'the transfer notifier\'s caption, drawn by the window itself from the title as set',
}

# One call of these is the program's own text (the language file, the program's title).
OWN_TEXT_CALLS = r'(?:lang|Lang|LangString|langText|text|GetLangText|composerLang|viewerText|GetProgramTitle|' \
                 r'ViewerProgramTitle|tr)'
OWN_TITLE = re.compile(r'^(?:QStringLiteral\("[^"]*"\)|"[^"]*"|QString\(\)|\{\}|'
                       r'(?:[\w.>()-]*(?:->|\.))?windowTitle\(\)|'
                       r'PlainTitle\(.*\)|' + OWN_TEXT_CALLS + r'\((?:[^()]|\([^()]*\))*\))$', re.S)
EMPTY = {'QString()', '{}', 'QStringLiteral("")', '""'}


def strip_comments(text):
    """The text with comments and string contents blanked, keeping lines and offsets."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join(ch if ch == '\n' else ' ' for ch in text[i:j]))
            i = j
        elif c == '"' or c == "'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(c + text[i + 1:j] + (c if j < n else ''))
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def call_args(code, open_paren):
    """The top-level arguments of the call whose '(' is at open_paren, and the closing offset."""
    depth, start, args = 0, open_paren + 1, []
    i = open_paren
    while i < len(code):
        c = code[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if depth == 0:
                args.append(code[start:i].strip())
                return args, i
        elif c == ',' and depth == 1:
            args.append(code[start:i].strip())
            start = i + 1
        elif c == '"':
            j = i + 1
            while j < len(code) and code[j] != '"':
                j += 2 if code[j] == '\\' else 1
            i = j
        i += 1
    return args, len(code)


def line_of(code, offset):
    return code.count('\n', 0, offset) + 1


def sources():
    for folder in FOLDERS:
        for root, _dirs, files in os.walk(os.path.join(TOP, folder)):
            for name in sorted(files):
                if not name.endswith(('.cpp', '.h')):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, TOP).replace(os.sep, '/')
                if any(rel.startswith(s) for s in SKIPPED):
                    continue
                with open(path, encoding='utf-8', errors='replace') as f:
                    yield rel, f.read()


def label_classes(files):
    """The classes derived from QLabel, each with whether its own files decide the format."""
    derived = {}
    for rel, text in files.items():
        for m in re.finditer(r'class\s+(\w+)\s*(?:final\s*)?:\s*public\s+QLabel\b', text):
            derived[m.group(1)] = rel
    decided = {}
    for name, rel in derived.items():
        base = rel.rsplit('.', 1)[0]
        own = [files.get(base + '.h', ''), files.get(base + '.cpp', '')]
        decided[name] = any('setTextFormat(Qt::PlainText)' in t for t in own)
    return derived, decided


def check_file(rel, text, derived, decided, out):
    code = strip_comments(text)
    lines = text.split('\n')

    def report(offset, what):
        out.append('%s:%d: %s' % (rel, line_of(code, offset), what))

    def excepted(table, offset):
        line = lines[line_of(code, offset) - 1]
        return any(f == rel and key in line for (f, key) in table)

    # Hints.
    for m in re.finditer(r'(?:->|\.)\s*(setToolTip|setWhatsThis|setTabToolTip|setItemToolTip)\s*\(|(?:QToolTip|QWhatsThis)::showText\s*\(', code):
        args, _ = call_args(code, m.end() - 1)
        if not args:
            continue
        arg = args[1] if m.group(0).startswith(('QToolTip', 'QWhatsThis')) and len(args) > 1 else args[-1]
        if arg in EMPTY or arg.startswith('PlainHint(') or excepted(HINT_EXCEPTIONS, m.start()):
            continue
        report(m.start(), 'a hint not made by PlainHint: ' + arg)
    for m in re.finditer(r'Qt::ToolTipRole', code):
        window = code[m.start():].split('\n', 9)
        if not any('PlainHint(' in w for w in window[:9]):
            report(m.start(), 'a model\'s hint (Qt::ToolTipRole) not made by PlainHint')

    # Labels and message boxes.
    kinds = ['QLabel', 'QMessageBox'] + sorted(derived)
    made = re.compile(r'(?:([\w.\->\[\]]+)\s*=\s*(?:[\w:<>*]+\()*)?new\s+(' + '|'.join(kinds) + r')\b\s*[({]'
                      r'|\b(QLabel|QMessageBox)\s+(\w+)\s*[({;]')
    for m in made.finditer(code):
        if m.group(2):
            kind, var = m.group(2), m.group(1)
        else:
            kind, var = m.group(3), m.group(4)
        if kind in derived and decided.get(kind):
            continue
        if var is None:
            report(m.start(), 'a %s made without a name to decide its text format on' % kind)
            continue
        name = re.split(r'->|\.', var)[-1]
        decision = re.search(r'\b' + re.escape(name) + r'\s*(?:->|\.)\s*setTextFormat\s*\(\s*([\w:]+)', code)
        if not decision:
            report(m.start(), '%s %s has no setTextFormat' % (kind, name))
    for m in re.finditer(r'setTextFormat\s*\(\s*Qt::(RichText|AutoText|MarkdownText)', code):
        if m.group(1) == 'RichText' and excepted(RICH, m.start()):
            continue
        report(m.start(), 'Qt::%s where no reason is given for it' % m.group(1))
    for m in re.finditer(r'QMessageBox::(information|warning|critical|question|about)\s*\(', code):
        report(m.start(), 'QMessageBox::%s shows its text in automatic format' % m.group(1))

    # Window titles.
    for m in re.finditer(r'(?:->|\.|\b)setWindowTitle\s*\(', code):
        if code[max(0, m.start() - 4):m.start()].endswith('void'):
            continue
        args, _ = call_args(code, m.end() - 1)
        if len(args) == 1 and not OWN_TITLE.match(args[0]) and not excepted(TITLE_EXCEPTIONS, m.start()):
            report(m.start(), 'a window title not made by PlainTitle: ' + ' '.join(args[0].split()))

    # Rich text fed by code, and desktop notifications.
    for m in re.finditer(r'\b(setHtml|insertHtml)\s*\(', code):
        if not excepted(RICH, m.start()):
            report(m.start(), '%s where no reason is given for it' % m.group(1))
    for m in re.finditer(r'"Notify"', code):
        if rel not in NOTIFY:
            report(m.start(), 'a desktop notification (its body is markup) where no reason is given')


def main():
    files = dict(sources())
    derived, decided = label_classes(files)
    out = []
    for rel in sorted(files):
        check_file(rel, files[rel], derived, decided, out)
    for line in out:
        print(line)
    if out:
        print('%d places where Qt may read outside text as markup (see scripts/check-plain-text.py)' % len(out))
        return 1
    print('check-plain-text: %d files, every hint, label, message box and window title decided' % len(files))
    return 0


if __name__ == '__main__':
    sys.exit(main())
