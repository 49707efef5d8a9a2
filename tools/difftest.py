#!/usr/bin/env python3
"""Differential test of vexelpas against Free Pascal.

Generates random small programs in the part of Pascal that README.md says
vexelpas accepts, compiles each with vexelpas and runs it with vexelrun, and
compiles the same text with `fpc -Mtp` and runs it. A program whose output
differs, or that vexelpas refuses, is reported (and kept with --keep).

    python3 tools/difftest.py --kit build/kit --seed 1 --count 500 --keep /tmp/fails

Every value the programs compute stays within -30000..30000 for integers
(stored integers within -1000..1000, so that any sum or product of two
small ones still fits a 16-bit word) and within -10^9..10^9 for longints:
each expression's range is followed while it is built, and a value that
could leave its range is cut with mod. Division and mod are only by
constants or by expressions that cannot be 0. A for counter is never read
after its loop, which Pascal leaves undefined.

Besides, the programs hold what earlier faults were found in: literals of
every printable character (a quote written twice among them), names that
are 68000 registers, assembler words or the kit's own labels, arrays past
32 KB (touched at a few elements), and guarded conditions whose right side
would fault unless the left side stops it ("(i >= 1) and (i <= 5) and
(a[i] > 0)", "(x <> 0) and (y div x > 2)"), which both compilers compute
only as far as the left side leaves open.

The programs keep to what both compilers give the same meaning:
- a condition's right side has no side effect, so where both sides are
  computed the order does not matter;
- functions called inside expressions change nothing but their own locals
  (a function with var parameters is only called as a whole right side);
- arrays passed without var are never changed, neither through the
  parameter nor through a global, since vexelpas passes them by address;
- shr and shl only shift values that are not negative;
- no byte or word variables (a byte is a 16-bit integer in vexelpas);
- char elements and fields are written as ord(...), since vexelpas writes
  them as their number;
- ord of a char or boolean stands as (ord(x) + 0): fpc takes it without
  sign, so that not ord(c) stays in 8 bits and -9 <= 180 + ord(c) is false;
- an operation without a longint operand stays within the word range, and
  a longint literal that fits a word counts as a word, as vexelpas computes
  such operations (and abs, sqr of them) in words;
- a ";" before an else outside a case is the kit's own leniency: the text
  for fpc has it removed, and only there do the two texts differ besides
  the program header and the uses line.
"""

import argparse
import concurrent.futures
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

INT_STORE = 1000  # stored integers lie within -INT_STORE..INT_STORE
INT_LIMIT = 30000  # every integer value computed lies within this
LONG_STORE = 200000
LONG_LIMIT = 10**9
CHAR_LO, CHAR_HI = 97, 122  # stored chars are 'a'..'z'
MAX_TEXT = 200  # vexelpas takes calculations of at most 255 characters
DEEP_TEXT = 150  # an assignment deeper than the registers reach

# Names that are 68000 registers, assembler words or labels of the program
# that vexelpas writes: variables and routines like any other.
SPECIAL_NAMES = ['d0', 'd1', 'd3', 'd7', 'a0', 'a1', 'a6', 'a7', 'sp', 'sr', 'ccr', 'usp', 'pc', 'move', 'lea',
                 'rts', 'jsr', 'bra', 'dc', 'ds', 'bss', 'even', 'xdef', 'equ', 'section', 'stack', 'calc_stack',
                 'main', 'comment', 'moveq', 'clr', 'tst', 'cmp', 'beq']

MUL, ADD, REL = 2, 1, 0  # precedence levels; 3 is a factor
FACTOR = 3


class Node:
    """An expression: its text, precedence level, type and value range."""

    def __init__(self, text, prec, ty, lo, hi):
        self.text, self.prec, self.ty, self.lo, self.hi = text, prec, ty, lo, hi
        # fpc types ord of a char or boolean without sign: not, pred and
        # succ of it stay in 8 bits (not ord('a') is 158), and a constant
        # beside it makes a 64-bit unsigned sum (-9 <= 180 + ord(c) is
        # false); the generator writes (ord(c) + 0) where a number is wanted
        self.narrow = text.startswith('ord(') and prec == FACTOR

    def at(self, prec):
        return self.text if self.prec >= prec else '(' + self.text + ')'


def limit_of(ty):
    return LONG_LIMIT if ty == 'long' else INT_LIMIT


def store_of(ty):
    if ty == 'long':
        return (-LONG_STORE, LONG_STORE)
    if ty == 'int':
        return (-INT_STORE, INT_STORE)
    if ty == 'char':
        return (CHAR_LO, CHAR_HI)
    return (0, 1)


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


def bits_bound(lo, hi):
    m = max(abs(lo), abs(hi), 1)
    k = 1
    while (1 << k) <= m:
        k += 1
    return (-(1 << k) if lo < 0 else 0, (1 << k) - 1)


class Slot:
    """A place that holds values: a variable, parameter, array or record."""

    def __init__(self, name, ty, dims=(), rec=None, mode='', open_array=False):
        self.name, self.ty, self.dims, self.rec = name, ty, list(dims), rec
        self.mode, self.open_array = mode, open_array
        self.local = self.param = False


class Record:
    def __init__(self, name, fields):
        self.name, self.fields = name, fields  # fields: [(name, ty, dims)]


class Routine:
    def __init__(self, name, kind, params, result, recursive, pure):
        self.name, self.kind, self.params, self.result = name, kind, params, result
        self.recursive, self.pure = recursive, pure
        self.cost = 1


class Scope:
    """What the statements being generated may read, write and call."""

    def __init__(self, slots, routine=None):
        self.slots = slots
        self.routine = routine
        self.counters = {}  # active for counters: name -> (lo, hi)
        self.busy = set()  # loop counters in use (not writable)
        self.loop_depth = 0
        self.in_case_arm = False
        self.open_counters = {}  # open array -> counters running over it
        self.ro_arrays = set()  # arrays that must not change
        self.mult = 1  # how often the statement being made runs, at most
        self.cost = 0  # statements run, roughly

    @property
    def pure(self):
        return self.routine is not None and self.routine.pure


class Generator:
    def __init__(self, rnd):
        self.r = rnd
        # Choices of the written form alone (headings, packed, directives),
        # drawn apart so that each seed keeps its program otherwise.
        self.forms = random.Random(str(rnd.getstate()))
        self.records = []
        self.globals = []
        self.routines = []
        self.arrays_types = {}  # named array types for fixed array parameters
        self.names = list(SPECIAL_NAMES)
        rnd.shuffle(self.names)
        self.big = None  # an array past 32 KB: (name, type, lo, hi)
        self.big_touched = set()
        # assignments deeper than the registers reach, a few per program
        # (more would take the code past the 32 KB it may have)
        self.deep_left = 2

    def name(self, default, p=0.3):
        """A special name (once per program) or the default one."""
        if self.names and self.r.random() < p:
            return self.names.pop()
        return default

    # ---- expressions -------------------------------------------------

    def const(self, ty):
        r = self.r
        if ty == 'long':
            v = r.choice([r.randint(-9, 9), r.randint(-1000, 1000), r.randint(-150000, 150000)])
        else:
            v = r.choice([r.randint(-9, 9), r.randint(-9, 9), r.randint(-300, 300), r.randint(-30000, 30000)])
        if ty == 'int' and abs(v) > 9 and r.random() < 0.5:
            v = r.randint(0, 60)
        # a longint literal that fits a word is a word in vexelpas's
        # calculations, which a longint operand alone makes long
        if ty == 'long' and abs(v) <= 32767:
            ty = 'int'
        if v < 0:
            return Node(str(v), ADD, ty, v, v)
        return Node(str(v), FACTOR, ty, v, v)

    def readable(self, scope, ty):
        """Every place of type ty that may be read, as (slot, field) pairs."""
        out = []
        for s in scope.slots:
            if s.rec is not None:
                for f in s.rec.fields:
                    if f[1] == ty:
                        out.append((s, f))
            elif s.ty == ty:
                out.append((s, None))
        return out

    def index(self, scope, lo, hi, depth):
        r = self.r
        fits = [n for n, (a, b) in scope.counters.items() if a >= lo and b <= hi]
        c = r.random()
        if fits and c < 0.4:
            return r.choice(fits)
        if c < 0.7 or depth <= 0:
            return str(r.randint(lo, hi))
        e = self.int_expr(scope, depth - 1)
        if e.lo >= lo and e.hi <= hi:
            return e.text
        n = hi - lo + 1
        if lo == 0:
            return 'abs(%s mod %d)' % (e.at(MUL + 1), n)
        return '%d + abs(%s mod %d)' % (lo, e.at(MUL + 1), n) if lo > 0 else \
            'abs(%s mod %d) - %d' % (e.at(MUL + 1), n, -lo)

    def place_text(self, scope, slot, field, depth):
        """The text that names one element of slot (of field, for a record)."""
        text = slot.name
        if slot.open_array:
            fits = [n for n, (a, b) in scope.counters.items()
                    if n in scope.open_counters.get(slot.name, ())]
            if fits and self.r.random() < 0.7:
                return text + '[' + self.r.choice(fits) + ']'
            return text + '[' + self.r.choice(['0', 'high(%s)' % slot.name]) + ']'
        if slot.dims:
            text += '[' + ', '.join(self.index(scope, lo, hi, depth) for lo, hi in slot.dims) + ']'
        if field is not None:
            text += '.' + field[0]
            if field[2]:
                text += '[' + ', '.join(self.index(scope, lo, hi, depth) for lo, hi in field[2]) + ']'
        return text

    def read(self, scope, ty, depth):
        places = self.readable(scope, ty)
        counters = list(scope.counters.items()) if ty == 'int' else []
        if counters and self.r.random() < 0.3:
            n, (lo, hi) = self.r.choice(counters)
            return Node(n, FACTOR, ty, lo, hi)
        if not places:
            return None
        slot, field = self.r.choice(places)
        lo, hi = store_of(ty)
        if slot.name == 'depth':
            lo, hi = 0, 4
        return Node(self.place_text(scope, slot, field, depth), FACTOR, ty, lo, hi)

    def call(self, scope, ty, depth):
        """A call of a function of type ty that changes nothing."""
        fs = [f for f in self.callable(scope) if f.kind == 'function' and f.result == ty and f.pure
              and not any(p.mode == 'var' for p in f.params)]
        if not fs or depth <= 0:
            return None
        f = self.r.choice(fs)
        if not self.afford(scope, f):
            return None
        args = self.arguments(scope, f, depth - 1)
        if args is None:
            return None
        lo, hi = store_of(ty)
        return Node('%s(%s)' % (f.name, args) if f.params else f.name, FACTOR, ty, lo, hi)

    def leaf(self, scope, ty, depth):
        r = self.r
        c = r.random()
        if c < 0.15:
            n = self.call(scope, ty, depth)
            if n:
                return n
        if c < 0.75:
            n = self.read(scope, ty, depth)
            if n:
                return n
        if ty == 'int' and c < 0.85:
            ch = self.char_expr(scope, depth - 1)
            return Node('(ord(%s) + 0)' % ch.text, FACTOR, 'int', ch.lo, ch.hi)
        return self.const(ty)

    def int_expr(self, scope, depth, ty='int'):
        for _ in range(6):
            n = self.try_int(scope, depth, ty)
            if n and len(n.text) <= MAX_TEXT and -limit_of(n.ty) <= n.lo and n.hi <= limit_of(n.ty):
                return n
        return self.const(ty)

    def shrink(self, n, m):
        """n cut to -m+1..m-1 with mod (its own range when that is smaller)."""
        if max(abs(n.lo), abs(n.hi)) < m:
            return n
        lo = 0 if n.lo >= 0 else -(m - 1)
        hi = 0 if n.hi <= 0 else m - 1
        return Node('%s mod %d' % (n.at(MUL), m), MUL, n.ty, lo, hi)

    def try_int(self, scope, depth, ty):
        r = self.r
        lim = limit_of(ty)
        if depth <= 0 or r.random() < 0.25:
            if ty == 'long' and r.random() < 0.3:
                return self.leaf(scope, 'int', depth)
            return self.leaf(scope, ty, depth)
        op = r.choice(['+', '-', '*', '+', '-', '*', 'div', 'mod', 'neg', 'abs', 'sqr', 'succ',
                       'pred', 'and', 'or', 'xor', 'not', 'shl', 'shr', 'paren', 'divv', 'cond'])
        a = self.int_expr(scope, depth - 1, ty if r.random() < 0.8 else 'int')
        if a.narrow and op not in ('+', '-', '*', 'and', 'or', 'xor', 'div', 'mod', 'divv', 'paren'):
            a = Node('(%s + 0)' % a.text, FACTOR, a.ty, a.lo, a.hi)
        if op in ('+', '-', '*', 'and', 'or', 'xor'):
            b = self.int_expr(scope, depth - 1, ty if r.random() < 0.8 else 'int')
            # without a longint operand the operation is a word one
            ty = 'long' if 'long' in (a.ty, b.ty) else 'int'
            lim = limit_of(ty)
            if op == '*':
                m = int(lim ** 0.5)
                a, b = self.shrink(a, m), self.shrink(b, m)
                ps = [a.lo * b.lo, a.lo * b.hi, a.hi * b.lo, a.hi * b.hi]
                lo, hi = min(ps), max(ps)
                if r.random() < 0.15 and b.lo == b.hi and b.lo < 0:
                    return Node('%s * %d' % (a.at(MUL), b.lo), MUL, ty, lo, hi)  # a sign after *
            elif op in ('+', '-'):
                lo, hi = (a.lo + b.lo, a.hi + b.hi) if op == '+' else (a.lo - b.hi, a.hi - b.lo)
                if r.random() < 0.1 and b.lo == b.hi and b.lo < 0:
                    return Node('%s %s %d' % (a.at(ADD), op, b.lo), ADD, ty, lo, hi)
            else:
                lo1, hi1 = bits_bound(a.lo, a.hi)
                lo2, hi2 = bits_bound(b.lo, b.hi)
                lo, hi = min(lo1, lo2), max(hi1, hi2)
            prec = MUL if op in ('*', 'and') else ADD
            return Node('%s %s %s' % (a.at(prec), op, b.at(prec + 1)), prec, ty, lo, hi)
        if op in ('div', 'mod'):
            d = r.choice([2, 3, 5, 7, 10, 16, 100, -3, -7, r.randint(1, 40)])
            dt = str(d) if d > 0 else '(%d)' % d
            if op == 'div':
                lo, hi = sorted((tdiv(a.lo, d), tdiv(a.hi, d)))
                lo, hi = min(lo, 0), max(hi, 0)
            else:
                m = abs(d) - 1
                lo, hi = (0 if a.lo >= 0 else -m), (0 if a.hi <= 0 else m)
            return Node('%s %s %s' % (a.at(MUL), op, dt), MUL, a.ty, lo, hi)
        if op == 'divv':  # a guarded divisor: never 0
            b = self.int_expr(scope, depth - 1, 'int')
            k = r.randint(2, 9)
            dv = Node('abs(%s mod %d) + 1' % (b.at(MUL), k), ADD, 'int', 1, k)
            which = r.choice(['div', 'mod'])
            m = max(abs(a.lo), abs(a.hi))
            lo, hi = (-m, m) if which == 'div' else (-(k - 1), k - 1)
            return Node('%s %s %s' % (a.at(MUL), which, dv.at(FACTOR)), MUL, a.ty, lo, hi)
        if op == 'neg':
            return Node('-' + a.at(FACTOR), ADD, ty, -a.hi, -a.lo)
        if op == 'abs':
            lo = 0 if a.lo <= 0 <= a.hi else min(abs(a.lo), abs(a.hi))
            return Node('abs(%s)' % a.text, FACTOR, a.ty, lo, max(abs(a.lo), abs(a.hi)))
        if op == 'sqr':
            a = self.shrink(a, int(limit_of(a.ty) ** 0.5))
            m = max(abs(a.lo), abs(a.hi))
            return Node('sqr(%s)' % a.text, FACTOR, a.ty, 0, m * m)
        if op in ('succ', 'pred'):
            k = 1 if op == 'succ' else -1
            return Node('%s(%s)' % (op, a.text), FACTOR, a.ty, a.lo + k, a.hi + k)
        if op == 'not':
            return Node('not ' + a.at(FACTOR), FACTOR, a.ty, -a.hi - 1, -a.lo - 1)
        if op in ('shl', 'shr'):
            if a.lo < 0:
                a = Node('abs(%s)' % a.text, FACTOR, a.ty, 0, max(abs(a.lo), abs(a.hi)))
            k = r.randint(0, 4)
            if op == 'shl':
                a = self.shrink(a, limit_of(a.ty) >> 5)
                return Node('%s shl %d' % (a.at(MUL), k), MUL, a.ty, a.lo << k, a.hi << k)
            return Node('%s shr %d' % (a.at(MUL), k), MUL, a.ty, a.lo >> k, a.hi >> k)
        if op == 'cond':  # ord of a condition
            b = self.bool_expr(scope, depth - 1)
            return Node('(ord(%s) + 0)' % b.text, FACTOR, 'int', 0, 1)
        n = Node('(%s)' % a.text, FACTOR, a.ty, a.lo, a.hi)
        n.narrow = a.narrow
        return n

    def char_expr(self, scope, depth):
        r = self.r
        c = r.random()
        if c < 0.3:
            v = r.randint(CHAR_LO, CHAR_HI)
            return Node("'%s'" % chr(v), FACTOR, 'char', v, v)
        if c < 0.45 and depth > 0:
            e = self.int_expr(scope, depth - 1)
            return Node('chr(%d + abs(%s mod 26))' % (CHAR_LO, e.at(MUL)), FACTOR, 'char', CHAR_LO, CHAR_HI)
        if c < 0.55:
            n = self.call(scope, 'char', depth)
            if n:
                return n
        n = self.read(scope, 'char', depth)
        if n is None:
            return Node("'q'", FACTOR, 'char', 113, 113)
        if c > 0.9:
            return Node('succ(%s)' % n.text, FACTOR, 'char', n.lo + 1, n.hi + 1)
        if c > 0.85:
            return Node('pred(%s)' % n.text, FACTOR, 'char', n.lo - 1, n.hi - 1)
        return n

    def relation(self, scope, depth):
        r = self.r
        op = r.choice(['=', '<>', '<', '>', '<=', '>='])
        c = r.random()
        if c < 0.2:
            a, b = self.char_expr(scope, depth), self.char_expr(scope, depth)
        elif c < 0.35:
            a, b = self.int_expr(scope, depth, 'long'), self.int_expr(scope, depth, 'int')
            if r.random() < 0.5:
                a, b = b, a
        elif c < 0.42:
            a, b = self.bool_leaf(scope, depth), self.bool_leaf(scope, depth)
        else:
            a, b = self.int_expr(scope, depth), self.int_expr(scope, depth)
        return Node('%s %s %s' % (a.at(ADD), op, b.at(ADD)), REL, 'bool', 0, 1)

    def bool_leaf(self, scope, depth):
        r = self.r
        c = r.random()
        if c < 0.1:
            return Node(r.choice(['true', 'false']), FACTOR, 'bool', 0, 1)
        if c < 0.2:
            e = self.int_expr(scope, depth - 1, r.choice(['int', 'int', 'long']))
            return Node('odd(%s)' % e.text, FACTOR, 'bool', 0, 1)
        if c < 0.3:
            n = self.call(scope, 'bool', depth)
            if n:
                return n
        n = self.read(scope, 'bool', depth)
        return n or Node('true', FACTOR, 'bool', 0, 1)

    def bool_expr(self, scope, depth):
        for _ in range(6):
            n = self.try_bool(scope, depth)
            if len(n.text) <= MAX_TEXT:
                return n
        return Node('false', FACTOR, 'bool', 0, 1)

    def try_bool(self, scope, depth):
        r = self.r
        c = r.random()
        if depth <= 0 or c < 0.3:
            return self.bool_leaf(scope, depth) if r.random() < 0.4 else self.relation(scope, max(depth - 1, 0))
        if c < 0.4:
            a = self.bool_expr(scope, depth - 1)
            return Node('not ' + a.at(FACTOR), FACTOR, 'bool', 0, 1)
        if c < 0.6:
            return self.relation(scope, depth - 1)
        if c < 0.7:
            g = self.guarded(scope, depth - 1)
            if g:
                return g
        op = r.choice(['and', 'or', 'xor'])
        a, b = self.bool_expr(scope, depth - 1), self.bool_expr(scope, depth - 1)
        prec = MUL if op == 'and' else ADD
        return Node('%s %s %s' % (a.at(prec), op, b.at(prec + 1)), prec, 'bool', 0, 1)

    def guarded(self, scope, depth):
        """A condition whose right side faults unless its left side stops."""
        r = self.r
        e = self.int_expr(scope, max(depth, 0))
        # a constant would be refused (a division by 0) or warned of (an
        # index out of range) by fpc before the program runs
        if e.lo == e.hi or re.search(r'\b0 and\b|\band 0\b', e.text) or not re.search(r'\b(?!(?:ord|chr|mod|div|abs|succ|pred|odd|sqr|and|or|not|xor|shl|shr|true|false)\b)'
                                         r'[a-z_]\w*', re.sub(r"'[^']*'", '', e.text)):
            return None
        if r.random() < 0.5:
            arrays = [s for s in scope.slots if s.dims and len(s.dims) == 1 and s.rec is None
                      and s.ty in ('int', 'long') and not s.open_array]
            if not arrays:
                return None
            a = r.choice(arrays)
            lo, hi = a.dims[0]
            v = self.int_expr(scope, max(depth - 1, 0), a.ty)
            if r.random() < 0.5:
                text = '(%s >= %d) and (%s <= %d) and (%s[%s] > %s)' % (
                    e.at(ADD), lo, e.at(ADD), hi, a.name, e.text, v.at(ADD))
            else:
                text = '(%s < %d) or (%s > %d) or (%s[%s] <= %s)' % (
                    e.at(ADD), lo, e.at(ADD), hi, a.name, e.text, v.at(ADD))
            return Node('(%s)' % text, FACTOR, 'bool', 0, 1)
        y = self.int_expr(scope, max(depth - 1, 0))
        op = r.choice(['div', 'mod'])
        if r.random() < 0.5:
            text = '(%s <> 0) and (%s %s %s > %d)' % (e.at(ADD), y.at(MUL), op, e.at(MUL + 1), r.randint(-3, 3))
        else:
            text = '(%s = 0) or (%s %s %s = %d)' % (e.at(ADD), y.at(MUL), op, e.at(MUL + 1), r.randint(-1, 1))
        return Node('(%s)' % text, FACTOR, 'bool', 0, 1)

    def value(self, scope, ty, depth):
        """An expression that may be stored in a place of type ty."""
        if ty == 'bool':
            return self.bool_expr(scope, depth)
        if ty == 'char':
            for _ in range(5):
                n = self.char_expr(scope, depth)
                if CHAR_LO <= n.lo and n.hi <= CHAR_HI:
                    return n
            return Node("'z'", FACTOR, 'char', 122, 122)
        n = self.int_expr(scope, depth, ty)
        lo, hi = store_of(ty)
        if n.lo >= lo and n.hi <= hi:
            return n
        if self.r.random() < 0.3:
            m = max(abs(n.lo), abs(n.hi))
            k = m // hi + 1
            return Node('%s div %d' % (n.at(MUL), k), MUL, ty, -hi, hi)
        return self.shrink(n, hi)

    # ---- calls ---------------------------------------------------------

    def afford(self, scope, f):
        """Counts a call of f; False when the program would run too long."""
        cost = scope.mult * f.cost
        if scope.cost + cost > (200000 if scope.routine is None else 20000):
            return False
        scope.cost += cost
        return True

    def callable(self, scope):
        rt = scope.routine
        if rt is None:
            return self.routines
        # the routines before it; a routine calls itself only in its step
        found = [f for f in self.routines if f is not rt]
        if rt.pure:
            found = [f for f in found if f.pure]
        return found

    def arguments(self, scope, f, depth, statement=False):
        args = []
        used = set()
        for p in f.params:
            if p.name == 'depth':
                if scope.routine is f:
                    args.append('depth - 1')
                else:
                    args.append(str(self.r.randint(0, 3)))
                continue
            if p.dims or p.open_array:
                cands = [s for s in scope.slots if s.ty == p.ty and s.rec is None and
                         (s.dims == p.dims if not p.open_array else len(s.dims) == 1)
                         and not s.open_array]
                if p.mode == 'var':
                    cands = [s for s in cands if s.mode in ('', 'var')]
                if not cands:
                    return None
                args.append(self.r.choice(cands).name)
                continue
            if p.mode == 'var':
                places = [(s, fl) for s, fl in self.readable(scope, p.ty)
                          if s.mode in ('', 'var') and (s.name, fl and fl[0]) not in used and s.name not in scope.busy
                          and s.name != 'depth'  # a routine's recursion must end
                          and not (s.open_array or (s.dims and (s.mode != '' or s.name in scope.ro_arrays)))]
                if scope.pure:
                    places = [(s, fl) for s, fl in places if s.local]
                if f.kind == 'function':  # the whole right side: no place twice, scalars only
                    places = [(s, fl) for s, fl in places if not s.dims and s.rec is None]
                if not places:
                    return None
                s, fl = self.r.choice(places)
                used.add((s.name, fl and fl[0]))
                args.append(self.place_text(scope, s, fl, depth))
                continue
            args.append(self.value(scope, p.ty, depth).text)
        return ', '.join(args)

    # ---- statements ----------------------------------------------------

    def writable(self, scope, ty):
        out = []
        for s, fl in self.readable(scope, ty):
            if s.mode == 'const' or s.name in scope.busy or s.name == 'depth' or s.open_array and s.mode != 'var':
                continue
            if s.dims and (s.mode == '' and s.param or s.name in scope.ro_arrays):
                continue
            if scope.pure and not s.local:
                continue
            out.append((s, fl))
        return out

    def assign(self, scope, depth):
        r = self.r
        ty = r.choice(['int', 'int', 'int', 'long', 'bool', 'char'])
        places = self.writable(scope, ty)
        if scope.routine and scope.routine.kind == 'function' and r.random() < 0.2:
            ty = scope.routine.result
            return '%s := %s' % (scope.routine.name, self.value(scope, ty, 2).text)
        if not places:
            return None
        s, fl = r.choice(places)
        target = self.place_text(scope, s, fl, 1)
        if ty in ('int', 'long') and r.random() < 0.1:  # inc and dec, kept in range
            k = r.randint(1, 9)
            if r.random() < 0.5:
                return 'if %s < %d then inc(%s, %d)' % (target, store_of(ty)[1] - 9, target, k)
            return 'if %s > %d then dec(%s)' % (target, store_of(ty)[0] + 9, target)
        # a function with var parameters only as the whole right side
        fs = [f for f in self.callable(scope) if f.kind == 'function' and f.result == ty
              and any(p.mode == 'var' for p in f.params)]
        if fs and r.random() < 0.3 and not s.dims and s.rec is None:
            f = r.choice(fs)
            args = self.arguments(scope, f, 1)
            if args is not None and not any(a.strip() == target for a in args.split(',')):
                return '%s := %s(%s)' % (target, f.name, args)
        # now and then one deeper than the registers reach: the values of
        # its unfinished parts wait on the system stack
        if self.deep_left > 0 and r.random() < 0.1:
            deep = self.value(scope, ty, r.randint(4, 5))
            # short enough that the compiler's rewriting keeps it within 255
            if len(deep.text) <= DEEP_TEXT:
                self.deep_left -= 1
                return '%s := %s' % (target, deep.text)
        return '%s := %s' % (target, self.value(scope, ty, r.randint(1, 3)).text)

    def block(self, scope, n, depth, indent):
        stmts = [self.statement(scope, depth, indent + '  ') for _ in range(n)]
        stmts = [s for s in stmts if s]
        if not stmts:
            return 'begin end'
        return 'begin\n' + ';\n'.join(indent + '  ' + s for s in stmts) + '\n' + indent + 'end'

    def body(self, scope, depth, indent):
        if self.r.random() < 0.4:
            s = self.statement(scope, depth, indent)
            # a while or repeat comes with its counter's reset: two statements
            if s and not s.startswith(('if', 'case')) and not re.match(r'w\d+ := 0;', s):
                return s
        return self.block(scope, self.r.randint(1, 3), depth, indent)

    def statement(self, scope, depth, indent):
        r = self.r
        kinds = ['assign'] * 6 + ['if', 'if', 'call', 'call']
        if depth > 0:
            kinds += ['for', 'while', 'repeat', 'case', 'if']
        if scope.loop_depth > 0:
            kinds += ['jump']
        if scope.routine is not None:
            kinds += ['exit']
        if not scope.pure:
            kinds += ['write', 'text', 'big']
        k = r.choice(kinds)
        scope.cost += scope.mult
        for _ in range(3):
            s = getattr(self, 's_' + k)(scope, depth, indent)
            if s:
                return s
            k = 'assign'
        return None

    def s_assign(self, scope, depth, indent):
        return self.assign(scope, depth)

    def literal(self):
        """A literal of printable characters, a quote written twice."""
        chars = [chr(self.r.randint(32, 126)) for _ in range(self.r.randint(1, 24))]
        return "'" + ''.join(ch * 2 if ch == "'" else ch for ch in chars) + "'"

    def s_text(self, scope, depth, indent):
        if self.r.random() < 0.5:
            return 'writeln(%s)' % self.literal()
        return 'writeln(%s, %s)' % (self.literal(), self.int_expr(scope, 1).text)

    def s_big(self, scope, depth, indent):
        if self.big is None or scope.routine is not None:
            return None
        name, ty, lo, hi = self.big
        i = self.r.choice([lo, hi, self.r.randint(lo, hi), self.r.randint(lo, hi)])
        self.big_touched.add(i)
        return '%s[%d] := %s' % (name, i, self.value(scope, ty, 1).text)

    def s_write(self, scope, depth, indent):
        ty = self.r.choice(['int', 'long', 'bool', 'char'])
        places = [(s, fl) for s, fl in self.readable(scope, ty)
                  if not (ty == 'char' and (s.dims or fl or s.open_array))]
        if ty == 'int' and self.r.random() < 0.5:
            return 'writeln(%s)' % self.int_expr(scope, 2).text
        if not places:
            return None
        s, fl = self.r.choice(places)
        return "writeln('%s ', %s)" % (s.name, self.place_text(scope, s, fl, 1))

    def s_call(self, scope, depth, indent):
        ps = [p for p in self.callable(scope) if p.kind == 'procedure']
        if scope.pure or not ps:
            return None
        p = self.r.choice(ps)
        if scope.ro_arrays or not self.afford(scope, p):
            return None
        args = self.arguments(scope, p, 1, statement=True)
        if args is None:
            return None
        return '%s(%s)' % (p.name, args) if p.params else p.name

    def s_exit(self, scope, depth, indent):
        rt = scope.routine
        cond = self.bool_expr(scope, 1).text
        if rt.kind == 'function' and self.r.random() < 0.5:
            return 'if %s then exit(%s)' % (cond, self.value(scope, rt.result, 1).text)
        return 'if %s then exit' % cond

    def s_jump(self, scope, depth, indent):
        return 'if %s then %s' % (self.bool_expr(scope, 1).text, self.r.choice(['break', 'continue']))

    def s_if(self, scope, depth, indent):
        r = self.r
        text = 'if %s then ' % self.bool_expr(scope, 2).text
        then = self.body(scope, depth - 1, indent)
        if r.random() < 0.4:
            return text + then
        text += then
        while True:
            # a ";" before else: the kit's leniency, removed for fpc
            semi = ';{SEMI}' if r.random() < 0.2 and not scope.in_case_arm and not then.startswith('if') else ''
            if r.random() < 0.4:
                text += semi + '\n' + indent + 'else if %s then ' % self.bool_expr(scope, 2).text
                then = self.body(scope, depth - 1, indent)
                text += then
                continue
            return text + semi + '\n' + indent + 'else ' + self.body(scope, depth - 1, indent)

    def counter(self, scope, prefix):
        for i in range(6):
            name = '%s%d' % (prefix, i)
            if name not in scope.busy:
                return name
        return None

    def bound(self, scope):
        r = self.r
        if r.random() < 0.5:
            v = r.randint(-3, 6)
            return Node(str(v), FACTOR if v >= 0 else ADD, 'int', v, v)
        e = self.int_expr(scope, 1)
        if max(abs(e.lo), abs(e.hi)) <= 6:
            return e
        return self.shrink(e, r.randint(2, 6))

    def s_for(self, scope, depth, indent):
        r = self.r
        k = self.counter(scope, 'k')
        if k is None:
            return None
        open_arrays = [s for s in scope.slots if s.open_array]
        if open_arrays and r.random() < 0.5:
            a = r.choice(open_arrays)
            head = 'for %s := 0 to high(%s) do ' % (k, a.name)
            # The counter reaches the argument's high bound, which is not
            # known here: wide enough that it indexes no other array.
            span = (0, 999)
            a_ = a
            scope.open_counters.setdefault(a.name, set()).add(k)
        else:
            lo, hi = self.bound(scope), self.bound(scope)
            if r.random() < 0.3:
                head = 'for %s := %s downto %s do ' % (k, hi.text, lo.text)
            else:
                head = 'for %s := %s to %s do ' % (k, lo.text, hi.text)
            span = (min(lo.lo, hi.lo), max(lo.hi, hi.hi))
            a = a_ = None
        scope.busy.add(k)
        scope.counters[k] = span
        scope.loop_depth += 1
        times = max(span[1] - span[0] + 1, 1) if a_ is None else 6
        scope.mult *= times
        text = head + self.body(scope, depth - 1, indent)
        scope.mult //= times
        scope.loop_depth -= 1
        del scope.counters[k]
        scope.busy.discard(k)
        if a is not None:
            scope.open_counters[a.name].discard(k)
        return text

    def s_while(self, scope, depth, indent):
        w = self.counter(scope, 'w')
        if w is None:
            return None
        n = self.r.randint(0, 6)
        cond = self.bool_expr(scope, 1).text if self.r.random() < 0.5 else ''
        scope.busy.add(w)
        scope.loop_depth += 1
        scope.mult *= max(n, 1)
        inner = self.block(scope, self.r.randint(1, 3), depth - 1, indent)
        scope.mult //= max(n, 1)
        scope.loop_depth -= 1
        scope.busy.discard(w)
        inner = inner.replace('begin\n', 'begin\n%s  %s := %s + 1;\n' % (indent, w, w), 1) \
            if inner != 'begin end' else 'begin %s := %s + 1 end' % (w, w)
        test = '%s < %d' % (w, n) + (' and (%s)' % cond if cond else '')
        if cond:
            test = '(%s < %d) and (%s)' % (w, n, cond)
        return '%s := 0;\n%swhile %s do %s' % (w, indent, test, inner)

    def s_repeat(self, scope, depth, indent):
        w = self.counter(scope, 'w')
        if w is None:
            return None
        n = self.r.randint(1, 6)
        cond = self.bool_expr(scope, 1).text if self.r.random() < 0.5 else ''
        scope.busy.add(w)
        scope.loop_depth += 1
        scope.mult *= n
        stmts = [self.statement(scope, depth - 1, indent + '  ') for _ in range(self.r.randint(1, 3))]
        scope.mult //= n
        scope.loop_depth -= 1
        scope.busy.discard(w)
        stmts = ['%s := %s + 1' % (w, w)] + [s for s in stmts if s]
        test = '(%s >= %d) or (%s)' % (w, n, cond) if cond else '%s >= %d' % (w, n)
        return '%s := 0;\n%srepeat\n%s\n%suntil %s' % (
            w, indent, ';\n'.join(indent + '  ' + s for s in stmts), indent, test)

    def s_case(self, scope, depth, indent):
        r = self.r
        if r.random() < 0.25:
            sel = self.char_expr(scope, 1)
            pool = list(range(max(sel.lo - 1, CHAR_LO), min(sel.hi + 1, CHAR_HI) + 1))
            show = lambda v: "'%s'" % chr(v)
        else:
            sel = self.shrink(self.int_expr(scope, 2), r.randint(3, 9))
            pool = list(range(-9, 10))
            show = str
        r.shuffle(pool)
        arms = []
        used = set()
        indent2 = indent + '  '
        was = scope.in_case_arm
        for _ in range(r.randint(1, 4)):
            if not pool:
                break
            c = r.random()
            if c < 0.5 or len(pool) < 2:
                v = pool.pop()
                used.add(v)
                labels = show(v)
            elif c < 0.75:
                vs = [pool.pop() for _ in range(r.randint(2, min(3, len(pool))))]
                used.update(vs)
                labels = ', '.join(map(show, vs))
            else:
                a = pool.pop()
                b = a + r.randint(1, 3)
                if any(a <= v <= b for v in used) or show is not str and b > CHAR_HI:
                    b = a
                pool = [v for v in pool if not a <= v <= b]
                used.update(range(a, b + 1))
                labels = '%s..%s' % (show(a), show(b)) if b > a else show(a)
            scope.in_case_arm = True
            arms.append(indent2 + labels + ': ' + self.body(scope, depth - 1, indent2))
            scope.in_case_arm = was
        text = 'case %s of\n' % sel.text + ';\n'.join(arms)
        if r.random() < 0.6:
            semi = ';' if r.random() < 0.7 else ''
            text += semi + '\n' + indent2 + 'else ' + self.body(scope, depth - 1, indent2)
        return text + ';\n' + indent + 'end'

    # ---- declarations --------------------------------------------------

    def dims(self):
        r = self.r
        out = []
        for _ in range(1 if r.random() < 0.7 else 2):
            lo = r.choice([0, 1, 1, -2, -5, 3])
            out.append((lo, lo + r.randint(1, 4)))
        return out

    def type_text(self, ty):
        return {'int': 'integer', 'long': 'longint', 'bool': 'boolean', 'char': 'char'}[ty]

    def decl(self, s):
        if s.rec is not None:
            base = s.rec.name
        else:
            base = self.type_text(s.ty)
        if s.dims and s.rec is None and (s.ty, tuple(s.dims)) in self.arrays_types and s.name:
            return self.arrays_types[(s.ty, tuple(s.dims))]
        if s.dims:
            return 'array[%s] of %s' % (', '.join(self.bounds(lo, hi) for lo, hi in s.dims), base)
        return base

    def bounds(self, lo, hi):
        """An index range, its upper bound now and then a constant
        expression of the program's constant dtc (7)."""
        if self.forms.random() < 0.3:
            k = hi - 7
            return '%d..%s' % (lo, 'dtc' if k == 0 else 'dtc %s %d' % ('+' if k > 0 else '-', abs(k)))
        if self.forms.random() < 0.1:
            return '%d..%d * 2 div 2' % (lo, hi) if hi >= 0 else '%d..-%d' % (lo, -hi)
        return '%d..%d' % (lo, hi)

    def make_records(self):
        r = self.r
        for i in range(r.randint(0, 2)):
            fields = []
            for j in range(r.randint(1, 5)):
                ty = r.choice(['int', 'int', 'long', 'bool', 'char'])
                dims = [(1, r.randint(2, 4))] if ty == 'int' and r.random() < 0.25 else []
                fields.append(('f%d' % j, ty, dims))
            self.records.append(Record('trec%d' % i, fields))

    def make_globals(self):
        r = self.r
        n = 0
        for ty in ('int', 'int', 'long', 'bool', 'char'):
            for _ in range(r.randint(1, 3)):
                self.globals.append(Slot(self.name('g%d' % n), ty))
                n += 1
        for _ in range(r.randint(1, 4)):
            ty = r.choice(['int', 'int', 'int', 'long', 'bool', 'char'])
            self.globals.append(Slot(self.name('ar%d' % n, 0.2), ty, self.dims()))
            n += 1
        if r.random() < 0.5:
            ty, lo, hi = r.choice([('int', 0, 20000), ('int', -20000, 100), ('long', 1, 9000), ('int', 1, 16999)])
            self.big = (self.name('big%d' % n), ty, lo, hi)
            self.big_touched = {lo, hi}
            n += 1
        for rec in self.records:
            self.globals.append(Slot('r%d' % n, None, rec=rec))
            n += 1
            lo = r.choice([0, 1])
            self.globals.append(Slot('r%d' % n, None, [(lo, lo + r.randint(1, 3))], rec=rec))
            n += 1

    def make_routine(self, i):
        r = self.r
        kind = 'function' if r.random() < 0.5 else 'procedure'
        name = self.name(('f%d' if kind == 'function' else 'p%d') % i, 0.2)
        recursive = r.random() < 0.3
        pure = kind == 'function' and True
        params = []
        if recursive:
            params.append(Slot('depth', 'int'))
        for j in range(r.randint(0, 3)):
            mode = r.choice(['', '', 'var', 'const'])
            c = r.random()
            if c < 0.15 and not pure or c < 0.08:
                arrays = [s for s in self.globals if s.dims and s.rec is None and len(s.dims) == 1]
                if arrays:
                    a = r.choice(arrays)
                    if r.random() < 0.5:
                        params.append(Slot('v%d' % j, a.ty, [(0, 0)], mode=mode, open_array=True))
                    else:
                        tname = self.array_type(a)
                        p = Slot('v%d' % j, a.ty, a.dims, mode=mode)
                        p.type_name = tname
                        params.append(p)
                    continue
            params.append(Slot(self.name('v%d' % j, 0.2), r.choice(['int', 'int', 'long', 'bool', 'char']), mode=mode))
        if pure and any(p.mode == 'var' and (p.dims or p.open_array) for p in params):
            for p in params:
                if p.dims or p.open_array:
                    p.mode = ''
        result = r.choice(['int', 'int', 'long', 'bool', 'char']) if kind == 'function' else None
        rt = Routine(name, kind, params, result, recursive, pure)
        for p in params:
            p.local, p.param = True, True
        locals_ = []
        for j in range(r.randint(0, 3)):
            s = Slot('t%d' % j, r.choice(['int', 'int', 'long', 'bool', 'char']))
            locals_.append(s)
        if r.random() < 0.3:
            s = Slot('t%d' % len(locals_), r.choice(['int', 'long', 'bool']), self.dims()[:1])
            locals_.append(s)
        for s in locals_:
            s.local, s.param = True, False
        counters = [Slot('k%d' % j, 'int') for j in range(3)] + [Slot('w%d' % j, 'int') for j in range(3)]
        for s in counters:
            s.local, s.param = True, False
        globals_ = [] if pure and any(p.mode == 'var' for p in params) else self.globals
        names = {s.name for s in params + locals_}
        has_value_array = any((p.dims or p.open_array) and p.mode != 'var' for p in params)
        slots = [s for s in globals_ if s.name not in names] + params + locals_
        scope = Scope(slots, rt)
        scope.ro_arrays = {s.name for s in self.globals if s.dims} if has_value_array else set()
        rt.scope = scope
        # each local is read only once it holds a value
        init = []
        scope.slots = [s for s in slots if s not in locals_]
        for s in locals_:
            if s.dims:
                k = 'k0'
                scope.busy.add(k)
                scope.counters[k] = s.dims[0]
                init.append('for k0 := %d to %d do %s[k0] := %s' % (
                    s.dims[0][0], s.dims[0][1], s.name, self.value(scope, s.ty, 1).text))
                scope.busy.discard(k)
                del scope.counters[k]
            else:
                init.append('%s := %s' % (s.name, self.value(scope, s.ty, 1).text))
            scope.slots.append(s)
        if kind == 'function':
            init.append('%s := %s' % (name, self.value(scope, result, 1).text))
        stmts = init + [self.statement(scope, 2, '  ') for _ in range(r.randint(1, 5))]
        if recursive:
            inner = self.recursive_step(scope, rt)
            if inner:
                stmts.append('if depth > 0 then ' + inner)
            scope.cost *= 5
        rt.cost = max(scope.cost, 1)
        self.routines.append(rt)
        stmts = [s for s in stmts if s]
        head = '%s %s' % (kind, name)
        if params:
            head += '(' + '; '.join(self.param_text(p) for p in params) + ')'
        if kind == 'function':
            head += ': ' + self.type_text(result)
        text = head + ';\n'
        used = [s for s in locals_ + counters if s.name in ' '.join(stmts) or s in locals_]
        if used:
            text += 'var\n' + ''.join('  %s: %s;\n' % (s.name, self.decl(s)) for s in used)
        text += 'begin\n' + ';\n'.join('  ' + s for s in stmts) + '\nend;\n'
        return text

    def recursive_step(self, scope, rt):
        args = self.arguments(scope, rt, 1)
        if args is None:
            return None
        if rt.kind == 'procedure':
            return '%s(%s)' % (rt.name, args)
        lo, hi = store_of(rt.result)
        call = '%s(%s)' % (rt.name, args)
        if rt.result == 'bool':
            return '%s := not %s' % (rt.name, call)
        if rt.result == 'char':
            return '%s := %s' % (rt.name, call)
        # the call may change var parameters: what is added beside it
        # reads none of them, since the order of the two is not fixed
        if any(p.mode == 'var' for p in rt.params):
            beside = self.const(rt.result)
        else:
            beside = self.value(scope, rt.result, 1)
        return '%s := (%s + %s) mod %d' % (rt.name, call, beside.at(ADD + 1), hi)

    def array_type(self, a):
        key = (a.ty, tuple(a.dims))
        if key not in self.arrays_types:
            self.arrays_types[key] = 'tarr%d' % len(self.arrays_types)
        return self.arrays_types[key]

    def param_text(self, p):
        mode = (p.mode + ' ') if p.mode else ''
        if p.open_array:
            return '%s%s: array of %s' % (mode, p.name, self.type_text(p.ty))
        if p.dims:
            return '%s%s: %s' % (mode, p.name, p.type_name)
        return '%s%s: %s' % (mode, p.name, self.type_text(p.ty))

    def elements(self, s):
        """Every element of global s: (text, type)."""
        if s.rec is None and not s.dims:
            return [(s.name, s.ty)]
        out = []
        if s.rec is None:
            elems = [[]]
            for lo, hi in s.dims:
                elems = [e + [i] for e in elems for i in range(lo, hi + 1)]
            return [('%s[%s]' % (s.name, ', '.join(map(str, e))), s.ty) for e in elems]
        recs = [s.name] if not s.dims else ['%s[%d]' % (s.name, i) for i in range(s.dims[0][0], s.dims[0][1] + 1)]
        for rn in recs:
            for f in s.rec.fields:
                if f[2]:
                    out += [('%s.%s[%d]' % (rn, f[0], i), f[1]) for i in range(f[2][0][0], f[2][0][1] + 1)]
                else:
                    out.append(('%s.%s' % (rn, f[0]), f[1]))
        return out

    def first_values(self):
        out = []
        for s in self.globals:
            for text, ty in self.elements(s):
                if self.r.random() < 0.3 and ty != 'char':
                    continue  # globals start at 0 in both
                lo, hi = store_of(ty)
                v = self.r.randint(lo, hi) if self.r.random() < 0.5 else self.r.randint(-9, 9)
                if ty == 'bool':
                    v = ['false', 'true'][v & 1]
                elif ty == 'char':
                    v = "'%s'" % chr(self.r.randint(lo, hi))
                out.append('%s := %s' % (text, v))
        return out

    def big_lines(self):
        """The big array's first values, and its fill when it has one."""
        if self.big is None:
            return []
        name, ty, lo, hi = self.big
        out = []
        if self.r.random() < 0.5:
            out.append('for k0 := %d to %d do %s[k0] := k0 mod 1000' % (lo, hi, name))
        for i in sorted(self.big_touched):
            out.append('%s[%d] := %d' % (name, i, self.r.randint(-900, 900)))
        return out

    def big_writes(self):
        if self.big is None:
            return []
        name, ty, lo, hi = self.big
        shown = sorted(self.big_touched | {self.r.randint(lo, hi)})
        return ["writeln('%s ', %s)" % (name, ", ' ', ".join('%s[%d]' % (name, i) for i in shown[j:j + 6]))
                for j in range(0, len(shown), 6)]

    def writes(self):
        out = []
        for s in self.globals:
            items = [('ord(%s)' % t if ty == 'char' and t != s.name else t) for t, ty in self.elements(s)]
            for j in range(0, len(items), 6):
                out.append("writeln('%s ', %s)" % (s.name, ", ' ', ".join(items[j:j + 6])))
        return out

    def program(self):
        r = self.r
        self.make_records()
        self.make_globals()
        procs = [self.make_routine(i) for i in range(r.randint(0, 4))]
        counters = [Slot('k%d' % j, 'int') for j in range(4)] + [Slot('w%d' % j, 'int') for j in range(4)]
        scope = Scope(list(self.globals))
        stmts = self.first_values() + self.big_lines()
        stmts += [self.statement(scope, 3, '  ') for _ in range(r.randint(4, 14))]
        stmts = [s for s in stmts if s] + self.writes() + self.big_writes()
        forms = self.forms
        text = '{$R-}\n' if forms.random() < 0.2 else ''
        # Pascal's own heading, the name unquoted, or the kit's.
        text += 'program %s;\n{USES}' % ('{PLAIN}' if forms.random() < 0.5 else '{NAME}')
        text += 'const\n  dtc = ord(chr(3 * 2 + 1));\n'
        types = ''
        for rec in self.records:
            types += '  %s = %srecord\n' % (rec.name, 'packed ' if forms.random() < 0.3 else '')
            for f in rec.fields:
                d = Slot('', f[1], f[2])
                types += '    %s: %s;\n' % (f[0], self.decl(d))
            types += '  end;\n'
        for (ty, dims), name in self.arrays_types.items():
            types += '  %s = %s;\n' % (name, self.decl(Slot('', ty, dims)))
        if types:
            text += 'type\n' + types
        text += 'var\n'
        for s in self.globals + counters:
            text += '  %s: %s;\n' % (s.name, self.decl(s))
        if self.big is not None:
            name, ty, lo, hi = self.big
            text += '  %s: array[%d..%d] of %s;\n' % (name, lo, hi, self.type_text(ty))
        texts = self.text_part() if forms.random() < 0.4 else None
        if texts:
            text += '  dts: string;\n  dtt: string[12];\n' + texts[0]
            stmts += texts[1]
        text += ''.join(procs)
        text += 'begin\n' + ';\n'.join('  ' + s for s in stmts) + '\nend.\n'
        return text

    def text_part(self):
        """Strings: a function that changes its parameter by value and
        returns a join, a procedure that changes a var string's characters,
        joins written whole and with a width, chars by their codes. Only
        lower-case letters and blanks, so both compilers see one text."""
        f = self.forms
        word = lambda: "'%s'" % ''.join(chr(f.randint(97, 122)) for _ in range(f.randint(0, 6)))
        k = f.randint(1, 25)
        routines = ('function dtrot(s: string; k: integer): string;\nvar i: integer;\nbegin\n'
                    '  for i := 1 to length(s) do\n'
                    "    if s[i] <> ' ' then s[i] := chr((ord(s[i]) - 97 + k) mod 26 + 97);\n"
                    "  dtrot := s + '.';\nend;\n"
                    'procedure dtup(var s: string);\nvar i: integer;\nbegin\n'
                    "  for i := 1 to length(s) do if s[i] = 'a' then s[i] := #98;\nend;\n")
        stmts = ['dts := %s + %s' % (word(), word()), 'dtt := %s' % word()]
        for _ in range(f.randint(2, 6)):
            n = f.randrange(6)
            if n == 0:
                stmts.append('dts := dtrot(dts, %d) + %s' % (f.randint(0, 30), word()))
            elif n == 1:
                stmts.append('dtup(dts)')
            elif n == 2:
                stmts.append("dtt := dtrot(dtt + ' ' + %s, %d)" % (word(), k))
            elif n == 3:
                stmts.append("writeln('dts ' + dts + '|', length(dts))")
            elif n == 4:
                stmts.append("writeln(dtrot(%s, %d):%d, '|', dtt)" % (word(), f.randint(0, 30), f.randint(0, 12)))
            else:
                stmts.append("dts := copy(dts, %d, %d) + dtt + #%d" % (f.randint(0, 9), f.randint(0, 9), f.randint(97, 122)))
        stmts.append("writeln('dts ', dts, '|', dtt, '|')")
        return routines, stmts


def texts(program, name):
    vexel = program.replace('{NAME}', "'%s'" % name).replace('{PLAIN}', name)
    vexel = vexel.replace('{USES}', 'uses vexcon;\n').replace('{SEMI}', '')
    fpc = program.replace('{NAME}', 'dtprog').replace('{PLAIN}', 'dtprog').replace('{USES}', '').replace(';{SEMI}', '')
    return vexel, fpc


def run(command, cwd, env=None, timeout=60):
    try:
        p = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                           timeout=timeout)
        return p.returncode, p.stdout.decode('latin-1')
    except subprocess.TimeoutExpired:
        return -1, 'timed out'


def check(kit, seed, workdir):
    """Generates and tries program number seed; None when both agree."""
    try:
        program = Generator(random.Random(seed)).program()
    except Exception as e:  # a fault of the generator, not of a compiler
        return ('generator failed: %r' % e, '', '', '')
    vexel, fpc = texts(program, 'dt')
    d = os.path.join(workdir, 's%d' % seed)
    os.makedirs(d, exist_ok=True)
    try:
        with open(os.path.join(d, 'dt.pas'), 'w') as f:
            f.write(vexel)
        with open(os.path.join(d, 'dtprog.pas'), 'w') as f:
            f.write(fpc)
        rc, out = run(['fpc', '-Mtp', '-O-', 'dtprog.pas'], d)
        # fpc folds more than the generator follows ("x mod 1" is 0): a
        # guard's divisor it finds to be 0 makes no program to compare
        if rc != 0 and 'Error: Division by zero' in out:
            return None
        if rc != 0:
            return ('fpc refused', vexel, fpc, out)
        rc, expected = run(['./dtprog'], d, timeout=20)
        if rc != 0:
            return ('fpc run failed', vexel, fpc, expected)
        env = dict(os.environ, VEXELPAS=kit)
        rc, out = run([os.path.join(kit, 'BIN', 'vexelpas'), 'dt'], d, env)
        if rc != 0:
            lines = [l for l in out.splitlines() if 'Error' in l]
            return ('vexelpas refused: ' + ' '.join(lines), vexel, fpc, out)
        rc, got = run([os.path.join(kit, 'BIN', 'vexelrun'), 'dt', '--quiet', '--timeout', '20'], d, env)
        if rc != 0 or got != expected:
            return ('output differs' if rc == 0 else 'vexelrun ended with %d' % rc, vexel, fpc,
                    'fpc:\n' + expected + '\nvexel:\n' + got)
        return None
    finally:
        shutil.rmtree(d, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    ap.add_argument('--kit', default='build/kit', help="the build's kit folder (holds BIN/vexelpas)")
    ap.add_argument('--seed', type=int, default=1, help='the first program number')
    ap.add_argument('--count', type=int, default=100, help='how many programs')
    ap.add_argument('--keep', help='a folder to keep failing programs in')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    ap.add_argument('--show', action='store_true', help='print program number seed and stop')
    ap.add_argument('--allow-error', type=int, action='append', default=[],
                    help='a vexelpas error number that is no failure (a refusal by name, such as 40)')
    a = ap.parse_args()
    if a.show:
        print(texts(Generator(random.Random(a.seed)).program(), 'dt')[0], end='')
        return 0
    kit = os.path.abspath(a.kit)
    if not os.path.exists(os.path.join(kit, 'BIN', 'vexelpas')):
        sys.exit('no vexelpas in %s/BIN' % kit)
    if shutil.which('fpc') is None:
        sys.exit('fpc is not installed')
    if a.keep:
        os.makedirs(a.keep, exist_ok=True)
    failures = refused = 0
    work = tempfile.mkdtemp(prefix='difftest')
    try:
        with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
            seeds = range(a.seed, a.seed + a.count)
            for seed, res in zip(seeds, pool.map(lambda s: check(kit, s, work), seeds)):
                if res is None:
                    continue
                if any(res[0].startswith('vexelpas refused: Error [') and '] %d: ' % n in res[0]
                       for n in a.allow_error):
                    refused += 1
                    continue
                failures += 1
                print('program %d: %s' % (seed, res[0]))
                if a.keep:
                    for suffix, text in (('.pas', res[1]), ('.fpc.pas', res[2]), ('.txt', res[3])):
                        with open(os.path.join(a.keep, 'p%d%s' % (seed, suffix)), 'w') as f:
                            f.write(text)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print('%d of %d programs failed' % (failures, a.count) +
          (', %d refused with an allowed error' % refused if refused else ''))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
