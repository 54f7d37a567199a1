"""Easy-to-edit description of one questionnaire (book, chapters, questions).

A question is written  Q("Question ?", "+ right answer // comment", "- wrong answer", ...)
Each answer starts with its mark:
    "+"  right answer ("j|"): the pupil must select it;
    "~"  possible answer ("p|"): acceptable, revealed when clicked;
    "-"  wrong answer (no flag).
A comment, shown to the pupil after verification, follows " // ".
"""

from dataclasses import dataclass, field
from typing import List, Optional


@dataclass
class Reponse:
    marque: str          # "+", "~" or "-"
    texte: str
    commentaire: str = ""


@dataclass
class Question:
    texte: str
    reponses: List[Reponse]
    garde_ordre: bool = False


def Q(texte: str, *reponses: str, garde_ordre: bool = False) -> Question:
    """Answers are written right answer first; the generator mixes them (always the same
    way for the same question place) unless garde_ordre is set (numbers, "all"/"none")."""
    liste = []
    for r in reponses:
        r = r.strip()
        marque, reste = r[0], r[1:].strip()
        if marque not in "+~-":
            raise ValueError(f"Réponse sans marque (+, ~ ou -) : {r!r}")
        texte_r, _, commentaire = reste.partition("//")
        liste.append(Reponse(marque, texte_r.strip(), commentaire.strip()))
    return Question(texte, liste, garde_ordre)


@dataclass
class Chapitre:
    titre: str
    page: str
    questions: List[Question]
    imagedebut: Optional[str] = None
    imagefin: Optional[str] = None


@dataclass
class Livre:
    dossier: str                 # oka6_XXXX, the archive name without ".zip"
    titre: str
    auteur: str
    editeur: str
    isbn: str
    descriptif: List[str]        # lines of the back-cover text
    image: str
    commentaires: List[str]
    qdate: str
    qauteur: str
    qmel: str
    qcorrections: List[str]
    qcommentaires: List[str]
    pages: str
    niveau: str
    chapitres: List[Chapitre]
    document: Optional[str] = None
    # Source of the help document (see genere.py: ecrit_document), if any.
    document_source: Optional[str] = None
