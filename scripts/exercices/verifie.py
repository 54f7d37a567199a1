#!/usr/bin/env python3
"""Checks the questionnaire source folders of data/exercices/ as a pupil's quiz
and the editor would read them.

    python3 scripts/exercices/verifie.py                 # every oka6_XXXX folder
    python3 scripts/exercices/verifie.py data/exercices/oka6_1A01

Prints one line per fault and a summary per folder; exits 1 on any fault.
"""

import datetime
import os
import re
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, ICI)
from normalise import normalise_texte, cle_tri  # noqa: E402
import indices  # noqa: E402

RACINE = os.path.abspath(os.path.join(ICI, "..", ".."))
IMAGES = os.path.join(ICI, "images")

# A pupil who always picks the longest answer must not do better than one who picks at
# random among three: the right answer may be the only longest one in at most 34 % of
# a questionnaire's questions (a third, with the rounding of 3 questions out of 9 or 13
# out of 39 allowed).
PART_PLUS_LONGUE = 0.34

CHAMPS_LIVRE = ["otitre", "oauteur", "oediteur", "oisbn", "odescriptif", "oimage",
                "ocommentaires", "qdate", "qauteur", "qmel", "qcorrections",
                "qcommentaires", "opages", "oniveau", "odocument"]
CLE = re.compile(r"^\[(?:____(?P<livre>[a-z]+)|(?P<chap>\d\d)__(?P<champ>titre|imagedebut|imagefin|page)"
                 r"|(?P<qc>\d\d)(?P<qq>\d\d)(?P<qchamp>q|r[1-5]|c[1-5]))\]")
NIVEAUX = ["CP", "CE1", "CE2", "CM1", "CM2", "COL"]
EXTENSIONS_IMAGES = (".bmp", ".jpg", ".gif")

# Longest comfortable texts, by level: (question, answer, comment).
LONGUEURS = {"petits": (110, 50, 120), "moyens": (140, 70, 150), "grands": (170, 80, 180)}


def affiche(chemin):
    """A path as a reviewer opens it: from the project's root when it is inside."""
    chemin = os.path.abspath(chemin)
    return os.path.relpath(chemin, RACINE) if chemin.startswith(RACINE + os.sep) else chemin


def niveau_lecteurs(niveau):
    n = niveau.upper()
    if "CP" in n or "CE1" in n:
        return "petits"
    if "COL" in n:
        return "grands"
    return "moyens"


def trouve(dossier, nom):
    """Name of a file of the folder, matched without regard to case."""
    if os.path.isfile(os.path.join(dossier, nom)):
        return nom
    for n in os.listdir(dossier):
        if n.lower() == nom.lower():
            return n
    return None


def verifie_dossier(dossier, images=None):
    """Checks one folder; the drawings of its pictures are looked for in
    images/<folder>/ (or under `images` when given). Returns the number of faults."""
    fautes = []
    numeros = {}

    def faute(message):
        fautes.append(message)

    nom_dossier = os.path.basename(os.path.normpath(dossier))
    dossier_affiche = affiche(os.path.join(dossier, "questions.txt"))

    def ou(cle):
        """File and line of a key, as a reviewer opens it."""
        return f"{dossier_affiche}:{numeros.get(cle, 0)}"
    if not re.fullmatch(r"oka6_[0-9A-F]{4}", nom_dossier):
        faute(f"nom de dossier {nom_dossier} : il faut oka6_ et quatre chiffres hexadécimaux majuscules")
    chemin = os.path.join(dossier, "questions.txt")
    with open(chemin, "rb") as f:
        octets = f.read()
    try:
        texte = octets.decode("cp1252")
    except UnicodeDecodeError as e:
        print(f"{nom_dossier}: questions.txt ne se lit pas en Windows-1252 ({e})")
        return 1
    if not texte.endswith("\r\n"):
        faute("la dernière ligne ne finit pas par CR LF")
    lignes = texte.split("\r\n")[:-1] if texte.endswith("\r\n") else texte.split("\r\n")
    for i, ligne in enumerate(lignes, 1):
        if "\r" in ligne or "\n" in ligne:
            faute(f"ligne {i} : CR ou LF isolé")
    if lignes != sorted(lignes, key=cle_tri):
        faute("les lignes ne sont pas triées sans tenir compte de la casse")

    champs = {}
    for i, ligne in enumerate(lignes, 1):
        m = CLE.match(ligne)
        if not m:
            faute(f"ligne {i} : clé de forme inattendue : {ligne[:30]!r}")
            continue
        if m.group("livre") and m.group("livre") not in CHAMPS_LIVRE:
            faute(f"ligne {i} : champ de livre inconnu {m.group('livre')}")
        if m.group("chap") and int(m.group("chap")) > 24:
            faute(f"ligne {i} : chapitre au-delà de 25")
        if m.group("qq") and (int(m.group("qc")) > 24 or int(m.group("qq")) > 9):
            faute(f"ligne {i} : chapitre ou question hors limites")
        cle, valeur = m.group(0), ligne[m.end():]
        numeros[cle] = i
        if cle in champs:
            faute(f"clé en double {cle}")
        champs[cle] = valeur
        if valeur == "" or valeur != valeur.strip(" "):
            faute(f"{cle} : valeur vide ou entourée de blancs")
        if "[" in valeur or "]" in valeur:
            faute(f"{cle} : crochet dans la valeur (gênerait la lecture des clés)")
        if "\t" in valeur:
            faute(f"{cle} : tabulation dans la valeur")
        brut = valeur
        if m.group("qchamp") and m.group("qchamp").startswith("r") and valeur[1:2] == "|":
            if valeur[0] not in "jp":
                faute(f"{cle} : drapeau de réponse inconnu {valeur[0]!r}")
            brut = valeur[2:]
        elif m.group("qchamp") and valeur[1:2] == "|":
            faute(f"{cle} : le deuxième caractère « | » serait pris pour un drapeau")
        if normalise_texte(brut) != brut:
            faute(f"{cle} : le normaliseur de l'éditeur changerait ce texte : {brut!r} -> {normalise_texte(brut)!r}")

    def lit(cle):
        return champs.get(cle, "")

    niveau = lit("[____oniveau]")
    for tag in CHAMPS_LIVRE:
        if tag == "odocument":
            continue
        if not lit(f"[____{tag}]"):
            faute(f"champ du livre vide : ____{tag}")
    if not any(code in niveau.upper() for code in NIVEAUX):
        faute(f"le niveau {niveau!r} ne contient aucun code de niveau")
    try:
        datetime.date.fromisoformat(lit("[____qdate]"))
        if not re.fullmatch(r"\d{4}-\d\d-\d\d", lit("[____qdate]")):
            raise ValueError
    except ValueError:
        faute("la date de création n'est pas écrite aaaa-mm-jj")
    if "@" not in lit("[____qmel]"):
        faute("adresse courriel sans @")
    article = lit("[____otitre]")
    if lit("[____oauteur]"):
        article += " (" + lit("[____oauteur]") + ")"
    if len(article) > 75:
        faute(f"titre et auteur dépassent les 75 caractères de la liste des ouvrages ({len(article)})")
    if len(lit("[____odescriptif]")) > 900:
        faute("quatrième de couverture trop longue pour la fenêtre de choix")
    if lit("[____odocument]") and not lit("[____ocommentaires]"):
        faute("un document d'aide doit être décrit dans ____ocommentaires")

    fichiers = {}
    def fichier(cle, images=True):
        nom = lit(cle)
        if not nom:
            return
        if os.path.basename(nom) != nom or "/" in nom or "\\" in nom:
            faute(f"{cle} : {nom} n'est pas un simple nom de fichier")
        if images and not nom.lower().endswith(EXTENSIONS_IMAGES):
            faute(f"{cle} : {nom} n'est ni BMP, ni JPEG, ni GIF")
        reel = trouve(dossier, nom)
        if reel is None:
            faute(f"{cle} : fichier {nom} absent du dossier")
            return
        fichiers[reel] = True
        if images:
            with open(os.path.join(dossier, reel), "rb") as f:
                tete = f.read(6)
            attendu = {".jpg": [b"\xff\xd8\xff"], ".gif": [b"GIF87a", b"GIF89a"], ".bmp": [b"BM"]}
            if not any(tete.startswith(s) for s in attendu[os.path.splitext(nom)[1].lower()]):
                faute(f"{cle} : le contenu de {nom} ne correspond pas à son extension")

    fichier("[____oimage]")
    fichier("[____odocument]", images=False)

    courts = LONGUEURS[niveau_lecteurs(niveau)]
    existe = [bool(lit(f"[{c:02d}__titre]") or lit(f"[{c:02d}__page]")) for c in range(25)]
    nb_chapitres = sum(existe)
    premier_manquant = existe.index(False) if False in existe else 25
    if nb_chapitres != premier_manquant:
        faute("chapitres numérotés avec un trou : un chapitre après le trou ne serait jamais demandé")
    if nb_chapitres < 6:
        faute(f"{nb_chapitres} chapitres seulement (6 au moins)")
    nb_questions = 0
    places_justes = [0] * 5
    juste_plus_longue = 0
    cas_plus_longue = []
    lues = []  # (chapter, question key, question, right answers, wrong answers)
    for c in range(25):
        cc = f"{c:02d}"
        if not existe[c]:
            if any(k.startswith(f"[{cc}") for k in champs):
                faute(f"des champs du chapitre {cc} existent sans titre ni pages")
            continue
        for tag, limite in (("titre", 45), ("page", 60)):
            if not lit(f"[{cc}__{tag}]"):
                faute(f"chapitre {cc} : __{tag} vide")
            elif len(lit(f"[{cc}__{tag}]")) > limite:
                faute(f"chapitre {cc} : __{tag} trop long")
        fichier(f"[{cc}__imagedebut]")
        fichier(f"[{cc}__imagefin]")
        qex = [bool(lit(f"[{cc}{q:02d}q]")) for q in range(10)]
        nq = sum(qex)
        if nq != (qex.index(False) if False in qex else 10):
            faute(f"chapitre {cc} : questions numérotées avec un trou")
        if nq == 0:
            faute(f"{ou('[' + cc + '__titre]')} : le chapitre {cc} n'a aucune question : sa lecture n'est pas vérifiée")
        elif not 4 <= nq <= 10:
            faute(f"chapitre {cc} : {nq} questions (4 à 10)")
        nb_questions += nq
        for q in range(10):
            base = f"[{cc}{q:02d}"
            if not qex[q]:
                if any(k.startswith(base) for k in champs):
                    faute(f"{base}] : réponses ou commentaires sans question")
                continue
            if len(lit(base + "q]")) > courts[0]:
                faute(f"{base}q] : question trop longue pour ce niveau ({len(lit(base + 'q]'))})")
            reponses = []
            for r in range(1, 6):
                v = lit(base + f"r{r}]")
                drapeau, texte = (v[0], v[2:]) if v[1:2] == "|" else ("", v)
                reponses.append((drapeau, texte))
                c_ = lit(base + f"c{r}]")
                if c_ and not texte:
                    faute(f"{base}c{r}] : commentaire d'une réponse absente")
                if len(texte) > courts[1]:
                    faute(f"{base}r{r}] : réponse trop longue pour ce niveau ({len(texte)})")
                if len(c_) > courts[2]:
                    faute(f"{base}c{r}] : commentaire trop long pour ce niveau ({len(c_)})")
            presentes = [bool(t) for _, t in reponses]
            nr = sum(presentes)
            if presentes[:nr] != [True] * nr:
                faute(f"{base}] : réponses avec un trou")
            if not 3 <= nr <= 5:
                faute(f"{base}] : {nr} réponses (3 à 5)")
            justes = sum(1 for d, t in reponses if d == "j" and t)
            if justes < 1:
                faute(f"{base}] : aucune réponse juste")
            if justes == nr:
                faute(f"{base}] : toutes les réponses sont justes")
            if any(d == "j" and not t for d, t in reponses):
                faute(f"{base}] : réponse juste sans texte")
            for i, (d, t) in enumerate(reponses):
                if d == "j" and t:
                    places_justes[i] += 1
            longueurs = [len(t) for _, t in reponses if t]
            if any(d == "j" and t and len(t) == max(longueurs) and longueurs.count(len(t)) == 1
                   for d, t in reponses):
                juste_plus_longue += 1
                cas_plus_longue.append(base + "q]")
            lues.append((cc, base + "q]", lit(base + "q]"),
                         [t for d, t in reponses if d == "j" and t],
                         [t for d, t in reponses if d == "" and t]))
            textes = [t.lower() for _, t in reponses if t]
            if len(set(textes)) != len(textes):
                faute(f"{base}] : deux réponses identiques")

    restes = [n for n in os.listdir(dossier) if n != "questions.txt" and n not in fichiers]
    for n in restes:
        faute(f"fichier {n} présent mais nommé par aucun champ (il serait mis dans l'archive)")

    if nb_questions and juste_plus_longue > nb_questions * PART_PLUS_LONGUE:
        faute(f"la réponse juste est la plus longue dans {juste_plus_longue} questions sur {nb_questions} "
              f"({100 * juste_plus_longue // nb_questions} %, {int(100 * PART_PLUS_LONGUE)} % au plus) : "
              "un élève qui prend toujours la plus longue passerait sans lire")
        for cle in cas_plus_longue:
            print(f"{ou(cle)} : la réponse juste est la plus longue : {lit(cle)}")

    fautes_indices(dossier, nom_dossier, lit, ou, lues, images or IMAGES, faute)
    if nb_questions and max(places_justes) > 0.45 * sum(places_justes):
        faute(f"réponses justes mal réparties entre les places 1 à 5 : {places_justes}")

    for message in fautes:
        print(message if message.startswith(dossier_affiche) else f"{nom_dossier}: {message}")
    print(f"{nom_dossier}: « {lit('[____otitre]')} », niveau {niveau}, {nb_chapitres} chapitres, "
          f"{nb_questions} questions, {len(lignes)} lignes, justes aux places 1-5 : {places_justes}, "
          f"juste la plus longue : {juste_plus_longue} : "
          + ("aucune faute." if not fautes else f"{len(fautes)} faute(s)."))
    return len(fautes)


def fautes_indices(dossier, nom_dossier, lit, ou, lues, images, faute):
    """Right answers that the back cover, the cover, a chapter's title or its start
    picture give away (see indices.py for the rule)."""
    dessins = os.path.join(images, nom_dossier)

    def dessin(nom):
        chemin = os.path.join(dessins, os.path.splitext(nom)[0] + ".svg")
        return affiche(chemin), indices.textes_svg(chemin)

    communes = []  # (where, text): seen before every chapter
    connus = lit("[____otitre]") + " " + lit("[____oauteur]")
    descriptif = lit("[____odescriptif]")
    for n, ligne in enumerate(descriptif.split("|"), 1):
        if ligne:
            communes.append((f"{ou('[____odescriptif]')} (quatrième de couverture, ligne {n})", ligne))
    if lit("[____oimage]"):
        chemin, textes = dessin(lit("[____oimage]"))
        communes += [(f"{chemin}:{l} (couverture)", t) for l, t in textes]
    document = lit("[____odocument]")
    if document.lower().endswith(".rtf") and trouve(dossier, document):
        chemin = os.path.join(dossier, trouve(dossier, document))
        paragraphes = indices.textes_rtf(chemin)
        document_entier = (affiche(chemin), paragraphes)
    else:
        document_entier = None
    for cc, cle, question, justes, fausses in lues:
        sources = list(communes)
        titre = lit(f"[{cc}__titre]")
        if titre:
            sources.append((f"{ou(f'[{cc}__titre]')} (titre du chapitre)", titre))
        debut = lit(f"[{cc}__imagedebut]")
        if debut:
            chemin, textes = dessin(debut)
            sources += [(f"{chemin}:{l} (image de début)", t) for l, t in textes]
        for ou_source, texte in sources:
            for juste in indices.donne_reponse(question, justes, fausses, texte, connus):
                mots = ", ".join(indices.mots_communs(juste, question, texte, connus))
                faute(f"{ou(cle)} : la réponse juste «{juste}» se lit dans {ou_source} : «{texte}» "
                      f"(mots : {mots})")
        if document_entier:
            # The help document is kept whole beside the book: it is read as one text, and
            # the case is shown at its first paragraph that holds one of the words.
            chemin, paragraphes = document_entier
            tout = " ".join(t for _, t in paragraphes)
            for juste in indices.donne_reponse(question, justes, fausses, tout, connus):
                communs = indices.mots_communs(juste, question, tout, connus)
                l, t = next((l, t) for l, t in paragraphes if set(communs) & indices.mots(t))
                faute(f"{ou(cle)} : la réponse juste «{juste}» se lit dans {chemin}:{l} (document d'aide) : "
                      f"«{t}» (mots : {', '.join(communs)})")


def main(arguments):
    images = None
    if "--images" in arguments:
        i = arguments.index("--images")
        images = arguments[i + 1]
        arguments = arguments[:i] + arguments[i + 2:]
    if arguments:
        dossiers = arguments
    else:
        base = os.path.join(RACINE, "data", "exercices")
        dossiers = [os.path.join(base, n) for n in sorted(os.listdir(base))
                    if os.path.isdir(os.path.join(base, n))]
    total = sum(verifie_dossier(d, images) for d in dossiers)
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
