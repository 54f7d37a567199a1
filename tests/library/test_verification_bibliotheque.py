"""The library check (scripts/exercices/verifie.py) on made-up questionnaires: one sound
questionnaire that passes, and a table of small changes to it, each showing one fault a
reviewer looks for, that the check must report with the file and line of the question."""

import copy
import os
import re
import subprocess
import sys
import tempfile
import unittest

RACINE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPTS = os.path.join(RACINE, "scripts", "exercices")
sys.dont_write_bytecode = True
sys.path.insert(0, SCRIPTS)

import genere  # noqa: E402
from modele import Chapitre, Livre, Q  # noqa: E402

DOSSIER = "oka6_1A01"
JPEG = b"\xff\xd8\xff\xe0" + b"\0" * 60
DESSIN = ('<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30">\n'
          '  <rect width="40" height="30" fill="#fff"/>\n'
          '{texte}'
          '</svg>\n')

# Six chapters of four questions; the right answer is never the only longest one,
# and nothing the pupil sees before answering names it.
SUJETS = ["meunier", "berger", "forgeron", "tisserand", "potier", "vannier"]


def chapitre(n, sujet):
    questions = [
        (f"Que vend le {sujet} ?", "+ Des navets", "- Des poireaux verts", "- Des citrouilles"),
        (f"Où habite le {sujet} ?", "+ Sur la colline", "- Au bord du fleuve", "- Dans la vallée"),
        (f"Qui aide le {sujet} ?", "+ Son neveu", "- Sa cousine Lise", "- Le facteur"),
        (f"Quand part le {sujet} ?", "+ À l'aube", "- Le soir tard", "- À midi juste"),
    ]
    faites = []
    for i, (texte, juste, *fausses) in enumerate(questions):
        # The right answer in turn at places 1, 2 and 3.
        place = (n + i) % 3
        reponses = fausses[:place] + [juste] + fausses[place:]
        question = Q(texte, *reponses, garde_ordre=True)
        question.juste = question.reponses[place]
        faites.append(question)
    return Chapitre(f"Le {sujet}", f"Chapitre {n + 1}", imagedebut="Debut.jpg", questions=faites)


def livre_sain():
    return Livre(
        dossier=DOSSIER, titre="Le village", auteur="Un auteur", editeur="Un éditeur",
        isbn="Sans", descriptif=["Six métiers d'un village de montagne."],
        image="Couverture.jpg", commentaires=["Pour essayer."], qdate="2026-01-02",
        qauteur="Essai", qmel="essai@exemple.fr", qcorrections=["Aucune."],
        qcommentaires=["Aucun."], pages="10", niveau="CE1-CE2",
        chapitres=[chapitre(n, s) for n, s in enumerate(SUJETS)])


def ecrit(racine, livre, legende=""):
    """Writes the folder of `livre` and the drawings of its pictures under `racine`;
    returns the folder, the lines of its questions.txt and the images folder."""
    dossier = os.path.join(racine, "exercices", livre.dossier)
    images = os.path.join(racine, "images")
    os.makedirs(dossier)
    os.makedirs(os.path.join(images, livre.dossier))
    texte = genere.texte_fichier(genere.enregistrement(livre))
    with open(os.path.join(dossier, "questions.txt"), "wb") as f:
        f.write(texte.encode("cp1252"))
    if livre.document:
        source = os.path.join(racine, "guide.txt")
        with open(source, "w", encoding="utf-8") as f:
            f.write(livre.document_source)
        genere.ecrit_document(source, os.path.join(dossier, livre.document))
    for nom in genere.noms_images(livre):
        with open(os.path.join(dossier, nom), "wb") as f:
            f.write(JPEG)
        dessin = DESSIN.format(texte=f'  <text x="2" y="20">{legende}</text>\n' if legende and nom == "Debut.jpg" else "")
        with open(os.path.join(images, livre.dossier, os.path.splitext(nom)[0] + ".svg"), "w", encoding="utf-8") as f:
            f.write(dessin)
    return dossier, texte.split("\r\n"), images


def verifie(livre, legende=""):
    with tempfile.TemporaryDirectory() as tmp:
        dossier, lignes, images = ecrit(tmp, livre, legende)
        sortie = subprocess.run([sys.executable, os.path.join(SCRIPTS, "verifie.py"), "--images", images, dossier],
                                capture_output=True, text=True)
        return sortie.returncode, sortie.stdout, lignes


def ligne_de(lignes, cle):
    return next(i for i, l in enumerate(lignes, 1) if l.startswith(cle))


def longue(q):
    """The question with its right answer made the only longest one."""
    q.juste.texte += " et bien davantage encore"


# (name, change to the sound questionnaire, start-picture caption, faults expected:
#  (question key, words of the message)); an empty list means the check must pass.
def cas():
    def couverture(l):
        l.descriptif.append("Le meunier vend des NAVETS au marché.")

    def titre(l):
        l.chapitres[1].titre = "Le berger de la colline"

    def fin(l):
        l.chapitres[0].imagefin = "Fin.jpg"

    def partage(l):
        l.descriptif.append("Des navets et des poireaux.")

    def question(l):
        for c in l.chapitres:
            c.questions[0].texte = c.questions[0].texte.replace(" ?", ", des navets ?")
        l.descriptif.append("On parle de navets.")

    def titre_du_livre(l):
        l.titre = "Les navets du village"
        l.descriptif.append("On y parle de navets.")

    def document(texte):
        def change(l):
            l.document = "Guide.rtf"
            l.document_source = texte
        return change

    def neuf_longues(l):
        for c in range(3):
            for q in range(3):
                longue(l.chapitres[c].questions[q])

    def huit_longues(l):
        neuf_longues(l)
        l.chapitres[2].questions[2] = copy.deepcopy(livre_sain().chapitres[2].questions[2])

    def sans_question(l):
        l.chapitres[5].questions = []

    return [
        ("sain", lambda l: None, "", []),
        ("quatrième de couverture, casse et pluriel", couverture, "",
         [(f"[0{c}00q]", "quatrième de couverture, ligne 2") for c in range(6)]),
        ("titre du chapitre", titre, "", [("[0101q]", "titre du chapitre")]),
        ("légende de l'image de début", lambda l: None, "Le neveu arrive",
         [(f"[0{c}02q]", "Debut.svg:3 (image de début)") for c in range(6)]),
        ("image de fin : vue après la dernière question", fin, "", []),
        ("document d'aide, lu en entier", document("# Guide\n## Les personnages\n- Le neveu du berger.\n"), "",
         [(f"[0{c}02q]", "Guide.rtf:8 (document d'aide)") for c in range(6)]),
        ("document d'aide sans réponse", document("# Guide\nLis lentement.\n"), "", []),
        ("mot des justes et des fausses", partage, "", []),
        ("mot déjà dans la question", question, "", []),
        ("mot du titre du livre, que tout élève connaît", titre_du_livre, "", []),
        ("la plus longue 9 fois sur 24", neuf_longues, "",
         [(None, "la plus longue dans 9 questions sur 24")]),
        ("la plus longue 8 fois sur 24", huit_longues, "", []),
        ("chapitre sans question", sans_question, "", [("[05__titre]", "aucune question")]),
    ]


class VerificationBibliotheque(unittest.TestCase):
    def test_cas_inventes(self):
        for nom, change, legende, attendues in cas():
            with self.subTest(nom):
                livre = livre_sain()
                change(livre)
                code, sortie, lignes = verifie(livre, legende)
                fautes = [l for l in sortie.splitlines() if not l.endswith(("aucune faute.", "faute(s).")) and
                          not l.endswith(tuple(f"la réponse juste est la plus longue : {q.texte}"
                                               for c in livre.chapitres for q in c.questions))]
                if not attendues:
                    self.assertEqual(code, 0, sortie)
                    self.assertIn("aucune faute.", sortie)
                    continue
                self.assertEqual(code, 1, sortie)
                self.assertEqual(len(fautes), len(attendues), sortie)
                for cle, mots in attendues:
                    if cle is None:
                        self.assertTrue(any(mots in f for f in fautes), sortie)
                        continue
                    n = ligne_de(lignes, cle)
                    self.assertTrue(any(re.search(rf"questions\.txt:{n} :", f) and mots in f for f in fautes),
                                    f"{cle} (ligne {n}) « {mots} » absent de :\n{sortie}")

    def test_cas_de_la_plus_longue_nommes(self):
        livre = livre_sain()
        longue(livre.chapitres[0].questions[0])
        for c in range(3):
            for q in range(3):
                longue(livre.chapitres[c].questions[q])
        code, sortie, lignes = verifie(livre)
        self.assertEqual(code, 1)
        for c in range(3):
            for q in range(3):
                n = ligne_de(lignes, f"[0{c}0{q}q]")
                self.assertIn(f"questions.txt:{n} : la réponse juste est la plus longue", sortie)
        self.assertNotIn(f"questions.txt:{ligne_de(lignes, '[0003q]')} :", sortie)


def largeurs_colonnes(rangees):
    """Widths in twips of the columns of the first row of an RTF table from the help
    document writer."""
    bords = [int(b) for b in re.findall(r"\\cellx(\d+)", genere.rtf_tableau(rangees)[0])]
    return [b - a for a, b in zip([0] + bords, bords)]


class TableauxDuDocumentDAide(unittest.TestCase):
    """The columns of a help document's tables: a column of text is never narrower than
    its longest word, so that no word is cut in two; the columns left to write in share
    what is left, and a table that already fits is written as before."""

    def test_largeurs(self):
        cinq = ["| **Lecture** | **Chapitres** | **Où ?** | **Ce qui arrive** | **Ce qu'il pense** |",
                "| 1 | 1 à 4 | | | |", "| 2 | 17 et 18 | | | |"]
        deux = ["| **Personnage** | **Qui est-ce ?** |", "| Long John Silver | |", "| Ben Gunn | |"]
        for nom, rangees, attendu in [
            ("cinq colonnes, trois à remplir", cinq, None),
            # 16 characters for "Long John Silver" against 30 for the column to write in.
            ("deux colonnes qui tiennent déjà", deux, [9638 * 16 // 46, 9638 * 30 // 46]),
        ]:
            with self.subTest(nom):
                largeurs = largeurs_colonnes(rangees)
                self.assertLessEqual(sum(largeurs), 9638)
                entetes = [c.strip().strip("*") for c in rangees[0].strip("|").split("|")]
                for i, texte in enumerate(entetes):
                    colonne = [texte] + [r.strip("|").split("|")[i].strip() for r in rangees[1:]]
                    mot = max((m for t in colonne for m in t.split()), key=len)
                    if any(c.strip() for c in colonne[1:]):
                        self.assertGreaterEqual(largeurs[i], 200 + 135 * len(mot), f"{texte} : {largeurs}")
                if attendu:
                    self.assertEqual(largeurs, attendu)
                else:
                    self.assertEqual(len(set(largeurs[2:])), 1, largeurs)
                    self.assertGreater(largeurs[2], 1500, largeurs)


if __name__ == "__main__":
    unittest.main()
