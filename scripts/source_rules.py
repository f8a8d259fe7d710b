"""How the source check (scripts/check-file-access.sh) reads a number taken
from text in a line of code, shared with the build (CMakeLists.txt, through
scripts/allowlist.py), which compiles alone every file whose listed lines take
one, and with the symbol check, which leaves those objects' numbers to the
source check's lines."""
import re

_TO = (r'(toInt|toUInt|toDouble|toFloat|toLong|toULong|toLongLong|toULongLong|toShort|toUShort|toReal'
       r'|toInteger)')
# A type a QVariant may be turned into without a number being read from a
# text: a Qt class, bool, a pointer. Any other (a number, an alias of one, a
# template's or a macro's parameter) may be a number: the line cannot show
# which, so it counts as one.
_NOT_A_NUMBER = r'(Q[A-Z]\w*(\s*<[^<>;]*(<[^<>;]*>[^<>;]*)*>)?|bool|(const\s+)?[\w:]+(\s*<[^;]*>)?\s*\*+)'
# The type argument of a template call, one level of <> inside.
_ARGS = r'[^<>;(){}]*(<[^<>;(){}]*>[^<>;(){}]*)*'
_CONVERTED = r'<(?!\s*' + _NOT_A_NUMBER + r'\s*>)' + _ARGS + r'>'

# A parse that leaves a symbol of the C or C++ library or of Qt in the object,
# or a template of theirs inlined into it: the symbol check sees the former,
# only these lines the latter.
NUMBER = re.compile(
    # a member call, through a pointer, a qualified name (a pointer to member)
    r'(\.|->|::)\s*' + _TO + r'\b'
    # a QVariant or QMetaType conversion into anything but a visible non-number
    # (a member or free call of value<T>, its address, qvariant_cast<T>; the
    # cast's bare name, as a macro may hold it)
    r'|((\.|->)\s*(template\s+)?|\b)value\s*' + _CONVERTED + r'\s*\('
    r'|::\s*(template\s+)?value\s*' + _CONVERTED +
    r'|\b(qvariant_cast|qVariantValue)\s*' + _CONVERTED +
    r'|\b(qvariant_cast|qVariantValue)\b(?!\s*<)'
    r'|\bQMetaType\s*::\s*convert\b|(\.|->)\s*convert\s*\(\s*(QMetaType|int\b|\w+\s*::\s*fromType)'
    # the C and C++ parsers, by name wherever they stand (a call, an address,
    # a name in parentheses, an explicit template argument, a using)
    r'|(?<![\w])(atoi|atol|atoll|atof|atoq|stoi|stol|stoll|stoul|stoull|stod|stof|stold'
    r'|v?sscanf|v?fscanf|v?scanf|v?swscanf|v?fwscanf|v?wscanf|__isoc\d+_\w+)\b'
    # the strto and wcsto families whatever stands before or after (strtof64,
    # Qt's qstrntod, __strtol_internal), but strtok and wcstombs
    r'|\w*(strn?to|wcsn?to)(?!(k|k_r|k_s|mbs|mbs_s)\b)\w*'
    r'|\w*from_chars\w*'
    # a facet of the library's own number reading (the symbol check sees
    # what it leaves only when the facet is the library's own)
    r'|\bnum_get\b'
    # streams that read numbers
    r'|\bQTextStream\b|\b(std\s*::\s*)?(i|w|wi|)stringstream\b'
    r'|\bstd\s*::\s*(w?istream|basic_istream|basic_(i|)stringstream|w?cin)\b'
    # a macro naming a member parser, or value or convert, bare (its use shows
    # no parser), and a name made by pasting tokens (no reading of the line
    # can tell what it calls)
    r'|^[ \t]*#[ \t]*define\b(\\\n|[^\n])*?\b(' + _TO + r'|value|convert)\b'
    r'|##', re.S | re.M)

# The platform's own parsers (platform/delphi_numerics.h): their lines are
# listed, but they are no symbol of the rules.
PLATFORM_PARSER = re.compile(
    r'\b(StrToIntDef|StrToInt64Def|StrToInt|StrToInt64|TryStrToInt|TryStrToInt64|StrToFloat|TryStrToFloat)\s*\(')
