#!/usr/bin/env python3
"""Writes the templates of the parameter document ("-> doc" of the parameter
table) into a project folder, replacing those of the same names:

  Param.docx    the base language's document (a project without languages);
  Param.dot     one language's document as a single table ("Сетка" ticked in
                the document settings of a multilingual project);
  ParamN.dot    one language's document as one card per parameter ("Сетка"
                not ticked), and _ParamN.docx, the document the cards are
                copied into.

Param.docx and Param.dot are the same single table. The export fills:
  %1%  the title paragraph ("Таблица параметров", or "Таблица" for a language);
  %2%  the first cell of the table's head row: the six head texts go into the
       six cells of that row;
  the row below the head row is the data row: one copy of it per parameter,
       six cells (number, name with help, range, default, access, edit type).
ParamN.dot holds one card: a table of 36 cells in reading order, the first
holding %1%. The export fills cells 1 (group heading), 2 (number), 3 (name),
4 to 6 (access levels, edit possibility), 14 to 16 (minimum, maximum,
default), 23 and 24 (description), 26 to 30 (note, values of a list), 32
(manual) and 35 (function diagrams); the others stay as this template has
them (empty). The .dot templates are .docx packages under the names the
export looks for; a template saved by a word processor in its old binary form
is converted through LibreOffice when it is installed.

Usage: tools/make_param_template.py [FOLDER]   (default: examples/demo)
Only the standard library is used, so the script runs wherever python3 does.
"""
import os
import sys
import zipfile

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/word/settings.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.settings+xml"/>
</Types>"""

ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""

DOCUMENT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings" Target="settings.xml"/>
</Relationships>"""

SETTINGS = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:settings xmlns:w="{W}"><w:zoom w:percent="100"/></w:settings>"""

# Column widths in twentieths of a point (a landscape A4 page's text width).
WIDTHS = [900, 4600, 2600, 1600, 2000, 1600]
FONT = '<w:rFonts w:ascii="Arial" w:hAnsi="Arial" w:cs="Arial"/><w:sz w:val="18"/>'


def cell(width, text="", bold=False, span=1):
    run = ""
    if text:
        props = FONT + ("<w:b/>" if bold else "")
        run = f"<w:r><w:rPr>{props}</w:rPr><w:t>{text}</w:t></w:r>"
    merge = f'<w:gridSpan w:val="{span}"/>' if span > 1 else ""
    return (f'<w:tc><w:tcPr><w:tcW w:w="{width * span}" w:type="dxa"/>{merge}</w:tcPr>'
            f"<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr>{run}</w:p></w:tc>")


def row(texts, bold):
    cells = "".join(cell(w, t, bold) for w, t in zip(WIDTHS, texts))
    return f"<w:tr>{cells}</w:tr>"


def table(widths, rows):
    borders = "".join(f'<w:{side} w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
                      for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    grid = "".join(f'<w:gridCol w:w="{w}"/>' for w in widths)
    return (f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}</w:tblBorders>'
            f"</w:tblPr><w:tblGrid>{grid}</w:tblGrid>{rows}</w:tbl>")


def package(body, section):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W}"><w:body>{body}{section}</w:body></w:document>')


# A portrait A4 page for the cards: six grid columns fill its text width.
PORTRAIT = ('<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
            '<w:pgMar w:top="851" w:right="851" w:bottom="851" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>'
            "</w:sectPr>")
CARD_COLUMN = 1600
# The card's rows, each a list of cell spans over the six grid columns; the
# cells are numbered in reading order as the export visits them.
CARD_ROWS = [
    [6],              # 1 group heading
    [1, 2, 1, 1, 1],  # 2 number, 3 name, 4 edit access, 5 view access, 6 editable
    [1] * 6,          # 7 to 12
    [3, 1, 1, 1],     # 13; 14 minimum, 15 maximum, 16 default
    [1] * 6,          # 17 to 22
    [1, 5],           # 23 "Описание:", 24 the help text
    [1, 1, 3, 1],     # 25; 26 "Примечание:", 27, 28
    [1, 4, 1],        # 29 "Значение параметра:", 30 the values of a list; 31
    [1, 2, 1, 1, 1],  # 32 "Руководство:"; 33, 34; 35 "Функц.схемы"; 36
]
assert sum(len(r) for r in CARD_ROWS) == 36 and all(sum(r) == 6 for r in CARD_ROWS)


def card_document():
    rows = ""
    for k, spans in enumerate(CARD_ROWS):
        cells = "".join(cell(CARD_COLUMN, "%1%" if k == 0 and i == 0 else "", k == 0, span)
                        for i, span in enumerate(spans))
        rows += f"<w:tr>{cells}</w:tr>"
    # The paragraph after the table keeps the copies of the card apart.
    return package(table([CARD_COLUMN] * 6, rows) + "<w:p/>", PORTRAIT)


def base_document():
    return package("<w:p/>", PORTRAIT)


def document():
    grid = table(WIDTHS, row(["%2%", "", "", "", "", ""], True) + row(["", "", "", "", "", ""], False))
    title = (f'<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>'
             f'<w:b/><w:sz w:val="28"/></w:rPr><w:t>%1%</w:t></w:r></w:p>')
    section = ('<w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>'
               '<w:pgMar w:top="851" w:right="851" w:bottom="851" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>'
               "</w:sectPr>")
    return package(f"{title}{grid}<w:p/>", section)


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples", "demo")
    if not os.path.isdir(folder):
        sys.exit(f"make_param_template: no folder {folder}")
    single = document()
    for name, body in (("Param.docx", single), ("Param.dot", single), ("ParamN.dot", card_document()),
                       ("_ParamN.docx", base_document())):
        write_package(os.path.join(folder, name), body)


def write_package(path, body):
    tmp = path + ".tmp"
    # A fixed date keeps the file the same from run to run.
    stamp = (2024, 1, 1, 0, 0, 0)
    with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                           ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/document.xml", body),
                           ("word/settings.xml", SETTINGS)):
            z.writestr(zipfile.ZipInfo(name, stamp), text.encode("utf-8"), zipfile.ZIP_DEFLATED)
    os.replace(tmp, path)
    print(os.path.normpath(path))


if __name__ == "__main__":
    main()
