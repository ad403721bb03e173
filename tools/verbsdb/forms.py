"""Builds every conjugation row of a verb entry from Grammalecte's tables.

Grammalecte gives the simple tenses and participles cell by cell; the phrases
(pronouns, elision, auxiliary, agreement) are put together here, because its own
phrase generator gets several of them wrong.
"""

import os
import re
import unicodedata

from grammalecte.fr import conj as gconj
from grammalecte.fr import conj_data as gdata

PERSONS = (":1s", ":2s", ":3s", ":1p", ":2p", ":3p")
SUBJECTS = ("je", "tu", "il/elle", "nous", "vous", "ils/elles")
REFLEXIVES = ("me", "te", "se", "nous", "vous", "se")
IMPERATIVE_PERSONS = (":2s", ":1p", ":2p")
PARTICIPLE_GENDERS = (":m:s", ":f:s", ":m:p", ":f:p")
IMPERATIVE_REFLEXIVES = ("-toi", "-nous", "-vous")
IMPERATIVE_REFLEXIVES_EN = ("-t'en", "-nous-en", "-vous-en")

# Simple tenses: list name and Grammalecte's tense code.
SIMPLE_TENSES = (
    ("indicatifPresent", ":Ip"),
    ("indicatifImparfait", ":Iq"),
    ("indicatifFuturSimple", ":If"),
    ("indicatifPasseSimple", ":Is"),
    ("conditionnelPresent", ":K"),
    ("subjonctifPresent", ":Sp"),
    ("subjonctifImparfait", ":Sq"),
)

# Compound tenses: list name and the simple tense of the auxiliary.
COMPOUND_TENSES = (
    ("indicatifPasseCompose", ":Ip"),
    ("indicatifPlusQueParfait", ":Iq"),
    ("indicatifFuturAnterieur", ":If"),
    ("indicatifPasseAnterieur", ":Is"),
    ("conditionnelPasse1reForme", ":K"),
    ("conditionnelPasse2eForme", ":Sq"),
    ("subjonctifPasse", ":Sp"),
    ("subjonctifPlusqueParfait", ":Sq"),
)

SUBJUNCTIVE = {":Sp", ":Sq"}
SUBJUNCTIVE_LISTS = {"subjonctifPresent", "subjonctifImparfait", "subjonctifPasse", "subjonctifPlusqueParfait"}

TYPES = (
    "conditionnelPasse1reForme", "conditionnelPasse2eForme", "conditionnelPresent", "imperatif",
    "indicatifFuturAnterieur", "indicatifFuturSimple", "indicatifImparfait", "indicatifPasseAnterieur",
    "indicatifPasseCompose", "indicatifPasseSimple", "indicatifPlusQueParfait", "indicatifPresent",
    "infinitif", "participe", "subjonctifImparfait", "subjonctifPasse", "subjonctifPlusqueParfait",
    "subjonctifPresent",
)

VOWELS = set("aàâäeéèêëiîïoôöuùûüœæ")


def nfc(text):
    return unicodedata.normalize("NFC", text)


# The cells whose ending is silent (-e, -es, -ent): before it the é of a stem such as
# "céd-" becomes è ("je cède"). The future and conditional keep é ("je céderai"), the
# classic spelling that the rest of the tables follow; the 1990 spelling has è there.
SILENT_ENDINGS = {":Ip": {":1s", ":2s", ":3s", ":3p"}, ":Sp": {":1s", ":2s", ":3s", ":3p"}, ":E": {":2s"}}
_ACUTE_BEFORE_ER = re.compile(r"é[bcdfghjklmnpqrstvwxzç]*(?:[bcdfghjklmnpqrstvwxzç]|[gq]u)er$")


class Mends:
    """Where the builder conjugates otherwise than Grammalecte: verbs conjugated like a
    model verb, single corrected forms, and the grave accent that the source drops
    from a few verbs ("je galéje" for "je galèje")."""

    def __init__(self, models=None, corrections=None):
        self.models = dict(models or {})
        self.corrections = dict(corrections or {})
        for verb, model in self.models.items():
            if model not in gdata.dVerb:
                raise ValueError("%s: no model verb %s" % (verb, model))
            for tense, person in _all_cells():  # fails unless every ending fits the verb
                conjugated_like(verb, model, tense, person)
        self.grave = {}  # infinitive -> its stem before that é
        for infinitive in gdata.dVerb:
            found = _ACUTE_BEFORE_ER.search(infinitive)
            if found and self.source_cell(infinitive, ":Ip", ":1s").startswith(infinitive[:found.start()] + "é"):
                self.grave[infinitive] = infinitive[:found.start()]

    def source_cell(self, infinitive, tense, person):
        model = self.models.get(infinitive)
        if model is None:
            return nfc(gconj.getConj(infinitive, tense, person) or "")
        return conjugated_like(infinitive, model, tense, person)

    def cell(self, infinitive, tense, person):
        form = self.corrections.get((infinitive, tense, person))
        if form is not None:
            return form
        form = self.source_cell(infinitive, tense, person)
        stem = self.grave.get(infinitive)
        if stem is not None and person in SILENT_ENDINGS.get(tense, ()) and form.startswith(stem + "é"):
            form = stem + "è" + form[len(stem) + 1:]
        return form


def _all_cells():
    cells = [(tense, person) for _, tense in SIMPLE_TENSES for person in PERSONS]
    cells += [(":E", person) for person in IMPERATIVE_PERSONS]
    cells += [(":P", ":P")] + [(":Q", g) for g in PARTICIPLE_GENDERS]
    return cells


def conjugated_like(infinitive, model, tense, person):
    """The model's form with the verb's stem: "aimer" -> "aimons" drops "er" and adds
    "ons", so "douer" -> "douons"."""
    form = nfc(gconj.getConj(model, tense, person) or "")
    if not form:
        return ""
    shared = os.path.commonprefix([model, form])
    dropped = model[len(shared):]
    if not infinitive.endswith(dropped):
        raise ValueError("%s cannot be conjugated like %s" % (infinitive, model))
    return infinitive[: len(infinitive) - len(dropped)] + form[len(shared):]


_mends = Mends()


def set_mends(models, corrections):
    global _mends
    _mends = Mends(models, corrections)


def cell(infinitive, tense, person):
    """One form, "" where the language has none."""
    return _mends.cell(infinitive, tense, person)


class Elision:
    """Decides whether a clitic drops its vowel before a word."""

    def __init__(self, aspirated):
        self.aspirated = aspirated  # infinitives whose h is aspirated

    def before(self, word, infinitive):
        if not word:
            return False
        first = word[0].lower()
        if first in VOWELS:
            return True
        if first == "h":
            # Forms keep the infinitive's h: the verb's own mark decides.
            return infinitive not in self.aspirated
        return False


ELIDING = {"je", "me", "te", "se", "que"}


def clitics_text(words, form, infinitive):
    """Clitics before a form, each elided before a vowel or mute h: "que je me" + "aime"
    -> "que je m'"; "je" + "habite" -> "j'"."""
    text = ""
    for word, following in zip(words, words[1:] + [form]):
        if word in ELIDING and _elision.before(following, infinitive):
            word = word[:-1] + "'"
        if text and not text.endswith("'"):
            text += " "
        text += word
    return text


class Entry:
    """One row of the verb table: an infinitive, possibly in its pronominal use."""

    def __init__(self, infinitive, pronominal=False, with_en=False, auxiliary="avoir", impersonal=False):
        self.infinitive = infinitive
        self.pronominal = pronominal
        self.with_en = with_en
        self.auxiliary = "être" if pronominal else auxiliary
        self.impersonal = impersonal

    @property
    def french(self):
        if not self.pronominal:
            return self.infinitive
        return reflexive_phrase(self, self.infinitive)


_elision = Elision(set())


def set_aspirated(aspirated):
    _elision.aspirated = set(aspirated)


def participle_forms(infinitive):
    ms, fs, mp, fp = (cell(infinitive, ":Q", g) for g in PARTICIPLE_GENDERS)
    if ms.endswith(("s", "x")):
        # Its own plural, listed once as for "mis"; the source gives "absous" a plural
        # "absouts" from the 1990 spelling "absout".
        mp = ""
    return [ms, fs, mp, fp]


def agreed_participle(infinitive, plural):
    """Past participle as shown after être: "allé(e)", "allé(e)s"; invariable ones stay bare."""
    ms, fs, mp, fp = participle_forms(infinitive)
    mp = mp or ms  # "assis" has no separate plural
    if not ms:
        return ""
    if not fs:
        return ms
    if not plural:
        if fs == ms + "e":
            return ms + "(e)"
        return ms + "/" + fs
    if mp == ms + "s" and fp == ms + "es":
        return ms + "(e)s"
    if mp == ms and fp == ms + "es":  # assis -> assis(es)
        return ms + "(es)"
    return (mp or ms) + "/" + (fp or fs)


def pronoun_column(entry, person_index, form, subjunctive):
    """The pronoun column for one person: "que", subject, reflexive and "en" as due."""
    words = ["que"] if subjunctive else []
    words.append("il" if entry.impersonal else SUBJECTS[person_index])
    if entry.pronominal:
        words.append(REFLEXIVES[person_index])
        if entry.with_en:
            words.append("en")
    return clitics_text(words, form, entry.infinitive)


def build_rows(entry):
    """All conjugation rows of the entry as (type, order, pronoun, form)."""
    inf = entry.infinitive
    rows = []
    persons = [2] if entry.impersonal else range(6)  # impersonal verbs: "il" only

    def add(type_name, pronoun, form):
        order = sum(1 for r in rows if r[0] == type_name) + 1
        rows.append((type_name, order, pronoun, form))

    for type_name, tense in SIMPLE_TENSES:
        for i in persons:
            form = cell(inf, tense, PERSONS[i])
            if form:
                add(type_name, pronoun_column(entry, i, form, tense in SUBJUNCTIVE), form)

    participle = participle_forms(inf)[0]
    if participle:
        for type_name, tense in COMPOUND_TENSES:
            for i in persons:
                if not _has_person(inf, i):
                    continue
                aux = cell(entry.auxiliary, tense, PERSONS[i])
                if entry.auxiliary == "être":
                    past = agreed_participle(inf, plural=i >= 3)
                else:
                    past = participle
                pronoun = pronoun_column(entry, i, aux, type_name in SUBJUNCTIVE_LISTS)
                add(type_name, pronoun, aux + " " + past)

    if not entry.impersonal:
        for i, person in enumerate(IMPERATIVE_PERSONS):
            form = cell(inf, ":E", person)
            if not form:
                continue
            if entry.pronominal:
                suffix = IMPERATIVE_REFLEXIVES_EN[i] if entry.with_en else IMPERATIVE_REFLEXIVES[i]
                form += suffix
            add("imperatif", "", form)

    present = cell(inf, ":P", ":P")
    if present:
        if entry.pronominal:
            present = reflexive_phrase(entry, present)
        add("participe", "", present)
    for form in participle_forms(inf):
        if form:
            add("participe", "", form)

    add("infinitif", "", entry.french)
    if participle:
        aux = entry.auxiliary
        past = agreed_participle(inf, plural=False) if aux == "être" else participle
        add("infinitif", "", reflexive_phrase(entry, aux) + " " + past if entry.pronominal else aux + " " + past)
    return rows


def reflexive_phrase(entry, word):
    """"se lever", "s'être levé(e)", "s'en aller": an infinitive or participle with its pronoun."""
    clitics = clitics_text(["se", "en"] if entry.with_en else ["se"], word, entry.infinitive)
    return clitics + ("" if clitics.endswith("'") else " ") + word


def _has_person(infinitive, person_index):
    """A person the verb has at all (any simple tense): compound tenses follow it."""
    return any(cell(infinitive, t, PERSONS[person_index]) for _, t in SIMPLE_TENSES)


def all_flags():
    """Every infinitive Grammalecte knows, with its raw flag string."""
    return {v: gdata.lVtyp[gdata.dVerb[v][0]] for v in gdata.dVerb}
