#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The translation check: every text a window shows has its simplified Chinese translation.

    check_translations.py --lupdate LUPDATE --root SOURCES --ts FILE --allowed LIST --work DIR
    check_translations.py --lupdate LUPDATE --root SOURCES --ts FILE --allowed LIST --update
    check_translations.py --root SOURCES --allowed LIST --folders

The folders scanned are every folder of the tree with C++ sources or forms, less those the
allow-list names as reaching no window: a new folder is scanned until it is named there.

1. lupdate brings a copy of the .ts up to date with those folders; read as XML, every
   message must have a finished translation that is not empty (each plural form too).
   A text lupdate had to add comes in unfinished, whatever comment stands beside it.
2. No string literal outside tr() and its kin may be plain English words, unless the
   allow-list names the text (the specification's own English texts) or its file.

--update rewrites the .ts itself (new texts come in unfinished, to be translated);
--folders prints the folders scanned, one a line. Exit status 1 lists every fault found.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

SOURCE_SUFFIXES = ('.cpp', '.h', '.ui')
# Calls whose string arguments are translated (or marked for translation).
TRANSLATING = {'tr', 'translate', 'QT_TR_NOOP', 'QT_TRANSLATE_NOOP', 'QT_TRANSLATE_NOOP3', 'QT_TR_N_NOOP',
               'QT_TRANSLATE_N_NOOP', 'qtTrId', 'QT_TRID_NOOP'}
# Calls whose texts go to a log or a terminal, never to a window.
LOGGING = {'qWarning', 'qDebug', 'qInfo', 'qCritical', 'qFatal', 'fprintf', 'printf', 'perror'}
# Plain English: a word of two letters or more, then at least one more word.
ENGLISH = re.compile(r"[A-Za-z][a-z]+(?: +[A-Za-z%(\"'][^ ]*)+")
# SQL names its keywords in capitals; prose does not.
SQL = re.compile(r'\b(SELECT|INSERT|UPDATE|DELETE|CREATE|ALTER|DROP|GRANT|REVOKE|WHERE|FROM|JOIN|PRAGMA|'
                 r'VALUES|REFERENCES|PRIMARY|CONSTRAINT|RETURNING|LANGUAGE|ORDER BY|GROUP BY|NOT NULL|'
                 r'REAL|TEXT|INTEGER|BIGINT|DESC|ASC)\b')


class Allowed:
    def __init__(self, path):
        self.texts, self.files, self.folders = set(), set(), set()
        with open(path, encoding='utf-8') as lines:
            for number, line in enumerate(lines, 1):
                line = line.rstrip('\n')
                if not line.strip() or line.startswith('#'):
                    continue
                kind, _, value = line.partition(': ')
                value = value.split(' # ', 1)[0]
                if kind == 'text':
                    self.texts.add(value)
                elif kind == 'file':
                    self.files.add(value.strip())
                elif kind == 'folder':
                    self.folders.add(value.strip().rstrip('/'))
                else:
                    sys.exit(f'{path}:{number}: neither text, file nor folder: {line}')


def scanned_folders(root, allowed):
    """Every folder with sources, at the highest level not named as reaching no window."""
    folders = []
    for current, subfolders, files in os.walk(root):
        relative = os.path.relpath(current, root).replace(os.sep, '/')
        if relative != '.' and (relative in allowed.folders or relative.split('/')[0].startswith(('.', 'build'))):
            subfolders[:] = []
            continue
        subfolders.sort()
        named_below = any(f == relative or f.startswith(relative + '/') for f in allowed.folders)
        if relative != '.' and not named_below and any(f.endswith(SOURCE_SUFFIXES) for f in files):
            folders.append(relative)
            subfolders[:] = []
    return folders


def tokens(source):
    """(kind, text) of C++ source: 'literal', 'name' or 'mark'; comments and preprocessor
    lines left out."""
    i, n, line_start = 0, len(source), True
    while i < n:
        c = source[i]
        if source.startswith('//', i):
            end = source.find('\n', i)
            i = n if end < 0 else end
        elif source.startswith('/*', i):
            end = source.find('*/', i + 2)
            i = n if end < 0 else end + 2
        elif c == '\n':
            line_start = True
            i += 1
        elif c.isspace():
            i += 1
        elif c == '#' and line_start:
            while i < n and source[i] != '\n':
                i += 2 if source.startswith('\\\n', i) else 1
        else:
            line_start = False
            raw = re.match(r'(?:u8|u|L|U)?R"([^(\s]*)\(', source[i:])
            quoted = re.match(r'(?:u8|u|L|U)?"((?:[^"\\\n]|\\.)*)"', source[i:])
            char = re.match(r"(?:u8|u|L|U)?'(?:[^'\\\n]|\\.)*'", source[i:])
            name = re.match(r'[A-Za-z_][A-Za-z0-9_]*', source[i:])
            if raw:
                end = source.find(')' + raw.group(1) + '"', i + raw.end())
                yield 'literal', source[i + raw.end():end]
                i = end + len(raw.group(1)) + 2
            elif quoted:
                yield 'literal', quoted.group(1)
                i += quoted.end()
            elif char:
                i += char.end()
            elif name:
                yield 'name', name.group(0)
                i += name.end()
            else:
                yield 'mark', c
                i += 1


def untranslated_literals(source):
    """The string literals outside the arguments of tr() and its kin and of the log calls;
    literals side by side count as one."""
    open_calls, called, previous = [], None, None
    found = []
    for kind, text in tokens(source):
        if kind == 'literal':
            if previous == 'literal':
                found[-1] = (found[-1][0] + text, found[-1][1])
            else:
                found.append((text, any(open_calls)))
        elif kind == 'name':
            called = text if text in TRANSLATING or text in LOGGING else None
        elif text == '(':
            open_calls.append(called is not None)
            called = None
        elif text == ')':
            if open_calls:
                open_calls.pop()
            called = None
        else:
            called = None
        previous = kind
    return [text for text, inside in found if not inside]


def untranslated_forms(path):
    """The texts of a form that uic leaves untranslated (notr="true")."""
    tree = ElementTree.parse(path)
    return [element.text or '' for element in tree.iter('string') if element.get('notr') == 'true']


def english_texts(root, folders, allowed):
    faults = []
    for folder in folders:
        for current, subfolders, files in os.walk(os.path.join(root, folder)):
            subfolders.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(current, name)
                relative = os.path.relpath(path, root).replace(os.sep, '/')
                if relative in allowed.files:
                    continue
                if name.endswith('.ui'):
                    texts = untranslated_forms(path)
                else:
                    with open(path, encoding='utf-8') as file:
                        texts = untranslated_literals(file.read())
                for text in texts:
                    if (text.isascii() and ENGLISH.search(text) and not SQL.search(text)
                            and text not in allowed.texts):
                        faults.append(f'{relative}: "{text}" is shown in English (tr() it, or name it in the allow-list)')
    return faults


def missing_translations(ts_path):
    faults = []
    for context in ElementTree.parse(ts_path).getroot().iter('context'):
        context_name = context.findtext('name', '')
        for message in context.iter('message'):
            source = message.findtext('source', '')
            comment = message.findtext('comment')
            translation = message.find('translation')
            where = f'{context_name}: "{source}"' + (f' ({comment})' if comment else '')
            kind = translation.get('type') if translation is not None else 'missing'
            if kind in ('vanished', 'obsolete'):
                continue
            forms = translation.findall('numerusform') if translation is not None else []
            texts = [form.text or '' for form in forms] if forms else [
                (translation.text or '') if translation is not None else '']
            if kind == 'unfinished':
                faults.append(f'{where} has no translation')
            elif any(not text.strip() for text in texts):
                faults.append(f'{where} has an empty translation')
    return faults


def run_lupdate(lupdate, root, folders, ts_path):
    command = [lupdate, '-no-obsolete', '-locations', 'none',
               *[os.path.join(root, folder) for folder in folders], '-ts', ts_path]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit(f'lupdate failed ({done.returncode}):\n{done.stdout}')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--lupdate')
    parser.add_argument('--root', required=True)
    parser.add_argument('--ts')
    parser.add_argument('--allowed', required=True)
    parser.add_argument('--work')
    parser.add_argument('--update', action='store_true')
    parser.add_argument('--folders', action='store_true')
    options = parser.parse_args()
    allowed = Allowed(options.allowed)
    folders = scanned_folders(options.root, allowed)
    if options.folders:
        print('\n'.join(folders))
        return 0
    if options.update:
        run_lupdate(options.lupdate, options.root, folders, options.ts)
        return 0

    os.makedirs(options.work, exist_ok=True)
    copy = os.path.join(options.work, os.path.basename(options.ts))
    shutil.copyfile(options.ts, copy)
    run_lupdate(options.lupdate, options.root, folders, copy)
    faults = missing_translations(copy) + english_texts(options.root, folders, allowed)
    if faults:
        print(f'Texts a window shows without their translation in {options.ts} (cmake --build <build> '
              '--target translations-update, then translate them):', file=sys.stderr)
        for fault in faults:
            print(f'  {fault}', file=sys.stderr)
        return 1
    print(f"every shown text has its translation (scanned: {' '.join(folders)})")
    return 0


if __name__ == '__main__':
    sys.exit(main())
