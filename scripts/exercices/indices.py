"""What a pupil who has not read sees before answering, and whether it tells the answer.

Before a chapter's questions the pupil has seen the back cover and the cover (book
choice), the chapter's title (main window and quiz window) and the chapter's start
picture (beside every question; the cover when the chapter has none). A right answer
is *given away* by one of these texts when the text holds more of the answer's
distinctive words than it holds of any wrong answer's:

- the words of an answer are its words folded to lower case without accents, elided
  articles removed ("l'", "d'", "qu'"...), words of fewer than three letters, the
  stop-words and the most general adjectives and nouns below dropped, each cut to a simple French stem (plural, feminine and
  common verb and noun endings removed: "bottes", "botté" -> "bott");
- its distinctive words are those that neither the question nor the book's title and
  author hold (a word the question already says, or the name of the book's hero that
  every pupil knows from the title, tells nothing);
- a right answer is given away by a text when at least one of its distinctive words
  stands in the text and every wrong answer of the question has fewer of its own
  distinctive words there. Possible answers are neither right nor wrong and are left
  out of the comparison. A word that the right answer and a wrong answer share counts
  for both, so that the same word in a text never tells them apart.

The texts of a picture are the text elements of its drawing (images/<folder>/<name>.svg,
the source from which the picture is rendered): what the pupil can read on the picture.
The help document, offered with the book and printed to be kept beside it, is read too,
paragraph by paragraph.
"""

import os
import re
import unicodedata
import xml.etree.ElementTree as ET

MOTS_VIDES = set("""
a ai aie aient as au aux avec avait avaient avoir ayant c ca ce ceci cela celle celles celui
ces cet cette ceux chez comme comment d dans de des deux donc dont du elle elles en encore
est et etaient etait ete etre eu eux fait faire fois fut il ils je la le les leur leurs lui
ma mais me meme mes moi mon n ne ni non nos notre nous on ont ou par pas peu plus pour
pourquoi qu quand que quel quelle quelles quels qui quoi sa sans se ses si son sont sous
sur ta te tes toi ton tous tout toute toutes tres tu un une unes uns vers vos votre vous y
aussi alors bien puis deja ete faut peut veut sera sont etes avez avons aura font dit
va vont ira pres apres aupres avant depuis pendant contre entre parmi selon trop beaucoup
assez enfin ensuite aujourd hui chaque
""".split()) | set("""
petit petite petits petites grand grande grands grandes gros grosse vieux vieil vieille
vieilles jeune jeunes bon bonne bons bonnes beau bel belle beaux belles autre autres premier
premiere premiers dernier derniere seul seule seuls jour jours fois chose choses monde
""".split())
# The generic adjectives and nouns above say nothing of a chapter: that the back cover
# speaks of "une petite fille" does not tell which answer says "le petit prince".

SUFFIXES = ("issements", "issement", "ements", "ement", "ations", "ation", "euses", "euse",
            "eaux", "aux", "ees", "ee", "ers", "er", "es", "ez", "ent", "s", "x", "e")


def replie(texte):
    """Lower case, accents removed, « œ » and « æ » spelt out."""
    t = texte.lower().replace("œ", "oe").replace("æ", "ae")
    t = unicodedata.normalize("NFD", t)
    return "".join(c for c in t if unicodedata.category(c) != "Mn")


# Names whose final "s" is no plural: "Paris" is not "pari".
INVARIABLES = {"paris", "londres", "arras", "reims", "calais", "tours", "nimes", "jadis"}


def racine(mot):
    if mot in INVARIABLES:
        return mot
    if mot.endswith("eaux"):
        return mot[:-1]
    if mot.endswith("aux") and len(mot) > 5:
        return mot[:-3] + "al"
    for suffixe in SUFFIXES:
        if mot.endswith(suffixe) and len(mot) - len(suffixe) >= 3:
            return mot[:-len(suffixe)]
    return mot


def mots(texte):
    """The stems of the content words of a text."""
    resultat = set()
    for mot in re.findall(r"[a-z0-9]+", replie(texte).replace("’", "'")):
        if len(mot) < 3 or mot in MOTS_VIDES:
            continue
        resultat.add(racine(mot))
    return resultat


def textes_svg(chemin):
    """[(line, text)] of the text elements of a drawing; [] when there is no drawing."""
    if not os.path.isfile(chemin):
        return []
    with open(chemin, encoding="utf-8") as f:
        source = f.read()
    resultat = []
    racine_xml = ET.fromstring(source)
    for element in racine_xml.iter():
        if element.tag.rsplit("}", 1)[-1] != "text":
            continue
        texte = " ".join("".join(element.itertext()).split())
        if not texte:
            continue
        # Line of the element in the source: the n-th "<text" opening.
        resultat.append(texte)
    lignes = [i for i, l in enumerate(source.splitlines(), 1) for _ in re.findall(r"<text[\s>]", l)]
    return [(lignes[i] if i < len(lignes) else 0, t) for i, t in enumerate(resultat)]


def textes_rtf(chemin):
    """[(line, text)] of the paragraphs of a help document written in RTF, one line of the
    file at a time (the generator writes one paragraph or table row a line)."""
    if not os.path.isfile(chemin):
        return []
    with open(chemin, "rb") as f:
        source = f.read().decode("cp1252", errors="replace")
    resultat = []
    for n, ligne in enumerate(source.splitlines(), 1):
        if ligne.startswith(("{\\rtf", "{\\fonttbl", "{\\colortbl")):
            continue
        t = re.sub(r"\\'([0-9a-fA-F]{2})", lambda m: bytes([int(m.group(1), 16)]).decode("cp1252"), ligne)
        t = re.sub(r"\\(cell|row|par|tab)\b", " ", t)
        t = re.sub(r"\\[a-z]+-?\d* ?", "", t)
        t = " ".join(t.replace("{", " ").replace("}", " ").replace("\\", "").split())
        if t:
            resultat.append((n, t))
    return resultat


def donne_reponse(question, justes, fausses, source, connus=""):
    """The right answers that `source` (a text) gives away, as in the module comment;
    `connus` is what every pupil knows beforehand (the book's title and author)."""
    dans_source = mots(source)
    vus_question = mots(question) | mots(connus)

    def touches(reponse):
        return len((mots(reponse) - vus_question) & dans_source)

    plafond = max((touches(f) for f in fausses), default=0)
    return [j for j in justes if touches(j) > 0 and touches(j) > plafond]


def mots_communs(reponse, question, source, connus=""):
    return sorted((mots(reponse) - mots(question) - mots(connus)) & mots(source))
