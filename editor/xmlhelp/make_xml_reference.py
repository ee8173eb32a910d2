"""Writes the XML reference page of the suite's vocabularies from a schema catalog: per
namespace every global element and type, the elements it holds, and the comment that stands
before its declaration.
Usage: make_xml_reference.py <catalog.xml> <output.html>"""
import html
import os
import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"
CATALOG = "{urn:oasis:names:tc:entity:xmlns:xml:catalog}"


def parse(path):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    return ET.parse(path, parser).getroot()


def schema_roots(path, seen):
    """The schema file and the files it includes (same namespace), each once."""
    path = os.path.abspath(path)
    if path in seen:
        return []
    seen.add(path)
    root = parse(path)
    roots = [root]
    for inc in root.findall(XS + "include"):
        loc = inc.get("schemaLocation")
        if loc:
            roots += schema_roots(os.path.join(os.path.dirname(path), loc), seen)
    return roots


def children(decl):
    """The names of the elements a declaration holds (by name or reference), in order."""
    names = []
    for e in decl.iter(XS + "element"):
        if e is decl:
            continue
        name = e.get("name") or e.get("ref")
        if name and name not in names:
            names.append(name)
    return names


def declarations(root):
    """(kind, name, comment, declaration) of every global element and type, in file order."""
    comment = None
    for node in root:
        if node.tag is ET.Comment:
            comment = (node.text or "").strip()
            continue
        if not isinstance(node.tag, str):
            continue
        kind = {XS + "element": "element", XS + "complexType": "type", XS + "simpleType": "type"}.get(node.tag)
        if kind and node.get("name"):
            yield kind, node.get("name"), comment, node
        comment = None


def main(catalog, output):
    spaces = [(u.get("name"), u.get("uri")) for u in parse(catalog).iter(CATALOG + "uri")]
    out = ["<!DOCTYPE html>", "<html>", "<head>", '<meta charset="UTF-8"/>',
           "<title>Jorvak XML reference</title>",
           "<style>body{font-family:sans-serif} .doc{white-space:pre-wrap;color:#444} "
           "h3{margin-bottom:0.2em} .children{margin:0.2em 0 1em 1em}</style>", "</head>", "<body>",
           "<h1>Jorvak XML reference</h1>", "<ul>"]
    for uri, _ in spaces:
        out.append('<li><a href="#%s">%s</a></li>' % (html.escape(uri, True), html.escape(uri)))
    out.append("</ul>")
    for uri, location in spaces:
        out.append('<h2 id="%s">Namespace %s</h2>' % (html.escape(uri, True), html.escape(uri)))
        for root in schema_roots(location, set()):
            for kind, name, comment, decl in declarations(root):
                anchor = html.escape("%s:%s:%s" % (uri, kind, name), True)
                out.append('<div class="%s" id="%s">' % (kind, anchor))
                out.append("<h3>%s <code>%s</code></h3>" % ("Element" if kind == "element" else "Type", html.escape(name)))
                if decl.get("type"):
                    out.append("<p>Type: <code>%s</code></p>" % html.escape(decl.get("type")))
                if decl.get("substitutionGroup"):
                    out.append("<p>Substitutes: <code>%s</code></p>" % html.escape(decl.get("substitutionGroup")))
                if comment:
                    out.append('<p class="doc">%s</p>' % html.escape(comment))
                held = children(decl)
                if held:
                    out.append('<p class="children">Holds: %s</p>' % ", ".join("<code>%s</code>" % html.escape(c) for c in held))
                out.append("</div>")
    out += ["</body>", "</html>", ""]
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    os.replace(output + ".tmp", output)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
