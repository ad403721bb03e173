"""Builds every conjugation row of a verb entry from Grammalecte's tables.

Grammalecte gives the simple tenses and participles cell by cell; the phrases
(pronouns, elision, auxiliary, agreement) are put together here, because its own
phrase generator gets several of them wrong.
"""

import unicodedata

from grammalecte.fr import conj as gconj
from grammalecte.fr import conj_data as gdata

PERSONS = (":1s", ":2s", ":3s", ":1p", ":2p", ":3p")
SUBJECTS = ("je", "tu", "il/elle", "nous", "vous", "ils/elles")
REFLEXIVES = ("me", "te", "se", "nous", "vous", "se")
IMPERATIVE_PERSONS = (":2s", ":1p", ":2p")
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


def cell(infinitive, tense, person):
    """One form from Grammalecte's tables, "" where the language has none."""
    return nfc(gconj.getConj(infinitive, tense, person) or "")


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
    return [cell(infinitive, ":Q", g) for g in (":m:s", ":f:s", ":m:p", ":f:p")]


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
