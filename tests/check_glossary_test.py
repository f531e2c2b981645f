#!/usr/bin/env python3
"""check_glossary.py catches strays: each case plants one in a copy of the glossary and the language
files and expects a line naming it; the unplanted copy, and a planted text that is no stray, pass."""
import json
import pathlib
import shutil
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import check_glossary  # noqa: E402

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)

# (folder, language, key, text or None to delete it, a line the check must print; None: no fault)
CASES = [
    ("I18n", "RU", "ENDLESS_CHARGE", "БЕСКОНЕЧНЫЙ ЗАРЯД", 'RU "ENDLESS_CHARGE": "БЕСКОНЕЧНЫЙ ЗАРЯД" lacks'),
    ("I18n", "DE", "SPARE CHARGE", "EXTRA-ANSTURM", '"ANSTURM" strays from the glossary\'s STURM'),
    ("I18n", "DE", "SKIP", "WEITER", 'DE: "SKIP" and "NEXT" both read "WEITER"'),
    ("I18n", "TR", "BONUS_HINT", "Video izle: 2 seviye boyunca senin", 'TR "BONUS_HINT"'),
    ("I18nBase", "FR", "RATE_TITLE", "Le jeu vous plaît ?", 'FR "RATE_TITLE": "vous" is not the register'),
    ("I18nBase", "TR", "GDPR_CHOICE_TITLE", "Seçiminiz", 'TR "GDPR_CHOICE_TITLE": "*iniz*"'),
    ("I18n", "PT", "FREE_BONUS", "BÔNUS GRÁTIS!", 'PT "FREE_BONUS": "bônus"'),
    ("I18nBase", "DE", "RATE_TEXT", "Bewerten Sie uns im Store.", 'DE "RATE_TEXT": "Sie"'),
    ("I18nBase", "DE", "RATE_TEXT", "Sag uns, wie sie dir gefällt.", None),
    ("I18n", "PL", "DIVE", None, 'PL "DIVE": no such text'),
]


def copy_tree(to):
    (to / "docs").mkdir()
    shutil.copy(ROOT / "docs" / "glossary.md", to / "docs")
    for folder in ("I18n", "I18nBase"):
        shutil.copytree(ROOT / "assets" / folder, to / "assets" / folder)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        base = pathlib.Path(tmp) / "clean"
        base.mkdir()
        copy_tree(base)
        if check_glossary.check(base):
            failures.append("the unplanted copy already strays: " + "; ".join(check_glossary.check(base)))
        for i, (folder, lang, key, text, expected) in enumerate(CASES):
            tree = pathlib.Path(tmp) / f"case{i}"
            tree.mkdir()
            copy_tree(tree)
            path = tree / "assets" / folder / f"{lang}.json"
            table = json.loads(path.read_text(encoding="utf-8"))
            if text is None:
                table.pop(key)
            else:
                table[key] = text
            path.write_text(json.dumps(table, ensure_ascii=False), encoding="utf-8")
            faults = check_glossary.check(tree)
            if expected is None and faults:
                failures.append(f"{lang} {key} = {text!r} is no stray, yet: {faults}")
            elif expected is not None and not any(expected in f for f in faults):
                failures.append(f"{lang} {key} = {text!r} was not caught as {expected!r}: {faults}")
    for f in failures:
        print(f)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
