#!/usr/bin/python3
"""Builds the font metrics files of ressources/Fonts/.

The PDF writer declares every font with the Windows ANSI encoding and reads
a character's width from the metrics line whose code is the character's
Windows-1252 byte. Adobe's Core 14 AFM files number their characters in the
fonts' own standard encoding and give the accented letters the code -1; this
script renumbers every character metrics line by glyph name into
Windows-1252 codes (in code order), and keeps the glyphs that have no
Windows-1252 code at the end with the code -1. Everything else of Adobe's
files, their copyright notices included, is kept, and a comment at the top of
each file notes the change, as Adobe's redistribution conditions ask.
Adobe's MustRead.html, which must accompany the files, is copied beside them.

Usage: construit_afm.py [jar or folder holding the .afm files] [target folder]
The default source is Debian's libpdfbox2-java jar, which carries Adobe's
files under org/apache/pdfbox/resources/afm/.
"""

import os
import sys
import zipfile

SOURCE_DEFAUT = "/usr/share/java/pdfbox2.jar"
PREFIXE_JAR = "org/apache/pdfbox/resources/afm/"
CIBLE_DEFAUT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                            "..", "..", "data", "ressources", "Fonts")

POLICES = [
    "Courier", "Courier-Bold", "Courier-BoldOblique", "Courier-Oblique",
    "Helvetica", "Helvetica-Bold", "Helvetica-BoldOblique", "Helvetica-Oblique",
    "Symbol",
    "Times-Bold", "Times-BoldItalic", "Times-Italic", "Times-Roman",
    "ZapfDingbats",
]

# Glyph names of the Windows-1252 codes 32 to 255, as the Windows ANSI
# encoding of PDF names them (160 is a space and 173 a hyphen there).
NOMS_1252 = {}
_ascii = (
    "space exclam quotedbl numbersign dollar percent ampersand quotesingle "
    "parenleft parenright asterisk plus comma hyphen period slash "
    "zero one two three four five six seven eight nine colon semicolon "
    "less equal greater question at "
    "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "bracketleft backslash bracketright asciicircum underscore grave "
    "a b c d e f g h i j k l m n o p q r s t u v w x y z "
    "braceleft bar braceright asciitilde"
).split()
for i, nom in enumerate(_ascii):
    NOMS_1252[32 + i] = nom
NOMS_1252.update({
    0x80: "Euro", 0x82: "quotesinglbase", 0x83: "florin", 0x84: "quotedblbase",
    0x85: "ellipsis", 0x86: "dagger", 0x87: "daggerdbl", 0x88: "circumflex",
    0x89: "perthousand", 0x8A: "Scaron", 0x8B: "guilsinglleft", 0x8C: "OE",
    0x8E: "Zcaron", 0x91: "quoteleft", 0x92: "quoteright", 0x93: "quotedblleft",
    0x94: "quotedblright", 0x95: "bullet", 0x96: "endash", 0x97: "emdash",
    0x98: "tilde", 0x99: "trademark", 0x9A: "scaron", 0x9B: "guilsinglright",
    0x9C: "oe", 0x9E: "zcaron", 0x9F: "Ydieresis",
})
_latin1 = (
    "space exclamdown cent sterling currency yen brokenbar section "
    "dieresis copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
    "degree plusminus twosuperior threesuperior acute mu paragraph periodcentered "
    "cedilla onesuperior ordmasculine guillemotright onequarter onehalf threequarters questiondown "
    "Agrave Aacute Acircumflex Atilde Adieresis Aring AE Ccedilla "
    "Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex Idieresis "
    "Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply "
    "Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls "
    "agrave aacute acircumflex atilde adieresis aring ae ccedilla "
    "egrave eacute ecircumflex edieresis igrave iacute icircumflex idieresis "
    "eth ntilde ograve oacute ocircumflex otilde odieresis divide "
    "oslash ugrave uacute ucircumflex udieresis yacute thorn ydieresis"
).split()
for i, nom in enumerate(_latin1):
    NOMS_1252[0xA0 + i] = nom
assert len(NOMS_1252) == 95 + 27 + 96

NOTE = [
    "Comment Modified for OKA6: the character metrics lines are renumbered by glyph",
    "Comment name with Windows-1252 (Windows ANSI) codes, in code order; glyphs without",
    "Comment such a code follow with the code -1. EncodingScheme is changed accordingly.",
    "Comment Blank lines are dropped and lines end with CR LF; nothing else of Adobe's",
    "Comment original file is changed.",
]


def lit_sources(source):
    """{font name: text} of the 14 AFM files, and the MustRead.html text."""
    textes = {}
    if os.path.isdir(source):
        for nom in POLICES:
            with open(os.path.join(source, nom + ".afm"), encoding="latin-1") as f:
                textes[nom] = f.read()
        with open(os.path.join(source, "MustRead.html"), "rb") as f:
            lisez = f.read()
    else:
        with zipfile.ZipFile(source) as jar:
            for nom in POLICES:
                textes[nom] = jar.read(PREFIXE_JAR + nom + ".afm").decode("latin-1")
            lisez = jar.read(PREFIXE_JAR + "MustRead.html")
    return textes, lisez


def nom_glyphe(ligne):
    for champ in ligne.split(";"):
        mots = champ.split()
        if len(mots) == 2 and mots[0] == "N":
            return mots[1]
    raise ValueError("metrics line without a glyph name: " + ligne)


def renumerote(ligne, code):
    champs = ligne.split(";")
    champs[0] = "C %d " % code
    return ";".join(champs)


def convertit(nom, texte):
    lignes = [l.rstrip("\r") for l in texte.split("\n")]
    lignes = [l for l in lignes if l.strip() != ""]
    debut = next(i for i, l in enumerate(lignes) if l.startswith("StartCharMetrics"))
    fin = next(i for i, l in enumerate(lignes) if l.startswith("EndCharMetrics"))
    metriques = lignes[debut + 1:fin]
    par_nom = {}
    for l in metriques:
        par_nom.setdefault(nom_glyphe(l), l)

    codees = []
    utilises = set()
    for code in sorted(NOMS_1252):
        glyphe = NOMS_1252[code]
        if glyphe in par_nom:
            codees.append(renumerote(par_nom[glyphe], code))
            utilises.add(glyphe)
    restantes = [renumerote(l, -1) for l in metriques if nom_glyphe(l) not in utilises]

    entete = []
    for l in lignes[:debut]:
        if l.startswith("EncodingScheme"):
            l = "EncodingScheme WinAnsiEncoding"
        entete.append(l)
    # The note goes right after the first line (StartFontMetrics).
    entete[1:1] = NOTE
    corps = ["StartCharMetrics %d" % (len(codees) + len(restantes))] + codees + restantes
    sortie = entete + corps + lignes[fin:]
    return "\r\n".join(sortie) + "\r\n", len(codees)


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else SOURCE_DEFAUT
    cible = sys.argv[2] if len(sys.argv) > 2 else CIBLE_DEFAUT
    os.makedirs(cible, exist_ok=True)
    textes, lisez = lit_sources(source)
    for nom in POLICES:
        sortie, n = convertit(nom, textes[nom])
        with open(os.path.join(cible, nom + ".afm"), "w", encoding="latin-1", newline="") as f:
            f.write(sortie)
        print("%-22s %3d codes Windows-1252" % (nom, n))
    with open(os.path.join(cible, "MustRead.html"), "wb") as f:
        f.write(lisez)


if __name__ == "__main__":
    main()
