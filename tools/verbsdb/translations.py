"""Translations of French infinitives from FreeDict dictionaries and Apertium pairs.

FreeDict's senses come in no particular order of frequency, so the candidates are
ranked: a translation that the reverse dictionary confirms (it lists the French verb
among its first renderings) and one that recurs across senses comes first. Apertium's
bilingual dictionaries hold one default rendering per word, which is the core meaning;
it goes first where it is among the candidates and fills in where FreeDict has none.
"""

import difflib
import gzip
import os
import re
import subprocess
import unicodedata

DICTD = "/usr/share/dictd"
APERTIUM = "/usr/share/apertium"

LANGUAGES = ("english", "german", "spanish", "dutch", "italian", "portuguese")
FORWARD = {"english": "fra-eng", "german": "fra-deu", "spanish": "fra-spa", "dutch": "fra-nld",
           "italian": "fra-ita", "portuguese": "fra-por"}
REVERSE = {"english": "eng-fra", "german": "deu-fra", "dutch": "nld-fra", "portuguese": "por-fra"}
# Only English-French is compiled on its own; the other reverse dictionaries are largely
# inversions of the forward ones, so they confirm every candidate alike: they only fill
# in verbs that the forward dictionary lacks.
RANKING_REVERSE = {"english"}

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
LIGATURES = {"ĳ": "ij", "Ĳ": "IJ", "ﬁ": "fi", "ﬂ": "fl", "ﬀ": "ff", "ﬃ": "ffi", "ﬄ": "ffl", "ﬅ": "st", "ﬆ": "st"}
MAX_SENSES = 3
SEPARATOR = ", "  # between the renderings of a translation, most common first
MAX_LENGTH = 30
MAX_WORDS = 3


def _b64(text):
    n = 0
    for c in text:
        n = n * 64 + B64.index(c)
    return n


def load_dictd(name):
    """Headword -> list of entry texts of one dictd dictionary."""
    data = gzip.open(os.path.join(DICTD, "freedict-%s.dict.dz" % name)).read()
    entries = {}
    with open(os.path.join(DICTD, "freedict-%s.index" % name), encoding="utf-8") as index:
        for line in index:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < 3 or parts[0].startswith("00database"):
                continue
            start, length = _b64(parts[1]), _b64(parts[2])
            entries.setdefault(parts[0], []).append(data[start:start + length].decode("utf-8"))
    return entries


_NUMBERED = re.compile(r"^(\d+)\. (.*)$")
_TRAILING_NUMBER = re.compile(r"\s+\d+\.$")
_PARENTHESES = re.compile(r"\([^)]*\)|\[[^\]]*\]")


# A gloss in brackets marks a sense as dated, regional, slang or technical.
_MARKED_GLOSS = re.compile(r"^\s*\(")


def parse_senses(text, want_verb=True):
    """The translation lines of one entry as (renderings, marked) pairs; [] for non-verbs.

    `marked` is true when the French gloss under the line labels the sense (dated,
    figurative, military, ...): such senses come after the plain ones.
    """
    lines = text.split("\n")
    header = lines[0]
    tags = re.findall(r"<([^>]*)>", header)
    if want_verb and tags and not any(t.split(",")[0].strip().startswith("v") for t in tags):
        return []
    body = [l for l in lines[1:] if l.strip()]
    senses = []
    if body and not _NUMBERED.match(body[0]):
        senses.append((body[0], len(body) > 1 and bool(_MARKED_GLOSS.match(body[1]))))
    else:
        for index, line in enumerate(body):
            m = _NUMBERED.match(line)
            if m:
                gloss = body[index + 1] if index + 1 < len(body) else ""
                senses.append((m.group(2), not _NUMBERED.match(gloss) and bool(_MARKED_GLOSS.match(gloss))))
    result = []
    for sense, marked in senses:
        sense = _PARENTHESES.sub("", _TRAILING_NUMBER.sub("", sense))
        items = [i.strip() for i in sense.split(",")]
        result.append(([i for i in items if i], marked))
    return result


def clean(item, language):
    item = unicodedata.normalize("NFC", item)
    for lig, spelled in LIGATURES.items():
        item = item.replace(lig, spelled)
    # Soft hyphens and direction marks are invisible in the source but break matching.
    item = "".join(c for c in item if unicodedata.category(c) != "Cf").replace("\u00a0", " ")
    item = _PARENTHESES.sub("", item)
    item = re.sub(r"\s+", " ", item).strip(" ;.:!?")
    if language == "english" and item.lower().startswith("to "):
        item = item[3:]
    if language != "german":
        item = item.lower()
    if not item or len(item) > MAX_LENGTH or len(item.split()) > MAX_WORDS:
        return ""
    if any(c.isdigit() or c in "/…().;:\"«»=+&!?" for c in item):
        return ""
    return item


def simplify(text):
    """Lower case with accents and ligatures folded, for matching and sorting."""
    text = unicodedata.normalize("NFC", text).lower()
    for src, dst in (("œ", "oe"), ("æ", "ae"), ("ß", "ss")):
        text = text.replace(src, dst)
    for lig, spelled in LIGATURES.items():
        text = text.replace(lig, spelled.lower())
    decomposed = unicodedata.normalize("NFD", text)
    return "".join(c for c in decomposed if not unicodedata.combining(c))


def first_sense(text):
    """The rendering a translation leads with, the one the list shows first."""
    return text.split(SEPARATOR, 1)[0]


COGNATE_RATIO = 0.6


def is_cognate(french, english):
    """The English word spells the French verb's stem closely enough to share its meaning."""
    stem = simplify(french)
    for ending in ("oir", "er", "ir", "re"):
        if stem.endswith(ending):
            stem = stem[: -len(ending)]
            break
    return difflib.SequenceMatcher(None, stem, english.lower()).ratio() >= COGNATE_RATIO


class ReverseIndex:
    """For a foreign word, the French verbs its entry gives first."""

    def __init__(self, entries):
        self.by_french = {}
        for word, texts in entries.items():
            items = [i.strip() for text in texts for sense, _ in parse_senses(text, want_verb=False) for i in sense]
            items = [i for i in items if i]
            for position, item in enumerate(items):
                self.by_french.setdefault(item, []).append((word, position, len(items)))

    def confirmations(self, french):
        """{foreign word: (position of `french` in its entry, number of renderings there)}."""
        result = {}
        for word, position, size in self.by_french.get(french, []):
            if word not in result or position < result[word][0]:
                result[word] = (position, size)
        return result


def apertium_lookup(pair_path, infinitives, target_tag="vblex"):
    """Runs one bilingual dictionary over infinitives; {infinitive: rendering}."""
    if not os.path.exists(pair_path) or not infinitives:
        return {}
    words = [w for w in infinitives if "^" not in w and "$" not in w and "/" not in w]
    text = "".join("^%s<vblex><inf>$\n" % w for w in words)
    out = subprocess.run(["lt-proc", "-b", pair_path], input=text, capture_output=True, text=True, check=True)
    result = {}
    for line in out.stdout.splitlines():
        m = re.match(r"^\^([^<]*)<vblex><inf>/([^<@$]*)<", line.strip())
        if m and m.group(2):
            result[m.group(1)] = m.group(2).replace("_", " ").replace("#", "")
    return result


class Translator:
    def __init__(self, infinitives):
        self.forward = {lang: load_dictd(FORWARD[lang]) for lang in LANGUAGES}
        self.reverse = {lang: ReverseIndex(load_dictd(REVERSE[lang])) for lang in REVERSE}
        base = sorted(set(infinitives))
        fr_es = apertium_lookup(os.path.join(APERTIUM, "apertium-fr-es/fr-es.autobil.bin"), base)
        self.pivot = {"english": self._english_pivot(base, fr_es), "spanish": fr_es}
        # French-Spanish is a direct pair and may fill gaps. English comes through two
        # pivots, Esperanto and Spanish, each of which picks a wrong top sense for several
        # common verbs ("essayer": "bid"; "porter": "spend"); so a pivot only ranks
        # FreeDict's candidates, and fills a gap only where its meaning is confirmed:
        # both pivots agree, or the word is a cognate of the French verb
        # ("hospitaliser": "hospitalise").

    @staticmethod
    def _english_pivot(base, fr_es):
        """{infinitive: (rendering through Esperanto, rendering through Spanish)}."""
        fr_eo = apertium_lookup(os.path.join(APERTIUM, "apertium-eo-fr/fr-eo.autobil.bin"), base)
        eo_en = apertium_lookup(os.path.join(APERTIUM, "apertium-eo-en/eo-en.autobil.bin"), sorted(set(fr_eo.values())))
        es_en = apertium_lookup(os.path.join(APERTIUM, "apertium-eng-spa/spa-eng.autobil.bin"), sorted(set(fr_es.values())))
        result = {}
        for french in base:
            through_eo = eo_en.get(fr_eo.get(french, ""), "")
            through_es = es_en.get(fr_es.get(french, ""), "")
            if through_eo or through_es:
                result[french] = (through_eo, through_es)
        return result

    def _confirmed_pivot(self, french, language):
        """The pivot rendering fit to stand alone, or ""."""
        found = self.pivot.get(language, {}).get(french)
        if not found:
            return ""
        if language != "english":
            return clean(found, language)
        through_eo, through_es = (clean(p, language) if p else "" for p in found)
        if through_eo and through_eo == through_es:
            return through_eo
        for candidate in (through_eo, through_es):
            if candidate and is_cognate(french, candidate):
                return candidate
        return ""

    def _pivot_choices(self, french, language):
        """The pivots' renderings: one when they agree (or there is one pivot), else two."""
        found = self.pivot.get(language, {}).get(french)
        if not found:
            return set()
        found = found if isinstance(found, tuple) else (found,)
        return {clean(p, language) for p in found if p} - {""}

    def headwords(self):
        """Every French headword of the forward dictionaries."""
        result = set()
        for entries in self.forward.values():
            result.update(entries)
        return result

    def candidates(self, language, headwords):
        senses = []
        for head in headwords:
            for text in self.forward[language].get(head, []):
                senses.extend(parse_senses(text))
            if senses:
                break
        return senses

    def translate(self, language, french, headwords):
        """Up to three renderings, most common first, or None."""
        senses = self.candidates(language, headwords)
        count = {}
        first = {}
        position = 0
        for sense, marked in sorted(senses, key=lambda s: s[1]):
            seen = set()
            for raw in sense:
                item = clean(raw, language)
                if not item or item in seen:
                    continue
                seen.add(item)
                count[item] = count.get(item, 0) + (0.3 if marked else 1)
                first.setdefault(item, position)
                position += 1
        confirmed = {}
        if language in self.reverse:
            for word, found in self.reverse[language].confirmations(french).items():
                item = clean(word, language)
                if item and (item not in confirmed or found < confirmed[item]):
                    confirmed[item] = found
        # The reverse dictionary adds the words whose entry names this verb first.
        adds_candidates = language in RANKING_REVERSE or not count
        for item, (pos, _) in confirmed.items():
            if adds_candidates and pos == 0 and item not in count:
                count[item] = 0
                first[item] = position
                position += 1
        if language not in RANKING_REVERSE:
            confirmed = {}
        pivots = self._pivot_choices(french, language)

        def key(item):
            score = count[item]
            if item in confirmed:
                pos, size = confirmed[item]
                if pos == 0:
                    score += 2 if size <= 2 else 1  # the verb is the word's main French rendering
                elif pos < 3:
                    score += 0.5
            if item in pivots and (count[item] > 0 or item in confirmed):
                score += 3 if len(pivots) == 1 else 1.5  # a candidate that a pivot picks too
            # Single words before phrases: phrases are mostly idioms or glosses.
            return (-score, len(item.split()), first[item])

        ranked = sorted(count, key=key)
        if not ranked:
            confirmed_pivot = self._confirmed_pivot(french, language)
            ranked = [confirmed_pivot] if confirmed_pivot else []
        ranked = ranked[:MAX_SENSES]
        return SEPARATOR.join(ranked) if ranked else None
