#!/usr/bin/env python3
"""Writes the parameter-document templates into a project folder:
Param.docx ("-> doc" of the parameter table, base language) and Param.dot,
the same table for the documents of a multilingual project's languages in
the table form (the word processor's grid option; a package under the
template's name, which the program reads as it is).

The export fills these places of the template:
  %1%  the title paragraph ("Таблица параметров");
  %2%  the first cell of the table's head row: the six head texts go into the
       six cells of that row;
  the row below the head row is the data row: one copy of it per parameter,
       six cells (number, name with help, range, default, access, edit type).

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


def cell(width, text="", bold=False):
    run = ""
    if text:
        props = FONT + ("<w:b/>" if bold else "")
        run = f"<w:r><w:rPr>{props}</w:rPr><w:t>{text}</w:t></w:r>"
    return (f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>'
            f"<w:p><w:pPr><w:spacing w:after=\"0\"/></w:pPr>{run}</w:p></w:tc>")


def row(texts, bold):
    cells = "".join(cell(w, t, bold) for w, t in zip(WIDTHS, texts))
    return f"<w:tr>{cells}</w:tr>"


def document():
    borders = "".join(f'<w:{side} w:val="single" w:sz="4" w:space="0" w:color="000000"/>'
                      for side in ("top", "left", "bottom", "right", "insideH", "insideV"))
    grid = "".join(f'<w:gridCol w:w="{w}"/>' for w in WIDTHS)
    table = (f'<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>{borders}</w:tblBorders>'
             f"</w:tblPr><w:tblGrid>{grid}</w:tblGrid>"
             + row(["%2%", "", "", "", "", ""], True)
             + row(["", "", "", "", "", ""], False)
             + "</w:tbl>")
    title = (f'<w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>'
             f'<w:b/><w:sz w:val="28"/></w:rPr><w:t>%1%</w:t></w:r></w:p>')
    section = ('<w:sectPr><w:pgSz w:w="16838" w:h="11906" w:orient="landscape"/>'
               '<w:pgMar w:top="851" w:right="851" w:bottom="851" w:left="1134" w:header="709" w:footer="709" w:gutter="0"/>'
               "</w:sectPr>")
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
            f'<w:document xmlns:w="{W}"><w:body>{title}{table}<w:p/>{section}</w:body></w:document>')


def main():
    if len(sys.argv) > 1 and sys.argv[1] in ("-h", "--help"):
        print(__doc__)
        return
    if len(sys.argv) > 2:
        sys.exit(__doc__)
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "examples", "demo")
    for name in ("Param.docx", "Param.dot"):
        path = os.path.join(folder, name)
        tmp = path + ".tmp"
        # A fixed date keeps the file the same from run to run.
        stamp = (2024, 1, 1, 0, 0, 0)
        with zipfile.ZipFile(tmp, "w", zipfile.ZIP_DEFLATED) as z:
            for member, text in (("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", ROOT_RELS),
                                 ("word/_rels/document.xml.rels", DOCUMENT_RELS), ("word/document.xml", document()),
                                 ("word/settings.xml", SETTINGS)):
                z.writestr(zipfile.ZipInfo(member, stamp), text.encode("utf-8"), zipfile.ZIP_DEFLATED)
        os.replace(tmp, path)
        print(os.path.normpath(path))


if __name__ == "__main__":
    main()
