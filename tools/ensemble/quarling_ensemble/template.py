"""Template decks: a deck whose values may be named placeholders.

A placeholder is ``{{NAME}}`` or ``{{NAME:FORMAT}}``. FORMAT is a Python format
string such as ``10.1f``, ``>10.4f`` or ``d``; a placeholder with a width in its
format fills exactly that many columns, which is how a number is put into a
field of a fixed-column card (the well cards): ``{{RATE:10.1f}}`` written where
the field begins fills the field's ten columns. A value whose text would be
wider than its width is refused, since it would push every later field of the
card out of its columns.
"""

from __future__ import annotations

import re
from dataclasses import dataclass

PLACEHOLDER = re.compile(r"\{\{([A-Za-z_][A-Za-z0-9_]*)(?::([^{}]*))?\}\}")
# [[fill]align][sign][z][#][0][width]...: the width is the first run of digits
# after the optional flags.
FORMAT_WIDTH = re.compile(r"(?:.?[<>=^])?[+\- ]?z?#?0?(\d*)")


class TemplateError(Exception):
    """A template that cannot be rendered, or a value that does not fit."""


@dataclass(frozen=True)
class Placeholder:
    name: str
    spec: str | None  # the format, None for {{NAME}}
    text: str  # the placeholder as written, for messages
    line: int  # deck line, 1-based
    start: int  # index of the placeholder in its template line
    end: int

    @property
    def width(self) -> int | None:
        if self.spec is None:
            return None
        digits = FORMAT_WIDTH.match(self.spec).group(1)
        return int(digits) if digits else None


def value_text(value, spec: str | None) -> str:
    """The text of one value: Python's shortest exact text without a format,
    the formatted value with one. A whole-number real also takes an integer
    format (``d``), since TOML and CSV values may come either way."""
    if spec is None:
        if isinstance(value, bool):
            raise ValueError("a true/false value has no place in a deck")
        return repr(value) if isinstance(value, float) else str(value)
    try:
        return format(value, spec)
    except (ValueError, TypeError):
        if isinstance(value, float) and value.is_integer():
            return format(int(value), spec)
        raise


class Template:
    def __init__(self, text: str, source: str = "template"):
        self.source = source
        self.lines = text.splitlines(keepends=True)
        self.placeholders: list[Placeholder] = []
        for number, line in enumerate(self.lines, start=1):
            for m in PLACEHOLDER.finditer(line):
                self.placeholders.append(
                    Placeholder(m.group(1), m.group(2), m.group(0), number, m.start(), m.end()))
            rest = PLACEHOLDER.sub("", line)
            if "{{" in rest or "}}" in rest:
                raise TemplateError(
                    f"{source}, deck line {number}: '{{{{' or '}}}}' that is not part of a "
                    f"placeholder {{{{NAME}}}} or {{{{NAME:FORMAT}}}}: {line.rstrip()}")
        self._by_line: dict[int, list[Placeholder]] = {}
        for p in self.placeholders:
            self._by_line.setdefault(p.line, []).append(p)

    @property
    def names(self) -> set[str]:
        return {p.name for p in self.placeholders}

    def check_names(self, known) -> None:
        """Refuses placeholders that name no parameter."""
        unknown = [p for p in self.placeholders if p.name not in known]
        if unknown:
            raise TemplateError("\n".join(
                f"{self.source}, deck line {p.line}: placeholder {p.text} names no parameter "
                "of the study" for p in unknown))

    def render(self, values: dict, member: str) -> tuple[str, list[str]]:
        """The deck of one member and the list of its problems (empty when
        every value fits); each problem names the member, the placeholder and
        the deck line."""
        problems: list[str] = []
        out: list[str] = []
        for number, line in enumerate(self.lines, start=1):
            places = self._by_line.get(number)
            if not places:
                out.append(line)
                continue
            rendered = ""
            pos = 0
            for p in places:
                rendered += line[pos:p.start]
                pos = p.end
                where = f"member {member}: placeholder {p.text} on deck line {number}"
                try:
                    text = value_text(values[p.name], p.spec)
                except (ValueError, TypeError) as e:
                    problems.append(f"{where}: the value {values[p.name]!r} cannot be written "
                                    f"with that format ({e})")
                    text = p.text
                if "\n" in text or "\r" in text:
                    problems.append(f"{where}: the value holds a line break")
                width = p.width
                if width is not None and len(text) > width:
                    first = len(rendered) + 1
                    problems.append(
                        f"{where}: the value {values[p.name]!r} is written \"{text}\", "
                        f"{len(text)} characters, which does not fit its {width} columns "
                        f"({first}-{first + width - 1})")
                rendered += text
            rendered += line[pos:]
            out.append(rendered)
        return "".join(out), problems
