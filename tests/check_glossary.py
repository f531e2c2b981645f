#!/usr/bin/env python3
"""The localisation files follow docs/glossary.md: one word per concept per language, one register.

check_glossary.py ROOT  reads ROOT/docs/glossary.md and the language files under ROOT/assets/I18n and
ROOT/assets/I18nBase, prints one line per stray text, and exits 1 when there is any.
"""
import json
import pathlib
import re
import sys

DISTINCT = [("SKIP", "NEXT"), ("RETRY", "NEXT")]


def fold(text, lang):
    # Turkish pairs i with İ and ı with I; every other language here cases as Unicode does.
    if lang == "TR":
        text = text.replace("İ", "i").replace("I", "ı")
    return text.lower()


def word_pattern(word, lang):
    """A whole-word pattern; '*' stands for any letters. Capitalised words match only as written."""
    exact = word[:1].isupper() and not word.isupper()
    body = re.escape(word if exact else fold(word, lang)).replace(r"\*", r"\w*")
    return re.compile(r"(?<!\w)" + body + r"(?!\w)"), exact


def refused(text, words, lang):
    found = []
    for word in words:
        pattern, exact = word_pattern(word, lang)
        if pattern.search(text if exact else fold(text, lang)):
            found.append(word)
    return found


def table_rows(markdown, heading):
    """The rows of the first table under `## heading`, as lists of cells (header row first)."""
    section = markdown.split("\n## " + heading + "\n", 1)
    if len(section) < 2:
        raise ValueError(f"the glossary has no section '{heading}'")
    rows = []
    for line in section[1].split("\n## ", 1)[0].splitlines():
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if not all(set(c) <= set("-: ") for c in cells):
            rows.append(cells)
    return rows


def split_list(cell):
    return [w.strip() for w in cell.split(",") if w.strip()]


def parse_term(cell):
    """'STURM (not ANSTURM, LADUNG)' -> ('STURM', ['ANSTURM', 'LADUNG'])."""
    m = re.fullmatch(r"(.*?)\s*(?:\(not ([^)]*)\))?", cell)
    return m.group(1), split_list(m.group(2) or "")


def load_texts(root):
    """language -> key -> text, the game's file over the framework's as the game loads them."""
    texts = {}
    for folder in ("I18nBase", "I18n"):
        for path in sorted((root / "assets" / folder).glob("*.json")):
            texts.setdefault(path.stem, {}).update(json.loads(path.read_text(encoding="utf-8")))
    return texts


def check(root):
    root = pathlib.Path(root)
    glossary = (root / "docs" / "glossary.md").read_text(encoding="utf-8")
    texts = load_texts(root)
    faults = []

    register = table_rows(glossary, "Register")
    for cells in register[1:]:
        lang, never = cells[0], split_list(cells[2]) if len(cells) > 2 else []
        if lang not in texts:
            faults.append(f"glossary: the register names {lang}, which has no language file")
            continue
        for key, text in texts[lang].items():
            for word in refused(text, never, lang):
                faults.append(f'{lang} "{key}": "{word}" is not the register of docs/glossary.md: {text}')
    registered = {cells[0] for cells in register[1:]}
    for lang in texts:
        if lang not in registered:
            faults.append(f"glossary: {lang} has a language file but no register")

    terms = table_rows(glossary, "Terms")
    header = terms[0]
    langs = header[2:]
    for cells in terms[1:]:
        concept, keys = cells[0].split(":")[0], split_list(cells[1])
        for lang, cell in zip(langs, cells[2:]):
            if lang not in texts:
                faults.append(f"glossary: the terms name {lang}, which has no language file")
                continue
            term, strays = parse_term(cell)
            for key in keys:
                text = texts[lang].get(key)
                if text is None:
                    faults.append(f'{lang} "{key}": no such text, but the glossary lists it for "{concept}"')
                    continue
                if fold(term, lang) not in fold(text, lang):
                    faults.append(f'{lang} "{key}": "{text}" lacks the glossary\'s word for '
                                  f'"{concept}": {term}')
                for word in refused(text, strays, lang):
                    faults.append(f'{lang} "{key}": "{word}" strays from the glossary\'s {term} '
                                  f'for "{concept}": {text}')

    for lang, table in texts.items():
        for a, b in DISTINCT:
            if a in table and b in table and fold(table[a], lang) == fold(table[b], lang):
                faults.append(f'{lang}: "{a}" and "{b}" both read "{table[a]}"')
    return faults


def main():
    faults = check(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    for f in faults:
        print(f)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
