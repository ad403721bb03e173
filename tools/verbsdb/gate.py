"""The builder's quality gate: pinned forms, complete common verbs, the usual sense of the
frequent verbs in every language, agreement with verbiste."""

import xml.etree.ElementTree as ElementTree

import forms
import translations

VERBISTE = "/usr/share/verbiste-0.1"
MIN_AGREEMENT = 0.98

# verbiste's (mood, tense) -> Grammalecte's tense code, for the simple tenses.
VERBISTE_TENSES = {
    ("indicative", "present"): ":Ip",
    ("indicative", "imperfect"): ":Iq",
    ("indicative", "future"): ":If",
    ("indicative", "simple-past"): ":Is",
    ("conditional", "present"): ":K",
    ("subjunctive", "present"): ":Sp",
    ("subjunctive", "imperfect"): ":Sq",
}


def load_verbiste():
    """{infinitive: {(tense code, person): set of forms}} from verbiste's templates."""
    templates = {}
    root = ElementTree.parse(VERBISTE + "/conjugation-fr.xml").getroot()
    for template in root.findall("template"):
        table = {}
        for (mood, tense), code in VERBISTE_TENSES.items():
            node = template.find("%s/%s" % (mood, tense))
            if node is None:
                continue
            for person, p in zip(forms.PERSONS, node.findall("p")):
                table[(code, person)] = [i.text or "" for i in p.findall("i")]
        templates[template.get("name")] = table
    verbs = {}
    for v in ElementTree.parse(VERBISTE + "/verbs-fr.xml").getroot().findall("v"):
        infinitive, name = v.findtext("i"), v.findtext("t")
        table = templates.get(name)
        if table is None or ":" not in name:
            continue
        stem = infinitive[: len(infinitive) - len(name.split(":", 1)[1])]
        verbs[infinitive] = {key: {forms.nfc(stem + ending) for ending in endings}
                             for key, endings in table.items()}
    return verbs


class Results:
    def __init__(self):
        self.failures = []
        self.lines = []

    @property
    def passed(self):
        return not self.failures

    def summary(self):
        return "\n".join(self.lines)


def check_usual_senses(results, by_french, usual_senses, frequent):
    """Each frequent verb has a translation in every language, led by its usual sense."""
    expected = {row[0]: row[1:] for row in usual_senses}
    for french in frequent:
        if french not in expected:
            results.failures.append("%s has no usual senses to check" % french)
    for french, senses in expected.items():
        verb = by_french.get(french)
        if verb is None:
            results.failures.append("frequent verb missing: %s" % french)
            continue
        for lang, sense in zip(translations.LANGUAGES, senses):
            if not verb[lang]:
                results.failures.append("%s has no %s translation" % (french, lang))
            elif translations.first_sense(verb[lang]) != sense:
                results.failures.append("%s in %s leads with %r, not %r" % (french, lang, verb[lang], sense))


def check_infinitive_only(results, rows_of, listed):
    """The entries left with their infinitive alone are the listed ones, no more, no fewer."""
    alone = {french for french, rows in rows_of.items() if all(r[0] == "infinitif" for r in rows)}
    for french in sorted(alone - listed):
        results.failures.append("%s has its infinitive alone: give it a model or list it as infinitive-only" % french)
    for french in sorted(listed - alone):
        results.failures.append("%s is listed as infinitive-only but has forms" % french)
    results.lines.append("infinitive-only entries: %d" % len(alone))


def check(verbs, rows_by_verb, common, pinned, entries, known_gaps=(), frequent=(), usual_senses=(),
          infinitive_only=()):
    results = Results()
    by_french = {v["french"]: v for v in verbs}
    rows_of = {v["french"]: rows_by_verb[v["_id"]] for v in verbs}
    results.lines.append("verbs: %d" % len(verbs))
    results.lines.append("form rows: %d" % sum(len(r) for r in rows_by_verb.values()))

    # Every list, for the verbs learners open most.
    for french in common:
        if french not in rows_of:
            results.failures.append("common verb missing: %s" % french)
            continue
        present = {r[0] for r in rows_of[french]}
        wanted = set(forms.TYPES)
        if entries[french].impersonal:
            wanted.discard("imperatif")
        wanted -= {type_name for verb, type_name in known_gaps if verb == french}
        for missing in sorted(wanted - present):
            results.failures.append("%s has no %s" % (french, missing))

    check_usual_senses(results, by_french, usual_senses, list(frequent) + list(common))
    check_infinitive_only(results, rows_of, set(infinitive_only))

    # Pinned forms: (french, list, pronoun, form); "-" as the form means the list is empty,
    # "!" before it that the list lacks it.
    for french, type_name, pronoun, form in pinned:
        rows = [r for r in rows_of.get(french, []) if r[0] == type_name]
        if form == "-":
            if rows:
                results.failures.append("pinned: %s %s should be empty" % (french, type_name))
        elif form.startswith("!"):
            if any(r[3] == form[1:] for r in rows):
                results.failures.append("pinned: %s %s should lack %r" % (french, type_name, form[1:]))
        elif not any(r[2] == pronoun and r[3] == form for r in rows):
            got = "; ".join("%s|%s" % (r[2], r[3]) for r in rows)
            results.failures.append("pinned: %s %s %r %r not found (%s)" % (french, type_name, pronoun, form, got))
    results.lines.append("pinned checks: %d" % len(pinned))

    # Simple tenses against verbiste, cell by cell, where both have a form.
    reference = load_verbiste()
    total = agree = 0
    for entry in entries.values():
        if entry.pronominal or entry.infinitive not in reference:
            continue
        for (code, person), alternatives in reference[entry.infinitive].items():
            ours = forms.cell(entry.infinitive, code, person)
            if not ours or not any(alternatives):
                continue
            total += 1
            agree += ours in alternatives
    ratio = agree / total if total else 0.0
    results.lines.append("agreement with verbiste on simple tenses: %.2f%% of %d cells" % (100 * ratio, total))
    if ratio < MIN_AGREEMENT:
        results.failures.append("agreement with verbiste %.2f%% is below %.0f%%" % (100 * ratio, 100 * MIN_AGREEMENT))

    def share(group, lang):
        return sum(1 for v in group if v[lang]) / len(group) if group else 0.0

    top = [by_french[f] for f in frequent if f in by_french]
    for lang in translations.LANGUAGES:
        results.lines.append("%s: %.1f%% of all verbs, %.0f%% of the %d frequent ones" %
                             (lang, 100 * share(verbs, lang), 100 * share(top, lang), len(top)))
    return results
