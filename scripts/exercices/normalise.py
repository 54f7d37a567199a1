"""Typography rules of the questionnaire editor, applied to every stored value.

`normalise_texte` is the editor's normaliser, step for step, so that the
questionnaires written here are exactly what the editor would store.
"""

MINUSCULES = "aàbcçdeéèêfghiîjklmnoôpqrstuvwxyz"

REMPLACEMENTS = [
    ("<<", "«"),
    (">>", "»"),
    (";", " ; "),
    ("?", " ? "),
    ("!", " ! "),
    (":", " : "),
    (" .", "."),
    (" ,", ","),
]

REMPLACEMENTS_FIN = [
    ("( ", "("),
    (" )", ")"),
    (" »", "»"),
    ("« ", "«"),
]


def normalise_texte(texte: str) -> str:
    t = texte
    # 1. A double quote at the start, then one at the end, is removed.
    if t.startswith('"'):
        t = t[1:]
    if t.endswith('"'):
        t = t[:-1]
    # 2. Blanks at both ends, then every line break at the end.
    t = t.strip(" ")
    while t.endswith("\r\n"):
        t = t[:-2]
    # 3. Upper-case first letter.
    if t and t[0] in MINUSCULES:
        t = t[0].upper() + t[1:]
    # 4. Replacements, in this order.
    for cherche, remplace in REMPLACEMENTS:
        t = t.replace(cherche, remplace)
    while "  " in t:
        t = t.replace("  ", " ")
    for cherche, remplace in REMPLACEMENTS_FIN:
        t = t.replace(cherche, remplace)
    # 5. Blanks at both ends.
    return t.strip(" ")


def cle_tri(ligne: str):
    """Order of a sorted record file: case ignored, then exact text."""
    return (ligne.lower(), ligne)
