#!/usr/bin/env python3
"""Names every function of the given folders that is longer than a limit.

Code generation and key handling grow by accretion; a long function there is
where the next fault hides, so CI keeps them short. A function is a heading
that ends with "{" after a parameter list, which may run over several lines
(not a control statement, a type or an initialiser), up to its matching "}";
lambdas count toward the function around them. Tests are not looked at.

Usage: function_length.py LIMIT FOLDER...
"""
import pathlib
import re
import sys

NOT_A_FUNCTION = re.compile(
    r'^\s*(if|for|while|switch|else|do|case|namespace|struct|class|enum|union|extern|try|catch)\b')
LITERALS = re.compile(r'"([^"\\]|\\.)*"|\'([^\'\\]|\\.)*\'')


def heading_start(lines, i):
    """The line where the parameter list that closes on line i opens, or None:
    a heading may run over several lines."""
    balance = 0
    for k in range(i, max(-1, i - 12), -1):
        text = LITERALS.sub('', lines[k]).split('//')[0]
        balance += text.count(')') - text.count('(')
        if balance <= 0 and '(' in text:
            return k
    return None


def long_functions(path, limit):
    lines = path.read_text(errors='replace').split('\n')
    for i, line in enumerate(lines):
        head = line.rstrip()
        if not head.endswith('{') or NOT_A_FUNCTION.match(head) or head.lstrip().startswith(('}', '//')):
            continue
        start = i
        if '(' not in head:
            if ')' in head:
                start = heading_start(lines, i)
            elif not (i > 0 and ')' in lines[i - 1]):
                continue
        if start is None or NOT_A_FUNCTION.match(lines[start]) or '=' in lines[start].split('(')[0]:
            continue
        head = lines[start].rstrip()
        depth, j = 0, i
        while j < len(lines):
            text = LITERALS.sub('', lines[j]).split('//')[0]
            depth += text.count('{') - text.count('}')
            if depth <= 0:
                break
            j += 1
        if j - start + 1 > limit:
            yield j - start + 1, start + 1, head.strip()


def main():
    limit = int(sys.argv[1])
    found = []
    for folder in sys.argv[2:]:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix in ('.cc', '.h') and not path.name.endswith('_test.cc'):
                found += [(n, f'{path}:{line}', head) for n, line, head in long_functions(path, limit)]
    for n, where, head in sorted(found, reverse=True):
        print(f'{where}: {n} lines: {head[:70]}')
    if found:
        print(f'function_length: cut the functions above into named steps of at most {limit} lines',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
