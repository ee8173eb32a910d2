"""The one-line docstrings of the wrapped classes, taken from their headers' comments.

A class's line is the first sentence of the comment right above its definition, else the
sentence of the header's opening comment that names the class ("RigidBody: a body that ..."
or "SpringDamper acts along ..."), else that comment's first sentence. The generator reads it
as %feature("docstring"), so Python's help() and __doc__ give it.
"""
import re

CLASS = re.compile(r"^[ \t]*(?:template\s*<[^;{]*>\s*)?(?:class|struct)\s+(?:\w+_EXPORT\s+)?(\w+)(<[^;{]*?>)?"
                   r"[^;]*?(?:\{|:(?!:))", re.M)
COMMENT = re.compile(r"^[ \t]*//!?[ \t]?(.*)$")


def sentences(text):
    """The sentences of a comment's text, joined across its lines."""
    return [s.strip() for s in re.split(r"(?<=\.)\s+(?=[A-Z(])", " ".join(text.split())) if s.strip()]


def comment_above(lines, index):
    """The text of the comment block that ends right above line index ('' when none)."""
    block = []
    i = index - 1
    while i >= 0 and COMMENT.match(lines[i]):
        block.insert(0, COMMENT.match(lines[i]).group(1))
        i -= 1
    return " ".join(block)


def opening_comment(lines):
    """The header's first comment block after its include guard."""
    for i, line in enumerate(lines):
        if COMMENT.match(line):
            j = i
            while j < len(lines) and COMMENT.match(lines[j]):
                j += 1
            return comment_above(lines, j)
        if line.strip() and not line.startswith("#"):
            return ""
    return ""


def one_line(name, text):
    """The docstring line of class name from a comment's text (None when it says nothing)."""
    parts = sentences(text)
    if not parts:
        return None
    named = [s for s in parts if re.match(r"%s\b" % re.escape(name), s)]
    line = named[0] if named else parts[0]
    line = re.sub(r"^(?:\w+::)?%s[:,]\s*" % re.escape(name), "", line)
    if re.match(r"[a-z]+\s", line):  # a word, not a formula ("h(x) = ...")
        line = line[0].upper() + line[1:]
    return line if line.endswith(".") else line + "."


def quoted(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def class_docs(text):
    """(line index, name for the docstring feature, docstring line) of every class defined at
    namespace level; a template's comment may stand above its forward declaration."""
    lines = text.split("\n")
    opening = opening_comment(lines)
    docs = []
    for m in CLASS.finditer(text):
        if m.group(0).startswith((" ", "\t")):
            continue  # a nested class: SWIG does not wrap it
        name = m.group(1)
        index = text.count("\n", 0, m.start())
        comments = [comment_above(lines, index)]
        forward = re.search(r"^template\s*<[^;{]*>\s*class\s+%s\s*;" % re.escape(name), text, re.M)
        if forward:
            comments.append(comment_above(lines, text.count("\n", 0, forward.start())))
        comments.append(opening)
        doc = next(filter(None, (one_line(name, c) for c in comments)), None)
        if doc:
            # A full specialisation takes its docstring under its own name.
            specialised = re.match(r"\s*template\s*<\s*>", m.group(0)) and m.group(2)
            docs.append((index, name + (m.group(2) if specialised else ""), doc))
    return docs


def with_docstrings(text):
    """The header with a docstring feature before every class it defines."""
    lines = text.split("\n")
    for index, name, doc in reversed(class_docs(text)):
        lines.insert(index, '%%feature("docstring") %s %s;' % (name, quoted(doc)))
    return "\n".join(lines)


def opening_line(name, text):
    """The docstring line of name from a header's opening comment or the comment above it."""
    for _, cls, doc in class_docs(text):
        if cls.split("<")[0] == name:
            return doc
    return one_line(name, opening_comment(text.split("\n")))
