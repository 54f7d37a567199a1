#!/usr/bin/env python3
"""Writes the sample questionnaire library into data/exercices/.

For each book of livres/ it writes data/exercices/<folder>/questions.txt
(Windows-1252, CR LF, lines sorted as a saved record file, empty fields
dropped, every value tidied by the editor's normaliser), renders the book's
pictures from images/<folder>/*.svg to JPEG, writes its help document, and
then runs the checks of verifie.py on the result.

    python3 scripts/exercices/genere.py            # every book
    python3 scripts/exercices/genere.py oka6_1A01  # one book
    python3 scripts/exercices/genere.py --sans-images

Pictures need rsvg-convert (Debian package librsvg2-bin) and ImageMagick's
convert.
"""

import importlib
import os
import pkgutil
import random
import shutil
import subprocess
import sys
import tempfile

ICI = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # keep the source folder free of __pycache__
sys.path.insert(0, ICI)

from normalise import normalise_texte, cle_tri  # noqa: E402
import verifie  # noqa: E402

RACINE = os.path.abspath(os.path.join(ICI, "..", ".."))
SORTIE = os.path.join(RACINE, "data", "exercices")
IMAGES = os.path.join(ICI, "images")
DOCUMENTS = os.path.join(ICI, "documents")


def charge_livres():
    import livres
    resultat = []
    for info in pkgutil.iter_modules(livres.__path__):
        module = importlib.import_module(f"livres.{info.name}")
        if hasattr(module, "LIVRE"):
            resultat.append(module.LIVRE)
    return sorted(resultat, key=lambda l: l.dossier)


def multi(lignes):
    """A multi-line box: its lines joined by "|" as the editor stores them."""
    if isinstance(lignes, str):
        lignes = [lignes]
    return "|".join(lignes)


def enregistrement(livre):
    """The record text of the book as {key: stored value}."""
    champs = {}

    def pose(cle, valeur):
        valeur = normalise_texte(valeur or "")
        if cle in champs:
            raise ValueError(f"{livre.dossier}: clé en double {cle}")
        champs[cle] = valeur

    pose("[____otitre]", livre.titre)
    pose("[____oauteur]", livre.auteur)
    pose("[____oediteur]", livre.editeur)
    pose("[____oisbn]", livre.isbn)
    pose("[____odescriptif]", multi(livre.descriptif))
    pose("[____oimage]", livre.image)
    pose("[____ocommentaires]", multi(livre.commentaires))
    pose("[____qdate]", livre.qdate)
    pose("[____qauteur]", livre.qauteur)
    pose("[____qmel]", livre.qmel)
    pose("[____qcorrections]", multi(livre.qcorrections))
    pose("[____qcommentaires]", multi(livre.qcommentaires))
    pose("[____opages]", livre.pages)
    pose("[____oniveau]", livre.niveau)
    pose("[____odocument]", livre.document or "")

    for ic, chap in enumerate(livre.chapitres):
        cc = f"{ic:02d}"
        pose(f"[{cc}__titre]", chap.titre)
        pose(f"[{cc}__page]", chap.page)
        pose(f"[{cc}__imagedebut]", chap.imagedebut or "")
        pose(f"[{cc}__imagefin]", chap.imagefin or "")
        for iq, question in enumerate(chap.questions):
            base = f"[{cc}{iq:02d}"
            pose(base + "q]", question.texte)
            if len(question.reponses) > 5:
                raise ValueError(f"{livre.dossier} {cc}{iq:02d}: plus de 5 réponses")
            reponses = list(question.reponses)
            if not question.garde_ordre:
                # Same order at every run for this place, whatever the texts become.
                random.Random(f"{livre.dossier}-{cc}-{iq:02d}").shuffle(reponses)
            for ir, rep in enumerate(reponses, start=1):
                texte = normalise_texte(rep.texte)
                if rep.marque == "+":
                    texte = "j|" + texte
                elif rep.marque == "~":
                    texte = "p|" + texte
                champs[base + f"r{ir}]"] = texte
                pose(base + f"c{ir}]", rep.commentaire)
    return champs


def texte_fichier(champs):
    """Sorted lines without empty fields, each ended by CR LF."""
    lignes = [cle + valeur for cle, valeur in champs.items() if valeur != ""]
    lignes.sort(key=cle_tri)
    return "".join(ligne + "\r\n" for ligne in lignes)


def rend_image(source_svg, destination):
    with tempfile.TemporaryDirectory() as tmp:
        png = os.path.join(tmp, "image.png")
        subprocess.run(["rsvg-convert", source_svg, "-o", png], check=True)
        if destination.lower().endswith(".gif"):
            subprocess.run(["convert", png, "-strip", destination], check=True)
        else:
            subprocess.run(["convert", png, "-background", "white", "-flatten",
                            "-strip", "-quality", "88", "-sampling-factor", "4:2:0",
                            "-interlace", "none", destination], check=True)


def noms_images(livre):
    noms = [livre.image]
    for chap in livre.chapitres:
        noms += [n for n in (chap.imagedebut, chap.imagefin) if n]
    return sorted(set(noms))


def rtf_echappe(texte):
    sortie = []
    for ch in texte:
        if ch in "\\{}":
            sortie.append("\\" + ch)
        elif ord(ch) < 128:
            sortie.append(ch)
        else:
            octet = ch.encode("cp1252")[0]
            sortie.append(f"\\'{octet:02x}")
    return "".join(sortie)


def rtf_tableau(lignes):
    """One RTF table from rows "| a | b |"; columns that stay empty under the header
    are left wide and tall, for the pupil to write in."""
    rangees = [[c.strip() for c in l.strip().strip("|").split("|")] for l in lignes]
    n = max(len(r) for r in rangees)
    rangees = [r + [""] * (n - len(r)) for r in rangees]
    poids, a_ecrire = [], []
    for i in range(n):
        corps = [r[i].strip("*") for r in rangees[1:]]
        a_ecrire.append(bool(corps) and not any(corps))
        if a_ecrire[-1]:
            poids.append(30)
        else:
            poids.append(max(12, max(len(r[i].strip("*")) for r in rangees)))
    total, largeur_page = sum(poids), 9638
    largeurs = [largeur_page * p // total for p in poids]
    # A column of text is never narrower than its longest word (bold 11 pt: about 135 twips
    # a letter, and the cell's margins): a word is not cut in two. The columns left for the
    # pupil to write in give up what the others need.
    minima = [0 if a_ecrire[i] else
              200 + 135 * max(len(m) for r in rangees for m in (r[i].strip("*").split() or [""]))
              for i in range(n)]
    manque = sum(max(0, m - l) for m, l in zip(minima, largeurs))
    libres = [i for i in range(n) if a_ecrire[i]]
    if manque and libres:
        for i in range(n):
            largeurs[i] = max(largeurs[i], minima[i])
        for i in libres:
            largeurs[i] -= manque // len(libres)
    bords, x = [], 0
    for l in largeurs:
        x += l
        bords.append(x)
    sortie = []
    for n_rangee, r in enumerate(rangees):
        a_remplir = any(c == "" and a_ecrire[i] for i, c in enumerate(r))
        ligne = [r"\trowd\trgaph85\trleft0\trkeep" + (r"\trhdr" if n_rangee == 0 else "")
                 + (r"\trrh680" if a_remplir else "")]
        for bord in bords:
            ligne.append(r"\clbrdrt\brdrs\brdrw10\clbrdrl\brdrs\brdrw10"
                         r"\clbrdrb\brdrs\brdrw10\clbrdrr\brdrs\brdrw10"
                         f"\\cellx{bord}")
        for c in r:
            gras = c.startswith("**") and c.endswith("**") and len(c) > 4
            c = c.strip("*")
            contenu = rtf_echappe(c)
            if gras:
                contenu = r"\b " + contenu + r"\b0"
            ligne.append(r"\pard\intbl\sa40 " + contenu + r"\cell")
        ligne.append(r"\row")
        sortie.append("".join(ligne))
    return sortie


def ecrit_document(source, destination):
    """A small RTF document from a text with light marks:
    "# " title, "## " heading, "- " bullet, "| a | b |" table rows, "===" new page,
    "" paragraph break."""
    with open(source, encoding="utf-8") as f:
        lignes = f.read().splitlines()
    rtf = [r"{\rtf1\ansi\ansicpg1252\deff0",
           r"{\fonttbl{\f0\fswiss\fcharset0 Arial;}}",
           r"{\colortbl;\red0\green0\blue128;\red128\green0\blue0;}",
           r"\paperw11906\paperh16838\margl1134\margr1134\margt1134\margb1134",
           r"\f0\fs22"]
    i = 0
    while i < len(lignes):
        ligne = lignes[i]
        if ligne.startswith("|"):
            debut = i
            while i < len(lignes) and lignes[i].startswith("|"):
                i += 1
            rtf += rtf_tableau(lignes[debut:i])
            continue
        if ligne.startswith("## "):
            rtf.append(r"\pard\sb240\sa120\keepn\cf1\b\fs28 " + rtf_echappe(ligne[3:]) + r"\b0\fs22\cf0\par")
        elif ligne.startswith("# "):
            rtf.append(r"\pard\qc\sa240\cf2\b\fs36 " + rtf_echappe(ligne[2:]) + r"\b0\fs22\cf0\par")
        elif ligne.startswith("- "):
            rtf.append(r"\pard\fi-284\li567\sa60 \bullet\tab " + rtf_echappe(ligne[2:]) + r"\par")
        elif ligne.strip() == "===":
            while rtf[-1] == r"\pard\sa60\par":   # no empty paragraph left alone on the page before
                rtf.pop()
            rtf.append(r"\page")
        elif ligne.strip() == "":
            rtf.append(r"\pard\sa60\par")
        else:
            rtf.append(r"\pard\sa120 " + rtf_echappe(ligne) + r"\par")
        i += 1
    rtf.append("}")
    contenu = ("\r\n".join(rtf) + "\r\n").encode("ascii")
    with open(destination, "wb") as f:
        f.write(contenu)


def ecrit_livre(livre, avec_images=True):
    dossier = os.path.join(SORTIE, livre.dossier)
    os.makedirs(dossier, exist_ok=True)
    attendus = {"questions.txt"}
    champs = enregistrement(livre)
    donnees = texte_fichier(champs).encode("cp1252")  # strict: no character may be lost
    with open(os.path.join(dossier, "questions.txt"), "wb") as f:
        f.write(donnees)
    for nom in noms_images(livre):
        attendus.add(nom)
        source = os.path.join(IMAGES, livre.dossier, os.path.splitext(nom)[0] + ".svg")
        destination = os.path.join(dossier, nom)
        if avec_images:
            rend_image(source, destination)
    if livre.document:
        attendus.add(livre.document)
        ecrit_document(os.path.join(DOCUMENTS, livre.document_source),
                       os.path.join(dossier, livre.document))
    # Everything left in the folder would be packed into the archive: keep only what is named.
    for nom in os.listdir(dossier):
        if nom not in attendus:
            chemin = os.path.join(dossier, nom)
            if os.path.isdir(chemin):
                shutil.rmtree(chemin)
            else:
                os.remove(chemin)
    return dossier


def main(arguments):
    avec_images = "--sans-images" not in arguments
    choix = [a for a in arguments if not a.startswith("--")]
    livres = [l for l in charge_livres() if not choix or l.dossier in choix]
    if not livres:
        print("Aucun livre à écrire.")
        return 1
    erreurs = 0
    for livre in livres:
        dossier = ecrit_livre(livre, avec_images)
        print(f"{livre.dossier} : écrit dans {os.path.relpath(dossier, RACINE)}")
        erreurs += verifie.verifie_dossier(dossier)
    return 1 if erreurs else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
