#!/usr/bin/python3
"""Generated data for the benchmarks: a questionnaire library and an establishment.

    genere.py bibliotheque DIR [--nombre 1000] [--graine 6]
        DIR/oka6_XXXX.zip (XXXX: the archive's number in upper-case hexadecimal, from 0001)
        and DIR/index.txt. Each archive holds a questions.txt of 10 to 25 chapters, 4 to 10
        questions a chapter, 3 to 5 answers a question (right, possible and wrong ones,
        comments), every book field filled, lines sorted as the program saves them, and its
        pictures (a cover and a start picture for some chapters: real JPEG files of the
        delivered library).

    genere.py etablissement DIR [--groupes 100] [--eleves 36] [--entrees 200]
                                [--bibliotheque LIBDIR] [--graine 6]
        DIR/param.txt, the group records GG___grp.txt and the pupil files GGSS_elv.txt, each
        with its result entries as the quiz writes them ([DT]yyyymmdd|[FC]code|[DET]detail|[SC]n),
        chapter after chapter through novels of LIBDIR (their chapter and question counts are
        read from the archives), with second passes where the score was low.

Everything is Windows-1252 with CR LF; the same seed gives the same bytes.
"""
import argparse
import datetime
import os
import random
import sys
import zipfile

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.dirname(os.path.dirname(ICI))
IMAGES = os.path.join(RACINE, "data", "exercices")

MOTS = ("le chien la forêt une lettre le château la rivière un secret la nuit le village une "
        "cabane le voyage la maîtresse un ami la tempête le marché une clé la montagne le bateau "
        "la grand-mère le jardin une lanterne le moulin la neige un trésor").split(" ")
PRENOMS = ("Léa Hugo Chloé Louis Emma Jules Inès Noé Zoé Théo Manon Nathan Lucie Enzo Camille Maël "
           "Sarah Gabriel Anaïs Raphaël Jade Arthur Lola Tom Clémence Adam Océane Sacha Élise Paul "
           "Margaux Victor Alice Malo Rose Éloi").split(" ")
NIVEAUX = ["CE1", "CE2", "CE1-CE2", "CE2-CM1", "CM1", "CM2", "CM1-CM2", "COL 6e-5e", "COL 4e-3e"]


def phrase(r, n):
    return " ".join(r.choice(MOTS) for _ in range(n))


def majuscule(t):
    return t[:1].upper() + t[1:]


def cle_tri(ligne):
    return ligne.lower()


def enregistrement(champs):
    """The record as the program saves it: empty values dropped, lines sorted without regard to case."""
    lignes = ["[%s]%s" % (k, v) for k, v in champs.items() if v != ""]
    lignes.sort(key=cle_tri)
    return "".join(l + "\r\n" for l in lignes).encode("cp1252")


def images_delivrees():
    r = []
    for dossier in sorted(os.listdir(IMAGES)):
        d = os.path.join(IMAGES, dossier)
        if not os.path.isdir(d):
            continue
        for f in sorted(os.listdir(d)):
            if f.lower().endswith(".jpg"):
                with open(os.path.join(d, f), "rb") as fh:
                    r.append(fh.read())
    if not r:
        sys.exit("aucune image JPEG dans " + IMAGES)
    return r


def questionnaire(r, numero, jpeg):
    champs = {}
    fichiers = {}
    champs["____otitre"] = majuscule(phrase(r, r.randint(2, 5))) + " %d" % numero
    champs["____oauteur"] = r.choice(PRENOMS) + " " + majuscule(r.choice(MOTS).split(" ")[-1])
    champs["____oediteur"] = "Éditions " + majuscule(phrase(r, 2))
    champs["____oisbn"] = "978-2-%02d-%06d-%d" % (r.randint(0, 99), r.randint(0, 999999), r.randint(0, 9))
    champs["____odescriptif"] = "|".join(majuscule(phrase(r, 12)) + "." for _ in range(3))
    champs["____oimage"] = "Couverture.jpg"
    fichiers["Couverture.jpg"] = r.choice(jpeg)
    champs["____ocommentaires"] = majuscule(phrase(r, 10)) + "."
    jour = datetime.date(2009, 1, 1) + datetime.timedelta(days=r.randint(0, 6000))
    champs["____qdate"] = jour.isoformat()
    champs["____qauteur"] = r.choice(PRENOMS) + " " + majuscule(r.choice(MOTS).split(" ")[-1])
    champs["____qmel"] = "questionnaires%d@exemple.fr" % numero
    champs["____qcorrections"] = jour.isoformat() + " : première version."
    champs["____qcommentaires"] = majuscule(phrase(r, 8)) + "."
    champs["____opages"] = str(r.randint(40, 400))
    champs["____oniveau"] = r.choice(NIVEAUX)
    for c in range(r.randint(10, 25)):
        cc = "%02d" % c
        champs[cc + "__titre"] = majuscule(phrase(r, r.randint(2, 5)))
        champs[cc + "__page"] = "Pages %d à %d" % (c * 12 + 1, c * 12 + 12)
        if r.random() < 0.3:
            nom = "Chapitre%02d.jpg" % (c + 1)
            champs[cc + "__imagedebut"] = nom
            fichiers[nom] = r.choice(jpeg)
        for q in range(r.randint(4, 10)):
            k = cc + "%02d" % q
            champs[k + "q"] = majuscule(phrase(r, r.randint(5, 12))) + " ?"
            n = r.randint(3, 5)
            justes = set(r.sample(range(n), r.choice((1, 1, 1, 2))))
            possibles = {i for i in range(n) if i not in justes and r.random() < 0.1}
            for a in range(n):
                texte = majuscule(phrase(r, r.randint(2, 8)))
                if a in justes:
                    texte = "j|" + texte
                elif a in possibles:
                    texte = "p|" + texte
                champs[k + "r%d" % (a + 1)] = texte
                if r.random() < 0.25:
                    champs[k + "c%d" % (a + 1)] = majuscule(phrase(r, 8)) + "."
    fichiers["questions.txt"] = enregistrement(champs)
    return champs, fichiers


def ligne_index(champs, archive):
    return "[otitre]%s|[oauteur]%s|[oniveau]%s|[qdate]%s|[qauteur]%s|[fichier]%s" % (
        champs["____otitre"], champs["____oauteur"], champs["____oniveau"], champs["____qdate"],
        champs["____qauteur"], archive)


def bibliotheque(args):
    r = random.Random(args.graine)
    jpeg = images_delivrees()
    os.makedirs(args.dossier, exist_ok=True)
    index = []
    for i in range(1, args.nombre + 1):
        archive = "oka6_%04X.zip" % i
        champs, fichiers = questionnaire(r, i, jpeg)
        chemin = os.path.join(args.dossier, archive)
        with zipfile.ZipFile(chemin + ".tmp", "w", zipfile.ZIP_DEFLATED) as z:
            for nom in sorted(fichiers):
                info = zipfile.ZipInfo(nom, date_time=(2020, 1, 1, 0, 0, 0))
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, fichiers[nom])
        os.replace(chemin + ".tmp", chemin)
        index.append(ligne_index(champs, archive))
    with open(os.path.join(args.dossier, "index.txt"), "wb") as f:
        f.write("".join(l + "\r\n" for l in index).encode("cp1252"))


def structure(chemin):
    """The chapters of an archive: for each existing chapter, its question count and answers."""
    with zipfile.ZipFile(chemin) as z:
        nom = next(n for n in z.namelist() if n.lower() == "questions.txt")
        texte = z.read(nom).decode("cp1252")
    champs = {}
    for ligne in texte.split("\r\n"):
        if ligne.startswith("[") and "]" in ligne:
            k, v = ligne[1:].split("]", 1)
            champs[k] = v
    chapitres = []
    for c in range(25):
        cc = "%02d" % c
        if not champs.get(cc + "__titre") and not champs.get(cc + "__page"):
            break
        questions = []
        for q in range(10):
            k = cc + "%02d" % q
            if not champs.get(k + "q"):
                break
            reponses = []
            for a in range(1, 6):
                v = champs.get(k + "r%d" % a, "")
                if v:
                    reponses.append("j" if v.startswith("j|") else "p" if v.startswith("p|") else "f")
            questions.append(reponses)
        chapitres.append(questions)
    return chapitres


def passage(r, questions, bon):
    """Answer detail and score of one pass: each question answered right with probability `bon`."""
    detail = ""
    points = 0
    maximum = 0
    for reponses in questions:
        maximum += reponses.count("j")
        juste = r.random() < bon
        for i, classe in enumerate(reponses):
            if classe == "j":
                if juste:
                    detail += "j%d" % i
                    points += 1
                else:
                    detail += "o%d" % i
            elif classe == "f" and not juste and r.random() < 0.5:
                detail += "f%d" % i
        detail += "-"
    score = 100 if maximum == 0 else int(round(100.0 * points / maximum))
    return detail, score


def etablissement(args):
    r = random.Random(args.graine)
    os.makedirs(args.dossier, exist_ok=True)
    archives = []
    if args.bibliotheque:
        archives = sorted(f for f in os.listdir(args.bibliotheque)
                          if f.lower().startswith("oka6_") and f.lower().endswith(".zip"))
    if not archives:
        sys.exit("--bibliotheque : aucune archive oka6_XXXX.zip")
    cache = {}

    def chapitres(archive):
        if archive not in cache:
            cache[archive] = structure(os.path.join(args.bibliotheque, archive))
        return cache[archive]

    with open(os.path.join(args.dossier, "param.txt"), "wb") as f:
        f.write(enregistrement({"ASTUCE": "1", "ELV_CREER_GROUPE": "1", "ELV_AUTO_INSCRIPTION": "1",
                                "SEPARATEUR": "0"}))
    for g in range(args.groupes):
        seuil = r.choice(("000", "060", "070", "080"))
        groupe = "[NOM]Classe %d\r\n[MOT_PASSE_ELEVE]0\r\n[NBP]%s\r\n[ABANDON]0\r\n" % (g + 1, seuil)
        with open(os.path.join(args.dossier, "%02d___grp.txt" % g), "wb") as f:
            f.write(groupe.encode("cp1252"))
        for s in range(args.eleves):
            nom = "%s %s" % (r.choice(PRENOMS), chr(ord("A") + r.randint(0, 25)))
            jour = datetime.date(2025, 9, 1)
            lignes = []
            archive = r.choice(archives)
            chapitre = 0
            afa = ""
            while len(lignes) < args.entrees:
                livre = chapitres(archive)
                if chapitre >= len(livre) or not livre[chapitre]:
                    archive = r.choice(archives)
                    chapitre = 0
                    continue
                bon = r.uniform(0.4, 1.0)
                premier = "3" if seuil == "000" else "1"
                detail, score = passage(r, livre[chapitre], bon)
                code = "%s%02d%s" % (premier, chapitre, archive)
                lignes.append("[DT]%s|[FC]%s|[DET]%s|[SC]%d" % (jour.strftime("%Y%m%d"), code, detail, score))
                if premier == "1" and score < int(seuil) and len(lignes) < args.entrees:
                    detail, score = passage(r, livre[chapitre], min(1.0, bon + 0.3))
                    code = "2%02d%s" % (chapitre, archive)
                    lignes.append("[DT]%s|[FC]%s|[DET]%s|[SC]%d" % (jour.strftime("%Y%m%d"), code, detail, score))
                chapitre += 1
                jour += datetime.timedelta(days=r.choice((0, 1, 1, 2, 3)))
                afa = "%s%02d%s" % (premier, chapitre, archive) if chapitre < len(livre) else ""
            texte = "[_NOM]%s\r\n[_AFA]%s\r\n[_MOP]\r\n" % (nom, afa) + "".join(l + "\r\n" for l in lignes)
            with open(os.path.join(args.dossier, "%02d%02d_elv.txt" % (g, s)), "wb") as f:
                f.write(texte.encode("cp1252"))


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sp = p.add_subparsers(dest="quoi", required=True)
    b = sp.add_parser("bibliotheque")
    b.add_argument("dossier")
    b.add_argument("--nombre", type=int, default=1000)
    b.add_argument("--graine", type=int, default=6)
    e = sp.add_parser("etablissement")
    e.add_argument("dossier")
    e.add_argument("--groupes", type=int, default=100)
    e.add_argument("--eleves", type=int, default=36)
    e.add_argument("--entrees", type=int, default=200)
    e.add_argument("--bibliotheque", required=True)
    e.add_argument("--graine", type=int, default=6)
    args = p.parse_args()
    if args.quoi == "bibliotheque":
        bibliotheque(args)
    else:
        etablissement(args)


if __name__ == "__main__":
    main()
