#!/usr/bin/python3
# Writes the seed corpus of every fuzz target (fuzz/corpus/<target>/) from
# hand-made samples and small cuts of the delivered data. Run from anywhere:
#   /usr/bin/python3 fuzz/corpus/genere.py
# Seeds are kept small (a few kilobytes) so that the fuzzer's inputs stay short.
import io
import os
import struct
import subprocess
import tempfile
import zipfile

ICI = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.dirname(os.path.dirname(ICI))


def w1252(t):
    return t.encode("cp1252")


def seme(cible, nom, octets):
    d = os.path.join(ICI, cible)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, nom), "wb") as f:
        f.write(octets)


def coupe(chemin, taille):
    with open(os.path.join(SOURCES, chemin), "rb") as f:
        return f.read(taille)


# --- tagged records ------------------------------------------------------------
seme("enregistrement", "eleve", w1252(
    "[_NOM]Léa Dupré\r\n[_AFA]102oka6_1A01.zip\r\n[_MOP]5A0B3C\r\n"
    "[DT]20120315|[FC]100oka6_1A01.zip|[DET]j0-f1o2-|[SC]75\r\n"
    "[DT]20120316|[FC]201oka6_1A01.zip|[DET]j0j1-|[SC]100\r\n"))
seme("enregistrement", "groupe", w1252("[NOM]CM1 B|Mme Ségur\r\n[MOT_PASSE_ELEVE]1\r\n[NBP]070\r\n[ABANDON]0\r\n"))
seme("enregistrement", "fins_de_ligne", b"[A]un\r[B]deux\n[C]trois\r\n\r\n[D]  quatre  \n\n[E]")
seme("enregistrement", "mal_forme", b"sans cle\r\n[]vide\r\n[X\r\n]Y[Z]\r\n[_NOM]##occup\xe9##\r\n\x80\x81\x9f\xff")
seme("enregistrement", "vide", b"")

# --- Windows-1252 --------------------------------------------------------------
seme("cp1252", "tous_les_octets", bytes(range(256)))
seme("cp1252", "francais", w1252("Élève à l'école : « œuvre », € — ‰ Ÿ\r\n"))
seme("cp1252", "utf16", "Zoë ☃ 𝄞".encode("utf-16-le") + b"\x00\xd8A\x00")

# --- scrambler: key length, key, stored text ------------------------------------
cle = b"Exemple-Cle42"   # a key of the tests, not an installation's
seme("crypte", "hexa", bytes([len(cle)]) + cle + b"4F2A9C01D3E5B7")
seme("crypte", "impair", bytes([5]) + b"clefs" + b"ZZ4Z0a1")
seme("crypte", "clair", bytes([9]) + b"cle-neuf9" + w1252("mot de passe é"))
seme("crypte", "sans_cle", b"\x00  0102  \r\n")

# --- questionnaires --------------------------------------------------------------
seme("questionnaire", "exemple", w1252(
    "[____otitre]Le Petit Chaperon rouge\r\n[____oauteur]Charles Perrault\r\n[____oniveau]CE1-CE2\r\n"
    "[____oimage]Couverture.jpg\r\n[____odescriptif]Un conte|en deux lignes\r\n[____qdate]20120301\r\n"
    "[00__titre]Le départ\r\n[00__page]p. 1-4\r\n[00__imagedebut]Chaperon.jpg\r\n"
    "[0000q]Qui a fait le chaperon ?\r\n[0000r1]Une fée\r\n[0000r2]j|Sa mère-grand\r\n[0000r3]p|j|Sa mère\r\n"
    "[0000c2]Oui : elle l'aimait tant.\r\n[0001q]x|Deux|lignes\r\n[0001r1]j|\r\n[0001r2]P|Peut-être\r\n"
    "[0001r5]j|p|Les deux\r\n[01__titre]\r\n[01__page]p. 5\r\n[0100q]Et après ?\r\n[0100r1]j|Oui\r\n"
    "[03__titre]Un trou avant\r\n[0300q]?\r\n[24__titre]Dernier\r\n[2409q]Dernière\r\n[2409r5]j|fin\r\n"))
seme("questionnaire", "livre", coupe("data/exercices/oka6_1A01/questions.txt", 3000))
seme("questionnaire", "codes", b"102oka6_1A01.zip\r\n3x9oka6_ZZZZ.zip\r\n\xb21\r\n")

# --- index -------------------------------------------------------------------------
seme("index", "index", w1252(
    "[otitre]Le Petit Chaperon rouge|[oauteur]Charles Perrault|[oniveau]CE1-CE2|[qdate]20120301|"
    "[qauteur]M. Martin|[fichier]oka6_1A01.zip\r\n\r\n   \r\n"
    "[otitre]Contes|[oauteur]Daudet|[oniveau]CM2-COL 6e|[qdate]|[qauteur]|[fichier]oka6_2B02.zip\r\n"
    "[otitre]Double|[oniveau]cp|[fichier]oka6_1A01.ZIP\r\ncourte\r\noka6_2B02.zip\r\n")
    + b"\x00" + w1252("CP\r\nCE1\r\n\r\nCOL 6e\r\n"))
seme("index", "vide", b"\x00")

# --- AFM -----------------------------------------------------------------------------
afm = coupe("data/ressources/Fonts/Helvetica.afm", 78000).split(b"\n")
debut = [l for l in afm if not l.startswith(b"C ") and not l.startswith(b"KPX")][:12]
metriques = [l for l in afm if l.startswith(b"C ")]
seme("afm", "helvetica", b"\n".join(debut[:8] + [b"StartCharMetrics 40"] + metriques[:40] + [b"EndCharMetrics", b""]))
seme("afm", "codes_extremes", b"StartCharMetrics\r\nC 1 ; WX 999999999999 ; N a ;\r\nC 255 ; WX -5000 ; N b ;\r\n"
     b"C 300 ; WX 100 ; N c ;\r\nC 32 ; WX 0 ;\r\nEndCharMetrics\r\n")
seme("afm", "sans_fin", b"StartCharMetrics\nC 65 ; WX 667 ; N A ;\nC 66 ; WX 667 ; N B ;\n")

# --- JPEG ------------------------------------------------------------------------------
with tempfile.TemporaryDirectory() as t:
    for nom, options in [("gris", ["-seed", "7", "-size", "24x24", "plasma:", "-colorspace", "Gray"]),
                         ("rvb", ["-size", "16x9", "gradient:red-blue"]),
                         ("progressif", ["-seed", "7", "-size", "9x16", "plasma:", "-interlace", "JPEG"]),
                         ("cmjn", ["-size", "4x4", "xc:cyan", "-colorspace", "CMYK"])]:
        sortie = os.path.join(t, nom + ".jpg")
        subprocess.run(["convert", *options, "-quality", "50", "-strip", sortie], check=True)
        with open(sortie, "rb") as f:
            seme("jpeg", nom, f.read())
    with open(os.path.join(ICI, "jpeg", "rvb"), "rb") as f:
        rvb = f.read()
    seme("jpeg", "tronque", rvb[: len(rvb) // 2] + b"\xff\xd9")
    seme("jpeg", "resolution", rvb[:13] + b"\x07" + rvb[14:])

# --- older pupil data: release byte (even: oldest, odd: intermediate), files split by NUL ----
seme("migration", "ancien", b"\x00" + b"\x00".join([
    w1252("[00__grp]CE2 A\r\n[00__mop]1\r\n[00__nbp]080\r\n[0000nom]Léa\r\n[0000afa]201oka6_1A01.zip\r\n"
          "[0000mop]ABCDEF\r\n[0003nom]Hugo\r\n[04__grp]CM1\r\n[0400nom]Inès\r\n"),
    w1252("[elv]0000|[date]2011-03-15|[exo]100oka6_1A01.zip|[detail]j0-|[note]10\r\n\r\n"
          "[elv]0007|[date]2011-03-16|[exo]100oka6_1A01.zip|[detail]f0-|[note]0\r\n"
          "[elv]0003|[date]2011-03-17|[exo]100oka6_1A01.zip|[detail]o0-|[note]2.5\r\n[elv]00\r\n"),
    w1252("[elv]0400|[date]2011-04-01|[exo]100oka6_2B02.zip|[detail]j0-|[note]7.5\r\n[elv]-1xx|[note]1\r\n"),
    w1252("[astuce]0\r\n[nie]1\r\n[nag]1\r\n[separateur]2\r\n"),
    w1252("[SEPARATEUR]1\r\n")]))
seme("migration", "intermediaire", b"\x01" + b"\x00".join([
    w1252("[nom]CM2\r\n[mop]0\r\n[nbp]070\r\n[abandon]1\r\n"),
    w1252("[_nom]Zoé\r\n[autre]à jeter\r\n[_afa]\r\n[_mop]0A0B\r\n"
          "[date]2010-10-01|[exo]103oka6_2B02.zip|[detail]j0-f1-|[note]5\r\nligne libre\r\n[DT]déjà\r\n"),
    w1252("[_nom]Au-delà\r\n"),
    w1252("[mop]1\r\n[separateur]|\r\n"),
    w1252("[NOM]actuel\r\n")]))

# --- ZIP archives ----------------------------------------------------------------------
def archive(entrees, commentaire=b""):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w") as z:
        for nom, donnees, methode, attributs in entrees:
            i = zipfile.ZipInfo(nom, date_time=(2012, 3, 1, 12, 0, 0))
            i.compress_type = methode
            if attributs is not None:
                i.external_attr = attributs << 16
                i.create_system = 3
            z.writestr(i, donnees)
        z.comment = commentaire
    return b.getvalue()

D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
seme("zip", "questionnaire", archive([("questions.txt", w1252("[____otitre]Titre\r\n[00__titre]Un\r\n"), D, None),
                                       ("Couverture.jpg", b"\xff\xd8" + b"\x00" * 60 + b"\xff\xd9", S, None)],
                                      b"commentaire"))
seme("zip", "dossiers", archive([("images/", b"", S, 0o40755), ("images/a.gif", b"GIF89a", S, None),
                                  ("images/sous/b.txt", b"b" * 200, D, None), ("./c.txt", b"c", S, None)]))
seme("zip", "evasions", archive([("../dehors.txt", b"x", S, None), ("/absolu.txt", b"x", S, None),
                                  ("C:\\windows.txt", b"x", S, None), ("a\\..\\..\\b.txt", b"x", S, None),
                                  ("images/../../haut.txt", b"x", S, None), ("ok.txt", b"ok", S, None)]))
seme("zip", "lien", archive([("lien", b"../temoin.txt", S, 0o120777), ("dossier/lien2", b"/tmp", S, 0o120777),
                              ("lien/apres.txt", b"x", S, None)]))
seme("zip", "doublons", archive([("A.txt", b"1", S, None), ("a.txt", b"2", D, None), ("A.txt", b"3", S, None),
                                  ("x", b"f", S, None), ("x/y", b"g", S, None)]))
with tempfile.TemporaryDirectory() as t:
    # An entry protected by a password (asked, then refused by the silent seam);
    # its bytes differ at each run (random encryption header).
    with open(os.path.join(t, "secret.txt"), "w") as f:
        f.write("secret\n")
    subprocess.run(["zip", "-q", "-P", "mot", "-j", os.path.join(t, "c.zip"), os.path.join(t, "secret.txt")],
                   check=True)
    with open(os.path.join(t, "c.zip"), "rb") as f:
        seme("zip", "chiffre", f.read())
q = archive([("questions.txt", b"[____otitre]T\r\n" * 20, D, None)])
seme("zip", "tronque", q[: len(q) - 30])
seme("zip", "vide", archive([]))

# --- FTP listings --------------------------------------------------------------------------
seme("listeftp", "unix", b"total 24\r\n"
     b"-rw-r--r--    1 ftp      ftp          1999 Jan 12 10:15 E-0001.zip\r\n"
     b"-rw-r--r--    1 ftp      ftp          1999 Jan 12 10:15 E-0001.zip.sig\r\n"
     b"-rw-r--r--    1 1000     1000       123456 Feb 29 23:59 E-nom  avec  espaces.zip\r\n"
     b"-rw-r--r--    1 ftp        70000 Mar  1 08:00 E-sans groupe.zip\r\n"
     b"drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 E-dossier\n"
     b"drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 .\n"
     b"drwxr-xr-x    2 ftp      ftp          4096 Jan 12 10:15 ..\n"
     b"lrwxrwxrwx    1 ftp      ftp            10 Jan 12 10:15 E-lien -> ../../etc\n"
     b"-rw-r--r--    1 ftp      ftp            12 Jan 12 10:15 E-../../evasion.zip\r\n"
     b"-rw-r--r--    1 ftp      ftp      99999999999999999999 Jan 12 10:15 E-trop.zip\r\n"
     b"-rw-r--r-- 1 ftp\r\n\r\n\xff\xfe\x00\x01\r\n"
     b"-rw-r--r--    1 ftp      ftp            12 Jan 12 10:15 E-caf\xe9.zip\r\n")
seme("listeftp", "dos", b"01-12-23  10:15AM       <DIR>          Dossier DOS\r\n"
     b"01-12-23  10:15PM                 2500 E-0004 DOS.zip\r\n12-31-99  11:59PM   7 E-\\..\\x.zip\r\n")
seme("listeftp", "mlsd", b"type=cdir;modify=20230101101500; .\r\ntype=pdir; ..\r\n"
     b"type=file;size=1999;modify=20230101101500; E-0001.zip\r\n"
     b"type=dir;modify=20230101101500; E-sous\r\ntype=OS.unix=slink:/etc; E-lien\r\n"
     b"type=file;modify=20230101101500; E-sans taille.zip\r\n"
     b"type=file;size=12; E-nom; avec; points-virgules.zip\r\nsize=3; E-sans-type\r\ntype=file;size=-5; E-\x00nul.zip\r\n")

# --- rw_ftp.dat: scrambled with the test key of fuzz_rwftp ---------------------------------------
def brouille(clair, cle, prefixe):
    source = prefixe + clair
    sortie = bytes(b ^ (255 - (j % 255)) ^ cle[(j - 1) % len(cle)] for j, b in enumerate(source, 1))
    return sortie.hex().upper().encode()

CLE_ESSAI = b"Cle-Essai-0123"
PREFIXE = b"Ab3!x"   # (14 + 1) // 3 characters
seme("rwftp", "complet", brouille(w1252(
    "[NOM]Dépôt d'essai\r\n[DESCRIPTION]Serveur de l'école\r\n[HOTE]127.0.0.1:2121\r\n[UTILISATEUR]classe\r\n"
    "[MOT_PASSE]secret é\r\n[DOSSIER_W_DEPOT]/oka6q/\r\n[DOSSIER_R_MAJ]maj\r\n"), CLE_ESSAI, PREFIXE))
seme("rwftp", "partiel", brouille(w1252("[HOTE]ftp.example.org\r\n[HOTE]deux\r\n[NOM][HOTE]x\r\n"), CLE_ESSAI, PREFIXE)
     + b"\r\n")
seme("rwftp", "abime", b"4F2Z9C01D3E5B7ZZ0\r\n  ")

# --- installation scripts (fields separated by byte 172) --------------------------------------------
def script(lignes):
    return b"\r\n".join(w1252(l.replace("|", "¬")) for l in lignes) + b"\r\n"

seme("script", "installation", script([
    "[DATE]41000.5|[NOMBRE]3|[COMMENTAIRE]Mise à jour d'essai",
    "[SUPPRIME]ressources\\niveaux.txt",
    "[FICHIER]nouveau.txt|[CHEMIN]ressources\\neuf\\|[DATE]41000.25",
    "[FICHIER]Ressources\\image.gif|[CHEMIN]ressources\\Fonts\\",
    "[FICHIER]nouveau.txt|[CHEMIN]|[DATE]0",
    "ligne sans instruction"]))
seme("script", "evasions", script([
    "[SUPPRIME]..\\temoin.txt", "[SUPPRIME]lien\\secret.txt", "[SUPPRIME]lien.txt", "[SUPPRIME]/etc/passwd",
    "[SUPPRIME]C:\\OKA2012", "[FICHIER]nouveau.txt|[CHEMIN]lien\\", "[FICHIER]nouveau.txt|[CHEMIN]..\\",
    "[FICHIER]..\\temoin.txt|[CHEMIN]ressources\\", "[FICHIER]lien_tampon.txt|[CHEMIN]ressources\\",
    "[FICHIER]nouveau.txt|[CHEMIN]ressources\\..\\..\\dehors\\", "[FICHIER]lien.txt|[CHEMIN]",
    "[FICHIER]nouveau.txt|[CHEMIN]MAJ\\..\\lien\\", "[FICHIER]nouveau|[CHEMIN]a\x01b\\"]))
seme("script", "abime", b"[FICHI\xac\xac\xac[CHEMIN]\r[SUPPR\n[DATE]x\xac[NOMBRE]\r\n[DAT")

# --- pupil files as the results read them: 0000, 0007, group record, index (split by NUL) ----------------
seme("bilans", "groupe", b"\x00".join([
    w1252("[_NOM]Léa\r\n[_AFA]101oka6_1A01.zip\r\n[_MOP]\r\n"
          "[DT]20240110|[FC]100oka6_1A01.zip|[DET]j0-f1o2-|[SC]75\r\n"
          "[DT]20240111|[FC]200oka6_1A01.zip|[DET]j0j1-|[SC]100\r\n"
          "[DT]2024|[FC]3|[DET]p0;j1;-|[SC] 50 \r\n[DT]|[SC]abc\r\n[DT]20240112|[FC]101oka6_2B02.zip|[SC]101\r"),
    w1252("[_NOM]Hugo; \"le grand\"\n[DT]20240110|[FC]100oka6_2B02.zip|[DET]f0-|[SC]0\n[DT]x\t|[FC]x|[DET]\t|[SC]0"),
    w1252("[NOM]CP|Les hiboux\r\n"),
    w1252("[otitre]Le Petit Chaperon rouge|[fichier]oka6_1A01.zip\r\n[otitre]Contes; du lundi|[fichier]oka6_2B02.zip\r\n")]))
seme("bilans", "vide", b"")

# --- older questionnaire format: N.dsc, then two .LEC chapter files (split by NUL) -------------------
def lignes_crlf(l):
    return b"".join(w1252(x) + b"\r\n" for x in l)

seme("ancien", "livre", b"\x00".join([
    lignes_crlf(['"Le Roman"', '"Il était une fois"', '"la fin."']),
    lignes_crlf(["le début", '"21"', '"2"', '"qui parle?"', '"3"', '"Alice"', '"Bob"', '"Carl"', '"',
                 "Question sur", 'deux lignes"', '"2"', '"oui"', '"non"']),
    lignes_crlf(["Trop long", '"71111111111"', '"11"', '"q1"', '"6"', '"a"', '"b"', '"c"', '"d"', '"e"', '"f"']
                + [x for q in range(2, 12) for x in ('"q%d"' % q, '"1"', '"r%d"' % q)])]))
seme("ancien", "abime", b"\x00".join([b'"sans fin', b'Sans nombre\r\n"1"\r\n"x"\r\n"q"\r\n',
                                      b'Fin\r\n"1"\r\n"999999999"\r\n"question sans fin\r\nsuite']))
