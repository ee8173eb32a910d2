"""Writes the XML reference page of the suite's vocabularies from a schema catalog: per
namespace every global element and type, the comment that stands before its declaration, its
attributes (with those of its base types) with their types and, for units, the units they
take, the elements it holds with their types and units, and the plot features it reads (own,
of its base types and of the elements it substitutes for, from the schemas'
<xs:appinfo source="plotFeatures">); beside an element held, the default and the values the
suite's notes on its declaration give; then an index of all plot features.
Usage: make_xml_reference.py <catalog.xml> <output.html>"""
import fcntl
import html
import os
import struct
import sys
import xml.etree.ElementTree as ET

XS = "{http://www.w3.org/2001/XMLSchema}"
# The suite's notes on a declaration, as attributes of its own namespace on an element
# declaration: doc:default (the value an absent element stands for, with its unit) and
# doc:values (the texts the element takes, separated by "|").
DOC = "{http://www.jorvak.org/SchemaNotes}"
CATALOG = "{urn:oasis:names:tc:entity:xmlns:xml:catalog}"


def parse(path):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    return ET.parse(path, parser).getroot()


class Schema:
    """One schema file: its root, target namespace and prefixes (ElementTree drops them)."""

    def __init__(self, path):
        self.path = path
        self.root = parse(path)
        self.tns = self.root.get("targetNamespace", "")
        self.prefixes = {p: u for _, (p, u) in ET.iterparse(path, events=["start-ns"])}

    def resolve(self, qname):
        """(namespace, local name) of a QName written in this file."""
        if not qname:
            return None
        if ":" in qname:
            prefix, local = qname.split(":", 1)
            return self.prefixes.get(prefix, prefix), local
        return self.prefixes.get("", ""), qname

    def features(self, decl):
        """The plot features an annotation of decl names, as (namespace, local name)."""
        out = []
        for info in decl.findall(XS + "annotation/" + XS + "appinfo"):
            if info.get("source") == "plotFeatures":
                for name in (info.text or "").split():
                    out.append(self.resolve(name) if ":" in name else (self.tns, name))
        return out


def schema_files(path, seen):
    """The schema file and the files it includes (same namespace), each once."""
    path = os.path.abspath(path)
    if path in seen:
        return []
    seen.add(path)
    schema = Schema(path)
    files = [schema]
    for inc in schema.root.findall(XS + "include"):
        loc = inc.get("schemaLocation")
        if loc:
            files += schema_files(os.path.join(os.path.dirname(path), loc), seen)
    return files


class Vocabularies:
    """All global declarations of the catalog's schemas, by (namespace, name)."""

    def __init__(self, spaces):
        self.files = {}
        self.types, self.elements, self.groups = {}, {}, {}
        for uri, location in spaces:
            self.files[uri] = schema_files(location, set())
            for schema in self.files[uri]:
                for node in schema.root:
                    if node.tag in (XS + "complexType", XS + "simpleType") and node.get("name"):
                        self.types[(schema.tns, node.get("name"))] = (schema, node)
                    elif node.tag == XS + "element" and node.get("name"):
                        self.elements[(schema.tns, node.get("name"))] = (schema, node)
                    elif node.tag == XS + "group" and node.get("name"):
                        self.groups[(schema.tns, node.get("name"))] = node
        # The open unit type (any unit of the table), listed once at its own declaration.
        self.open_units, self.open_units_anchor = None, ""
        for (ns, name), (_, decl) in self.types.items():
            if name == "unit" and ns.endswith("/Plexary"):
                self.open_units = [e.get("value") for e in decl.iter(XS + "enumeration")]
                self.open_units_anchor = "%s:type:unit" % ns

    def base_of(self, schema, typedecl):
        """The base type (schema, declaration) of a type declaration, or None."""
        # Only the type's own derivation: the types of the elements it holds derive on their own.
        for content in [typedecl] + typedecl.findall(XS + "complexContent") + typedecl.findall(XS + "simpleContent"):
            for d in content:
                if d.tag in (XS + "extension", XS + "restriction") and d.get("base"):
                    return self.types.get(schema.resolve(d.get("base")))
        return None

    def type_chain(self, schema, typedecl):
        """The type and its base types, most derived first (types of the catalog only)."""
        chain, seen = [], set()
        while typedecl is not None and id(typedecl) not in seen:
            seen.add(id(typedecl))
            chain.append((schema, typedecl))
            base = self.base_of(schema, typedecl)
            schema, typedecl = base if base else (None, None)
        return chain

    def type_of(self, schema, decl):
        """The type (schema, declaration) of an element declaration: named or anonymous."""
        if decl.get("type"):
            return self.types.get(schema.resolve(decl.get("type")), (None, None))
        anonymous = decl.find(XS + "complexType")
        if anonymous is None:
            anonymous = decl.find(XS + "simpleType")
        return (schema, anonymous) if anonymous is not None else (None, None)

    def units(self, schema, qname):
        """The units a unit type takes (its enumeration), or None for another type."""
        found = self.types.get(schema.resolve(qname))
        if not found or not (found[1].get("name") == "unit" or found[1].get("name").endswith("Unit")):
            return None
        return [e.get("value") for e in found[1].iter(XS + "enumeration")]

    def attributes(self, schema, decl):
        """(name, type, required, units, declaring schema) of the attributes of a type, with
        those of its bases; a restriction's attribute replaces the base's of that name."""
        out = {}
        for s, t in reversed(self.type_chain(schema, decl)):
            for a in own_attributes(t):
                name = a.get("name") or a.get("ref")
                out[name] = (name, a.get("type") or "", a.get("use") == "required", self.units(s, a.get("type")), s)
        return list(out.values())

    def element_attributes(self, schema, decl):
        s, t = self.type_of(schema, decl)
        return self.attributes(s, t) if t is not None else []

    def plot_features(self, schema, decl, kind):
        """The plot features of a global element (own, its type's, its substitution heads')
        or type (own and its bases')."""
        out, seen = [], set()

        def add(fs):
            for f in fs:
                if f not in out:
                    out.append(f)

        if kind == "type":
            for s, t in self.type_chain(schema, decl):
                add(s.features(t))
            return out
        while decl is not None and id(decl) not in seen:
            seen.add(id(decl))
            add(schema.features(decl))
            s, t = self.type_of(schema, decl)
            if t is not None:
                for s2, t2 in self.type_chain(s, t):
                    add(s2.features(t2))
            head = decl.get("substitutionGroup")
            schema, decl = self.elements.get(schema.resolve(head), (None, None)) if head else (None, None)
        return out


def own_attributes(typedecl):
    """The attribute declarations of a type itself (not of the elements it holds)."""
    out = []

    def walk(node):
        for c in node:
            if c.tag == XS + "attribute":
                out.append(c)
            elif c.tag in (XS + "complexContent", XS + "simpleContent", XS + "extension", XS + "restriction"):
                walk(c)

    walk(typedecl)
    return out


def children(decl, group_of):
    """(name, type or None, declaring element) of the elements a declaration holds, in order,
    with those of the model groups it refers to (group_of: a group reference to its
    declaration or None)."""
    names, out, seen = set(), [], set()

    def walk(node):
        for c in node:
            if c.tag == XS + "element":
                name = c.get("name") or c.get("ref")
                if name and name not in names:
                    names.add(name)
                    out.append((name, c.get("type"), c))
            elif c.tag == XS + "group" and c.get("ref"):
                group = group_of(c.get("ref"))
                if group is not None and id(group) not in seen:
                    seen.add(id(group))
                    walk(group)
                continue
            if isinstance(c.tag, str):
                walk(c)

    walk(decl)
    return out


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


def code(text):
    return "<code>%s</code>" % html.escape(text)


def notes(decl):
    """The default and the values a declaration's notes give, as a text to follow its type."""
    out = []
    if decl.get(DOC + "default") is not None:
        out.append("default " + code(decl.get(DOC + "default")))
    if decl.get(DOC + "values") is not None:
        out.append("one of " + ", ".join(code(v.strip()) for v in decl.get(DOC + "values").split("|")))
    return "; ".join(out)


def unit_text(vocab, units):
    """The units a unit attribute takes; the open unit type by a link to its list."""
    if not units:
        return ""
    if units == vocab.open_units:
        return ' units: <a href="#%s">any of the unit table</a>' % html.escape(vocab.open_units_anchor, True)
    return " units: " + ", ".join(code(u) for u in units)


def feature_list(features):
    """Plot features grouped by namespace, in the [uri]name form the value attribute takes."""
    by_ns = {}
    for ns, name in features:
        by_ns.setdefault(ns, []).append(name)
    return "; ".join("%s: %s" % (html.escape(ns), ", ".join(code(n) for n in names)) for ns, names in by_ns.items())


def main(catalog, output):
    spaces = [(u.get("name"), u.get("uri")) for u in parse(catalog).iter(CATALOG + "uri")]
    vocab = Vocabularies(spaces)
    index = {}
    out = ["<!DOCTYPE html>", "<html>", "<head>", '<meta charset="UTF-8"/>',
           "<title>Jorvak XML reference</title>",
           "<style>body{font-family:sans-serif} .doc{white-space:pre-wrap;color:#444} "
           "h3{margin-bottom:0.2em} .children,.attributes,.features{margin:0.2em 0 0.2em 1em}</style>",
           "</head>", "<body>", "<h1>Jorvak XML reference</h1>",
           "<p>A plot feature is switched on by <code>&lt;plotFeature value=\"[namespace]name\"&gt;1&lt;/plotFeature&gt;</code>"
           " (or <code>prefix:name</code>); the names each element reads are listed with it, all of them in the "
           '<a href="#plot-features">index of plot features</a>.</p>', "<ul>"]
    for uri, _ in spaces:
        out.append('<li><a href="#%s">%s</a></li>' % (html.escape(uri, True), html.escape(uri)))
    out.append('<li><a href="#plot-features">Plot features</a></li>')
    out.append("</ul>")
    for uri, _ in spaces:
        out.append('<h2 id="%s">Namespace %s</h2>' % (html.escape(uri, True), html.escape(uri)))
        for schema in vocab.files[uri]:
            common = schema.features(schema.root)
            if common:
                out.append('<p class="features">Plot features of the elements of this vocabulary: %s</p>'
                           % feature_list(common))
                for f in common:
                    index.setdefault(f, []).append(("vocabulary", uri, None))
            for kind, name, comment, decl in declarations(schema.root):
                anchor = "%s:%s:%s" % (uri, kind, name)
                out.append('<div class="%s" id="%s">' % (kind, html.escape(anchor, True)))
                out.append("<h3>%s %s</h3>" % ("Element" if kind == "element" else "Type", code(name)))
                if decl.get("type"):
                    out.append("<p>Type: %s</p>" % code(decl.get("type")))
                if decl.get("substitutionGroup"):
                    out.append("<p>Substitutes: %s</p>" % code(decl.get("substitutionGroup")))
                if comment:
                    out.append('<p class="doc">%s</p>' % html.escape(comment))
                attrs = (vocab.element_attributes(schema, decl) if kind == "element"
                         else vocab.attributes(schema, decl) if decl.tag == XS + "complexType" else [])
                if attrs:
                    out.append('<p class="attributes">Attributes: %s</p>' % "; ".join(
                        "%s (%s%s)%s" % (code(a), code(t) if t else "text", ", required" if req else "", unit_text(vocab, u))
                        for a, t, req, u, _ in attrs))
                values = [e.get("value") for e in decl.iter(XS + "enumeration")] if decl.tag == XS + "simpleType" else []
                if values:
                    out.append('<p class="attributes">Values: %s</p>' % ", ".join(code(v) for v in values))
                held = children(decl, lambda ref, s=schema: vocab.groups.get(s.resolve(ref)))
                if held:
                    items = []
                    for child, ctype, cdecl in held:
                        text = code(child)
                        note = notes(cdecl)
                        if ctype:
                            units = [u for a, _, _, u, _ in vocab.element_attributes(schema, cdecl) if a == "unit"]
                            text += " (%s%s%s)" % (code(ctype), unit_text(vocab, units[0] if units else None),
                                                   ", " + note if note else "")
                        elif cdecl.find(XS + "complexType") is not None:
                            own = vocab.element_attributes(schema, cdecl)
                            said = ["attributes: " + ", ".join(
                                "%s %s%s" % (code(a), code(t) if t else "text", ", required" if req else "")
                                for a, t, req, _, _ in own)] if own else []
                            if said or note:
                                text += " (%s)" % "; ".join(said + ([note] if note else []))
                        elif note:
                            text += " (%s)" % note
                        items.append(text)
                    out.append('<p class="children">Holds: %s</p>' % ", ".join(items))
                features = vocab.plot_features(schema, decl, kind)
                if features:
                    out.append('<p class="features">Plot features: %s</p>' % feature_list(features))
                    for f in features:
                        index.setdefault(f, []).append((kind, uri, name))
                out.append("</div>")
    out.append('<h2 id="plot-features">Plot features</h2>')
    out.append("<ul>")
    for (ns, name), users in sorted(index.items(), key=lambda i: (i[0][1].lower(), i[0][0])):
        links = []
        for kind, uri, element in users:
            if element is None:
                links.append('<a href="#%s">the elements of %s</a>' % (html.escape(uri, True), html.escape(uri)))
            elif len(links) < 12:
                links.append('<a href="#%s">%s</a>' % (html.escape("%s:%s:%s" % (uri, kind, element), True),
                                                       html.escape(element)))
        more = " and %d more" % (len(users) - 12) if len(users) > 12 else ""
        out.append('<li class="feature" id="%s">%s (%s): %s%s</li>' % (
            html.escape("feature:[%s]%s" % (ns, name), True), code(name), html.escape(ns), ", ".join(links), more))
    out.append("</ul>")
    out += ["</body>", "</html>", ""]
    write_whole(output, "\n".join(out).encode("utf-8"))


def write_whole(output, data):
    """Replaces `output` whole, in the scheme of the suite's replacing writers: a temporary
    ".<name>.part<pid>-<n>" beside it, made exclusively and locked while it is written (two
    builds at once never share one, and the next writer sweeps what a killed one left), synced
    and renamed over the file, the folder synced after."""
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    prefix = os.path.join(folder, "." + os.path.basename(output)[:200] + ".part%d-" % os.getpid())
    for serial in range(100):
        temporary = prefix + str(serial)
        try:
            # Direct write: the locked temporary of the scheme, renamed over the file below.
            fd = os.open(temporary, os.O_RDWR | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        except FileExistsError:
            continue
        break
    else:
        sys.exit("make_xml_reference.py: no temporary beside %s could be made" % output)
    try:
        try:
            fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0))
        except OSError:
            pass  # a file system without such locks: guarded by the pid in the name
        view = memoryview(data)
        while view:
            view = view[os.write(fd, view):]
        os.fsync(fd)
        # Direct write: the rename that publishes the locked temporary.
        os.rename(temporary, output)
    except BaseException:
        os.unlink(temporary)
        raise
    finally:
        os.close(fd)
    folder_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(folder_fd)
    except OSError:
        pass
    finally:
        os.close(folder_fd)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
