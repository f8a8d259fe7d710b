"""What a configured build tree compiles and links, read from its own
build.ninja (the file CMake writes for Ninja), for the checks that keep the
doors (scripts/check-file-symbols.sh, scripts/check-layers.sh): every object
with the source it is compiled from and the target it belongs to, every
library and program with its objects and what it links. The checks read the
build itself, so a library named unlike the others, defined in a subfolder,
shared, or linked into a program from elsewhere is read all the same."""
import os
import re

LINKERS = re.compile(r'_(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|EXECUTABLE)_LINKER__')
COMPILERS = re.compile(r'^(C|CXX)_COMPILER__')


def _split(text):
    """Tokens of a ninja path list: "$ " is a space in a path, "$:" a colon, "$$" a dollar."""
    out, cur, i = [], [], 0
    while i < len(text):
        c = text[i]
        if c == '$' and i + 1 < len(text):
            cur.append(text[i + 1] if text[i + 1] in ' :$' else c + text[i + 1])
            i += 2
            continue
        if c == ' ':
            if cur:
                out.append(''.join(cur))
                cur = []
        else:
            cur.append(c)
        i += 1
    if cur:
        out.append(''.join(cur))
    return out


def _statements(path):
    """(outputs, rule, explicit inputs, implicit inputs, variables) of each build statement."""
    with open(path, encoding='utf-8', errors='replace') as f:
        raw = f.read()
    raw = raw.replace('$\n', '')  # ninja's line continuation
    stmt = None
    for line in raw.split('\n'):
        if line.startswith('build '):
            if stmt:
                yield stmt
            head = line[len('build '):]
            # The first unescaped ": " divides outputs from the rule and inputs.
            m = re.search(r'(?<!\$):', head)
            outs, rest = head[:m.start()], head[m.end():]
            outs = _split(outs.split(' | ')[0] if ' | ' in outs else outs)
            toks = _split(rest)
            rule, toks = (toks[0], toks[1:]) if toks else ('', [])
            explicit, implicit, mode = [], [], 0
            for t in toks:
                if t == '|':
                    mode = 1
                elif t == '||':
                    mode = 2
                elif t == '|@':
                    mode = 3
                elif mode == 0:
                    explicit.append(t)
                elif mode == 1:
                    implicit.append(t)
            stmt = (outs, rule, explicit, implicit, {})
        elif stmt and line.startswith('  ') and ' = ' in line:
            k, v = line.strip().split(' = ', 1)
            stmt[4][k] = v
        elif stmt and not line.startswith('  '):
            yield stmt
            stmt = None
    if stmt:
        yield stmt


class Graph:
    """objects: {object path (relative to the build): (target, source path absolute)}
    links: {output file: (kind, target, [objects], [linked files], [library folders], [link words])}
    aliases: {a symlink or phony name: the file it stands for}"""

    def __init__(self, build):
        self.build = os.path.abspath(build)
        self.source = None
        cache = os.path.join(build, 'CMakeCache.txt')
        if os.path.isfile(cache):
            with open(cache, encoding='utf-8', errors='replace') as f:
                for line in f:
                    if line.startswith('CMAKE_HOME_DIRECTORY:'):
                        self.source = line.split('=', 1)[1].strip()
        self.objects, self.links, self.aliases = {}, {}, {}
        # What custom commands make ([outputs], command), and what the build
        # file is made from (the inputs of its own regeneration).
        self.custom, self.manifest_inputs, self.missing_rsp = [], [], []
        for outs, rule, explicit, implicit, var in _statements(os.path.join(build, 'build.ninja')):
            if rule == 'CUSTOM_COMMAND':
                self.custom.append((outs, var.get('COMMAND', '')))
                continue
            if rule == 'RERUN_CMAKE':
                self.manifest_inputs += [self._abs(t) for t in explicit + implicit]
                continue
            if COMPILERS.match(rule) and outs and explicit:
                target = os.path.basename(var.get('OBJECT_DIR', '')).removesuffix('.dir')
                self.objects[outs[0]] = (target, self._abs(explicit[0]))
                continue
            m = LINKERS.search(rule)
            if m and outs:
                target = os.path.basename(var.get('OBJECT_DIR', '')).removesuffix('.dir')
                objs = [t for t in explicit if not LIBRARY.search(t)]
                libs = [t for t in explicit if LIBRARY.search(t)]
                libs += [t for t in implicit if LIBRARY.search(t) and t not in libs]
                # What the link options hand the linker (-Wl,…, -Xlinker …, -L,
                # a response file @file and what it holds, a word alone): an
                # archive or object given there is linked like any other.
                flags = self._expand(var.get('LINK_FLAGS', '').split() + var.get('LINK_LIBRARIES', '').split(),
                                     target)
                for f in self._option_files(flags):
                    if f not in libs and f not in objs:
                        (objs if f.endswith('.o') else libs).append(f)
                entry = (m.group(1).lower(), target, objs, libs, self._option_folders(flags), flags)
                for o in outs:
                    self.links[o] = entry
                continue
            if rule in ('CMAKE_SYMLINK_LIBRARY', 'CMAKE_SYMLINK_MODULE', 'phony') and explicit:
                for o in outs:
                    self.aliases.setdefault(o, explicit[0])

    # Options of the linker whose next word is a name, not a file to link.
    _TAKES_NAME = {'-soname', '-h', '-rpath', '-rpath-link', '-Map', '-o', '-e', '--entry', '-T', '--script',
                   '--version-script', '--dynamic-list', '-z', '--defsym', '-y', '--trace-symbol'}

    def _expand(self, flags, target, depth=0):
        """The link words with each response file (@file, also as -Wl,@file or
        -Xlinker @file) replaced by the words it holds, as the compiler
        driver and the linker read them (relative to the build folder, where
        the link runs). One that cannot be read is noted: the check cannot
        tell what it hands over."""
        import shlex
        out, i = [], 0
        while i < len(flags):
            f = flags[i]
            rsp = None
            if f.startswith('@'):
                rsp = f[1:]
            elif f.startswith('-Wl,@'):
                rsp = f[5:].split(',', 1)[0]
            elif f == '-Xlinker' and i + 1 < len(flags) and flags[i + 1].startswith('@'):
                rsp = flags[i + 1][1:]
                i += 1
            if rsp is not None:
                path = self._abs(rsp)
                try:
                    if depth > 8:
                        raise OSError('nested too deep')
                    with open(path, encoding='utf-8', errors='replace') as fh:
                        words = shlex.split(fh.read())
                    out += self._expand(words, target, depth + 1)
                except (OSError, ValueError):
                    self.missing_rsp.append((target, rsp))
            else:
                out.append(f)
            i += 1
        return out

    def _option_files(self, flags):
        """The archives, shared libraries and objects named inside link options,
        or alone among them."""
        words, i = [], 0
        while i < len(flags):
            f = flags[i]
            if f.startswith('-Wl,'):
                words += f[4:].split(',')
            elif f == '-Xlinker' and i + 1 < len(flags):
                words.append(flags[i + 1])
                i += 1
            elif f.startswith('-l:'):
                words.append(f[3:])
            elif f in ('-o', '-MF', '-T', '-include', '-imacros', '-x', '-Xlinker', '-Xassembler', '-Xpreprocessor',
                       '-u', '-e', '-z') and i + 1 < len(flags):
                i += 1
            elif not f.startswith('-'):
                words.append(f)
            i += 1
        out, skip = [], False
        for w in words:
            if skip:
                skip = False
                continue
            if w in self._TAKES_NAME:
                skip = True
                continue
            if w.startswith('-') or '=' in w:
                continue
            if (LIBRARY.search(w) or w.endswith(('.o', '.obj'))) and ('/' in w or os.path.exists(self._abs(w))):
                out.append(w)
        return out

    def _option_folders(self, flags):
        """The folders a link searches for libraries (-L, -Wl,-L): one outside the
        system and the trees lets a -l name an archive nobody reads."""
        out = []
        for i, f in enumerate(flags):
            words = f[4:].split(',') if f.startswith('-Wl,') else [f]
            for j, w in enumerate(words):
                d = None
                if w in ('-L', '--library-path') and j + 1 < len(words):
                    d = words[j + 1]
                elif w == '-L' and i + 1 < len(flags):
                    d = flags[i + 1]
                elif w.startswith('-L') and len(w) > 2:
                    d = w[2:]
                elif w.startswith('--library-path='):
                    d = w.split('=', 1)[1]
                if d:
                    out.append(d)
        return out

    def bare_libraries(self, flags):
        """The names of the libraries a link asks for by -lNAME (also -Wl,-lNAME)."""
        out = []
        for i, f in enumerate(flags):
            for w in (f[4:].split(',') if f.startswith('-Wl,') else [f]):
                if w.startswith('-l') and len(w) > 2 and not w.startswith('-l:'):
                    out.append(w[2:])
                elif w == '-l' and i + 1 < len(flags):
                    out.append(flags[i + 1])
        return out

    @staticmethod
    def _cmake_files(first, more):
        """(path, text) of a generated CMake file and of those it names, each
        once: more(path, text) gives the files a file names."""
        todo, seen = [first], set()
        while todo:
            f = todo.pop()
            if f in seen or not os.path.isfile(f):
                continue
            seen.add(f)
            with open(f, encoding='utf-8', errors='replace') as fh:
                text = fh.read()
            yield f, text
            todo += more(f, text)

    def installed(self):
        """The absolute paths of the files the build installs (cmake_install.cmake
        of the build folder and those it includes)."""
        out = set()
        included = lambda f, text: re.findall(r'^\s*include\(\s*"([^"]+)"', text, re.M)
        for _, text in self._cmake_files(os.path.join(self.build, 'cmake_install.cmake'), included):
            for m in re.finditer(r'file\(\s*INSTALL\b(.*?)\)\s*$', text, re.S | re.M):
                for p in re.findall(r'"([^"]+)"', m.group(1)):
                    out.add(os.path.normpath(p))
        return out

    def ctest_programs(self):
        """The absolute paths of the programs CTest runs as a test's command
        (CTestTestfile.cmake of the build folder and those it names)."""
        out = set()
        arg = r'(\[(=*)\[.*?\]\2\]|"(?:[^"\\]|\\.)*"|[^\s()]+)'

        def named(f, text):
            return ([os.path.join(os.path.dirname(f), d, 'CTestTestfile.cmake')
                     for d in re.findall(r'^\s*subdirs\(\s*"?([^")]*)"?\s*\)', text, re.M)]
                    + re.findall(r'^\s*include\(\s*"?([^")]*)"?\s*\)', text, re.M))
        for _, text in self._cmake_files(os.path.join(self.build, 'CTestTestfile.cmake'), named):
            for m in re.finditer(r'^\s*add_test\(\s*' + arg + r'\s+' + arg, text, re.M | re.S):
                cmd = m.group(3)
                cmd = re.sub(r'^\[(=*)\[(.*)\]\1\]$', r'\2', cmd, flags=re.S).strip('"')
                out.add(self._abs(cmd))
        return out

    def _abs(self, p):
        return os.path.normpath(p if os.path.isabs(p) else os.path.join(self.build, p))

    def rel(self, p):
        """A path as the checks name it: relative to the source tree, or to the build."""
        a = self._abs(p)
        if self.source and a.startswith(self.source.rstrip('/') + '/') and not a.startswith(self.build + '/'):
            return os.path.relpath(a, self.source)
        if a.startswith(self.build + '/'):
            return '<build>/' + os.path.relpath(a, self.build)
        return a

    def link_of(self, f):
        """The link statement of a linked file (through symlinks and phony names), or None."""
        seen = set()
        key = f[len(self.build) + 1:] if f.startswith(self.build + '/') else f
        while key not in self.links and key in self.aliases and key not in seen:
            seen.add(key)
            key = self.aliases[key]
        return self.links.get(key), key

    def in_trees(self, f):
        a = self._abs(f)
        roots = [self.build] + ([self.source] if self.source else [])
        return any(a == r or a.startswith(r.rstrip('/') + '/') for r in roots)

    def object_name(self, obj):
        """target/source.o: the object's target and the source it is compiled from."""
        target, src = self.objects[obj]
        return f'{target}/{self.rel(src)}.o'

    def is_unity(self, obj):
        return '/Unity/unity_' in obj

    def unity_sources(self, obj):
        """The files a unity batch object compiles, as the checks name them."""
        _, src = self.objects[obj]
        out = []
        try:
            with open(src, encoding='utf-8', errors='replace') as f:
                for line in f:
                    m = re.match(r'\s*#\s*include\s+"(.*)"', line)
                    if m:
                        out.append(self.rel(m.group(1)))
        except OSError:
            pass
        return out

    def own_sources(self, link):
        """The sources of a link's own objects (those of a unity batch each), absolute."""
        out = []
        for o in link[2]:
            if o not in self.objects:
                continue
            if self.is_unity(o):
                out += [s if s.startswith('<build>/') or os.path.isabs(s) else os.path.join(self.source or '', s)
                        for s in self.unity_sources(o)]
            else:
                out.append(self.objects[o][1])
        return out


LIBRARY = re.compile(r'(\.a|\.so(\.[0-9.]+)?)$')
SYSTEM = ('/usr/', '/lib/', '/lib64/')
