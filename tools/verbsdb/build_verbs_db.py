#!/usr/bin/python3
"""Builds verbs.db from Debian's linguistic data packages.

Run with Debian's own Python (the Grammalecte module is installed for it only):
    /usr/bin/python3 build_verbs_db.py --output build/resources/verbs.db
The file is written next to the output and renamed into place only after the
quality gate has passed, so a failed run never leaves a database behind.
"""

import argparse
import os
import re
import sqlite3
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import forms  # noqa: E402
import gate  # noqa: E402
import translations  # noqa: E402
from grammalecte.graphspell import ibdawg  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
VERBISTE_VERBS = "/usr/share/verbiste-0.1/verbs-fr.xml"


def read_list(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return [l.split("#")[0].strip() for l in f if l.split("#")[0].strip()]


def read_table(name):
    return [line.split("\t") for line in read_list(name)]


def verbiste_aspirated():
    with open(VERBISTE_VERBS, encoding="utf-8") as f:
        text = f.read()
    return set(re.findall(r"<i>([^<]*)</i>[^\n]*<aspirate-h/>", text))


def attested_pronominal(infinitive, headwords, extra):
    """A pronominal use the dictionaries list ("se lever"; dictd drops the apostrophe of "s'")."""
    if infinitive in extra:
        return True
    if "se " + infinitive in headwords:
        return True
    return (infinitive[0] in forms.VOWELS or infinitive[0] == "h") and "s" + infinitive in headwords


def make_entries(flags, auxiliaries, excluded, headwords, extra_pronominal):
    """The verb table's entries: every infinitive, plus each attested pronominal use.

    Grammalecte marks some 2,300 verbs as usable pronominally; only the uses that a
    dictionary lists (or the builder's own list) become entries, so that each has a
    meaning of its own rather than a copy of the plain verb's.
    """
    classic = ibdawg.IBDAWG("fr-classic.json")
    reform = ibdawg.IBDAWG("fr-reform.json")
    entries = []
    for infinitive, raw in flags.items():
        if not classic.isValid(infinitive) and reform.isValid(infinitive):
            continue  # a 1990-reform spelling; its classic twin is in the list
        if " " in infinitive or infinitive.startswith("ci-"):
            continue
        pronominal_code = raw[5]
        impersonal = raw[6] == "m" and not forms.cell(infinitive, ":Ip", ":1s")
        auxiliary = auxiliaries.get(infinitive, "être" if raw[7] == "e" else "avoir")
        candidates = []
        if pronominal_code in "pr":
            candidates.append(forms.Entry(infinitive, pronominal=True, impersonal=impersonal))
        else:
            candidates.append(forms.Entry(infinitive, auxiliary=auxiliary, impersonal=impersonal))
            if pronominal_code in "quv" and attested_pronominal(infinitive, headwords, extra_pronominal):
                candidates.append(forms.Entry(infinitive, pronominal=True, impersonal=impersonal))
            elif pronominal_code == "e":
                candidates.append(forms.Entry(infinitive, pronominal=True, with_en=True, impersonal=impersonal))
        entries.extend(e for e in candidates if e.french not in excluded)
    return entries


def stable_ids(names):
    """A 31-bit id per infinitive from its spelling, so that a newer database keeps the ids
    that users' favourites and history carried over from an older one refer to."""
    ids = {}
    taken = set()
    for name in sorted(names):
        number = zlib.crc32(name.encode("utf-8")) & 0x7FFFFFFF or 1
        while number in taken:  # a rare collision moves to the next free number
            number = number % 0x7FFFFFFF + 1
        taken.add(number)
        ids[name] = number
    return ids


def simplified_french(entry):
    """"se lever" -> "lever se", "s'asseoir" -> "asseoir s": sorts under the verb's letter."""
    text = translations.simplify(entry.infinitive)
    if entry.pronominal:
        text += " s en" if entry.with_en else (" s" if entry.french.startswith("s'") else " se")
    return text


SCHEMA = """
CREATE TABLE verb (
    _id INTEGER PRIMARY KEY,
    french TEXT NOT NULL,
    simplified_french TEXT NOT NULL,
    english TEXT,
    german TEXT, simplified_german TEXT,
    spanish TEXT, simplified_spanish TEXT,
    dutch TEXT, simplified_dutch TEXT,
    italian TEXT, simplified_italian TEXT,
    portuguese TEXT, simplified_portuguese TEXT
);
CREATE TABLE conjugation (
    _id INTEGER PRIMARY KEY,
    verbid INTEGER NOT NULL,
    conj_order INTEGER NOT NULL,
    type TEXT NOT NULL,
    pronoun TEXT NOT NULL,
    verb TEXT NOT NULL,
    display INTEGER NOT NULL DEFAULT 1
);
CREATE TABLE favourite (_id INTEGER PRIMARY KEY, verbid INTEGER);
CREATE TABLE verb_forms (verbid INTEGER PRIMARY KEY, heads INTEGER, forms TEXT NOT NULL);
CREATE TABLE verb_compound_forms (verbid INTEGER PRIMARY KEY, forms TEXT NOT NULL);
CREATE TABLE form_heads (heads INTEGER PRIMARY KEY, text TEXT NOT NULL);
CREATE TABLE form_prefix (prefix TEXT NOT NULL, verbid INTEGER NOT NULL, PRIMARY KEY (prefix, verbid)) WITHOUT ROWID;
CREATE TABLE history (_id INTEGER PRIMARY KEY, verbid INTEGER, timestamp REAL);
"""

# The index on forms serves the conjugation screen's lookup by verb, and covers the search's
# scan of every form for a text with wildcards. The verb index holds every column in French order: the list and the
# plain search read it alone, front to back, with no sorting and no row lookups
# (verb ids follow the spelling, not the order).
INDEXES = """
CREATE INDEX conjugation_verbid_verb ON conjugation(verbid, verb);
CREATE INDEX verb_forms_heads ON verb_forms(heads);
CREATE INDEX verb_by_simplified_french ON verb(simplified_french, french, english, german, simplified_german,
    spanish, simplified_spanish, dutch, simplified_dutch, italian, simplified_italian, portuguese,
    simplified_portuguese);
CREATE INDEX favourite_verbid ON favourite(verbid);
CREATE INDEX history_verbid ON history(verbid);
CREATE INDEX history_timestamp ON history(timestamp);
"""


def write_search_tables(db):
    """What the search through the forms reads instead of trying LIKE on every form.

    A text without a space lies within a word: a compound form ("ai mangé") holds it in its
    head ("ai") or in its last word ("mangé"). verb_forms: each verb's distinct simple forms,
    each after a line feed, and the last words of its compound forms, each after a tab; with
    the number of its set of heads, whose text form_heads holds (some sixteen sets serve all
    verbs). verb_compound_forms: each verb's distinct compound forms, each after a line feed,
    for a text with a space. A text LIKE finds in a form is then found in these texts, and a
    form starting with it is found after a line feed. form_prefix: the first one, two and
    three letters of every form, folded by SQLite's own lower as LIKE folds them, which
    answers a short text from the start alone and picks the verbs a longer one is tried on.
    """
    if db.execute("SELECT count(*) FROM conjugation WHERE instr(verb, char(10)) > 0 OR instr(verb, char(9)) > 0 "
                  "OR verb = ''").fetchone()[0]:
        raise ValueError("a form is empty or holds a line feed or a tab, which part the forms of a verb's text")
    simple, compound, heads = {}, {}, {}
    for verbid, form in db.execute("SELECT DISTINCT verbid, verb FROM conjugation ORDER BY verbid, verb"):
        simple.setdefault(verbid, [])
        if " " in form:
            head, last = form.rsplit(" ", 1)
            compound.setdefault(verbid, []).append(form)
            heads.setdefault(verbid, set()).add(head)
            simple[verbid].append("\t" + last)
        else:
            simple[verbid].append("\n" + form)
    head_sets = {}
    for verbid in simple:
        if verbid in heads:
            head_sets.setdefault(tuple(sorted(heads[verbid])), len(head_sets) + 1)
    db.executemany("INSERT INTO form_heads VALUES(?, ?)",
                   ((number, "".join("\n" + head for head in key) + "\n") for key, number in head_sets.items()))
    db.executemany("INSERT INTO verb_forms VALUES(?, ?, ?)",
                   ((verbid, head_sets[tuple(sorted(heads[verbid]))] if verbid in heads else None,
                     "".join(sorted(set(tokens))) + "\n") for verbid, tokens in simple.items()))
    db.executemany("INSERT INTO verb_compound_forms VALUES(?, ?)",
                   ((verbid, "".join("\n" + form for form in forms) + "\n") for verbid, forms in compound.items()))
    for length in (1, 2, 3):
        db.execute("INSERT OR IGNORE INTO form_prefix SELECT lower(substr(verb, 1, ?)), verbid FROM conjugation",
                   (length,))


def write_database(path, verbs, rows_by_verb):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("PRAGMA page_size = 8192")
    db.execute("PRAGMA journal_mode = OFF")
    db.execute("PRAGMA synchronous = OFF")
    db.executescript(SCHEMA)
    columns = ["_id", "french", "simplified_french", "english"]
    for lang in translations.LANGUAGES[1:]:
        columns += [lang, "simplified_" + lang]
    db.executemany("INSERT INTO verb(%s) VALUES(%s)" % (", ".join(columns), ", ".join("?" * len(columns))),
                   [[v[c] for c in columns] for v in verbs])
    # Forms go in by verb id: each verb's rows then share pages, as the lookups by id want.
    by_id = sorted(verbs, key=lambda v: v["_id"])
    db.executemany("INSERT INTO conjugation(verbid, conj_order, type, pronoun, verb, display) VALUES(?, ?, ?, ?, ?, 1)",
                   ((v["_id"], order, type_name, pronoun, form)
                    for v in by_id for (type_name, order, pronoun, form) in rows_by_verb[v["_id"]]))
    write_search_tables(db)
    db.executescript(INDEXES)
    db.commit()
    db.execute("ANALYZE")
    db.commit()
    db.execute("VACUUM")
    db.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    parser.add_argument("--report", help="write the build figures here")
    args = parser.parse_args()
    started = time.time()

    flags = forms.all_flags()
    forms.set_mends(dict(read_table("conjugation_models.tsv")),
                    {(verb, tense, person): form for verb, tense, person, form in read_table("form_corrections.tsv")})
    forms.set_aspirated(verbiste_aspirated() | set(read_list("aspirated_h.txt")))
    auxiliaries = dict(read_table("auxiliary.tsv"))
    translator = translations.Translator(list(flags))
    entries = make_entries(flags, auxiliaries, set(read_list("excluded_entries.txt")), translator.headwords(),
                           set(read_list("pronominal_uses.txt")))
    entries.sort(key=lambda e: (simplified_french(e), e.french))
    fixes = {(verb, lang): text for verb, lang, text in read_table("translation_fixes.tsv")}
    gaps = {(verb, type_name) for verb, type_name in read_table("known_gaps.tsv")}
    by_french = {}
    verbs = []
    rows_by_verb = {}
    ids = stable_ids(e.french for e in entries)
    for entry in entries:
        number = ids[entry.french]
        verb = {"_id": number, "french": forms.nfc(entry.french), "simplified_french": simplified_french(entry)}
        for lang in translations.LANGUAGES:
            text = fixes.get((entry.french, lang)) or translator.translate(lang, entry.french, [entry.french])
            if text is None and entry.pronominal:
                base = by_french.get(entry.infinitive)
                text = base[lang] if base else translator.translate(lang, entry.infinitive, [entry.infinitive])
            verb[lang] = text
            if lang != "english":
                verb["simplified_" + lang] = translations.simplify(text) if text else None
        by_french[entry.french] = verb
        verbs.append(verb)
        rows_by_verb[number] = [r for r in forms.build_rows(entry) if (entry.french, r[0]) not in gaps]

    frequent = [verb for _, verb in read_table("frequent_verbs.tsv")]
    results = gate.check(verbs, rows_by_verb, read_list("common_verbs.txt"), read_table("pinned_forms.tsv"),
                         {e.french: e for e in entries}, gaps, frequent, read_table("usual_senses.tsv"),
                         [french for french, _ in read_table("infinitive_only.tsv")])
    print(results.summary())
    if not results.passed:
        print("verbs.db: quality gate failed", file=sys.stderr)
        for failure in results.failures[:50]:
            print("  " + failure, file=sys.stderr)
        return 1

    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    temporary = args.output + ".tmp"
    write_database(temporary, verbs, rows_by_verb)
    os.replace(temporary, args.output)
    elapsed = time.time() - started
    figures = results.summary() + "\nfile size: %d bytes\nbuild time: %.1f s\n" % (os.path.getsize(args.output), elapsed)
    print("verbs.db: %d verbs, %d forms, %.1f s" % (len(verbs), sum(len(r) for r in rows_by_verb.values()), elapsed))
    if args.report:
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(figures)
    return 0


if __name__ == "__main__":
    sys.exit(main())
